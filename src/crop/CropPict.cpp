/*
 * Builds the crop window's labels, four coordinate fields and four buttons, registers the window
 * as the program-wide crop window, then fills the fields from the host's picture size and shows
 * the host's crop frame. View reads the fields through readWholeNumber and moves the frame to
 * them. OK hands the same four numbers to the host's crop effect and closes. Every way of closing
 * passes through closeEvent, which hides the frame, repaints the picture and clears CROP_FLG. The
 * window then deletes itself.
 */
#include "crop/CropPict.h"
#include "crop/WholeNumber.h"
#include "editing/CropFrame.h"
#include "editing/DisplayEffects.h"
#include "platform/core/Guard.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillane {

// createControls must run before FormCreate, because FormCreate writes into Edit1 to Edit4.
TCropPict1::TCropPict1(CropHost& host, QWidget* parent) : QWidget(parent), m_host(host) {
    setObjectName(QStringLiteral("CropPict1"));
    setWindowTitle(QStringLiteral("Form1"));
    // With this attribute, the close() in OK and Cancel also destroys the window, so no raw
    // pointer to it should outlive a close; the destructor takes care of CropPict1.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(382, 244);
    createControls();
    CropPict1 = this;
    FormCreate();
}

TCropPict1::~TCropPict1() {
    // The check stops an older window being destroyed from clearing a newer one that has since
    // taken CropPict1.
    if (CropPict1 == this)
        CropPict1 = nullptr;
}

void TCropPict1::createControls() {
    auto label = [this](const char* name, const char* text, QRect geometry, int pixels,
                        Qt::Alignment alignment) {
        auto* l = new QLabel(QLatin1String(text), this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(geometry);
        // Sizes are in the window's logical pixels; a wider system font shrinks until the
        // text fits its place rather than being cut off.
        QFont font = l->font();
        font.setPixelSize(pixels);
        // For example, a 13 px caption wider than its 163 px place is tried at 12 px, then 11 px,
        // and so on. It never goes below 8 px, even if the text still does not fit.
        while (pixels > 8 && QFontMetrics(font).horizontalAdvance(l->text()) > geometry.width())
            font.setPixelSize(--pixels);
        l->setFont(font);
        l->setAlignment(alignment | Qt::AlignVCenter);
        return l;
    };
    auto edit = [this](const char* name, int x, int y) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(x, y, 60, 22);
        return e;
    };
    auto button = [this](const char* name, const char* text, int x) {
        auto* b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 198, 65, 22);
        return b;
    };
    Label3 = label("Label3", "Crop Picture", QRect(51, 21, 301, 17), 15, Qt::AlignHCenter);
    Label1 = label("Label1", "Enter Left / Top Point:", QRect(3, 69, 163, 17), 13, Qt::AlignRight);
    Edit1 = edit("Edit1", 169, 69);
    Edit2 = edit("Edit2", 237, 69);
    Label2 =
        label("Label2", "Enter Bottom / Right Point:", QRect(0, 114, 166, 17), 13, Qt::AlignRight);
    Edit3 = edit("Edit3", 169, 109);
    Edit4 = edit("Edit4", 237, 109);
    // Two fields share each caption: a screen reader names each by its coordinate.
    Edit1->setAccessibleName(QStringLiteral("Left"));
    Edit2->setAccessibleName(QStringLiteral("Top"));
    Edit3->setAccessibleName(QStringLiteral("Right"));
    Edit4->setAccessibleName(QStringLiteral("Bottom"));
    OKBtn = button("OKBtn", "OK", 23);
    ViewBtn = button("ViewBtn", "View", 123);
    CancelBtn = button("CancelBtn", "Cancel", 213);
    HelpBtn = button("HelpBtn", "Help", 297);
    // Buttons first, then the fields from the last to the first, as designed.
    const QList<QWidget*> order{OKBtn, ViewBtn, CancelBtn, HelpBtn, Edit4, Edit3, Edit2, Edit1};
    // Starting at 1 links each neighbouring pair. The eight widgets give seven links, from OK to
    // View through to Edit2 to Edit1.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    Ui& ui = m_host.ui();
    connect(ViewBtn, &QPushButton::clicked, this, guarded(ui, this, [this] { ViewBtnClick(); }));
    connect(OKBtn, &QPushButton::clicked, this, guarded(ui, this, [this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this,
            guarded(ui, this, [this] { CancelBtnClick(); }));
    connect(HelpBtn, &QPushButton::clicked, this, guarded(ui, this, [this] { HelpBtnClick(); }));
}

void TCropPict1::FormCreate() {
    CROP_FLG = true;
    const QSize picture = m_host.pictureSize();
    const int W = picture.width();
    const int H = picture.height();
    Edit1->setText(QStringLiteral("0"));
    Edit2->setText(QStringLiteral("0"));
    // The right and bottom fields start at the full picture size, so a 640 x 480 picture shows 0,
    // 0, 640, 480. The frame itself starts 10 px inside each edge: place(10, 10, 620, 460).
    Edit3->setText(QString::number(W));
    Edit4->setText(QString::number(H));
    m_host.cropFrame().place(10, 10, W - 20, H - 20);
    m_host.cropFrame().show();
}

void TCropPict1::ViewBtnClick() {
    const int L = readWholeNumber(Edit1->text());
    const int T = readWholeNumber(Edit2->text());
    const int R = readWholeNumber(Edit3->text());
    const int B = readWholeNumber(Edit4->text());
    CropFrame& frame = m_host.cropFrame();
    // place takes a width and a height, so they are derived from the corners. Fields 20, 30, 220,
    // 130 give place(20, 30, 200, 100).
    frame.place(L, T, R - L, B - T);
    frame.show();
    frame.update();
}

void TCropPict1::OKBtnClick() {
    m_host.cropEffect().setEnabled(true);
    // Unlike the frame's place, setRect takes the two corner points as entered, not a width and
    // height.
    m_host.cropEffect().setRect(
        QPoint(readWholeNumber(Edit1->text()), readWholeNumber(Edit2->text())),
        QPoint(readWholeNumber(Edit3->text()), readWholeNumber(Edit4->text())));
    // close() reaches closeEvent, so the frame is hidden and CROP_FLG cleared here too.
    close();
}

void TCropPict1::CancelBtnClick() {
    close();
}

void TCropPict1::HelpBtnClick() {
    m_host.showCropHelp();
}

// Called only from closeEvent, so it runs once for each close, whichever button or window control
// caused it.
void TCropPict1::FormClose() {
    m_host.cropFrame().hide();
    m_host.repaintPicture();
    CROP_FLG = false;
}

void TCropPict1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept(); // released once the event is done (WA_DeleteOnClose)
}

} // namespace quillane
