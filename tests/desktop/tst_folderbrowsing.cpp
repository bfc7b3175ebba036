// Browsing a folder's pictures and opening dropped or named files, with a fake main window:
// the order of the pictures, the stops at both ends, the picture decoded ahead, and what a
// drop refuses.
#include "FakeDesktopHost.h"
#include "desktop/PictureBrowser.h"
#include "editing/PictureSession.h"
#include "platform/core/FacilityError.h"
#include "platform/pictureio/PictureFormats.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace quillane;

using Step = FolderPictures::Step;

namespace {

using FakeHost = test::FakeDesktopHost;

// The files are left empty, since the folder listing goes by name alone.
void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// A folder with pictures named to test the order, beside files that are not pictures.
struct Folder {
    // QTemporaryDir deletes the folder when the object dies, so each test slot works on its own
    // fresh copy.
    QTemporaryDir dir;
    // Besides the six pictures, this creates files that must not be listed: a text file, a .bak
    // whose last extension is not a picture one, a hidden .jpg, and a directory named folder.jpg.
    // "img2.PNG" checks that upper-case extensions count.
    Folder() {
        for (const char* name : {"img10.jpg", "img2.PNG", "Img1.gif", "b.wmp", "a.tif", "notes.txt",
                                 "img3.jpg.bak", ".hidden.jpg", "c.jpeg"})
            touch(path(name));
        QDir(dir.path()).mkdir("folder.jpg");
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    // Turns bare names into full paths, keeping their order, for comparing with the listing.
    QStringList paths(const QStringList& names) const {
        QStringList result;
        for (const QString& name : names)
            result << path(name);
        return result;
    }
};

} // namespace

class FolderBrowsingTest : public QObject {
    Q_OBJECT
private slots:
    void picturesInNameOrder() {
        Folder folder;
        FolderPictures pictures;
        // Case is ignored (Img1 between c and img2), and numbers compare by value, so img2 comes
        // before img10. The hidden file, the directory, the .bak and the text file are all left
        // out.
        QCOMPARE(pictures.pictures(folder.dir.path()),
                 folder.paths({"a.tif", "b.wmp", "c.jpeg", "Img1.gif", "img2.PNG", "img10.jpg"}));
    }

