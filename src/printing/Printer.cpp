#include "printing/Printer.h"
#include "platform/core/FacilityError.h"
#include "printing/CupsSpooler.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTemporaryFile>
#include <optional>

namespace quillane {

namespace {

// The page's fixed offsets (the picture 500 printer pixels down, the description 350 below
// it) suit a printer of about 600 dpi: at 1200 dpi the picture would cover the time line.
// Pictures keep their own resolution at any setting, and text is drawn as outlines.
constexpr int kPrinterResolution = 600;

// A document written as PDF into an open file.
class PdfDocument : public PrintDocument {
public:
    PdfDocument(QFileDevice& file, const QPageLayout& layout, const QString& title)
        : m_file(file), m_writer(&file) {
        m_writer.setResolution(kPrinterResolution);
        m_writer.setPageLayout(layout);
        m_writer.setTitle(title);
        m_writer.setCreator(QStringLiteral("Quillane"));
        if (!m_painter.begin(&m_writer))
            throw FacilityError(QStringLiteral("Printing failed (the document could not begin)."));
    }
    ~PdfDocument() override {
        if (m_painter.isActive())
            m_painter.end();
    }
    QPainter& painter() override { return m_painter; }
    QSize printableSize() const override { return {m_writer.width(), m_writer.height()}; }
    void finish() override {
        if (!m_painter.end() || !m_file.flush() || m_file.error() != QFileDevice::NoError)
            throw FacilityError(QStringLiteral("Printing failed (%1).").arg(m_file.errorString()));
    }

private:
    QFileDevice& m_file;
    QPdfWriter m_writer;
    QPainter m_painter;
};

// A PDF in a temporary file, handed to the CUPS spooler when finished.
class SpooledDocument : public PrintDocument {
public:
    SpooledDocument(const QString& printerName, const QPageLayout& layout, const QString& title)
        : m_printerName(printerName), m_title(title),
          m_file(QDir::tempPath() + QStringLiteral("/quillane-print-XXXXXX.pdf")) {
        if (!m_file.open())
            throw FacilityError(QStringLiteral("Printing failed (%1).").arg(m_file.errorString()));
        m_pdf.emplace(m_file, layout, title);
    }
    QPainter& painter() override { return m_pdf->painter(); }
    QSize printableSize() const override { return m_pdf->printableSize(); }
    void finish() override {
        m_pdf->finish();
        m_file.close();
        spoolPdf(m_printerName, m_file.fileName(), m_title);
    }

private:
    QString m_printerName;
    QString m_title;
    QTemporaryFile m_file; // removed with the document, sent or not
    std::optional<PdfDocument> m_pdf;
};

// A PDF written to its final name only when finished.
class FileDocument : public PrintDocument {
public:
    FileDocument(const QString& fileName, const QPageLayout& layout, const QString& title)
        : m_file(fileName) {
        if (!m_file.open(QIODevice::WriteOnly))
            throw FacilityError(QStringLiteral("Printing failed (%1).").arg(m_file.errorString()));
        m_pdf.emplace(m_file, layout, title);
    }
    QPainter& painter() override { return m_pdf->painter(); }
    QSize printableSize() const override { return m_pdf->printableSize(); }
    void finish() override {
        m_pdf->finish();
        if (!m_file.commit())
            throw FacilityError(QStringLiteral("Printing failed (%1).").arg(m_file.errorString()));
    }

private:
    QSaveFile m_file;
    std::optional<PdfDocument> m_pdf;
};

} // namespace

std::unique_ptr<PrintDocument> SystemPrinter::begin(const QString& title) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        throw FacilityError(QStringLiteral("There is no default printer."));
    const QPrinter printer(info); // for the printer's default page and its printable area
    return std::make_unique<SpooledDocument>(info.printerName(), printer.pageLayout(), title);
}

PdfFilePrinter::PdfFilePrinter(const QString& fileName, const QPageLayout& layout)
    : m_fileName(fileName), m_layout(layout) {}

std::unique_ptr<PrintDocument> PdfFilePrinter::begin(const QString& title) {
    return std::make_unique<FileDocument>(m_fileName, m_layout, title);
}

QPageLayout PdfFilePrinter::defaultLayout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Point);
}

} // namespace quillane
