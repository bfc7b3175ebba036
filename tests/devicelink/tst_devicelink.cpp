/*
 * Tests the device link against LinkPeer peers running in the same process. These cover manager
 * and profile-name filtering, the escaping of peer names in the list, sending to the selected
 * peer, reconnecting before a send, searching again, peers leaving, password requests, and the
 * handling of received payloads. Most tests start a search with FindList and then poll the host's
 * list, because discovery and transfers finish later through events. Every check that can wait has
 * a timeout of a few seconds.
 */
#include "DeviceLinkFixture.h"
#include "ImageCompare.h"
#include "platform/core/FacilityError.h"

#include <QBuffer>
#include <QImageWriter>

using namespace quillane;
using namespace quillane::test;

namespace {

// Encodes the picture into memory in the named format. The received test uses the bytes as raw
// stream payloads.
QByteArray encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(picture);
    return bytes;
}

// Waits until a search has run its course: the list holds `entries`.
bool listsAfterSearch(LinkedCopy& copy, const QStringList& entries) {
    // The search runs asynchronously. The list is polled for up to 5 s, and a false return means
    // it never matched, so callers wrap this in QVERIFY.
    copy.link.FindList();
    return QTest::qWaitFor([&] { return copy.host.entries() == entries; }, 5000);
}

} // namespace

