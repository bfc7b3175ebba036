#pragma once

#include "editing/SlideshowSettings.h"
#include "platform/pictureio/SaveQuality.h"

#include <QString>

namespace quillane {

// The user's settings and the main window's placement, as the options table keeps them from
// one run to the next. The options subsystem owns them; the main window reads them at
// start-up and writes the placement back when it closes.
struct StoredOptions {
    QString STYLE_NAME;      // style file name inside the style folder
    QString STARTUP_PICTURE; // picture shown at start-up; empty: none
    bool HGRIDLINES_FLG = false;
    bool VGRIDLINES_FLG = false;
    int WINLEFT = 0; // the main window's outer placement
    int WINTOP = 0;
    int WINHEIGHT = 0;
    int WINWIDTH = 0;
    QString LOCAL_USER;         // user name shown to other devices
    SaveQualities SAVE_QUALITY; // of the formats that take one (WebP, AVIF, JPEG XL)
    SlideshowSettings slideshow;
};

} // namespace quillane
