#pragma once

namespace quillane {

// The slideshow's settings as the user chose them, kept with the options.
struct SlideshowSettings {
    int seconds = kDefaultSeconds; // how long each picture is shown
    bool wraps = false;            // after the folder's last picture, the first again

    static constexpr int kDefaultSeconds = 4;
    static constexpr int kMinSeconds = 1;
    static constexpr int kMaxSeconds = 3600;
};

} // namespace quillane
