/*
 * A dialog showing this device's fingerprint and one row per pinned peer, with a button that
 * forgets the chosen peer. The list is rebuilt from the pins on construction, on every show and
 * after each forget, so it follows pins that changed while the dialog was hidden. Each row carries
 * its peer's installation UUID, and forgetting asks the user through Ui before removing that UUID
 * from the pins.
 */
#include "options/PairedDevices.h"

#include "platform/core/Ui.h"
#include "platform/link/LinkIdentity.h"
#include "platform/link/PeerText.h"
#include "platform/link/PinnedPeers.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quillane {

PairedDevices::PairedDevices(const QString& ownFingerprint, PinnedPeers& pins, Ui& ui,
                             QWidget* parent)
    : QDialog(parent), m_pins(pins), m_ui(ui) {
    setObjectName(QStringLiteral("PairedDevices"));
    setWindowTitle(QStringLiteral("Paired Devices"));
    // Blocks only the window it belongs to.
    setWindowModality(Qt::WindowModal);

    OwnFingerprint = new QLineEdit(ownFingerprint, this);
    OwnFingerprint->setObjectName(QStringLiteral("OwnFingerprint"));
    OwnFingerprint->setReadOnly(true); // selectable and copyable, to compare with a peer's list
    auto* ownLabel = new QLabel(QStringLiteral("This device:"), this);
    ownLabel->setBuddy(OwnFingerprint);

    Peers = new QTreeWidget(this);
    Peers->setObjectName(QStringLiteral("Peers"));
    Peers->setAccessibleName(QStringLiteral("Paired devices"));
    Peers->setRootIsDecorated(false);
    Peers->setHeaderLabels(
        {QStringLiteral("Device"), QStringLiteral("Fingerprint"), QStringLiteral("Paired")});
    Peers->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    ForgetBtn = new QPushButton(QStringLiteral("Forget"), this);
    ForgetBtn->setObjectName(QStringLiteral("ForgetBtn"));
    // Not an auto default, so focusing Forget does not make Enter press it.
    ForgetBtn->setAutoDefault(false);
    // Off until a row is selected; the selection handler below turns it on.
    ForgetBtn->setEnabled(false);
    CloseBtn = new QPushButton(QStringLiteral("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ForgetBtn, QDialogButtonBox::ActionRole);
    buttons->addButton(CloseBtn, QDialogButtonBox::RejectRole);

    auto* own = new QFormLayout;
    own->addRow(ownLabel, OwnFingerprint);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(own);
    layout->addWidget(Peers);
    layout->addWidget(buttons);
    resize(460, 260);

    connect(Peers, &QTreeWidget::itemSelectionChanged, this,
            [this] { ForgetBtn->setEnabled(!Peers->selectedItems().isEmpty()); });
    connect(ForgetBtn, &QPushButton::clicked, this, &PairedDevices::forgetChosen);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
    refresh();
}

void PairedDevices::refresh() {
    Peers->clear();
    const QLocale locale;
    for (const PinnedPeers::Peer& peer : m_pins.peers()) {
        auto* item = new QTreeWidgetItem(
            Peers, {peer.name.isEmpty() ? peer.installation.toString(QUuid::WithoutBraces)
                                        : displayedPeerText(peer.name),
                    LinkIdentity::shortForm(peer.fingerprint),
                    locale.toString(peer.pinned.toLocalTime(), QLocale::ShortFormat)});
        // The UUID stays on the row so forgetting works from it, not from the shown text, which
        // two peers could share.
        item->setData(0, Qt::UserRole, peer.installation);
    }
    // Clearing the list dropped any selection, so Forget goes off with it.
    ForgetBtn->setEnabled(false);
}

void PairedDevices::forgetChosen() {
    const QList<QTreeWidgetItem*> chosen = Peers->selectedItems();
    if (chosen.isEmpty())
        return;
    const QString name = chosen.first()->text(0);
    if (!m_ui.askYesNo(this, QStringLiteral("Forget Device"),
                       QStringLiteral("Forget %1? Its certificate will be taken as new at the next "
                                      "pairing.")
                           .arg(name)))
        return;
    // Forgets by the row's stored UUID, then lists the remaining pins.
    m_pins.forget(chosen.first()->data(0, Qt::UserRole).toUuid());
    refresh();
}

void PairedDevices::showEvent(QShowEvent* event) {
    // Refreshed before the base showEvent so the dialog opens with the current pins.
    refresh();
    QDialog::showEvent(event);
}

} // namespace quillane
