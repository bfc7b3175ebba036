#include "catalogue/CatalogueController.h"
#include "catalogue/CatalogueRecord.h"
#include "catalogue/CatalogueTable.h"
#include "platform/core/FacilityError.h"
#include "platform/core/Guard.h"
#include "platform/core/Ui.h"
#include "platform/table/Table.h"
#include "platform/table/TableModel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableView>
#include <utility>

namespace quillane {

namespace {

const QString kFavoritesFile = QStringLiteral("Favorites.cds");
const QString kHistoryFile = QStringLiteral("History.cds");

} // namespace

CatalogueController::CatalogueController(CatalogueHost& host, QObject* parent)
    : QObject(parent), m_host(host), m_favorites(new Table(this)), m_history(new Table(this)),
      m_favoritesLink(new TableModel(this)), m_historyLink(new TableModel(this)) {
    m_favorites->setObjectName(QStringLiteral("ClientDataSet1"));
    m_history->setObjectName(QStringLiteral("ClientDataSet2"));
    m_favoritesLink->setObjectName(QStringLiteral("LinkGridToDataSource1"));
    m_favoritesLink->setTable(m_favorites);
    m_historyLink->setObjectName(QStringLiteral("LinkGridToDataSource2"));
    m_historyLink->setTable(m_history);
}

// The grids may outlive the models: they must not show them any more.
CatalogueController::~CatalogueController() {
    for (QTableView* grid : {m_favoritesGrid, m_historyGrid}) {
        if (grid)
            grid->setModel(nullptr);
    }
}

QString CatalogueController::fileName(const QString& name) const {
    return m_host.folders().file(name);
}

CatalogueController::GridRow& CatalogueController::gridRow(QTableView* grid) {
    return grid == m_favoritesGrid ? m_favoritesRow : m_historyRow;
}

void CatalogueController::bind(QTableView* favoritesGrid, QTableView* historyGrid,
                               QTabWidget* tabs) {
    m_favoritesGrid = favoritesGrid;
    m_historyGrid = historyGrid;
    m_tabs = tabs;
    Ui& ui = m_host.ui();
    QWidget* parent = m_host.messageParent();
    const std::pair<QTableView*, TableModel*> bindings[] = {{favoritesGrid, m_favoritesLink},
                                                            {historyGrid, m_historyLink}};
    for (const auto& [grid, link] : bindings) {
        grid->setModel(link);
        connect(link, &TableModel::failed, this,
                [&ui, parent](const QString& message) { ui.showError(parent, message); });
        connect(link, &QAbstractItemModel::modelReset, this,
                guarded(ui, parent, [this, grid] { followTableRow(grid); }));
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, grid](const QModelIndex& current) {
                    if (m_movingGridRow || !current.isValid())
                        return;
                    gridRow(grid).chosenByProgram = false;
                    emit rowPicked(grid);
                });
        connect(grid, &QAbstractItemView::clicked, this, [this, grid](const QModelIndex& index) {
            if (!gridRow(grid).chosenByProgram || index.row() != grid->currentIndex().row())
                return;
            gridRow(grid).chosenByProgram = false;
            emit rowPicked(grid);
        });
    }
    connect(tabs, &QTabWidget::currentChanged, this, [this, &ui, parent] {
        for (QTableView* grid : {m_favoritesGrid, m_historyGrid}) {
            if (gridRow(grid).followPending && grid->isVisible())
                runGuarded(ui, parent, [this, grid] { followTableRow(grid); });
        }
    });
}

// ---- Opening the tables ----

// Opens a table from its file, creating it when missing. A file that is no such table is
// moved aside, said once, and the table starts empty.
void CatalogueController::openTable(Table& table) {
    const OpenOutcome outcome = table.openOrRecover(catalogueFields());
    if (outcome.status == OpenOutcome::Status::Recovered)
        m_host.ui().showError(m_host.messageParent(), outcome.message);
}

// Opens a table at start-up. A missing file makes a new, empty list whose grid shows nothing
// until its first row; a file that is no such table is moved aside, said once, and the list
// starts empty the same way. Answers whether the table came from its file.
bool CatalogueController::openAtStartUp(Table& table, TableModel& link, const QString& name) {
    table.setFileName(name);
    const bool existed = QFileInfo::exists(name);
    if (!existed && m_holding) {
        m_missingTables << &table;
        link.detach();
        return false;
    }
    OpenOutcome outcome;
    try {
        outcome = table.openOrRecover(catalogueFields());
    } catch (const FacilityError&) {
        if (existed)
            return false; // passed over: the table stays closed; its commands try again
    }
    if (!existed || outcome.status != OpenOutcome::Status::Opened) {
        if (!outcome.message.isEmpty())
            m_host.ui().showError(m_host.messageParent(), outcome.message);
        link.detach();
        return false;
    }
    return true;
}

void CatalogueController::openFavorites() {
    if (!openAtStartUp(*m_favorites, *m_favoritesLink, fileName(kFavoritesFile)))
        return;
    // Start-up goes on to the history whatever happens here.
    try {
        if (!m_favorites->isEmpty())
            m_favoritesLink->attach();
        else if (!m_host.commandLinePicture().isEmpty())
            m_host.showCommandLinePicture();
        m_favorites->setIndexFieldNames(QStringLiteral("Path"));
        m_favorites->first();
        followTableRow(m_favoritesGrid);
    } catch (const FacilityError& error) {
        m_host.ui().showError(m_host.messageParent(), error.message());
    }
}

