/*
 * Builds the picture view: a scroll area whose one child is the picture control, six display
 * effects made on that control and handed to it as one list, a hidden crop frame over it, and a
 * zoom helper that hooks itself onto the view. disableEffects turns each effect off, and
 * toggleScaling switches the control between stretched and original size.
 */
#include "editing/PictureViewBox.h"

namespace quillane {

PictureViewBox::PictureViewBox(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("ScrollBox1"));
    setFrameShape(QFrame::StyledPanel);
    setAlignment(Qt::AlignCenter);
    // Not resizable: the scroll area keeps the control at the size the control sets, so a larger
    // picture scrolls instead of being squeezed into the viewport.
    setWidgetResizable(false);
    // Reachable with Tab to scroll by keys, but a click or double-click on the picture must
    // not take the focus from a slider, which would commit it.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Picture"));
    Image1 = new PictureControl;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setDesignSize(QSize(652, 315));
    setWidget(Image1);

    ContrastEffect1 = new ContrastEffect(Image1);
    // Only the contrast effect is turned off here; the others keep the state their constructors
    // give them.
    ContrastEffect1->setEnabled(false);
    HueAdjustEffect1 = new HueAdjustEffect(Image1);
    BlurEffect1 = new BlurEffect(Image1);
    CropEffect1 = new CropEffect(Image1);
    MonochromeEffect1 = new MonochromeEffect(Image1);
    InvertEffect1 = new InvertEffect(Image1);
    Image1->setEffects({ContrastEffect1, HueAdjustEffect1, BlurEffect1, CropEffect1,
                        MonochromeEffect1, InvertEffect1});
    Rectangle1 = new CropFrame(Image1);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->place(142, 172, 208, 73);
    Rectangle1->hide();
    // Made last, once the control is the view's widget, since the zoom works on both.
    Zoom = new PictureZoom(this, Image1);
}

void PictureViewBox::disableEffects() {
    for (DisplayEffect* effect :
         std::initializer_list<DisplayEffect*>{ContrastEffect1, HueAdjustEffect1, BlurEffect1,
                                               CropEffect1, InvertEffect1, MonochromeEffect1})
        effect->setEnabled(false);
}

void PictureViewBox::toggleScaling() {
    using Mode = PictureControl::WrapMode;
    // Any mode other than Stretch, Zoom included, goes to Stretch.
    Image1->setWrapMode(Image1->wrapMode() == Mode::Stretch ? Mode::Original : Mode::Stretch);
}

} // namespace quillane
