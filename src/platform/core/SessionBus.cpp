#include "platform/core/SessionBus.h"

#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

namespace quillane {

namespace {

// The user bus that libdbus uses when no address is named.
bool hasUserBus(const QProcessEnvironment& environment) {
    const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
    if (runtime.isEmpty())
        return false;
    struct stat status {};
    const QByteArray bus = QFile::encodeName(runtime + QStringLiteral("/bus"));
    return stat(bus.constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

bool launcherInstalled(const QProcessEnvironment& environment, const QStringList& launcherFolders) {
    const QStringList folders =
        launcherFolders +
        environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // An empty list would make Qt search this process's own path instead.
    return !folders.isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("dbus-launch"), folders).isEmpty();
}

} // namespace

bool sessionBusStartIsFutile(const QProcessEnvironment& environment,
                             const QStringList& launcherFolders) {
    if (!environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")).isEmpty())
        return false;
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return false; // libdbus does not try without one
    return !hasUserBus(environment) && !launcherInstalled(environment, launcherFolders);
}

void skipFutileSessionBusStart() {
    if (sessionBusStartIsFutile(QProcessEnvironment::systemEnvironment()))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus");
}

} // namespace quillane