void CatalogueController::openHistory() {
    const bool wasAttached = m_historyLink->isAttached();
    if (m_holding)
        m_historyLink->detach(); // the table opens without filling the grid
    if (!openAtStartUp(*m_history, *m_historyLink, fileName(kHistoryFile)))
        return;
    const bool fill = wasAttached || !m_history->isEmpty();
    if (m_holding)
        m_historyFillHeld = fill;
    else if (fill)
        m_historyLink->attach();
}

// ---- Recording pictures ----

void CatalogueController::addFavorite(const QString& path) {
    const CatalogueRecord record = catalogueRecordFor(
        path, m_host.folders().FILE_DELIM2, QDateTime::currentDateTime(), QLocale::system());
    if (!m_favorites->isOpen())
        openTable(*m_favorites);
    // A listed path only becomes the current row. Attaching the grid shows the rows anew,
    // with that row or the new one selected.
    if (!m_favorites->locate(QStringLiteral("Path"), record.Path)) {
        m_favoritesLink->detach();
        appendCatalogueRow(*m_favorites, record);
    }
    m_favoritesLink->attach();
}

void CatalogueController::writeHeldFiles() {
    m_holding = false;
    if (std::exchange(m_historyFillHeld, false))
        m_historyLink->attach();
    for (Table* table : std::exchange(m_missingTables, {})) {
        if (table->isOpen())
            continue; // a command made it meanwhile
        try {
            openTable(*table);
        } catch (const FacilityError&) {
            // As at start-up: the table stays closed and its commands try again.
        }
    }
    for (const CatalogueRecord& record : std::exchange(m_heldHistory, {})) {
        try {
            writeHistory(record);
        } catch (const FacilityError& error) {
            m_host.ui().showError(m_host.messageParent(), error.message());
        }
    }
}

void CatalogueController::recordHistory(const QString& path) {
    const CatalogueRecord record = catalogueRecordFor(
        path, m_host.folders().FILE_DELIM2, QDateTime::currentDateTime(), QLocale::system());
    if (m_holding)
        m_heldHistory << record;
    else
        writeHistory(record);
}

void CatalogueController::writeHistory(const CatalogueRecord& record) {
    m_historyLink->detach();
    if (!m_history->isOpen()) {
        try {
            openTable(*m_history);
        } catch (const FacilityError&) {
            // The append below reports the closed table.
        }
    }
    appendCatalogueRow(*m_history, record);
    m_historyLink->attach();
}

void CatalogueController::locateFavorite(const QString& path) {
    // A list that could not be opened has no row to find.
    if (m_favorites->isOpen() && m_favorites->locate(QStringLiteral("Path"), path))
        followTableRow(m_favoritesGrid);
}

// ---- The grids ----

// Selects the grid row of its table's current row, keeping the column the user was in.
// Finding a row's place counts the rows before it, which a long history makes slow: a
// hidden grid does it when its tab is shown.
void CatalogueController::followTableRow(QTableView* grid) {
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
int CatalogueController::gridRowOfCurrent(TableModel* link) const {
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

void CatalogueController::showPickedRow(QTableView* grid) {
    auto* link = static_cast<TableModel*>(grid->model());
    if (!link->makeCurrent(grid->currentIndex().row()))
        return; // the row is gone
    m_host.showPicture(link->table()->text(cataloguefield::Path));
}

// ---- The menu ----

Table* CatalogueController::shownTable() const {
    if (m_tabs->currentWidget() == m_favoritesGrid->parentWidget())
        return m_favorites;
    if (m_tabs->currentWidget() == m_historyGrid->parentWidget())
        return m_history;
    return nullptr; // the Pictures tab: the menu is not offered there
}

void CatalogueController::editDescription() {
    m_favoritesLink->setEditable(true);
    m_favoritesGrid->setEditTriggers(QAbstractItemView::DoubleClicked |
                                     QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed);
    if (m_favoritesLink->columnCount() <= cataloguefield::Description)
        throw FacilityError(
            QStringLiteral("Column index %1 out of range: the grid shows no columns.")
                .arg(cataloguefield::Description));
    // The current cell first: a grid that takes the focus without one picks its first row.
    const QScopedValueRollback moving(m_movingGridRow, true);
    const int row = m_favoritesLink->rowOfCurrent();
    if (row >= 0) {
        m_favoritesGrid->setCurrentIndex(m_favoritesLink->index(row, cataloguefield::Description));
        gridRow(m_favoritesGrid) = {true, false};
    }
    m_favoritesGrid->setFocus(Qt::OtherFocusReason);
}

void CatalogueController::deleteCurrent() {
    Table* table = shownTable();
    if (!table)
        return;
    const QString name = table->text(cataloguefield::Name);
    if (!m_host.ui().askYesNo(m_host.messageParent(), QStringLiteral("Warning"),
                              QStringLiteral("Do You want to Delete: ") + name +
                                  QStringLiteral(" from the List ?")))
        return;
    table->deleteRow();
}

void CatalogueController::deleteAll() {
    Table* table = shownTable();
    if (!table)
        return;
    const QString word =
        table == m_favorites ? QStringLiteral("Favorites") : QStringLiteral("History");
    if (!m_host.ui().askYesNo(m_host.messageParent(), QStringLiteral("Warning"),
                              QStringLiteral("Do You want to Delete all ") + word +
                                  QStringLiteral(" from the List ?")))
        return;
    deleteAllRows(*table);
}

void CatalogueController::sortShown(const QString& fieldNames) {
    if (Table* table = shownTable())
        reopenOrdered(*table, fieldNames);
}

} // namespace quillane
