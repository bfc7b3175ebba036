/*
 * Decides which discovered managers and profiles belong to this program and builds this
 * installation's profile text from a user name and a number.
 */
#include "devicelink/Tethering.h"
#include "platform/core/TextTrim.h"

namespace quillane {

bool isOwnManagerText(const QString& text) {
    return text == kManagerText;
}

bool passesProfileNameTest(const QString& text) {
    return text.startsWith(kProfilePrefix, Qt::CaseSensitive);
}

QString profileText(const QString& localUser, int number) {
    // A name of only blanks or controls gives the bare number; any other name is used untrimmed.
    const QString name = trimBlanksAndControls(localUser).isEmpty()
                             ? QString::number(number)
                             : localUser + u' ' + QString::number(number);
    return kProfilePrefix + u':' + name;
}

} // namespace quillane
