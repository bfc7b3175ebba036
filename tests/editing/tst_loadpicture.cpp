// Loading pictures into the four copies, the Open command, the thumbnail strip with its click
// and double-click, the view's scaling toggle, and what a failed load leaves behind.
#include "AppFixture.h"
#include "DngFile.h"
#include "platform/pictureio/PictureDecoding.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

// Both sides are converted to ARGB32 first, so a decoded picture stored in another pixel format
// than the one written still compares by its colours alone.
bool samePixels(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_ARGB32) == b.convertToFormat(QImage::Format_ARGB32);
}

// Offset from the item's top-left corner; a click there counts as a click on the item, which loads
// that item's picture.
QPoint itemMargin() {
    return {3, 3};
} // on the item, off its picture and caption

// Centre of the picture area inside an item; a single click here is not an item click, while a
// double click here shows the last clicked path.
QPoint onPicture() {
    return ThumbnailItem::pictureRect().center();
}

// A click, or a double click, at `at` within item `index` of the strip.
void clickItem(ThumbnailStrip* strip, int index, QPoint at) {
    // The point is item-local, so the item's rect top-left is added to give a position in the list
    // widget, which is the one that receives the mouse events.
    QTest::mouseClick(strip->list(), Qt::LeftButton, {},
                      ThumbnailStrip::itemRect(index).topLeft() + at);
}
void doubleClickItem(ThumbnailStrip* strip, int index, QPoint at) {
    QTest::mouseDClick(strip->list(), Qt::LeftButton, {},
                       ThumbnailStrip::itemRect(index).topLeft() + at);
}

} // namespace

// Each slot builds its own AppFixture, so no picture, strip item or load count carries over from
// one test to the next.
class LoadPictureTest : public QObject {
    Q_OBJECT
private slots:
    void openFillsCopiesCaptionAndStrip() {
        AppFixture app;
        TMain1& m = app.main();
        const QString path = app.path("beach.png");
        const QImage written = writePicture(path, 64, 48);
        app.open(path);
        QVERIFY(app.ui.errors.isEmpty());
        QCOMPARE(app.ui.openDialogs.size(), 1);
        // The index is 1-based: counting the name|patterns pairs in the filter below, "All
        // Pictures" is the 16th.
        QCOMPARE(app.ui.openDialogs[0].filterIndex, 16); // "All Pictures"
        // Names and patterns alternate, split by "|". "All Files" covers only the first eight
        // kinds, while "All Pictures" also takes the newer formats and the camera RAW extensions.
        QCOMPARE(
            app.ui.openDialogs[0].filter,
            QString("Bitmap|*.bmp;|Icon|*.ico;|Jpg|*.jpg;|Jpeg|*.jpeg;|Png|*.png;|Gif|*.gif;"
                    "|Tif|*.tif;|Wmp|*.wmp;|All Files|*.bmp;*.ico;*.jpg;*.jpeg;*.png;*.gif;"
                    "*.tif;*.wmp"
                    "|Webp|*.webp;|Avif|*.avif;|Heic|*.heic;|Heif|*.heif;|Jxl|*.jxl;"
                    "|Camera Raw|*.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2;|All Pictures|"
                    "*.bmp;*.ico;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.wmp;*.webp;*.avif;*.heic;"
                    "*.heif;*.jxl;*.dng;*.cr2;*.cr3;*.nef;*.arw;*.raf;*.orf;*.rw2"));
        QCOMPARE(m.CURRENT_PATH, path);
        QCOMPARE(m.windowTitle(), " Quillane - " + path);
        QCOMPARE(m.WKIMG_COUNT, 2); // Open loads twice
        const PictureSession& session = m.session();
        for (const QImage& copy :
             {m.Image1->Bitmap(), session.working().Bitmap(), session.mirror().Bitmap(),
              session.committed(), session.asLoaded()})
            QVERIFY(samePixels(copy, written));
        // The mirror copy is tagged with the path it was loaded from.
        QCOMPARE(session.mirrorTag(), path);
        QCOMPARE(m.ListBox1->count(), 1);
        QCOMPARE(m.ListBox1->item(0)->TagString, path);
        QCOMPARE(m.ListBox1->item(0)->caption(), QString("beach.png"));
        QCOMPARE(m.pictureDecodeCount(), 1); // the second load reuses the first decode
    }

