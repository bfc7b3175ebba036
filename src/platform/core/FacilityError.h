#pragma once

#include <QString>
#include <stdexcept>

namespace quillane {

// A failure of one of the platform facilities (bitmap, table, link, ...). It ends the running
// handler; the handler guard shows its message in the standard error display.
class FacilityError : public std::runtime_error {
public:
    explicit FacilityError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

} // namespace quillane
