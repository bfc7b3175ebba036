#pragma once

// Pictures and program runs that several benchmark groups measure with.
#include "BenchPictures.h"
#include "BenchUi.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"

#include <QDir>
#include <QEventLoop>
#include <QImageWriter>
#include <QTimer>

namespace quillane::bench {

inline QString writeJpeg(const QString& path, int width, int height) {
    QImageWriter writer(path, "jpg");
    writer.setQuality(90);
    writer.write(photo(width, height));
    return path;
}

// Waits until the shown main window has done the start-up work that follows its first paint
// (the tables' files made, history written from then on as each picture opens).
inline void waitForStartUp() {
    if (Main1->hasStartedUp())
        return;
    QEventLoop loop;
    QObject::connect(Main1, &TMain1::startedUp, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
}

// The whole program in `folder`, its main window shown and started.
struct Program {
    bench::BenchUi ui;
    explicit Program(const QString& folder) {
        QDir::setCurrent(folder);
        createWindows(ui, {});
        Main1->show();
        waitForStartUp();
    }
    ~Program() { destroyWindows(); }
};

} // namespace quillane::bench
