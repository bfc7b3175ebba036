#pragma once

#include "platform/pictureio/PictureLoader.h"

#include <QDateTime>
#include <QImage>
#include <QString>

namespace quillane {

// Reads picture files through the loader, decoding each file once: reading the same
// unchanged file again (same path, size and modification times) returns the last decode.
class PictureFileCache {
public:
    explicit PictureFileCache(PictureLoader& loader) : m_loader(loader) {}
    QImage read(const QString& path); // throws FacilityError
    int decodeCount() const { return m_decodes; }

private:
    struct Stamp {
        QString path;
        qint64 size = -1;
        QDateTime modified;
        QDateTime changed;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp stampOf(const QString& path);

    PictureLoader& m_loader;
    Stamp m_stamp;
    QImage m_image;
    int m_decodes = 0;
};

} // namespace quillane
