// The main window's side of the catalogue: the favourites and history live in a
// CatalogueController; these are the window's commands and its wiring of grids and menu.
#include "app/QuillaneMain.h"
#include "catalogue/CatalogueController.h"
#include "catalogue/GestureWatcher.h"
#include "platform/core/Guard.h"

namespace quillane {

void TMain1::connectCatalogue() {
    ClientDataSet3 = new Table(this);
    ClientDataSet3->setObjectName(QStringLiteral("ClientDataSet3"));
    m_catalogue = std::make_unique<CatalogueController>(*this);
    ClientDataSet1 = &m_catalogue->favorites();
    ClientDataSet2 = &m_catalogue->history();
    LinkGridToDataSource1 = &m_catalogue->favoritesLink();
    LinkGridToDataSource2 = &m_catalogue->historyLink();
    m_catalogue->bind(Grid1, Grid2, TabControl1);
    connect(m_catalogue.get(), &CatalogueController::rowPicked, this, [this](QTableView* grid) {
        runGuarded(m_ui, this,
                   [this, grid] { grid == Grid1 ? Grid1SelChanged() : Grid2SelChanged(); });
    });

    const std::pair<QAction*, void (TMain1::*)()> commands[] = {
        {mnuEditDesc, &TMain1::mnuEditDescClick},
        {MnuDelete, &TMain1::MnuDeleteClick},
        {mnuDelAll, &TMain1::mnuDelAllClick},
        {MenuItem2, &TMain1::MenuItem2Click},
        {MenuItem3, &TMain1::MenuItem3Click}};
    for (const auto& [action, command] : commands)
        connect(action, &QAction::triggered, this,
                guarded(m_ui, this, [this, command] { (this->*command)(); }));

    // Touch gestures reach the grid through its viewport. These are made with two or more
    // fingers only: a one-finger tap picks a row, and Qt also makes tap-and-hold out of a
    // mouse button held still, which must not pop the menu up away from the pointer.
    for (Qt::GestureType type : {Qt::PanGesture, Qt::PinchGesture, Qt::SwipeGesture})
        Grid1->viewport()->grabGesture(type);
    Grid1->viewport()->installEventFilter(
        new GestureWatcher([this] { runGuarded(m_ui, this, [this] { Grid1Gesture(); }); }, this));
}

void TMain1::OpenFavorites() {
    m_catalogue->openFavorites();
}
void TMain1::OpenHistory() {
    m_catalogue->openHistory();
}
void TMain1::FavoritesBtnClick() {
    m_catalogue->addFavorite(CURRENT_PATH);
}
void TMain1::UpDateHistory() {
    m_catalogue->recordHistory(CURRENT_PATH);
}
void TMain1::LocateFavorite(const QString& path) {
    m_catalogue->locateFavorite(path);
}
void TMain1::Grid1SelChanged() {
    m_catalogue->showPickedRow(Grid1);
}
void TMain1::Grid2SelChanged() {
    m_catalogue->showPickedRow(Grid2);
}
void TMain1::Grid1Gesture() {
    m_ui.popupMenu(PopupMenu1, QPoint(200, 200));
}
void TMain1::mnuEditDescClick() {
    m_catalogue->editDescription();
}
void TMain1::MnuDeleteClick() {
    m_catalogue->deleteCurrent();
}
void TMain1::mnuDelAllClick() {
    m_catalogue->deleteAll();
}
void TMain1::MenuItem2Click() {
    m_catalogue->sortShown(QStringLiteral("Name"));
}
void TMain1::MenuItem3Click() {
    m_catalogue->sortShown(QStringLiteral("ID"));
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

void TMain1::showPicture(const QString& path) {
    LoadPicture(path);
}

QWidget* TMain1::messageParent() {
    return this;
}

} // namespace quillane
