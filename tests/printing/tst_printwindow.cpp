// The print window with a fake main window and a recording printer: its controls, how it is
// filled from the picture path, OK, Cancel and Help, PRINT_FLG, and its failures.
#include "PrintFakes.h"
#include "PrintPictures.h"
#include "printing/PrintPict.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quillane;
using namespace quillane::test;

namespace {

// Each test gets its own temporary folder and a fake host whose CURRENT_PATH points at a 160x120
// quarters picture saved there. The member order matters: the folder is declared before `path`, so
// filePath runs on an existing folder, and `picture` is built before the constructor body saves
// it.
struct Fixture {
    QTemporaryDir folder;
    FakePrintHost host;
    QString path = folder.filePath("beach.png");
    QImage picture = quarters(160, 120);
    Fixture() {
        picture.save(path);
        host.CURRENT_PATH = path;
    }
    // Deletes any window the test left behind, so Print1 never carries over into the next test;
    // where Cancel already released the window, Print1 is null and the delete does nothing.
    ~Fixture() { delete Print1; }
};

} // namespace

class PrintWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every other slot. It points CUPS at a socket path that does not exist, so
    // SystemPrinter in noPrinterSaysSo finds no default printer on any machine.
    void initTestCase() {
        // This process sees no print server at all, whatever the machine has.
        qputenv("CUPS_SERVER", QByteArray("/nonexistent/quillane-test/cups.sock"));
    }

    // One row per control: its object name, exact geometry and expected text. "<path>" stands for
    // the fixture's path because the temporary folder differs on each run, and Image1's empty text
    // means its label text is not compared.
    void controlsAtTheirPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("Label1") << "Label1" << QRect(42, 4, 241, 39)
                                << "Print Picture with Title and Description";
        QTest::newRow("Image1") << "Image1" << QRect(40, 46, 247, 127) << "";
        QTest::newRow("Label2") << "Label2" << QRect(34, 186, 259, 15) << "Enter Picture TItle";
        QTest::newRow("Edit1") << "Edit1" << QRect(36, 212, 257, 32) << "beach.png";
        QTest::newRow("Label3") << "Label3" << QRect(34, 250, 259, 15)
                                << "Enter Picture Description";
        QTest::newRow("Edit2") << "Edit2" << QRect(36, 272, 257, 32) << "<path>";
        QTest::newRow("OKBtn") << "OKBtn" << QRect(20, 325, 65, 22) << "OK";
        QTest::newRow("CancelBtn") << "CancelBtn" << QRect(126, 325, 65, 22) << "Cancel";
        QTest::newRow("HelpBtn") << "HelpBtn" << QRect(234, 325, 65, 22) << "Help";
    }
    // The window has a fixed size of 317x355, with minimum equal to maximum so it cannot be
    // resized. The control's type decides which text check applies, and line edits must also use a
    // 16-pixel font.
    void controlsAtTheirPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        Fixture f;
        auto* window = new TPrint1(f.host);
        QCOMPARE(window->windowTitle(), QStringLiteral("Print Picture"));
        QCOMPARE(window->size(), QSize(317, 355));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        auto* control = window->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), geometry);
        if (text == "<path>")
            text = f.path;
        if (auto* label = qobject_cast<QLabel*>(control); label && !text.isEmpty())
            QCOMPARE(label->text(), text);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            QCOMPARE(edit->text(), text);
            QCOMPARE(edit->font().pixelSize(), 16);
        }
        if (auto* button = qobject_cast<QPushButton*>(control))
            QCOMPARE(button->text(), text);
    }

    // Construction alone registers the window in Print1, sets PRINT_FLG and reads the file exactly
    // once through the host. The preview must fit 247x127 with the aspect kept: for 160x120,
    // height is the limit, so 127 * 4/3 = 169.3 gives a width of 169.
    void createdFromTheFileAtTheMainWindowsCorner() {
        Fixture f;
        auto* window = new TPrint1(f.host);
        QCOMPARE(Print1, window);
        QVERIFY(PRINT_FLG);
        QCOMPARE(f.host.reads, 1);
        QCOMPARE(window->picture().convertToFormat(QImage::Format_RGB32), f.picture);
        QVERIFY(!window->Image1->pixmap().isNull());
        const QSize preview = window->Image1->pixmap().deviceIndependentSize().toSize();
        QVERIFY(preview.width() <= 247 && preview.height() <= 127);
        QCOMPARE(preview, QSize(169, 127)); // 4:3 kept
        window->show();
        // Once shown, the window sits at the position the host reports.
        QCOMPARE(window->pos(), f.host.position);
    }

    // Only the platform separator splits off the file name; a path without one is the title.
    void titleIsTheFileName() {
        // The current directory is switched so the bare name "beach.png" resolves to the fixture
        // file during construction, then restored at once so later tests see the old directory.
        // With no separator in the path, both fields hold the bare name.
        Fixture f;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(f.folder.path());
        f.host.CURRENT_PATH = QStringLiteral("beach.png");
        auto* window = new TPrint1(f.host);
        QDir::setCurrent(previous);
        QCOMPARE(window->Edit1->text(), QStringLiteral("beach.png"));
        QCOMPARE(window->Edit2->text(), QStringLiteral("beach.png"));
    }

    // The load error goes to the caller; nothing of the window is left, so Print works again.
    void unloadablePictureLeavesNoWindow() {
        // The constructor must throw a FacilityError whose message names the missing path.
        // Afterwards Print1 is null and the flag is clear, and a valid path then constructs
        // normally, showing the failure left nothing behind.
        Fixture f;
        f.host.CURRENT_PATH = f.folder.filePath("gone.png");
        try {
            new TPrint1(f.host);
            QFAIL("created a window without its picture");
        } catch (const FacilityError& error) {
            QCOMPARE(error.message(),
                     "Loading bitmap failed (" + f.folder.filePath("gone.png") + ").");
        }
        QVERIFY(!Print1);
        QVERIFY(!PRINT_FLG);
        f.host.CURRENT_PATH = f.path;
        auto* window = new TPrint1(f.host);
        QCOMPARE(Print1, window);
        QVERIFY(PRINT_FLG);
    }

    // Each OK is one whole one-page document numbered 1, with the title and description as
    // they are in the fields, and the picture as read; the window stays open.
    void okPrintsOnePageEachTime() {
        // Two OK clicks record two pages, each with eight texts. Labels sit at even indices and
        // values at odd ones; indices 1 and 3 are left unchecked, and the page number is "1" both
        // times. The picture rectangle is compared in the recorder's own coordinates.
        Fixture f;
        auto* window = new TPrint1(f.host);
        window->show();
        window->Edit1->setText(QStringLiteral("Summer"));
        window->Edit2->setText(QStringLiteral("At the beach"));
        QTest::mouseClick(window->OKBtn, Qt::LeftButton);
        QTest::mouseClick(window->OKBtn, Qt::LeftButton);
        QCOMPARE(f.host.recorder.printed.size(), 2);
        for (const PrintedPage& page : f.host.recorder.printed) {
            QCOMPARE(page.title, QStringLiteral("Summer"));
            QCOMPARE(page.texts.size(), 8);
            QCOMPARE(page.texts[0], QStringLiteral("Date"));
            QCOMPARE(page.texts[2], QStringLiteral("Time"));
            QCOMPARE(page.texts[4], QStringLiteral("Page No"));
            QCOMPARE(page.texts[5], QStringLiteral("1"));
            QCOMPARE(page.texts[6], QStringLiteral("Summer"));
            QCOMPARE(page.texts[7], QStringLiteral("At the beach"));
            QCOMPARE(page.pictureRects,
                     QList<QRectF>{QRectF(QPointF(50, 500), QPointF(4800, 3600))});
            QCOMPARE(page.pictures.first().convertToFormat(QImage::Format_RGB32), f.picture);
        }
        QVERIFY(window->isVisible());
        QVERIFY(PRINT_FLG);
        QVERIFY(f.host.testUi.errors.isEmpty());
    }

    // The "no printer" row makes the recorder fail when the job begins; the "job refused" row
    // makes it fail when the job finishes.
    void printerFailuresAreShownOnceAndTheWindowStays_data() {
        QTest::addColumn<bool>("atBegin");
        QTest::newRow("no printer") << true;
        QTest::newRow("job refused") << false;
    }
    void printerFailuresAreShownOnceAndTheWindowStays() {
        QFETCH(bool, atBegin);
        Fixture f;
        const QString message = atBegin ? QStringLiteral("There is no default printer.")
                                        : QStringLiteral("Printing failed (refused).");
        (atBegin ? f.host.recorder.failAtBegin : f.host.recorder.failAtFinish) = message;
        auto* window = new TPrint1(f.host);
        window->show();
        QTest::mouseClick(window->OKBtn, Qt::LeftButton);
        QCOMPARE(f.host.testUi.errors, QStringList{message});
        QVERIFY(f.host.recorder.printed.isEmpty());
        // A failure at finish abandons the job that was already started, once. A failure at begin
        // starts nothing, so nothing is abandoned.
        QCOMPARE(f.host.recorder.abandoned, atBegin ? 0 : 1);
        QVERIFY(window->isVisible() && PRINT_FLG);
        // Once the printer works, the next OK prints.
        f.host.recorder.failAtBegin.clear();
        f.host.recorder.failAtFinish.clear();
        QTest::mouseClick(window->OKBtn, Qt::LeftButton);
        QCOMPARE(f.host.recorder.printed.size(), 1);
        QCOMPARE(f.host.testUi.errors.size(), 1);
    }

    // The system's printer where there is none: its error, once, and the window stays.
    void noPrinterSaysSo() {
        // This uses the real SystemPrinter instead of the recorder; with CUPS_SERVER pointing
        // nowhere, it must report that there is no default printer.
        Fixture f;
        SystemPrinter system;
        f.host.usedPrinter = &system;
        auto* window = new TPrint1(f.host);
        window->show();
        QTest::mouseClick(window->OKBtn, Qt::LeftButton);
        QCOMPARE(f.host.testUi.errors, QStringList{"There is no default printer."});
        QVERIFY(window->isVisible() && PRINT_FLG);
    }

    void cancelAndEscapeCloseAndClearTheFlag_data() {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Escape") << true;
    }
    // Cancel and Escape must both clear the flag at once. Print1 is polled with QTRY because it
    // may become null only after the event loop runs.
    void cancelAndEscapeCloseAndClearTheFlag() {
        QFETCH(bool, escape);
        Fixture f;
        auto* window = new TPrint1(f.host);
        window->show();
        if (escape)
            QTest::keyClick(window, Qt::Key_Escape);
        else
            QTest::mouseClick(window->CancelBtn, Qt::LeftButton);
        QVERIFY(!PRINT_FLG);
        QTRY_VERIFY(!Print1); // released
        QVERIFY(f.host.recorder.printed.isEmpty());
    }

    // Help must make exactly one call to the host's help and leave the window registered, with
    // PRINT_FLG still set.
    void helpAsksForThePrintingTopic() {
        Fixture f;
        auto* window = new TPrint1(f.host);
        QTest::mouseClick(window->HelpBtn, Qt::LeftButton);
        QCOMPARE(f.host.helpShown, 1); // the print topic's call
        QVERIFY(PRINT_FLG);
    }
};

// Runs every private slot in declaration order; data slots feed their matching test once per row.
QTEST_MAIN(PrintWindowTest)
#include "tst_printwindow.moc"
