#pragma once

#include "editing/MainState.h"

#include <QString>

class QWidget;

namespace quillane {

class Ui;

// What the catalogue needs from the main window.
class CatalogueHost {
public:
    virtual MainState& state() = 0;
    virtual Ui& ui() const = 0;
    // The window that the catalogue's messages and questions belong to.
    virtual QWidget* messageParent() = 0;
    // Shows a picture by path as every opening does (caption, thumbnail, copies).
    virtual void showPicture(const QString& path) = 0;
    // Shows the command-line picture in the view only; a failure is shown and start-up goes on.
    virtual void showCommandLinePicture() = 0;

protected:
    ~CatalogueHost() = default;
};

} // namespace quillane
