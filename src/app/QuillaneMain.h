#pragma once

#include "app/FramePlacement.h"
#include "app/MainToolBar.h"
#include "cameracapture/CameraCapture.h"
#include "catalogue/CatalogueCommands.h"
#include "catalogue/CatalogueController.h"
#include "crop/CropHost.h"
#include "desktop/DesktopHost.h"
#include "devicelink/DeviceLink.h"
#include "devicelink/DeviceLinkHost.h"
#include "editing/AdjustmentPanel.h"
#include "editing/AfterFirstPaint.h"
#include "editing/PictureFileCache.h"
#include "editing/PictureSession.h"
#include "editing/PictureViewBox.h"
#include "editing/ThumbnailStrip.h"
#include "help/HelpWin.h"
#include "options/OptionsHost.h"
#include "options/OptionsStore.h"
#include "platform/core/FileDialogSettings.h"
#include "platform/core/ProgramFolders.h"
#include "platform/core/Ui.h"
#include "platform/link/PeerList.h"
#include "platform/pictureio/PictureLoader.h"
#include "platform/style/SplitterBar.h"
#include "platform/table/Table.h"
#include "printing/PrintHost.h"
#include "printing/Printer.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QWidget>
#include <memory>

namespace quillane {

class DesktopInput;
class FullScreen;
class TCropPict1;

// The main window: lays out the controls, wires them, and runs the handlers as the numbered
// steps of their commands, each step delegating to the picture session or a subsystem. It
// answers the subsystems' host interfaces, so none of them knows another.
class TMain1 : public QWidget,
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

    // Handlers (public so that tests and other windows can drive them as the framework does).
    void FormCreate(const QStringList& arguments);
    void FormShow();
    void finishStartUp();
    bool hasStartedUp() const { return m_startUp && m_startUp->done(); }
    void FormClose();
    void FormResize();
    void OpenBtnClick();
    void MenuBtnClick();
    void HelpBtnClick() { showHelp(); }
    void OptionsBtnClick();
    void PrintBtnClick();
    void FavoritesBtnClick() { m_catalogue->addFavorite(CURRENT_PATH); }
    void SendPictBtnClick() { m_deviceLink->SendPictBtnClick(); }
    void CameraBtnClick() { m_camera->CameraBtnClick(); }
    void ListBox1ItemClick(ThumbnailItem* Item);
    void Image1DblClick() { ScrollBox1->toggleScaling(); }
    void Image2DblClick();
    void TrackBar1Change() { m_session.step(SliderKind::Contrast, ToolBar1->TrackBar1->value()); }
    void TrackBar2Change() { m_session.step(SliderKind::Brightness, ToolBar1->TrackBar2->value()); }
    void HueTrackBar1Change() { m_session.step(SliderKind::Hue, ToolBar1->HueTrackBar1->value()); }
    void TrackBar3Change() { m_session.step(SliderKind::Blur, ToolBar1->TrackBar3->value()); }
    void TrackBar4Change() { m_session.step(SliderKind::Rotation, ToolBar1->TrackBar4->value()); }
    void TrackBar1Exit() { m_session.commit(); }
    void TrackBar2Exit() { m_session.commit(); }
    void HueTrackBar1Exit() { m_session.commit(); }
    void TrackBar3Exit() { m_session.commit(); }
    void TrackBar4Exit() { m_session.commit(); }
    void FlipBtnClick() { m_session.flip(); }
    void MonoBtnClick() {
        ClearEffects();
        ScrollBox1->MonochromeEffect1->setEnabled(true);
    }
    void InvertBtnClick() {
        ClearEffects();
        ScrollBox1->InvertEffect1->setEnabled(true);
    }
    void UndoBtnClick();
    void CropBtnClick();
    void SaveBtnClick();

    // Shared operations.
    void LoadPicture(const QString& path);
    bool IsNewThumbnail(const QString& path) const;
    void AddThumbnail(int position, const QString& path);
    void ResetSliders() { ToolBar1->reset(PictureSession::kSliderResets); }
    void ClearEffects() {
        m_session.revert();
        ScrollBox1->disableEffects();
    }
    void OpenOptions();
    void SetOptions() override;
    void UpDateOptionsFile() override;
    void UpDatePositions() { m_optionsStore->writePlacement(optionsFilePath(), m_options); }
    void UpDateHistory() { m_catalogue->recordHistory(CURRENT_PATH); }
    void FindList() { m_deviceLink->FindList(); }
    // Open's steps once its dialog has answered: also for dropped, browsed and named files.
    void openChosenPicture(const QString& chosen);
    TCropPict1& createCropWindow();

