#include "platform/style/StyleManager.h"
#include "platform/style/StyleSheetFile.h"

#include <QApplication>

namespace quillane {

bool applyStyleFile(const QString& path) {
    const std::optional<QString> sheet = readStyleSheet(path);
    if (!sheet)
        return false;
    // Setting a sheet re-polishes every widget: skip it when nothing changes.
    if (qApp->styleSheet() != *sheet)
        qApp->setStyleSheet(*sheet);
    return true;
}

} // namespace quillane
