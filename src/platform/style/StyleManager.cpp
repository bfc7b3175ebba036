/*
 * Entry points to the single WindowStyle. A file's sheet is read and checked before it replaces
 * the one in force, while a sheet passed as text goes on unchecked.
 */
#include "platform/style/StyleManager.h"
#include "platform/style/StyleSheetFile.h"
#include "platform/style/WindowStyle.h"

namespace quillane {

bool applyStyleFile(const QString& path) {
    const std::optional<QString> sheet = readStyleSheet(path);
    if (!sheet)
        return false;
    WindowStyle::instance().setSheet(*sheet);
    return true;
}

QString styleInForce() {
    return WindowStyle::instance().sheet();
}

void setStyleInForce(const QString& sheet) {
    WindowStyle::instance().setSheet(sheet);
}

} // namespace quillane
