#include "app/QuillaneMain.h"
#include "crop/CropPict.h"
#include "desktop/DesktopInput.h"
#include "desktop/FullScreen.h"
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
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QShortcut>
#include <QShowEvent>
#include <QTabBar>
#include <cmath>

namespace quillane {

template <class Sender, class Signal, class Handler>
void TMain1::on(Sender* sender, Signal signal, Handler handler) {
    connect(sender, signal, this, guarded(m_ui, this, handler));
}

TMain1::TMain1(Ui& ui, const QStringList& arguments)
    : m_ui(ui), m_random(QRandomGenerator::securelySeeded()),
      m_placement(this, [this] { runGuarded(m_ui, this, [this] { FormResize(); }); }) {
    setObjectName(QStringLiteral("Main1"));
    setWindowTitle(QStringLiteral("Quillane"));
    createControls();
    m_deviceLink = std::make_unique<DeviceLink>(*this, m_ui, this);
    resize(781, 500);
    move(0, 0);
    FormCreate(arguments);
    m_deviceLink->useIdentityFolder(m_folders.ROOTPATH); // the link's key and pins, beside the options
    connectHandlers();
    m_desktop = new DesktopInput(*this, m_ui, this, ScrollBox1, ScrollBox1->Zoom);
    m_fullScreen = new FullScreen(
        this, ScrollBox1, {ToolBar2, Splitter1, ToolBar1, Splitter2, TabControl1, Splitter3});
    Main1 = this;
}

TMain1::~TMain1() {
    if (Main1 == this)
        Main1 = nullptr;
}

// ---- Start-up and close ----

void TMain1::FormCreate(const QStringList& arguments) {
    // 1. The program's folders under the working folder, made when missing; 2. the shipped
    // styles that are missing there; 3. the last command-line argument.
    m_folders = ProgramFolders::at(QDir::currentPath());
    for (const QString& folder : {QStringLiteral("Styles"), QStringLiteral("Bmps")}) {
        const QString path = m_folders.file(folder);
        if (!QDir(path).exists() && !QDir().mkdir(path))
            throw FacilityError(QStringLiteral("Cannot create directory %1.").arg(path));
    }
    installMissingStyles(m_folders.STYLE_PATH);
    PARM_FILE = arguments.isEmpty() ? QString() : arguments.last();
}

void TMain1::FormShow() {
    // 1. Defaults, 2. stored options, 3. the link profile's name, 4. the link, 5. style and
    // start-up picture, 6./7. the catalogue, 8. the save dialog's folder.
    m_options = StoredOptions{QStringLiteral("Air.Style"), {}, true, true, 50, 50, 590, 520, {}};
    OpenOptions();
    m_deviceLink->TetheringAppProfile1.setText(
        profileText(m_options.LOCAL_USER, int(m_random.bounded(150))));
    connectLink();
    SetOptions();
    m_catalogue->openFavorites();
    m_catalogue->openHistory();
    HLDPATH2.clear();
}

void TMain1::FormClose() {
    const QRect frame = outerGeometry();
    m_options.WINLEFT = frame.x();
    m_options.WINTOP = frame.y();
    m_options.WINHEIGHT = frame.height();
    m_options.WINWIDTH = frame.width();
    if (QFile::exists(optionsFilePath()))
        UpDatePositions();
}

void TMain1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    m_placement.shown();
    runGuarded(m_ui, this, [this] { FormShow(); });
}

void TMain1::closeEvent(QCloseEvent* event) {
    m_placement.forget();
    runGuarded(m_ui, this, [this] { FormClose(); });
    event->accept();
    emit closed();
}

// ---- The options store ----

void TMain1::OpenOptions() {
    if (m_optionsStore->read(optionsFilePath(), m_options))
        m_placement.place(
            QRect(m_options.WINLEFT, m_options.WINTOP, m_options.WINWIDTH, m_options.WINHEIGHT));
}

void TMain1::SetOptions() {
    const QString style = m_folders.STYLE_PATH + m_options.STYLE_NAME;
    if (QFileInfo(style).isFile())
        applyStyleFile(style);
    if (m_options.STARTUP_PICTURE.isEmpty() || !QFile::exists(m_options.STARTUP_PICTURE))
        return;
    // A picture that exists but cannot be read is reported once; what follows (the rest of
    // start-up, or storing the options after OK) must still happen.
    try {
        LoadPicture(m_options.STARTUP_PICTURE);
    } catch (const FacilityError& error) {
        m_ui.showError(this, error.message());
    }
}

void TMain1::UpDateOptionsFile() {
    m_optionsStore->write(optionsFilePath(), m_options, QDateTime::currentDateTime());
}

void TMain1::UpDatePositions() {
    m_optionsStore->writePlacement(optionsFilePath(), m_options);
}

// ---- Layout ----

