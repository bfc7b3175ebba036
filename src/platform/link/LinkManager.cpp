/*
 * Holds the window-thread side of the link and hands all network work to a LinkEngine running in a
 * thread of its own. Setters store a value and call pushConfiguration, which copies the settings
 * and enabled own profiles into a LinkConfiguration and posts it to the engine. Commands are
 * posted the same way, so the engine sees them in call order. Engine signals arrive queued in this
 * object's thread, where the paired-manager and profile lists change before the matching signal is
 * emitted. Destruction waits for the engine's shutdown, then stops the thread and deletes the
 * engine.
 */
#include "platform/link/LinkManager.h"
#include "platform/core/FacilityError.h"
#include "platform/link/AppProfile.h"
#include "platform/link/LinkEngine.h"

namespace quillane {

namespace {

// Runs `call` in the engine's thread, in order with every other call.
template <class F> void post(LinkEngine& engine, F&& call) {
    // The queued call runs in the engine's event loop; lambdas capture by value, so later changes
    // to this object's fields do not reach calls already posted.
    QMetaObject::invokeMethod(&engine, std::forward<F>(call), Qt::QueuedConnection);
}

} // namespace

// The engine has no parent so that it can be moved to m_thread, and is deleted by hand in the
// destructor. m_identifier is declared before m_engine, so it is set before the engine is built
// from it.
LinkManager::LinkManager(QObject* parent)
    : QObject(parent), m_identifier(QUuid::createUuid()), m_engine(new LinkEngine(m_identifier)) {
    // Registering these types lets them travel in queued signals between the two threads.
    qRegisterMetaType<ManagerInfo>();
    qRegisterMetaType<ProfileInfo>();
    qRegisterMetaType<RemoteResource>();
    m_engine->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("quillane-link"));
    // The connections use the default type, so signals emitted in the engine's thread are
    // delivered queued in this object's thread.
    connect(m_engine, &LinkEngine::managersDiscovered, this, &LinkManager::endManagersDiscovery);
    connect(m_engine, &LinkEngine::profilesDiscovered, this, &LinkManager::onProfilesDiscovered);
    connect(m_engine, &LinkEngine::managerLost, this, &LinkManager::onManagerLost);
    connect(m_engine, &LinkEngine::passwordNeeded, this, &LinkManager::onPasswordNeeded);
    connect(m_engine, &LinkEngine::resourceArrived, this, &LinkManager::onResourceArrived);
    connect(m_engine, &LinkEngine::refused, this, &LinkManager::pairingRefused);
    m_thread.start();
}

