/*
 * Runs the device link's network side on the engine's own thread. UDP broadcasts find other
 * managers; TLS sessions move through hello, password and pairing stages to Paired, then carry
 * profile lists, connect requests and streams sent in chunks. Sessions live in m_sessions under a
 * key from a counter, and every socket and timer callback looks its session up by key, so late
 * signals of a dropped session do nothing. Requests from the window thread arrive as queued calls
 * and answer through shared promises, which dropSession settles for whatever a session still owes.
 * Received streams go into memory files counted against a shared byte budget.
 */
#include "platform/link/LinkEngine.h"

#include "platform/link/PeerText.h"
#include <QNetworkDatagram>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>

namespace quillane {

using namespace link;

namespace {

constexpr qint64 kReadBuffer = 2 << 20; // socket buffer, above one frame
// pumpOutgoing stops queueing chunks once this many bytes wait on the socket; the rest follow as
// encryptedBytesWritten reports progress.
constexpr qint64 kWriteAhead = 4 << 20; // bytes queued on a socket while sending

// Loops because write may take only part of the bytes: 100 bytes with 60 taken leaves a view of 40
// for the next call. A zero or failed write returns false, and takeChunk then releases the
// stream's file.
bool writeAll(int fd, QByteArrayView bytes) {
    while (!bytes.isEmpty()) {
        const ssize_t n = ::write(fd, bytes.data(), size_t(bytes.size()));
        if (n <= 0)
            return false;
        bytes = bytes.sliced(n);
    }
    return true;
}

// Takes each connection as a TLS socket that has not yet begun its handshake, so that the
// limits on unpaired sessions and the deadline to identify cover the handshake too.
class TlsServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    // The socket is a child of the server until addSession reparents it; a descriptor it cannot
    // take is dropped with the socket.
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QSslSocket(this);
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket);
        else
            delete socket;
    }
};

constexpr char kTlsHandshakeRecord = 0x16; // the first byte a TLS client sends

} // namespace

// One connection with a peer, in either direction, from its first byte to Paired. It is owned by
// m_sessions through a unique_ptr, and its timers are children of the socket, so they go when the
// socket is deleted.
struct LinkEngine::Session {
    quint64 key = 0; // also its age: later sessions have larger keys
    QSslSocket* socket = nullptr;
    QTimer* deadline = nullptr;  // to identify, to pair, then to hear anything at all
    QTimer* keepAlive = nullptr; // paired and quiet: ask the other side for an answer
    QHostAddress address;        // the other side's IPv4 address
    qint64 lastHeard = 0;        // engine clock, ms
    bool outgoing = false;
    bool judgingPassword = false;        // a pairing attempt waits for its turn
    std::optional<quint32> judgedStream; // a received stream waits for its profile's verdict
    QUuid installation;                  // named by the other's certificate
    QByteArray fingerprint;              // of the other's certificate
    Stage stage = Stage::Hello;
    FrameSplitter splitter;
    ManagerInfo remote;

    // A Connect this side sent, kept under its request id until a ConnectResult or the session's
    // end answers the reply.
    struct PendingConnect {
        QUuid local;
        QUuid remote;
        Reply<bool> reply;
    };
    std::map<quint32, PendingConnect> connects;

    // fd stays -1 for a stream that is read to its end but discarded; received never exceeds
    // begin.size.
    struct Incoming {
        StreamBegin begin;
        quint64 received = 0;
        int fd = -1;
        qint64 reserved = 0; // bytes counted against the budget for this stream
    };
    std::optional<Incoming> incoming;

    // offset is how far data has been framed and written to the socket; a StreamResult counts only
    // once offset has reached data.size().
    struct Outgoing {
        quint32 id = 0;
        QByteArray data;
        qsizetype offset = 0;
        Reply<SendOutcome> reply;
    };
    // At most one send per session: sendStream answers Lost for a second one while this is set.
    std::optional<Outgoing> sending;
};

// The counter is shared because each PayloadFile made by finishIncoming holds it too; lastHeard
// values are milliseconds on m_clock, started here.
LinkEngine::LinkEngine(QUuid identifier)
    : m_identifier(identifier), m_outstanding(std::make_shared<std::atomic<qint64>>(0)) {
    m_clock.start();
}

LinkEngine::~LinkEngine() = default;

void LinkEngine::configure(const LinkConfiguration& configuration) {
    // Sends nothing itself: the new text, profiles and password apply to later hellos, pairings
    // and profile lists.
    m_configuration = configuration;
}

void LinkEngine::setLimits(const LinkLimits& limits) {
    m_limits = limits;
    // A fresh throttle replaces the old one, so attempts recorded before this call no longer slow
    // anyone.
    m_throttle = PairingThrottle(limits.pairFailureBurst, limits.pairFailureInterval);
}

bool LinkEngine::hasProfile(const QUuid& id) const {
    // Used to accept Connect requests and incoming streams, and to check the local profile in
    // connectProfile.
    for (const ProfileEntry& profile : m_configuration.profiles)
        if (profile.id == id)
            return true;
    return false;
}

// ---- Discovery ----

