// The options store: the one-row table "Options.cds" in the working folder, read at start-up
// over the defaults, written whole by the options window's OK and in its placement columns
// when the main window closes; a file that is no table is moved aside and said once.
#include "AppFixture.h"
#include "FileContents.h"
#include "ImageCompare.h"
#include "options/OptionsStore.h"
#include "platform/style/StyleManager.h"
#include "platform/table/Table.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

// The options table's rows as the file holds them now, read through a second table.
struct OptionsFile {
    Table table;
    explicit OptionsFile(const QString& path) {
        table.setFileName(path);
        table.open(optionFields());
        table.setIndexFieldNames("ID");
    }
    int rows() { return table.recordCount(); }
    QVariant value(const char* field) {
        table.first();
        return table.value(QString::fromLatin1(field));
    }
};

void writeRow(const QString& path, const QList<QPair<QString, QVariant>>& values) {
    Table table;
    table.setFileName(path);
    if (QFile::exists(path))
        table.open(optionFields());
    else
        table.create(optionFields());
    table.append();
    for (const auto& [field, value] : values)
        table.setValue(field, value);
    table.post();
}

} // namespace

class OptionsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { setStyleInForce(QString()); }

    void firstStartWritesAnEmptyTableAndCloseStoresNothing() {
        WorkFolder folder;
        {
            ProgramRun run;
            QVERIFY(QFile::exists(folder.path("Options.cds")));
            QCOMPARE(OptionsFile(folder.path("Options.cds")).rows(), 0);
            QCOMPARE(run.main().size(), QSize(781, 500)); // the designed size stays
            run.main().move(300, 200);
            run.main().close();
            QCOMPARE(OptionsFile(folder.path("Options.cds")).rows(), 0);
            QVERIFY(run.ui.errors.isEmpty());
        }
        ProgramRun second; // again the designed placement
        QCOMPARE(second.main().pos(), QPoint(0, 0));
        QCOMPARE(second.main().size(), QSize(781, 500));
    }

    // The options window's OK on an empty table stores the placement the state holds (the
    // defaults), not where the window is; the next close stores where it is.
    void firstRowComesFromOkAndCloseUpdatesPlacementOnly() {
        WorkFolder folder;
        ProgramRun run;
        TMain1& m = run.main();
        m.move(33, 44);
        m.options().STYLE_NAME = "Dark.Style";
        m.options().LOCAL_USER = "Ann";
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        m.UpDateOptionsFile();
        {
            OptionsFile file(folder.path("Options.cds"));
            QCOMPARE(file.rows(), 1);
            QCOMPARE(file.value("Left").toInt(), 50);
            QCOMPARE(file.value("Top").toInt(), 50);
            QCOMPARE(file.value("Height").toInt(), 590);
            QCOMPARE(file.value("Width").toInt(), 520);
            QCOMPARE(file.value("Style").toString(), QString("Dark.Style"));
            QCOMPARE(file.value("LocalUser").toString(), QString("Ann"));
            QCOMPARE(file.value("UseHGrid").toBool(), true);
            QVERIFY(file.value("LastUpdated").toDateTime() >= before);
        }
        // A second OK edits that row; no second row appears.
        m.options().LOCAL_USER = "Bea";
        m.UpDateOptionsFile();
        QCOMPARE(OptionsFile(folder.path("Options.cds")).rows(), 1);
        const QDateTime written =
            OptionsFile(folder.path("Options.cds")).value("LastUpdated").toDateTime();

        m.options().STYLE_NAME = "Other.Style"; // not stored by a close
        m.move(120, 90);
        m.resize(700, 400);
        const QRect frame = m.frameGeometry();
        m.close();
        OptionsFile file(folder.path("Options.cds"));
        QCOMPARE(file.rows(), 1);
        QCOMPARE(file.value("Left").toInt(), frame.x());
        QCOMPARE(file.value("Top").toInt(), frame.y());
        QCOMPARE(file.value("Height").toInt(), frame.height());
        QCOMPARE(file.value("Width").toInt(), frame.width());
        QCOMPARE(file.value("Style").toString(), QString("Dark.Style"));
        QCOMPARE(file.value("LocalUser").toString(), QString("Bea"));
        QCOMPARE(file.value("LastUpdated").toDateTime(), written);
        QVERIFY(run.ui.errors.isEmpty());
    }

    void storedRowIsReadBackAtTheNextStart() {
        WorkFolder folder;
        const QString picture = folder.path("start.png");
        writePicture(picture, 40, 30, 3);
        const QByteArray sheet = "QPushButton { color: rgb(1, 2, 3); }";
        QVERIFY(QDir().mkpath(folder.path("Styles")));
        QVERIFY(writeFileContents(folder.path("Styles/Test.Style"), sheet));
        {
            ProgramRun first;
            TMain1& m = first.main();
            m.options().STYLE_NAME = "Test.Style";
            m.options().STARTUP_PICTURE = picture;
            m.options().LOCAL_USER = "Ann";
            m.options().HGRIDLINES_FLG = false;
            m.options().VGRIDLINES_FLG = false;
            m.options().WINLEFT = 120;
            m.options().WINTOP = 90;
            m.options().WINHEIGHT = 600;
            m.options().WINWIDTH = 700;
            m.options().SAVE_QUALITY = {{40, false}, {75, true}, {12, false}};
            m.UpDateOptionsFile();
        }
        ProgramRun second;
        TMain1& m = second.main();
        QCOMPARE(m.options().STYLE_NAME, QString("Test.Style"));
        QCOMPARE(styleInForce(), QString::fromUtf8(sheet));
        QVERIFY(!m.options().HGRIDLINES_FLG && !m.options().VGRIDLINES_FLG);
        QCOMPARE(m.options().SAVE_QUALITY, (SaveQualities{{40, false}, {75, true}, {12, false}}));
        // Placement: left, top and the outer size, frame included.
        QCOMPARE(m.frameGeometry(), QRect(120, 90, 700, 600));
        // The start-up picture goes through the picture loading: caption, thumbnail, copies.
        QCOMPARE(m.CURRENT_PATH, picture);
        QCOMPARE(m.windowTitle(), " Quillane - " + picture);
        QCOMPARE(m.ListBox1->count(), 1);
        QCOMPARE(m.WKIMG_COUNT, 1);
        QCOMPARE(m.session().asLoaded().size(), QSize(40, 30));
        // The user name reaches the link profile's text.
        QVERIFY2(m.deviceLink().TetheringAppProfile1.text().startsWith("VelloranApp1:Ann "),
                 qPrintable(m.deviceLink().TetheringAppProfile1.text()));
        QVERIFY(second.ui.errors.isEmpty());
    }

    // Null columns leave the defaults standing; so does a Null placement value, which the
    // program never writes itself.
    void nullColumnsKeepTheDefaults() {
        WorkFolder folder;
        writeRow(folder.path("Options.cds"), {{"Top", 70}, {"Width", 650}});
        ProgramRun run;
        TMain1& m = run.main();
        QCOMPARE(m.options().STYLE_NAME, QString("Air.Style"));
        QVERIFY(m.options().STARTUP_PICTURE.isEmpty() && m.options().LOCAL_USER.isEmpty());
        QVERIFY(m.options().HGRIDLINES_FLG && m.options().VGRIDLINES_FLG);
        QCOMPARE(m.options().WINLEFT, 50);
        QCOMPARE(m.options().WINTOP, 70);
        QCOMPARE(m.options().WINHEIGHT, 590);
        QCOMPARE(m.options().WINWIDTH, 650);
        QCOMPARE(m.frameGeometry(), QRect(50, 70, 650, 590));
    }

    // An options file written before the save qualities existed loads as it is, its values
    // kept and the qualities at their defaults, and takes them from then on; a quality out of
    // range (a file edited by hand) leaves the default.
    void olderOptionsFileGainsTheQualities() {
        WorkFolder folder;
        const QString file = folder.path("Options.cds");
        {
            Table table;
            table.setFileName(file);
            table.create(optionFields().first(11)); // up to LocalUser
            table.append();
            table.setValue("Style", "Old.Style");
            table.setValue("LocalUser", "Bo");
            table.setValue("Width", 640);
            table.post();
        }
        {
            ProgramRun run;
            TMain1& m = run.main();
            QVERIFY2(run.ui.errors.isEmpty(), qPrintable(run.ui.errors.join('\n')));
            QCOMPARE(m.options().STYLE_NAME, QString("Old.Style"));
            QCOMPARE(m.options().LOCAL_USER, QString("Bo"));
            QCOMPARE(m.options().WINWIDTH, 640);
            QCOMPARE(m.options().SAVE_QUALITY, SaveQualities{});
            QCOMPARE(SaveQualities{}.webp, (FormatQuality{90, false}));
            m.options().SAVE_QUALITY.jxl = {55, true};
            m.UpDateOptionsFile();
        }
        QVERIFY(!QFile::exists(file + ".damaged"));
        {
            OptionsFile stored(file);
            QCOMPARE(stored.rows(), 1);
            QCOMPARE(stored.value("JxlQuality").toInt(), 55);
            stored.table.edit();
            stored.table.setValue("WebpQuality", 250);
            stored.table.setValue("AvifQuality", 0);
            stored.table.post();
        }
        ProgramRun run;
        QCOMPARE(run.main().options().SAVE_QUALITY,
                 (SaveQualities{{90, false}, {90, false}, {55, true}}));
    }

    // Save writes WebP, AVIF and JPEG XL at the qualities of the options: lossless gives the
    // picture back unchanged.
    void saveUsesTheChosenQuality() {
        WorkFolder folder;
        const QString source = folder.path("source.png");
        writePicture(source, 64, 48, 5);
        ProgramRun run;
        TMain1& m = run.main();
        m.openPicture(source);
        const QImage shown = m.session().working().Bitmap();
        m.options().SAVE_QUALITY = {{10, false}, {90, true}, {90, true}};
        for (const char* name : {"lossy.webp", "lossless.avif", "lossless.jxl"}) {
            run.ui.saveAnswers << folder.path(name);
            QTest::mouseClick(m.ToolBar2->SaveBtn, Qt::LeftButton);
        }
        QVERIFY2(run.ui.errors.isEmpty(), qPrintable(run.ui.errors.join('\n')));
        const auto difference = [&](const char* name) {
            const QImage back = m.readPictureFile(folder.path(name));
            return maxChannelDifference(back, shown);
        };
        QVERIFY(difference("lossy.webp") > 0);
        QCOMPARE(difference("lossless.avif"), 0);
        QCOMPARE(difference("lossless.jxl"), 0);
    }

    // Only the first row by ID counts; a missing style or start-up picture changes nothing.
    void firstRowOnlyAndMissingFiles() {
        WorkFolder folder;
        writeRow(folder.path("Options.cds"), {{"Style", "Missing.Style"},
                                              {"StartPicture", folder.path("gone.png")},
                                              {"Left", 10},
                                              {"Top", 20},
                                              {"Height", 500},
                                              {"Width", 600}});
        writeRow(
            folder.path("Options.cds"),
            {{"Style", "Second.Style"}, {"Left", 99}, {"Top", 99}, {"Height", 99}, {"Width", 99}});
        setStyleInForce("QLabel { color: red; }");
        ProgramRun run;
        TMain1& m = run.main();
        QCOMPARE(m.options().STYLE_NAME, QString("Missing.Style"));
        QCOMPARE(styleInForce(), QString("QLabel { color: red; }"));
        QCOMPARE(m.frameGeometry(), QRect(10, 20, 600, 500));
        QVERIFY(m.CURRENT_PATH.isEmpty());
        QVERIFY(m.Image1->Bitmap().isNull());
        QVERIFY(run.ui.errors.isEmpty());
        m.close();
        OptionsFile file(folder.path("Options.cds"));
        QCOMPARE(file.rows(), 2);
        file.table.last();
        QCOMPARE(file.table.value("Left").toInt(), 99); // the second row is never touched
    }

    // Paths are stored whole and in any script: a cut path would name another file.
    void longNonAsciiStartPictureComesBackWhole() {
        WorkFolder folder;
        const QString a = QString(120, QChar(0x00e9)); // é
        const QString b = QString(80, QChar(0x6f22));  // 漢
        QVERIFY(QDir().mkpath(folder.path(a + "/" + b)));
        QString picture = folder.path(a + "/" + b + "/") + QStringLiteral(u"bild-Ω-");
        picture += QString(300 - picture.size() - 4, u'ü') + ".png";
        QCOMPARE(picture.size(), 300);
        writePicture(picture, 8, 8);
        QVERIFY(QFile::exists(picture));
        {
            ProgramRun first;
            first.main().options().STARTUP_PICTURE = picture;
            first.main().UpDateOptionsFile();
        }
        ProgramRun second;
        QCOMPARE(second.main().options().STARTUP_PICTURE, picture);
        QCOMPARE(second.main().CURRENT_PATH, picture);
        QVERIFY(second.ui.errors.isEmpty());
    }

    // A start-up picture that exists but cannot be decoded is reported once; the catalogue
    // still opens, later pictures are recorded, and the options window's SetOptions followed
    // by UpDateOptionsFile still stores the options.
    void undecodableStartUpPictureIsReportedAndStartUpGoesOn() {
        WorkFolder folder;
        const QString damaged = folder.path("damaged.png");
        QVERIFY(writeFileContents(damaged, "not a picture at all"));
        writeRow(folder.path("Options.cds"), {{"StartPicture", damaged},
                                              {"Left", 10},
                                              {"Top", 20},
                                              {"Height", 500},
                                              {"Width", 600}});
        ProgramRun run;
        TMain1& m = run.main();
        QCOMPARE(run.ui.errors.size(), 1);
        QVERIFY2(run.ui.errors.first().startsWith("Loading bitmap failed ("),
                 qPrintable(run.ui.errors.first()));
        QVERIFY(m.ClientDataSet1->isOpen() && m.ClientDataSet2->isOpen());
        writePicture(folder.path("good.png"), 20, 10);
        run.ui.openAnswers << folder.path("good.png");
        m.ToolBar2->OpenBtn->click();
        QCOMPARE(m.ClientDataSet2->recordCount(), 1);
        QCOMPARE(run.ui.errors.size(), 1);

        m.options().LOCAL_USER = "Ann"; // as the options window's OK does: apply, then store
        m.SetOptions();
        m.UpDateOptionsFile();
        QCOMPARE(run.ui.errors.size(), 2);
        QCOMPARE(OptionsFile(folder.path("Options.cds")).value("LocalUser").toString(),
                 QString("Ann"));
    }

    // A file written before the slideshow's columns existed keeps its row and gains them
    // (not moved aside as damaged): the slideshow starts from its defaults, and the next OK
    // stores its settings in that same row.
    void fileFromBeforeTheSlideshowColumnsLoads() {
        WorkFolder folder;
        FieldDefs older = optionFields();
        while (older.last().name != "LocalUser")
            older.removeLast();
        QVERIFY(older.size() < optionFields().size());
        {
            Table table;
            table.setFileName(folder.path("Options.cds"));
            table.create(older);
            table.append();
            for (const auto& [field, value] :
                 QList<QPair<QString, QVariant>>{{"Style", "Dark.Style"},
                                                 {"LocalUser", "Ann"},
                                                 {"Left", 10},
                                                 {"Top", 20},
                                                 {"Height", 500},
                                                 {"Width", 600}})
                table.setValue(field, value);
            table.post();
        }
        ProgramRun run;
        TMain1& m = run.main();
        QVERIFY(run.ui.errors.isEmpty());
        QVERIFY(!QFile::exists(folder.path("Options.cds.damaged")));
        QCOMPARE(m.options().STYLE_NAME, QString("Dark.Style"));
        QCOMPARE(m.options().LOCAL_USER, QString("Ann"));
        QCOMPARE(m.options().slideshow.seconds, 4);
        QVERIFY(!m.options().slideshow.wraps);
        m.options().slideshow.seconds = 12;
        m.options().slideshow.wraps = true;
        m.UpDateOptionsFile();
        OptionsFile file(folder.path("Options.cds"));
        QCOMPARE(file.rows(), 1);
        QCOMPARE(file.value("SlideSeconds").toInt(), 12);
        QCOMPARE(file.value("SlideWraps").toBool(), true);
        QCOMPARE(file.value("LocalUser").toString(), QString("Ann"));
    }

    // A time edited into the file by hand is brought into the range the options window offers.
    void storedSlideshowSecondsStayInRange_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("in range") << 10 << 10;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("negative") << -3 << 1;
        QTest::newRow("over an hour") << 99999 << 3600;
    }
    void storedSlideshowSecondsStayInRange() {
        QFETCH(int, stored);
        QFETCH(int, expected);
        WorkFolder folder;
        writeRow(folder.path("Options.cds"), {{"SlideSeconds", stored}, {"SlideWraps", true}});
        ProgramRun run;
        QCOMPARE(run.main().options().slideshow.seconds, expected);
        QVERIFY(run.main().options().slideshow.wraps);
    }

    void damagedFileIsMovedAsideWithOneMessage() {
        WorkFolder folder;
        const QByteArray junk = "this is not a table, just some bytes\n";
        QVERIFY(writeFileContents(folder.path("Options.cds"), junk));
        {
            ProgramRun run;
            QCOMPARE(run.ui.errors.size(), 1);
            QVERIFY2(run.ui.errors.first().contains("Options.cds"),
                     qPrintable(run.ui.errors.first()));
            QCOMPARE(run.main().options().STYLE_NAME, QString("Air.Style"));
            QCOMPARE(run.main().size(), QSize(781, 500));
            // The damaged file is kept as it was; a new empty table takes its place.
            QFile moved(folder.path("Options.cds.damaged"));
            QVERIFY(moved.open(QIODevice::ReadOnly));
            QCOMPARE(moved.readAll(), junk);
            QCOMPARE(OptionsFile(folder.path("Options.cds")).rows(), 0);
            run.main().UpDateOptionsFile();
            run.main().close();
            QCOMPARE(run.ui.errors.size(), 1);
        }
        ProgramRun again;
        QVERIFY(again.ui.errors.isEmpty());
        QCOMPARE(OptionsFile(folder.path("Options.cds")).rows(), 1);
    }
};

QTEST_MAIN(OptionsTest)
#include "tst_options.moc"
