#pragma once

#include "editing/MainState.h"

namespace quillane {

// What the print window needs from the main window.
class PrintHost {
public:
    virtual MainState& state() = 0;

protected:
    ~PrintHost() = default;
};

} // namespace quillane
