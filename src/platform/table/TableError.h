#pragma once

#include "platform/core/FacilityError.h"

namespace quillane {

// A failure of the table facility. `damaged()` tells a file that is not a table of the expected
// kind (not a database at all, corrupt, or other columns) from a failure that says nothing
// about the file (missing, locked, no permission, disk full): only the first may be moved aside.
class TableError : public FacilityError {
public:
    enum class Kind { Failure, Damaged };
    TableError(const QString& message, Kind kind = Kind::Failure)
        : FacilityError(message), m_kind(kind) {}
    bool damaged() const { return m_kind == Kind::Damaged; }

private:
    Kind m_kind;
};

} // namespace quillane
