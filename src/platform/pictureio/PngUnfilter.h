#pragma once

#include <QtGlobal>
#include <cstddef>

namespace quillane {

// Undoes a PNG row filter in place. `row` holds the row's filtered bytes (without the filter
// type byte), `above` the row above as already unfiltered (zeros for the first row), both
// `bytes` long, a multiple of `bytesPerPixel` (1 to 8). False for a filter type that PNG
// does not have; the row is then left as it was.
bool unfilterPngRow(int filter, uchar* row, const uchar* above, std::size_t bytes,
                    int bytesPerPixel);

} // namespace quillane