    // In every row the first name must sort strictly before the second.
    void nameOrder_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("numbers by value") << "img2.jpg"
                                          << "img10.jpg";
        // Both numbers are longer than a 64-bit integer holds, yet 20 nines still sorts before 1
        // followed by 20 zeros.
        QTest::newRow("long numbers") << "p99999999999999999999.jpg"
                                      << "p100000000000000000000.jpg";
        QTest::newRow("case ignored") << "apple.jpg"
                                      << "Banana.jpg";
        // Names equal apart from case or leading zeros still get a fixed order, "A" before "a" and
        // "img01" before "img1", so no two distinct names tie.
        QTest::newRow("same but for case") << "A.jpg"
                                           << "a.jpg";
        QTest::newRow("same but for leading zeros") << "img01.jpg"
                                                    << "img1.jpg";
        QTest::newRow("words with numbers") << "photo 9 b.jpg"
                                            << "photo 10 a.jpg";
        QTest::newRow("shorter first") << "x.jpg"
                                       << "x1.jpg";
        // Only the file name is compared: "a.jpg" comes before "b.jpg" even though its folder /z
        // would sort after /a.
        QTest::newRow("folders do not count") << "/z/a.jpg"
                                              << "/a/b.jpg";
    }
    void nameOrder() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QVERIFY(FolderPictures::lessThan(first, second));
        // Asymmetry and irreflexivity are checked as well, so lessThan is a strict ordering that
        // sorting can rely on.
        QVERIFY(!FolderPictures::lessThan(second, first));
        QVERIFY(!FolderPictures::lessThan(first, first));
    }

    void steps_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("step");
        // An expected value of "" stands for a null QString from neighbour.
        QTest::addColumn<QString>("expected"); // empty: nowhere to go
        const int prev = int(Step::Previous), next = int(Step::Next), first = int(Step::First),
                  last = int(Step::Last);
        QTest::newRow("next") << "Img1.gif" << next << "img2.PNG";
        QTest::newRow("next by number") << "img2.PNG" << next << "img10.jpg";
        QTest::newRow("previous") << "img10.jpg" << prev << "img2.PNG";
        QTest::newRow("stops after the last") << "img10.jpg" << next << "";
        QTest::newRow("stops before the first") << "a.tif" << prev << "";
        QTest::newRow("first") << "img2.PNG" << first << "a.tif";
        QTest::newRow("last") << "b.wmp" << last << "img10.jpg";
        QTest::newRow("first from the first goes nowhere") << "a.tif" << first << "";
        QTest::newRow("last from the last goes nowhere") << "img10.jpg" << last << "";
        // bz.jpg is not in the folder, so its neighbours are found from where it would sort,
        // between b.wmp and c.jpeg.
        QTest::newRow("from a picture deleted meanwhile") << "bz.jpg" << next << "c.jpeg";
        QTest::newRow("back from a picture deleted meanwhile") << "bz.jpg" << prev << "b.wmp";
        // notes.txt sorts after img10.jpg ('n' after 'i'), so nothing follows it and img10.jpg
        // comes before it.
        QTest::newRow("from a file that is no picture") << "notes.txt" << next << "";
        QTest::newRow("from a file that is no picture, back") << "notes.txt" << prev << "img10.jpg";
    }
    void steps() {
        QFETCH(QString, current);
        QFETCH(int, step);
        QFETCH(QString, expected);
        Folder folder;
        FolderPictures pictures;
        QCOMPARE(pictures.neighbour(folder.path(current), Step(step)),
                 expected.isEmpty() ? QString() : folder.path(expected));
    }

    void listFollowsTheFolder() {
        Folder folder;
        FolderPictures pictures;
        QCOMPARE(pictures.neighbour(folder.path("img10.jpg"), Step::Next), QString());
        // The new picture is expected only after forget() has been called.
        touch(folder.path("img11.jpg"));
        pictures.forget();
        QCOMPARE(pictures.neighbour(folder.path("img10.jpg"), Step::Next),
                 folder.path("img11.jpg"));
    }

    // With nothing shown on the host, browse answers false and opens nothing.
    void noShownPictureGoesNowhere() {
        FakeHost host;
        PictureBrowser browser(host);
        QVERIFY(!browser.browse(Step::Next));
        QVERIFY(host.opened.isEmpty());
    }

    // Each step opens one picture and prepares the next one in the same direction. For example,
    // Next from b.wmp opens c.jpeg and prepares Img1.gif, while Last opens img10.jpg and prepares
    // img2.PNG, the one before it.
    void browsingOpensAndPreparesTheNextInItsDirection() {
        Folder folder;
        FakeHost host;
        host.shown = folder.path("b.wmp");
        PictureBrowser browser(host);
        QVERIFY(browser.browse(Step::Next));
        QCOMPARE(host.opened, QStringList{folder.path("c.jpeg")});
        QCOMPARE(host.prepared, QStringList{folder.path("Img1.gif")});
        QVERIFY(browser.browse(Step::Previous));
        QCOMPARE(host.opened.last(), folder.path("b.wmp"));
        QCOMPARE(host.prepared.last(), folder.path("a.tif"));
        QVERIFY(browser.browse(Step::Last));
        QCOMPARE(host.opened.last(), folder.path("img10.jpg"));
        QCOMPARE(host.prepared.last(), folder.path("img2.PNG"));
        QVERIFY(browser.browse(Step::First));
        QCOMPARE(host.prepared.last(), folder.path("b.wmp"));
        host.opened.clear();
        QVERIFY(!browser.browse(Step::Previous)); // stops at the first
        QVERIFY(host.opened.isEmpty());
    }

    // A damaged picture gives its error once; the next step the same way goes on from it. A
    // step the other way, or a picture shown in between by other means, starts from the shown
    // picture.
    void browsingPassesADamagedPicture() {
        // Trace: Next from b.wmp fails on c.jpeg, and the next Next goes on past it to Img1.gif.
        // Next then fails on img2.PNG, and Previous, the other way, starts again from Img1.gif and
        // fails on c.jpeg. A second Previous goes on from c.jpeg to b.wmp. The last Next fails on
        // c.jpeg, but a.tif is shown in between, so the step after it starts from a.tif and lands
        // on b.wmp.
        Folder folder;
        FakeHost host;
        host.damaged = folder.paths({"c.jpeg", "img2.PNG"});
        host.shown = folder.path("b.wmp");
        PictureBrowser browser(host);
        QVERIFY_THROWS_EXCEPTION(FacilityError, browser.browse(Step::Next));
        QCOMPARE(host.shown, folder.path("b.wmp"));
        QVERIFY(browser.browse(Step::Next));
        QCOMPARE(host.shown, folder.path("Img1.gif"));
        QVERIFY_THROWS_EXCEPTION(FacilityError, browser.browse(Step::Next));     // img2.PNG
        QVERIFY_THROWS_EXCEPTION(FacilityError, browser.browse(Step::Previous)); // c.jpeg
        QVERIFY(browser.browse(Step::Previous));
        QCOMPARE(host.shown, folder.path("b.wmp"));
        QVERIFY_THROWS_EXCEPTION(FacilityError, browser.browse(Step::Next));
        host.shown = folder.path("a.tif"); // opened by other means
        QVERIFY(browser.browse(Step::Next));
        QCOMPARE(host.shown, folder.path("b.wmp"));
    }

    // Until the first picture is on screen nothing is decoded ahead; then only what the last
    // picture shown asks for, in the direction it was reached.
    void aheadWaitsWhileHeld() {
        Folder folder;
        FakeHost host;
        PictureBrowser browser(host);
        // Holding before openNamed means even the first picture gets nothing prepared ahead of it.
        browser.holdAhead();
        browser.openNamed(folder.path("b.wmp"));
        host.shown = folder.path("b.wmp");
        QVERIFY(browser.browse(Step::Previous));
        QCOMPARE(host.opened, folder.paths({"b.wmp", "a.tif"}));
        QVERIFY(host.prepared.isEmpty());
        browser.releaseAhead();
        QCOMPARE(host.prepared, QStringList{}); // a.tif is the first: nothing before it
        host.shown = folder.path("a.tif");
        browser.holdAhead();
        QVERIFY(browser.browse(Step::Next));
        QVERIFY(host.prepared.isEmpty());
        browser.releaseAhead();
        QCOMPARE(host.prepared, QStringList{folder.path("c.jpeg")});
        browser.releaseAhead(); // once only
        QCOMPARE(host.prepared, QStringList{folder.path("c.jpeg")});
    }

    void namedFileIsMadeAbsolute() {
        Folder folder;
        FakeHost host;
        PictureBrowser browser(host);
        // The relative name is resolved against the current directory at the time of the call. The
        // old directory is restored before any comparison, so a failed check cannot leave it
        // changed for later tests.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(folder.dir.path());
        browser.openNamed("img2.PNG");
        QDir::setCurrent(previous);
        QCOMPARE(host.opened, QStringList{folder.path("img2.PNG")});
        QCOMPARE(host.prepared, QStringList{folder.path("img10.jpg")});
    }

    void dropOpensTheFirstPictureFile() {
        Folder folder;
        FakeHost host;
        PictureBrowser browser(host);
        // Both URLs are pictures, but only the first one is opened.
        browser.openDropped(
            {QUrl::fromLocalFile(folder.path("a.tif")), QUrl::fromLocalFile(folder.path("b.wmp"))});
        QCOMPARE(host.opened, QStringList{folder.path("a.tif")});
    }

    // The formats added to the designed ones are browsed, dropped and named like them, in
    // any case of their extension.
    void addedFormatsBrowseDropAndOpen_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"a.webp", "a.avif", "a.heic", "a.HEIF", "a.jxl", "a.dng", "IMG_0001.CR2", "a.cr3",
              "DSC_0001.NEF", "a.arw", "a.raf", "P1.ORF", "a.rw2"})
            QTest::newRow(name) << name;
    }
    void addedFormatsBrowseDropAndOpen() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        // Every added-format name sorts before "z.png", so the listing holds that file first and
        // z.png second, and z.png is what gets prepared after the drop.
        for (const QString& file : {name, QStringLiteral("notes.txt"), QStringLiteral("z.png")})
            touch(dir.filePath(file));
        FolderPictures pictures;
        QCOMPARE(pictures.pictures(dir.path()),
                 QStringList({dir.filePath(name), dir.filePath("z.png")}));
        FakeHost host;
        PictureBrowser browser(host);
        browser.openDropped({QUrl::fromLocalFile(dir.filePath(name))});
        QCOMPARE(host.opened, QStringList{dir.filePath(name)});
        QCOMPARE(host.prepared, QStringList{dir.filePath("z.png")});
        host.shown = dir.filePath("z.png");
        QVERIFY(browser.browse(Step::Previous));
        QCOMPARE(host.opened.last(), dir.filePath(name));
    }

    void dropRefusesWhatIsNoPictureFile_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("name");
        const QString text = QDir::tempPath() + "/notes.txt";
        QTest::newRow("text file") << QUrl::fromLocalFile(text) << text;
        // The rows cover a local non-picture file, a local file with no extension, and a URL that
        // is not a local file.
        QTest::newRow("no extension") << QUrl::fromLocalFile("/tmp/picture") << "/tmp/picture";
        QTest::newRow("web address")
            << QUrl("https://example.org/a.jpg") << "https://example.org/a.jpg";
    }
    void dropRefusesWhatIsNoPictureFile() {
        QFETCH(QUrl, url);
        QFETCH(QString, name);
        FakeHost host;
        // Something is already shown, so the refusal comes from the dropped item itself. The
        // message names the local path for files and the whole URL otherwise.
        host.shown = "/somewhere/shown.jpg";
        PictureBrowser browser(host);
        try {
            browser.openDropped({url});
            QFAIL("the drop was not refused");
        } catch (const FacilityError& error) {
            QCOMPARE(error.message(), QString("Loading bitmap failed (%1).").arg(name));
        }
        QVERIFY(host.opened.isEmpty());
        QVERIFY(host.prepared.isEmpty());
    }
};

// The fake host needs no windows, so no GUI application is created.
QTEST_GUILESS_MAIN(FolderBrowsingTest)
#include "tst_folderbrowsing.moc"
