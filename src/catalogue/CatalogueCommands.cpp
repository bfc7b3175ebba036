/*
 * Builds the catalogue grids and the pop-up menu shared by the favourites and history grids. It
 * routes menu items, picked rows and favourites gestures to the catalogue controller. Every route
 * goes through the error guard with the host's message parent, so a failing command is reported
 * there rather than escaping the handler. Menu icons are set only when the menu is first about to
 * show.
 */
#include "catalogue/CatalogueCommands.h"

#include "catalogue/GestureWatcher.h"
#include "platform/core/Guard.h"
#include "platform/core/Ui.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <memory>
#include <vector>

namespace quillane {

// Each grid selects one whole row at a time and cannot be edited. It asks for its menu through
// customContextMenuRequested, which the commands connect.
QTableView* makeCatalogueGrid(const char* name) {
    auto* view = new QTableView;
    view->setObjectName(QLatin1String(name));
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
    // One column per field and no row numbers: sizing a numbered header for a long history
    // would also measure its labels at every reset.
    view->verticalHeader()->hide();
    view->setShowGrid(true);
    return view;
}

CatalogueCommands::CatalogueCommands(CatalogueController& catalogue, CatalogueHost& host,
                                     QTableView* favorites, QTableView* history, QWidget* window)
    : QObject(window), m_catalogue(catalogue), m_host(host), m_favorites(favorites),
      m_history(history) {
    createMenu(window);
    Ui& ui = host.ui();
    // The controller reports which grid a row was picked in. A match with the favourites view
    // chooses Grid1SelChanged, and any other grid goes to the history handler.
    connect(&catalogue, &CatalogueController::rowPicked, this, [this, &ui](QTableView* grid) {
        runGuarded(ui, m_host.messageParent(),
                   [this, grid] { grid == m_favorites ? Grid1SelChanged() : Grid2SelChanged(); });
    });
    // Pairs each menu action with its member handler so one loop connects them all. The dash items
    // and Help are left out of it.
    const std::pair<QAction*, void (CatalogueCommands::*)()> commands[] = {
        {mnuEditDesc, &CatalogueCommands::mnuEditDescClick},
        {MnuDelete, &CatalogueCommands::MnuDeleteClick},
        {mnuDelAll, &CatalogueCommands::mnuDelAllClick},
        {MenuItem2, &CatalogueCommands::MenuItem2Click},
        {MenuItem3, &CatalogueCommands::MenuItem3Click}};
    for (const auto& [action, command] : commands)
        connect(action, &QAction::triggered, this,
                guarded(ui, m_host.messageParent(), [this, command] { (this->*command)(); }));
    for (QTableView* grid : {favorites, history}) {
        // The requested point is in viewport coordinates, so it is mapped to global ones before
        // the menu pops up.
        connect(grid, &QWidget::customContextMenuRequested, this, [this, &ui, grid](QPoint at) {
            ui.popupMenu(PopupMenu1, grid->viewport()->mapToGlobal(at));
        });
    }
    // Touch gestures reach the grid through its viewport. These are made with two or more
    // fingers only: a one-finger tap picks a row, and Qt also makes tap-and-hold out of a
    // mouse button held still, which must not pop the menu up away from the pointer.
    for (Qt::GestureType type : {Qt::PanGesture, Qt::PinchGesture, Qt::SwipeGesture})
        favorites->viewport()->grabGesture(type);
    // Gestures on the favourites viewport open the menu through Grid1Gesture, guarded like the
    // other commands.
    favorites->viewport()->installEventFilter(new GestureWatcher(
        [this, &ui] { runGuarded(ui, m_host.messageParent(), [this] { Grid1Gesture(); }); }, this));
}

void CatalogueCommands::createMenu(QWidget* window) {
    PopupMenu1 = new QMenu(window);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    std::vector<std::pair<QAction*, QStyle::StandardPixmap>> icons;
    // Adds one action. SP_CustomBase marks an item without an icon; every other item is queued for
    // the delayed icon load.
    auto item = [this, &icons](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        QAction* action = PopupMenu1->addAction(text);
        action->setObjectName(QLatin1String(name));
        if (icon != QStyle::SP_CustomBase)
            icons.emplace_back(action, icon);
        return action;
    };
    const auto none = QStyle::SP_CustomBase;
    mnuEditDesc =
        item("mnuEditDesc", QStringLiteral("Edit Description"), QStyle::SP_FileDialogDetailedView);
    // Items of dashes, 20, 12 and 17 long, split the menu into groups and are given no handler.
    MenuItem5 = item("MenuItem5", QString(20, u'-'), none);
    MnuDelete = item("MnuDelete", QStringLiteral("Delete"), QStyle::SP_TrashIcon);
    mnuDelAll = item("mnuDelAll", QStringLiteral("Delete All"), QStyle::SP_DialogDiscardButton);
    MenuItem1 = item("MenuItem1", QString(12, u'-'), none);
    MenuItem2 = item("MenuItem2", QStringLiteral("Sort by Name"), QStyle::SP_ArrowDown);
    MenuItem3 = item("MenuItem3", QStringLiteral("Sort by Date"), QStyle::SP_FileDialogInfoView);
    MenuItem4 = item("MenuItem4", QString(17, u'-'), none);
    Help = item("Help", QStringLiteral("Help"), QStyle::SP_DialogHelpButton);
    // The style's icons are read from picture files, and the first read loads every picture
    // format plugin: that waits until someone opens the menu, not before the first paint.
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(PopupMenu1, &QMenu::aboutToShow, this, [window, icons, once] {
        QObject::disconnect(*once);
        for (const auto& [action, icon] : icons)
            action->setIcon(window->style()->standardIcon(icon));
    });
}

void CatalogueCommands::Grid1SelChanged() {
    m_catalogue.showPickedRow(m_favorites);
}
void CatalogueCommands::Grid2SelChanged() {
    m_catalogue.showPickedRow(m_history);
}
void CatalogueCommands::Grid1Gesture() {
    // The gesture menu appears at a fixed screen point, not where the fingers were.
    m_host.ui().popupMenu(PopupMenu1, QPoint(200, 200));
}
void CatalogueCommands::mnuEditDescClick() {
    m_catalogue.editDescription();
}
void CatalogueCommands::MnuDeleteClick() {
    m_catalogue.deleteCurrent();
}
void CatalogueCommands::mnuDelAllClick() {
    m_catalogue.deleteAll();
}
void CatalogueCommands::MenuItem2Click() {
    m_catalogue.sortShown(QStringLiteral("Name"));
}
void CatalogueCommands::MenuItem3Click() {
    // The Sort by Date item sorts on the ID field.
    m_catalogue.sortShown(QStringLiteral("ID"));
}

} // namespace quillane