void LinkEngine::enable() {
    // A second call returns here, so sockets and timers are never made twice.
    if (m_enabled)
        return;
    m_enabled = true;
    const QStringList allowed = allowedLinkInterfaces();
    // An empty list of allowed interfaces means no limit, and that choice also picks the listening
    // address.
    m_interfacesLimited = !allowed.isEmpty();
    m_networks = linkNetworks(allowed);

    m_server = new TlsServer(this);
    // Port 0 lets the system choose; queries, answers and hellos all advertise serverPort().
    m_server->listen(sessionListenAddress(m_networks, m_interfacesLimited), 0);
    connect(m_server, &QTcpServer::newConnection, this, &LinkEngine::acceptSessions);

    // Several managers on one host share the discovery port; broadcasts reach each of them.
    m_listener = new QUdpSocket(this);
    m_listener->bind(QHostAddress::AnyIPv4, linkDiscoveryPort(),
                     QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
    connect(m_listener, &QUdpSocket::readyRead, this, [this] { readDiscovery(m_listener); });
    m_querier = new QUdpSocket(this);
    // The querier has its own port, so answers come back to it and not to the shared listener;
    // readDiscovery tells the two apart by socket.
    m_querier->bind(QHostAddress::AnyIPv4, 0);
    connect(m_querier, &QUdpSocket::readyRead, this, [this] { readDiscovery(m_querier); });

    m_discoveryEnd = new QTimer(this);
    m_discoveryEnd->setSingleShot(true);
    // Whatever m_found holds when the window ends is emitted once.
    connect(m_discoveryEnd, &QTimer::timeout, this, [this] { emit managersDiscovered(m_found); });
    m_discoveryRepeat = new QTimer(this);
    m_discoveryRepeat->setSingleShot(true);
    connect(m_discoveryRepeat, &QTimer::timeout, this, &LinkEngine::sendQueries);
}

// Example: a window of 3000 ms repeats the queries at 1000 ms and emits the managers found at 3000
// ms. A new call clears m_found and restarts both timers, so only the latest window emits.
void LinkEngine::discover(std::chrono::milliseconds window) {
    if (!m_enabled)
        return;
    m_networks = linkNetworks(allowedLinkInterfaces()); // interfaces come and go
    m_found.clear();
    sendQueries();
    // One repeat, for a datagram lost on a busy network.
    m_discoveryRepeat->start(window / 3);
    m_discoveryEnd->start(window);
}

void LinkEngine::sendQueries() {
    // Queries carry the same fields as answers; other managers reply to this socket with their own
    // TCP port.
    Datagram query;
    query.kind = DatagramKind::Query;
    query.manager = m_identifier;
    query.tcpPort = m_server->serverPort();
    query.text = m_configuration.text;
    const QByteArray bytes = encodeDatagram(query);
    for (const LinkNetwork& network : m_networks)
        m_querier->writeDatagram(bytes, network.broadcast, linkDiscoveryPort());
}

void LinkEngine::readDiscovery(QUdpSocket* socket) {
    while (socket->hasPendingDatagrams()) {
        // One byte beyond kMaxDatagram is read, so a datagram over the limit is not cut down to
        // exactly the limit.
        const QNetworkDatagram received = socket->receiveDatagram(kMaxDatagram + 1);
        const std::optional<Datagram> datagram = parseDatagram(received.data());
        // Broadcasts come back to this host's own listener as well, hence the check on the manager
        // id; senders outside the link networks are ignored.
        if (!datagram || datagram->manager == m_identifier ||
            !isOnLinkNetworks(received.senderAddress(), m_networks))
            continue;
        // Answers count only while the discovery window runs, and an answer with TCP port 0 is
        // ignored.
        if (socket == m_listener && datagram->kind == DatagramKind::Query) {
            answerQuery(received.senderAddress(), quint16(received.senderPort()));
        } else if (socket == m_querier && datagram->kind == DatagramKind::Answer &&
                   m_discoveryEnd->isActive() && datagram->tcpPort != 0 &&
                   datagram->version < kProtocolVersion) {
            // Each old manager is reported once for the engine's life, not once per discovery.
            if (!m_refusedOld.contains(datagram->manager)) {
                m_refusedOld.insert(datagram->manager);
                emit refused(QStringLiteral("%1 at %2 speaks version 1 of the device link, which "
                                            "is not encrypted; it was not paired. It must be "
                                            "updated to pair.")
                                 .arg(displayedPeerText(datagram->text),
                                      received.senderAddress().toString()));
            }
        } else if (socket == m_querier && datagram->kind == DatagramKind::Answer &&
                   m_discoveryEnd->isActive() && datagram->tcpPort != 0) {
            // One entry per manager and address: an answer that names a manager found
            // elsewhere neither hides nor replaces it; pairing tells them apart.
            const QHostAddress address(received.senderAddress().toIPv4Address());
            const bool known = std::any_of(m_found.begin(), m_found.end(), [&](const auto& m) {
                return m.identifier == datagram->manager && m.address == address &&
                       m.port == datagram->tcpPort;
            });
            if (!known)
                m_found.append(
                    {datagram->manager, datagram->text, address, datagram->tcpPort, {}, {}});
        }
    }
}

// The answer goes by unicast to the sender's address and port, which is its querier socket.
void LinkEngine::answerQuery(const QHostAddress& from, quint16 port) {
    Datagram answer;
    answer.kind = DatagramKind::Answer;
    answer.manager = m_identifier;
    answer.tcpPort = m_server->serverPort();
    answer.text = m_configuration.text;
    m_listener->writeDatagram(encodeDatagram(answer), from, port);
}

// ---- Sessions ----

namespace {

// Sessions others opened, in a given state, counted per address; the oldest of the chosen
// address is the one to let go. Chooses the address itself when it is at its own cap, else,
// when all of them together are at the overall cap, the address holding the most.
template <class Sessions, class Pick, class Age>
std::optional<quint64> evictionFor(const Sessions& sessions, const QHostAddress& address,
                                   int perAddress, int overall, Pick counts, Age age) {
    // Example with perAddress 4 and overall 16: an address already holding 4 loses its own oldest;
    // one holding 2 while the total is 16 makes the address holding most lose its oldest;
    // otherwise nothing is dropped.
    std::map<quint32, int> perSource;
    int total = 0;
    for (const auto& [key, session] : sessions)
        if (counts(*session)) {
            ++perSource[session->address.toIPv4Address()];
            ++total;
        }
    quint32 from = address.toIPv4Address();
    if (perSource[from] < perAddress) {
        if (total < overall)
            return std::nullopt;
        // On a tie the first entry in map order, the lowest IPv4 value, is chosen.
        from = std::max_element(perSource.begin(), perSource.end(), [](auto& a, auto& b) {
                   return a.second < b.second;
               })->first;
    }
    // Oldest means the smallest age value: the lowest key for unpaired sessions, the earliest
    // lastHeard for paired ones.
    std::optional<quint64> chosen;
    qint64 oldest = 0;
    for (const auto& [key, session] : sessions)
        if (counts(*session) && session->address.toIPv4Address() == from &&
            (!chosen || age(*session) < oldest)) {
            chosen = key;
            oldest = age(*session);
        }
    return chosen;
}

} // namespace

// Called before the newcomer is added, so it is not counted and at most one session gives way per
// new connection. Only sessions others opened are counted; this side's own are never evicted.
void LinkEngine::makeRoomForUnpaired(const QHostAddress& address) {
    // A flood of idle connections never locks out others: the flooding address loses its
    // own oldest, and a newcomer from another address always finds a place.
    const auto victim = evictionFor(
        m_sessions, address, m_limits.maxUnpairedPerAddress, m_limits.maxUnpaired,
        [](const Session& s) { return !s.outgoing && s.stage != Stage::Paired; },
        [](const Session& s) { return qint64(s.key); });
    if (victim)
        dropSession(*victim, true);
}

// Called from becomePaired while the newcomer's stage is not yet Paired.
void LinkEngine::makeRoomForPaired(const Session& newcomer) {
    // The quietest paired session of the address that holds too many gives way.
    const auto victim = evictionFor(
        m_sessions, newcomer.address, m_limits.maxPairedPerAddress, m_limits.maxPaired,
        [&](const Session& s) {
            return !s.outgoing && s.stage == Stage::Paired && &s != &newcomer;
        },
        [](const Session& s) { return s.lastHeard; });
    if (victim)
        dropSession(*victim, true);
}

// The cast fits because TlsServer queues only QSslSocket objects.
void LinkEngine::acceptSessions() {
    while (auto* socket = static_cast<QSslSocket*>(m_server->nextPendingConnection())) {
        // Peers outside the link networks are cut off before they count against any limit.
        if (!isOnLinkNetworks(socket->peerAddress(), m_networks)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        makeRoomForUnpaired(QHostAddress(socket->peerAddress().toIPv4Address()));
        Session& session = addSession(socket, false, Stage::Hello);
        // The identify deadline runs from acceptance, so it covers the TLS handshake and the
        // Hello.
        session.deadline->start(m_limits.identifyDeadline);
    }
}

QSslConfiguration LinkEngine::tlsConfiguration() const {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Only TLS 1.3 or later is accepted, with this installation's identity as the local
    // certificate and key.
    tls.setProtocol(QSsl::TlsV1_3OrLater);
    tls.setLocalCertificate(m_configuration.identity.certificate());
    tls.setPrivateKey(m_configuration.identity.key());
    // Certificates are self-signed: asked for on both sides, and trusted by pinning, not
    // by an authority.
    tls.setPeerVerifyMode(QSslSocket::QueryPeer);
    // With no authorities, no system certificate vouches for a peer; checkCertificate decides.
    tls.setCaCertificates({});
    return tls;
}

LinkEngine::Session& LinkEngine::addSession(QSslSocket* socket, bool outgoing, Stage stage) {
    // Keys are never reused, so a callback that captured the key of a dropped session finds
    // nothing.
    const quint64 key = m_nextSession++;
    auto session = std::make_unique<Session>();
    session->key = key;
    session->socket = socket;
    session->outgoing = outgoing;
    session->stage = stage;
    session->address = QHostAddress(socket->peerAddress().toIPv4Address());
    session->lastHeard = m_clock.elapsed();
    // Parented to the socket, the timers are deleted with it.
    session->deadline = new QTimer(socket);
    session->deadline->setSingleShot(true);
    session->keepAlive = new QTimer(socket);
    session->keepAlive->setSingleShot(true);
    // An incoming socket was the server's child; as the engine's child it outlives the server and
    // is covered by shutdown's qDeleteAll(children()).
    socket->setParent(this);
    socket->setSslConfiguration(tlsConfiguration());
    // Never more than one frame waits in memory, whatever the peer sends.
    socket->setReadBufferSize(kReadBuffer);
    connect(socket, &QSslSocket::sslErrors, socket, [socket] {
        socket->ignoreSslErrors(); // self-signed by design; the pin decides
    });
    // A missed deadline of any stage ends the session as if the peer had left.
    connect(session->deadline, &QTimer::timeout, this, [this, key] { dropSession(key, true); });
    connect(session->keepAlive, &QTimer::timeout, this, [this, key] {
        if (auto it = m_sessions.find(key); it != m_sessions.end())
            keepAlive(*it->second);
    });
    connect(socket, &QSslSocket::readyRead, this, [this, key] {
        if (auto it = m_sessions.find(key); it != m_sessions.end())
            readSession(*it->second);
    });
    // Each time TLS has sent bytes, more chunks of a running send are queued.
    connect(socket, &QSslSocket::encryptedBytesWritten, this, [this, key] {
        if (auto it = m_sessions.find(key); it != m_sessions.end())
            pumpOutgoing(*it->second);
    });
    connect(socket, &QSslSocket::disconnected, this, [this, key] { dropSession(key, true); });
    connect(socket, &QSslSocket::errorOccurred, this, [this, key] { dropSession(key, true); });
    // The side that dialed speaks first, once encryption is up; the address is read again because
    // the peer's address is known only after the connect.
    if (outgoing)
        connect(socket, &QSslSocket::encrypted, this, [this, key] {
            auto it = m_sessions.find(key);
            if (it == m_sessions.end())
                return;
            it->second->address = QHostAddress(it->second->socket->peerAddress().toIPv4Address());
            Hello hello{kProtocolVersion, m_identifier, m_server->serverPort(),
                        m_configuration.text, !m_configuration.password.isEmpty()};
            send(*it->second, FrameType::Hello, encodeHello(hello));
        });
    Session& result = *session;
    m_sessions.emplace(key, std::move(session));
    return result;
}

void LinkEngine::send(Session& session, FrameType type, const QByteArray& body) {
    // Frames and queues only; nothing is flushed here.
    session.socket->write(encodeFrame(type, body));
}

// False means the session should be dropped; true means keep it and wait for more.
bool LinkEngine::openIncoming(Session& session) {
    // The first byte tells a TLS client (version 2 and later) from a version-1 Hello, which
    // is answered in its own terms (refused) rather than left to time out.
    char first = 0;
    // Nothing to peek yet: keep waiting for the first byte.
    if (session.socket->peek(&first, 1) != 1)
        return true;
    if (first == kTlsHandshakeRecord) {
        session.socket->startServerEncryption();
        return true;
    }
    // Any other first byte gets no answer and the session is dropped.
    if (first == char(FrameType::Hello)) {
        Hello own{kProtocolVersion, m_identifier, m_server->serverPort(), m_configuration.text,
                  false};
        send(session, FrameType::Hello, encodeHello(own));
        send(session, FrameType::PairResult, encodeVerdict({0, false}));
        // Flushed before returning false, so the refusal leaves before dropSession aborts the
        // socket.
        session.socket->flush();
        emit refused(QStringLiteral("A peer at %1 speaks version 1 of the device link, which is "
                                    "not encrypted; it was refused. It must be updated to pair.")
                         .arg(session.address.toString()));
    }
    return false;
}

void LinkEngine::readSession(Session& session) {
    const quint64 key = session.key;
    // An incoming socket still unencrypted has not begun its handshake; openIncoming decides from
    // the first byte.
    if (session.socket->mode() == QSslSocket::UnencryptedMode) {
        if (!session.outgoing && !openIncoming(session))
            dropSession(key, true);
        return;
    }
    // During the handshake data is left for Qt; frames are read only once encrypted.
    if (!session.socket->isEncrypted())
        return;
    while (session.socket->bytesAvailable() > 0) {
        // Reading no more than the splitter wants leaves the rest in the socket's buffer, which
        // kReadBuffer bounds, so a fast peer is held back rather than buffered.
        const qint64 want = qMin(session.socket->bytesAvailable(), session.splitter.wanted());
        // The session reference dies in dropSession, so every path that drops it returns at once.
        if (!session.splitter.feed(session.socket->read(want)))
            return dropSession(key, true);
        while (session.splitter.hasFrame())
            if (!handleFrame(session, session.splitter.take()))
                return dropSession(key, true);
    }
}

bool LinkEngine::handleFrame(Session& session, Frame frame) {
    // Any frame on a paired session counts as a sign of life and restarts its idle timers first.
    if (session.stage == Stage::Paired) {
        heard(session);
        return handlePaired(session, frame);
    }
    return handleHandshake(session, frame);
}

// Example: with pairedIdle of 30000 ms, 10000 ms of silence sends a keep-alive and 30000 ms
// without any frame ends the session.
void LinkEngine::heard(Session& session) {
    session.lastHeard = m_clock.elapsed();
    session.deadline->start(m_limits.pairedIdle);
    session.keepAlive->start(m_limits.pairedIdle / 3);
}

// The request id comes from the counter connectProfile uses; its answer matches no entry in
// connects, so handlePaired lets it pass.
void LinkEngine::keepAlive(Session& session) {
    // A Connect that asks for no profile: every peer answers it with a refusal, and that
    // answer shows both sides that the session still lives.
    send(session, FrameType::Connect, encodeConnect({m_nextRequest++, {}, {}}));
    session.keepAlive->start(m_limits.pairedIdle / 3);
}

bool LinkEngine::handleHandshake(Session& session, const Frame& frame) {
    switch (session.stage) {
    case Stage::Hello: {
        if (frame.type != FrameType::Hello)
            return false;
        const std::optional<Hello> hello = parseHello(frame.body);
        // A Hello with this engine's own id means it reached itself.
        if (!hello || hello->manager == m_identifier)
            return false;
        if (!session.outgoing && !m_configuration.partnerText.isEmpty() &&
            hello->text != m_configuration.partnerText)
            return false; // pairs only with its own kind
        // The certificate is checked only once a Hello has passed, after TLS has finished.
        if (hello->version < kProtocolVersion || !checkCertificate(session))
            return false;
        session.remote = {hello->manager,
                          hello->text,
                          QHostAddress(session.socket->peerAddress().toIPv4Address()),
                          hello->port,
                          session.installation,
                          session.fingerprint};
        // An incoming session answers with its own Hello and waits for a PairRequest under the
        // pair deadline.
        if (!session.outgoing) {
            Hello own{kProtocolVersion, m_identifier, m_server->serverPort(), m_configuration.text,
                      !m_configuration.password.isEmpty()};
            send(session, FrameType::Hello, encodeHello(own));
            session.stage = Stage::PairRequest;
            session.deadline->start(m_limits.pairDeadline);
        } else if (hello->needsPassword) {
            session.stage = Stage::Password;
            emit passwordNeeded(session.key, hello->manager);
        } else {
            send(session, FrameType::PairRequest, encodePairRequest({}));
            session.stage = Stage::PairResult;
        }
        return true;
    }
    case Stage::PairRequest: {
        if (frame.type != FrameType::PairRequest)
            return false;
        const std::optional<PairRequest> request = parsePairRequest(frame.body);
        // A second request while one waits for its turn ends the session.
        if (!request || session.judgingPassword)
            return false;
        // Guessing is slowed per address: the attempt is judged when its turn comes.
        session.judgingPassword = true;
        const auto now = PairingThrottle::Clock::now();
        // reserve gives the time at which this attempt may be judged; rounding up keeps the wait
        // from ending before that time.
        const auto at = m_throttle.reserve(session.address, now);
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(at - now);
        if (wait.count() <= 0)
            return judgePairRequest(session, request->password);
        // The timer is a child of the socket, so it dies with the session, and the lookup by key
        // skips a session dropped meanwhile.
        QTimer::singleShot(
            wait, session.socket, [this, key = session.key, password = request->password] {
                auto it = m_sessions.find(key);
                if (it != m_sessions.end() && !judgePairRequest(*it->second, password))
                    dropSession(key, true);
            });
        return true;
    }
    case Stage::PairResult: {
        if (frame.type != FrameType::PairResult)
            return false;
        const std::optional<Verdict> verdict = parseVerdict(frame.body);
        // The side that dialed pairs only on an accepting verdict and when no other address holds
        // the manager.
        if (!verdict || !verdict->accepted || pairedElsewhere(session))
            return false; // a refused pairing ends quietly: no profiles follow
        becomePaired(session);
        return true;
    }
    case Stage::Password:
    case Stage::Paired:
        break;
    }
    return false; // nothing may come while we wait for our own password
}

bool LinkEngine::judgePairRequest(Session& session, const QString& password) {
    session.judgingPassword = false;
    // With no password configured, every attempt is right.
    const bool right = m_configuration.password.isEmpty() || password == m_configuration.password;
    // Each attempt is recorded with the throttle, a wrong one as a failure for that address.
    m_throttle.settle(session.address, !right, PairingThrottle::Clock::now());
    const bool accepted = right && !pairedElsewhere(session);
    send(session, FrameType::PairResult, encodeVerdict({0, accepted}));
    if (!accepted) {
        // Flushed so the refusal leaves before dropSession aborts the socket.
        session.socket->flush();
        return false;
    }
    becomePaired(session);
    return true;
}

// The same address may hold several sessions of one manager; pairedSessionFor then uses the
// newest.
bool LinkEngine::pairedElsewhere(const Session& session) const {
    // A manager id already paired from another address stays with its first session: one
    // who claims it from elsewhere neither removes nor replaces it.
    for (const auto& [key, other] : m_sessions)
        if (other.get() != &session && other->stage == Stage::Paired &&
            other->remote.identifier == session.remote.identifier &&
            other->address != session.address)
            return true;
    return false;
}

void LinkEngine::providePassword(quint64 key, const QString& password) {
    // A stale key, or a session no longer waiting for a password, is ignored.
    auto it = m_sessions.find(key);
    if (it == m_sessions.end() || it->second->stage != Stage::Password)
        return;
    send(*it->second, FrameType::PairRequest, encodePairRequest({password}));
    it->second->stage = Stage::PairResult;
}

bool LinkEngine::checkCertificate(Session& session) {
    const QSslCertificate certificate = session.socket->peerCertificate();
    // A null installation means the certificate is no link identity.
    session.installation = LinkIdentity::installationOf(certificate);
    session.fingerprint = LinkIdentity::fingerprintOf(certificate);
    if (session.installation.isNull())
        return false; // not a link identity
    PinnedPeers* pins = m_configuration.pins.get();
    // Accepted without a pin store, for this installation's own identity, and for any verdict but
    // Changed.
    if (!pins || session.installation == m_configuration.identity.installation() ||
        pins->check(session.installation, session.fingerprint) != PinnedPeers::Verdict::Changed)
        return true;
    // Someone else answers in a known peer's name: a man in the middle, or the peer made a
    // new identity. Refused either way; the user decides whether to forget the old pin.
    const QString name = pins->name(session.installation);
    emit refused(
        QStringLiteral("The device link refused %1 at %2: its certificate is not the one pinned "
                       "at the first pairing (pinned %3, now %4). If that computer was set up "
                       "anew, forget it in the options window and connect again.")
            .arg(name.isEmpty() ? session.installation.toString(QUuid::WithoutBraces)
                                : displayedPeerText(name),
                 session.address.toString(),
                 LinkIdentity::shortForm(pins->pinnedFingerprint(session.installation)),
                 LinkIdentity::shortForm(session.fingerprint)));
    return false;
}

void LinkEngine::becomePaired(Session& session) {
    // The peer's certificate is pinned at pairing; this installation's own identity is never
    // pinned.
    if (m_configuration.pins && session.installation != m_configuration.identity.installation())
        m_configuration.pins->pin(session.installation, session.fingerprint, {});
    if (!session.outgoing)
        makeRoomForPaired(session);
    session.stage = Stage::Paired;
    heard(session);
    // The manager's entry is overwritten by each pairing; both sides then send their profiles, so
    // each learns the other's.
    m_pairedManagers[session.remote.identifier] = session.remote;
    send(session, FrameType::Profiles, encodeProfiles(m_configuration.profiles));
}

// m_sessions is ordered by key, so the last match is the newest session.
LinkEngine::Session* LinkEngine::pairedSessionFor(const QUuid& manager) {
    Session* newest = nullptr;
    for (auto& [key, session] : m_sessions)
        if (session->stage == Stage::Paired && session->remote.identifier == manager)
            newest = session.get();
    return newest;
}

bool LinkEngine::handlePaired(Session& session, const Frame& frame) {
    switch (frame.type) {
    case FrameType::Profiles: {
        // A new list replaces the manager's earlier one, and its first profile's text becomes the
        // pin's name.
        const auto entries = parseProfiles(frame.body);
        if (!entries)
            return false;
        QList<ProfileInfo> profiles;
        for (const ProfileEntry& entry : *entries)
            profiles.append({entry.id, entry.text, session.remote.identifier});
        m_remoteProfiles[session.remote.identifier] = profiles;
        if (m_configuration.pins && !profiles.isEmpty())
            m_configuration.pins->rename(session.installation, profiles.first().text);
        emit profilesDiscovered(session.remote, profiles);
        return true;
    }
    case FrameType::Connect: {
        const std::optional<ConnectRequest> request = parseConnect(frame.body);
        if (!request)
            return false;
        const bool accepted = hasProfile(request->to);
        // The pair (remote profile, local profile) admits that profile's streams in beginIncoming.
        if (accepted)
            m_inbound.insert({request->from, request->to});
        send(session, FrameType::ConnectResult, encodeVerdict({request->id, accepted}));
        return true;
    }
    case FrameType::ConnectResult: {
        const std::optional<Verdict> verdict = parseVerdict(frame.body);
        if (!verdict)
            return false;
        auto it = session.connects.find(verdict->id);
        if (it == session.connects.end())
            return true; // an answer that came after its deadline
        if (verdict->accepted)
            m_outbound.insert({it->second.local, it->second.remote});
        // The reply's promise is shared, so it can be set even when connectTo has stopped waiting.
        it->second.reply->set_value(verdict->accepted);
        session.connects.erase(it);
        return true;
    }
    case FrameType::StreamBegin: {
        const std::optional<StreamBegin> begin = parseStreamBegin(frame.body);
        return begin && beginIncoming(session, *begin);
    }
    case FrameType::StreamData: {
        const std::optional<StreamChunk> chunk = parseStreamChunk(frame.body);
        return chunk && takeChunk(session, *chunk);
    }
    case FrameType::StreamResult: {
        const std::optional<Verdict> verdict = parseVerdict(frame.body);
        // A verdict counts only for the running send and only after all its data has been written.
        if (!verdict || !session.sending || session.sending->id != verdict->id ||
            session.sending->offset < session.sending->data.size())
            return false;
        session.sending->reply->set_value(verdict->accepted ? SendOutcome::Accepted
                                                            : SendOutcome::Refused);
        session.sending.reset();
        return true;
    }
    case FrameType::Shutdown:
        // Dropping it reports managerLost, since the peer ended the session.
        return false; // the session ends; the manager is gone
    case FrameType::Hello:
    case FrameType::PairRequest:
    case FrameType::PairResult:
        break;
    }
    return false;
}

// ---- Receiving a stream ----

bool LinkEngine::beginIncoming(Session& session, const StreamBegin& begin) {
    // A stream waiting for its profile's verdict also blocks the next one.
    if (session.incoming || session.judgedStream)
        return false; // one stream at a time per session
    Session::Incoming incoming;
    incoming.begin = begin;
    // Taken only from a profile that connected to one of ours, and only while every byte
    // held, of streams still arriving and of those received, stays under the budget with
    // this one's whole announced size; otherwise read and dropped. The size is counted
    // before the first byte is read, so parallel streams cannot pass the budget together.
    const bool wanted = m_inbound.count({begin.from, begin.to}) && hasProfile(begin.to) &&
                        *m_outstanding + qint64(begin.size) <= m_limits.maxHeld;
    if (wanted)
        incoming.fd = memfd_create("quillane-link-stream", MFD_CLOEXEC);
    if (incoming.fd >= 0) {
        incoming.reserved = qint64(begin.size);
        *m_outstanding += incoming.reserved;
    }
    session.incoming = incoming;
    // A stream of size 0 has no chunks, so it finishes here.
    if (begin.size == 0)
        finishIncoming(session);
    return true;
}

bool LinkEngine::takeChunk(Session& session, const StreamChunk& chunk) {
    if (!session.incoming || session.incoming->begin.id != chunk.id)
        return false;
    Session::Incoming& incoming = *session.incoming;
    // Example: size 10 with 8 received ends the session on a chunk of 3.
    if (quint64(chunk.bytes.size()) > incoming.begin.size - incoming.received)
        return false; // more than announced
    if (incoming.fd >= 0 && !writeAll(incoming.fd, chunk.bytes))
        releaseIncoming(session);
    incoming.received += quint64(chunk.bytes.size());
    if (incoming.received == incoming.begin.size)
        finishIncoming(session);
    return true;
}

void LinkEngine::releaseIncoming(Session& session) {
    // Returns the reservation to the budget; fd -1 makes a second call do nothing.
    if (!session.incoming || session.incoming->fd < 0)
        return;
    close(session.incoming->fd);
    session.incoming->fd = -1;
    *m_outstanding -= session.incoming->reserved;
    session.incoming->reserved = 0;
}

void LinkEngine::finishIncoming(Session& session) {
    // Copied and cleared first, so the session can take its next stream.
    Session::Incoming incoming = *session.incoming;
    session.incoming.reset();
    const bool accepted = incoming.fd >= 0;
    // A profile in judgingProfiles defers the verdict to settleStream; other streams are answered
    // here.
    const bool judged = accepted && m_configuration.judgingProfiles.contains(incoming.begin.to);
    if (!judged)
        send(session, FrameType::StreamResult, encodeVerdict({incoming.begin.id, accepted}));
    if (!accepted)
        return;
    if (judged)
        session.judgedStream = incoming.begin.id;
    // Rewound so whoever reads the payload starts at byte 0.
    lseek(incoming.fd, 0, SEEK_SET);
    // The payload file counts its bytes from here on, for as long as anyone holds it.
    *m_outstanding -= incoming.reserved;
    RemoteResource resource;
    resource.description = incoming.begin.description;
    resource.from = {incoming.begin.from, {}, session.remote.identifier};
    // The sender's text comes from the manager's last profile list; it stays empty for a profile
    // not listed.
    for (const ProfileInfo& profile : m_remoteProfiles[session.remote.identifier])
        if (profile.identifier == incoming.begin.from)
            resource.from.text = profile.text;
    resource.payload =
        std::make_shared<PayloadFile>(incoming.fd, qint64(incoming.begin.size), m_outstanding);
    // The session key is passed only for a judged stream, so settleStream can find where to
    // answer.
    emit resourceArrived(incoming.begin.to, resource, judged ? session.key : 0, incoming.begin.id);
}

void LinkEngine::settleStream(quint64 key, quint32 streamId, bool accepted) {
    auto it = m_sessions.find(key);
    // A session that is gone, or a verdict for another stream, is ignored.
    if (it == m_sessions.end() || it->second->judgedStream != streamId)
        return;
    it->second->judgedStream.reset();
    send(*it->second, FrameType::StreamResult, encodeVerdict({streamId, accepted}));
}

// ---- Requests from the window thread ----

void LinkEngine::pair(const ManagerInfo& manager) {
    if (!m_enabled || manager.identifier == m_identifier ||
        !isOnLinkNetworks(manager.address, m_networks))
        return;
    // Already paired: the known manager and profiles are sent again instead of opening a second
    // session.
    if (pairedSessionFor(manager.identifier)) {
        emit profilesDiscovered(m_pairedManagers[manager.identifier],
                                m_remoteProfiles[manager.identifier]);
        return;
    }
    auto* socket = new QSslSocket(this);
    Session& session = addSession(socket, true, Stage::Hello);
    session.remote = manager;
    // One pair deadline covers the connect, the handshake and the whole exchange up to the
    // verdict.
    session.deadline->start(m_limits.pairDeadline);
    socket->connectToHostEncrypted(manager.address.toString(), manager.port);
}

void LinkEngine::unpair(const QUuid& manager) {
    std::vector<quint64> keys;
    for (const auto& [key, session] : m_sessions)
        if (session->remote.identifier == manager)
            keys.push_back(key);
    // Dropped with remoteEnded false, so managerLost is not emitted; unpaired sessions to the
    // manager go too.
    for (quint64 key : keys)
        dropSession(key, false);
}

void LinkEngine::connectProfile(const QUuid& local, const ProfileInfo& remote, Reply<bool> reply) {
    Session* session = pairedSessionFor(remote.manager);
    // Without a paired session or with an unknown local profile, the reply is false at once.
    if (!session || !hasProfile(local)) {
        reply->set_value(false);
        return;
    }
    const quint32 id = m_nextRequest++;
    session->connects[id] = {local, remote.identifier, reply};
    send(*session, FrameType::Connect, encodeConnect({id, local, remote.identifier}));
}

void LinkEngine::sendStream(const QUuid& local, const ProfileInfo& remote,
                            const QString& description, const QByteArray& data, quint32 streamId,
                            Reply<SendOutcome> reply) {
    Session* session = pairedSessionFor(remote.manager);
    // operator[] leaves an empty list for a manager without one, so its profiles count as unknown.
    const auto& known = m_remoteProfiles[remote.manager];
    const bool isKnown = session && std::any_of(known.begin(), known.end(), [&](const auto& p) {
                             return p.identifier == remote.identifier;
                         });
    if (!isKnown)
        return reply->set_value(SendOutcome::UnknownProfile);
    if (!m_outbound.count({local, remote.identifier}))
        return reply->set_value(SendOutcome::NotConnected);
    // A second send while one runs is answered Lost without touching the first.
    if (session->sending)
        return reply->set_value(SendOutcome::Lost);
    session->sending = Session::Outgoing{streamId, data, 0, reply};
    StreamBegin begin{streamId, local, remote.identifier, quint64(data.size()), description};
    send(*session, FrameType::StreamBegin, encodeStreamBegin(begin));
    // The first chunks go at once; encryptedBytesWritten drives the rest.
    pumpOutgoing(*session);
}

void LinkEngine::pumpOutgoing(Session& session) {
    if (!session.sending)
        return;
    Session::Outgoing& out = *session.sending;
    // Bytes waiting to be encrypted and encrypted bytes waiting to be sent, together.
    const auto queued = [&] {
        return session.socket->bytesToWrite() + session.socket->encryptedBytesToWrite();
    };
    // Example: once about kWriteAhead bytes are queued the loop stops, and the next chunk waits
    // for the socket to drain.
    while (out.offset < out.data.size() && queued() < kWriteAhead) {
        const qsizetype n = qMin<qsizetype>(kMaxChunk, out.data.size() - out.offset);
        // The header is built with an empty body and its length is patched to 4 + n: the 4-byte
        // chunk header and n data bytes, which are written straight from out.data.
        QByteArray header = encodeFrame(FrameType::StreamData, {});
        const quint32 length = quint32(4 + n);
        qToBigEndian(length, header.data() + 1);
        session.socket->write(header + encodeStreamChunkHeader(out.id));
        session.socket->write(out.data.constData() + out.offset, n);
        out.offset += n;
    }
}

void LinkEngine::cancelSend(quint32 streamId) {
    // A peer that stopped reading: the stream cannot be finished, so the session ends.
    for (const auto& [key, session] : m_sessions)
        if (session->sending && session->sending->id == streamId)
            return dropSession(key, true);
}

void LinkEngine::dropSession(quint64 key, bool remoteEnded) {
    auto it = m_sessions.find(key);
    if (it == m_sessions.end())
        return;
    // Moved out and erased first, so a call that re-enters with the same key finds nothing.
    std::unique_ptr<Session> session = std::move(it->second);
    m_sessions.erase(it);
    // The engine's handlers come off before abort, which would otherwise report the disconnection
    // back here.
    session->socket->disconnect(this);
    session->deadline->stop();
    // Every pending connect is answered false.
    for (auto& [id, pending] : session->connects)
        pending.reply->set_value(false);
    if (session->sending)
        session->sending->reply->set_value(SendOutcome::Lost);
    releaseIncoming(*session);
    session->socket->abort();
    session->socket->deleteLater();

    const QUuid manager = session->remote.identifier;
    // Only the manager's last paired session clears its lists; an unpaired session or a surviving
    // paired one leaves them.
    if (session->stage != Stage::Paired || pairedSessionFor(manager))
        return;
    // The manager's last session: it and its profiles leave the lists before the event.
    m_pairedManagers.erase(manager);
    for (const ProfileInfo& profile : m_remoteProfiles[manager]) {
        // Links from its profiles to ours and from ours to its profiles both go.
        std::erase_if(m_inbound,
                      [&](const auto& link) { return link.first == profile.identifier; });
        std::erase_if(m_outbound,
                      [&](const auto& link) { return link.second == profile.identifier; });
    }
    m_remoteProfiles.erase(manager);
    if (remoteEnded)
        emit managerLost(manager);
}

void LinkEngine::shutdown() {
    std::vector<quint64> keys;
    for (const auto& [key, session] : m_sessions)
        keys.push_back(key);
    for (quint64 key : keys) {
        // Signals off first: a failing write must not end the session under our feet.
        QSslSocket* socket = m_sessions[key]->socket;
        socket->disconnect(this);
        // Only a paired peer is told with a Shutdown frame, flushed before the socket closes.
        if (m_sessions[key]->stage == Stage::Paired) {
            send(*m_sessions[key], FrameType::Shutdown, {});
            socket->flush();
        }
        socket->close();
        // Dropped with remoteEnded false, so shutting down reports no lost manager.
        dropSession(key, false);
        delete socket;
    }
    m_enabled = false;
    // Deletes the server, both discovery sockets and the timers; the pointers are cleared and
    // m_enabled is false, so enable can build everything anew.
    qDeleteAll(children());
    m_server = nullptr;
    m_listener = m_querier = nullptr;
    m_discoveryEnd = m_discoveryRepeat = nullptr;
}

} // namespace quillane