    // A large JPEG is shown first as a draft decoded at about the view's size; whatever reads
    // the pictures right after gets exactly the whole decode, and the view swaps it in.
    void largeJpegShowsADraftFirstAndReadsExact_data() {
        // Reading at once forces the whole decode right after open; leaving it lets the test see
        // the view swap the draft out by itself.
        QTest::addColumn<bool>("readAtOnce");
        QTest::newRow("read at once") << true;
        QTest::newRow("left to the background") << false;
    }
    void largeJpegShowsADraftFirstAndReadsExact() {
        QFETCH(bool, readAtOnce);
        AppFixture app;
        TMain1& m = app.main();
        const QString path = app.path("harbour.jpg");
        writePicture(path, 3000, 2000);
        // Checked before opening: the draft is decoded at about the view's size, so the view needs
        // an area to cover.
        QVERIFY(!m.Image1->wholePictureCover().isEmpty());
        app.open(path);
        QVERIFY(app.ui.errors.isEmpty());
        const PictureSession& session = m.session();
        // The working copy is still pending, yet it already reports the full 3000 x 2000 size
        // without the whole decode.
        QVERIFY(session.working().isPending());
        QCOMPARE(session.working().size(), QSize(3000, 2000));
        const QSize draft = session.working().preview().size();
        // Bounds the draft between a straight copy and an eighth of the width: 375 passes (375 * 8
        // = 3000) and 374 fails. On failure the width is printed.
        QVERIFY2(draft.width() < 3000 && draft.width() * 8 >= 3000,
                 qPrintable(QString::number(draft.width())));
        // The strip's thumbnail exists even while the picture is pending.
        QCOMPARE(m.ListBox1->item(0)->Bitmap().isNull(), false);
        if (readAtOnce) {
            const QImage exact = decodePictureFile(path, kDefaultPixelBudget);
            for (const QImage& copy :
                 {session.working().Bitmap(), session.mirror().Bitmap(), session.committed(),
                  session.asLoaded(), m.Image1->Bitmap()}) {
                // Sizes are compared first, so a mismatch reports the two sizes before the pixel
                // check fails.
                QCOMPARE(copy.size(), exact.size());
                QVERIFY(copy == exact);
            }
        }
        // The view lets the draft go once the whole picture is there, unasked.
        QTRY_VERIFY_WITH_TIMEOUT(!m.Image1->hasPendingBitmap(), 20000);
        QCOMPARE(m.Image1->displayImage().size(), QSize(3000, 2000));
        // One decode serves both the reads and the view's swap, whichever comes first.
        QCOMPARE(m.pictureDecodeCount(), 1);
    }

    // A camera RAW shows its embedded preview first; whatever reads the pictures gets the
    // developed whole, and the view swaps it in.
    void cameraRawShowsItsPreviewFirstAndReadsExact() {
        AppFixture app;
        TMain1& m = app.main();
        const QString path = app.path("IMG_0001.DNG");
        testing::DngRecipe recipe;
        recipe.size = QSize(3000, 2000);
        recipe.previewSize = QSize(300, 200);
        recipe.jpegPreview = true;
        // A 3000 x 2000 DNG carrying a 300 x 200 JPEG preview, so preview and developed picture
        // can be told apart by size.
        QVERIFY(testing::writeTestDng(path, recipe));
        app.open(path);
        QVERIFY(app.ui.errors.isEmpty());
        const PictureSession& session = m.session();
        QVERIFY(session.working().isPending());
        QCOMPARE(session.working().size(), QSize(3000, 2000));
        // The shown preview is the embedded one, possibly scaled down, not the developed picture.
        QVERIFY(session.working().preview().width() <= 300);
        const QImage exact = decodePictureFile(path, kDefaultPixelBudget);
        for (const QImage& copy : {session.working().Bitmap(), session.committed(),
                                   session.asLoaded(), m.Image1->Bitmap()})
            QVERIFY(copy == exact);
        QTRY_VERIFY_WITH_TIMEOUT(!m.Image1->hasPendingBitmap(), 20000);
        QCOMPARE(m.Image1->displayImage().size(), QSize(3000, 2000));
        QCOMPARE(m.pictureDecodeCount(), 1);
    }

