#include "LinkPeer.h"
#include "RawPeer.h"
#include "platform/core/FacilityError.h"
#include "platform/link/LinkEngine.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>
#include <atomic>
#include <thread>

using namespace quillane;
using namespace quillane::test;
using link::FrameType;

namespace {

QByteArray header(FrameType type, quint32 length) {
    QByteArray bytes(5, 0);
    bytes[0] = char(type);
    qToBigEndian(length, bytes.data() + 1);
    return bytes;
}

// Another host on the loopback network, as far as the victim can tell.
const QHostAddress otherHost(QStringLiteral("127.0.0.2"));

// Keeps `count` idle connections open from another address, opening a new one as soon as
// one is closed, for as long as it lives.
class IdleFlood : public QObject {
public:
    IdleFlood(quint16 port, int count) : m_port(port) {
        for (int i = 0; i < count; ++i)
            open();
    }
    ~IdleFlood() override {
        for (QTcpSocket* socket : findChildren<QTcpSocket*>())
            socket->disconnect(this);
    }
    int reopened = 0;

private:
    void open() {
        auto* socket = new QTcpSocket(this);
        socket->bind(otherHost);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            ++reopened;
            open();
        });
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    }
    quint16 m_port;
};

} // namespace

// Hostile peers against one manager: after each attack it still answers, its memory has not
// grown by 50 MB, and a real peer pairs and sends.
class LinkHostileTest : public QObject {
    Q_OBJECT

    std::unique_ptr<LinkPeer> victim;
    quint16 port = 0;
    double residentBefore = 0;

    void expectStillServing() {
        // A session that was dropped lets go of its buffers once its socket is torn down, a
        // moment later on the network thread: the memory must come back, not at once.
        QTRY_VERIFY2_WITH_TIMEOUT(
            residentMegabytes() - residentBefore < 50,
            qPrintable(
                QString("resident memory grew by %1 MB").arg(residentMegabytes() - residentBefore)),
            5000);
        LinkPeer real("Velloran", "VelloranApp1:real");
        connect(&real.manager, &LinkManager::requestManagerPassword,
                [](const QUuid&, QString& password) { password = "8352"; });
        QVERIFY(real.pairWith(*victim));
        QVERIFY(real.profile.connectTo(*real.remoteProfile(*victim)));
        QSignalSpy received(&victim->profile, &AppProfile::resourceReceived);
        QVERIFY(real.profile.sendStream(*real.remoteProfile(*victim), "Picture", "payload"));
        QVERIFY(received.wait(5000));
    }

private slots:
    void init() {
        victim = std::make_unique<LinkPeer>("Velloran", "VelloranApp1:victim", "8352");
        LinkPeer finder("Finder", "none");
        const auto info = finder.find(*victim);
        QVERIFY(info);
        port = info->port;
        residentBefore = residentMegabytes();
    }
    void cleanup() { victim.reset(); }

    void malformedStreams_data() {
        QTest::addColumn<bool>("paired");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("4 GB frame before pairing")
            << false << header(FrameType::Hello, 0xFFFFFFFFu);
        QTest::newRow("4 GB data frame when paired")
            << true << header(FrameType::StreamData, 0xFFFFFFFFu);
        link::StreamBegin huge{1, QUuid::createUuid(), QUuid::createUuid(), 4ull << 30, "x"};
        QTest::newRow("stream announcing 4 GB")
            << true << link::encodeFrame(FrameType::StreamBegin, link::encodeStreamBegin(huge));
        QByteArray random(10 << 20, Qt::Uninitialized);
        QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
        QTest::newRow("10 MB of random bytes") << false << random;
        QTest::newRow("10 MB of random bytes when paired") << true << random;
        QTest::newRow("unknown frame type") << true << header(FrameType(200), 1);
    }
    void malformedStreams() {
        QFETCH(bool, paired);
        QFETCH(QByteArray, bytes);
        RawPeer raw;
        QVERIFY(raw.open(port));
        if (paired)
            QVERIFY(raw.pair("8352"));
        raw.socket.write(bytes);
        raw.socket.waitForBytesWritten(1000);
        QVERIFY(raw.closedWithin(3000));
        expectStillServing();
    }

    void connectionsThatNeverIdentify() {
        std::vector<std::unique_ptr<RawPeer>> idle;
        for (int i = 0; i < 200; ++i) {
            idle.push_back(std::make_unique<RawPeer>());
            QVERIFY(idle.back()->open(port));
        }
        // All of them are closed: those over the cap at once, the rest at the deadline.
        QElapsedTimer clock;
        clock.start();
        for (auto& raw : idle)
            QVERIFY(raw->closedWithin(3000));
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        expectStillServing();
    }

