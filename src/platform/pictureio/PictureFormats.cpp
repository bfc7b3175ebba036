#include "platform/pictureio/PictureFormats.h"

#include <QStringList>

namespace quillane {

namespace {
const QStringList& pictureExtensions() {
    static const QStringList extensions = {
        QStringLiteral("bmp"),  QStringLiteral("ico"),  QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("png"),  QStringLiteral("gif"),
        QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("wmp")};
    return extensions;
}
} // namespace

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
    return pictureExtensions().contains(extension, Qt::CaseInsensitive);
}

bool isWritableExtension(const QString& extension) {
    return pictureExtensions().contains(extension, Qt::CaseInsensitive);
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
