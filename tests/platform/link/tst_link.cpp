/*
 * Runs the device link between LinkPeer fixtures on loopback: discovery, pairing with and without
 * a password, streaming between connected profiles, and what each side sees when the other shuts
 * down or unpairs. Each test makes fresh peers, so no state carries over between tests. Waits are
 * bounded signal spies, and a wait that times out fails the test rather than stalling the suite.
 */
#include "LinkPeer.h"
#include "platform/core/FacilityError.h"

#include <QBuffer>

using namespace quillane;
using quillane::test::LinkPeer;

class LinkTest : public QObject {
    Q_OBJECT
private slots:
    void discoveryFindsTheOtherManagerButNeverItself() {
        LinkPeer a("Velloran", "A"), b("Other", "B");
        const QList<ManagerInfo> found = a.discover();
        QVERIFY(a.find(b).has_value());
        for (const ManagerInfo& info : found)
            QVERIFY(info.identifier != a.manager.identifier());
        // find runs a second, independent discovery.
        const ManagerInfo seen = *a.find(b);
        QCOMPARE(seen.text, QString("Other"));
        QVERIFY(seen.address.isLoopback());
    }

    void discoveryOnADisabledManagerNamesIt() {
        LinkManager manager;
        manager.setObjectName("TethMangr1");
        // A manager never enabled must refuse to discover by throwing, and reaching QFAIL means it
        // returned normally.
        try {
            manager.discoverManagers();
            QFAIL("no error");
        } catch (const FacilityError& error) {
            QVERIFY2(error.message().contains("TethMangr1") && error.message().contains("disabled"),
                     qPrintable(error.message()));
        }
    }

    // Pairing is mutual: both sides list the other's profiles and hear of it.
    void pairingListsProfilesOnBothSides() {
        LinkPeer a("Velloran", "A"), b("Velloran", "B");
        QSignalSpy bHeard(&b.manager, &LinkManager::endProfilesDiscovery);
        QVERIFY(a.pairWith(b));
        QCOMPARE(a.remoteProfile(b)->text, QString("B"));
        // b's signal may already have come while a.pairWith was waiting, in which case wait would
        // time out; the size check accepts it then.
        QVERIFY(bHeard.wait(5000) || bHeard.size() > 0);
        QVERIFY(b.remoteProfile(a).has_value());
        QCOMPARE(a.manager.pairedManagers().size(), 1);
        QCOMPARE(b.manager.pairedManagers().first().identifier, a.manager.identifier());
    }

