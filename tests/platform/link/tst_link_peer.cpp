// quillane-peer as others meet it: whom it pairs with, what it keeps of what it receives,
// its password, and how it prints names that peers chose.
#include "ChildProcess.h"
#include "LinkPeer.h"
#include "RawPeer.h"
#include "platform/link/PeerText.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QTemporaryDir>

using namespace quillane;
using namespace quillane::test;

namespace {

// Writes the picture into an in-memory buffer in the given format. The writer's result is not
// checked, so a failed write returns an empty array.
QByteArray encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(picture);
    return bytes;
}

// Fills the picture with a pattern that depends only on x and y, so every run makes the same
// bytes. For example, x=1, y=2 gives red (1*7)^2 = 5, green 26 and blue 15; qRgb keeps only the
// low 8 bits of each channel.
QImage noise(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 7 ^ y, y * 13, (x + y) * 5));
    return picture;
}

// quillane-peer receive, started in a folder of its own; its manager found by discovery.
struct Receiver {
    // port stays 0 if the child prints nothing within 10 s or no discovered manager has the text
    // "Velloran"; each test checks this with QVERIFY. If several managers match, the last one
    // found wins.
    explicit Receiver(const QStringList& extra = {}) {
        // Keeps stderr apart, so only output on stdout ends the wait below.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QUILLANE_PEER, QStringList{"receive", folder.path(), "--user", "rx",
                                                 "--identity", identity.path()} +
                                         extra);
        if (!process.waitForReadyRead(10000)) // "listening as ..."
            return;
        LinkPeer finder("Finder", "none");
        for (const ManagerInfo& info : finder.discover())
            if (info.text == "Velloran")
                port = info.port;
    }
    // Lists only the plain files directly in the receive folder.
    QStringList kept() const { return QDir(folder.path()).entryList(QDir::Files); }

    // Members are destroyed in reverse order, so the guard and the process go before the temporary
    // folders the child uses.
    QTemporaryDir folder, identity;
    QProcess process;
    ChildGuard guard{process};
    quint16 port = 0;
};

} // namespace

