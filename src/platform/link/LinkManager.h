#pragma once

#include "platform/link/LinkIdentity.h"
#include "platform/link/LinkTypes.h"

#include <QList>
#include <QObject>
#include <QThread>
#include <chrono>

namespace quillane {

class AppProfile;
class LinkEngine;
class PinnedPeers;
struct LinkLimits;

// The local-network link's manager: finds other managers, pairs with them and keeps the lists
// of paired managers and their application profiles. Its network work runs in a thread of its
// own; every signal reaches the thread the manager lives in (the window thread), and the lists
// change there just before the signal that tells of the change.
class LinkManager : public QObject {
    Q_OBJECT
public:
    explicit LinkManager(QObject* parent = nullptr);
    ~LinkManager() override; // paired managers hear that this one shuts down

    QString text() const { return m_text; }
    void setText(const QString& text);
    // A manager with a password asks those who pair with it for it; empty means none.
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    // Others may pair with this manager only when their manager text is exactly this one;
    // empty (the default) lets any manager pair.
    void setPartnerText(const QString& text);
    // Who this manager is in its TLS sessions; a new identity held in memory by default, made
    // when first needed (at the latest when the manager is enabled): making a key takes a
    // while and loads the TLS backend.
    void setIdentity(const LinkIdentity& identity);
    const LinkIdentity& identity() const;
    // The fingerprints pinned at first pairings; none (the default) takes every certificate.
    void setPinnedPeers(std::shared_ptr<PinnedPeers> pins);
    const std::shared_ptr<PinnedPeers>& pinnedPeers() const { return m_pins; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QUuid identifier() const { return m_identifier; }

    // How long a discovery listens for answers (default 400 ms).
    void setDiscoveryWindow(std::chrono::milliseconds window) { m_discoveryWindow = window; }
    void setLimits(const LinkLimits& limits);

    // Searches the networks of the allowed interfaces and returns at once; endManagersDiscovery
    // follows. Throws FacilityError on a disabled manager.
    void discoverManagers();
    // Returns at once. Once paired (after requestManagerPassword when the other manager has a
    // password), the other's profiles join remoteProfiles() and endProfilesDiscovery follows;
    // a refused or failed pairing raises nothing.
    void pairManager(const ManagerInfo& manager);
    // Ends the pairing; the manager and its profiles leave the lists at once.
    void unpairManager(const ManagerInfo& manager);

    const QList<ManagerInfo>& pairedManagers() const { return m_paired; }
    const QList<ProfileInfo>& remoteProfiles() const { return m_profiles; }

signals:
    void endManagersDiscovery(const QList<ManagerInfo>& managers);
    void endProfilesDiscovery(const QList<ProfileInfo>& profiles);
    void requestManagerPassword(const QUuid& manager, QString& password);
    void remoteManagerShutdown(const QUuid& manager);
    // A peer was refused for a reason the user should hear of; the message names it.
    void pairingRefused(const QString& message);

private:
    friend class AppProfile;
    void addProfile(AppProfile* profile);
    void removeProfile(AppProfile* profile);
    void pushConfiguration();
    void onProfilesDiscovered(const ManagerInfo& manager, const QList<ProfileInfo>& profiles);
    void onManagerLost(const QUuid& manager);
    void onPasswordNeeded(quint64 session, const QUuid& manager);
    void onResourceArrived(const QUuid& localProfile, const RemoteResource& resource,
                           quint64 session, quint32 streamId);
    void forget(const QUuid& manager);
    LinkEngine& engine() const { return *m_engine; }

    QUuid m_identifier;
    QString m_text;
    QString m_password;
    QString m_partnerText;
    mutable LinkIdentity m_identity; // null until set or first needed
    std::shared_ptr<PinnedPeers> m_pins;
    bool m_enabled = false;
    std::chrono::milliseconds m_discoveryWindow{400};
    QList<ManagerInfo> m_paired;
    QList<ProfileInfo> m_profiles;
    QList<AppProfile*> m_ownProfiles;
    QThread m_thread;
    LinkEngine* m_engine;
};

} // namespace quillane
