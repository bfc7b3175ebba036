#pragma once

#include "BenchUi.h"
#include "app/Program.h"
#include "app/QuillaneMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>

namespace quillane::bench {

// Starts the program in `folder` and returns the time until its main window is shown and
// drawn; the windows stay for the caller to use and destroy.
inline double startUntilShownMs(const QString& folder, BenchUi& ui) {
    QDir::setCurrent(folder);
    QElapsedTimer timer;
    timer.start();
    createWindows(ui, {});
    Main1->show();
    QApplication::processEvents();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace quillane::bench