LinkManager::~LinkManager() {
    // Blocks until shutdown has run in the engine's thread; only after that is the thread stopped
    // and the engine deleted from this thread.
    QMetaObject::invokeMethod(m_engine, &LinkEngine::shutdown, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_engine;
}

void LinkManager::setText(const QString& text) {
    m_text = text;
    pushConfiguration();
}

void LinkManager::setPassword(const QString& password) {
    m_password = password;
    pushConfiguration();
}

void LinkManager::setPartnerText(const QString& text) {
    m_partnerText = text;
    pushConfiguration();
}

void LinkManager::setIdentity(const LinkIdentity& identity) {
    m_identity = identity;
    pushConfiguration();
}

// Makes an in-memory identity the first time one is asked for and none was set; m_identity is
// mutable so this const getter can store it.
const LinkIdentity& LinkManager::identity() const {
    if (m_identity.isNull())
        m_identity = LinkIdentity::create();
    return m_identity;
}

void LinkManager::setPinnedPeers(std::shared_ptr<PinnedPeers> pins) {
    m_pins = std::move(pins);
    pushConfiguration();
}

void LinkManager::setEnabled(bool enabled) {
    // Once on, the link stays on for the manager's life.
    if (!enabled || m_enabled)
        return;
    // The configuration is posted before enable, so the engine already holds an identity when it
    // enables.
    m_enabled = true;
    pushConfiguration();
    post(engine(), [engine = m_engine] { engine->enable(); });
}

void LinkManager::setLimits(const LinkLimits& limits) {
    // Limits are not stored here; they go straight to the engine.
    post(engine(), [engine = m_engine, limits] { engine->setLimits(limits); });
}

// Before enabling, m_identity is passed as it is, possibly null, so no key is made yet; once
// enabled, identity() makes one if needed. The two empty braces are the profile lists filled
// below.
void LinkManager::pushConfiguration() {
    // The engine needs the identity only once it is enabled.
    LinkConfiguration configuration{
        m_text, m_password, m_partnerText, {}, {}, m_enabled ? identity() : m_identity, m_pins};
    // Only enabled own profiles are sent; the ones with a check function also go into
    // judgingProfiles.
    for (const AppProfile* profile : m_ownProfiles)
        if (profile->isEnabled()) {
            configuration.profiles.push_back({profile->identifier(), profile->text()});
            if (profile->m_check)
                configuration.judgingProfiles.insert(profile->identifier());
        }
    post(engine(), [engine = m_engine, configuration] { engine->configure(configuration); });
}

void LinkManager::discoverManagers() {
    if (!m_enabled)
        throw FacilityError(QStringLiteral("The link manager %1 is disabled.")
                                .arg(objectName().isEmpty() ? m_text : objectName()));
    // The window is taken when the call is made; a later setDiscoveryWindow affects only the next
    // discovery.
    post(engine(), [engine = m_engine, window = m_discoveryWindow] { engine->discover(window); });
}

void LinkManager::pairManager(const ManagerInfo& manager) {
    post(engine(), [engine = m_engine, manager] { engine->pair(manager); });
}

void LinkManager::unpairManager(const ManagerInfo& manager) {
    // The lists change before the engine hears of it, so pairedManagers() is already updated when
    // this returns.
    forget(manager.identifier);
    post(engine(), [engine = m_engine, id = manager.identifier] { engine->unpair(id); });
}

// Drops the manager and every remote profile it offered; an unknown id changes nothing.
void LinkManager::forget(const QUuid& manager) {
    m_paired.removeIf([&](const ManagerInfo& m) { return m.identifier == manager; });
    m_profiles.removeIf([&](const ProfileInfo& p) { return p.manager == manager; });
}

void LinkManager::onProfilesDiscovered(const ManagerInfo& manager,
                                       const QList<ProfileInfo>& profiles) {
    const bool known = std::any_of(m_paired.begin(), m_paired.end(), [&](const ManagerInfo& m) {
        return m.identifier == manager.identifier;
    });
    // A manager joins m_paired the first time its profiles arrive; later arrivals replace that
    // manager's profiles instead of merging, and the signal carries only this manager's list.
    if (!known)
        m_paired.append(manager);
    m_profiles.removeIf([&](const ProfileInfo& p) { return p.manager == manager.identifier; });
    m_profiles.append(profiles);
    emit endProfilesDiscovery(profiles);
}

void LinkManager::onManagerLost(const QUuid& manager) {
    forget(manager);
    emit remoteManagerShutdown(manager);
}

void LinkManager::onPasswordNeeded(quint64 session, const QUuid& manager) {
    QString password;
    // A slot fills `password` by reference before emit returns only over a direct connection; with
    // no slot, or one that leaves it, an empty password is sent.
    emit requestManagerPassword(manager, password);
    post(engine(),
         [engine = m_engine, session, password] { engine->providePassword(session, password); });
}

void LinkManager::onResourceArrived(const QUuid& localProfile, const RemoteResource& resource,
                                    quint64 session, quint32 streamId) {
    // Session 0 needs no verdict, so any enabled matching profile accepts; otherwise the profile's
    // check decides. When several own profiles share the id, the last one decides `accepted`; no
    // enabled match means a refusal sent through settleStream.
    bool accepted = false;
    for (AppProfile* profile : m_ownProfiles)
        if (profile->identifier() == localProfile && profile->isEnabled()) {
            accepted = !session || (profile->m_check && profile->m_check(resource));
            if (accepted)
                emit profile->resourceReceived(resource);
        }
    if (session)
        post(engine(), [engine = m_engine, session, streamId, accepted] {
            engine->settleStream(session, streamId, accepted);
        });
}

void LinkManager::addProfile(AppProfile* profile) {
    // AppProfile calls these as a friend; the pointers are not deleted here, and each change
    // resends the configuration so the engine's profile list follows.
    m_ownProfiles.append(profile);
    pushConfiguration();
}

void LinkManager::removeProfile(AppProfile* profile) {
    m_ownProfiles.removeAll(profile);
    pushConfiguration();
}

} // namespace quillane
