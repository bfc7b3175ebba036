#pragma once

#include <QObject>
#include <exception>

namespace quillane {

// The windows that exist one at a time (crop, print, help): the program-wide reference and the
// existence flag name the window that exists. This creates one when the flag says there is
// none, and keeps both honest whatever happens: when the window is destroyed (however it is
// closed) they are cleared, and a creation that fails leaves neither behind, so the next
// command creates the window afresh instead of using a freed one.
template <class Window, class Create>
Window& singleWindow(Window*& reference, bool& exists, Create create) {
    if (exists && reference)
        return *reference;
    try {
        reference = create();
    } catch (...) {
        reference = nullptr;
        exists = false;
        throw;
    }
    exists = true;
    Window* window = reference;
    QObject::connect(window, &QObject::destroyed, [&reference, &exists, window] {
        if (reference != window && reference != nullptr)
            return; // a newer window has taken its place
        reference = nullptr;
        exists = false;
    });
    return *window;
}

} // namespace quillane
