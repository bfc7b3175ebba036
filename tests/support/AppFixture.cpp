/*
 * Runs the program for GUI tests inside a scratch working folder, and makes test pictures that are
 * the same on every run. WorkFolder switches the current directory to a temporary folder and
 * switches it back when destroyed. ProgramRun creates the windows, shows the main one and waits
 * until its start-up work has finished. makePicture paints a gradient, and writePicture saves it
 * in the format its file name gives.
 */
#include "AppFixture.h"
#include "app/Program.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTest>

namespace quillane::test {

WorkFolder::WorkFolder() : m_previous(QDir::currentPath()) {
    QDir::setCurrent(m_folder.path());
}

WorkFolder::~WorkFolder() {
    QDir::setCurrent(m_previous);
}

ProgramRun::ProgramRun(const QStringList& arguments, bool show) {
    createWindows(ui, arguments);
    if (show) {
        Main1->show();
        if (!QTest::qWaitForWindowExposed(Main1))
            QTest::qFail("main window not exposed", __FILE__, __LINE__);
        // What start-up does after the first paint (the link, the files it makes) is done
        // before a test looks.
        QSignalSpy started(Main1, &TMain1::startedUp);
        // hasStartedUp is checked first, because start-up may already have finished during the
        // wait for exposure, before the spy existed; the signal would then never arrive.
        if (!Main1->hasStartedUp() && !started.wait(10000))
            QTest::qFail("start-up not finished after the first paint", __FILE__, __LINE__);
    }
}

ProgramRun::~ProgramRun() {
    destroyWindows();
}

void AppFixture::open(const QString& path) {
    // The answer is queued before the click, because the open dialog takes its file name from
    // openAnswers when the button runs it.
    ui.openAnswers << path;
    QTest::mouseClick(main().ToolBar2->OpenBtn, Qt::LeftButton);
}

QImage makePicture(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // Dividing by at least 1 keeps a one-pixel-wide picture from dividing by zero; for
            // width 256, x 255 and seed 1, red is (255 + 37) % 256 = 36.
            const int r = (x * 255 / std::max(1, width - 1) + seed * 37) % 256;
            const int g = (y * 255 / std::max(1, height - 1) + seed * 71) % 256;
            const int b = ((x + y) * 3 + seed * 13) % 256;
            line[x] = qRgb(r, g, b);
        }
    }
    // A mark in the top-left corner.
    for (int y = 0; y < std::min(height, 4); ++y)
        for (int x = 0; x < std::min(width, 4); ++x)
            image.setPixel(x, y, qRgb(255, 255, 255));
    return image;
}

QImage writePicture(const QString& path, int width, int height, int seed) {
    const QImage image = makePicture(width, height, seed);
    // The format comes from the lower-cased suffix, so "a.PNG" is written as png.
    QImageWriter writer(path, QFileInfo(path).suffix().toLower().toLatin1());
    if (!writer.write(image))
        QTest::qFail(qPrintable("cannot write fixture " + path + ": " + writer.errorString()),
                     __FILE__, __LINE__);
    return image;
}

} // namespace quillane::test
