#pragma once

// Files of several pictures for the tests: a multi-page TIFF and an animated GIF made by
// ImageMagick, an animated WebP made by img2webp, and an animated PNG written here from PNGs
// that Qt encodes (no Debian tool writes APNG without a video encoder).
#include "ReferenceTools.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace quillane::test {

// Runs a tool to its end (at most a minute); its output when it failed, else empty.
inline QString runFixtureTool(const QString& program, const QStringList& arguments) {
    const testing::ToolRun run = testing::runTool(program, arguments);
    return run.ok ? QString() : run.output;
}

// The pages of the test TIFF: each of its own size and colour.
struct FixturePage {
    QSize size;
    QColor colour;
};
inline const QList<FixturePage> kFixturePages = {{QSize(40, 30), QColor(200, 30, 30)},
                                                 {QSize(24, 50), QColor(30, 160, 40)},
                                                 {QSize(64, 16), QColor(20, 40, 210)}};

// A three-page TIFF of kFixturePages made by ImageMagick; an error text, or empty.
inline QString makeMultiPageTiff(const QString& path) {
    QStringList arguments;
    for (const FixturePage& page : kFixturePages)
        arguments << QStringLiteral("-size")
                  << QStringLiteral("%1x%2").arg(page.size.width()).arg(page.size.height())
                  << QStringLiteral("xc:%1").arg(page.colour.name());
    arguments << QStringLiteral("-depth") << QStringLiteral("8") << QStringLiteral("-compress")
              << QStringLiteral("lzw") << path;
    return runFixtureTool(QStringLiteral("convert"), arguments);
}

// The frames of the test animations: one solid colour each.
inline const QList<QColor> kFixtureFrameColours = {QColor(250, 0, 0), QColor(0, 250, 0),
                                                   QColor(0, 0, 250), QColor(250, 250, 0)};

// An animated GIF of kFixtureFrameColours at `size`, `delayCs` hundredths of a second a frame,
// its NETSCAPE loop count `loop` (0: for ever), made by ImageMagick.
inline QString makeAnimatedGif(const QString& path, QSize size, int delayCs, int loop) {
    QStringList arguments{QStringLiteral("-delay"), QString::number(delayCs),
                          QStringLiteral("-loop"), QString::number(loop)};
    for (const QColor& colour : kFixtureFrameColours)
        arguments << QStringLiteral("-size")
                  << QStringLiteral("%1x%2").arg(size.width()).arg(size.height())
                  << QStringLiteral("xc:%1").arg(colour.name());
    arguments << path;
    return runFixtureTool(QStringLiteral("convert"), arguments);
}

// An animated WebP of kFixtureFrameColours, `delayMs` a frame, its loop count `loop` (0: for
// ever), made by img2webp from PNG frames written next to it.
inline QString makeAnimatedWebp(const QString& path, QSize size, int delayMs, int loop) {
    QStringList arguments{QStringLiteral("-loop"), QString::number(loop),
                          QStringLiteral("-lossless"), QStringLiteral("-d"),
                          QString::number(delayMs)};
    for (int i = 0; i < kFixtureFrameColours.size(); ++i) {
        QImage frame(size, QImage::Format_RGB32);
        frame.fill(kFixtureFrameColours[i]);
        const QString framePath = path + QStringLiteral(".frame%1.png").arg(i);
        if (!frame.save(framePath))
            return QStringLiteral("cannot write ") + framePath;
        arguments << framePath;
    }
    arguments << QStringLiteral("-o") << path;
    return runFixtureTool(QStringLiteral("img2webp"), arguments);
}

// One frame of an animated PNG: its picture placed at `at` on the canvas.
struct ApngFrame {
    QImage picture;
    QPoint at;
    int delayMs = 100;
    quint8 dispose = 0; // 0 none, 1 background, 2 previous
    quint8 blend = 0;   // 0 source, 1 over
};

namespace apng {

inline void put32(QByteArray& out, quint32 value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

inline quint32 crc(QByteArrayView bytes) {
    quint32 value = 0xffffffffu;
    for (const char byte : bytes) {
        value ^= uchar(byte);
        for (int k = 0; k < 8; ++k)
            value = value & 1 ? 0xedb88320u ^ (value >> 1) : value >> 1;
    }
    return value ^ 0xffffffffu;
}

inline void chunk(QByteArray& out, const char* type, const QByteArray& data) {
    put32(out, quint32(data.size()));
    QByteArray body = QByteArray(type, 4) + data;
    out.append(body);
    put32(out, crc(body));
}

// The data of every IDAT chunk of a PNG, joined.
inline QByteArray pictureData(const QByteArray& png) {
    QByteArray data;
    for (qsizetype pos = 8; pos + 12 <= png.size();) {
        const auto* b = reinterpret_cast<const uchar*>(png.constData() + pos);
        const qsizetype length = qsizetype(b[0]) << 24 | b[1] << 16 | b[2] << 8 | b[3];
        if (png.mid(pos + 4, 4) == "IDAT")
            data.append(png.mid(pos + 8, length));
        pos += length + 12;
    }
    return data;
}

} // namespace apng

// An animated PNG of `frames` on a canvas of `canvas`, played `plays` times (0: for ever);
// the first frame covers the canvas and is its default picture. Every frame is written as
// 8-bit RGBA, so that their data shares one IHDR.
inline QByteArray makeApng(QSize canvas, const QList<ApngFrame>& frames, int plays) {
    QByteArray file("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    apng::put32(header, quint32(canvas.width()));
    apng::put32(header, quint32(canvas.height()));
    header.append("\x08\x06\x00\x00\x00",
                  5); // 8 bits, RGBA, deflate, no filter choice, no interlace
    apng::chunk(file, "IHDR", header);
    QByteArray control;
    apng::put32(control, quint32(frames.size()));
    apng::put32(control, quint32(plays));
    apng::chunk(file, "acTL", control);
    quint32 sequence = 0;
    for (int i = 0; i < frames.size(); ++i) {
        const ApngFrame& frame = frames[i];
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        frame.picture.convertToFormat(QImage::Format_ARGB32).save(&buffer, "png");
        QByteArray fc;
        apng::put32(fc, sequence++);
        apng::put32(fc, quint32(frame.picture.width()));
        apng::put32(fc, quint32(frame.picture.height()));
        apng::put32(fc, quint32(frame.at.x()));
        apng::put32(fc, quint32(frame.at.y()));
        fc.append(char(frame.delayMs >> 8)).append(char(frame.delayMs & 0xff));
        fc.append(char(1000 >> 8)).append(char(1000 & 0xff)); // delay in thousandths
        fc.append(char(frame.dispose)).append(char(frame.blend));
        apng::chunk(file, "fcTL", fc);
        const QByteArray data = apng::pictureData(png);
        if (i == 0) {
            apng::chunk(file, "IDAT", data);
        } else {
            QByteArray fd;
            apng::put32(fd, sequence++);
            apng::chunk(file, "fdAT", fd + data);
        }
    }
    apng::chunk(file, "IEND", {});
    return file;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace quillane::test
