// The catalogue of the main window: the favourites and history tables, how pictures are
// recorded in them, their grids and the grids' menu.
//
// A grid's selected row is the row of its table that the commands act on. When the program
// moves a table's row (the favourites lookup after Open, a new row, a deletion, a sort), the
// grid's selection follows without loading that row's picture: only a row the user picks
// shows its picture. A click on a row that the program selected also counts as picking it.
#include "app/QuillaneMain.h"
#include "catalogue/CatalogueRecord.h"
#include "catalogue/CatalogueTable.h"
#include "platform/core/Guard.h"

#include <QFileInfo>
#include <QGestureEvent>
#include <QScopedValueRollback>
#include <QSet>
#include <functional>

namespace quillane {

namespace {

const QString kFavoritesFile = QStringLiteral("Favorites.cds");
const QString kHistoryFile = QStringLiteral("History.cds");

// Runs an action once per touch gesture on the watched widget: at a gesture's first event,
// whatever kind it is. The events go on to the widget (a pan still scrolls).
class GestureWatcher : public QObject {
public:
    GestureWatcher(std::function<void()> action, QObject* parent)
        : QObject(parent), m_action(std::move(action)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Gesture)
            return false;
        bool begun = false;
        for (QGesture* gesture : static_cast<QGestureEvent*>(event)->gestures()) {
            if (!m_running.contains(gesture)) {
                m_running.insert(gesture);
                begun = true;
            }
            if (gesture->state() == Qt::GestureFinished || gesture->state() == Qt::GestureCanceled)
                m_running.remove(gesture);
        }
        if (begun)
            m_action();
        return false;
    }

private:
    std::function<void()> m_action;
    QSet<QGesture*> m_running;
};

} // namespace