    // An item shows its picture fitted in its place and its caption below it.
    void thumbnailDrawsPictureAndCaption() {
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(Qt::red);
        ThumbnailStrip strip;
        strip.insertItem(0, new ThumbnailItem("/p/red.png", red, "red.png"));
        // Grabs just item 0's rectangle from the list, in item-local coordinates.
        const QImage shown = strip.list()->grab(ThumbnailStrip::itemRect(0)).toImage();
        QCOMPARE(QColor(shown.pixel(50, 50)), QColor(Qt::red));
        // The 40 x 30 picture keeps its shape, so the point (50, 15) in the item's top band must
        // not be red.
        QVERIFY(QColor(shown.pixel(50, 15)) != QColor(Qt::red));
        // Dark text on the light window, below the picture.
        int textPixels = 0;
        // Rows 81 to 99 across the item's 100 columns are the caption band; more than ten pixels
        // darker than grey 100 mean text was drawn.
        for (int y = 81; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                textPixels += qGray(shown.pixel(x, y)) < 100;
        QVERIFY(textPixels > 10);
    }

    // The arrow keys, Home and End choose an item; Enter and Space click it.
    void keyboardChoosesAndClicksItems() {
        ThumbnailStrip strip;
        for (int i = 0; i < 3; ++i)
            strip.insertItem(i, new ThumbnailItem(QString("/p/%1.png").arg(i), QImage(), "x"));
        QList<ThumbnailItem*> clicked;
        connect(&strip, &ThumbnailStrip::itemClicked, this,
                [&clicked](ThumbnailItem* item) { clicked << item; });
        QWidget* list = strip.list();
        // With no item chosen, Return must click nothing.
        QTest::keyClick(list, Qt::Key_Return); // nothing chosen yet
        // Trace: the first Right chooses item 0 and the second item 1, then Return clicks 1. End
        // goes to 2, and Right stays there at the last item, so Space clicks 2. Home goes to 0,
        // Left stays at the first, and Enter clicks 0.
        for (int key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Return, Qt::Key_End, Qt::Key_Right,
                        Qt::Key_Space, Qt::Key_Home, Qt::Key_Left, Qt::Key_Enter})
            QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(clicked, (QList<ThumbnailItem*>{strip.item(1), strip.item(2), strip.item(0)}));
    }

    void stripKeepsOrderAndAddsNoDuplicates() {
        AppFixture app;
        TMain1& m = app.main();
        // "A.png" differs from "a.png" only in case; the strip's duplicate check must treat them
        // as different paths.
        const QString a = app.path("a.png"), b = app.path("b.png"), upper = app.path("A.png");
        writePicture(a, 10, 10, 1);
        writePicture(b, 10, 10, 2);
        writePicture(upper, 10, 10, 3);
        app.open(a);
        app.open(b);
        app.open(a);     // already in the strip
        app.open(upper); // differs only in letter case: a picture of its own
        // Four opens at two loads each give 8: reopening a still counts its loads although the
        // strip does not grow.
        QCOMPARE(m.WKIMG_COUNT, 8);
        QStringList tags;
        for (int i = 0; i < m.ListBox1->count(); ++i)
            tags << m.ListBox1->item(i)->TagString;
        QCOMPARE(tags, (QStringList{a, b, upper}));
    }

    void stripShowsTheNewestThumbnail() {
        AppFixture app;
        TMain1& m = app.main();
        for (int i = 0; i < 12; ++i) {
            const QString path = app.path(QString("p%1.png").arg(i));
            writePicture(path, 8, 8, i);
            // LoadPicture is called directly, so no open dialog is recorded.
            m.LoadPicture(path);
        }
        // Lets the strip finish laying out and scrolling before positions are read.
        QCoreApplication::processEvents();
        const QRect last = ThumbnailStrip::itemRect(11);
        // Item 11's top-left is mapped from list to viewport coordinates; lying wholly between the
        // viewport's left and right edges means the strip scrolled to the newest item.
        const QRect shown(m.ListBox1->list()->mapTo(m.ListBox1->viewport(), last.topLeft()),
                          last.size());
        const QRect viewport = m.ListBox1->viewport()->rect();
        QVERIFY(shown.left() >= viewport.left() && shown.right() <= viewport.right());
        // Items stand side by side at their full size, never squeezed over each other.
        QCOMPARE(m.ListBox1->list()->size(), QSize(1200, 100));
    }

