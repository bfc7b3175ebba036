/*
 * Measures and draws composed pages. textSizerFor returns a measuring function tied to one device,
 * and drawPage paints each placed text and then the picture. It saves and restores the painter's
 * state around this, so the caller's settings survive, and the device overload opens a painter
 * that lasts only for the call.
 */
#include "printing/PageDrawing.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace quillane {

namespace {

QFont fontOfSize(int pointSize) {
    QFont font;
    font.setPointSize(pointSize);
    return font;
}

} // namespace

TextSizer textSizerFor(const QPaintDevice* device) {
    return [device](const QString& text, int pointSize) {
        const QFontMetricsF metrics(fontOfSize(pointSize), device);
        return QSizeF(metrics.horizontalAdvance(text), metrics.height());
    };
}

void drawPage(QPainter& painter, const PageComposition& page, const QImage& picture) {
    painter.save();
    for (const PlacedText& text : page.texts) {
        const QFont font = fontOfSize(text.pointSize);
        painter.setFont(font);
        const QFontMetricsF metrics(font, painter.device());
        const QRectF box(text.position, QSizeF(whole(metrics.horizontalAdvance(text.text)),
                                               whole(metrics.height())));
        // TextDontClip lets glyphs spill past the measured box, so rounding its size never cuts
        // text off.
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                         text.text);
    }
    // A null image or an empty target rectangle skips the picture; the texts are still drawn.
    if (!picture.isNull() && !page.picture.isEmpty()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(page.picture, picture, QRectF(picture.rect()));
    }
    painter.restore();
}

void drawPage(QPaintDevice& device, const PageComposition& page, const QImage& picture) {
    // The painter ends when it goes out of scope, so the page is finished once this returns.
    QPainter painter(&device);
    drawPage(painter, page, picture);
}

} // namespace quillane
