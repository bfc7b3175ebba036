#include "platform/pictureio/PictureFormats.h"
#include "platform/pictureio/AvifCodec.h"
#include "platform/pictureio/JxlCodec.h"
#include "platform/pictureio/PictureCodecs.h"
#include "platform/pictureio/PictureMetadata.h"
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
constexpr PictureFormat kFormats[] = {
    {"bmp", "Bitmap", "bmp", decodeWithQtPlugin, encodeBmp},
    {"ico", "Icon", "ico", decodeWithQtPlugin, encodeIcon},
    {"jpg", "Jpg", "jpg", decodeWithQtPlugin, encodeJpeg, nullptr, Metadata::Written},
    {"jpeg", "Jpeg", "jpeg", decodeWithQtPlugin, encodeJpeg, nullptr, Metadata::Written},
    {"png", "Png", "png", decodeWithQtPlugin, encodePng, nullptr, Metadata::Written},
    {"gif", "Gif", "gif", decodeWithQtPlugin, encodeGif},
    {"tif", "Tif", "tif", decodeWithQtPlugin, encodeTiff, nullptr, Metadata::Written},
    {"wmp", "Wmp", nullptr, decodeJpegXrPicture, encodeWmp},
    {"tiff", nullptr, "tiff", decodeWithQtPlugin, encodeTiff, nullptr, Metadata::Written},
    {"webp", "Webp", "webp", decodeWithQtPlugin, nullptr, encodeWebp, Metadata::Written},
    {"avif", "Avif", nullptr, decodeAvifPicture, nullptr, encodeAvif, Metadata::ByEncoder},
    {"heic", "Heic", nullptr, decodeHeifPicture, nullptr},
    {"heif", "Heif", nullptr, decodeHeifPicture, nullptr},
    {"jxl", "Jxl", nullptr, decodeJxlPicture, nullptr, encodeJxl, Metadata::ByEncoder},
};
constexpr std::size_t kFirstAddedFormat = 9;
static_assert(std::string_view(kFormats[kFirstAddedFormat - 1].extension) == "tiff");

bool isWritable(const PictureFormat& format) {
    return format.encode || format.encodeAtQuality;
}

bool offeredIn(const PictureFormat& format, PictureDialog dialog) {
    return format.dialogLabel &&
           (dialog == PictureDialog::Open ? format.decode != nullptr : isWritable(format));
}

// The dialog's entries for formats [first, last), added to `filter` and `patterns`.
void appendEntries(QString& filter, QStringList& patterns, std::span<const PictureFormat> formats,
                   PictureDialog dialog, QStringView labelBar) {
    for (const PictureFormat& format : formats) {
        if (!offeredIn(format, dialog))
            continue;
        const QString pattern = QStringLiteral("*.") + QLatin1StringView(format.extension);
        filter.append(QLatin1StringView(format.dialogLabel)).append(labelBar);
        filter.append(pattern).append(u";|");
        patterns << pattern;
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

QString pictureDialogFilter(PictureDialog dialog) {
    const std::span<const PictureFormat> formats(kFormats);
    const QStringView labelBar = labelBarOf(dialog);
    QString filter;
    QStringList designed;
    appendEntries(filter, designed, formats.first(kFirstAddedFormat), dialog, labelBar);
    filter.append(u"All Files").append(labelBar).append(designed.join(u';'));
    QStringList added;
    QString addedFilter;
    appendEntries(addedFilter, added, formats.subspan(kFirstAddedFormat), dialog, labelBar);
    if (added.isEmpty())
        return filter;
    filter.append(u'|').append(addedFilter);
    return filter.append(u"All Pictures").append(labelBar).append((designed + added).join(u';'));
}

int pictureDialogEntryOf(const QString& extension, PictureDialog dialog) {
    const std::span<const PictureFormat> formats(kFormats);
    int entry = 0;
    auto find = [&](std::span<const PictureFormat> part) {
        for (const PictureFormat& format : part) {
            if (!offeredIn(format, dialog))
                continue;
            ++entry;
            if (extension == QLatin1StringView(format.extension))
                return true;
        }
        return false;
    };
    if (find(formats.first(kFirstAddedFormat)))
        return entry;
    ++entry; // "All Files"
    if (find(formats.subspan(kFirstAddedFormat)))
        return entry;
    return 0;
}

int pictureDialogEveryPictureEntry(PictureDialog dialog) {
    const std::span<const PictureFormat> formats(kFormats);
    auto count = [&](std::span<const PictureFormat> part) {
        return int(std::count_if(part.begin(), part.end(), [&](const PictureFormat& format) {
            return offeredIn(format, dialog);
        }));
    };
    const int added = count(formats.subspan(kFirstAddedFormat));
    // "All Files" follows the designed entries; "All Pictures" the added ones, if any.
    return count(formats.first(kFirstAddedFormat)) + 1 + (added > 0 ? added + 1 : 0);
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
    for (const Signature& signature : signatures)
        if (head.startsWith(signature.bytes))
            return QString::fromLatin1(signature.extension);
    return {};
}

} // namespace quillane
