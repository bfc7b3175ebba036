/*
 * Turns the per-format save choices into the quality number an encoder takes.
 */
#include "platform/pictureio/SaveQuality.h"

#include <algorithm>

namespace quillane {

int FormatQuality::encoderQuality() const {
    // Lossless wins over the kept lossy value; other values are clamped, so 0 gives 1 and 150
    // gives 99.
    return lossless ? kLosslessSaveQuality
                    : std::clamp(quality, kMinimumSaveQuality, kMaximumLossyQuality);
}

int SaveQualities::encoderQualityFor(const QString& extension) const {
    if (extension == u"webp")
        return webp.encoderQuality();
    if (extension == u"avif")
        return avif.encoderQuality();
    if (extension == u"jxl")
        return jxl.encoderQuality();
    return kDefaultSaveQuality;
}

} // namespace quillane
