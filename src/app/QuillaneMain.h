#pragma once

#include "camera/CameraCapture.h"
#include "catalogue/CatalogueHost.h"
#include "crop/CropHost.h"
#include "desktop/DesktopHost.h"
#include "devicelink/DeviceLink.h"
#include "devicelink/DeviceLinkHost.h"
#include "editing/CropFrame.h"
#include "editing/DisplayEffects.h"
#include "editing/FloatSlider.h"
#include "editing/HueSlider.h"
#include "editing/MainState.h"
#include "editing/PictureControl.h"
#include "editing/PictureFileCache.h"
#include "editing/PictureSession.h"
#include "editing/ThumbnailStrip.h"
#include "help/HelpHost.h"
#include "options/OptionsHost.h"
#include "platform/core/FileDialogSettings.h"
#include "platform/core/Ui.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"
#include "printing/PrintHost.h"
#include "printing/Printer.h"

#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QStringList>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;

namespace quillane {

class CatalogueController;
class DesktopInput;
class TCropPict1;
class SplitterBar;

// The main window: owner of the shared state, the picture copies, the display effects and
// the catalogue tables. Handlers are short; the work is done by the classes they call.
class TMain1 : public QWidget,
               public MainState,
               public CatalogueHost,
               public CropHost,
               public HelpHost,
               public OptionsHost,
               public PrintHost,
               public DesktopHost,
               public DeviceLinkHost,
               public CameraHost {
    Q_OBJECT
public:
    // Runs the creation handler; `arguments` are the command-line arguments after the
    // program's own path. Throws FacilityError when a program folder cannot be made.
    TMain1(Ui& ui, const QStringList& arguments);
    ~TMain1() override;

    Ui& ui() const override { return m_ui; }
    MainState& state() override { return *this; }
    // The rest of what the print window needs (showHelp is shared with the crop window).
    QImage readPictureFile(const QString& path) override { return m_pictureFiles.read(path); }
    QPoint mainWindowPosition() const override { return pos(); }
    Printer& printer() override { return m_printer; }

    // What the help and options windows ask of the main window (their host interfaces).
    QString activeTabCaption() const override;
    bool applyStyle(const QString& path) override;
    void connectLink() override;

    // Shared operations used by other windows.
    void OpenOptions();
    void SetOptions() override;
    void UpDateOptionsFile() override;
    void UpDatePositions();
    void FindList();
    void SendPictBtnClick();
    DeviceLink& deviceLink() const { return *m_deviceLink; }
    int InStrRev(const QString& WrkString, QChar WrkChar) const;

    // Handlers (public so that tests and other windows can drive them as the framework does).
    void FormCreate(const QStringList& arguments);
    void FormShow();
    void FormClose();
    void FormResize();
    void OpenBtnClick();
    void MenuBtnClick();
    void HelpBtnClick();
    void OptionsBtnClick();
    void PrintBtnClick();
    void FavoritesBtnClick();
    void ListBox1ItemClick(ThumbnailItem* Item);
    void Image1DblClick();
    void Image2DblClick();
    void TrackBar1Change();
    void TrackBar2Change();
    void HueTrackBar1Change();
    void TrackBar3Change();
    void TrackBar4Change();
    void TrackBar1Exit();
    void TrackBar2Exit();
    void HueTrackBar1Exit();
    void TrackBar3Exit();
    void TrackBar4Exit();
    void FlipBtnClick();
    void MonoBtnClick();
    void InvertBtnClick();
    void UndoBtnClick();
    void CropBtnClick();
    void SaveBtnClick();
    void CameraBtnClick();
    void CameraCmpnt1SampleBufferReady();
    QString GetFileExt(const QString& name) const;

    // Picture operations.
    void LoadPicture(const QString& path);
    bool IsNewThumbnail(const QString& path) const;
    void AddThumbnail(int position, const QString& path);
    void ResetSliders();
    void ClearEffects();
    void UpDateHistory();
    void OpenFavorites();
    void OpenHistory();
    void LocateFavorite(const QString& path);
    void showCommandLinePicture() override;
    // The crop window's needs; the help window, created when none exists.
    QSize pictureSize() const override;
    CropFrame& cropFrame() override;
    CropEffect& cropEffect() override;
    void repaintPicture() override;
    void showHelp() override;
    TCropPict1& createCropWindow();
    void showPicture(const QString& path) override;
    QWidget* messageParent() override;

    // Open's steps once its dialog has answered: also for dropped, browsed and named files.
    void openChosenPicture(const QString& chosen);
    // DesktopHost: opening pictures from the desktop (command line, drop, folder browsing).
    QString shownPicture() const override { return CURRENT_PATH; }
    void openPicture(const QString& path) override;
    void preparePicture(const QString& path) override;
    DesktopInput* desktopInput() const { return m_desktop; }
    void replaceWorkingPicture(const QImage& frame) override;

    // The picture being viewed and edited, with its copies.
    PictureSession& session() { return m_session; }
    QString optionsFilePath() const;
    // Left, top and outer size as the window system has them now, frame included.
    QRect outerGeometry() const;
    int pictureDecodeCount() const { return m_pictureFiles.decodeCount(); }
    int picturesPrefetched() const { return m_pictureFiles.prefetchedCount(); }
    int picturesDecodedAhead() const { return m_pictureFiles.decodedAheadCount(); }

    // Controls, named as the user-facing design names them.
    QWidget* ToolBar2;
    SplitterBar* Splitter1;
    SplitterBar* Splitter2;
    QWidget* ToolBar1;
    SplitterBar* Splitter3;
    QTabWidget* TabControl1;
    QScrollArea* ScrollBox1;

    QPushButton* OpenBtn;
    QPushButton* UndoBtn;
    QPushButton* SaveBtn;
    QPushButton* FavoritesBtn;
    QPushButton* PrintBtn;
    QPushButton* MenuBtn;
    QPushButton* SendPictBtn;
    QPushButton* CameraBtn;
    QPushButton* OptionsBtn;
    QPushButton* HelpBtn;

    FloatSlider* TrackBar1;
    FloatSlider* TrackBar2;
    HueSlider* HueTrackBar1;
    FloatSlider* TrackBar3;
    FloatSlider* TrackBar4;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QPushButton* CropBtn;
    QPushButton* FlipBtn;
    QPushButton* InvertBtn;
    QPushButton* MonoBtn;

    QWidget* TabItem1;
    QWidget* TabItem2;
    QWidget* TabItem3;
    ThumbnailStrip* ListBox1;
    QTableView* Grid1;
    QTableView* Grid2;

    PictureControl* Image1; // the picture view: shows the session's working picture
    ContrastEffect* ContrastEffect1;
    HueAdjustEffect* HueAdjustEffect1;
    BlurEffect* BlurEffect1;
    CropEffect* CropEffect1;
    MonochromeEffect* MonochromeEffect1;
    InvertEffect* InvertEffect1;
    CropFrame* Rectangle1;

    QMenu* PopupMenu1;
    QAction* mnuEditDesc;
    QAction* MenuItem5;
    QAction* MnuDelete;
    QAction* mnuDelAll;
    QAction* MenuItem1;
    QAction* MenuItem2;
    QAction* MenuItem3;
    QAction* MenuItem4;
    QAction* Help;

    FileDialogSettings OpenDialog1;
    FileDialogSettings SaveDialog1;
    CameraComponent* CameraCmpnt1;

    // ---- Options store and catalogue (app/MainOptions.cpp, app/MainCatalogue.cpp) ----
    Table* ClientDataSet1 = nullptr;             // favourites, "Favorites.cds"
    Table* ClientDataSet2 = nullptr;             // history, "History.cds"
    Table* ClientDataSet3 = nullptr;             // options, "Options.cds"
    TableModel* LinkGridToDataSource1 = nullptr; // shows the favourites in Grid1
    TableModel* LinkGridToDataSource2 = nullptr; // shows the history in Grid2
    void Grid1SelChanged();
    void Grid2SelChanged();
    void Grid1Gesture();
    void mnuEditDescClick();
    void MnuDeleteClick();
    void mnuDelAllClick();
    void MenuItem2Click();
    void MenuItem3Click();

private:
    void connectCatalogue();
    std::unique_ptr<CatalogueController> m_catalogue;
    // ---- end of options store and catalogue ----

signals:
    void closed();

protected:
    // DeviceLinkHost
    QImage workingPicture() const override;
    void showReceivedPicture(const QImage& picture) override;
    void setSendEnabled(bool enabled) override;
    QComboBox* peerList() override;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createToolBar();
    void createSidePanel();
    void createTabs();
    void createPictureView();
    void createPopupMenu();
    void connectHandlers();
    void layoutRegions();
    void connectSlider(FloatSlider* slider, void (TMain1::*change)(), void (TMain1::*exit)());
    void runSliderChange(void (TMain1::*change)());
    // Connects a signal to a handler that runs inside the error guard.
    template <class Sender, class Signal, class Handler>
    void on(Sender* sender, Signal signal, Handler handler);

    Ui& m_ui;
    std::unique_ptr<DeviceLink> m_deviceLink; // the link's manager and profile
    QComboBox* m_peerList = nullptr;          // while there is no options window
    QRandomGenerator m_random;
    PictureLoader m_pictureLoader;
    PictureFileCache m_pictureFiles{m_pictureLoader};
    DesktopInput* m_desktop = nullptr;
    SystemPrinter m_printer;
    std::unique_ptr<CameraCapture> m_camera;
    PictureSession m_session; // after the view it tells of each new working picture
    bool m_resettingSliders = false;
    bool m_resetFailed = false;
    bool m_shown = false;
    // The stored outer placement, applied again once the window manager's frame is known:
    // before the window is mapped its size is unknown, and the outer size would grow by it at
    // every start.
    std::optional<QRect> m_outerPlacement;
    QSize m_resizedForOuter; // the outer size the resize rule last saw
    void applyOuterPlacement(const QRect& outer);
    void followFrame();
    int m_toolBarHeight = 40;
    int m_sidePanelWidth = 120;
    int m_tabHeight = 125;
};

// The program-wide reference to the main window; the other windows' references are declared
// with their classes.
inline TMain1* Main1 = nullptr;

} // namespace quillane
