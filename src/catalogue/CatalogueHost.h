#pragma once

#include "platform/core/ProgramFolders.h"

#include <QString>

class QWidget;

namespace quillane {

class Ui;

// What the catalogue needs from the main window.
class CatalogueHost {
public:
    // Where the tables' files live, and the path separator of catalogue records.
    virtual const ProgramFolders& folders() const = 0;
    // The picture named on the command line; empty when none.
    virtual QString commandLinePicture() const = 0;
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
