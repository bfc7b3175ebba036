#pragma once

#include "platform/pictureio/PictureMetadata.h"

#include <QImage>
#include <QList>
#include <QLocale>
#include <QString>

namespace quillane {

// One line of the picture information panel.
struct PictureFact {
    QString label;
    QString value;
    bool operator==(const PictureFact&) const = default;
};

// What the panel shows of a picture, in its order: camera, lens, exposure, ISO, focal length
// and date taken where the file states them; then the dimensions of `picture` (as shown,
// edits included), the size of the file in bytes (`fileBytes`; left out when negative: no
// file), the colour profile of `picture`, and the GPS position where stated. Nothing for a
// null picture.
QList<PictureFact> pictureFacts(const QImage& picture, qint64 fileBytes,
                                const PictureMetadata& metadata, const QLocale& locale = QLocale());

// The facts as text, one "label: value" line each, for the clipboard.
QString pictureFactsText(const QList<PictureFact>& facts);

} // namespace quillane
