/*
 * Holds the one table of picture formats and derives everything else from it: the lookups by
 * extension, the readable and writable checks, the file dialogs' filter strings and entry numbers,
 * and a guess of the format from a file's first bytes. The table splits at kFirstAddedFormat. The
 * dialog code builds entries separately for the designed block and for the added block. That keeps
 * the entries before "All Files" where they were, and puts the added ones between it and "All
 * Pictures". The filter and the entry numbers are both rebuilt through entriesOf on each call, so
 * they always agree.
 */
#include "platform/pictureio/PictureFormats.h"
#include "platform/pictureio/AvifCodec.h"
#include "platform/pictureio/JxlCodec.h"
#include "platform/pictureio/PictureCodecs.h"
#include "platform/pictureio/PictureMetadata.h"
#include "platform/pictureio/RawCodec.h"
#include "platform/pictureio/WebpCodec.h"

#include <QStringList>
#include <algorithm>
#include <string_view>

namespace quillane {

namespace {
// The designed formats come first, in the order of their dialog entries; ".tiff" is read and
// written but not offered in the dialogs. The formats added to them follow from
// kFirstAddedFormat on: their dialog entries come after the designed ones, whose texts and
// numbers stay as they are.
using Metadata = PictureFormat::Metadata;
// Row order matters. Adjacent rows with the same label merge into one dialog entry, so the eight
// RAW rows give a single "Camera Raw" entry. A row with a null label (tiff) is never offered.
// findPictureFormat returns the first row whose extension matches.
constexpr PictureFormat kFormats[] = {
    {"bmp", "Bitmap", "bmp", decodeWithQtPlugin, encodeBmp},
    {"ico", "Icon", "ico", decodeWithQtPlugin, encodeIcon},
    {"jpg", "Jpg", "jpg", decodeWithQtPlugin, encodeJpeg, nullptr, Metadata::Written},
    {"jpeg", "Jpeg", "jpeg", decodeWithQtPlugin, encodeJpeg, nullptr, Metadata::Written},
    {"png", "Png", "png", decodePngPicture, encodePng, nullptr, Metadata::Written},
    {"gif", "Gif", "gif", decodeWithQtPlugin, encodeGif},
    {"tif", "Tif", "tif", decodeWithQtPlugin, encodeTiff, nullptr, Metadata::Written},
    {"wmp", "Wmp", nullptr, decodeJpegXrPicture, encodeWmp},
    {"tiff", nullptr, "tiff", decodeWithQtPlugin, encodeTiff, nullptr, Metadata::Written},
    {"webp", "Webp", "webp", decodeWithQtPlugin, nullptr, encodeWebp, Metadata::Written},
    {"avif", "Avif", nullptr, decodeAvifPicture, nullptr, encodeAvif, Metadata::ByEncoder},
    {"heic", "Heic", nullptr, decodeHeifPicture, nullptr},
    {"heif", "Heif", nullptr, decodeHeifPicture, nullptr},
    {"jxl", "Jxl", nullptr, decodeJxlPicture, nullptr, encodeJxl, Metadata::ByEncoder},
    // Camera RAW is read only; the makes' formats share one dialog entry.
    {"dng", "Camera Raw", nullptr, decodeRawPicture, nullptr},
    {"cr2", "Camera Raw", nullptr, decodeRawPicture, nullptr},
    {"cr3", "Camera Raw", nullptr, decodeRawPicture, nullptr},
    {"nef", "Camera Raw", nullptr, decodeRawPicture, nullptr},
    {"arw", "Camera Raw", nullptr, decodeRawPicture, nullptr},
    {"raf", "Camera Raw", nullptr, decodeRawPicture, nullptr},
    {"orf", "Camera Raw", nullptr, decodeRawPicture, nullptr},
    {"rw2", "Camera Raw", nullptr, decodeRawPicture, nullptr},
};
// Rows before this index form the designed block. Inserting a row ahead of it shifts tiff and
// fails the assertion below, so new formats go after it.
constexpr std::size_t kFirstAddedFormat = 9;
static_assert(std::string_view(kFormats[kFirstAddedFormat - 1].extension) == "tiff");

bool isWritable(const PictureFormat& format) {
    return format.encode || format.encodeAtQuality;
}

// The open dialog offers what decodes, and the save dialog what encodes by either encoder. Without
// a label nothing is offered, even a format that reads and writes, as tiff does.
bool offeredIn(const PictureFormat& format, PictureDialog dialog) {
    return format.dialogLabel &&
           (dialog == PictureDialog::Open ? format.decode != nullptr : isWritable(format));
}

// One entry of a dialog's filter: formats next to each other in the table with the same label
// share it.
struct DialogEntry {
    // Views the table's string of static storage, so the entry never outlives its text.
    QLatin1StringView label;
    QStringList patterns;
    QStringList extensions;
};

// A new entry starts only when the label differs from the last offered one, so skipped rows do not
// split a run of equal labels. The open dialog's designed block gives eight entries: tiff has no
// label, and jpg and jpeg keep separate labels.
QList<DialogEntry> entriesOf(std::span<const PictureFormat> formats, PictureDialog dialog) {
    QList<DialogEntry> entries;
    for (const PictureFormat& format : formats) {
        if (!offeredIn(format, dialog))
            continue;
        const QLatin1StringView label(format.dialogLabel);
        if (entries.isEmpty() || entries.last().label != label)
            entries.append({label, {}, {}});
        entries.last().patterns << QStringLiteral("*.") + QLatin1StringView(format.extension);
        entries.last().extensions << QLatin1StringView(format.extension);
    }
    return entries;
}

// The entries, added to `filter`, their patterns to `patterns`.
void appendEntries(QString& filter, QStringList& patterns, const QList<DialogEntry>& entries,
                   QStringView labelBar) {
    // Each entry becomes "label<bar>*.a;*.b;|", with every pattern ending in ';' and the entry in
    // '|'. For example, "Bitmap|*.bmp;|" in the open dialog and "Bitmap | *.bmp;|" in the save
    // dialog.
    for (const DialogEntry& entry : entries) {
        filter.append(entry.label).append(labelBar);
        for (const QString& pattern : entry.patterns)
            filter.append(pattern).append(u';');
        filter.append(u'|');
        patterns << entry.patterns;
    }
}

QStringView labelBarOf(PictureDialog dialog) {
    return dialog == PictureDialog::Open ? u"|" : u" | ";
}
} // namespace

std::span<const PictureFormat> pictureFormats() {
    return kFormats;
}

const PictureFormat* findPictureFormat(const QString& extension) {
    for (const PictureFormat& format : kFormats) {
        if (extension.compare(QLatin1StringView(format.extension), Qt::CaseInsensitive) == 0)
            return &format;
    }
    return nullptr;
}

// Only '/' separates segments. "dir.v/photo" has no dot after its last slash and gives "",
// "a/B.PNG" gives "png", and ".png" gives "png". Only ASCII A to Z are lowered.
QString pictureFileExtension(const QString& path) {
    const qsizetype segmentStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    if (dot < segmentStart)
        return {};
    QString extension = path.mid(dot + 1);
    for (QChar& c : extension) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return extension;
}

bool isReadableExtension(const QString& extension) {
    const PictureFormat* format = findPictureFormat(extension);
    return format && format->decode;
}

bool isWritableExtension(const QString& extension) {
    const PictureFormat* format = findPictureFormat(extension);
    return format && isWritable(*format);
}

// With no added entry, the filter ends after the "All Files" patterns with no trailing bar.
// Otherwise a '|' separates it from the added entries, whose own last '|' precedes "All Pictures".
// That entry lists the designed and added patterns together.
QString pictureDialogFilter(PictureDialog dialog) {
    const std::span<const PictureFormat> formats(kFormats);
    const QStringView labelBar = labelBarOf(dialog);
    QString filter;
    QStringList designed;
    appendEntries(filter, designed, entriesOf(formats.first(kFirstAddedFormat), dialog), labelBar);
    filter.append(u"All Files").append(labelBar).append(designed.join(u';'));
    QStringList added;
    QString addedFilter;
    appendEntries(addedFilter, added, entriesOf(formats.subspan(kFirstAddedFormat), dialog),
                  labelBar);
    if (added.isEmpty())
        return filter;
    filter.append(u'|').append(addedFilter);
    return filter.append(u"All Pictures").append(labelBar).append((designed + added).join(u';'));
}

// Designed entries are numbered 1 to n, "All Files" is n+1, and added entries follow from n+2.
// Traced for jxl in the open dialog: there are eight designed entries, and jxl is fifth of webp,
// avif, heic, heif, jxl, Camera Raw, giving 8 + 1 + 4 + 1 = 14. The comparison is case-sensitive.
int pictureDialogEntryOf(const QString& extension, PictureDialog dialog) {
    const std::span<const PictureFormat> formats(kFormats);
    const QList<DialogEntry> designed = entriesOf(formats.first(kFirstAddedFormat), dialog);
    const QList<DialogEntry> added = entriesOf(formats.subspan(kFirstAddedFormat), dialog);
    const auto holds = [&](const DialogEntry& entry) {
        return entry.extensions.contains(extension);
    };
    if (const auto found = std::find_if(designed.begin(), designed.end(), holds);
        found != designed.end())
        return int(found - designed.begin()) + 1;
    if (const auto found = std::find_if(added.begin(), added.end(), holds); found != added.end())
        return int(designed.size()) + 1 + int(found - added.begin()) + 1; // after "All Files"
    return 0;
}

// For the open dialog this is 8 + 1 + 6 + 1 = 16. For the save dialog, where only webp, avif and
// jxl of the added formats write, it is 8 + 1 + 3 + 1 = 13.
int pictureDialogEveryPictureEntry(PictureDialog dialog) {
    const std::span<const PictureFormat> formats(kFormats);
    const qsizetype added = entriesOf(formats.subspan(kFirstAddedFormat), dialog).size();
    // "All Files" follows the designed entries; "All Pictures" the added ones, if any.
    return int(entriesOf(formats.first(kFirstAddedFormat), dialog).size()) + 1 +
           (added > 0 ? int(added) + 1 : 0);
}

QString loadErrorMessage(const QString& path) {
    return QStringLiteral("Loading bitmap failed (%1).").arg(path);
}

QString saveErrorMessage(const QString& path) {
    return QStringLiteral("Saving bitmap failed (%1).").arg(path);
}

QString pictureExtensionFromContent(QByteArrayView head) {
    struct Signature {
        QByteArrayView bytes;
        const char* extension;
    };
    static const Signature signatures[] = {
        {QByteArrayView("\x89PNG\r\n\x1a\n", 8), "png"},
        {QByteArrayView("\xff\xd8\xff", 3), "jpg"},
        {QByteArrayView("GIF87a", 6), "gif"},
        {QByteArrayView("GIF89a", 6), "gif"},
        {QByteArrayView("BM", 2), "bmp"},
        {QByteArrayView("II*\0", 4), "tif"},
        {QByteArrayView("MM\0*", 4), "tif"},
        {QByteArrayView("II\xbc", 3), "wmp"},
        {QByteArrayView("\0\0\1\0", 4), "ico"},
    };
    // The first signature the data starts with wins. Data shorter than a signature never matches
    // it, and an empty result means none matched.
    for (const Signature& signature : signatures)
        if (head.startsWith(signature.bytes))
            return QString::fromLatin1(signature.extension);
    return {};
}

} // namespace quillane
