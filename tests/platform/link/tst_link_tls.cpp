// The device link's sessions in TLS: what a listener on the network sees, the identity each
// installation keeps, trust on first use, and version-1 peers.
#include "LinkPeer.h"
#include "RawPeer.h"
#include "platform/link/LinkIdentity.h"
#include "platform/link/PinnedPeers.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace quillane;
using namespace quillane::test;

namespace {

// A TCP relay on loopback that records every byte passing through it, both ways: what anyone
// on the path of a session could read. Runs in a thread of its own, since a send blocks the
// test's thread.
class RecordingRelay {
public:
    explicit RecordingRelay(quint16 target) : m_target(target) {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(m_listener, 4);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~RecordingRelay() {
        m_stop = true;
        m_thread.join();
        close(m_listener);
    }
    QByteArray recorded() {
        std::lock_guard lock(m_mutex);
        return m_recorded;
    }
    quint16 port = 0;

private:
    void run() {
        std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
        std::vector<int> partner{-1};
        char buffer[65536];
        while (!m_stop) {
            if (poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                address.sin_port = htons(m_target);
                if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                    fds.push_back({client, POLLIN, 0});
                    fds.push_back({server, POLLIN, 0});
                    partner.push_back(server);
                    partner.push_back(client);
                }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP)))
                    continue;
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    shutdown(partner[i], SHUT_WR);
                    fds[i].fd = -1;
                    continue;
                }
                {
                    std::lock_guard lock(m_mutex);
                    m_recorded.append(buffer, n);
                }
                for (ssize_t done = 0; done < n;) {
                    const ssize_t w = write(partner[i], buffer + done, size_t(n - done));
                    if (w <= 0)
                        break;
                    done += w;
                }
            }
        }
        for (size_t i = 1; i < partner.size(); ++i)
            close(partner[i]);
    }

    quint16 m_target;
    int m_listener = -1;
    std::atomic<bool> m_stop = false;
    std::thread m_thread;
    std::mutex m_mutex;
    QByteArray m_recorded;
};

void answer(LinkPeer& peer, const QString& password) {
    QObject::connect(&peer.manager, &LinkManager::requestManagerPassword,
                     [password](const QUuid&, QString& asked) { asked = password; });
}

// Pairs `from` with `to` reached at `port` (its own, or a relay's); true once listed.
bool pairThrough(LinkPeer& from, const LinkPeer& to, quint16 port) {
    QSignalSpy profiles(&from.manager, &LinkManager::endProfilesDiscovery);
    from.manager.pairManager(
        {to.manager.identifier(), "Velloran", QHostAddress(QHostAddress::LocalHost), port, {}, {}});
    return profiles.wait(5000) && from.remoteProfile(to).has_value();
}

} // namespace

class LinkTlsTest : public QObject {
    Q_OBJECT
private slots:
    // Everything on the wire is encrypted: neither the password nor the picture can be read.
    void theWireCarriesNoPictureAndNoPassword() {
        const QString password = "sesame-8352-quillane";
        LinkPeer sender("Velloran", "VelloranApp1:a"),
            receiver("Velloran", "VelloranApp1:b", password);
        answer(sender, password);
        const std::optional<ManagerInfo> found = sender.find(receiver);
        QVERIFY(found);
        RecordingRelay relay(found->port);
        QVERIFY(pairThrough(sender, receiver, relay.port));
        const ProfileInfo target = *sender.remoteProfile(receiver);
        QVERIFY(sender.profile.connectTo(target));
        QByteArray picture = QByteArray("\x89PNG\r\n\x1a\n", 8);
        for (int i = 0; picture.size() < (3 << 20); ++i)
            picture += QByteArray::number(i * 7919) + "IDAT";
        QSignalSpy received(&receiver.profile, &AppProfile::resourceReceived);
        QVERIFY(sender.profile.sendStream(target, "Picture", picture));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.first().first().value<RemoteResource>().readAll(), picture);

