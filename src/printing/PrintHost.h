#pragma once

#include <QImage>
#include <QPoint>
#include <QString>

namespace quillane {

class Printer;
class Ui;

// What the print window needs from the main window.
class PrintHost {
public:
    // The full path of the picture now shown (empty when none).
    virtual QString picturePath() const = 0;
    // The standard error display and the program's other dialogs.
    virtual Ui& ui() const = 0;
    // Reads a picture file as it is on disk (not the edited working picture); throws
    // FacilityError with the load error.
    virtual QImage readPictureFile(const QString& path) = 0;
    // The screen position of the main window's left and top edges.
    virtual QPoint mainWindowPosition() const = 0;
    // Opens the help window at the print topic, or shows the one that is open.
    virtual void showPrintHelp() = 0;
    // Where printed pages go: the system's default printer.
    virtual Printer& printer() = 0;

protected:
    ~PrintHost() = default;
};

} // namespace quillane
