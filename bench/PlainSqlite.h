#pragma once

#include <QString>

namespace quillane::bench {

// Median time in ms of one INSERT of a catalogue-sized row into a new SQLite file with
// SQLite's defaults (a rollback journal, full sync), over `runs` fresh files made and removed
// in `folder`: what any durable write of one row costs on this disk.
double plainInsertMs(const QString& folder, int runs);

} // namespace quillane::bench
