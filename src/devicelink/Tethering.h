#pragma once

#include <QString>

namespace quillane {

// The local-network link's manager and the application profile other copies see.
struct TetheringManager {
    QString Text = QStringLiteral("Velloran");
    bool Enabled = false;
};

struct TetheringAppProfile {
    QString Text = QStringLiteral("VelloranApp1");
    bool Enabled = false;
};

// The profile's text for a user name and a number from 0 to 149: "VelloranApp1:" then the
// name as stored, a blank and the number, or the number alone for a blank name.
QString profileText(const QString& localUser, int number);

} // namespace quillane
