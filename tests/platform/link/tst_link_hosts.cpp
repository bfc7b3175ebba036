// Two hosts joined by a link-local network: network namespaces this test makes and removes,
// joined by a veth pair. Needs root; otherwise skipped.
#include "ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

using namespace quillane::test;

namespace {

// Runs the `ip` tool and reports success only if it ends within 10 s, exits normally and returns
// 0. A timeout, a crash or a nonzero code all give false, so the && chain in TwoHosts stops at the
// first step that fails.
bool run(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Two namespaces, "a" at 169.254.77.1 and "b" at 169.254.77.2, removed on destruction.
struct TwoHosts {
    // The process id in each name lets two runs on one machine make distinct namespaces.
    QString a = QStringLiteral("qla%1").arg(getpid());
    QString b = QStringLiteral("qlb%1").arg(getpid());
    // Set only when every setup step below succeeded, in order.
    bool ready = false;
    QTemporaryDir identities; // each host's key, certificate and pins

    // The order matters: both namespaces must exist before the veth pair is placed in them, and
    // each address is added before its device is brought up. Loopback is brought up too, since a
    // fresh namespace starts with it down.
    TwoHosts() {
        ready = run({"netns", "add", a}) && run({"netns", "add", b}) &&
                run({"link", "add", "veth-qla", "netns", a, "type", "veth", "peer", "name",
                     "veth-qlb", "netns", b}) &&
                run({"-n", a, "addr", "add", "169.254.77.1/24", "dev", "veth-qla"}) &&
                run({"-n", b, "addr", "add", "169.254.77.2/24", "dev", "veth-qlb"}) &&
                run({"-n", a, "link", "set", "veth-qla", "up"}) &&
                run({"-n", b, "link", "set", "veth-qlb", "up"}) &&
                run({"-n", a, "link", "set", "lo", "up"}) &&
                run({"-n", b, "link", "set", "lo", "up"});
    }
    // Only the namespaces are deleted, because the veth ends live inside them. Failures are
    // ignored here, so this is harmless after a setup that stopped part way.
    ~TwoHosts() {
        run({"netns", "del", a});
        run({"netns", "del", b});
    }

    // quillane-peer in one namespace, discovering on its veth only.
    void startPeer(QProcess& process, const QString& host, const QString& device,
                   const QStringList& arguments) {
        // The child keeps the whole system environment and gains just the interface variable.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUILLANE_LINK_INTERFACES", device);
        process.setProcessEnvironment(environment);
        // Each host gets its own identity folder inside `identities`, named after its namespace,
        // so the two peers never share a key.
        process.start("ip", QStringList{"netns", "exec", host, QUILLANE_PEER} + arguments +
                                QStringList{"--identity", identities.filePath(host)});
    }
};

} // namespace

class LinkHostsTest : public QObject {
    Q_OBJECT
private slots:
    void aPictureCrossesToTheOtherHost() {
        if (geteuid() != 0)
            QSKIP("needs root to make network namespaces");
        // Being root is not always enough: `unshare -n` probes whether new network namespaces are
        // allowed at all.
        if (QProcess::execute("unshare", {"-n", "true"}) != 0)
            QSKIP("this system refuses new network namespaces (no CAP_SYS_ADMIN)");
        TwoHosts hosts;
        QVERIFY2(hosts.ready, "could not make the namespaces");
        QTemporaryDir folder;
        // The receiver keeps only what decodes: a real picture.
        QFile file(QStringLiteral(QUILLANE_TEST_DATA "/link/picture-6x4.png"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray picture = file.readAll();
        file.close();
        // The receiver is given this folder to write into, so it must exist before it starts.
        QDir().mkdir(folder.filePath("in"));

        QProcess receiver, sender, lister;
        ChildGuard r{receiver}, s{sender}, l{lister};
        hosts.startPeer(receiver, hosts.b, "veth-qlb",
                        {"receive", folder.filePath("in"), "--count", "1", "--user", "b"});
        // The receiver's first output means it is listening, so the lister that follows can find
        // it.
        QVERIFY(receiver.waitForReadyRead(10000)); // "listening as ..."
        hosts.startPeer(lister, hosts.a, "veth-qla", {"list", "--user", "a"});
        QVERIFY(lister.waitForFinished(10000));
        // A line starting with b's profile name and a tab shows that discovery from a's namespace
        // reached b across the veth.
        QVERIFY(lister.readAllStandardOutput().startsWith("VelloranApp1:b\t"));
        hosts.startPeer(sender, hosts.a, "veth-qla",
                        {"send", file.fileName(), "--to", "VelloranApp1:b", "--user", "a"});
        QVERIFY(sender.waitForFinished(10000));
        QCOMPARE(sender.exitCode(), 0);
        QVERIFY(receiver.waitForFinished(10000));
        QCOMPARE(receiver.exitCode(), 0);
        // The receiver ran with --count 1 and has exited with 0; its kept copy must match the sent
        // file byte for byte.
        QFile received(folder.filePath("in/picture-001.png"));
        QVERIFY(received.open(QIODevice::ReadOnly));
        QCOMPARE(received.readAll(), picture);
    }
};

QTEST_GUILESS_MAIN(LinkHostsTest)
#include "tst_link_hosts.moc"
