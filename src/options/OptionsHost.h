#pragma once

#include "editing/MainState.h"

namespace quillane {

// What the options window needs from the main window.
class OptionsHost {
public:
    virtual MainState& state() = 0;

protected:
    ~OptionsHost() = default;
};

} // namespace quillane
