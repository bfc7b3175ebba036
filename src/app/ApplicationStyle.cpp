#include "app/ApplicationStyle.h"

#include <QApplication>
#include <QFile>

namespace quillane {

bool applyStyleFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString sheet = QString::fromUtf8(file.readAll());
    if (file.error() != QFileDevice::NoError)
        return false;
    // Setting a sheet re-polishes every widget: skip it when nothing changes.
    if (qApp->styleSheet() != sheet)
        qApp->setStyleSheet(sheet);
    return true;
}

} // namespace quillane
