#pragma once

#include <QString>

namespace quillane {

// Reads a whole number the forgiving way the crop fields do: leading blanks skipped, an
// optional sign, then decimal digits (hexadecimal after a leading "$" or "0x"); reading stops
// at the first other character. A text that does not begin with a number reads as 0, and a
// number too large for an int is brought to the nearest end of its range.
int readWholeNumber(const QString& text);

} // namespace quillane
