#pragma once

#include <optional>

class QKeyEvent;

namespace quillane {

class DesktopHost;

// The pages of a file of several (a multi-page TIFF): Ctrl+Page Down shows the next page,
// Ctrl+Page Up the previous one. Page Up and Page Down alone browse the folder, so the same
// keys with Ctrl step within the file. A page is shown as a freshly loaded picture is: it
// becomes the picture as loaded, the sliders are reset, and the caption tells the page.
class PageTurner {
public:
    enum class Turn { Next, Previous };

    explicit PageTurner(DesktopHost& host) : m_host(host) {}

    // Shows the page before or after the one shown; false, with nothing changed, when there
    // is none (the first or last page, or a picture of one page). Throws FacilityError
    // when the page cannot be read.
    bool turn(Turn turn);

    static std::optional<Turn> turnForKey(const QKeyEvent& event);

private:
    DesktopHost& m_host;
};

} // namespace quillane
