#include "app/QuillaneMain.h"
#include "app/SplitterBar.h"
#include "catalogue/CatalogueController.h"
#include "crop/CropPict.h"
#include "desktop/DesktopInput.h"
#include "help/HelpWin.h"
#include "options/SetOptions.h"
#include "platform/core/FacilityError.h"
#include "platform/core/Guard.h"
#include "platform/core/InStrRev.h"
#include "platform/core/SingleWindow.h"
#include "platform/core/TextTrim.h"
#include "platform/pictureio/PictureFormats.h"
#include "platform/pictureio/PictureWriter.h"
#include "platform/pictureio/SaveDialog.h"
#include "platform/style/DeferredPage.h"
#include "platform/style/DesignedTabs.h"
#include "platform/style/ShippedStyles.h"
#include "platform/style/StyleManager.h"
#include "printing/PrintPict.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QShortcut>
#include <QShowEvent>
#include <QStyle>
#include <QTabBar>
#include <QWindow>
#include <cmath>

namespace quillane {

namespace {

QPushButton* makeButton(const QString& name, const QString& text, QRect geometry, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setFocusPolicy(Qt::StrongFocus); // a click takes the focus, committing a slider
    return button;
}

// Tab order is given per parent as a list sorted by the designed tab position.
void chainTabOrder(const QList<QWidget*>& widgets) {
    for (qsizetype i = 1; i < widgets.size(); ++i)
        QWidget::setTabOrder(widgets[i - 1], widgets[i]);
}

} // namespace

template <class Sender, class Signal, class Handler>
void TMain1::on(Sender* sender, Signal signal, Handler handler) {
    connect(sender, signal, this, guarded(m_ui, this, handler));
}

TMain1::TMain1(Ui& ui, const QStringList& arguments)
    : m_ui(ui), m_random(QRandomGenerator::securelySeeded()) {
    setObjectName(QStringLiteral("Main1"));
    setWindowTitle(QStringLiteral("Quillane"));
    createControls();
    m_deviceLink = std::make_unique<DeviceLink>(*this, m_ui, this);
    resize(781, 500);
    move(0, 0);
    FormCreate(arguments);
    connectHandlers();
    m_desktop = new DesktopInput(*this, m_ui, this, ScrollBox1);
    Main1 = this;
}

TMain1::~TMain1() {
    if (Main1 == this)
        Main1 = nullptr;
}

// ---- Start-up, state and close ----

void TMain1::FormCreate(const QStringList& arguments) {
    STARTUP_PICTURE.clear();
    PRINT_FLG = CROP_FLG = FRMOPTIONS_FLG = FRMPRINT_FLG = FRMCROP_FLG = false;
    ROOTPATH = QDir::currentPath();
    LOCAL_USER.clear();
    WKIMG_COUNT = 0;
    WKIMAGE_PATH.clear();
    FILE_DELIM = QDir::separator();
    FILE_DELIM2 = QDir::separator();
    STYLE_PATH = ROOTPATH + FILE_DELIM + QStringLiteral("Styles") + FILE_DELIM;
    for (const QString& folder : {QStringLiteral("Styles"), QStringLiteral("Bmps")}) {
        const QString path = ROOTPATH + FILE_DELIM + folder;
        if (!QDir(path).exists() && !QDir().mkdir(path))
            throw FacilityError(QStringLiteral("Cannot create directory %1.").arg(path));
    }
    installMissingStyles(STYLE_PATH);
    PARM_FILE.clear();
    for (const QString& argument : arguments)
        PARM_FILE = argument;
    WKCONNECTED = false;
}

void TMain1::FormShow() {
    // 1. Defaults, 2. stored options, 3. the link profile's name, 4. the link, 5. style and
    // start-up picture, 6./7. the catalogue, 8. the save dialog's folder.
    STYLE_NAME = QStringLiteral("Air.Style");
    WINLEFT = 50;
    WINTOP = 50;
    WINHEIGHT = 590;
    WINWIDTH = 520;
    HGRIDLINES_FLG = true;
    VGRIDLINES_FLG = true;
    OpenOptions();
    m_deviceLink->TetheringAppProfile1.setText(profileText(LOCAL_USER, int(m_random.bounded(150))));
    m_deviceLink->TethMangr1.setEnabled(true);
    m_deviceLink->TetheringAppProfile1.setEnabled(true);
    FindList();
    SetOptions();
    OpenFavorites();
    OpenHistory();
    HLDPATH2.clear();
}

void TMain1::FormClose() {
    const QRect frame = outerGeometry();
    WINLEFT = frame.x();
    WINTOP = frame.y();
    WINHEIGHT = frame.height();
    WINWIDTH = frame.width();
    if (QFile::exists(optionsFilePath()))
        UpDatePositions();
}

QString TMain1::optionsFilePath() const {
    return ROOTPATH + FILE_DELIM + QStringLiteral("Options.cds");
}

void TMain1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    // The frame is known by the time the window is first exposed (it is framed before it is
    // mapped), but no move or resize tells the widget about it.
    if (QWindow* window = windowHandle())
        window->installEventFilter(this);
    runGuarded(m_ui, this, [this] { FormShow(); });
}

