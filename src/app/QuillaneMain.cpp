#include "app/QuillaneMain.h"
#include "crop/CropPict.h"
#include "desktop/DesktopInput.h"
#include "desktop/FirstPicture.h"
#include "desktop/FullScreen.h"
#include "desktop/PictureInfo.h"
#include "options/SetOptions.h"
#include "platform/core/FacilityError.h"
#include "platform/core/Guard.h"
#include "platform/core/InStrRev.h"
#include "platform/core/SingleWindow.h"
#include "platform/core/TextTrim.h"
#include "platform/pictureio/PictureFormats.h"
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
    resize(kMainWindowSize);
    move(0, 0);
    FormCreate(arguments);
    connectHandlers();
    m_desktop = new DesktopInput(*this, m_ui, this, ScrollBox1, ScrollBox1->Zoom);
    Catalogue->PopupMenu1->addAction(m_desktop->pictureInfo().action()); // after the designed ones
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
    // 1. The program's folders under the working folder, made when missing (the shipped styles
    // after the first paint); 2. the last argument; 3. where the link's key and pins are kept.
    m_folders = ProgramFolders::at(QDir::currentPath());
    for (const QString& folder : {QStringLiteral("Styles"), QStringLiteral("Bmps")})
        m_folders.makeFolder(folder);
    PARM_FILE = arguments.isEmpty() ? QString() : arguments.last();
    m_deviceLink->useIdentityFolder(m_folders.ROOTPATH);
}

void TMain1::FormShow() {
    // 1. Defaults, and no decoding in the background yet, 2. stored options, 3. the link profile's
    // name, 4. style and start-up picture, 5./6. the catalogue, 7. the save dialog's folder.
    m_options = {QStringLiteral("Air.Style"), {}, true, true, 50, 50, 590, 520, {}, {}, {}};
    m_pictureFiles.holdBackground();
    OpenOptions();
    m_deviceLink->TetheringAppProfile1.setText(
        profileText(m_options.LOCAL_USER, int(m_random.bounded(150))));
    SetOptions();
    m_catalogue->holdFileWrites();
    m_catalogue->openFavorites();
    m_catalogue->openHistory();
    HLDPATH2.clear();
    m_startUp = new AfterFirstPaint(Image1, guarded(m_ui, this, [this] { finishStartUp(); }));
}

