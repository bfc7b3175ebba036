#pragma once

// Pictures painted in code and small checks shared by the picture file tests.
#include "FileContents.h"
#include "ImageCompare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QRandomGenerator>
#include <QtMath>
#include <algorithm>
#include <sys/types.h>
#include <unistd.h>

namespace quillane::testing {

using quillane::test::fileContents;
using quillane::test::maxChannelDifference;
using quillane::test::writeFileContents;

// Photo-like: smooth gradients plus noise, opaque, premultiplied ARGB32.
inline QImage photoPicture(int width, int height, quint32 seed = 7) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(24)) - 12;
            const int r = 40 + 170 * x / qMax(1, width - 1) + noise;
            const int g = 30 + 180 * y / qMax(1, height - 1) + noise;
            const int b = 128 + int(90 * qSin((x + y) / 23.0)) + noise;
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

// The photo with an alpha ramp from fully transparent (left) to opaque (right).
inline QImage translucentPicture(int width, int height) {
    QImage image = photoPicture(width, height);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int alpha = 255 * x / qMax(1, width - 1);
            const QRgb c = line[x];
            line[x] = qPremultiply(qRgba(qRed(c), qGreen(c), qBlue(c), alpha));
        }
    }
    return image;
}

// A few flat colours and a fully transparent band: what icons and GIFs hold.
inline QImage fewColourPicture(int width, int height, bool transparentBand = true) {
    static const QRgb colours[] = {qRgb(255, 0, 0),     qRgb(0, 128, 0), qRgb(10, 20, 250),
                                   qRgb(255, 255, 255), qRgb(0, 0, 0),   qRgb(200, 150, 20)};
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = colours[(x / 5 + y / 3) % 6];
        if (transparentBand && y < height / 4)
            std::fill(line, line + width, 0u);
    }
    return image;
}

// Peak signal-to-noise ratio in dB over the colour channels of the pictures composed on
// black (premultiplied values); 99 for identical pictures, 0 for different sizes.
inline double psnr(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return 0;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    double squares = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int i = 0; i < x.width(); ++i) {
            const int dr = qRed(p[i]) - qRed(q[i]), dg = qGreen(p[i]) - qGreen(q[i]),
                      db = qBlue(p[i]) - qBlue(q[i]);
            squares += dr * dr + dg * dg + db * db;
        }
    }
    if (squares == 0)
        return 99;
    const double mean = squares / (3.0 * x.width() * x.height());
    return 10 * std::log10(255.0 * 255.0 / mean);
}

// Processes whose parent is this process (zombies included): none may be left behind.
inline QList<qint64> childProcesses() {
    QList<qint64> children;
    const QString self = QString::number(getpid());
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QByteArray text = fileContents(QStringLiteral("/proc/%1/stat").arg(entry));
        if (text.isEmpty())
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so split after the last ')'.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1] == self.toLatin1())
            children << pid;
    }
    return children;
}

// Keeps a copy of `file` in `folder` (made when missing), in place of one of its name: the
// files a test made become a fuzz target's seeds.
inline void keepCopyIn(const QString& folder, const QString& file) {
    QDir().mkpath(folder);
    const QString copy = folder + u'/' + QFileInfo(file).fileName();
    QFile::remove(copy);
    QFile::copy(file, copy);
}

} // namespace quillane::testing
