#pragma once

#include <QString>

namespace quillane {

// Makes the style sheet in the file at `path` the style of every window (see WindowStyle). A
// file that cannot serve as a style (see readStyleSheet) leaves the style in force: false.
bool applyStyleFile(const QString& path);

// The style sheet in force; empty when no style has been applied.
QString styleInForce();

// Makes `sheet` the style in force as it is, without reading or checking anything; empty
// takes the style off every window.
void setStyleInForce(const QString& sheet);

} // namespace quillane
