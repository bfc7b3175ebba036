#include "devicelink/DeviceLink.h"
#include "platform/core/FacilityError.h"
#include "platform/core/Guard.h"
#include "platform/link/LinkIdentity.h"
#include "platform/link/PinnedPeers.h"
#include "platform/pictureio/PictureEncoding.h"

#include <QBuffer>
#include <unistd.h>
#include <utility>

namespace quillane {

namespace {

// The picture format of a received stream, from its first bytes.
QString formatOf(const RemoteResource& resource) {
    if (!resource.payload)
        return {};
    char head[16] = {};
    const ssize_t n = pread(resource.payload->fd(), head, sizeof head, 0);
    return n > 0 ? pictureExtensionFromContent(QByteArrayView(head, n)) : QString();
}

} // namespace

DeviceLink::DeviceLink(DeviceLinkHost& host, Ui& ui, QWidget* window)
    : m_host(host), m_pins(std::make_shared<PinnedPeers>()), m_ui(ui), m_window(window) {
    TethMangr1.setObjectName(QStringLiteral("TethMangr1"));
    TethMangr1.setText(kManagerText);
    // Pairing is mutual, so the rule for whom we pair with holds for who pairs with us.
    TethMangr1.setPartnerText(kManagerText);
    TetheringAppProfile1.setObjectName(QStringLiteral("TetheringAppProfile1"));
    TetheringAppProfile1.setText(kProfilePrefix);
    TethMangr1.setPinnedPeers(m_pins);
    connect(&TethMangr1, &LinkManager::pairingRefused, this, &DeviceLink::showRefusal);

    on(&LinkManager::endManagersDiscovery, &DeviceLink::TethMangr1EndManagersDiscovery);
    on(&LinkManager::endProfilesDiscovery, &DeviceLink::TethMangr1EndProfilesDiscovery);
    on(&LinkManager::remoteManagerShutdown, &DeviceLink::TethMangr1RemoteManagerShutdown);
    connect(&TethMangr1, &LinkManager::requestManagerPassword, this,
            &DeviceLink::TethMangr1RequestManagerPassword);
    connect(&TetheringAppProfile1, &AppProfile::resourceReceived, this,
            [this](const RemoteResource& resource) {
                runGuarded(m_ui, m_window, [&] { TetheringAppProfile1ResourceReceived(resource); });
            });
}

DeviceLink::~DeviceLink() = default;

template <class... Args, class Handler>
void DeviceLink::on(void (LinkManager::*signal)(Args...), Handler handler) {
    connect(&TethMangr1, signal, this, [this, handler](Args... args) {
        runGuarded(m_ui, m_window, [&] { (this->*handler)(args...); });
    });
}

void DeviceLink::useIdentityFolder(const QString& folder) {
    m_identityFolder = folder;
}

void DeviceLink::readIdentityFolder() {
    if (m_identityFolder.isEmpty())
        return;
    const QString folder = std::exchange(m_identityFolder, QString());
    const LinkIdentity identity = LinkIdentity::loadOrCreate(folder);
    if (identity.isNull())
        return; // a folder we cannot write: the link still works, with a new identity each run
    TethMangr1.setIdentity(identity);
    m_pins = std::make_shared<PinnedPeers>(folder);
    TethMangr1.setPinnedPeers(m_pins);
}

QString DeviceLink::ownFingerprint() {
    readIdentityFolder();
    return LinkIdentity::shortForm(TethMangr1.identity().fingerprint());
}

PinnedPeers& DeviceLink::pinnedPeers() {
    readIdentityFolder();
    return *m_pins;
}

void DeviceLink::showRefusal(const QString& message) {
    // A changed certificate or an unencrypted peer: the user must hear of it, once.
    if (m_refusalsShown.contains(message))
        return;
    m_refusalsShown.insert(message);
    m_ui.showError(m_window, message);
}

PictureLoader& DeviceLink::receivedPictures() {
    if (!m_receivedPictures) {
        // A peer's picture is decoded in a helper, within the network budget and a short time.
        m_receivedPictures = std::make_unique<PictureLoader>(kNetworkPixelBudget);
        m_receivedPictures->setTimeLimit(std::chrono::seconds(5));
    }
    return *m_receivedPictures;
}

void DeviceLink::connectLink() {
    readIdentityFolder();
    if (!TethMangr1.isEnabled())
        TethMangr1.setEnabled(true);
    if (!TetheringAppProfile1.isEnabled())
        TetheringAppProfile1.setEnabled(true);
    receivedPictures(); // its helper starts now, ready before a peer can send
    FindList();
}

void DeviceLink::FindList() {
    // 1. Empty the list, 2. disable Send, 3. drop every pairing, last first, 4. search.
    m_host.peerList().clear();
    m_host.setSendEnabled(false);
    const QList<ManagerInfo> paired = TethMangr1.pairedManagers();
    for (qsizetype i = paired.size() - 1; i >= 0; --i)
        TethMangr1.unpairManager(paired[i]);
    TethMangr1.discoverManagers();
}

void DeviceLink::TethMangr1EndManagersDiscovery(const QList<ManagerInfo>& managers) {
    for (const ManagerInfo& manager : managers)
        if (isOwnManagerText(manager.text))
            TethMangr1.pairManager(manager);
    if (!managers.isEmpty())
        m_host.setSendEnabled(true);
}

void DeviceLink::TethMangr1EndProfilesDiscovery(const QList<ProfileInfo>&) {
    UpDateUserList();
}

void DeviceLink::TethMangr1RemoteManagerShutdown(const QUuid&) {
    UpDateUserList();
}

void DeviceLink::TethMangr1RequestManagerPassword(const QUuid&, QString& password) {
    password = kPeerPassword;
}

void DeviceLink::UpDateUserList() {
    PeerList& list = m_host.peerList();
    list.clear();
    m_host.setSendEnabled(false);
    for (const ProfileInfo& profile : TethMangr1.remoteProfiles())
        if (passesProfileNameTest(profile.text))
            list.addItem(profile);
    if (list.count() == 0)
        return;
    list.setCurrentIndex(0);
    for (int i = 0; i < list.count(); ++i)
        WKCONNECTED = TetheringAppProfile1.connectTo(list.profile(i));
    m_host.setSendEnabled(true);
}

void DeviceLink::SendPictBtnClick() {
    SendPicture();
}

ProfileInfo DeviceLink::chosenPeer() const {
    const PeerList& list = m_host.peerList();
    if (list.currentIndex() < 0)
        throw FacilityError(QStringLiteral("Argument out of range"));
    return list.profile(list.currentIndex());
}

void DeviceLink::SendPicture() {
    // 1. A copy of the working picture; 2. nothing shown: stop; 3. connect again when the
    // last attempt failed; 4. encode it as PNG; 5. send it to the chosen peer.
    const QImage picture = m_host.workingPicture();
    if (picture.isNull())
        return;
    const ProfileInfo peer = chosenPeer();
    if (!WKCONNECTED)
        WKCONNECTED = TetheringAppProfile1.connectTo(peer);
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    if (!encodePicture(picture, QStringLiteral("png"), stream))
        throw FacilityError(QStringLiteral("Encoding the picture failed."));
    TetheringAppProfile1.sendStream(peer, QStringLiteral("Picture"), stream);
}

void DeviceLink::TetheringAppProfile1ResourceReceived(const RemoteResource& resource) {
    // Any picture format, recognised from the data; anything else leaves the picture as it
    // was, without a message.
    const QString format = formatOf(resource);
    if (format.isEmpty())
        return;
    QImage picture;
    try {
        picture = receivedPictures().load(resource.payload->fd(), format,
                                          QStringLiteral("received picture"));
    } catch (const FacilityError&) {
        return;
    }
    m_host.showReceivedPicture(picture);
}

} // namespace quillane
