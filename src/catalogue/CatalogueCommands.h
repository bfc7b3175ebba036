#pragma once

#include "catalogue/CatalogueController.h"

#include <QAction>
#include <QMenu>
#include <QObject>

class QTableView;

namespace quillane {

// The catalogue's commands in the main window: the grids' pop-up menu (on a right click in a
// grid, a touch gesture on the favourites, or the window's Menu button), its items, and a row
// picked in a grid. Every command runs in the error guard.
class CatalogueCommands : public QObject {
    Q_OBJECT
public:
    CatalogueCommands(CatalogueController& catalogue, CatalogueHost& host, QTableView* favorites,
                      QTableView* history, QWidget* window);

    void Grid1SelChanged();
    void Grid2SelChanged();
    void Grid1Gesture();
    void mnuEditDescClick();
    void MnuDeleteClick();
    void mnuDelAllClick();
    void MenuItem2Click();
    void MenuItem3Click();

    QMenu* PopupMenu1;
    QAction* mnuEditDesc;
    QAction* MenuItem5;
    QAction* MnuDelete;
    QAction* mnuDelAll;
    QAction* MenuItem1;
    QAction* MenuItem2;
    QAction* MenuItem3;
    QAction* MenuItem4;
    QAction* Help; // opens the help window: the main window connects it

private:
    void createMenu(QWidget* window);

    CatalogueController& m_catalogue;
    CatalogueHost& m_host;
    QTableView* m_favorites;
    QTableView* m_history;
};

// A grid of the catalogue: one column per field, whole rows selected, no row numbers.
QTableView* makeCatalogueGrid(const char* name);

} // namespace quillane