class LinkPeerTest : public QObject {
    Q_OBJECT
private slots:
    // Only managers named exactly as Quillane's pair with the peer, as with Quillane itself.
    void pairsOnlyWithItsOwnKind_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("paired");
        QTest::newRow("exact") << "Velloran" << true;
        QTest::newRow("one more character") << "Velloran2" << false;
        QTest::newRow("letter case") << "velloran" << false;
        QTest::newRow("another") << "Evil" << false;
        // The nul makes the string nine characters long, so it is not equal to "Velloran".
        QTest::newRow("trailing nul") << QString("Velloran") + QChar(0) << false;
    }
    void pairsOnlyWithItsOwnKind() {
        QFETCH(QString, text);
        QFETCH(bool, paired);
        Receiver receiver;
        QVERIFY(receiver.port);
        RawPeer raw;
        QVERIFY(raw.open(receiver.port));
        // Pairs with no password, announcing `text` as the manager text; the result must match the
        // expected row.
        QCOMPARE(raw.pair({}, text), paired);
    }

    void aPasswordGuardsThePeer() {
        Receiver receiver({"--password", "8352"});
        QVERIFY(receiver.port);
        RawPeer wrong, right;
        QVERIFY(wrong.open(receiver.port) && right.open(receiver.port));
        // The wrong password is refused on its own connection, and the right one still pairs
        // afterwards from the same address.
        QVERIFY(!wrong.pair("8353"));
        QVERIFY(right.pair("8352"));
    }

    // What does not decode within the budget for pictures from the network is refused and
    // leaves nothing behind; a picture that decodes is kept as it came.
    void keepsOnlyPicturesThatDecode_data() {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("kept");
        const QString data = QStringLiteral(QUILLANE_TEST_DATA "/pictureio/");
        auto file = [&](const char* name) {
            QFile f(data + name);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray png = encoded(noise(120, 80), "png");
        const QByteArray jpeg = encoded(noise(120, 80), "jpg");
        // Keeps the first 20 bytes and overwrites every later byte with 0xff, so the length stays
        // the same.
        QByteArray corruptJpeg = jpeg.left(20);
        corruptJpeg += QByteArray(jpeg.size() - 20, '\xff');
        QTest::newRow("png") << png << true;
        QTest::newRow("jpeg") << jpeg << true;
        QTest::newRow("png declaring 100000 x 100000") << file("huge-dimensions.png") << false;
        QTest::newRow("gif declaring 65535 x 65535") << file("huge-dimensions.gif") << false;
        // A PNG's 8-byte signature plus its IHDR chunk ends at byte 33, so 30 bytes stop inside
        // the header chunk.
        QTest::newRow("png cut in its header") << png.left(30) << false;
        QTest::newRow("jpeg with its markers wiped") << corruptJpeg << false;
        QTest::newRow("text") << QByteArray("not a picture") << false;
    }
    void keepsOnlyPicturesThatDecode() {
        QFETCH(QByteArray, payload);
        QFETCH(bool, kept);
        // file() returns an empty array when a data file cannot be read, so this catches a missing
        // test file.
        QVERIFY(!payload.isEmpty());
        Receiver receiver;
        QVERIFY(receiver.port);
        RawPeer raw;
        QVERIFY(raw.open(receiver.port) && raw.pair() && raw.connectProfile());
        // Stream id 1, announcing exactly the payload's size, so only the content decides the
        // verdict.
        raw.beginStream(1, quint64(payload.size()), payload);
        QCOMPARE(raw.streamResult(), std::optional<bool>(kept));
        // A refused payload must leave the folder empty as soon as the verdict arrives, with no
        // partial file.
        if (!kept) {
            QCOMPARE(receiver.kept(), QStringList());
            return;
        }
        // A kept file may appear only after the verdict, so the folder is polled.
        QTRY_COMPARE_WITH_TIMEOUT(receiver.kept().size(), 1, 5000);
        QFile file(QDir(receiver.folder.path()).filePath(receiver.kept().first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is kept as received, not re-encoded.
        QCOMPARE(file.readAll(), payload);
    }

    void namesAreShownWithControlCharactersEscaped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "VelloranApp1:Ann 3"
                               << "VelloranApp1:Ann 3";
        QTest::newRow("clear screen") << "VelloranApp1:\x1b[2J"
                                      << "VelloranApp1:\\x1b[2J";
        QTest::newRow("forged line") << "VelloranApp1:a\nVelloranApp1:injected 2"
                                     << "VelloranApp1:a\\x0aVelloranApp1:injected 2";
        QTest::newRow("bidi override") << QString("VelloranApp1:") + QChar(0x202E) + "gnp.exe"
                                       << "VelloranApp1:\\u{202e}gnp.exe";
        QTest::newRow("not Latin") << "VelloranApp1:Åsa Ωμέγα"
                                   << "VelloranApp1:Åsa Ωμέγα";
    }
    // The escaping is checked twice: directly through displayedPeerText, then through the list
    // command's output for a live peer using that name.
    void namesAreShownWithControlCharactersEscaped() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(displayedPeerText(text), shown);
        LinkPeer peer("Velloran", text);
        QProcess lister;
        ChildGuard guard{lister};
        QTemporaryDir identity;
        // A fresh identity folder makes the lister a new installation with nothing pinned.
        lister.start(QUILLANE_PEER, {"list", "--identity", identity.path()});
        QVERIFY(lister.waitForFinished(15000));
        // Each profile with the short fingerprint of its manager's certificate.
        QCOMPARE(QString::fromUtf8(lister.readAllStandardOutput()),
                 shown + '\t' + LinkIdentity::shortForm(peer.manager.identity().fingerprint()) +
                     '\n');
    }
};

QTEST_GUILESS_MAIN(LinkPeerTest)
#include "tst_link_peer.moc"
