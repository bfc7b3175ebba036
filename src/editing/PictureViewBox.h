#pragma once

#include "editing/CropFrame.h"
#include "editing/DisplayEffects.h"
#include "editing/PictureControl.h"
#include "editing/PictureZoom.h"

#include <QScrollArea>

namespace quillane {

// The picture view of the main window: a scroll box holding the picture control, its six
// display effects in drawing order, the crop frame over it, and its zoom and pan.
class PictureViewBox : public QScrollArea {
    Q_OBJECT
public:
    explicit PictureViewBox(QWidget* parent);

    // Disables every effect, in the designed order: the view shows the picture as it is.
    void disableEffects();
    // Stretch from any other scaling mode, unscaled from stretch.
    void toggleScaling();

    PictureControl* Image1;
    ContrastEffect* ContrastEffect1;
    HueAdjustEffect* HueAdjustEffect1;
    BlurEffect* BlurEffect1;
    CropEffect* CropEffect1;
    MonochromeEffect* MonochromeEffect1;
    InvertEffect* InvertEffect1;
    CropFrame* Rectangle1;
    PictureZoom* Zoom;
};

} // namespace quillane
