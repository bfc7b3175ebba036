#pragma once

#include <QImage>
#include <QString>

namespace quillane {

// Pictures larger than this many pixels are refused: enough for any camera photo, small
// enough that a hostile header cannot make us allocate gigabytes.
inline constexpr qint64 kDefaultPixelBudget = 256'000'000;

// The bitmap facility's file reading: picks the decoder by the file name's extension, applies
// the EXIF orientation, refuses pictures over the pixel budget. Every picture comes back as
// premultiplied ARGB32. Failures throw FacilityError("Loading bitmap failed (<path>).").
class PictureLoader {
public:
    explicit PictureLoader(qint64 pixelBudget = kDefaultPixelBudget);
    QImage load(const QString& path);

    qint64 pixelBudget() const { return m_pixelBudget; }

private:
    qint64 m_pixelBudget;
};

// Extensions the program reads (lower case, without dot).
bool isReadableExtension(const QString& suffix);

// Decodes in this process; used by PictureLoader and by the benchmarks.
QImage decodePictureFile(const QString& path, qint64 pixelBudget);

QString loadErrorMessage(const QString& path);

} // namespace quillane
