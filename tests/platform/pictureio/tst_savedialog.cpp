// The Save command's logic without a window: preparing the save dialog, the extension rule,
// and the run of prepare, dialog and write that the main window's handler is made of.
#include "TestUi.h"
#include "platform/core/DialogFilter.h"
#include "platform/core/FacilityError.h"
#include "platform/core/Guard.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/pictureio/PictureWriter.h"
#include "platform/pictureio/SaveDialog.h"

#include <QTemporaryDir>
#include <QTest>

using namespace quillane;

// Each test builds its own FileDialogSettings, but m_dir is shared by all of them, so files
// written by one test, such as copy.jpg, are still there for the tests that run after it.
class SavePictureTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // One solid colour at 24 by 16; the size is what savesInTheShownPicturesFormat checks after
    // reading the saved file back.
    static QImage picture() {
        QImage image(24, 16, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgb(30, 160, 90));
        return image;
    }

    // What SaveBtnClick does: prepare the dialog, run it, write the working picture.
    static void saveCommand(Ui& ui, FileDialogSettings& dialog, const QString& currentPath,
                            const QImage& working) {
        // Errors thrown inside, such as the FacilityError from writePictureFile, are reported
        // through ui rather than escaping, so the tests read them back from ui.errors.
        runGuarded(ui, nullptr, [&] {
            // This runs before the dialog so that the default extension taken from currentPath is
            // set when the dialog answers; an empty initial folder is passed because no test here
            // checks it.
            prepareSaveDialog(dialog, currentPath, QString());
            // When this returns false, as it does for the empty answer in cancelWritesNothing, the
            // picture is never written.
            if (!ui.runSaveDialog(nullptr, dialog))
                return;
            // The file name is used as the dialog left it, and the encoder is chosen from that
            // name's extension.
            writePictureFile(working, dialog.fileName);
        });
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The extension is the text after the last dot of the whole path, with ASCII letters made
    // lower case. A dot that appears only before the last "/" gives "", and so does a trailing
    // dot.
    void getFileExt_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("upper case") << "/pictures/Holiday.JPG"
                                    << "jpg";
        QTest::newRow("mixed case") << "photo.TiFf"
                                    << "tiff";
        QTest::newRow("last dot counts") << "/a/archive.tar.GZ"
                                         << "gz";
        QTest::newRow("dot in a folder only") << "/home/me.v2/photo"
                                              << "";
        QTest::newRow("no dot") << "photo"
                                << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("ends with a dot") << "photo."
                                         << "";
        QTest::newRow("hidden file") << "/home/me/.profile"
                                     << "profile";
        // Only ASCII letters change case: "ÄÖÜ-PNG" becomes "ÄÖÜ-png".
        QTest::newRow("only ASCII letters change") << "bild.ÄÖÜ-PNG"
                                                   << "ÄÖÜ-png";
        // The path separator is "/": a backslash is an ordinary character of the name.
        QTest::newRow("backslash is no separator") << "dir.v2\\file"
                                                   << "v2\\file";
    }
    void getFileExt() {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(GetFileExt(name), extension);
    }

    // Entries are counted from 1. Each designed format starts from entry 9 (All Files) and expects
    // entry i + 1; for example, "tif" at i = 6 gives entry 7.
    void preparesDialog_data() {
        QTest::addColumn<QString>("currentPath");
        QTest::addColumn<int>("previousEntry");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("defaultExt");
        const char* const formats[] = {"bmp", "ico", "jpg", "jpeg", "png", "gif", "tif", "wmp"};
        for (int i = 0; i < 8; ++i)
            QTest::addRow("%s", formats[i]) << QStringLiteral("/p/picture.%1").arg(formats[i]) << 9
                                            << i + 1 << QString::fromLatin1(formats[i]);
        // The entry is matched without regard to case, and the default extension comes back in
        // lower case.
        QTest::newRow("upper-case JPG") << "/p/PICTURE.JPG" << 1 << 3 << "jpg";
        // "tiff" has no entry of its own, so the previous entry stays, but it still becomes the
        // default extension.
        QTest::newRow("tiff keeps the entry") << "/p/scan.tiff" << 4 << 4 << "tiff";
        // The added formats come after All Files: webp is entry 10, avif 11 and jxl 12.
        QTest::newRow("webp after All Files") << "/p/web.webp" << 1 << 10 << "webp";
        QTest::newRow("jxl") << "/p/new.jxl" << 1 << 12 << "jxl";
        QTest::newRow("heic is not written: entry kept") << "/p/phone.heic" << 5 << 5 << "heic";
        QTest::newRow("no picture shown") << "" << 6 << 6 << "";
        QTest::newRow("other extension") << "/p/notes.txt" << 2 << 2 << "txt";
    }
    void preparesDialog() {
        QFETCH(QString, currentPath);
        QFETCH(int, previousEntry);
        QFETCH(int, entry);
        QFETCH(QString, defaultExt);
        FileDialogSettings dialog;
        // These values are set beforehand to show what prepareSaveDialog keeps: the entry when
        // nothing matches, and the file name in every case.
        dialog.filterIndex = previousEntry;
        dialog.fileName = QStringLiteral("/last/choice.png");
        prepareSaveDialog(dialog, currentPath, QStringLiteral("/start/here"));
        // The filter holds the nine designed entries, then Webp, Avif and Jxl, then All Pictures,
        // which makes 13 entries split by "|".
        QCOMPARE(dialog.filter,
                 QStringLiteral("Bitmap | *.bmp;|Icon | *.ico;|Jpg | *.jpg;|Jpeg | *.jpeg;|Png | "
                                "*.png;|Gif | *.gif;|Tif | *.tif;|Wmp | *.wmp;|All Files | "
                                "*.bmp;*.ico;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.wmp"
                                "|Webp | *.webp;|Avif | *.avif;|Jxl | *.jxl;|All Pictures | "
                                "*.bmp;*.ico;*.jpg;*.jpeg;*.png;*.gif;*.tif;*.wmp;*.webp;*.avif;"
                                "*.jxl"));
        QCOMPARE(dialog.filterIndex, entry);
        QCOMPARE(dialog.defaultExt, defaultExt);
        QCOMPARE(dialog.initialDir, QStringLiteral("/start/here"));
        QCOMPARE(dialog.title, QStringLiteral("Save Picture or Create New Picture"));
        QCOMPARE(dialog.fileName, QStringLiteral("/last/choice.png")); // kept from last use
    }

    // The dialog layer reads the filter, blanks around the bars included: the designed nine
    // entries as they were, then the added formats and "All Pictures".
    void filterParsesIntoEntries() {
        const QList<DialogFilterEntry> entries = parseDialogFilter(saveDialogFilter());
        QCOMPARE(entries.size(), 13);
        const QStringList texts = {"Bitmap", "Icon", "Jpg",         "Jpeg",      "Png",
                                   "Gif",    "Tif",  "Wmp",         "All Files", "Webp",
                                   "Avif",   "Jxl",  "All Pictures"};
        const QStringList patterns = {"*.bmp", "*.ico", "*.jpg", "*.jpeg", "*.png",  "*.gif",
                                      "*.tif", "*.wmp", "",      "*.webp", "*.avif", "*.jxl"};
        // Entry 8 (All Files) is skipped in the one-pattern check because it holds eight patterns;
        // patterns[8] is an empty placeholder for it.
        for (int i = 0; i < 12; ++i) {
            QCOMPARE(entries[i].text.trimmed(), texts[i]);
            if (i != 8)
                QCOMPARE(entries[i].patterns, QStringList{patterns[i]});
        }
        // All Pictures should be the eight designed patterns plus webp, avif and jxl, which is 11
        // in all; mid(9) leaves out the empty placeholder.
        const QStringList designed = patterns.first(8);
        QStringList all = designed;
        all << patterns.mid(9);
        QCOMPARE(entries[8].patterns, designed);
        QCOMPARE(entries[12].text.trimmed(), texts[12]);
        QCOMPARE(entries[12].patterns, all);
        // Each Qt filter is the entry's text followed by its patterns, joined by spaces inside
        // parentheses.
        const QStringList qtFilters = toQtNameFilters(entries);
        QCOMPARE(qtFilters.first(), QStringLiteral("Bitmap (*.bmp)"));
        QCOMPARE(qtFilters[8], QStringLiteral("All Files (%1)").arg(designed.join(u' ')));
        QCOMPARE(qtFilters.last(), QStringLiteral("All Pictures (%1)").arg(all.join(u' ')));
    }

    // A name typed without extension takes the shown picture's one, and the encoder follows
    // the name: a picture opened from .JPG is saved as JPEG, from .tiff as TIFF.
    void savesInTheShownPicturesFormat_data() {
        // The expected file signatures are the first bytes of a JPEG, a little-endian TIFF and a
        // WebP (RIFF) file.
        QTest::addColumn<QString>("currentPath");
        QTest::addColumn<QString>("savedName");
        QTest::addColumn<QByteArray>("magic");
        QTest::newRow("jpg") << "/p/Holiday.JPG"
                             << "copy.jpg" << QByteArray("\xff\xd8", 2);
        QTest::newRow("tiff") << "/p/scan.tiff"
                              << "copy.tiff" << QByteArray("II*\0", 4);
        QTest::newRow("webp") << "/p/web.webp"
                              << "copy.webp" << QByteArray("RIFF");
    }
    void savesInTheShownPicturesFormat() {
        QFETCH(QString, currentPath);
        QFETCH(QString, savedName);
        QFETCH(QByteArray, magic);
        test::TestUi ui;
        // The answer has no extension, so the file expected on disk is "copy." followed by the
        // shown picture's extension in lower case.
        ui.saveAnswers << m_dir.filePath(QStringLiteral("copy"));
        FileDialogSettings dialog;
        saveCommand(ui, dialog, currentPath, picture());
        QVERIFY(ui.errors.isEmpty());
        QFile saved(m_dir.filePath(savedName));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Only as many bytes as the signature holds are read and compared.
        QCOMPARE(saved.read(magic.size()), magic);
        PictureLoader loader;
        QCOMPARE(loader.load(saved.fileName()).size(), QSize(24, 16));
    }

    // Without a shown picture there is no default extension: a bare name has no encoder.
    void bareNameWithoutShownPictureFails() {
        test::TestUi ui;
        // With no shown picture there is no default extension, so the bare name reaches
        // writePictureFile unchanged and the write fails.
        const QString bare = m_dir.filePath(QStringLiteral("bare"));
        ui.saveAnswers << bare;
        FileDialogSettings dialog;
        saveCommand(ui, dialog, QString(), picture());
        QCOMPARE(ui.errors, QStringList{QStringLiteral("Saving bitmap failed (%1).").arg(bare)});
        // A failed write leaves no file behind under the bare name.
        QVERIFY(!QFile::exists(bare));
    }

    void cancelWritesNothing() {
        test::TestUi ui;
        ui.saveAnswers << QString();
        FileDialogSettings dialog;
        // m_dir is shared with the earlier tests, so the folder is compared before and after
        // rather than expected to be empty.
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        saveCommand(ui, dialog, QStringLiteral("/p/a.png"), picture());
        // The dialog was shown exactly once, even though nothing was saved.
        QCOMPARE(ui.saveDialogs.size(), 1);
        QVERIFY(ui.errors.isEmpty());
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
    }
};

// Unlike the GUI-less mains in the other tests, this one creates a full application object.
QTEST_MAIN(SavePictureTest)
#include "tst_savedialog.moc"