class DeviceLinkTest : public QObject {
    Q_OBJECT
private slots:
    // Only an exact match counts: a different letter case, a trailing blank or one extra character
    // each fail.
    void managerText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ours");
        QTest::newRow("exact") << "Velloran" << true;
        QTest::newRow("letter case") << "velloran" << false;
        QTest::newRow("trailing blank") << "Velloran " << false;
        QTest::newRow("one more character") << "Velloran1" << false;
    }
    // Only managers whose text is exactly ours are paired; others still enable Send.
    void managerText() {
        QFETCH(QString, text);
        QFETCH(bool, ours);
        QCOMPARE(isOwnManagerText(text), ours);
        LinkedCopy copy;
        LinkPeer peer(text, "VelloranApp1:peer");
        copy.link.FindList();
        // Send is still disabled right after FindList. It becomes enabled once discovery ends,
        // even for a manager that is not paired.
        QVERIFY(!copy.host.sendEnabled);
        QTRY_VERIFY_WITH_TIMEOUT(copy.host.sendEnabled, 5000);
        if (ours)
            QTRY_COMPARE_WITH_TIMEOUT(copy.host.entries(), QStringList{"VelloranApp1:peer"}, 5000);
        else
            QVERIFY(!QTest::qWaitFor([&] { return copy.host.list.count() > 0; }, 700));
        QCOMPARE(copy.link.TethMangr1.pairedManagers().size(), ours ? 1 : 0);
    }

    // The name test on every profile of a paired manager, in the order they come.
    void profileNameTest() {
        // From these cases, a profile is listed when its text starts with the exact,
        // case-sensitive profile prefix, whatever follows. A shorter text, a leading character or
        // a lowercase letter fails.
        const std::pair<const char*, bool> cases[] = {
            {"VelloranApp1", true},     {"VelloranApp1:Ann 12", true}, {"VelloranApp", false},
            {"xVelloranApp1:3", false}, {"velloranApp1:3", false},     {"VelloranApp12", true},
        };
        LinkedCopy copy;
        LinkPeer peer("Velloran", "VelloranApp1:first");
        // The extra profiles live on the peer's manager until the test ends. The expected list
        // follows the order in which they were made.
        std::vector<std::unique_ptr<AppProfile>> more;
        QStringList expected{"VelloranApp1:first"};
        for (const auto& [text, listed] : cases) {
            QCOMPARE(passesProfileNameTest(text), listed);
            more.push_back(std::make_unique<AppProfile>(peer.manager));
            more.back()->setText(text);
            more.back()->setEnabled(true);
            if (listed)
                expected << text;
        }
        // On failure, the message shows the entries that were listed, joined with '|'.
        QVERIFY2(listsAfterSearch(copy, expected), qPrintable(copy.host.entries().join('|')));
        QCOMPARE(copy.host.list.currentIndex(), 0);
        QVERIFY(copy.host.sendEnabled);
        // After a search that lists entries, the link counts itself connected.
        QVERIFY(copy.link.WKCONNECTED);
    }

    // A name a peer chose cannot forge entries or carry control characters into the list;
    // the entry still stands for that peer.
    void peerNamesAreListedWithControlCharactersEscaped() {
        LinkedCopy copy;
        LinkPeer peer("Velloran", "VelloranApp1:a\nVelloranApp1:\x1b[2Jb");
        // The newline and the escape character each appear as a backslash, an x and two hex
        // digits. The name stays a single entry and writes nothing raw into the list.
        QVERIFY2(listsAfterSearch(copy, {"VelloranApp1:a\\x0aVelloranApp1:\\x1b[2Jb"}),
                 qPrintable(copy.host.entries().join('|')));
        // Escaping changes only the shown text. The entry still holds the peer's real identifier.
        QCOMPARE(copy.host.list.profile(0).identifier,
                 peer.profile.identifier());
    }

    // Two copies list each other, the first entry selected, and exchange a picture: it goes
    // into the working picture and nowhere else.
    void twoCopiesListEachOtherAndExchangeAPicture() {
        LinkedCopy a("VelloranApp1:Ann 3"), b("VelloranApp1:41");
        b.link.FindList();
        // Only b searched, yet both copies end up listing each other.
        QTRY_VERIFY_WITH_TIMEOUT(b.host.entries() == QStringList{"VelloranApp1:Ann 3"}, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(a.host.entries() == QStringList{"VelloranApp1:41"}, 5000);
        QVERIFY(a.host.sendEnabled && b.host.sendEnabled);
        QCOMPARE(a.host.list.currentIndex(), 0);

        a.host.picture = paintedPicture(64, 48, Qt::darkGreen);
        a.link.SendPictBtnClick();
        QTRY_COMPARE_WITH_TIMEOUT(b.host.shown, 1, 5000);
        // A difference of zero means the picture travels without loss.
        QCOMPARE(maxChannelDifference(b.host.picture, a.host.picture), 0);
        // The second click sends again rather than being skipped as a repeat.
        a.link.SendPictBtnClick(); // each click sends anew
        QTRY_COMPARE_WITH_TIMEOUT(b.host.shown, 2, 5000);
        QVERIFY(a.ui.errors.isEmpty() && b.ui.errors.isEmpty());
    }

    void sendReachesOnlyTheSelectedPeer() {
        LinkedCopy copy;
        LinkPeer first("Velloran", "VelloranApp1:1"), second("Velloran", "VelloranApp1:2");
        copy.link.FindList();
        QTRY_COMPARE_WITH_TIMEOUT(copy.host.list.count(), 2, 5000);
        QSignalSpy toFirst(&first.profile, &AppProfile::resourceReceived);
        QSignalSpy toSecond(&second.profile, &AppProfile::resourceReceived);
        copy.host.list.setCurrentIndex(copy.host.list.findText("VelloranApp1:2"));
        copy.host.picture = paintedPicture(20, 10, Qt::red);
        copy.link.SendPictBtnClick();
        QVERIFY(toSecond.wait(5000));
        // The link labels its payload "Picture" and sends PNG bytes, which begin with the PNG
        // signature.
        const auto resource = toSecond.first().first().value<RemoteResource>();
        QCOMPARE(resource.description, QString("Picture"));
        QVERIFY(resource.readAll().startsWith("\x89PNG"));
        // 300 ms without a resource at the first peer shows the send went only to the selection.
        QVERIFY(!toFirst.wait(300));
    }

    // The connection is tried once more before a send when the last attempt failed.
    void sendConnectsAgainAfterAFailedAttempt() {
        LinkedCopy copy;
        LinkPeer peer("Velloran", "VelloranApp1:1");
        QVERIFY(listsAfterSearch(copy, {"VelloranApp1:1"}));
        // Clearing the flag mimics a failed connection attempt. The send must reconnect before
        // returning, since the flag is checked straight after.
        copy.link.WKCONNECTED = false;
        copy.host.picture = paintedPicture(8, 8, Qt::blue);
        QSignalSpy received(&peer.profile, &AppProfile::resourceReceived);
        copy.link.SendPictBtnClick();
        QVERIFY(copy.link.WKCONNECTED);
        QVERIFY(received.wait(5000));
    }

    void nothingFoundLeavesSendDisabled() {
        LinkedCopy copy;
        QSignalSpy ended(&copy.link.TethMangr1, &LinkManager::endManagersDiscovery);
        copy.link.FindList();
        QVERIFY(ended.wait(5000));
        // With no peers, discovery still ends, reporting an empty manager list.
        QVERIFY(ended.first().first().value<QList<ManagerInfo>>().isEmpty());
        QVERIFY(!copy.host.sendEnabled);
        QCOMPARE(copy.host.list.count(), 0);
    }

    void sendWithNothingShownOrNoPeerChosen() {
        LinkedCopy copy;
        copy.link.WKCONNECTED = false;
        // With no working picture, the send returns at once: no error and no connection attempt.
        copy.link.SendPictBtnClick(); // no picture: nothing at all
        copy.host.picture = paintedPicture(8, 8, Qt::blue);
        // With a picture but an empty list, the send throws a FacilityError. The failed flag stays
        // false.
        try {
            copy.link.SendPictBtnClick();
            QFAIL("no error");
        } catch (const FacilityError& error) {
            QCOMPARE(error.message(), QString("Argument out of range"));
        }
        QVERIFY(!copy.link.WKCONNECTED);
    }

    void searchingAgainDropsTheListAndThePairings() {
        LinkedCopy copy;
        LinkPeer first("Velloran", "VelloranApp1:1"), second("Velloran", "VelloranApp1:2");
        copy.link.FindList();
        QTRY_COMPARE_WITH_TIMEOUT(copy.host.list.count(), 2, 5000);
        copy.host.list.setCurrentIndex(1);
        // A new search empties the list, disables Send and drops the pairings at once, before any
        // peer is found again.
        copy.link.FindList();
        QCOMPARE(copy.host.list.count(), 0);
        QVERIFY(!copy.host.sendEnabled);
        QVERIFY(copy.link.TethMangr1.pairedManagers().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(copy.host.list.count(), 2, 5000);
        // The selection goes back to the first entry, not the one chosen before the search.
        QCOMPARE(copy.host.list.currentIndex(), 0);
        QVERIFY(copy.host.sendEnabled);
    }

    void aPeerThatQuitsLeavesTheList() {
        LinkedCopy copy;
        auto peer = std::make_unique<LinkPeer>("Velloran", "VelloranApp1:1");
        QVERIFY(listsAfterSearch(copy, {"VelloranApp1:1"}));
        // Destroying the peer makes its entry leave the list, and Send is disabled again.
        peer.reset();
        QTRY_COMPARE_WITH_TIMEOUT(copy.host.list.count(), 0, 5000);
        QVERIFY(!copy.host.sendEnabled);
    }

    void everyPasswordRequestIsAnswered() {
        LinkedCopy copy;
        LinkPeer guarded("Velloran", "VelloranApp1:locked", "8352");
        QVERIFY(listsAfterSearch(copy, {"VelloranApp1:locked"}));
        QString password;
        // The request carries a fresh random id that matches no known manager, and it is still
        // answered with the peer's password.
        copy.link.TethMangr1RequestManagerPassword(QUuid::createUuid(), password);
        QCOMPARE(password, QString("8352"));
    }

    void received_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("shown");
        const QImage picture = paintedPicture(40, 30, QColor(200, 40, 40));
        QTest::newRow("png") << encoded(picture, "png") << "Picture" << true;
        QTest::newRow("jpeg, other description") << encoded(picture, "jpg") << "Photo" << true;
        QTest::newRow("bmp") << encoded(picture, "bmp") << "Picture" << true;
        QTest::newRow("text") << QByteArray("not a picture at all") << "Picture" << false;
        // The first 60 bytes of a PNG give a valid header but no usable picture.
        QTest::newRow("png header, body broken")
            << encoded(picture, "png").left(60) << "Picture" << false;
        QTest::newRow("empty") << QByteArray() << "Picture" << false;
    }
    // Any picture format goes into the working picture; anything else changes nothing and
    // shows no message.
    void received() {
        QFETCH(QByteArray, payload);
        QFETCH(QString, description);
        QFETCH(bool, shown);
        LinkedCopy copy;
        LinkPeer peer("Velloran", "VelloranApp1:sender");
        QVERIFY(listsAfterSearch(copy, {"VelloranApp1:sender"}));
        // The peer must see the copy's profile before it can connect to it.
        QTRY_VERIFY_WITH_TIMEOUT(!peer.manager.remoteProfiles().isEmpty(), 5000);
        const QImage before = paintedPicture(5, 5, Qt::yellow);
        copy.host.picture = before;
        const ProfileInfo target = peer.manager.remoteProfiles().first();
        QVERIFY(peer.profile.connectTo(target));
        // The peer streams the payload itself, so the receiving path is tested apart from the Send
        // button.
        QVERIFY(peer.profile.sendStream(target, description, payload));
        if (shown) {
            QTRY_COMPARE_WITH_TIMEOUT(copy.host.shown, 1, 10000);
            QCOMPARE(copy.host.picture.size(), QSize(40, 30));
            // Pixel (30, 20) lies outside the white block, which covers x below 13 and y below 7.
            // A tolerance of 16 allows for JPEG loss.
            const QColor middle = copy.host.picture.pixelColor(30, 20);
            QVERIFY(qAbs(middle.red() - 200) + qAbs(middle.green() - 40) < 16);
        } else {
            // A payload that is not a picture must leave the working picture alone for a full
            // second.
            QVERIFY(!QTest::qWaitFor([&] { return copy.host.shown > 0; }, 1000));
            QCOMPARE(copy.host.picture, before);
        }
        // No case shows an error, not even a payload that is not a picture.
        QVERIFY(copy.ui.errors.isEmpty());
    }
};

QTEST_MAIN(DeviceLinkTest)
#include "tst_devicelink.moc"