void TMain1::closeEvent(QCloseEvent* event) {
    m_outerPlacement.reset();
    runGuarded(m_ui, this, [this] { FormClose(); });
    event->accept();
    emit closed();
}

// ---- Options store, catalogue and link: their subsystems fill these in ----

// The options store is in MainOptions.cpp, the catalogue in catalogue/MainCatalogue.cpp.
void TMain1::FindList() {
    m_deviceLink->FindList();
}

void TMain1::SendPictBtnClick() {
    m_deviceLink->SendPictBtnClick();
}

QImage TMain1::workingPicture() const {
    return m_session.working().Bitmap();
}

void TMain1::showReceivedPicture(const QImage& picture) {
    m_session.replaceWorking(picture);
}

void TMain1::setSendEnabled(bool enabled) {
    SendPictBtn->setEnabled(enabled);
}

QComboBox* TMain1::peerList() {
    if (SetOptn1)
        return SetOptn1->CMBUSERS;
    if (!m_peerList) {
        m_peerList = new QComboBox(this);
        m_peerList->setObjectName(QStringLiteral("CMBUSERS"));
        m_peerList->hide();
    }
    return m_peerList;
}

// ---- Layout ----

void TMain1::createControls() {
    createToolBar();
    Splitter1 = new SplitterBar(Qt::Vertical, +1, &m_toolBarHeight, 20, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    createSidePanel();
    Splitter2 = new SplitterBar(Qt::Horizontal, -1, &m_sidePanelWidth, 20, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    createTabs();
    Splitter3 = new SplitterBar(Qt::Vertical, -1, &m_tabHeight, 20, this);
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    createPictureView();
    createPopupMenu();
    CameraCmpnt1 = new CameraComponent(this);
    m_camera = std::make_unique<CameraCapture>(*this, *CameraBtn, *CameraCmpnt1);
    for (SplitterBar* splitter : {Splitter1, Splitter2, Splitter3})
        connect(splitter, &SplitterBar::moved, this, &TMain1::layoutRegions);
}

void TMain1::createToolBar() {
    ToolBar2 = new QWidget(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    auto button = [this](const char* name, const char* text, int x, int width) {
        return makeButton(QLatin1String(name), QLatin1String(text), QRect(x, 8, width, 22),
                          ToolBar2);
    };
    OpenBtn = button("OpenBtn", "Open", 4, 65);
    UndoBtn = button("UndoBtn", "Undo", 77, 65);
    SaveBtn = button("SaveBtn", "Save", 140, 65);
    FavoritesBtn = button("FavoritesBtn", "Favorites", 210, 80);
    PrintBtn = button("PrintBtn", "Print", 296, 65);
    MenuBtn = button("MenuBtn", "Menu", 368, 56);
    SendPictBtn = button("SendPictBtn", "Send", 430, 45);
    CameraBtn = button("CameraBtn", "Camera", 482, 65);
    OptionsBtn = button("OptionsBtn", "Options", 615, 80);
    HelpBtn = button("HelpBtn", "Help", 709, 65);
    SendPictBtn->setEnabled(false); // until a peer is found
    // Save overlaps Undo by two pixels; keep Save drawn on top as designed.
    SaveBtn->raise();
    chainTabOrder({OpenBtn, SaveBtn, HelpBtn, FavoritesBtn, OptionsBtn, SendPictBtn, CameraBtn,
                   PrintBtn, UndoBtn, MenuBtn});
}

void TMain1::createSidePanel() {
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto slider = [this]<class Slider = FloatSlider>(const char* name, float min, float max,
                                                     float value, int y) {
        auto* s = new Slider(min, max, value, ToolBar1);
        s->setObjectName(QLatin1String(name));
        s->setGeometry(6, y, 110, 19);
        return s;
    };
    auto label = [this](const char* name, const char* text, int x, int y) {
        auto* l = new QLabel(QLatin1String(text), ToolBar1);
        l->setObjectName(QLatin1String(name));
        l->setGeometry(x, y, 110, 19);
        l->setAlignment(Qt::AlignCenter);
        return l;
    };
    TrackBar1 = slider("TrackBar1", 0, 2, 1, 10);
    Label1 = label("Label1", "Contrast", 4, 26);
    TrackBar2 = slider("TrackBar2", -1, 1, 0, 48);
    Label2 = label("Label2", "Brightness", 8, 62);
    HueTrackBar1 = slider.operator()<HueSlider>("HueTrackBar1", -1, 1, 0, 88);
    Label3 = label("Label3", "Hue", 6, 102);
    TrackBar3 = slider("TrackBar3", 0.01f, 10, 1, 124);
    Label4 = label("Label4", "Blur", 8, 140);
    TrackBar4 = slider("TrackBar4", 0, 360, 1, 164);
    Label5 = label("Label5", "Rotate", 6, 178);
    // A screen reader names each slider by its caption.
    Label1->setBuddy(TrackBar1);
    Label2->setBuddy(TrackBar2);
    Label3->setBuddy(HueTrackBar1);
    Label4->setBuddy(TrackBar3);
    Label5->setBuddy(TrackBar4);
    auto button = [this](const char* name, const char* text, int y) {
        return makeButton(QLatin1String(name), QLatin1String(text), QRect(20, y, 80, 22), ToolBar1);
    };
    CropBtn = button("CropBtn", "Crop", 204);
    FlipBtn = button("FlipBtn", "Flip", 230);
    InvertBtn = button("InvertBtn", "Invert", 256);
    MonoBtn = button("MonoBtn", "Mono", 282);
    chainTabOrder({TrackBar1, TrackBar2, HueTrackBar1, TrackBar3, FlipBtn, InvertBtn, CropBtn,
                   TrackBar4, MonoBtn});
}

void TMain1::createTabs() {
    TabControl1 = new DesignedTabWidget(27, {72, 78, 67}, this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setTabPosition(QTabWidget::North);
    TabControl1->setDocumentMode(true); // no frame: the 100-high thumbnails need every pixel
    TabControl1->setAccessibleName(QStringLiteral("Picture lists"));
    TabItem1 = new QWidget;
    TabItem1->setObjectName(QStringLiteral("TabItem1"));
    ListBox1 = new ThumbnailStrip(TabItem1);
    auto fill = [](QWidget* tab, QWidget* content) {
        content->setParent(tab);
        auto* layout = new QHBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(content);
    };
    fill(TabItem1, ListBox1);
    auto grid = [](const char* name, const char* accessibleName) {
        auto* view = new QTableView;
        view->setObjectName(QLatin1String(name));
        view->setAccessibleName(QLatin1String(accessibleName));
        view->setFocusPolicy(Qt::StrongFocus);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->setTabKeyNavigation(true);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->horizontalHeader()->setDefaultSectionSize(120);
        view->horizontalHeader()->setSectionsMovable(true);
        view->horizontalHeader()->setSectionsClickable(true);
        view->verticalHeader()->setDefaultSectionSize(21);
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // One column per field and no row numbers: sizing a numbered header for a long
        // history would also measure its labels at every reset.
        view->verticalHeader()->hide();
        view->setShowGrid(true);
        return view;
    };
    // The grids join their tabs when first shown: until then a change of the window style
    // has no need to polish them. Tab then leads from the tab bar into the grid.
    auto deferredGrid = [this, &grid](const char* page, const char* name,
                                      const char* accessibleName, QTableView*& view) {
        auto* tab = new QWidget;
        tab->setObjectName(QLatin1String(page));
        view = grid(name, accessibleName);
        new DeferredPage(tab, view, TabControl1->tabBar(), {view});
        return tab;
    };
    TabItem2 = deferredGrid("TabItem2", "Grid1", "Favorites", Grid1);
    TabItem3 = deferredGrid("TabItem3", "Grid2", "History", Grid2);
    TabControl1->addTab(TabItem1, QStringLiteral("Pictures"));
    TabControl1->addTab(TabItem2, QStringLiteral("Favorites"));
    TabControl1->addTab(TabItem3, QStringLiteral("History"));
    TabControl1->setCurrentIndex(0);
}

void TMain1::createPictureView() {
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::StyledPanel);
    ScrollBox1->setAlignment(Qt::AlignCenter);
    ScrollBox1->setWidgetResizable(false);
    // Reachable with Tab to scroll by keys, but a click or double-click on the picture must
    // not take the focus from a slider, which would commit it.
    ScrollBox1->setFocusPolicy(Qt::TabFocus);
    ScrollBox1->setAccessibleName(QStringLiteral("Picture"));
    Image1 = new PictureControl;
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setDesignSize(QSize(652, 315));
    ScrollBox1->setWidget(Image1);

    ContrastEffect1 = new ContrastEffect(Image1);
    ContrastEffect1->setEnabled(false);
    HueAdjustEffect1 = new HueAdjustEffect(Image1);
    BlurEffect1 = new BlurEffect(Image1);
    CropEffect1 = new CropEffect(Image1);
    MonochromeEffect1 = new MonochromeEffect(Image1);
    InvertEffect1 = new InvertEffect(Image1);
    Image1->setEffects({ContrastEffect1, HueAdjustEffect1, BlurEffect1, CropEffect1,
                        MonochromeEffect1, InvertEffect1});
    Rectangle1 = new CropFrame(Image1);
    Rectangle1->setObjectName(QStringLiteral("Rectangle1"));
    Rectangle1->place(142, 172, 208, 73);
    Rectangle1->hide();
    m_session.setView(Image1);
}

void TMain1::createPopupMenu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        QAction* action = PopupMenu1->addAction(text);
        action->setObjectName(QLatin1String(name));
        if (icon != QStyle::SP_CustomBase)
            action->setIcon(style()->standardIcon(icon));
        return action;
    };
    const auto none = QStyle::SP_CustomBase;
    mnuEditDesc =
        item("mnuEditDesc", QStringLiteral("Edit Description"), QStyle::SP_FileDialogDetailedView);
    MenuItem5 = item("MenuItem5", QString(20, u'-'), none);
    MnuDelete = item("MnuDelete", QStringLiteral("Delete"), QStyle::SP_TrashIcon);
    mnuDelAll = item("mnuDelAll", QStringLiteral("Delete All"), QStyle::SP_DialogDiscardButton);
    MenuItem1 = item("MenuItem1", QString(12, u'-'), none);
    MenuItem2 = item("MenuItem2", QStringLiteral("Sort by Name"), QStyle::SP_ArrowDown);
    MenuItem3 = item("MenuItem3", QStringLiteral("Sort by Date"), QStyle::SP_FileDialogInfoView);
    MenuItem4 = item("MenuItem4", QString(17, u'-'), none);
    Help = item("Help", QStringLiteral("Help"), QStyle::SP_DialogHelpButton);
}

void TMain1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRegions();
    runGuarded(m_ui, this, [this] { FormResize(); });
}

