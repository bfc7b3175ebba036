#pragma once

#include <QString>

namespace quillane {

// Moves an unreadable table file out of the way without overwriting anything: to
// path + ".damaged", or ".damaged.1", ".damaged.2", ... when that name is taken. A leftover
// SQLite journal ("-journal") goes along with it, so it can never be played into a new file
// of the old name. Returns the new path; throws FacilityError when the file cannot be moved.
QString moveDamagedAside(const QString& path);

// Makes a rename in `folder` durable (the folder's entry is flushed to disk).
void syncFolder(const QString& folder);

} // namespace quillane
