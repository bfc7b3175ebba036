#pragma once

#include <QImage>
#include <QString>
#include <memory>

class QIODevice;

namespace quillane {

// The frames of an animated picture (GIF, WebP, APNG), read one after another from a file
// that stays open, each composed onto the animation's canvas as the file says: playing costs
// one frame's decode a frame, and only the canvas is held. Runs in the decoder helper.
class AnimationFrames {
public:
    struct Frame {
        QImage picture; // premultiplied ARGB32, the canvas's size; null: the file failed
        int index = 0;  // counted from 0; after the last frame the first comes again
        int delay = 0;  // ms the frame stays, as the file says
    };

    virtual ~AnimationFrames() = default;

    // The animation in `device` (read from its current position on), decoded by the decoder
    // of `extension`; null when it is none, or when its canvas is over `pixelBudget` pixels.
    static std::unique_ptr<AnimationFrames> open(std::unique_ptr<QIODevice> device,
                                                 const QString& extension, qint64 pixelBudget);

    virtual int frameCount() const = 0;
    // How often the animation plays, 0: for ever.
    virtual int plays() const = 0;
    virtual Frame next() = 0;
};

// The frames of the picture in `device` when it is an animation of the decoder of
// `extension`, else 1; leaves the device where it was.
int animationFrameCount(QIODevice& device, const QString& extension);

// The most frames an animation may have: a file that claims more is refused.
inline constexpr int kMaxAnimationFrames = 100'000;

} // namespace quillane
