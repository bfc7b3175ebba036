#pragma once

#include "platform/link/AppProfile.h"
#include "platform/link/LinkManager.h"

#include <QString>

namespace quillane {

// The link's manager and application profile, under the names the main window knows them by.
using TetheringManager = LinkManager;
using TetheringAppProfile = AppProfile;

// The identities every copy of the program shares.
inline const QString kManagerText = QStringLiteral("Velloran");
inline const QString kProfilePrefix = QStringLiteral("VelloranApp1");
inline const QString kPeerPassword = QStringLiteral("8352");

// A discovered manager is one of ours when its text is exactly the manager text.
bool isOwnManagerText(const QString& text);

// A remote profile is listed when its text begins with the profile prefix, case-sensitive.
bool passesProfileNameTest(const QString& text);

// The profile's text for a user name and a number from 0 to 149: "VelloranApp1:" then the
// name as stored, a blank and the number, or the number alone for a blank name.
QString profileText(const QString& localUser, int number);

} // namespace quillane
