#pragma once

#include "platform/link/LinkTypes.h"

#include <QAbstractListModel>
#include <QList>

namespace quillane {

// The peers a picture can be sent to, with the one chosen: the link fills it, a combo box
// shows it (the options window's CMBUSERS) and lets the user choose. Like a combo box, the
// first peer added to an empty list becomes the chosen one.
class PeerList : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int count() const { return int(m_peers.size()); }
    // A peer's name as shown: control and format characters a peer sent are escaped.
    QString itemText(int row) const;
    ProfileInfo profile(int row) const { return m_peers.value(row); }
    int findText(const QString& text) const;
    void clear();
    void addItem(const ProfileInfo& peer);

    // The chosen peer's row, -1 when none.
    int currentIndex() const { return m_current; }
    void setCurrentIndex(int row);

signals:
    void currentIndexChanged(int row);

private:
    QList<ProfileInfo> m_peers;
    int m_current = -1;
};

} // namespace quillane
