#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

namespace quillane {

// What a picture file says about itself besides its pixels and colour profile: the EXIF and
// XMP blocks that a save writes back, and the facts the information panel shows.
//
// Both blocks come from the decoder helper, which parsed the file's own and wrote them anew:
// the EXIF block without its thumbnail and with the orientation 1 (the pixels are handed out
// turned as the file said), the XMP packet with tiff:Orientation 1 likewise. Nothing of the
// file's metadata reaches the program without having gone through that parse.
struct PictureMetadata {
    // EXIF as TIFF-structured data (byte-order mark first, no "Exif" prefix); empty: none.
    QByteArray exif;
    // The XMP packet (UTF-8 XML); empty: none.
    QByteArray xmp;
    // Facts for the panel, in the order of kMetadataFieldKeys, only those the file states.
    QList<std::pair<QString, QString>> fields;
    // The picture's page in a file of several (a TIFF's), counted from 0, and their number.
    int page = 0;
    int pageCount = 1;
    // The frames of an animation (GIF, WebP, APNG); 1 for a still picture.
    int frameCount = 1;

    bool isEmpty() const { return exif.isEmpty() && xmp.isEmpty() && fields.isEmpty(); }
    bool operator==(const PictureMetadata&) const = default;
    // The value of a field, empty when the file does not state it.
    QString field(const QString& key) const;
};

// The fields the helper may report, in the panel's order: camera, lens, exposure, iso,
// focal (focal length), taken (date taken) and gps (position).
inline constexpr const char* kMetadataFieldKeys[] = {"camera", "lens",  "exposure", "iso",
                                                     "focal",  "taken", "gps"};

// Bounds that hold whatever a file claims: a block over them is left behind.
inline constexpr qsizetype kMaxExifBytes = 65527; // what a JPEG's EXIF segment can hold
inline constexpr qsizetype kMaxXmpBytes = 1 << 20;
inline constexpr qsizetype kMaxFieldBytes = 16 << 10; // the fields, all together
inline constexpr qsizetype kMaxFieldValueLength = 200;

// What the caption adds for a picture of a file of several pages: " (page n of m)", counted
// from 1; empty for a picture of one page.
QString pageCaption(const PictureMetadata& metadata);

// The fields as they travel from the helper: "key<TAB>value<LF>" lines in UTF-8.
QByteArray encodeMetadataFields(const QList<std::pair<QString, QString>>& fields);
// Reads what encodeMetadataFields wrote, distrusting it: unknown keys, repeated keys,
// over-long values and control characters are dropped; the fields come out in
// kMetadataFieldKeys order.
QList<std::pair<QString, QString>> decodeMetadataFields(const QByteArray& bytes);

// A value made fit to show: control characters become spaces, blanks are trimmed, and at
// most kMaxFieldValueLength characters are kept.
QString cleanMetadataValue(const QString& value);

} // namespace quillane
