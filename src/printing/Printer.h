#pragma once

#include <QPageLayout>
#include <QSize>
#include <QString>
#include <memory>

class QPainter;

namespace quillane {

// One document being printed: a painter on the printable area of one page, in printer pixels,
// (0, 0) at its top-left corner. Destroying a document that was not finished abandons it:
// nothing of it reaches the printer.
class PrintDocument {
public:
    virtual ~PrintDocument() = default;
    virtual QPainter& painter() = 0;
    virtual QSize printableSize() const = 0;
    // Ends the document and hands it on; throws FacilityError when that fails.
    virtual void finish() = 0;
};

// The printing facility: where documents go.
class Printer {
public:
    virtual ~Printer() = default;
    // Begins a document with this title; throws FacilityError when there is no printer or it
    // cannot start one.
    virtual std::unique_ptr<PrintDocument> begin(const QString& title) = 0;
};

// The system's default printer through CUPS. Each document is laid out on the printer's
// default page at 600 dpi, written as a PDF (pictures embedded once, at their own resolution)
// and handed to the spooler as one job named after the title. A job the spooler refuses is an
// error, not a silent loss.
class SystemPrinter : public Printer {
public:
    std::unique_ptr<PrintDocument> begin(const QString& title) override;
};

// Writes each document to one PDF file (replaced only when the document is finished), laid
// out on `layout` at 600 dpi.
class PdfFilePrinter : public Printer {
public:
    explicit PdfFilePrinter(const QString& fileName, const QPageLayout& layout = defaultLayout());
    std::unique_ptr<PrintDocument> begin(const QString& title) override;

    // A4 upright with the narrow margins of a typical printer.
    static QPageLayout defaultLayout();

private:
    QString m_fileName;
    QPageLayout m_layout;
};

} // namespace quillane
