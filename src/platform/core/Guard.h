#pragma once

#include "platform/core/FacilityError.h"
#include "platform/core/Ui.h"

#include <exception>
#include <utility>

class QWidget;

namespace quillane {

// Runs one event handler; a failure ends it and its message goes to the standard error
// display. Nothing escapes into Qt's event loop.
template <class F> void runGuarded(Ui& ui, QWidget* parent, F&& handler) {
    try {
        std::forward<F>(handler)();
    } catch (const FacilityError& error) {
        ui.showError(parent, error.message());
    } catch (const std::exception& error) {
        ui.showError(parent, QString::fromLocal8Bit(error.what()));
    }
}

// Wraps a handler for connect(): guarded(ui, this, [this] { OpenBtnClick(); }).
template <class F> auto guarded(Ui& ui, QWidget* parent, F handler) {
    return [&ui, parent, handler](auto&&...) { runGuarded(ui, parent, handler); };
}

} // namespace quillane