    // Idle connections from one host, each reopened as it closes, never lock a real peer out.
    void aFloodOfIdleConnectionsLocksNoOneOut() {
        IdleFlood flood(port, 16);
        QTRY_VERIFY_WITH_TIMEOUT(flood.reopened >= 16, 5000); // the flood is under way
        expectStillServing();
    }

    // Every byte held counts against one budget, streams still arriving included: three
    // parallel streams that together pass it cannot all be taken.
    void parallelStreamsShareOneBudget() {
        LinkLimits limits;
        limits.maxHeld = 10 << 20;
        victim->manager.setLimits(limits);
        const qint64 size = 4 << 20;
        std::vector<std::unique_ptr<RawPeer>> senders;
        for (int i = 0; i < 3; ++i) {
            senders.push_back(std::make_unique<RawPeer>());
            RawPeer& raw = *senders.back();
            QVERIFY(raw.open(port) && raw.pair("8352") && raw.connectProfile());
            raw.beginStream(1, size, QByteArray(size - 1, 'a' + i)); // one byte short
        }
        for (auto& raw : senders)
            raw->frame(FrameType::StreamData, link::encodeStreamChunkHeader(1) + "z");
        // The third was refused at its start, the first two were taken.
        QCOMPARE(senders[2]->streamResult(), std::optional<bool>(false));
        QCOMPARE(senders[0]->streamResult(), std::optional<bool>(true));
        QCOMPARE(senders[1]->streamResult(), std::optional<bool>(true));
    }

