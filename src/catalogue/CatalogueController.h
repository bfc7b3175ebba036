#pragma once

#include "catalogue/CatalogueHost.h"
#include "catalogue/CatalogueRecord.h"

#include <QObject>
#include <QString>

class QTableView;
class QTabWidget;

namespace quillane {

class Table;
class TableModel;

// The favourites and history tables, the models that show them in their grids, and which
// grid row follows which table row.
//
// A grid's selected row is the row of its table that the commands act on. When the program
// moves a table's row (the favourites lookup after Open, a new row, a deletion, a sort), the
// grid's selection follows without loading that row's picture: only a row the user picks
// shows its picture. A click on a row that the program selected also counts as picking it.
class CatalogueController : public QObject {
    Q_OBJECT
public:
    explicit CatalogueController(CatalogueHost& host, QObject* parent = nullptr);
    ~CatalogueController() override;

    Table& favorites() const { return *m_favorites; }
    Table& history() const { return *m_history; }
    TableModel& favoritesLink() const { return *m_favoritesLink; }
    TableModel& historyLink() const { return *m_historyLink; }

    // Shows the tables in the grids; `tabs` holds the grids' pages, where a hidden grid
    // follows its table's row once its page is shown.
    void bind(QTableView* favoritesGrid, QTableView* historyGrid, QTabWidget* tabs);

    // Start-up: opens each table from its file in the working folder, or makes it new.
    void openFavorites();
    void openHistory();
    // A start-up that waits on no disk flush: from holdFileWrites() until writeHeldFiles(), a
    // table whose file is missing is not made yet (its list is new and empty all the same) and
    // history rows wait in memory; writeHeldFiles() makes those files and writes the rows in
    // their order, as if each had been done at its time. The history grid, out of sight on
    // its tab, is filled then too: Qt sets up an entry for each of its rows, some
    // milliseconds for a long history, which the first paint does not need.
    void holdFileWrites() { m_holding = true; }
    void writeHeldFiles();

    // Recording pictures.
    void addFavorite(const QString& path);
    void recordHistory(const QString& path);
    void locateFavorite(const QString& path);

    // The grids' menu; each acts on the list of the tab shown.
    void editDescription();
    void deleteCurrent();
    void deleteAll();
    void sortShown(const QString& fieldNames);

    // The picked row of a grid becomes its table's current row and its picture is shown.
    void showPickedRow(QTableView* grid);

    // Selects the grid row of its table's current row; a hidden grid does so when shown.
    void followTableRow(QTableView* grid);

signals:
    // The user picked a row of a grid (not the program).
    void rowPicked(QTableView* grid);

private:
    struct GridRow {
        bool chosenByProgram = false; // the selected row was chosen by the program
        bool followPending = false;   // hidden while its table's row moved
    };
    GridRow& gridRow(QTableView* grid);
    void openTable(Table& table);
    bool openAtStartUp(Table& table, TableModel& link, const QString& fileName);
    void writeHistory(const CatalogueRecord& record);
    Table* shownTable() const;
    int gridRowOfCurrent(TableModel* link) const;
    QString fileName(const QString& name) const;

    CatalogueHost& m_host;
    Table* m_favorites;
    Table* m_history;
    TableModel* m_favoritesLink;
    TableModel* m_historyLink;
    QTableView* m_favoritesGrid = nullptr;
    QTableView* m_historyGrid = nullptr;
    QTabWidget* m_tabs = nullptr;
    GridRow m_favoritesRow;
    GridRow m_historyRow;
    bool m_movingGridRow = false; // the program, not the user, is moving a grid's row
    bool m_holding = false;
    QList<Table*> m_missingTables;        // to be made by writeHeldFiles()
    QList<CatalogueRecord> m_heldHistory; // to be written by writeHeldFiles()
    bool m_historyFillHeld = false;       // the history grid is filled by writeHeldFiles()
};

} // namespace quillane
