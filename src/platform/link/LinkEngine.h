#pragma once

#include "platform/link/LinkIdentity.h"
#include "platform/link/LinkNetworks.h"
#include "platform/link/LinkProtocol.h"
#include "platform/link/LinkTypes.h"
#include "platform/link/PairingThrottle.h"
#include "platform/link/PinnedPeers.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <set>

class QSslConfiguration;
class QSslSocket;
class QTcpServer;
class QTimer;
class QUdpSocket;

namespace quillane {

// What became of one send.
enum class SendOutcome { Accepted, Refused, UnknownProfile, NotConnected, Lost };

template <class T> using Reply = std::shared_ptr<std::promise<T>>;

// Limits the engine enforces on peers; the defaults are the documented ones.
struct LinkLimits {
    std::chrono::milliseconds identifyDeadline{1000}; // accept to Hello
    std::chrono::milliseconds pairDeadline{5000};     // Hello to pairing settled
    int maxUnpaired = 16;          // sessions others opened, not yet paired, at once
    int maxUnpairedPerAddress = 4; // of those, from one address
    int maxPaired = 64;            // sessions others opened and paired
    int maxPairedPerAddress = 16;  // of those, from one address
    std::chrono::milliseconds pairedIdle{std::chrono::minutes(10)}; // nothing heard: closed
    qint64 maxHeld = qint64(512) << 20; // stream bytes held, arriving or received
    int pairFailureBurst = 5;           // wrong passwords from one address before a slow-down
    std::chrono::milliseconds pairFailureInterval{1000}; // then one attempt per interval
};

// What a manager tells its engine about itself.
struct LinkConfiguration {
    QString text;
    QString password;
    // Others may pair with this manager only when their text is exactly this; empty: any.
    QString partnerText;
    std::vector<link::ProfileEntry> profiles;
    // Profiles that judge each stream before it is answered (see resourceArrived).
    QSet<QUuid> judgingProfiles;
    LinkIdentity identity;             // this installation's key and certificate
    std::shared_ptr<PinnedPeers> pins; // none: every certificate is taken
};

// The network side of one manager: sockets, sessions and the protocol. It lives in the
// manager's network thread; the manager calls it through queued calls and hears from it
// through queued signals, so that the window thread can wait for a send while this thread
// goes on answering peers.
class LinkEngine : public QObject {
    Q_OBJECT
public:
    explicit LinkEngine(QUuid identifier);
    ~LinkEngine() override;

    // All of these run in the engine's thread.
    void configure(const LinkConfiguration& configuration);
    void enable();
    void discover(std::chrono::milliseconds window);
    void pair(const ManagerInfo& manager);
    void unpair(const QUuid& manager);
    void providePassword(quint64 session, const QString& password);
    void connectProfile(const QUuid& local, const ProfileInfo& remote, Reply<bool> reply);
    void sendStream(const QUuid& local, const ProfileInfo& remote, const QString& description,
                    const QByteArray& data, quint32 streamId, Reply<SendOutcome> reply);
    void cancelSend(quint32 streamId);
    // The verdict on a stream that a judging profile received: answers the sender.
    void settleStream(quint64 session, quint32 streamId, bool accepted);
    void shutdown(); // tells paired peers, closes everything
    void setLimits(const LinkLimits& limits);

signals:
    void managersDiscovered(const QList<ManagerInfo>& managers);
    void passwordNeeded(quint64 session, const QUuid& manager);
    void profilesDiscovered(const ManagerInfo& manager, const QList<ProfileInfo>& profiles);
    void managerLost(const QUuid& manager);
    // A peer was refused for a reason the user should hear of (a changed certificate, an
    // unencrypted peer of version 1).
    void refused(const QString& message);
    // `session` is 0 when the stream was already accepted; else the profile judges it and
    // settleStream answers the sender.
    void resourceArrived(const QUuid& localProfile, const RemoteResource& resource, quint64 session,
                         quint32 streamId);

private:
    struct Session;
    enum class Stage { Hello, Password, PairResult, PairRequest, Paired };

    void readDiscovery(QUdpSocket* socket);
    void answerQuery(const QHostAddress& from, quint16 port);
    void sendQueries();
    void acceptSessions();
    Session& addSession(QSslSocket* socket, bool outgoing, Stage stage);
    QSslConfiguration tlsConfiguration() const;
    bool openIncoming(Session& session);
    bool checkCertificate(Session& session);
    void readSession(Session& session);
    bool handleFrame(Session& session, link::Frame frame);
    bool handleHandshake(Session& session, const link::Frame& frame);
    bool handlePaired(Session& session, const link::Frame& frame);
    bool beginIncoming(Session& session, const link::StreamBegin& begin);
    bool takeChunk(Session& session, const link::StreamChunk& chunk);
    void finishIncoming(Session& session);
    void becomePaired(Session& session);
    void pumpOutgoing(Session& session);
    void send(Session& session, link::FrameType type, const QByteArray& body);
    void dropSession(quint64 key, bool remoteEnded);
    Session* pairedSessionFor(const QUuid& manager);
    bool pairedElsewhere(const Session& session) const;
    bool hasProfile(const QUuid& id) const;
    void makeRoomForUnpaired(const QHostAddress& address);
    void makeRoomForPaired(const Session& newcomer);
    bool judgePairRequest(Session& session, const QString& password); // false: ends it
    void heard(Session& session);
    void keepAlive(Session& session);
    void releaseIncoming(Session& session);

    QUuid m_identifier;
    LinkConfiguration m_configuration;
    LinkLimits m_limits;
    PairingThrottle m_throttle{m_limits.pairFailureBurst, m_limits.pairFailureInterval};
    QElapsedTimer m_clock;
    bool m_enabled = false;
    bool m_interfacesLimited = false;
    std::vector<LinkNetwork> m_networks;

    QUdpSocket* m_listener = nullptr; // the shared discovery port: answers queries
    QUdpSocket* m_querier = nullptr;  // own port: sends queries, hears answers
    QTcpServer* m_server = nullptr;
    QTimer* m_discoveryEnd = nullptr;
    QTimer* m_discoveryRepeat = nullptr;
    QList<ManagerInfo> m_found;
    QSet<QUuid> m_refusedOld; // version-1 managers already reported

    std::map<quint64, std::unique_ptr<Session>> m_sessions;
    quint64 m_nextSession = 1;
    quint32 m_nextRequest = 1;
    std::map<QUuid, ManagerInfo> m_pairedManagers;
    std::map<QUuid, QList<ProfileInfo>> m_remoteProfiles; // by manager
    std::set<std::pair<QUuid, QUuid>> m_inbound;          // (their profile, ours) they connected
    std::set<std::pair<QUuid, QUuid>> m_outbound;         // (our profile, theirs) we connected
    std::shared_ptr<std::atomic<qint64>> m_outstanding;   // bytes of payloads still held
};

} // namespace quillane