    // Sessions others paired are bounded, per address and in all, the quietest giving way;
    // a paired session that stays silent is closed after the idle time, while two real
    // managers keep theirs alive.
    void pairedSessionsAreBoundedAndIdleOnesClosed() {
        LinkLimits limits;
        limits.maxPairedPerAddress = 3;
        limits.maxPaired = 4;
        victim->manager.setLimits(limits);
        std::vector<std::unique_ptr<RawPeer>> paired;
        for (int i = 0; i < 8; ++i) {
            paired.push_back(std::make_unique<RawPeer>());
            QVERIFY(paired.back()->open(port) && paired.back()->pair("8352"));
        }
        for (int i = 0; i < 5; ++i)
            QVERIFY2(paired[i]->closedWithin(3000), qPrintable(QString::number(i)));
        for (int i = 5; i < 8; ++i)
            QVERIFY(paired[i]->socket.state() == QAbstractSocket::ConnectedState);
        // Other hosts still pair: the whole cap makes room by taking from the fullest address.
        RawPeer second, third;
        QVERIFY(second.open(port, otherHost) && second.pair("8352"));
        QVERIFY(third.open(port, QHostAddress("127.0.0.3")) && third.pair("8352"));
        QVERIFY(paired[5]->closedWithin(3000));
        QVERIFY(second.socket.state() == QAbstractSocket::ConnectedState);
        paired.clear();

        limits.pairedIdle = std::chrono::milliseconds(600);
        victim->manager.setLimits(limits);
        RawPeer silent;
        QVERIFY(silent.open(port) && silent.pair("8352"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(silent.closedWithin(3000));
        QVERIFY2(clock.elapsed() > 300, qPrintable(QString::number(clock.elapsed())));
        LinkPeer real("Velloran", "VelloranApp1:real");
        real.manager.setLimits(limits);
        connect(&real.manager, &LinkManager::requestManagerPassword,
                [](const QUuid&, QString& password) { password = "8352"; });
        QVERIFY(real.pairWith(*victim));
        QSignalSpy lost(&real.manager, &LinkManager::remoteManagerShutdown);
        QVERIFY(!lost.wait(2000)); // the real ones answered each other's keep-alives
        QVERIFY(real.profile.connectTo(*real.remoteProfile(*victim)));
    }

    // A manager id that another address claims neither replaces nor hides the first: not in
    // a discovery answer, not in a pairing.
    void aSpoofedManagerIdHidesNoOne() {
        LinkPeer real("Velloran", "VelloranApp1:real");
        connect(&real.manager, &LinkManager::requestManagerPassword,
                [](const QUuid&, QString& password) { password = "8352"; });
        const std::optional<ManagerInfo> genuine = real.find(*victim);
        QVERIFY(genuine);
        // Answers every query at once from another address, naming the victim's manager.
        QUdpSocket queries, answers;
        QVERIFY(queries.bind(QHostAddress::AnyIPv4, linkDiscoveryPort(),
                             QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        QVERIFY(answers.bind(otherHost, 0));
        connect(&queries, &QUdpSocket::readyRead, [&] {
            while (queries.hasPendingDatagrams()) {
                const QNetworkDatagram query = queries.receiveDatagram();
                link::Datagram spoof{link::DatagramKind::Answer, 1, victim->manager.identifier(), 1,
                                     "Velloran"};
                for (int i = 0; i < 3; ++i)
                    answers.writeDatagram(link::encodeDatagram(spoof), query.senderAddress(),
                                          quint16(query.senderPort()));
            }
        });
        for (int run = 0; run < 5; ++run) {
            const QList<ManagerInfo> found = real.discover();
            QVERIFY2(std::any_of(found.begin(), found.end(),
                                 [&](const ManagerInfo& m) {
                                     return m.identifier == genuine->identifier &&
                                            m.address == genuine->address &&
                                            m.port == genuine->port;
                                 }),
                     qPrintable(QString("run %1").arg(run)));
        }
        // Paired as a copy of the program would: with every entry of the manager found.
        QSignalSpy profiles(&real.manager, &LinkManager::endProfilesDiscovery);
        for (const ManagerInfo& info : real.discover())
            if (info.identifier == genuine->identifier)
                real.manager.pairManager(info);
        QVERIFY(profiles.wait(5000));
        QVERIFY(real.remoteProfile(*victim).has_value());
        QTRY_VERIFY_WITH_TIMEOUT(victim->remoteProfile(real).has_value(), 5000);

        // One who pairs from another host under the real peer's id is refused, and the
        // victim still lists the real peer's profile.
        RawPeer impostor;
        impostor.id = real.manager.identifier();
        QVERIFY(impostor.open(port, otherHost));
        QVERIFY(!impostor.pair("8352"));
        QVERIFY(victim->remoteProfile(real).has_value());
        QCOMPARE(victim->manager.pairedManagers().size(), 1);
        QCOMPARE(victim->manager.pairedManagers().first().address,
                 QHostAddress(QHostAddress::LocalHost));
    }

    // Wrong passwords are slowed per address after a few: guessing costs time, while another
    // host and the right password still get through.
    void pairingAttemptsAreRateLimited() {
        LinkLimits limits;
        limits.pairFailureBurst = 3;
        limits.pairFailureInterval = std::chrono::milliseconds(300);
        victim->manager.setLimits(limits);
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 8; ++i) {
            RawPeer raw;
            QVERIFY(raw.open(port));
            QVERIFY(!raw.pair("8353"));
        }
        QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
        clock.restart();
        RawPeer other;
        QVERIFY(other.open(port, otherHost) && other.pair("8352"));
        QVERIFY2(clock.elapsed() < 250, qPrintable(QString::number(clock.elapsed())));
        RawPeer right;
        QVERIFY(right.open(port) && right.pair("8352"));
    }

    void wrongPasswords() {
        LinkLimits limits;
        limits.pairFailureInterval = std::chrono::milliseconds(5); // refused, not slowed here
        victim->manager.setLimits(limits);
        for (int i = 0; i < 50; ++i) {
            RawPeer raw;
            QVERIFY(raw.open(port));
            QVERIFY(!raw.pair("8353"));
            QVERIFY(raw.closedWithin(3000));
        }
        QVERIFY(victim->manager.pairedManagers().isEmpty());
        expectStillServing();
    }

    // A peer that stops reading while the manager sends to it: the send ends with an error
    // at its deadline instead of holding the caller for ever.
    void peerThatStopsReading() {
        // The peer runs in a thread of its own, since the connect below blocks this one.
        std::atomic<bool> paired = false, done = false;
        std::thread peer([&] {
            RawPeer raw;
            if (!raw.open(port) || !raw.pair("8352"))
                return;
            paired = true;
            if (auto frame = raw.read(5000); frame && frame->type == FrameType::Connect) {
                const auto request = link::parseConnect(frame->body);
                raw.frame(FrameType::ConnectResult, link::encodeVerdict({request->id, true}));
            }
            while (!done) // reads nothing more
                QThread::msleep(10);
        });
        QTRY_VERIFY_WITH_TIMEOUT(paired && victim->manager.remoteProfiles().size() == 1, 5000);
        const ProfileInfo target = victim->manager.remoteProfiles().first();
        QVERIFY(victim->profile.connectTo(target));
        victim->profile.setDeadlines(std::chrono::milliseconds(3000),
                                     std::chrono::milliseconds(500), qint64(1) << 40);
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(FacilityError, victim->profile.sendStream(
                                                    target, "Picture", QByteArray(64 << 20, 'x')));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        done = true;
        peer.join();
        expectStillServing();
    }
};

QTEST_GUILESS_MAIN(LinkHostileTest)
#include "tst_link_hostile.moc"