// Docks the regions as designed: tool bar and splitter at the top, tabs and splitter at the
// bottom, side panel and splitter on the right, the picture view in the rest.
void TMain1::layoutRegions() {
    const int w = width();
    const int h = height();
    ToolBar2->setGeometry(0, 0, w, m_toolBarHeight);
    Splitter1->setGeometry(0, m_toolBarHeight, w, 5);
    const int top = m_toolBarHeight + 5;
    TabControl1->setGeometry(0, h - m_tabHeight, w, m_tabHeight);
    Splitter3->setGeometry(0, h - m_tabHeight - 11, w, 11);
    const int middle = std::max(0, h - m_tabHeight - 11 - top);
    ToolBar1->setGeometry(w - m_sidePanelWidth, top, m_sidePanelWidth, middle);
    Splitter2->setGeometry(w - m_sidePanelWidth - 5, top, 5, middle);
    ScrollBox1->setGeometry(0, top, std::max(0, w - m_sidePanelWidth - 5), middle);
}

// QWidget keeps the frame it saw last and can miss one that arrived after the window was
// mapped; the platform window always knows the frame of now.
QRect TMain1::outerGeometry() const {
    if (const QWindow* window = windowHandle())
        return window->frameGeometry();
    return frameGeometry();
}

bool TMain1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose)
        followFrame();
    return QWidget::eventFilter(watched, event);
}

