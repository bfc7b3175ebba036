#include "options/SetOptions.h"

#include "options/PairedDevices.h"
#include "options/StyleNames.h"
#include "platform/core/Guard.h"
#include "platform/pictureio/PictureFormats.h"
#include "platform/style/DeferredPage.h"
#include "platform/style/DesignedTabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <cmath>

namespace quillane {

namespace {

constexpr int kTabHeight = 25;

QPushButton* makeButton(const char* name, const char* text, QRect geometry, QWidget* parent) {
    auto* button = new QPushButton(QLatin1String(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

QLabel* makeLabel(const char* name, const char* text, QRect geometry, Qt::Alignment alignment,
                  QWidget* parent, bool underlined = false) {
    auto* label = new QLabel(QLatin1String(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setAlignment(alignment | Qt::AlignVCenter);
    if (underlined) {
        QFont font = label->font();
        font.setUnderline(true);
        label->setFont(font);
    }
    return label;
}

QLineEdit* makeEdit(const char* name, QRect geometry, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    return edit;
}

// The formats of the quality rows, top to bottom.
struct QualityFormat {
    const char* name; // object names start with it
    const char* label;
    FormatQuality SaveQualities::*member;
};
constexpr QualityFormat kQualityFormats[] = {
    {"Webp", "WebP:", &SaveQualities::webp},
    {"Avif", "AVIF:", &SaveQualities::avif},
    {"Jxl", "JPEG XL:", &SaveQualities::jxl},
};

} // namespace

template <class Sender, class Signal, class Handler>
void TSetOptn1::on(Sender* sender, Signal signal, Handler handler) {
    connect(sender, signal, this, guarded(m_host.ui(), this, handler));
}

TSetOptn1::TSetOptn1(OptionsHost& host, QWidget* parent) : QDialog(parent), m_host(host) {
    setObjectName(QStringLiteral("SetOptn1"));
    setWindowTitle(QStringLiteral("Quillane Options"));
    // Modal to the main window only: an application-modal window would block the help
    // window that its Help button opens.
    setWindowModality(Qt::WindowModal);
    createControls();
    resize(320, 480);
    connectHandlers();
    FormCreate();
    SetOptn1 = this;
}

TSetOptn1::~TSetOptn1() {
    if (SetOptn1 == this) {
        SetOptn1 = nullptr;
        OPTIONS_FLG = false;
    }
}

void TSetOptn1::createControls() {
    TabControl1 = new DesignedTabWidget(kTabHeight, {104, 68}, this);
    TabControl1->setAccessibleName(QStringLiteral("Option pages"));
    TabControl1->setTabPosition(QTabWidget::South);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    createStylesTab();
    createOptionsTab();
    TabControl1->setCurrentIndex(0);

    OKBtn = makeButton("OKBtn", "OK", {22, 450, 65, 22}, this);
    CancelBtn = makeButton("CancelBtn", "Cancel", {128, 450, 65, 22}, this);
    HelpBtn = makeButton("HelpBtn", "Help", {234, 450, 65, 22}, this);
    OKBtn->setAutoDefault(false);
    CancelBtn->setAutoDefault(false);
    HelpBtn->setAutoDefault(false);
    setTabOrder(OKBtn, CancelBtn);
    setTabOrder(CancelBtn, HelpBtn);
}

void TSetOptn1::createStylesTab() {
    TabItem1 = new QWidget;
    TabItem1->setObjectName(QStringLiteral("TabItem1"));
    ListBox1 = new QListWidget(TabItem1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setFrameShape(QFrame::NoFrame);
    // One line of text each: a new style then measures one item, not all 25.
    ListBox1->setUniformItemSizes(true);
    ListBox1->setAccessibleName(QStringLiteral("Window Styles"));
    ListBox1->addItems(styleNames());
    auto* fill = new QHBoxLayout(TabItem1);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(ListBox1);
    TabControl1->addTab(TabItem1, QStringLiteral("Window Styles"));
}

void TSetOptn1::createOptionsTab() {
    TabItem2 = new QWidget;
    TabItem2->setObjectName(QStringLiteral("TabItem2"));
    // The page's controls join the window when the page is first shown: until then a style
    // preview has no need to polish them.
    auto* controls = new QWidget;
    const Qt::Alignment centre = Qt::AlignHCenter;
    Label3 = makeLabel("Label3", "Startup Picture:", {10, 56, 115, 25}, Qt::AlignRight, controls);
    Edit1 = makeEdit("Edit1", {130, 58, 161, 22}, controls);
    Edit1->installEventFilter(this);
    Label5 = makeLabel("Label5", "Double Click Startup Picture Field to Locate.", {8, 86, 309, 15},
                       centre, controls);
    Label9 = makeLabel("Label9", "Connect to Mobile Device for Photo Transfer", {26, 128, 265, 23},
                       centre, controls, true);
    CMBUSERS = new QComboBox(controls);
    CMBUSERS->setObjectName(QStringLiteral("CMBUSERS"));
    CMBUSERS->setGeometry(34, 150, 172, 22);
    // The link's peer list, and the peer chosen here is the one it sends to.
    PeerList& peers = m_host.peerList();
    CMBUSERS->setModel(&peers);
    CMBUSERS->setCurrentIndex(peers.currentIndex());
    connect(CMBUSERS, &QComboBox::currentIndexChanged, &peers, &PeerList::setCurrentIndex);
    connect(&peers, &PeerList::currentIndexChanged, CMBUSERS, &QComboBox::setCurrentIndex);
    ConnectBtn = makeButton("ConnectBtn", "Connect", {223, 150, 65, 22}, controls);
    ConnectBtn->setAutoDefault(false);
    Label11 = makeLabel("Label11", "Enter User Name Visible to other Users", {24, 176, 265, 23},
                        centre, controls, true);
    Edit2 = makeEdit("Edit2", {34, 198, 247, 22}, controls);
    // Who this device is to its peers, and the peers it trusts: at the foot of the page,
    // clear of the designed fields and the settings below them.
    PairedBtn = makeButton("PairedBtn", "Paired Devices...", {34, 388, 120, 22}, controls);
    PairedBtn->setAutoDefault(false);
    // A screen reader names each field by its caption.
    Label3->setBuddy(Edit1);
    Label9->setBuddy(CMBUSERS);
    Label11->setBuddy(Edit2);
    // Labels 9 and 11 sit over the rows below them as designed: keep the fields on top.
    CMBUSERS->raise();
    ConnectBtn->raise();
    Edit2->raise();
    // Tab leads from the tab bar through the fields, then on to OK, Cancel and Help.
    new DeferredPage(TabItem2, controls, TabControl1->tabBar(),
                     QList<QWidget*>{Edit1, ConnectBtn, Edit2, CMBUSERS} +
                         createQualityRows(controls) + createSlideshowRow(controls) +
                         QList<QWidget*>{PairedBtn});
    TabControl1->addTab(TabItem2, QStringLiteral("Options"));
}

// Below the designed fields: one row per format, its lossy quality and a lossless choice that
// makes the quality moot (and greys it).
QList<QWidget*> TSetOptn1::createQualityRows(QWidget* controls) {
    qualityTitle = makeLabel("qualityTitle", "Quality of Saved Pictures", {24, 236, 265, 23},
                             Qt::AlignHCenter, controls, true);
    QList<QWidget*> tabStops;
    int y = 262;
    for (std::size_t row = 0; row < std::size(kQualityFormats); ++row, y += 28) {
        const QualityFormat& format = kQualityFormats[row];
        const QString name = QLatin1String(format.name);
        const QString shown = QString::fromLatin1(format.label).chopped(1);
        QualityRow& controlsOf = qualityRows[row];
        controlsOf.label = makeLabel("", format.label, {10, y, 90, 22}, Qt::AlignRight, controls);
        controlsOf.label->setObjectName(name + QStringLiteral("QualityLabel"));
        controlsOf.quality = new QSpinBox(controls);
        controlsOf.quality->setObjectName(name + QStringLiteral("Quality"));
        controlsOf.quality->setGeometry(106, y, 64, 22);
        controlsOf.quality->setRange(kMinimumSaveQuality, kMaximumLossyQuality);
        controlsOf.quality->setAccessibleName(shown + QStringLiteral(" quality"));
        controlsOf.quality->setToolTip(
            QStringLiteral("1: smallest file; 99: closest to the picture"));
        controlsOf.label->setBuddy(controlsOf.quality);
        controlsOf.lossless = new QCheckBox(QStringLiteral("Lossless"), controls);
        controlsOf.lossless->setObjectName(name + QStringLiteral("Lossless"));
        controlsOf.lossless->setGeometry(186, y, 100, 22);
        controlsOf.lossless->setAccessibleName(shown + QStringLiteral(" lossless"));
        connect(controlsOf.lossless, &QCheckBox::toggled, controlsOf.quality,
                &QWidget::setDisabled);
        tabStops << controlsOf.quality << controlsOf.lossless;
    }
    return tabStops;
}

// Under the quality rows and in their manner: the slideshow's seconds per picture, and whether
// it starts again after the last picture.
QList<QWidget*> TSetOptn1::createSlideshowRow(QWidget* controls) {
    const int y = 262 + 28 * int(std::size(kQualityFormats));
    slideshowLabel =
        makeLabel("slideshowLabel", "Slideshow:", {10, y, 90, 22}, Qt::AlignRight, controls);
    slideshowSeconds = new QSpinBox(controls);
    slideshowSeconds->setObjectName(QStringLiteral("slideshowSeconds"));
    slideshowSeconds->setGeometry(106, y, 64, 22);
    slideshowSeconds->setRange(SlideshowSettings::kMinSeconds, SlideshowSettings::kMaxSeconds);
    slideshowSeconds->setSuffix(QStringLiteral(" s"));
    slideshowSeconds->setAccessibleName(QStringLiteral("Slideshow seconds per picture"));
    slideshowSeconds->setToolTip(QStringLiteral("Seconds each picture is shown (F5 starts)"));
    slideshowLabel->setBuddy(slideshowSeconds);
    slideshowWraps = new QCheckBox(QStringLiteral("Repeat"), controls);
    slideshowWraps->setObjectName(QStringLiteral("slideshowWraps"));
    slideshowWraps->setGeometry(186, y, 100, 22);
    slideshowWraps->setAccessibleName(
        QStringLiteral("Slideshow starts again after the last picture"));
    return {slideshowSeconds, slideshowWraps};
}

void TSetOptn1::connectHandlers() {
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        runGuarded(m_host.ui(), this, [this, item] { ListBox1ItemClick(item); });
    });
    on(ConnectBtn, &QPushButton::clicked, [this] { ConnectBtnClick(); });
    on(PairedBtn, &QPushButton::clicked, [this] { PairedBtnClick(); });
    on(OKBtn, &QPushButton::clicked, [this] { OKBtnClick(); });
    on(CancelBtn, &QPushButton::clicked, [this] { CancelBtnClick(); });
    on(HelpBtn, &QPushButton::clicked, [this] { HelpBtnClick(); });
}

void TSetOptn1::FormCreate() {
    OPTIONS_FLG = true;
    // The main window still has its designed place: this one is fixed for the whole run.
    move(m_host.mainWindowPosition() + QPoint(0, 150));
    ListBox1->setCurrentRow(0);
}

void TSetOptn1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // An opening, not the window system restoring a minimised window with edits in it.
    if (!event->spontaneous())
        runGuarded(m_host.ui(), this, [this] { FormShow(); });
}

void TSetOptn1::FormShow() {
    Edit1->setText(m_host.options().STARTUP_PICTURE);
    Edit2->setText(m_host.options().LOCAL_USER);
    for (std::size_t row = 0; row < std::size(kQualityFormats); ++row) {
        const FormatQuality& stored = m_host.options().SAVE_QUALITY.*kQualityFormats[row].member;
        qualityRows[row].quality->setValue(stored.quality);
        qualityRows[row].lossless->setChecked(stored.lossless);
    }
    slideshowSeconds->setValue(m_host.options().slideshow.seconds);
    slideshowWraps->setChecked(m_host.options().slideshow.wraps);
}

void TSetOptn1::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    TabControl1->setGeometry(0, 0, width(), 440);
    FormResize();
}

void TSetOptn1::FormResize() {
    const int W = frameGeometry().width();
    Edit1->resize(W - 190, Edit1->height());
    HelpBtn->move(W - HelpBtn->width() - 30, HelpBtn->y());
    // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
    CancelBtn->move(int(std::nearbyint(W / 2.0)) - int(std::nearbyint(HelpBtn->width() / 2.0)),
                    CancelBtn->y());
}

void TSetOptn1::ListBox1ItemClick(QListWidgetItem* Item) {
    // A preview: a file that is missing or no usable style changes nothing.
    m_host.applyStyle(m_host.stylePath() + Item->text());
}

void TSetOptn1::Edit1DblClick() {
    OpenDialog1.filter = pictureDialogFilter(PictureDialog::Open);
    if (m_host.ui().runOpenDialog(this, OpenDialog1))
        Edit1->setText(OpenDialog1.fileName);
}

void TSetOptn1::ConnectBtnClick() {
    m_host.connectLink();
}

void TSetOptn1::PairedBtnClick() {
    if (!m_paired)
        m_paired =
            new PairedDevices(m_host.ownFingerprint(), m_host.pinnedPeers(), m_host.ui(), this);
    m_paired->show();
    m_paired->raise();
}

void TSetOptn1::OKBtnClick() {
    StoredOptions& state = m_host.options();
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (TabControl1->currentWidget() == TabItem1 && !selected.isEmpty()) {
        const QString name = selected.first()->text();
        m_host.applyStyle(m_host.stylePath() + name);
        state.STYLE_NAME = name;
    }
    state.VGRIDLINES_FLG = false;
    state.HGRIDLINES_FLG = false;
    state.LOCAL_USER = Edit2->text();
    state.STARTUP_PICTURE = Edit1->text();
    for (std::size_t row = 0; row < std::size(kQualityFormats); ++row)
        state.SAVE_QUALITY.*kQualityFormats[row].member = {qualityRows[row].quality->value(),
                                                           qualityRows[row].lossless->isChecked()};
    state.slideshow.seconds = slideshowSeconds->value();
    state.slideshow.wraps = slideshowWraps->isChecked();
    m_host.SetOptions();
    m_host.UpDateOptionsFile();
    close();
}

void TSetOptn1::CancelBtnClick() {
    close();
}

void TSetOptn1::HelpBtnClick() {
    m_host.showOptionsHelp();
}

bool TSetOptn1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick)
        runGuarded(m_host.ui(), this, [this] { Edit1DblClick(); });
    return QDialog::eventFilter(watched, event);
}

} // namespace quillane