    void password_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("paired");
        QTest::newRow("right") << "8352" << true;
        QTest::newRow("wrong") << "8353" << false;
        QTest::newRow("empty") << "" << false;
    }
    void password() {
        QFETCH(QString, answer);
        QFETCH(bool, paired);
        LinkPeer a("Velloran", "A"), b("Velloran", "B", "8352");
        QList<QUuid> asked;
        connect(&a.manager, &LinkManager::requestManagerPassword,
                [&](const QUuid& id, QString& password) {
                    asked.append(id);
                    password = answer;
                });
        const std::optional<ManagerInfo> info = a.find(b);
        QVERIFY(info);
        QSignalSpy profiles(&a.manager, &LinkManager::endProfilesDiscovery);
        a.manager.pairManager(*info);
        // With a wrong or empty password no profiles are expected, so a shorter wait suffices and
        // its result must match paired.
        QCOMPARE(profiles.wait(paired ? 5000 : 1500), paired);
        QCOMPARE(asked, QList<QUuid>{b.manager.identifier()});
        QCOMPARE(a.manager.remoteProfiles().size(), paired ? 1 : 0);
        // A refused peer may try again with the right password.
        if (!paired) {
            // answer is captured by reference, so the next request gets the right password.
            answer = "8352";
            a.manager.pairManager(*info);
            QVERIFY(profiles.wait(5000));
        }
    }

    void sendsTheWholeStreamFromItsStart() {
        LinkPeer a("Velloran", "A"), b("Velloran", "B");
        QVERIFY(a.pairWith(b));
        QVERIFY(a.profile.connectTo(*a.remoteProfile(b)));
        // 3 MiB plus 17 bytes leaves a short tail, and the pattern shifts every 4099 bytes so
        // misplaced data shows: at i = 4099 the value is 28693 + 1 = 28694, whose low byte is 22.
        QByteArray bytes(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 + i / 4099);
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        stream.seek(stream.size()); // not rewound: the whole stream goes all the same
        QSignalSpy received(&b.profile, &AppProfile::resourceReceived);
        QVERIFY(a.profile.sendStream(*a.remoteProfile(b), "Picture", stream));
        QVERIFY(received.wait(5000));
        const auto resource = received.first().first().value<RemoteResource>();
        QCOMPARE(resource.description, QString("Picture"));
        QCOMPARE(resource.from.identifier, a.profile.identifier());
        QCOMPARE(resource.from.text, QString("A"));
        QVERIFY(resource.readAll() == bytes);
        // Empty streams and a second send on the same connection go too.
        QVERIFY(a.profile.sendStream(*a.remoteProfile(b), "Empty", QByteArray()));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.last().first().value<RemoteResource>().size(), 0);
    }

    void sendWithoutConnectOrToAnUnknownProfileIsAnError() {
        LinkPeer a("Velloran", "A"), b("Velloran", "B");
        QVERIFY(a.pairWith(b));
        // Paired but not connected, so sending throws.
        QVERIFY_THROWS_EXCEPTION(FacilityError,
                                 a.profile.sendStream(*a.remoteProfile(b), "Picture", "x"));
        ProfileInfo unknown = *a.remoteProfile(b);
        // A fresh identifier matches none of b's profiles.
        unknown.identifier = QUuid::createUuid();
        QVERIFY(!a.profile.connectTo(unknown));
        QVERIFY_THROWS_EXCEPTION(FacilityError, a.profile.sendStream(unknown, "Picture", "x"));
    }

    void aManagerThatShutsDownLeavesTheLists() {
        LinkPeer a("Velloran", "A");
        // Held by pointer so that b can be destroyed partway through the test.
        auto b = std::make_unique<LinkPeer>("Velloran", "B");
        QVERIFY(a.pairWith(*b));
        const QUuid gone = b->manager.identifier();
        QSignalSpy shutdown(&a.manager, &LinkManager::remoteManagerShutdown);
        // The lists are already without it when the event is raised.
        bool listsEmptyAtEvent = false;
        // Runs when the signal is emitted, so it sees the lists as they are at that moment.
        connect(&a.manager, &LinkManager::remoteManagerShutdown, [&] {
            listsEmptyAtEvent =
                a.manager.remoteProfiles().isEmpty() && a.manager.pairedManagers().isEmpty();
        });
        // Destroying b takes its manager down, which a should hear about.
        b.reset();
        QVERIFY(shutdown.wait(5000));
        QCOMPARE(shutdown.first().first().value<QUuid>(), gone);
        QVERIFY(listsEmptyAtEvent);
    }

    void unpairEmptiesTheListsAndTheOtherSideHears() {
        LinkPeer a("Velloran", "A"), b("Velloran", "B");
        QVERIFY(a.pairWith(b));
        // Waits until b lists a's profile too, so both sides are paired before unpairing.
        QTRY_VERIFY_WITH_TIMEOUT(b.remoteProfile(a).has_value(), 5000);
        QSignalSpy bLost(&b.manager, &LinkManager::remoteManagerShutdown);
        a.manager.unpairManager(a.manager.pairedManagers().first());
        // a's lists are already empty when unpairManager returns, before b has been told.
        QVERIFY(a.manager.pairedManagers().isEmpty() && a.manager.remoteProfiles().isEmpty());
        QVERIFY(bLost.wait(5000));
        QVERIFY(b.manager.remoteProfiles().isEmpty());
        // And they pair again.
        QVERIFY(a.pairWith(b));
    }
};

// No widgets are used, so a core application suffices.
QTEST_GUILESS_MAIN(LinkTest)
#include "tst_link.moc"