void TMain1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    followFrame();
}

// A window manager frames the window only after it is mapped: once the frame is known, the
// stored outer placement is applied again and the resize rule sees the outer width.
void TMain1::followFrame() {
    const bool framed = outerGeometry() != geometry();
    if (framed && m_outerPlacement) {
        const QRect outer = *m_outerPlacement;
        m_outerPlacement.reset();
        if (outerGeometry() != outer)
            applyOuterPlacement(outer);
    }
    if (outerGeometry().size() != m_resizedForOuter)
        runGuarded(m_ui, this, [this] { FormResize(); });
}

void TMain1::FormResize() {
    const QSize outer = outerGeometry().size();
    m_resizedForOuter = outer;
    const int W = outer.width();
    const int H = outer.height();
    Image1->setDesignSize(QSize(W - 250, H - 250));
    // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
    OptionsBtn->move(int(std::nearbyint(W / 1.15)) - OptionsBtn->width(), OptionsBtn->y());
    HelpBtn->move(W - HelpBtn->width() - 25, HelpBtn->y());
}

// ---- Commands ----

void TMain1::connectHandlers() {
    on(OpenBtn, &QPushButton::clicked, [this] { OpenBtnClick(); });
    on(MenuBtn, &QPushButton::clicked, [this] { MenuBtnClick(); });
    on(HelpBtn, &QPushButton::clicked, [this] { HelpBtnClick(); });
    on(Help, &QAction::triggered, [this] { HelpBtnClick(); });
    on(OptionsBtn, &QPushButton::clicked, [this] { OptionsBtnClick(); });
    on(PrintBtn, &QPushButton::clicked, [this] { PrintBtnClick(); });
    on(FavoritesBtn, &QPushButton::clicked, [this] { FavoritesBtnClick(); });
    on(SendPictBtn, &QPushButton::clicked, [this] { SendPictBtnClick(); });
    on(Image1, &PictureControl::doubleClicked, [this] { Image1DblClick(); });
    on(ListBox1, &ThumbnailStrip::pictureDoubleClicked, [this] { Image2DblClick(); });
    connect(ListBox1, &ThumbnailStrip::itemClicked, this, [this](ThumbnailItem* item) {
        runGuarded(m_ui, this, [this, item] { ListBox1ItemClick(item); });
    });
    // Keyboard access to the commonest commands. The button takes the focus first, as a click
    // would, so that a slider being adjusted commits before the command runs.
    const std::pair<QKeySequence, QPushButton*> shortcuts[] = {
        {QKeySequence::Open, OpenBtn},
        {QKeySequence::Save, SaveBtn},
        {QKeySequence::Undo, UndoBtn},
        {QKeySequence::Print, PrintBtn},
        {QKeySequence::HelpContents, HelpBtn}};
    for (const auto& [keys, button] : shortcuts) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, button, [button] {
            button->setFocus(Qt::ShortcutFocusReason);
            button->click();
        });
    }
    connectSlider(TrackBar1, &TMain1::TrackBar1Change, &TMain1::TrackBar1Exit);
    connectSlider(TrackBar2, &TMain1::TrackBar2Change, &TMain1::TrackBar2Exit);
    connectSlider(HueTrackBar1, &TMain1::HueTrackBar1Change, &TMain1::HueTrackBar1Exit);
    connectSlider(TrackBar3, &TMain1::TrackBar3Change, &TMain1::TrackBar3Exit);
    connectSlider(TrackBar4, &TMain1::TrackBar4Change, &TMain1::TrackBar4Exit);
    on(FlipBtn, &QPushButton::clicked, [this] { FlipBtnClick(); });
    on(MonoBtn, &QPushButton::clicked, [this] { MonoBtnClick(); });
    on(InvertBtn, &QPushButton::clicked, [this] { InvertBtnClick(); });
    on(UndoBtn, &QPushButton::clicked, [this] { UndoBtnClick(); });
    on(CropBtn, &QPushButton::clicked, [this] { CropBtnClick(); });
    on(SaveBtn, &QPushButton::clicked, [this] { SaveBtnClick(); });
    on(CameraBtn, &QPushButton::clicked, [this] { CameraBtnClick(); });
    on(CameraCmpnt1, &CameraComponent::SampleBufferReady,
       [this] { CameraCmpnt1SampleBufferReady(); });
    for (QTableView* grid : {Grid1, Grid2}) {
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](QPoint point) {
            m_ui.popupMenu(PopupMenu1, grid->viewport()->mapToGlobal(point));
        });
    }
    connectCatalogue();
}

