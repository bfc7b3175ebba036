/*
 * Holds peer profiles as a list model and tracks the chosen row, signalling only when it changes.
 * The display and edit roles give the escaped name; the user role gives the whole ProfileInfo.
 */
#include "platform/link/PeerList.h"
#include "platform/link/PeerText.h"

namespace quillane {

int PeerList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant PeerList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return itemText(index.row());
    if (role == Qt::UserRole)
        return QVariant::fromValue(m_peers[index.row()]);
    return {};
}

QString PeerList::itemText(int row) const {
    return row >= 0 && row < count() ? displayedPeerText(m_peers[row].text) : QString();
}

int PeerList::findText(const QString& text) const {
    for (int row = 0; row < count(); ++row) {
        if (itemText(row) == text)
            return row;
    }
    return -1;
}

void PeerList::clear() {
    beginResetModel();
    m_peers.clear();
    endResetModel();
    // Runs after the reset, when count() is 0, so any chosen row becomes -1 and listeners are
    // told.
    setCurrentIndex(-1);
}

void PeerList::addItem(const ProfileInfo& peer) {
    beginInsertRows({}, count(), count());
    m_peers.append(peer);
    endInsertRows();
    if (m_current < 0)
        setCurrentIndex(0);
}

void PeerList::setCurrentIndex(int row) {
    // A row out of range means none, so a bad index clears the choice rather than pointing past
    // the list.
    if (row < -1 || row >= count())
        row = -1;
    if (row == m_current)
        return;
    m_current = row;
    emit currentIndexChanged(row);
}

} // namespace quillane