    // What the subsystems ask of the main window (their host interfaces).
    Ui& ui() const override { return m_ui; }
    QWidget* messageParent() override { return this; }
    const ProgramFolders& folders() const override { return m_folders; }
    QString commandLinePicture() const override { return PARM_FILE; }
    void showPicture(const QString& path) override { LoadPicture(path); }
    void showCommandLinePicture() override;
    QString activeTabCaption() const override {
        return TabControl1->tabText(TabControl1->currentIndex());
    }
    QPoint mainWindowPosition() const override { return pos(); }
    StoredOptions& options() override { return m_options; }
    QString stylePath() const override { return m_folders.STYLE_PATH; }
    bool applyStyle(const QString& path) override;
    void connectLink() override { m_deviceLink->connectLink(); }
    PeerList& peerList() override { return m_peers; }
    QString ownFingerprint() const override { return m_deviceLink->ownFingerprint(); }
    PinnedPeers& pinnedPeers() override { return m_deviceLink->pinnedPeers(); }
    QString picturePath() const override { return CURRENT_PATH; }
    QImage readPictureFile(const QString& path) override { return m_pictureFiles.read(path); }
    Printer& printer() override { return m_printer; }
    QSize pictureSize() const override { return m_session.working().size(); }
    CropFrame& cropFrame() override { return *ScrollBox1->Rectangle1; }
    CropEffect& cropEffect() override { return *ScrollBox1->CropEffect1; }
    void repaintPicture() override { Image1->update(); }
    void showHelp() { showHelpWindow(*this, m_helpCallers); }
    void showCropHelp() override {
        m_helpCallers.crop = true;
        showHelp();
    }
    void showPrintHelp() override {
        m_helpCallers.print = true;
        showHelp();
    }
    void showOptionsHelp() override {
        m_helpCallers.options = true;
        showHelp();
    }
    QString shownPicture() const override { return CURRENT_PATH; }
    void openPicture(const QString& path) override;
    PrefetchState preparePicture(const QString& p) override { return m_pictureFiles.prefetch(p); }
    SlideshowSettings slideshowSettings() const override { return m_options.slideshow; }
    QImage workingPicture() const override { return m_session.working().Bitmap(); }
    void showReceivedPicture(const QImage& picture) override { m_session.replaceWorking(picture); }
    void setSendEnabled(bool enabled) override { ToolBar2->SendPictBtn->setEnabled(enabled); }
    void replaceWorkingPicture(const QImage& frame) override { m_session.showLiveFrame(frame); }

    // What the window owns, for tests and the benchmark.
    PictureSession& session() override { return m_session; }
    DeviceLink& deviceLink() const { return *m_deviceLink; }
    DesktopInput* desktopInput() const { return m_desktop; }
    // Who asked for help since the last help window was made.
    HelpTopics::Callers& helpCallers() { return m_helpCallers; }
    QString optionsFilePath() const { return m_folders.file(QStringLiteral("Options.cds")); }
    // Left, top and outer size as the window system has them now, frame included.
    QRect outerGeometry() const { return m_placement.outerGeometry(); }
    int pictureDecodeCount() const { return m_pictureFiles.decodeCount(); }
    int picturesPrefetched() const { return m_pictureFiles.prefetchedCount(); }
    int picturesDecodedAhead() const { return m_pictureFiles.decodedAheadCount(); }

    // The window's own state.
    QString CURRENT_PATH; // full path of the picture now shown
    int WKIMG_COUNT = 0;  // LoadPicture runs so far; insert position of a thumbnail
    QString WKIMAGE_PATH; // path of the thumbnail last clicked
    QString PARM_FILE;    // last command-line argument
    QString HLDPATH2;     // initial folder of the save dialog

    // Controls, named as the user-facing design names them.
    MainToolBar* ToolBar2; // the command buttons
    SplitterBar* Splitter1;
    SplitterBar* Splitter2;
    SplitterBar* Splitter3;
    AdjustmentPanel* ToolBar1; // the sliders and the one-shot commands
    QTabWidget* TabControl1;
    QWidget* TabItem1;
    QWidget* TabItem2;
    QWidget* TabItem3;
    ThumbnailStrip* ListBox1;
    QTableView* Grid1;
    QTableView* Grid2;
    PictureViewBox* ScrollBox1;   // the picture view with its effects and the crop frame
    PictureControl* Image1;       // shows the session's working picture
    CatalogueCommands* Catalogue; // the grids' menu (PopupMenu1) and its commands
    FileDialogSettings OpenDialog1;
    FileDialogSettings SaveDialog1;
    CameraComponent* CameraCmpnt1;
    Table* ClientDataSet1; // favourites, "Favorites.cds"
    Table* ClientDataSet2; // history, "History.cds"
    Table* ClientDataSet3; // options, "Options.cds"

signals:
    void closed();
    void startedUp(); // the start-up's work that waited for the first paint is done

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void createTabs();
    void connectHandlers();
    void layoutRegions();
    // Connects a signal to a handler that runs inside the error guard.
    template <class Sender, class Signal, class Handler>
    void on(Sender* sender, Signal signal, Handler handler);

    Ui& m_ui;
    ProgramFolders m_folders;
    StoredOptions m_options;
    std::unique_ptr<OptionsStore> m_optionsStore;
    HelpTopics::Callers m_helpCallers;
    PeerList m_peers;
    std::unique_ptr<DeviceLink> m_deviceLink; // the link's manager and profile
    std::unique_ptr<CatalogueController> m_catalogue;
    QRandomGenerator m_random;
    PictureLoader m_pictureLoader;
    PictureFileCache m_pictureFiles{m_pictureLoader};
    PictureSession m_session;
    DesktopInput* m_desktop = nullptr;
    SystemPrinter m_printer;
    std::unique_ptr<CameraCapture> m_camera;
    FramePlacement m_placement;
    bool m_shown = false;
    AfterFirstPaint* m_startUp = nullptr;
    FullScreen* m_fullScreen = nullptr;
    int m_toolBarHeight = 40;
    int m_sidePanelWidth = 120;
    int m_tabHeight = 125;
};

// The program-wide reference to the main window; the other windows' references are declared
// with their classes.
inline TMain1* Main1 = nullptr;

} // namespace quillane