void TMain1::connectCatalogue() {
    ClientDataSet1 = new Table(this);
    ClientDataSet1->setObjectName(QStringLiteral("ClientDataSet1"));
    ClientDataSet2 = new Table(this);
    ClientDataSet2->setObjectName(QStringLiteral("ClientDataSet2"));
    ClientDataSet3 = new Table(this);
    ClientDataSet3->setObjectName(QStringLiteral("ClientDataSet3"));
    LinkGridToDataSource1 = new TableModel(this);
    LinkGridToDataSource1->setObjectName(QStringLiteral("LinkGridToDataSource1"));
    LinkGridToDataSource1->setTable(ClientDataSet1);
    LinkGridToDataSource2 = new TableModel(this);
    LinkGridToDataSource2->setObjectName(QStringLiteral("LinkGridToDataSource2"));
    LinkGridToDataSource2->setTable(ClientDataSet2);

    const std::pair<QTableView*, TableModel*> bindings[] = {{Grid1, LinkGridToDataSource1},
                                                            {Grid2, LinkGridToDataSource2}};
    for (const auto& [grid, link] : bindings) {
        grid->setModel(link);
        connect(link, &TableModel::failed, this,
                [this](const QString& message) { m_ui.showError(this, message); });
        // In the grid's context: the tables outlive the grids when the window is destroyed.
        connect(link, &QAbstractItemModel::modelReset, grid,
                [this, grid] { runGuarded(m_ui, this, [this, grid] { followTableRow(grid); }); });
        auto selectionChanged = grid == Grid1 ? &TMain1::Grid1SelChanged : &TMain1::Grid2SelChanged;
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, grid, selectionChanged](const QModelIndex& current) {
                    if (m_movingGridRow || !current.isValid() || Main1 != this)
                        return;
                    gridRow(grid).chosenByProgram = false;
                    runGuarded(m_ui, this,
                               [this, selectionChanged] { (this->*selectionChanged)(); });
                });
        connect(grid, &QAbstractItemView::clicked, this,
                [this, grid, selectionChanged](const QModelIndex& index) {
                    if (!gridRow(grid).chosenByProgram || index.row() != grid->currentIndex().row())
                        return;
                    gridRow(grid).chosenByProgram = false;
                    runGuarded(m_ui, this,
                               [this, selectionChanged] { (this->*selectionChanged)(); });
                });
    }

    // The tab control also changes tabs while the window's children are destroyed; Main1 is
    // cleared first.
    connect(TabControl1, &QTabWidget::currentChanged, this, [this] {
        if (Main1 != this)
            return;
        for (QTableView* grid : {Grid1, Grid2}) {
            if (gridRow(grid).followPending && grid->isVisible())
                runGuarded(m_ui, this, [this, grid] { followTableRow(grid); });
        }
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

// ---- Opening the tables ----

// Opens a catalogue table from its file, creating it when missing. A file that is no such
// table is moved aside, said once, and the table starts empty.
void TMain1::openCatalogueTable(Table& table) {
    const OpenOutcome outcome = table.openOrRecover(catalogueFields());
    if (outcome.status == OpenOutcome::Status::Recovered)
        m_ui.showError(this, outcome.message);
}

// Opens a catalogue table at start-up. A missing file makes a new, empty list whose grid
// shows nothing until its first row; a file that is no such table is moved aside, said once,
// and the list starts empty the same way. Answers whether the table came from its file.
bool TMain1::openCatalogueAtStartUp(Table& table, TableModel& link, const QString& fileName) {
    table.setFileName(fileName);
    const bool existed = QFileInfo::exists(fileName);
    OpenOutcome outcome;
    try {
        outcome = table.openOrRecover(catalogueFields());
    } catch (const FacilityError&) {
        if (existed)
            return false; // passed over: the table stays closed; its commands try again
    }
    if (!existed || outcome.status != OpenOutcome::Status::Opened) {
        if (!outcome.message.isEmpty())
            m_ui.showError(this, outcome.message);
        link.detach();
        return false;
    }
    return true;
}

void TMain1::OpenFavorites() {
    if (!openCatalogueAtStartUp(*ClientDataSet1, *LinkGridToDataSource1,
                                ROOTPATH + FILE_DELIM + kFavoritesFile))
        return;
    // Start-up goes on to the history whatever happens here.
    try {
        if (!ClientDataSet1->isEmpty())
            LinkGridToDataSource1->attach();
        else if (!PARM_FILE.isEmpty())
            showCommandLinePicture();
        ClientDataSet1->setIndexFieldNames(QStringLiteral("Path"));
        ClientDataSet1->first();
        followTableRow(Grid1);
    } catch (const FacilityError& error) {
        m_ui.showError(this, error.message());
    }
}

// The command-line picture goes into the view only: no caption, thumbnail, undo copies or
// history. A failure is shown and start-up goes on.
void TMain1::showCommandLinePicture() {
    try {
        Image1->setBitmap(m_pictureFiles.read(PARM_FILE));
        CURRENT_PATH = PARM_FILE;
    } catch (const FacilityError& error) {
        m_ui.showError(this, error.message());
    }
}

void TMain1::OpenHistory() {
    if (!openCatalogueAtStartUp(*ClientDataSet2, *LinkGridToDataSource2,
                                ROOTPATH + FILE_DELIM + kHistoryFile))
        return;
    if (!ClientDataSet2->isEmpty())
        LinkGridToDataSource2->attach();
}

// ---- Recording pictures ----

void TMain1::FavoritesBtnClick() {
    const CatalogueRecord record = catalogueRecordFor(
        CURRENT_PATH, FILE_DELIM2, QDateTime::currentDateTime(), QLocale::system());
    if (!ClientDataSet1->isOpen())
        openCatalogueTable(*ClientDataSet1);
    // A listed path only becomes the current row. Attaching the grid shows the rows anew,
    // with that row or the new one selected.
    if (!ClientDataSet1->locate(QStringLiteral("Path"), record.Path)) {
        LinkGridToDataSource1->detach();
        appendCatalogueRow(*ClientDataSet1, record);
    }
    LinkGridToDataSource1->attach();
}

void TMain1::UpDateHistory() {
    const CatalogueRecord record = catalogueRecordFor(
        CURRENT_PATH, FILE_DELIM2, QDateTime::currentDateTime(), QLocale::system());
    LinkGridToDataSource2->detach();
    if (!ClientDataSet2->isOpen()) {
        try {
            openCatalogueTable(*ClientDataSet2);
        } catch (const FacilityError&) {
            // The append below reports the closed table.
        }
    }
    appendCatalogueRow(*ClientDataSet2, record);
    LinkGridToDataSource2->attach();
}

void TMain1::LocateFavorite(const QString& path) {
    // A list that could not be opened has no row to find.
    if (ClientDataSet1->isOpen() && ClientDataSet1->locate(QStringLiteral("Path"), path))
        followTableRow(Grid1);
}

// ---- The grids ----

TMain1::GridRow& TMain1::gridRow(QTableView* grid) {
    return grid == Grid1 ? m_grid1Row : m_grid2Row;
}

// Selects the grid row of its table's current row, keeping the column the user was in.
// Finding a row's place counts the rows before it, which a long history makes slow: a
// hidden grid does it when its tab is shown.
void TMain1::followTableRow(QTableView* grid) {
    if (!grid->isVisible()) {
        gridRow(grid).followPending = true;
        return;
    }
    gridRow(grid).followPending = false;
    auto* link = static_cast<TableModel*>(grid->model());
    const int row = gridRowOfCurrent(link);
    const QScopedValueRollback moving(m_movingGridRow, true);
    if (row < 0) {
        grid->selectionModel()->clear();
    } else {
        const int column = std::max(0, grid->currentIndex().column());
        grid->setCurrentIndex(link->index(row, std::min(column, link->columnCount() - 1)));
    }
    gridRow(grid).chosenByProgram = row >= 0;
}

// The grid row of the table's current row, -1 for none. A new row of a list in the order of
// adding is the last one, and a reopened list stands on its first: those are told by the rows
// the grid is about to show anyway, without counting the rows before the current one.
int TMain1::gridRowOfCurrent(TableModel* link) const {
    const int rows = link->rowCount();
    const qint64 current = link->table() ? link->table()->currentRowId() : 0;
    if (rows == 0 || current == 0)
        return link->rowOfCurrent();
    if (link->rowIdAt(0) == current)
        return 0;
    if (link->rowIdAt(rows - 1) == current)
        return rows - 1;
    return link->rowOfCurrent();
}

// The picked row becomes its table's current row and its picture is shown.
void TMain1::showGridRowPicture(QTableView* grid) {
    auto* link = static_cast<TableModel*>(grid->model());
    if (!link->makeCurrent(grid->currentIndex().row()))
        return; // the row is gone
    LoadPicture(link->table()->text(cataloguefield::Path));
}

void TMain1::Grid1SelChanged() {
    showGridRowPicture(Grid1);
}

void TMain1::Grid2SelChanged() {
    showGridRowPicture(Grid2);
}

void TMain1::Grid1Gesture() {
    m_ui.popupMenu(PopupMenu1, QPoint(200, 200));
}

// ---- The menu ----

Table* TMain1::activeCatalogue() const {
    if (TabControl1->currentWidget() == TabItem2)
        return ClientDataSet1;
    if (TabControl1->currentWidget() == TabItem3)
        return ClientDataSet2;
    return nullptr; // the Pictures tab: the menu is not offered there
}

void TMain1::mnuEditDescClick() {
    LinkGridToDataSource1->setEditable(true);
    Grid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    if (LinkGridToDataSource1->columnCount() <= cataloguefield::Description)
        throw FacilityError(
            QStringLiteral("Column index %1 out of range: the grid shows no columns.")
                .arg(cataloguefield::Description));
    // The current cell first: a grid that takes the focus without one picks its first row.
    const QScopedValueRollback moving(m_movingGridRow, true);
    const int row = LinkGridToDataSource1->rowOfCurrent();
    if (row >= 0) {
        Grid1->setCurrentIndex(LinkGridToDataSource1->index(row, cataloguefield::Description));
        gridRow(Grid1) = {true, false};
    }
    Grid1->setFocus(Qt::OtherFocusReason);
}

void TMain1::MnuDeleteClick() {
    Table* table = activeCatalogue();
    if (!table)
        return;
    const QString name = table->text(cataloguefield::Name);
    if (!m_ui.askYesNo(this, QStringLiteral("Warning"),
                       QStringLiteral("Do You want to Delete: ") + name +
                           QStringLiteral(" from the List ?")))
        return;
    table->deleteRow();
}

void TMain1::mnuDelAllClick() {
    Table* table = activeCatalogue();
    if (!table)
        return;
    const QString word =
        table == ClientDataSet1 ? QStringLiteral("Favorites") : QStringLiteral("History");
    if (!m_ui.askYesNo(this, QStringLiteral("Warning"),
                       QStringLiteral("Do You want to Delete all ") + word +
                           QStringLiteral(" from the List ?")))
        return;
    deleteAllRows(*table);
}

void TMain1::sortActiveCatalogue(const QString& fieldNames) {
    if (TabControl1->currentWidget() == TabItem2)
        reopenOrdered(*ClientDataSet1, fieldNames);
    if (TabControl1->currentWidget() == TabItem3)
        reopenOrdered(*ClientDataSet2, fieldNames);
}

void TMain1::MenuItem2Click() {
    sortActiveCatalogue(QStringLiteral("Name"));
}

void TMain1::MenuItem3Click() {
    sortActiveCatalogue(QStringLiteral("ID"));
}

} // namespace quillane
