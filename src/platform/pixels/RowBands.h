#pragma once

#include <QtGlobal>
#include <functional>

namespace quillane {

// Runs work(firstRow, endRow) over the rows [0, rows), split into one contiguous band per
// core: the calling thread takes the first band, helper threads the others. Small jobs
// (fewer than about a quarter megapixel) run on the calling thread alone, where starting
// threads would cost more than it saves. An exception from any band is rethrown here.
void forEachRowBand(int rows, qint64 pixelsPerRow, const std::function<void(int, int)>& work);

} // namespace quillane