void TMain1::MenuBtnClick() {
    if (TabControl1->currentWidget() == TabItem1)
        return;
    const QRect frame = outerGeometry();
    m_ui.popupMenu(PopupMenu1, QPoint(frame.x() + 150, frame.y() + 200));
}

void TMain1::HelpBtnClick() {
    showHelp();
}

void TMain1::showHelp() {
    showHelpWindow(*this);
}

void TMain1::OptionsBtnClick() {
    FRMOPTIONS_FLG = true;
    if (!OPTIONS_FLG)
        SetOptn1 = new TSetOptn1(*this, this);
    SetOptn1->exec();
}

void TMain1::PrintBtnClick() {
    FRMPRINT_FLG = true;
    singleWindow(Print1, PRINT_FLG, [this] {
        auto* print = new TPrint1(*this, this);
        // Modal to this window only, so that its help window takes clicks.
        print->setWindowModality(Qt::WindowModal);
        return print;
    }).exec();
}

QString TMain1::activeTabCaption() const {
    return TabControl1->tabText(TabControl1->currentIndex());
}

bool TMain1::applyStyle(const QString& path) {
    if (!applyStyleFile(path))
        return false;
    // This window is what a style is judged by: draw it now, laid out for the new style,
    // ahead of the options window that asked for it and repaints next.
    if (isVisible()) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        repaint();
    }
    return true;
}

