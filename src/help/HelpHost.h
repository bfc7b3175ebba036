#pragma once

#include "editing/MainState.h"

namespace quillane {

// What the help window needs from the main window.
class HelpHost {
public:
    virtual MainState& state() = 0;

protected:
    ~HelpHost() = default;
};

} // namespace quillane
