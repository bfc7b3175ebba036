// The Save command through the real main window: what is written (the working picture's
// pixels, never a display effect), how the dialog is prepared, and what a failure leaves.
#include "AppFixture.h"
#include "ColourFixtures.h"
#include "FileContents.h"
#include "ImageCompare.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

// Converts to the premultiplied format so that a plain == against the window's bitmap compares
// pixel values rather than storage formats.
QImage readBack(const QString& path) {
    return QImageReader(path).read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class SaveTest : public QObject {
    Q_OBJECT
private slots:
    // An empty effect means none. "crop" switches on the crop effect, and the other rows name a
    // push button that findChild looks up and clicks.
    void writesTheWorkingPictureWithoutDisplayEffects_data() {
        QTest::addColumn<QString>("effect");
        QTest::newRow("none") << "";
        QTest::newRow("monochrome") << "MonoBtn";
        QTest::newRow("invert") << "InvertBtn";
        QTest::newRow("crop") << "crop";
    }
    void writesTheWorkingPictureWithoutDisplayEffects() {
        QFETCH(QString, effect);
        AppFixture app;
        TMain1& m = app.main();
        writePicture(app.path("p.png"), 60, 40);
        app.open(app.path("p.png"));
        m.ToolBar1->TrackBar2->setValue(0.25f); // a slider result ...
        m.FlipBtnClick();             // ... and a flip are part of the picture
        if (effect == "crop") {
            m.ScrollBox1->CropEffect1->setEnabled(true);
            m.ScrollBox1->CropEffect1->setRect({5, 5}, {10, 10});
        } else if (!effect.isEmpty()) {
            m.findChild<QPushButton*>(effect)->click();
        }
        // Taken after the effect is switched on, so the file can match it only if the effect
        // changed neither the bitmap nor what was written.
        const QImage expected = m.Image1->Bitmap();
        // Queued before the click, because the dialog takes its answer from this list.
        app.ui.saveAnswers << app.path("out.png");
        QTest::mouseClick(m.ToolBar2->SaveBtn, Qt::LeftButton);
        QVERIFY2(app.ui.errors.isEmpty(), qPrintable(app.ui.errors.join('\n')));
        // The comparison is exact with no tolerance, which a PNG round trip of premultiplied
        // pixels is expected to meet.
        QVERIFY(readBack(app.path("out.png")) == expected);
    }

    void dialogFollowsTheShownPicture() {
        AppFixture app;
        TMain1& m = app.main();
        // No picture yet: no default extension, the first entry.
        app.ui.saveAnswers << QString();
        QTest::mouseClick(m.ToolBar2->SaveBtn, Qt::LeftButton);
        const FileDialogSettings first = app.ui.saveDialogs.last();
        QCOMPARE(first.title, QString("Save Picture or Create New Picture"));
        QCOMPARE(
            first.filter,
            QString("Bitmap | *.bmp;|Icon | *.ico;|Jpg | *.jpg;|Jpeg | *.jpeg;|Png | *.png;"
                    "|Gif | *.gif;|Tif | *.tif;|Wmp | *.wmp;|All Files | *.bmp;*.ico;*.jpg;"
                    "*.jpeg;*.png;*.gif;*.tif;*.wmp"
                    "|Webp | *.webp;|Avif | *.avif;|Jxl | *.jxl;|All Pictures | *.bmp;*.ico;*.jpg;"
                    "*.jpeg;*.png;*.gif;*.tif;*.wmp;*.webp;*.avif;*.jxl"));
        // filterIndex counts the filter's entries from 1, so 1 is Bitmap.
        QCOMPARE(first.filterIndex, 1);
        QVERIFY(first.defaultExt.isEmpty() && first.initialDir.isEmpty());

        writePicture(app.path("Photo.JPG"), 20, 20);
        app.open(app.path("Photo.JPG"));
        app.ui.saveAnswers << app.path("typed"); // typed without extension
        QTest::mouseClick(m.ToolBar2->SaveBtn, Qt::LeftButton);
        // Counting from 1 gives Bitmap 1, Icon 2, Jpg 3. The upper-case ".JPG" still selects the
        // Jpg entry, and the default extension comes out in lower case.
        QCOMPARE(app.ui.saveDialogs.last().filterIndex, 3);
        QCOMPARE(app.ui.saveDialogs.last().defaultExt, QString("jpg"));
        // The default extension was added to the name typed without one, and the content is really
        // JPEG.
        QVERIFY(QFile::exists(app.path("typed.jpg")));
        QCOMPARE(QImageReader::imageFormat(app.path("typed.jpg")), QByteArray("jpeg"));

        // A format that is not one of the entries keeps the entry of the previous use.
        writePicture(app.path("scan.tiff"), 20, 20);
        app.open(app.path("scan.tiff"));
        app.ui.saveAnswers << QString();
        QTest::mouseClick(m.ToolBar2->SaveBtn, Qt::LeftButton);
        // ".tiff" matches no entry (the Tif entry is *.tif), so the index stays at 3 from the
        // previous save, while the default extension still follows the opened file.
        QCOMPARE(app.ui.saveDialogs.last().filterIndex, 3);
        QCOMPARE(app.ui.saveDialogs.last().defaultExt, QString("tiff"));
        // The name offered is the last path saved to, not the file now shown.
        QCOMPARE(app.ui.saveDialogs.last().fileName, app.path("typed.jpg")); // remembered
    }

    void savingChangesNothingShown() {
        AppFixture app;
        TMain1& m = app.main();
        const QString shown = app.path("p.png");
        writePicture(shown, 30, 30);
        app.open(shown);
        // A slider step leaves the working picture different from the committed copy, so this test
        // shows which of the two gets written.
        m.ToolBar1->TrackBar1->setValue(0.3f);
        const QImage working = m.Image1->Bitmap();
        const QImage committed = m.session().committed();
        // Saving over the shown picture's own file replaces it without a question.
        app.ui.saveAnswers << shown;
        QTest::mouseClick(m.ToolBar2->SaveBtn, Qt::LeftButton);
        QVERIFY(app.ui.errors.isEmpty());
        QVERIFY(readBack(shown) == working);
        QCOMPARE(m.CURRENT_PATH, shown);
        QCOMPARE(m.windowTitle(), " Quillane - " + shown);
        QCOMPARE(m.WKIMG_COUNT, 2);
        QCOMPARE(m.ListBox1->count(), 1);
        QVERIFY(m.Image1->Bitmap() == working);
        QVERIFY(m.session().committed() == committed);
        // No overwrite question was asked, even though the target file exists.
        QVERIFY(app.ui.questions.isEmpty());
    }

    // A picture with its own profile, opened and saved through the window: untouched, the
    // file's values and profile come back; flipped, the profile still goes with the values;
    // in a format without profiles, the values are converted to sRGB.
    void profiledPictureKeepsItsValuesAndProfile_data() {
        QTest::addColumn<QString>("saveAs");
        QTest::addColumn<bool>("flip");
        QTest::newRow("png") << "png" << false;
        QTest::newRow("png, flipped") << "png" << true;
        QTest::newRow("tif") << "tif" << false;
        QTest::newRow("bmp") << "bmp" << false;
    }
    void profiledPictureKeepsItsValuesAndProfile() {
        QFETCH(QString, saveAs);
        QFETCH(bool, flip);
        AppFixture app;
        TMain1& m = app.main();
        QString error;
        // On failure this returns an empty path and fills error, which the next check prints.
        const QString source = writeColourSource(ColourSource::DisplayP3Png, makePicture(50, 40),
                                                 app.path("p3"), &error);
        QVERIFY2(!source.isEmpty(), qPrintable(error));
        // The program holds premultiplied pixels: Qt's conversion of those is the reference.
        const QImage file =
            QImageReader(source).read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        app.open(source);
        if (flip)
            m.FlipBtnClick();
        app.ui.saveAnswers << app.path("out." + saveAs);
        QTest::mouseClick(m.ToolBar2->SaveBtn, Qt::LeftButton);
        QVERIFY2(app.ui.errors.isEmpty(), qPrintable(app.ui.errors.join('\n')));
        const QImage saved = QImageReader(app.path("out." + saveAs)).read();
        // The reference for a flip is a horizontal mirror of the file's pixels.
        QImage expected = flip ? file.mirrored(true, false) : file;
        // BMP carries no profile, so the file holds sRGB values and reads back with no colour
        // space.
        if (saveAs == "bmp") {
            expected.convertToColorSpace(QColorSpace::SRgb);
            QVERIFY(!saved.colorSpace().isValid());
        } else {
            // PNG and TIFF must carry the identical ICC bytes of the source.
            QCOMPARE(saved.colorSpace().iccProfile(), file.colorSpace().iccProfile());
        }
        // Zero difference for every row: whether kept or converted, the values must match Qt's own
        // conversion exactly.
        QCOMPARE(maxChannelDifference(saved, expected), 0);
    }

    // One row has a target the writer has no encoder for, the other a target whose folder is
    // missing, so no old file can exist there.
    void failedSaveReportsAndKeepsTheOldFile_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("no encoder for the extension") << "old.xyz";
        QTest::newRow("folder that does not exist") << "missing/old.png";
    }
    void failedSaveReportsAndKeepsTheOldFile() {
        QFETCH(QString, target);
        AppFixture app;
        TMain1& m = app.main();
        writePicture(app.path("p.png"), 30, 30);
        app.open(app.path("p.png"));
        const QString path = app.path(target);
        // An old file is written only where its folder exists, so that the test can show a failed
        // save leaves it byte for byte.
        if (QFileInfo(path).dir().exists()) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("precious");
        }
        app.ui.saveAnswers << path;
        QTest::mouseClick(m.ToolBar2->SaveBtn, Qt::LeftButton);
        // Exactly one error, naming the full target path.
        QCOMPARE(app.ui.errors, QStringList{"Saving bitmap failed (" + path + ")."});
        if (QFileInfo(path).dir().exists())
            QCOMPARE(fileContents(path), QByteArray("precious"));
    }

    // No picture has been opened, so Save must report one error and create no file even though a
    // target was answered.
    void nothingToSaveIsAnError() {
        AppFixture app;
        app.ui.saveAnswers << app.path("empty.png");
        QTest::mouseClick(app.main().ToolBar2->SaveBtn, Qt::LeftButton);
        QCOMPARE(app.ui.errors.size(), 1);
        QVERIFY(!QFile::exists(app.path("empty.png")));
    }
};

// QTEST_MAIN supplies the application object and main function that run every slot in turn.
QTEST_MAIN(SaveTest)
#include "tst_save.moc"