void TMain1::connectLink() {
    DeviceLink& link = *m_deviceLink;
    if (!link.TethMangr1.isEnabled())
        link.TethMangr1.setEnabled(true);
    if (!link.TetheringAppProfile1.isEnabled())
        link.TetheringAppProfile1.setEnabled(true);
    FindList();
}

// ---- Pictures ----

int TMain1::InStrRev(const QString& WrkString, QChar WrkChar) const {
    return quillane::InStrRev(WrkString, WrkChar);
}

void TMain1::LoadPicture(const QString& path) {
    ResetSliders();
    m_session.open(m_pictureFiles.read(path), path); // one decode serves all four copies
    if (path != CURRENT_PATH && IsNewThumbnail(path))
        AddThumbnail(WKIMG_COUNT, path);
    setWindowTitle(QStringLiteral(" Quillane - ") + path);
    ++WKIMG_COUNT;
    CURRENT_PATH = path;
}

bool TMain1::IsNewThumbnail(const QString& path) const {
    return !ListBox1->findItem(path);
}

void TMain1::AddThumbnail(int position, const QString& path) {
    // A thumbnail is a convenience: failing to build one never disturbs the shown picture.
    try {
        const int delimiter = InStrRev(path, FILE_DELIM2);
        const QString caption = trimBlanksAndControls(delimiter < 0 ? path : path.mid(delimiter));
        ListBox1->insertItem(position,
                             new ThumbnailItem(path, m_session.working().Bitmap(), caption));
    } catch (const std::exception&) {
    }
}

