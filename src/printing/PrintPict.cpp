#include "printing/PrintPict.h"
#include "platform/core/Guard.h"
#include "platform/core/InStrRev.h"
#include "platform/pictureio/ColourConversion.h"
#include "printing/PageComposition.h"
#include "printing/PageDrawing.h"
#include "printing/Printer.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>

namespace quillane {

namespace {

// Opaque pixels in a format that says so, sharing the picture's memory: the PDF writer then
// embeds only colours, without first converting the picture and measuring its transparency.
QImage opaqueView(const QImage& picture) {
    if (picture.format() != QImage::Format_ARGB32_Premultiplied &&
        picture.format() != QImage::Format_ARGB32)
        return picture;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return picture;
        }
    }
    return QImage(picture.constBits(), picture.width(), picture.height(), picture.bytesPerLine(),
                  QImage::Format_RGB32);
}

// A small copy for the window's preview, scaled to fit with its proportions kept.
QPixmap previewOf(const QImage& picture, QSize box, qreal pixelRatio) {
    const QSize target = (QSizeF(box) * pixelRatio).toSize();
    // A coarse step first, so that the smooth step does not walk through every pixel.
    QImage small = picture;
    if (picture.width() > 4 * target.width() && picture.height() > 4 * target.height())
        small = picture.scaled(target * 4, Qt::KeepAspectRatio, Qt::FastTransformation);
    QPixmap preview =
        QPixmap::fromImage(small.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    preview.setDevicePixelRatio(pixelRatio);
    return preview;
}

} // namespace

TPrint1::TPrint1(PrintHost& host, QWidget* parent) : QDialog(parent), m_host(host) {
    setObjectName(QStringLiteral("Print1"));
    setWindowTitle(QStringLiteral("Print Picture"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(317, 355);
    createControls();
    Print1 = this;
    try {
        FormCreate();
    } catch (...) {
        // No half-made window: the next Print creates a fresh one.
        PRINT_FLG = false;
        Print1 = nullptr;
        throw;
    }
}

TPrint1::~TPrint1() {
    if (Print1 == this)
        Print1 = nullptr;
}

void TPrint1::createControls() {
    auto label = [this](const char* name, const char* text, QRect geometry) {
        auto* l = new QLabel(QLatin1String(text), this);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(geometry);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        return l;
    };
    auto edit = [this](const char* name, int y) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(36, y, 257, 32);
        QFont font = e->font();
        font.setPixelSize(16);
        e->setFont(font);
        return e;
    };
    auto button = [this](const char* name, const char* text, int x) {
        auto* b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(x, 325, 65, 22);
        b->setAutoDefault(false); // Enter in a field does not print
        return b;
    };
    Label1 = label("Label1", "Print Picture with Title and Description", QRect(42, 4, 241, 39));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(40, 46, 247, 127);
    Image1->setAlignment(Qt::AlignCenter);
    Label2 = label("Label2", "Enter Picture TItle", QRect(34, 186, 259, 15));
    Edit1 = edit("Edit1", 212);
    Label3 = label("Label3", "Enter Picture Description", QRect(34, 250, 259, 15));
    Edit2 = edit("Edit2", 272);
    Label2->setBuddy(Edit1); // a screen reader names each field by its caption
    Label3->setBuddy(Edit2);
    OKBtn = button("OKBtn", "OK", 20);
    CancelBtn = button("CancelBtn", "Cancel", 126);
    HelpBtn = button("HelpBtn", "Help", 234);

    Ui& ui = m_host.ui();
    connect(OKBtn, &QPushButton::clicked, this, guarded(ui, this, [this] { OKBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this,
            guarded(ui, this, [this] { CancelBtnClick(); }));
    connect(HelpBtn, &QPushButton::clicked, this, guarded(ui, this, [this] { HelpBtnClick(); }));
}

void TPrint1::FormCreate() {
    PRINT_FLG = true;
    const QString path = m_host.picturePath();
    const int p = InStrRev(path, QDir::separator());
    const QString title = p >= 1 ? path.mid(p) : path;
    // The page and its preview are drawn in sRGB, whatever profile the file carries.
    m_picture = convertedToSrgb(m_host.readPictureFile(path));
    m_printPicture = opaqueView(m_picture);
    Image1->setPixmap(previewOf(m_picture, Image1->size(), devicePixelRatioF()));
    Edit1->setText(title);
    Edit2->setText(path);
    move(m_host.mainWindowPosition());
}

void TPrint1::OKBtnClick() {
    PageX = 8.3;
    PageY = 10.8;
    PAGENO = 1;
    PrintPicture();
}

// One whole job of one page; a failure abandons the document, so nothing half-drawn is sent.
void TPrint1::PrintPicture() {
    const std::unique_ptr<PrintDocument> document = m_host.printer().begin(Edit1->text());
    const QDateTime now = QDateTime::currentDateTime();
    PageContent content;
    content.picture = m_printPicture.size();
    content.printable = document->printableSize();
    content.title = Edit1->text();
    content.description = Edit2->text();
    content.date = QLocale().toString(now.date(), QLocale::ShortFormat);
    content.time = QLocale().toString(now.time(), QLocale::LongFormat);
    content.pageNumber = PAGENO;
    content.pageX = PageX;
    content.pageY = PageY;
    const PageComposition page = composePage(content, textSizerFor(document->painter().device()));
    WkXRes = page.xRes;
    WkYRes = page.yRes;
    WkTxtWidth = page.titleWidth;
    ++PAGENO;
    drawPage(document->painter(), page, m_printPicture);
    document->finish();
}

void TPrint1::CancelBtnClick() {
    close();
}

void TPrint1::HelpBtnClick() {
    m_host.showPrintHelp();
}

void TPrint1::FormClose() {
    PRINT_FLG = false;
}

void TPrint1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept(); // released once the event is done (WA_DeleteOnClose)
}

// Escape and reject() end a dialog without a close event: the flag must follow every way out.
void TPrint1::done(int result) {
    FormClose();
    QDialog::done(result);
}

} // namespace quillane
