#pragma once

// Picture files whose colour is described in each of the ways files do it: nothing at all,
// PNG gAMA/cHRM as ImageMagick writes them, a PNG sRGB chunk, and embedded ICC profiles. Made
// by the test from a picture painted in code.
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QtEndian>
#include <array>

namespace quillane::test {

enum class ColourSource {
    Untagged,        // PNG without any colour chunk
    MagickGamma,     // PNG with gAMA 1/2.2 and sRGB's cHRM, written by ImageMagick
    MagickGammaOnly, // PNG with gAMA 1/2.2 alone, written by ImageMagick
    SrgbChunk,       // PNG with an sRGB chunk
    DisplayP3Png,    // PNG with an iCCP Display P3 profile
    AdobeRgbPng,     // PNG with an iCCP Adobe RGB profile
    Gamma22Png,      // PNG with an iCCP profile of sRGB's primaries and a 2.2 curve
    DisplayP3Jpeg,   // JPEG with a Display P3 profile
    AdobeRgbTiff,    // TIFF with an Adobe RGB profile
};

inline quint32 pngCrc(const QByteArray& bytes) {
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes)
        crc = table[(crc ^ quint8(byte)) & 0xffu] ^ (crc >> 8);
    return crc ^ 0xffffffffu;
}

// The types of a PNG's chunks, in order.
inline QList<QByteArray> pngChunkTypes(const QString& path) {
    QFile file(path);
    QList<QByteArray> types;
    if (!file.open(QIODevice::ReadOnly))
        return types;
    const QByteArray data = file.readAll();
    for (qsizetype at = 8; at + 8 <= data.size();) {
        const quint32 length = qFromBigEndian<quint32>(data.constData() + at);
        types << data.mid(at + 4, 4);
        at += 12 + qsizetype(length);
    }
    return types;
}

// Puts a chunk right after a PNG's header chunk.
inline bool insertPngChunk(const QString& path, const QByteArray& type, const QByteArray& body) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray data = file.readAll();
    file.close();
    const qsizetype afterHeader = 8 + 12 + 13;
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(body.size()), chunk.data());
    chunk += type + body;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(pngCrc(type + body), crc.data());
    chunk += crc;
    data.insert(afterHeader, chunk);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

inline QString imageMagickConvert() {
    // The real ImageMagick, when a wrapper of the same name stands earlier on the path.
    const QString real = QStringLiteral("/usr/bin/convert");
    return QFile::exists(real) ? real : QStandardPaths::findExecutable(QStringLiteral("convert"));
}

// Writes `picture` to `base` + the source's extension, described as the source says; answers
// the path, or an empty text with `error` set.
inline QString writeColourSource(ColourSource source, const QImage& picture, const QString& base,
                                 QString* error) {
    const auto fail = [error](const QString& why) {
        *error = why;
        return QString();
    };
    QImage tagged = picture;
    QString path = base + QStringLiteral(".png");
    QByteArray format = "png";
    switch (source) {
    case ColourSource::Untagged:
    case ColourSource::SrgbChunk:
        tagged.setColorSpace(QColorSpace());
        break;
    case ColourSource::MagickGamma:
    case ColourSource::MagickGammaOnly: {
        const QString input = base + QStringLiteral(".ppm");
        QImage plain = picture.convertToFormat(QImage::Format_RGB32);
        plain.setColorSpace(QColorSpace());
        if (!plain.save(input, "ppm"))
            return fail(QStringLiteral("cannot write ") + input);
        QStringList arguments{input};
        if (source == ColourSource::MagickGammaOnly)
            arguments << QStringLiteral("-define") << QStringLiteral("png:exclude-chunk=cHRM");
        arguments << QStringLiteral("PNG24:") + path;
        QProcess convert;
        convert.start(imageMagickConvert(), arguments);
        if (!convert.waitForFinished(60000) || convert.exitCode() != 0)
            return fail(QStringLiteral("ImageMagick's convert failed (scripts/setup.sh installs "
                                       "it): ") +
                        QString::fromLocal8Bit(convert.readAllStandardError()));
        const QList<QByteArray> chunks = pngChunkTypes(path);
        const bool chrm = source == ColourSource::MagickGamma;
        if (!chunks.contains("gAMA") || chunks.contains("cHRM") != chrm ||
            chunks.contains("sRGB") || chunks.contains("iCCP"))
            return fail(QStringLiteral("unexpected chunks from ImageMagick: ") +
                        QString::fromLatin1(chunks.join(' ')));
        return path;
    }
    case ColourSource::DisplayP3Png:
        tagged.setColorSpace(QColorSpace::DisplayP3);
        break;
    case ColourSource::AdobeRgbPng:
        tagged.setColorSpace(QColorSpace::AdobeRgb);
        break;
    case ColourSource::Gamma22Png:
        tagged.setColorSpace(QColorSpace(QColorSpace::Primaries::SRgb, 2.2f));
        break;
    case ColourSource::DisplayP3Jpeg:
        tagged.setColorSpace(QColorSpace::DisplayP3);
        path = base + QStringLiteral(".jpg");
        format = "jpeg";
        break;
    case ColourSource::AdobeRgbTiff:
        tagged.setColorSpace(QColorSpace::AdobeRgb);
        path = base + QStringLiteral(".tif");
        format = "tiff";
        break;
    }
    QImageWriter writer(path, format);
    writer.setQuality(95);
    if (!writer.write(tagged))
        return fail(writer.errorString());
    if (source == ColourSource::SrgbChunk && !insertPngChunk(path, "sRGB", QByteArray(1, '\0')))
        return fail(QStringLiteral("cannot add the sRGB chunk"));
    return path;
}

} // namespace quillane::test