// ---- Sliders, one-shot edits and undo ----

void TMain1::connectSlider(FloatSlider* slider, void (TMain1::*change)(), void (TMain1::*exit)()) {
    connect(slider, &FloatSlider::valueChanged, this, [this, change] { runSliderChange(change); });
    on(slider, &FloatSlider::exited, [this, exit] { (this->*exit)(); });
}

// While the sliders are being reset a failure is swallowed and ends the reset; otherwise it
// goes to the error display like any handler's.
void TMain1::runSliderChange(void (TMain1::*change)()) {
    if (!m_resettingSliders) {
        runGuarded(m_ui, this, [this, change] { (this->*change)(); });
        return;
    }
    try {
        (this->*change)();
    } catch (const std::exception&) {
        m_resetFailed = true;
    }
}

void TMain1::ResetSliders() {
    m_resettingSliders = true;
    m_resetFailed = false;
    const std::pair<FloatSlider*, float> resets[] = {{TrackBar1, 1.f},
                                                     {TrackBar2, 0.f},
                                                     {TrackBar3, 0.03f},
                                                     {TrackBar4, 0.f},
                                                     {HueTrackBar1, 0.f}};
    for (const auto& [slider, value] : resets) {
        slider->setValue(value);
        if (m_resetFailed)
            break;
    }
    m_resettingSliders = false;
}

void TMain1::TrackBar1Change() {
    m_session.step(SliderKind::Contrast, TrackBar1->value());
}
void TMain1::TrackBar2Change() {
    m_session.step(SliderKind::Brightness, TrackBar2->value());
}
void TMain1::HueTrackBar1Change() {
    m_session.step(SliderKind::Hue, HueTrackBar1->value());
}
void TMain1::TrackBar3Change() {
    m_session.step(SliderKind::Blur, TrackBar3->value());
}
void TMain1::TrackBar4Change() {
    m_session.step(SliderKind::Rotation, TrackBar4->value());
}
void TMain1::TrackBar1Exit() {
    m_session.commit();
}
void TMain1::TrackBar2Exit() {
    m_session.commit();
}
void TMain1::HueTrackBar1Exit() {
    m_session.commit();
}
void TMain1::TrackBar3Exit() {
    m_session.commit();
}
void TMain1::TrackBar4Exit() {
    m_session.commit();
}

void TMain1::ClearEffects() {
    m_session.revert();
    for (DisplayEffect* effect :
         std::initializer_list<DisplayEffect*>{ContrastEffect1, HueAdjustEffect1, BlurEffect1,
                                               CropEffect1, InvertEffect1, MonochromeEffect1})
        effect->setEnabled(false);
}

