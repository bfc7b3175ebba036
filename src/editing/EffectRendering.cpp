#include "editing/DisplayEffects.h"

namespace quillane {

QImage ContrastEffect::apply(const QImage& picture) const {
    return picture;
}
QImage HueAdjustEffect::apply(const QImage& picture) const {
    return picture;
}
QImage BlurEffect::apply(const QImage& picture) const {
    return picture;
}
QImage MonochromeEffect::apply(const QImage& picture) const {
    return picture;
}
QImage InvertEffect::apply(const QImage& picture) const {
    return picture;
}

} // namespace quillane
