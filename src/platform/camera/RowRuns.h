#pragma once

#include <functional>

namespace quillane {

// Runs work(firstRow, endRow) over the rows [0, rows) in short runs of rows that the calling
// thread and one helper thread claim one at a time. The helper stays ready between calls (a
// camera converts a frame every few tens of milliseconds), and the caller never waits for a
// helper that has not started yet: on a busy machine it simply does every run itself, instead
// of idling until a second core has time for a band of its own. work must not throw.
void forEachRowRun(int rows, int rowsPerRun, const std::function<void(int, int)>& work);

} // namespace quillane
