#pragma once

// The pictures the benchmark groups measure with, so that every group works on the same kinds.
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>

namespace quillane::bench {

// A photo-like picture: smooth gradients with fine noise, so that JPEG has real work to do.
// Another seed gives other noise.
inline QImage photo(int width, int height, quint32 seed = 7) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(0.5, QColor(220, 180, 90));
    gradient.setColorAt(1, QColor(40, 120, 60));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = int(random.bounded(24)) - 12;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + n, 0, 255), std::clamp(qGreen(p) + n, 0, 255),
                           std::clamp(qBlue(p) + n, 0, 255));
        }
    }
    return image;
}

// Gradients, a diagonal pattern and noise, opaque, in the program's own premultiplied ARGB32.
inline QImage patternedPhoto(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 27) - 16;
            line[x] = qRgb(std::clamp(30 + 190 * x / width + noise, 0, 255),
                           std::clamp(20 + 200 * y / height + noise, 0, 255),
                           std::clamp(60 + ((x / 7 + y / 5) % 120) + noise, 0, 255));
        }
    }
    return image;
}

} // namespace quillane::bench
