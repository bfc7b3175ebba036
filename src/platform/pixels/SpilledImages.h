#pragma once

#include <QColorSpace>
#include <QImage>
#include <QTemporaryFile>
#include <memory>

namespace quillane {

// Pictures kept in a temporary file instead of memory, for collections that only ever grow
// (the thumbnail strip holds every picture shown since start-up) and of which only a few are
// needed at a time. The file is removed when the holder goes; its pixels are never changed.
class SpilledImages {
public:
    struct Slot {
        qint64 offset = -1;
        QSize size;
        QImage::Format format = QImage::Format_Invalid;
        QColorSpace colorSpace;
        bool isValid() const { return offset >= 0; }
    };

    SpilledImages();
    ~SpilledImages();

    // Writes `image` to the file; an invalid slot when it cannot (no temporary folder, disk
    // full), and the caller then keeps the picture in memory.
    Slot put(const QImage& image);
    // The picture of `slot` read back; null when it cannot be read.
    QImage get(const Slot& slot) const;

    qint64 bytesWritten() const { return m_end; }

private:
    std::unique_ptr<QTemporaryFile> m_file;
    qint64 m_end = 0;
    bool m_failed = false;
};

} // namespace quillane
