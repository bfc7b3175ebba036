#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quillane {

class PinnedPeers;
class Ui;

// This device's certificate fingerprint, to read out to the owner of a peer, and the peers
// whose certificates were pinned at their first pairing, each of which can be forgotten: a
// peer that was reinstalled (a new certificate) is refused until its pin is forgotten here.
class PairedDevices : public QDialog {
    Q_OBJECT
public:
    PairedDevices(const QString& ownFingerprint, PinnedPeers& pins, Ui& ui,
                  QWidget* parent = nullptr);

    // Lists the pinned peers anew (they change while the link runs).
    void refresh();
    // Forgets the chosen peer once the user confirms.
    void forgetChosen();

    QLineEdit* OwnFingerprint;
    QTreeWidget* Peers;
    QPushButton* ForgetBtn;
    QPushButton* CloseBtn;

protected:
    void showEvent(QShowEvent* event) override;

private:
    PinnedPeers& m_pins;
    Ui& m_ui;
};

} // namespace quillane
