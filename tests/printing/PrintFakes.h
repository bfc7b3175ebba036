/*
 * Fakes the print side of the main window: FakePrintHost hands out a RecordingPrinter, whose begin
 * returns a Document that paints with a QPainter on a RecordingDevice, whose RecordingEngine
 * appends each text and image to the Document's PrintedPage. finish ends the painter and copies
 * that page into printed unless failAtFinish is set. A Document destroyed before a successful
 * finish adds one to abandoned, and failAtBegin throws before any Document exists.
 */
#pragma once

#include "TestUi.h"
#include "platform/core/FacilityError.h"
#include "printing/PrintHost.h"
#include "printing/Printer.h"

#include <QImageReader>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

namespace quillane::test {

// What one finished document held: every text and picture drawn, in order.
struct PrintedPage {
    QString title;
    QStringList texts;
    QList<QRectF> pictureRects;
    QList<QImage> pictures;
};

// A paint engine that records what is drawn instead of drawing it.
class RecordingEngine : public QPaintEngine {
public:
    // Writes into a PrintedPage owned by the Document, which must outlive the engine.
    explicit RecordingEngine(PrintedPage& page) : QPaintEngine(AllFeatures), m_page(page) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    // Only text items and images are recorded; pixmaps and polygons are dropped.
    void drawTextItem(const QPointF&, const QTextItem& item) override {
        m_page.texts << item.text();
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF&,
                   Qt::ImageConversionFlags) override {
        m_page.pictureRects << r;
        m_page.pictures << image;
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    Type type() const override { return User; }

private:
    PrintedPage& m_page;
};

// A printable area of 4800 x 6400 printer pixels at 600 dpi that records what is drawn.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(PrintedPage& page) : m_engine(page) {}
    // paintEngine is const in QPaintDevice, which is why the engine is mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // 4800 x 6400 at 600 dpi is 8 by about 10.67 inches; any other metric falls back to
    // QPaintDevice.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
            return 4800;
        case PdmHeight:
            return 6400;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 600;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // A ratio of 1 is reported as the scale factor itself.
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    mutable RecordingEngine m_engine;
};

// A printer that keeps the pages it is given; `failAtBegin` and `failAtFinish` make it fail
// like a missing printer or a refused job.
class RecordingPrinter : public Printer {
public:
    QList<PrintedPage> printed;
    int abandoned = 0;
    QString failAtBegin;
    QString failAtFinish;

    // Throwing before a Document exists leaves printed and abandoned unchanged.
    std::unique_ptr<PrintDocument> begin(const QString& title) override {
        if (!failAtBegin.isEmpty())
            throw FacilityError(failAtBegin);
        return std::make_unique<Document>(*this, title);
    }

private:
    class Document : public PrintDocument {
    public:
        // m_page is declared before m_device, so the device's engine gets a reference to a page
        // already constructed.
        Document(RecordingPrinter& printer, const QString& title)
            : m_printer(printer), m_device(m_page) {
            m_page.title = title;
            m_painter.begin(&m_device);
        }
        // Counts documents never finished, including ones whose finish threw.
        ~Document() override {
            if (!m_finished)
                ++m_printer.abandoned;
        }
        QPainter& painter() override { return m_painter; }
        QSize printableSize() const override { return {4800, 6400}; }
        // The painter ends before the failure check, and a failure leaves the page out of printed
        // and m_finished false.
        void finish() override {
            m_painter.end();
            if (!m_printer.failAtFinish.isEmpty())
                throw FacilityError(m_printer.failAtFinish);
            m_finished = true;
            m_printer.printed << m_page;
        }

    private:
        RecordingPrinter& m_printer;
        PrintedPage m_page;
        RecordingDevice m_device;
        QPainter m_painter;
        bool m_finished = false;
    };
};

// The main window as the print window sees it.
class FakePrintHost : public PrintHost {
public:
    QString CURRENT_PATH; // the picture the main window shows
    mutable TestUi testUi;
    RecordingPrinter recorder;
    // Can be pointed at another Printer; defaults to recorder.
    Printer* usedPrinter = &recorder;
    QPoint position{120, 90};
    int helpShown = 0;
    int reads = 0;

    QString picturePath() const override { return CURRENT_PATH; }
    Ui& ui() const override { return testUi; }
    // Counts every read, failed ones too; an unreadable file throws FacilityError, and a read
    // picture comes back as premultiplied ARGB32.
    QImage readPictureFile(const QString& path) override {
        ++reads;
        QImageReader reader(path);
        const QImage image = reader.read();
        if (image.isNull())
            throw FacilityError(QStringLiteral("Loading bitmap failed (%1).").arg(path));
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    QPoint mainWindowPosition() const override { return position; }
    void showPrintHelp() override { ++helpShown; } // at the print topic
    Printer& printer() override { return *usedPrinter; }
};

} // namespace quillane::test