// What the first picture does not need waits until it is on screen, so that nothing before
// the first paint waits on a disk flush (a key, the network) or shares the cores with a decode.
void TMain1::finishStartUp() {
    m_pictureFiles.releaseBackground(); // first: nothing below may keep it held
    m_catalogue->writeHeldFiles();
    m_optionsStore->makeIfMissing(optionsFilePath());
    installMissingStyles(m_folders.STYLE_PATH);
    connectLink();
    emit startedUp();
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
    if (const QString style = installedOrShippedStyle(m_folders.STYLE_PATH, m_options.STYLE_NAME);
        !style.isEmpty())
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

// ---- Layout ----

void TMain1::createControls() {
    ToolBar2 = new MainToolBar(this);
    Splitter1 = new SplitterBar(Qt::Vertical, +1, &m_toolBarHeight, 20, this);
    ToolBar1 = new AdjustmentPanel(this);
    Splitter2 = new SplitterBar(Qt::Horizontal, -1, &m_sidePanelWidth, 20, this);
    createTabs();
    Splitter3 = new SplitterBar(Qt::Vertical, -1, &m_tabHeight, 20, this);
    for (auto [splitter, name] :
         {std::pair{Splitter1, "Splitter1"}, {Splitter2, "Splitter2"}, {Splitter3, "Splitter3"}})
        splitter->setObjectName(QLatin1String(name));
    for (SplitterBar* splitter : {Splitter1, Splitter2, Splitter3})
        connect(splitter, &SplitterBar::moved, this, &TMain1::layoutRegions);
    ScrollBox1 = new PictureViewBox(this);
    Image1 = ScrollBox1->Image1;
    m_session.setView(Image1);
    CameraCmpnt1 = new CameraComponent(this);
    m_camera = std::make_unique<CameraCapture>(*this, *ToolBar2->CameraBtn, *CameraCmpnt1);
    ClientDataSet3 = new Table(this);
    ClientDataSet3->setObjectName(QStringLiteral("ClientDataSet3"));
    m_optionsStore = std::make_unique<OptionsStore>(*ClientDataSet3, m_ui, this);
    m_catalogue = std::make_unique<CatalogueController>(*this);
    ClientDataSet1 = &m_catalogue->favorites();
    ClientDataSet2 = &m_catalogue->history();
    m_catalogue->bind(Grid1, Grid2, TabControl1);
    Catalogue = new CatalogueCommands(*m_catalogue, *this, Grid1, Grid2, this);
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
    Image1->setDesignSize(viewAreaFor(outer));
    // std::nearbyint rounds halves to the even neighbour in the default rounding mode.
    ToolBar2->OptionsBtn->move(int(std::nearbyint(W / 1.15)) - ToolBar2->OptionsBtn->width(),
                               ToolBar2->OptionsBtn->y());
    ToolBar2->HelpBtn->move(W - ToolBar2->HelpBtn->width() - 25, ToolBar2->HelpBtn->y());
}

// ---- Wiring ----

void TMain1::connectHandlers() {
    using Handler = void (TMain1::*)();
    const std::pair<QAbstractButton*, Handler> buttons[] = {
        {ToolBar2->OpenBtn, &TMain1::OpenBtnClick},
        {ToolBar2->MenuBtn, &TMain1::MenuBtnClick},
        {ToolBar2->HelpBtn, &TMain1::HelpBtnClick},
        {ToolBar2->OptionsBtn, &TMain1::OptionsBtnClick},
        {ToolBar2->PrintBtn, &TMain1::PrintBtnClick},
        {ToolBar2->FavoritesBtn, &TMain1::FavoritesBtnClick},
        {ToolBar2->SendPictBtn, &TMain1::SendPictBtnClick},
        {ToolBar2->UndoBtn, &TMain1::UndoBtnClick},
        {ToolBar2->SaveBtn, &TMain1::SaveBtnClick},
        {ToolBar2->CameraBtn, &TMain1::CameraBtnClick},
        {ToolBar1->FlipBtn, &TMain1::FlipBtnClick},
        {ToolBar1->MonoBtn, &TMain1::MonoBtnClick},
        {ToolBar1->InvertBtn, &TMain1::InvertBtnClick},
        {ToolBar1->CropBtn, &TMain1::CropBtnClick}};
    for (const auto& [button, handler] : buttons)
        on(button, &QAbstractButton::clicked, [this, handler] { (this->*handler)(); });
    on(Catalogue->Help, &QAction::triggered, [this] { HelpBtnClick(); });
    on(Image1, &PictureControl::doubleClicked, [this] { Image1DblClick(); });
    on(ListBox1, &ThumbnailStrip::pictureDoubleClicked, [this] { Image2DblClick(); });
    connect(ListBox1, &ThumbnailStrip::itemClicked, this, [this](ThumbnailItem* item) {
        runGuarded(m_ui, this, [this, item] { ListBox1ItemClick(item); });
    });
    // Keyboard access to the commonest commands. The button takes the focus first, as a click
    // would, so that a slider being adjusted commits before the command runs.
    const std::pair<QKeySequence, QPushButton*> shortcuts[] = {
        {QKeySequence::Open, ToolBar2->OpenBtn},
        {QKeySequence::Save, ToolBar2->SaveBtn},
        {QKeySequence::Undo, ToolBar2->UndoBtn},
        {QKeySequence::Print, ToolBar2->PrintBtn},
        {QKeySequence::HelpContents, ToolBar2->HelpBtn}};
    for (const auto& [keys, button] : shortcuts) {
        connect(new QShortcut(keys, this), &QShortcut::activated, button, [button] {
            button->setFocus(Qt::ShortcutFocusReason);
            button->click();
        });
    }
    const std::tuple<FloatSlider*, Handler, Handler> sliders[] = {
        {ToolBar1->TrackBar1, &TMain1::TrackBar1Change, &TMain1::TrackBar1Exit},
        {ToolBar1->TrackBar2, &TMain1::TrackBar2Change, &TMain1::TrackBar2Exit},
        {ToolBar1->HueTrackBar1, &TMain1::HueTrackBar1Change, &TMain1::HueTrackBar1Exit},
        {ToolBar1->TrackBar3, &TMain1::TrackBar3Change, &TMain1::TrackBar3Exit},
        {ToolBar1->TrackBar4, &TMain1::TrackBar4Change, &TMain1::TrackBar4Exit}};
    for (const auto& [slider, change, exit] : sliders)
        ToolBar1->connectSlider(
            slider, [this, change] { (this->*change)(); }, [this, exit] { (this->*exit)(); }, m_ui);
    on(CameraCmpnt1, &CameraComponent::SampleBufferReady,
       [this] { m_camera->CameraCmpnt1SampleBufferReady(); });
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
    m_pictureFiles.open(path, Image1->wholePictureCover()); // no picture: refused, nothing changed
    openChosenPicture(path);
}

void TMain1::SaveBtnClick() {
    // The working picture's pixels, never the display effects, in the chosen name's format.
    prepareSaveDialog(SaveDialog1, CURRENT_PATH, HLDPATH2);
    if (!m_ui.runSaveDialog(this, SaveDialog1))
        return;
    m_session.save(SaveDialog1.fileName, m_options.SAVE_QUALITY);
}

void TMain1::UndoBtnClick() {
    ClearEffects();
    ResetSliders();
    m_session.undo();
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

// ---- Pictures ----

void TMain1::LoadPicture(const QString& path) {
    ResetSliders();
    m_session.open(m_pictureFiles, path, Image1->wholePictureCover()); // all four copies
    if (path != CURRENT_PATH && IsNewThumbnail(path))
        AddThumbnail(WKIMG_COUNT, path);
    setWindowTitle(QStringLiteral(" Quillane - ") + path + pageCaption(m_session.metadata()));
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
                             new ThumbnailItem(path, m_session.working().forThumbnail(), caption));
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
    m_session.showThumbnailPicture(m_pictureFiles, WKIMAGE_PATH);
    setWindowTitle(QStringLiteral(" Quillane - ") + WKIMAGE_PATH);
}

// The command-line picture goes into the view only: no caption, thumbnail, undo copies or
// history. A failure is shown and start-up goes on.
void TMain1::showCommandLinePicture() {
    try {
        m_session.replaceWorking(m_pictureFiles.open(PARM_FILE, Image1->wholePictureCover()));
        CURRENT_PATH = PARM_FILE;
    } catch (const FacilityError& error) {
        m_ui.showError(this, error.message());
    }
}

// ---- Sliders, one-shot edits and undo ----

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

} // namespace quillane
