#pragma once

#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVector>
#include <functional>

namespace quillane {

// What goes on the printed page. Sizes and positions are in printer pixels of the printable
// area, whose top-left corner is (0, 0).
struct PageContent {
    QSize picture;   // the picture's size in its own pixels
    QSize printable; // the printable area in printer pixels
    QString title;
    QString description;
    QString date; // already formatted in the user's short date format
    QString time; // already formatted in the user's long time format
    int pageNumber = 1;
    double pageX = 8.3;  // nominal printable width in inches
    double pageY = 10.8; // nominal printable height in inches
};

// One text on the page: drawn with its top-left corner at `position`, in `pointSize`.
struct PlacedText {
    QString text;
    int pointSize = 0;
    QPoint position;
    bool operator==(const PlacedText&) const = default;
};

// Where everything goes. Texts in drawing order: "Date", the date, "Time", the time,
// "Page No", the page number, the title, the description.
struct PageComposition {
    QVector<PlacedText> texts;
    QRectF picture;  // destination of the whole picture, never empty nor mirrored
    double xRes = 0; // printer pixels per nominal inch across
    double yRes = 0; // and down
    double titleWidth = 0;
};

// The size of a text in a font of the given point size, as the target device measures it.
using TextSizer = std::function<QSizeF(const QString& text, int pointSize)>;

inline constexpr int kHeaderPointSize = 10;
inline constexpr int kTitlePointSize = 16;
inline constexpr int kDescriptionPointSize = 15;

// The nearest whole number, a half going to the even neighbour.
int whole(double value);

// Lays out the page: the header (date, time, page number) and the centred title at the top,
// the picture scaled to the printable area from (50, 500) to its scaled size, and the
// description 350 printer pixels below the picture. Where that layout would lose something,
// it is mended: a picture so tall that the description's line would fall off the page is
// scaled down just enough for the line to fit, and a scaled picture too small for that
// rectangle (under 500 high or 50 wide, which would print it mirrored or not at all) is drawn
// at (50, 500) with its proportions kept instead, the description 350 pixels below it.
PageComposition composePage(const PageContent& page, const TextSizer& sizeOf);

} // namespace quillane
