#include "platform/pictureio/PictureFormats.h"
#include "platform/pictureio/PictureCodecs.h"

#include <QStringList>

namespace quillane {

namespace {
// ".tiff" is read and written but not offered in the dialogs.
constexpr PictureFormat kFormats[] = {
    {"bmp", "Bitmap", "bmp", decodeWithQtPlugin, encodeBmp},
    {"ico", "Icon", "ico", decodeWithQtPlugin, encodeIcon},
    {"jpg", "Jpg", "jpg", decodeWithQtPlugin, encodeJpeg},
    {"jpeg", "Jpeg", "jpeg", decodeWithQtPlugin, encodeJpeg},
    {"png", "Png", "png", decodeWithQtPlugin, encodePng},
    {"gif", "Gif", "gif", decodeWithQtPlugin, encodeGif},
    {"tif", "Tif", "tif", decodeWithQtPlugin, encodeTiff},
    {"wmp", "Wmp", nullptr, decodeJpegXrPicture, encodeWmp},
    {"tiff", nullptr, "tiff", decodeWithQtPlugin, encodeTiff},
};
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
    return format && format->encode;
}

QString pictureDialogFilter(QStringView labelBar) {
    QString filter;
    QStringList patterns;
    for (const PictureFormat& format : kFormats) {
        if (!format.dialogLabel)
            continue;
        const QString pattern = QStringLiteral("*.") + QLatin1StringView(format.extension);
        filter.append(QLatin1StringView(format.dialogLabel)).append(labelBar);
        filter.append(pattern).append(u";|");
        patterns << pattern;
    }
    return filter.append(u"All Files").append(labelBar).append(patterns.join(u';'));
}

int pictureDialogAllFilesEntry() {
    int entry = 1;
    for (const PictureFormat& format : kFormats)
        entry += format.dialogLabel ? 1 : 0;
    return entry;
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
