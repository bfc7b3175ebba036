// Printing a 24 MP photo through the print window: OK until the job is handed on, against
// one plain decode of the same JPEG measured in turns with it; and the size of the document
// handed on, against the JPEG's.
#include "Bench.h"
#include "BenchPrograms.h"
#include "printing/PrintPict.h"
#include "printing/Printer.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QPrinterInfo>

using namespace quillane;
using namespace quillane::bench;

namespace {

// The main window as the print window sees it, with the printer of our choosing.
class BenchPrintHost : public PrintHost {
public:
    BenchPrintHost(TMain1& main, Printer& printer) : m_main(main), m_printer(printer) {}
    QString picturePath() const override { return m_main.picturePath(); }
    Ui& ui() const override { return m_main.ui(); }
    QImage readPictureFile(const QString& path) override { return m_main.readPictureFile(path); }
    QPoint mainWindowPosition() const override { return m_main.mainWindowPosition(); }
    void showPrintHelp() override {}
    Printer& printer() override { return m_printer; }

private:
    TMain1& m_main;
    Printer& m_printer;
};

} // namespace

QUILLANE_BENCH(printing) {
    const QString folder = ctx.scratch() + "/printing";
    QDir().mkpath(folder);
    const QString source = writeJpeg(folder + "/photo.jpg", 6000, 4000);
    Program program(folder);
    program.ui.openAnswers << source;
    Main1->OpenBtnClick();

    // The default printer when there is one, else a PDF file as the spooler would get it.
    SystemPrinter system;
    PdfFilePrinter pdf(folder + "/page.pdf");
    const bool hasPrinter = !QPrinterInfo::defaultPrinter().isNull();
    BenchPrintHost host(*Main1, hasPrinter ? static_cast<Printer&>(system) : pdf);
    auto* window = new TPrint1(host);
    window->Edit1->setText(QStringLiteral("quillane-bench"));

    // In turns, so that a busy machine slows both alike.
    std::vector<double> decodes, prints;
    for (int run = 0; run < 4; ++run) { // few: each is a page on the default printer
        QElapsedTimer timer;
        timer.start();
        QImageReader reader(source);
        reader.setAllocationLimit(0);
        const QImage decoded = reader.read();
        decodes.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        window->OKBtnClick();
        prints.push_back(timer.nsecsElapsed() / 1e6);
    }
    decodes.erase(decodes.begin()); // warm-up
    prints.erase(prints.begin());
    const double decodeMs = median(decodes);
    const double printMs = median(prints);
    std::printf("printing on %s\n", hasPrinter
                                        ? qPrintable("the default printer " +
                                                     QPrinterInfo::defaultPrinter().printerName())
                                        : "a PDF file: there is no default printer");
    ctx.value("decode 24 MP jpeg (Qt, in process)", decodeMs, "ms");
    ctx.value("print 24 MP jpeg (OK until handed on)", printMs, "ms");
    ctx.value("print / decode", printMs / decodeMs, "x");
    ctx.goal("print a 24 MP jpeg within 1.5 x one decode", printMs <= 1.5 * decodeMs,
             QStringLiteral("%1 x").arg(printMs / decodeMs, 0, 'f', 2));

    // The document itself, printed to a file.
    BenchPrintHost fileHost(*Main1, pdf);
    auto* toFile = new TPrint1(fileHost);
    toFile->OKBtnClick();
    const double jpegMB = QFileInfo(source).size() / 1e6;
    const double pdfMB = QFileInfo(folder + "/page.pdf").size() / 1e6;
    ctx.value("24 MP jpeg file", jpegMB, "MB");
    ctx.value("printed page as PDF", pdfMB, "MB");
    ctx.goal("printed page within 2 x the jpeg", pdfMB > 0 && pdfMB <= 2 * jpegMB,
             QStringLiteral("%1 x").arg(pdfMB / jpegMB, 0, 'f', 2));
    if (!program.ui.errors.isEmpty())
        ctx.goal("print without errors", false, program.ui.errors.join("; "));
    delete toFile;
    delete window;
}