    void cancelledOpenChangesNothing() {
        AppFixture app;
        app.open(QString()); // the dialog is cancelled
        QCOMPARE(app.main().WKIMG_COUNT, 0);
        QVERIFY(app.main().CURRENT_PATH.isEmpty());
        QVERIFY(app.ui.errors.isEmpty());
    }

    void badFilesGiveTheLoadErrorAndKeepState_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // "-" : no file at all
        QByteArray png;
        {
            // A real PNG is built in memory so the truncated and misnamed rows start from valid
            // bytes.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            makePicture(40, 30).save(&buffer, "PNG");
        }
        QTest::newRow("missing") << "missing.png" << QByteArray("-");
        QTest::newRow("empty") << "empty.png" << QByteArray();
        QTest::newRow("text with picture extension") << "notes.jpg" << QByteArray("hello\n");
        // Only the first third of the PNG's bytes, so the header is valid but the data ends early.
        QTest::newRow("truncated") << "truncated.png" << png.left(png.size() / 3);
        // Valid PNG bytes under an extension outside the filter, and then under none, must still
        // fail to load.
        QTest::newRow("extension nobody reads") << "picture.txt" << png;
        QTest::newRow("no extension") << "picture" << png;
    }
    void badFilesGiveTheLoadErrorAndKeepState() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        AppFixture app;
        TMain1& m = app.main();
        const QString good = app.path("good.png");
        writePicture(good, 20, 20);
        app.open(good);
        const QImage before = m.Image1->Bitmap();
        const QString bad = app.path(name);
        // For the "-" row nothing is written, so the path does not exist at all.
        if (content != "-") {
            QFile file(bad);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        app.open(bad);
        // Exactly one error, naming the bad path in the load-failure message.
        QCOMPARE(app.ui.errors, QStringList{"Loading bitmap failed (" + bad + ")."});
        QCOMPARE(m.CURRENT_PATH, good);
        QCOMPARE(m.windowTitle(), " Quillane - " + good);
        // Still the two loads from the good open: the failed load is not counted and adds no strip
        // item.
        QCOMPARE(m.WKIMG_COUNT, 2);
        QCOMPARE(m.ListBox1->count(), 1);
        const PictureSession& session = m.session();
        for (const QImage& copy :
             {m.Image1->Bitmap(), session.working().Bitmap(), session.mirror().Bitmap(),
              session.committed(), session.asLoaded()})
            QVERIFY(copy == before);
    }

    void unusualPathsLoad_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("spaces and accents") << "été à Zürich.jpg"
                                            << "été à Zürich.jpg";
        // The caption drops the leading blanks while the path keeps them.
        QTest::newRow("leading blanks") << "  framed.png"
                                        << "framed.png";
        QTest::newRow("upper-case extension") << "SHOUT.PNG"
                                              << "SHOUT.PNG";
    }
    void unusualPathsLoad() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        AppFixture app;
        const QString path = app.path(name);
        writePicture(path, 30, 20);
        app.open(path);
        // On failure, the collected errors are printed.
        QVERIFY2(app.ui.errors.isEmpty(), qPrintable(app.ui.errors.join('\n')));
        QCOMPARE(app.main().Image1->Bitmap().size(), QSize(30, 20));
        QCOMPARE(app.main().ListBox1->item(0)->caption(), caption);
    }

    void fileChangedOnDiskIsReadAgain() {
        AppFixture app;
        const QString path = app.path("changing.png");
        writePicture(path, 10, 10);
        app.open(path);
        // The same path now holds a 12 x 12 picture; reopening must decode the changed file, not
        // reuse the earlier decode.
        writePicture(path, 12, 12);
        app.open(path);
        QCOMPARE(app.main().Image1->Bitmap().size(), QSize(12, 12));
    }

    void thumbnailClickShowsItsPicture() {
        AppFixture app;
        TMain1& m = app.main();
        const QString a = app.path("a.png"), b = app.path("b.png");
        const QImage pictureA = writePicture(a, 16, 16, 1);
        writePicture(b, 24, 24, 2);
        app.open(a);
        app.open(b);
        clickItem(m.ListBox1, 0, itemMargin());
        QCOMPARE(m.WKIMAGE_PATH, a);
        QCOMPARE(m.CURRENT_PATH, a);
        QVERIFY(samePixels(m.Image1->Bitmap(), pictureA));
        // Two opens give 4 loads, and the click on item 0 adds one.
        QCOMPARE(m.WKIMG_COUNT, 5);
        // Showing a picture from the strip adds no item.
        QCOMPARE(m.ListBox1->count(), 2);
        // A click on a thumbnail's picture is not a click on the item.
        clickItem(m.ListBox1, 1, onPicture());
        QCOMPARE(m.CURRENT_PATH, a);
    }

    void doubleClickOnThumbnailPictureShowsLastClickedItem() {
        AppFixture app;
        TMain1& m = app.main();
        const QString a = app.path("a.png"), b = app.path("b.png");
        const QImage pictureA = writePicture(a, 16, 16, 1);
        const QImage pictureB = writePicture(b, 24, 24, 2);
        app.open(a);
        app.open(b);
        // Before any item was clicked there is nothing to show.
        doubleClickItem(m.ListBox1, 0, onPicture());
        QCOMPARE(m.CURRENT_PATH, b);

        clickItem(m.ListBox1, 0, itemMargin()); // shows a
        clickItem(m.ListBox1, 1, itemMargin()); // shows b
        m.WKIMAGE_PATH = a; // as after a click on a's item followed by other loads
        const int count = m.WKIMG_COUNT;
        // The double click is on b's item, yet it shows a: the picture of WKIMAGE_PATH, not of the
        // item under the mouse.
        doubleClickItem(m.ListBox1, 1, onPicture());
        QCOMPARE(m.CURRENT_PATH, a);
        QCOMPARE(m.windowTitle(), " Quillane - " + a);
        QVERIFY(samePixels(m.Image1->Bitmap(), pictureA));
        QVERIFY(samePixels(m.session().mirror().Bitmap(), pictureA));
        QVERIFY(samePixels(m.session().committed(), pictureB)); // committed and as-loaded stay
        QVERIFY(samePixels(m.session().asLoaded(), pictureB));
        // The double click counts no load.
        QCOMPARE(m.WKIMG_COUNT, count);
        QCOMPARE(m.ListBox1->count(), 2);
    }

    void viewScalingToggles() {
        AppFixture app;
        TMain1& m = app.main();
        using Mode = PictureControl::WrapMode;
        QCOMPARE(m.Image1->wrapMode(), Mode::Fit);
        QList<Mode> modes;
        for (int i = 0; i < 3; ++i) {
            // With no position given, the double click lands at the view's centre.
            QTest::mouseDClick(m.Image1, Qt::LeftButton);
            modes << m.Image1->wrapMode();
        }
        // The cycle runs Fit, Stretch, Original, then back to Stretch, not to Fit.
        QCOMPARE(modes, (QList<Mode>{Mode::Stretch, Mode::Original, Mode::Stretch}));
        // The mode belongs to the view and survives loads; unscaled pictures can be scrolled.
        QTest::mouseDClick(m.Image1, Qt::LeftButton);
        const QString big = app.path("big.png");
        writePicture(big, 1500, 1000);
        app.open(big);
        QCOMPARE(m.Image1->wrapMode(), Mode::Original);
        // In Original mode the view takes the picture's own 1500 x 1000 size instead of scaling
        // it.
        QCOMPARE(m.Image1->size(), QSize(1500, 1000));
    }
};

// Creates the application and runs every private slot in order, with data rows, as one test
// executable.
QTEST_MAIN(LoadPictureTest)
#include "tst_loadpicture.moc"
