#pragma once

#include "devicelink/DeviceLinkHost.h"
#include "devicelink/Tethering.h"
#include "platform/pictureio/PictureLoader.h"

#include <QObject>
#include <QSet>
#include <memory>

class QWidget;

namespace quillane {

class PinnedPeers;
class Ui;

// Peer discovery and pairing, the peer list, sending the working picture and showing the
// pictures peers send. Owns the link's manager and profile; the handlers run in the error
// guard, so a link failure shows its message and ends the handler.
class DeviceLink : public QObject {
    Q_OBJECT
public:
    DeviceLink(DeviceLinkHost& host, Ui& ui, QWidget* window);
    ~DeviceLink() override;

    TetheringManager TethMangr1;
    TetheringAppProfile TetheringAppProfile1{TethMangr1};
    bool WKCONNECTED = false; // the last connection attempt to a peer succeeded

    // Keeps the link's key, certificate and pinned peers in `folder` (beside the options),
    // making them at the first start; before the link is enabled. They are read (or made)
    // when first needed: when the link starts, or when someone asks for the fingerprint or
    // the pins. Without it the link has an identity held in memory and pins nothing beyond
    // the run.
    void useIdentityFolder(const QString& folder);
    // This installation's certificate fingerprint, in short form.
    QString ownFingerprint();
    PinnedPeers& pinnedPeers();

    // Switches the manager and the profile on when they are off, then searches for peers.
    void connectLink();
    // Restarts the search for peers; the manager and the profile must be enabled.
    void FindList();
    void SendPictBtnClick();

    // Handlers of the link's events (public so that tests drive them as the link does).
    void TethMangr1EndManagersDiscovery(const QList<ManagerInfo>& managers);
    void TethMangr1EndProfilesDiscovery(const QList<ProfileInfo>& profiles);
    void TethMangr1RemoteManagerShutdown(const QUuid& manager);
    void TethMangr1RequestManagerPassword(const QUuid& manager, QString& password);
    void TetheringAppProfile1ResourceReceived(const RemoteResource& resource);

private:
    void UpDateUserList();
    void SendPicture();
    ProfileInfo chosenPeer() const;
    template <class... Args, class Handler>
    void on(void (LinkManager::*signal)(Args...), Handler handler);

    void showRefusal(const QString& message);
    void readIdentityFolder();

    DeviceLinkHost& m_host;
    std::shared_ptr<PinnedPeers> m_pins;
    QString m_identityFolder;      // to be read at the first need; empty once read
    QSet<QString> m_refusalsShown; // each told once a run, not at every search
    Ui& m_ui;
    QWidget* m_window;
    // Made when the link starts: its decoder helper is of no use before that.
    std::unique_ptr<PictureLoader> m_receivedPictures;
    PictureLoader& receivedPictures();
};

} // namespace quillane
