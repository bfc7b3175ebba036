#include "devicelink/Tethering.h"
#include "platform/core/TextTrim.h"

namespace quillane {

QString profileText(const QString& localUser, int number) {
    const QString name = trimBlanksAndControls(localUser).isEmpty()
                             ? QString::number(number)
                             : localUser + u' ' + QString::number(number);
    return QStringLiteral("VelloranApp1:") + name;
}

} // namespace quillane
