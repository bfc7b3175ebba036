// The main window's stored placement under a real X server, with and without a window
// manager: the window manager's frame is only known once the window is mapped, and the
// outer placement must still round-trip through Options.cds start after start.
//
// The test starts its own Xvfb (and openbox) and runs on Qt's xcb platform; both are
// installed by the project's setup script.
#include "AppFixture.h"
#include "ChildProcess.h"
#include "options/OptionsStore.h"
#include "platform/table/Table.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

QProcess* windowManager = nullptr;

struct Placement {
    int left, top, height, width;
    bool operator==(const Placement&) const = default;
};

char* toString(const Placement& p) {
    return QTest::toString(QString("left %1 top %2 height %3 width %4")
                               .arg(p.left)
                               .arg(p.top)
                               .arg(p.height)
                               .arg(p.width));
}

Placement storedPlacement(const QString& path) {
    Table table;
    table.setFileName(path);
    table.open(optionFields());
    table.setIndexFieldNames("ID");
    table.first();
    return {table.value("Left").toInt(), table.value("Top").toInt(), table.value("Height").toInt(),
            table.value("Width").toInt()};
}

void storePlacement(const QString& path, const Placement& p) {
    Table table;
    table.setFileName(path);
    table.create(optionFields());
    table.append();
    table.setValue("Left", p.left);
    table.setValue("Top", p.top);
    table.setValue("Height", p.height);
    table.setValue("Width", p.width);
    table.post();
}

bool framed(TMain1& window) {
    return window.outerGeometry() != window.geometry();
}

// openbox frames windows only once it has started up: a window shown earlier may stay bare.
void waitForWindowManager() {
    QWidget probe;
    for (int attempt = 0; attempt < 50; ++attempt) {
        probe.show();
        if (QTest::qWaitFor([&] { return probe.windowHandle()->frameMargins() != QMargins(); },
                            200))
            return;
        probe.hide();
    }
    QFAIL("openbox did not frame a window within 10 s");
}

} // namespace

class PlacementTest : public QObject {
    Q_OBJECT
private slots:
    void roundTripsOverThreeStarts_data() {
        QTest::addColumn<bool>("withWindowManager");
        QTest::newRow("openbox") << true;
        QTest::newRow("no window manager") << false;
    }
    void roundTripsOverThreeStarts() {
        QFETCH(bool, withWindowManager);
        if (withWindowManager && !windowManager)
            QSKIP("openbox is not installed (scripts/setup.sh installs it)");
        if (!withWindowManager && windowManager) {
            windowManager->terminate();
            QVERIFY(windowManager->waitForFinished(10000));
            windowManager = nullptr;
        }
        if (withWindowManager)
            waitForWindowManager();
        WorkFolder folder;
        const Placement stored{100, 80, 500, 797};
        storePlacement(folder.path("Options.cds"), stored);
        for (int start = 1; start <= 3; ++start) {
            ProgramRun run;
            TMain1& m = run.main();
            if (withWindowManager)
                QTRY_VERIFY2_WITH_TIMEOUT(framed(m), qPrintable(QString("start %1").arg(start)),
                                          10000);
            QTRY_COMPARE_WITH_TIMEOUT(m.outerGeometry(), QRect(100, 80, 797, 500), 10000);
            // The buttons follow the outer width the user sees.
            QCOMPARE(m.ToolBar2->OptionsBtn->x(), 613);
            QCOMPARE(m.ToolBar2->HelpBtn->x(), 707);
            m.close();
            QCOMPARE(storedPlacement(folder.path("Options.cds")), stored);
        }
    }
};

// Xvfb and openbox are started before the application connects to the display, and stopped
// after it has gone, whatever the outcome.
int main(int argc, char** argv) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty()) {
        std::puts("Xvfb is not installed (scripts/setup.sh installs it): nothing tested");
        return 0;
    }
    QProcess server;
    server.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x900x24", "-nolisten", "tcp"});
    const ChildGuard serverGuard{server};
    if (!server.waitForReadyRead(20000)) {
        std::fputs("Xvfb did not start\n", stderr);
        return 1;
    }
    const QByteArray display = ":" + server.readLine().trimmed();
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    std::unique_ptr<QProcess> manager;
    std::unique_ptr<ChildGuard> managerGuard;
    if (!QStandardPaths::findExecutable("openbox").isEmpty()) {
        manager = std::make_unique<QProcess>();
        manager->start("openbox", {"--sm-disable"});
        managerGuard = std::make_unique<ChildGuard>(*manager);
        if (manager->waitForStarted(10000))
            windowManager = manager.get();
    }
    int result;
    {
        QApplication app(argc, argv);
        PlacementTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    if (windowManager) // still running: the second case did not stop it
        windowManager->terminate();
    return result;
}

#include "tst_placement_wm.moc"
