#include "platform/pictureio/AnimationFrames.h"
#include "platform/pictureio/ApngFrames.h"
#include "platform/pictureio/DecodedPixels.h"

#include <QIODevice>
#include <QImageReader>

namespace quillane {

namespace {

bool isApng(const QString& extension) {
    return extension == QLatin1String("png");
}

bool isQtAnimation(const QString& extension) {
    return extension == QLatin1String("gif") || extension == QLatin1String("webp");
}

// GIF and WebP through Qt's readers, which compose each frame onto the canvas themselves and
// read on from where they are. After the last frame the reader starts again from the file's
// start: neither can jump back.
class ReaderFrames : public AnimationFrames {
public:
    ReaderFrames(std::unique_ptr<QIODevice> device, QByteArray format, qint64 pixelBudget)
        : m_device(std::move(device)), m_start(m_device->pos()), m_format(std::move(format)),
          m_pixelBudget(pixelBudget) {}

    bool start() {
        if (!rewind())
            return false;
        m_frameCount = m_reader->imageCount();
        const int loops = m_reader->loopCount(); // repeats after the first play; -1: for ever
        m_plays = loops < 0 ? 0 : loops + 1;
        return m_frameCount > 0 && m_frameCount <= kMaxAnimationFrames && rewind();
    }

    int frameCount() const override { return m_frameCount; }
    int plays() const override { return m_plays; }

    Frame next() override {
        Frame frame;
        if (m_index >= m_frameCount && !rewind())
            return frame;
        QImage image;
        if (!m_reader->read(&image) || image.size() != m_canvas) {
            // A frame that fails ends the animation here; the first plays again, unless it
            // is the one that fails.
            if (m_index == 0 || !rewind() || !m_reader->read(&image) || image.size() != m_canvas)
                return frame;
        }
        if (image.format() != QImage::Format_ARGB32_Premultiplied)
            image.convertTo(QImage::Format_ARGB32_Premultiplied);
        frame.picture = image;
        frame.index = m_index++;
        frame.delay = std::max(0, m_reader->nextImageDelay());
        return frame;
    }

private:
    bool rewind() {
        m_reader.reset();
        if (!m_device->seek(m_start))
            return false;
        m_reader = std::make_unique<QImageReader>(m_device.get(), m_format);
        m_reader->setAutoDetectImageFormat(false);
        m_reader->setDecideFormatFromContent(false);
        m_canvas = m_reader->size();
        m_index = 0;
        return fitsPixelBudget(m_canvas, m_pixelBudget);
    }

    std::unique_ptr<QIODevice> m_device;
    qint64 m_start;
    QByteArray m_format;
    qint64 m_pixelBudget;
    std::unique_ptr<QImageReader> m_reader;
    QSize m_canvas;
    int m_index = 0;
    int m_frameCount = 0;
    int m_plays = 0;
};

} // namespace

std::unique_ptr<AnimationFrames> AnimationFrames::open(std::unique_ptr<QIODevice> device,
                                                       const QString& extension,
                                                       qint64 pixelBudget) {
    if (!device)
        return nullptr;
    if (isApng(extension))
        return openApng(*device, pixelBudget);
    if (!isQtAnimation(extension))
        return nullptr;
    auto frames =
        std::make_unique<ReaderFrames>(std::move(device), extension.toLatin1(), pixelBudget);
    if (!frames->start())
        return nullptr;
    return frames;
}

int animationFrameCount(QIODevice& device, const QString& extension) {
    const qint64 start = device.pos();
    int count = 1;
    if (isApng(extension)) {
        count = apngFrameCount(device);
    } else if (isQtAnimation(extension)) {
        QImageReader reader(&device, extension.toLatin1());
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
        count = reader.imageCount();
    }
    device.seek(start);
    // A file that claims more frames than any animation has is shown still.
    return count > 1 && count <= kMaxAnimationFrames ? count : 1;
}

} // namespace quillane
