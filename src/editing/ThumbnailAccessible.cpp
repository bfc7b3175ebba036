/*
 * Gives screen readers the thumbnail strip: the factory answers for ThumbnailList widgets with a
 * list interface. The list makes item interfaces on demand, one per index, registers them with
 * QAccessible, keeps their ids and deletes them when it goes. An item holds only the list and its
 * index. It reads its texts from the strip item's TagString, its place from
 * ThumbnailStrip::itemRect mapped to global coordinates, and its state from the list's current
 * index and focus.
 */
#include "editing/ThumbnailAccessible.h"
#include "editing/ThumbnailList.h"
#include "editing/ThumbnailStrip.h"

#include <QAccessibleWidget>
#include <QFileInfo>
#include <QHash>

namespace quillane {

namespace {

// Declared ahead of its definition: items point back to the list, and the list creates the items.
class ThumbnailListAccessible;

// One thumbnail, known by its place in the list: the strip draws its items itself, so they
// have no widgets of their own.
class ThumbnailItemAccessible : public QAccessibleInterface {
public:
    // The index stays fixed. If the strip shrinks below it, the item becomes invalid.
    ThumbnailItemAccessible(ThumbnailListAccessible& list, int index)
        : m_list(list), m_index(index) {}

    bool isValid() const override;
    // Items have no widgets, and so no object.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

private:
    const ThumbnailItem* item() const;
    ThumbnailListAccessible& m_list;
    int m_index;
};

class ThumbnailListAccessible : public QAccessibleWidget {
public:
    explicit ThumbnailListAccessible(ThumbnailList* list)
        : QAccessibleWidget(list, QAccessible::List) {}
    ~ThumbnailListAccessible() override {
        // Registered interfaces are deleted through QAccessible by id, which also removes them
        // from its registry.
        for (QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    ThumbnailList* list() const { return static_cast<ThumbnailList*>(widget()); }

    int childCount() const override { return list()->strip().count(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // The same index always returns the interface made for it the first time.
        auto found = m_items.constFind(index);
        if (found != m_items.constEnd())
            return QAccessible::accessibleInterface(*found);
        auto* item =
            new ThumbnailItemAccessible(const_cast<ThumbnailListAccessible&>(*this), index);
        m_items.insert(index, QAccessible::registerAccessibleInterface(item));
        return item;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Only items already created can be found here. Any other interface gives -1.
        for (auto it = m_items.constBegin(); it != m_items.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key();
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // childAt receives global coordinates.
        const QPoint within = list()->mapFromGlobal(QPoint(x, y));
        if (!list()->rect().contains(within))
            return nullptr;
        // Items lie side by side from x = 0, each kSize wide: x from 0 to kSize−1 is item 0. Past
        // the last item, child returns null.
        return child(within.x() / ThumbnailItem::kSize);
    }
    QAccessibleInterface* focusChild() const override {
        // An item has focus only while the list itself has it.
        return list()->hasFocus() ? child(list()->current()) : nullptr;
    }

private:
    mutable QHash<int, QAccessible::Id> m_items;
};

bool ThumbnailItemAccessible::isValid() const {
    // Checked against the current count on each call, so an interface that outlives a shrink of
    // the strip reports itself invalid.
    return m_list.isValid() && m_index < m_list.childCount();
}

QWindow* ThumbnailItemAccessible::window() const {
    return m_list.window();
}

QAccessibleInterface* ThumbnailItemAccessible::parent() const {
    return &m_list;
}

const ThumbnailItem* ThumbnailItemAccessible::item() const {
    return isValid() ? m_list.list()->strip().item(m_index) : nullptr;
}

QString ThumbnailItemAccessible::text(QAccessible::Text t) const {
    const ThumbnailItem* shown = item();
    if (!shown)
        return {};
    switch (t) {
    case QAccessible::Name:
        // The name is the file name alone: "/photos/a.jpg" gives "a.jpg". The description is the
        // full TagString.
        return QFileInfo(shown->TagString).fileName();
    case QAccessible::Description:
        return shown->TagString;
    default:
        return {};
    }
}

QRect ThumbnailItemAccessible::rect() const {
    if (!isValid())
        return {};
    const QRect place = ThumbnailStrip::itemRect(m_index);
    // The item's place in list coordinates, moved to global coordinates with its size unchanged.
    return QRect(m_list.list()->mapToGlobal(place.topLeft()), place.size());
}

QAccessible::State ThumbnailItemAccessible::state() const {
    QAccessible::State state;
    // Focusable and selectable are set even for an invalid item.
    state.focusable = true;
    state.selectable = true;
    if (!isValid())
        return state;
    const ThumbnailList* list = m_list.list();
    const bool current = list->current() == m_index;
    // The current item counts as selected.
    state.selected = current;
    state.focused = current && list->hasFocus();
    // Items scrolled out of the strip's view are there, but not on screen.
    const QRect visible = list->visibleRegion().boundingRect();
    // Measured against the bounding rectangle of the list's visible region.
    state.offscreen = !visible.intersects(ThumbnailStrip::itemRect(m_index));
    return state;
}

} // namespace

QAccessibleInterface* thumbnailAccessibleFactory(const QString& className, QObject* object) {
    // The widget check comes before the static_cast.
    if (className == QLatin1String(ThumbnailList::staticMetaObject.className()) &&
        object->isWidgetType())
        return new ThumbnailListAccessible(static_cast<ThumbnailList*>(object));
    // Returning null leaves the object to Qt's other factories.
    return nullptr;
}

} // namespace quillane
