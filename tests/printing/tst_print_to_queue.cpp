// Printing for real: Print, OK and Cancel in the program's own windows, the page going
// through the CUPS spooler to a cups-pdf queue, and the PDF it makes read back: one page, the
// title in its Title field, the picture and the texts where the composition puts them.
// Needs a CUPS server whose default printer is a cups-pdf queue (scripts/test.sh starts one
// when run as root and sets QUILLANE_PRINT_QUEUE, which makes a missing queue a failure).
#include "AppFixture.h"
#include "PrintPictures.h"
#include "printing/PageComposition.h"
#include "printing/PageDrawing.h"
#include "printing/PrintPict.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

using namespace quillane;
using namespace quillane::test;

namespace {

QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Where cups-pdf puts this user's files: its "Out" setting, ${HOME}/PDF unless changed.
QString cupsPdfFolder() {
    const passwd* user = getpwuid(geteuid());
    const QString home = user ? QString::fromLocal8Bit(user->pw_dir) : QDir::homePath();
    const QString name = user ? QString::fromLocal8Bit(user->pw_name) : QString();
    QString out = QStringLiteral("${HOME}/PDF");
    QFile config(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (config.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : config.readAll().split('\n')) {
            if (line.startsWith("Out "))
                out = QString::fromLocal8Bit(line.mid(4).trimmed());
        }
    }
    return out.replace(QStringLiteral("${HOME}"), home).replace(QStringLiteral("${USER}"), name);
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 48 && std::abs(a.green() - b.green()) < 48 &&
           std::abs(a.blue() - b.blue()) < 48;
}

} // namespace

class PrintToQueueTest : public QObject {
    Q_OBJECT
    QString m_queue;

private slots:
    void initTestCase() {
        const QString required = qEnvironmentVariable("QUILLANE_PRINT_QUEUE");
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        const bool usable = !printer.isNull() &&
                            printer.makeAndModel().contains(QLatin1String("CUPS-PDF")) &&
                            !QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty() &&
                            !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
        if (!usable && required.isEmpty())
            QSKIP("No CUPS server with a cups-pdf default printer, or no poppler-utils: run the "
                  "tests as root through scripts/test.sh, which starts one.");
        QVERIFY2(usable, "the test script's print queue is not the default printer");
        if (!required.isEmpty())
            QCOMPARE(printer.printerName(), required);
        m_queue = printer.printerName();
    }

    void okPrintsThePageOnTheDefaultPrinter() {
        AppFixture app;
        const QImage picture = quarters(400, 300);
        QVERIFY(picture.save(app.path("quarters.png")));
        app.open(app.path("quarters.png"));
        const QString title =
            QStringLiteral("QuillaneTest%1").arg(QDateTime::currentMSecsSinceEpoch());
        const QString description = QStringLiteral("Four quarters");

        // The window is modal: fill it, press OK, then Cancel, from inside its own loop.
        QTimer::singleShot(0, this, [&] {
            if (!Print1)
                return;
            Print1->Edit1->setText(title);
            Print1->Edit2->setText(description);
            QTest::mouseClick(Print1->OKBtn, Qt::LeftButton);
            QTest::mouseClick(Print1->CancelBtn, Qt::LeftButton);
        });
        QTest::mouseClick(app.main().ToolBar2->PrintBtn, Qt::LeftButton);
        QCOMPARE(app.ui.errors, QStringList());
        QVERIFY(!PRINT_FLG);

        // Wait for the spooler to finish the job and cups-pdf to leave its file.
        const QDir folder(cupsPdfFolder());
        QString pdf;
        const auto done = [&] {
            const QStringList found =
                folder.entryList({title + QLatin1Char('*') + QStringLiteral(".pdf")}, QDir::Files);
            if (found.isEmpty() || !run("lpstat", {"-o", m_queue}).trimmed().isEmpty())
                return false;
            pdf = folder.filePath(found.first());
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(done(), 60000);
        const auto removePdf = qScopeGuard([&] { QFile::remove(pdf); });

        const QString info = run("pdfinfo", {pdf});
        QVERIFY2(info.contains(QRegularExpression("\\nPages: +1\\n")), qPrintable(info));
        // cups-pdf keeps the parentheses of the PostScript title string.
        QVERIFY2(info.contains(QRegularExpression("(^|\\n)Title: +\\(?" + title + "\\)?\\n")),
                 qPrintable(info));

        // Raster the page and find everything where the composition puts it.
        QTemporaryDir scratch;
        const int dpi = 75;
        int exitCode = -1;
        run("pdftoppm",
            {"-r", QString::number(dpi), "-png", "-singlefile", pdf, scratch.filePath("page")},
            &exitCode);
        QCOMPARE(exitCode, 0);
        const QImage page(scratch.filePath("page.png"));
        QVERIFY(!page.isNull());

        const QPrinter printer(QPrinterInfo::defaultPrinter());
        const QPageLayout layout = printer.pageLayout();
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QPdfWriter device(&sink); // measures texts as the printed page did
        device.setResolution(600);
        device.setPageLayout(layout);
        PageContent content;
        content.picture = picture.size();
        content.printable = QSize(device.width(), device.height());
        content.title = title;
        content.description = description;
        const PageComposition c = composePage(content, textSizerFor(&device));
        const QPoint origin = layout.paintRectPixels(600).topLeft();
        const double scale = dpi / 600.0;
        auto toPage = [&](QPointF p) { return ((p + origin) * scale).toPoint(); };

        const QRectF r = c.picture;
        auto pictureAt = [&](double fx, double fy) {
            return page.pixelColor(
                toPage(QPointF(r.left() + fx * r.width(), r.top() + fy * r.height())));
        };
        QVERIFY(near(pictureAt(0.25, 0.25), Qt::red));
        QVERIFY(near(pictureAt(0.75, 0.25), Qt::green));
        QVERIFY(near(pictureAt(0.25, 0.75), Qt::blue));
        QVERIFY(near(pictureAt(0.75, 0.75), Qt::yellow));

        auto darkIn = [&](QPointF topLeft, QSizeF size) {
            const QRect box(toPage(topLeft),
                            toPage(topLeft + QPointF(size.width(), size.height())));
            int dark = 0;
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = std::max(0, box.left()); x <= std::min(page.width() - 1, box.right());
                     ++x)
                    dark += qGray(page.pixel(x, y)) < 100;
            return dark;
        };
        const TextSizer sizeOf = textSizerFor(&device);
        for (const PlacedText& text : c.texts) {
            if (text.text.isEmpty())
                continue;
            QVERIFY2(darkIn(text.position, sizeOf(text.text, text.pointSize)) > 3,
                     qPrintable(text.text));
        }
        // Nothing between the header and the picture.
        QCOMPARE(darkIn(QPointF(0, 300), QSizeF(content.printable.width(), 180)), 0);
    }
};

QTEST_MAIN(PrintToQueueTest)
#include "tst_print_to_queue.moc"
