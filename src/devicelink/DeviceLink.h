#pragma once

#include "devicelink/DeviceLinkHost.h"
#include "devicelink/Tethering.h"
#include "platform/pictureio/PictureLoader.h"

#include <QObject>

class QWidget;

namespace quillane {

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

    DeviceLinkHost& m_host;
    Ui& m_ui;
    QWidget* m_window;
    PictureLoader m_receivedPictures{kNetworkPixelBudget};
};

} // namespace quillane
