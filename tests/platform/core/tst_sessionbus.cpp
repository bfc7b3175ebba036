// Whether the program keeps libdbus from trying to start a session bus: only when the try could
// only fail, so that a session with a bus, or with the means to start one, is left as it is.
#include "platform/core/SessionBus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace quillane;

namespace {

void makeExecutable(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 1\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// A listening socket where a user bus would be.
int makeSocket(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return -1;
    return fd;
}

} // namespace

class SessionBusTest : public QObject {
    Q_OBJECT
private slots:
    void futileOnlyWithoutBusOrLauncher_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("display");
        QTest::addColumn<bool>("userBus");
        QTest::addColumn<QString>("launcherAt"); // "", "path" or "fixed"
        QTest::addColumn<bool>("futile");
        QTest::newRow("nothing to start one with") << "" << true << false << "" << true;
        QTest::newRow("bus named") << "unix:path=/run/bus" << true << false << "" << false;
        QTest::newRow("user bus") << "" << true << true << "" << false;
        QTest::newRow("launcher on the path") << "" << true << false << "path" << false;
        QTest::newRow("launcher where libdbus looks") << "" << true << false << "fixed" << false;
        QTest::newRow("no display: nothing is tried") << "" << false << false << "" << false;
    }
    void futileOnlyWithoutBusOrLauncher() {
        QFETCH(QString, address);
        QFETCH(bool, display);
        QFETCH(bool, userBus);
        QFETCH(QString, launcherAt);
        QFETCH(bool, futile);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QStringList folders = {"runtime", "bin", "fixed"};
        for (const QString& folder : folders)
            QVERIFY(QDir(root.path()).mkpath(folder));
        // Something else on the path, so that the search itself is exercised.
        makeExecutable(root.filePath("bin/dbus-daemon"));
        if (launcherAt == "path")
            makeExecutable(root.filePath("bin/dbus-launch"));
        if (launcherAt == "fixed")
            makeExecutable(root.filePath("fixed/dbus-launch"));
        int socketFd = -1;
        if (userBus)
            QVERIFY((socketFd = makeSocket(root.filePath("runtime/bus"))) >= 0);
        // A regular file where the bus would be is not a bus.
        else
            makeExecutable(root.filePath("runtime/bus"));
        QProcessEnvironment environment;
        environment.insert("PATH", root.filePath("bin"));
        environment.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        if (!address.isEmpty())
            environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
        if (display)
            environment.insert("DISPLAY", ":99");
        QCOMPARE(sessionBusStartIsFutile(environment, {root.filePath("fixed")}), futile);
        if (socketFd >= 0)
            close(socketFd);
    }

    // An empty PATH is no folder at all, not this process's own path (where one is installed).
    void emptyPathSearchesNothing() {
        QTemporaryDir own;
        makeExecutable(own.filePath("dbus-launch"));
        const QByteArray ownPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(own.path()));
        QProcessEnvironment environment;
        environment.insert("DISPLAY", ":99");
        environment.insert("PATH", "");
        const bool futile = sessionBusStartIsFutile(environment, {});
        qputenv("PATH", ownPath);
        QVERIFY(futile);
    }
};

QTEST_MAIN(SessionBusTest)
#include "tst_sessionbus.moc"
