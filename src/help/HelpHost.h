#pragma once

#include <QPoint>
#include <QString>

namespace quillane {

// What the help window needs from the main window.
class HelpHost {
public:
    // The caption of the main window's active tab ("Pictures", "Favorites" or "History").
    virtual QString activeTabCaption() const = 0;
    // The main window's left and top edges, frame included.
    virtual QPoint mainWindowPosition() const = 0;

protected:
    ~HelpHost() = default;
};

} // namespace quillane