        const QByteArray wire = relay.recorded();
        QVERIFY2(wire.size() > picture.size(), qPrintable(QString::number(wire.size())));
        // Slices long enough that ciphertext cannot hold one by chance: 3 MB of random bytes
        // hold any given 4 bytes once in about 1,400 runs.
        QVERIFY(!wire.contains(picture.first(16)));
        for (qsizetype at = 1000; at + 24 <= picture.size(); at += picture.size() / 64)
            QVERIFY2(!wire.contains(picture.mid(at, 24)), qPrintable(QString::number(at)));
        QVERIFY(!wire.contains(password.toUtf8()));
        QVERIFY(!wire.contains("VelloranApp1"));
    }

    // Trust on first use: a certificate in a pinned peer's name that is not the pinned one
    // (what a relay in the middle must show) is refused with a message naming the peer; once
    // the user forgets the pin, the new certificate pairs.
    void aChangedCertificateIsRefusedUntilForgotten() {
        LinkPeer a("Velloran", "VelloranApp1:a"), b("Velloran", "VelloranApp1:Bea 7");
        auto pins = std::make_shared<PinnedPeers>();
        a.manager.setPinnedPeers(pins);
        QVERIFY(a.pairWith(b));
        QCOMPARE(
            pins->check(b.manager.identity().installation(), b.manager.identity().fingerprint()),
            PinnedPeers::Verdict::Same);
        QCOMPARE(pins->name(b.manager.identity().installation()), QString("VelloranApp1:Bea 7"));
        a.manager.unpairManager(a.manager.pairedManagers().first());

        LinkPeer impostor("Velloran", "VelloranApp1:Bea 7");
        impostor.manager.setIdentity(LinkIdentity::create(b.manager.identity().installation()));
        const std::optional<ManagerInfo> found = a.find(impostor);
        QVERIFY(found);
        QSignalSpy refused(&a.manager, &LinkManager::pairingRefused);
        QSignalSpy profiles(&a.manager, &LinkManager::endProfilesDiscovery);
        a.manager.pairManager(*found);
        QVERIFY(refused.wait(5000));
        const QString message = refused.first().first().toString();
        QVERIFY2(
            message.contains("VelloranApp1:Bea 7") &&
                message.contains(LinkIdentity::shortForm(b.manager.identity().fingerprint())) &&
                message.contains(
                    LinkIdentity::shortForm(impostor.manager.identity().fingerprint())),
            qPrintable(message));
        QVERIFY(!profiles.wait(500));
        QVERIFY(a.manager.pairedManagers().isEmpty());
        // The impostor, pairing the other way, is refused by the same pin.
        QVERIFY(!impostor.pairWith(a));

        pins->forget(b.manager.identity().installation());
        a.manager.pairManager(*found);
        QVERIFY(profiles.wait(5000));
        QVERIFY(a.remoteProfile(impostor).has_value());
    }

    // A version-1 program, which speaks in the clear, is answered in its own terms (refused
    // at once, not left to time out), and the user hears of it.
    void aVersionOnePeerIsRefusedWithAMessage() {
        LinkPeer victim("Velloran", "VelloranApp1:v2");
        LinkPeer finder("Finder", "none");
        const std::optional<ManagerInfo> found = finder.find(victim);
        QVERIFY(found);
        QSignalSpy refused(&victim.manager, &LinkManager::pairingRefused);
        RawPeer old;
        old.version = 1;
        QVERIFY(old.open(found->port, QHostAddress::LocalHost, true));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!old.pair());
        QVERIFY(old.closedWithin(1000));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(refused.wait(2000) || !refused.isEmpty());
        QVERIFY(refused.first().first().toString().contains("version 1"));
    }

    // Each installation makes its key and certificate once, readable by the user only, and
    // finds them again at the next start; its pins survive a restart and can be forgotten.
    void theIdentityAndThePinsAreKept() {
        QTemporaryDir folder;
        const LinkIdentity first = LinkIdentity::loadOrCreate(folder.path());
        QVERIFY(!first.isNull());
        QVERIFY(!first.installation().isNull());
        QCOMPARE(first.fingerprint().size(), 32);
        for (const QString& name : {LinkIdentity::kKeyFile, LinkIdentity::kCertificateFile})
            QCOMPARE(QFileInfo(folder.filePath(name)).permissions() &
                         0x7077, // owner, group, others
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const LinkIdentity again = LinkIdentity::loadOrCreate(folder.path());
        QCOMPARE(again.fingerprint(), first.fingerprint());
        QCOMPARE(LinkIdentity::shortForm(first.fingerprint()).size(), 19);

        const QUuid peer = QUuid::createUuid();
        {
            PinnedPeers pins(folder.path());
            pins.pin(peer, first.fingerprint(), "VelloranApp1:x");
            pins.pin(QUuid::createUuid(), again.fingerprint(), "VelloranApp1:y");
        }
        QCOMPARE(QFileInfo(folder.filePath(PinnedPeers::kFile)).permissions() &
                     0x7077, // owner, group, others
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        PinnedPeers reloaded(folder.path());
        QCOMPARE(reloaded.peers().size(), 2);
        QCOMPARE(reloaded.check(peer, first.fingerprint()), PinnedPeers::Verdict::Same);
        QCOMPARE(reloaded.check(peer, QByteArray(32, 'x')), PinnedPeers::Verdict::Changed);
        reloaded.forget(peer);
        QCOMPARE(PinnedPeers(folder.path()).check(peer, first.fingerprint()),
                 PinnedPeers::Verdict::Unknown);
    }
};

QTEST_GUILESS_MAIN(LinkTlsTest)
#include "tst_link_tls.moc"
