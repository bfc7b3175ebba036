#pragma once

// Pictures and program runs that several benchmark groups measure with.
#include "BenchUi.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"

#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>

namespace quillane::bench {

// A photo-like picture: smooth gradients with fine noise, so that JPEG has real work to do.
inline QImage photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(0.5, QColor(220, 180, 90));
    gradient.setColorAt(1, QColor(40, 120, 60));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QRandomGenerator random(7);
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

inline QString writeJpeg(const QString& path, int width, int height) {
    QImageWriter writer(path, "jpg");
    writer.setQuality(90);
    writer.write(photo(width, height));
    return path;
}

// The whole program in `folder`, its main window shown.
struct Program {
    bench::BenchUi ui;
    explicit Program(const QString& folder) {
        QDir::setCurrent(folder);
        createWindows(ui, {});
        Main1->show();
    }
    ~Program() { destroyWindows(); }
};

} // namespace quillane::bench
