/*
 * Sets the application-wide window icon from the desktop theme, falling back to the bundled SVG
 * resource.
 */
#include "desktop/ProgramIcon.h"

#include <QApplication>
#include <QIcon>

namespace quillane {

void useProgramIcon() {
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("org.quillane.Quillane"),
                         QIcon(QStringLiteral(":/org.quillane.Quillane.svg"))));
}

} // namespace quillane
