#include "LinkPeer.h"
#include "RawPeer.h"
#include "platform/core/FacilityError.h"
#include "platform/link/LinkEngine.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QThread>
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

    void wrongPasswords() {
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
