#include "app/Program.h"
#include "app/QuillaneMain.h"
#include "platform/core/FacilityError.h"
#include "platform/ui/QtUi.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillane"));
    quillane::QtUi ui;
    try {
        quillane::createWindows(ui, app.arguments().mid(1));
    } catch (const quillane::FacilityError& error) {
        ui.showError(nullptr, error.message());
        return 1;
    }
    // Closing the main window ends the program, whatever other windows are open.
    QObject::connect(quillane::Main1, &quillane::TMain1::closed, &app, &QApplication::quit);
    quillane::Main1->show();
    const int result = app.exec();
    quillane::destroyWindows();
    return result;
}