void TMain1::createControls() {
    createToolBar();
    Splitter1 = new SplitterBar(Qt::Vertical, +1, &m_toolBarHeight, 20, this);
    ToolBar1 = new AdjustmentPanel(this);
    Splitter2 = new SplitterBar(Qt::Horizontal, -1, &m_sidePanelWidth, 20, this);
    createTabs();
    Splitter3 = new SplitterBar(Qt::Vertical, -1, &m_tabHeight, 20, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter3->setObjectName(QStringLiteral("Splitter3"));
    for (SplitterBar* splitter : {Splitter1, Splitter2, Splitter3})
        connect(splitter, &SplitterBar::moved, this, &TMain1::layoutRegions);
    TrackBar1 = ToolBar1->TrackBar1;
    TrackBar2 = ToolBar1->TrackBar2;
    HueTrackBar1 = ToolBar1->HueTrackBar1;
    TrackBar3 = ToolBar1->TrackBar3;
    TrackBar4 = ToolBar1->TrackBar4;
    CropBtn = ToolBar1->CropBtn;
    FlipBtn = ToolBar1->FlipBtn;
    InvertBtn = ToolBar1->InvertBtn;
    MonoBtn = ToolBar1->MonoBtn;
    ScrollBox1 = new PictureViewBox(this);
    Image1 = ScrollBox1->Image1;
    ContrastEffect1 = ScrollBox1->ContrastEffect1;
    HueAdjustEffect1 = ScrollBox1->HueAdjustEffect1;
    BlurEffect1 = ScrollBox1->BlurEffect1;
    CropEffect1 = ScrollBox1->CropEffect1;
    MonochromeEffect1 = ScrollBox1->MonochromeEffect1;
    InvertEffect1 = ScrollBox1->InvertEffect1;
    Rectangle1 = ScrollBox1->Rectangle1;
    m_session.setView(Image1);
    CameraCmpnt1 = new CameraComponent(this);
    m_camera = std::make_unique<CameraCapture>(*this, *CameraBtn, *CameraCmpnt1);
    ClientDataSet3 = new Table(this);
    ClientDataSet3->setObjectName(QStringLiteral("ClientDataSet3"));
    m_optionsStore = std::make_unique<OptionsStore>(*ClientDataSet3, m_ui, this);
    m_catalogue = std::make_unique<CatalogueController>(*this);
    ClientDataSet1 = &m_catalogue->favorites();
    ClientDataSet2 = &m_catalogue->history();
    m_catalogue->bind(Grid1, Grid2, TabControl1);
    Catalogue = new CatalogueCommands(*m_catalogue, *this, Grid1, Grid2, this);
}

void TMain1::createToolBar() {
    ToolBar2 = new QWidget(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    auto button = [this](const char* name, const char* text, int x, int width) {
        return makeCommandButton(QLatin1String(name), QLatin1String(text), QRect(x, 8, width, 22),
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

void TMain1::createTabs() {
    TabControl1 = new DesignedTabWidget(27, {72, 78, 67}, this);
    TabControl1->setObjectName(QStringLiteral("TabControl1"));
    TabControl1->setDocumentMode(true); // no frame: the 100-high thumbnails need every pixel
    TabControl1->setAccessibleName(QStringLiteral("Picture lists"));
    TabItem1 = new QWidget;
    TabItem1->setObjectName(QStringLiteral("TabItem1"));
    ListBox1 = new ThumbnailStrip(TabItem1);
    auto* layout = new QHBoxLayout(TabItem1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListBox1);
    // The grids join their tabs when first shown: until then a change of the window style
    // has no need to polish them. Tab then leads from the tab bar into the grid.
    auto deferredGrid = [this](const char* page, const char* name, const char* accessibleName,
                               QTableView*& view) {
        auto* tab = new QWidget;
        tab->setObjectName(QLatin1String(page));
        view = makeCatalogueGrid(name);
        view->setAccessibleName(QLatin1String(accessibleName));
        new DeferredPage(tab, view, TabControl1->tabBar(), {view});
        return tab;
    };
    TabItem2 = deferredGrid("TabItem2", "Grid1", "Favorites", Grid1);
    TabItem3 = deferredGrid("TabItem3", "Grid2", "History", Grid2);
    TabControl1->addTab(TabItem1, QStringLiteral("Pictures"));
    TabControl1->addTab(TabItem2, QStringLiteral("Favorites"));
    TabControl1->addTab(TabItem3, QStringLiteral("History"));
}

void TMain1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_fullScreen && m_fullScreen->isActive())
        return m_fullScreen->fitView(); // the designed layout and placement wait till it ends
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

void TMain1::FormResize() {
    const QSize outer = outerGeometry().size();
    m_placement.resizedFor(outer);
    const int W = outer.width();
    const int H = outer.height();
    Image1->setDesignSize(QSize(W - 250, H - 250));
    // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
    OptionsBtn->move(int(std::nearbyint(W / 1.15)) - OptionsBtn->width(), OptionsBtn->y());
    HelpBtn->move(W - HelpBtn->width() - 25, HelpBtn->y());
}

// ---- Wiring ----

void TMain1::connectHandlers() {
    on(OpenBtn, &QPushButton::clicked, [this] { OpenBtnClick(); });
    on(MenuBtn, &QPushButton::clicked, [this] { MenuBtnClick(); });
    on(HelpBtn, &QPushButton::clicked, [this] { HelpBtnClick(); });
    on(Catalogue->Help, &QAction::triggered, [this] { HelpBtnClick(); });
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
        connect(new QShortcut(keys, this), &QShortcut::activated, button, [button] {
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
       [this] { m_camera->CameraCmpnt1SampleBufferReady(); });
}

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

// ---- Commands of the tool bar ----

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
    m_catalogue->locateFavorite(CURRENT_PATH);
    LoadPicture(chosen);
}

void TMain1::openPicture(const QString& path) {
    m_pictureFiles.read(path); // a file that is no picture is refused before anything changes
    openChosenPicture(path);
}

void TMain1::SaveBtnClick() {
    // The working picture's pixels, never the display effects, in the chosen name's format.
    prepareSaveDialog(SaveDialog1, CURRENT_PATH, HLDPATH2);
    if (!m_ui.runSaveDialog(this, SaveDialog1))
        return;
    writePictureFile(m_session.working().Bitmap(), SaveDialog1.fileName);
}

void TMain1::UndoBtnClick() {
    ClearEffects();
    ResetSliders();
    m_session.undo();
}

void TMain1::FavoritesBtnClick() {
    m_catalogue->addFavorite(CURRENT_PATH);
}

void TMain1::UpDateHistory() {
    m_catalogue->recordHistory(CURRENT_PATH);
}

void TMain1::MenuBtnClick() {
    if (TabControl1->currentWidget() == TabItem1)
        return;
    const QRect frame = outerGeometry();
    m_ui.popupMenu(Catalogue->PopupMenu1, QPoint(frame.x() + 150, frame.y() + 200));
}

void TMain1::PrintBtnClick() {
    m_helpCallers.print = true;
    singleWindow(Print1, PRINT_FLG, [this] {
        auto* print = new TPrint1(*this, this);
        // Modal to this window only, so that its help window takes clicks.
        print->setWindowModality(Qt::WindowModal);
        return print;
    }).exec();
}

void TMain1::OptionsBtnClick() {
    m_helpCallers.options = true;
    if (!OPTIONS_FLG)
        new TSetOptn1(*this, this);
    SetOptn1->exec();
}

void TMain1::HelpBtnClick() {
    showHelp();
}

void TMain1::SendPictBtnClick() {
    m_deviceLink->SendPictBtnClick();
}

void TMain1::CameraBtnClick() {
    m_camera->CameraBtnClick();
}

// ---- Pictures ----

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
        const int delimiter = InStrRev(path, m_folders.FILE_DELIM2);
        const QString caption = trimBlanksAndControls(delimiter < 0 ? path : path.mid(delimiter));
        ListBox1->insertItem(position,
                             new ThumbnailItem(path, m_session.working().Bitmap(), caption));
    } catch (const std::exception&) {
    }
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
    ScrollBox1->toggleScaling();
}

// The command-line picture goes into the view only: no caption, thumbnail, undo copies or
// history. A failure is shown and start-up goes on.
void TMain1::showCommandLinePicture() {
    try {
        m_session.replaceWorking(m_pictureFiles.read(PARM_FILE));
        CURRENT_PATH = PARM_FILE;
    } catch (const FacilityError& error) {
        m_ui.showError(this, error.message());
    }
}

// A received picture replaces the working picture only: caption, path, the other copies,
// thumbnails, tables, sliders and effects stay as they are.
void TMain1::showReceivedPicture(const QImage& picture) {
    m_session.replaceWorking(picture);
}

// A frame replaces the working picture only: its pixels and its size. The view keeps up with
// the stream by scaling quickly until the frames stop.
void TMain1::replaceWorkingPicture(const QImage& frame) {
    m_session.showLiveFrame(frame);
}

// ---- Sliders, one-shot edits and undo ----

void TMain1::ResetSliders() {
    m_resettingSliders = true;
    m_resetFailed = false;
    for (const auto& [kind, value] : PictureSession::kSliderResets) {
        ToolBar1->slider(kind)->setValue(value);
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
    ScrollBox1->disableEffects();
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

void TMain1::CropBtnClick() {
    ClearEffects();
    m_helpCallers.crop = true;
    TCropPict1& crop = createCropWindow();
    crop.show();
    crop.raise();
}

TCropPict1& TMain1::createCropWindow() {
    return singleWindow(CropPict1, CROP_FLG, [this] { return new TCropPict1(*this); });
}

// ---- Help, style and link: what the other windows ask for ----

void TMain1::showHelp() {
    showHelpWindow(*this, m_helpCallers);
}

void TMain1::showCropHelp() {
    m_helpCallers.crop = true;
    showHelp();
}

void TMain1::showPrintHelp() {
    m_helpCallers.print = true;
    showHelp();
}

void TMain1::showOptionsHelp() {
    m_helpCallers.options = true;
    showHelp();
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

void TMain1::FindList() {
    m_deviceLink->FindList();
}

} // namespace quillane
