#pragma once

// Pictures and program runs that several benchmark groups measure with.
#include "BenchPictures.h"
#include "BenchUi.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"

#include <QDir>
#include <QImageWriter>

namespace quillane::bench {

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
