#pragma once

#include <QImage>
#include <functional>
#include <memory>

namespace quillane {

// Live camera frames as the program sees them, in its own types. The frames' own type, Qt
// Multimedia and the dozen libraries it loads (PulseAudio and its sound codecs among them)
// stay in the camera module, quillane-camera.so, loaded at the first capture: loaded at every
// start, they took about a quarter of the program's start-up before its first line, for a
// camera that most sessions never switch on.
class CameraFeed {
public:
    // Changed with this interface, so that a stale module is refused.
    static constexpr int kVersion = 1;

    virtual ~CameraFeed() = default;

    // Switches capture on or off. Without a usable device nothing starts and nothing is
    // reported; switched off, no frame is announced any more, even one already on its way.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    // Called on the user-interface thread for each new frame, only while on.
    virtual void onFrame(std::function<void()> handler) = 0;

    // While the frame handler runs: copies the new frame into bitmap, which takes the frame's
    // width and height. The pixels go into one of a few reused buffers, so a steady stream of
    // frames allocates nothing. Returns false, leaving bitmap as it is, when there is no frame
    // or it cannot be read.
    virtual bool latestFrameInto(QImage& bitmap) = 0;
};

// The system's default camera, from the camera module; null, after a warning, when the module
// cannot be loaded (capture then starts nothing, as without a camera).
std::unique_ptr<CameraFeed> loadSystemCameraFeed();

} // namespace quillane