void TMain1::MonoBtnClick() {
    ClearEffects();
    MonochromeEffect1->setEnabled(true);
}

void TMain1::InvertBtnClick() {
    ClearEffects();
    InvertEffect1->setEnabled(true);
}

void TMain1::FlipBtnClick() {
    m_session.flip();
}

// ---- Camera ----

void TMain1::CameraBtnClick() {
    m_camera->CameraBtnClick();
}

void TMain1::CameraCmpnt1SampleBufferReady() {
    m_camera->CameraCmpnt1SampleBufferReady();
}

// A frame replaces the working picture only: its pixels and its size. The view keeps up with
// the stream by scaling quickly until the frames stop.
void TMain1::replaceWorkingPicture(const QImage& frame) {
    m_session.showLiveFrame(frame);
}

// ---- Saving ----

QString TMain1::GetFileExt(const QString& name) const {
    return quillane::GetFileExt(name);
}

void TMain1::SaveBtnClick() {
    // The working picture's pixels, never the display effects, in the chosen name's format.
    prepareSaveDialog(SaveDialog1, CURRENT_PATH, HLDPATH2);
    if (!m_ui.runSaveDialog(this, SaveDialog1))
        return;
    writePictureFile(m_session.working().Bitmap(), SaveDialog1.fileName);
}

void TMain1::CropBtnClick() {
    ClearEffects();
    FRMCROP_FLG = true;
    TCropPict1& crop = createCropWindow();
    crop.show();
    crop.raise();
}

TCropPict1& TMain1::createCropWindow() {
    return singleWindow(CropPict1, CROP_FLG, [this] { return new TCropPict1(*this); });
}

QSize TMain1::pictureSize() const {
    return m_session.working().size();
}
CropFrame& TMain1::cropFrame() {
    return *Rectangle1;
}
CropEffect& TMain1::cropEffect() {
    return *CropEffect1;
}
void TMain1::repaintPicture() {
    Image1->update();
}

void TMain1::UndoBtnClick() {
    ClearEffects();
    ResetSliders();
    m_session.undo();
}

void TMain1::OpenBtnClick() {
    OpenDialog1.filter = pictureDialogFilter(PictureDialog::Open);
    OpenDialog1.filterIndex = pictureDialogEveryPictureEntry(PictureDialog::Open);
    if (!m_ui.runOpenDialog(this, OpenDialog1))
        return;
    openChosenPicture(OpenDialog1.fileName);
    m_desktop->browser().openedByCommand(OpenDialog1.fileName);
}

void TMain1::openChosenPicture(const QString& chosen) {
    LoadPicture(chosen);
    CURRENT_PATH = chosen;
    UpDateHistory();
    LocateFavorite(CURRENT_PATH);
    LoadPicture(chosen);
}

void TMain1::openPicture(const QString& path) {
    m_pictureFiles.read(path); // a file that is no picture is refused before anything changes
    openChosenPicture(path);
}

void TMain1::preparePicture(const QString& path) {
    m_pictureFiles.prefetch(path);
}

void TMain1::ListBox1ItemClick(ThumbnailItem* Item) {
    WKIMAGE_PATH = Item->TagString;
    LoadPicture(WKIMAGE_PATH);
}

void TMain1::Image2DblClick() {
    if (WKIMAGE_PATH.isEmpty() || !QFile::exists(WKIMAGE_PATH))
        return;
    CURRENT_PATH = WKIMAGE_PATH;
    m_session.showThumbnailPicture(m_pictureFiles.read(WKIMAGE_PATH));
    setWindowTitle(QStringLiteral(" Quillane - ") + WKIMAGE_PATH);
}

void TMain1::Image1DblClick() {
    using Mode = PictureControl::WrapMode;
    Image1->setWrapMode(Image1->wrapMode() == Mode::Stretch ? Mode::Original : Mode::Stretch);
}

} // namespace quillane
