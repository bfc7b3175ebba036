#include "printing/PageComposition.h"

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

constexpr double kPictureLeft = 50;
constexpr double kPictureTop = 500;
constexpr double kDescriptionGap = 350; // from the picture's bottom to the description's top

} // namespace

int whole(double value) {
    return int(std::nearbyint(value)); // rounds halves to even in the default rounding mode
}

PageComposition composePage(const PageContent& page, const TextSizer& sizeOf) {
    PageComposition result;
    const double W = page.picture.width();
    const double H = page.picture.height();
    const double PW = page.printable.width();
    const double PH = page.printable.height();
    result.xRes = PW / page.pageX;
    result.yRes = PH / page.pageY;

    // Header: positions in nominal inches.
    auto at = [&](const QString& text, int pointSize, double x, double y) {
        result.texts.append(
            {text, pointSize, QPoint(whole(x * result.xRes), whole(y * result.yRes))});
    };
    at(QStringLiteral("Date"), kHeaderPointSize, 0.3, 0.2);
    at(page.date, kHeaderPointSize, 0.9, 0.2);
    at(QStringLiteral("Time"), kHeaderPointSize, 0.3, 0.32);
    at(page.time, kHeaderPointSize, 0.9, 0.32);
    at(QStringLiteral("Page No"), kHeaderPointSize, 7.01, 0.2);
    at(QString::number(page.pageNumber), kHeaderPointSize, 7.8, 0.2);

    // Title: centred across the printable width; a title wider than it starts left of 0.
    result.titleWidth = sizeOf(page.title, kTitlePointSize).width();
    result.texts.append({page.title, kTitlePointSize,
                         QPoint(whole((page.pageX * result.xRes - result.titleWidth) / 2),
                                whole(0.2 * result.yRes))});

    if (W <= 0 || H <= 0) { // nothing to scale: only the texts are printed
        result.texts.append({page.description, kDescriptionPointSize,
                             QPoint(whole(0.35 * result.xRes), whole(kPictureTop))});
        return result;
    }

    // The picture fits the printable area in one direction and fills it in the other.
    double s = PW / W > PH / H ? PH / H : PW / W;
    // The description's whole line must stay on the page.
    const double lineHeight = whole(sizeOf(page.description, kDescriptionPointSize).height());
    const double lowestBottom = PH - kDescriptionGap - lineHeight;
    if (H * s > lowestBottom && lowestBottom > 0)
        s = lowestBottom / H;
    double w = W * s;
    double h = H * s;

    if (w > kPictureLeft && h > kPictureTop) {
        // The designed rectangle: corners (50, 500) and the scaled size.
        result.picture = QRectF(QPointF(kPictureLeft, kPictureTop), QPointF(w, h));
    } else {
        // Too small for that rectangle: keep the proportions, below the header, and above
        // the description's line.
        const double fit = std::min({s, (PW - kPictureLeft) / W, (lowestBottom - kPictureTop) / H});
        const double width = std::max(W * fit, 1.0);
        const double height = std::max(H * fit, 1.0);
        result.picture = QRectF(kPictureLeft, kPictureTop, width, height);
        h = result.picture.bottom();
    }

    result.texts.append({page.description, kDescriptionPointSize,
                         QPoint(whole(0.35 * result.xRes), whole(h + kDescriptionGap))});
    return result;
}

} // namespace quillane
