#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUuid>
#include <deque>
#include <optional>
#include <vector>

// The device link's wire format: discovery datagrams and session frames, as laid down in
// docs/device-link-protocol.md. Pure functions and one parser, no sockets: every length is
// checked here before anything is allocated, and the fuzz target drives these directly.
namespace quillane::link {

inline constexpr quint16 kDiscoveryPort = 47631;
inline constexpr quint8 kProtocolVersion = 2; // sessions in TLS 1.3
inline constexpr char kMagic[4] = {'Q', 'L', 'N', 'K'};

// Limits (bytes unless said otherwise).
inline constexpr int kMaxDatagram = 512;
inline constexpr int kMaxText = 256;         // manager or profile text, UTF-8
inline constexpr int kMaxPassword = 256;     // UTF-8
inline constexpr int kMaxDescription = 1024; // a stream's description, UTF-8
inline constexpr int kMaxProfiles = 16;      // profiles one manager announces
inline constexpr int kMaxHandshakeBody = 4096;
inline constexpr int kMaxChunk = 1 << 20;                // payload bytes in one StreamData
inline constexpr qint64 kMaxPayload = qint64(256) << 20; // one stream
inline constexpr int kFrameHeaderSize = 5;               // type (1) + body length (4)

// ---- Discovery ----

enum class DatagramKind : quint8 { Query = 1, Answer = 2 };

struct Datagram {
    DatagramKind kind = DatagramKind::Query;
    quint8 version = kProtocolVersion;
    QUuid manager;
    quint16 tcpPort = 0; // the sender's session port; 0 in a query from a disabled manager
    QString text;        // the sender's manager text
};

QByteArray encodeDatagram(const Datagram& datagram);
// Nothing for anything that is not a well-formed datagram of version 1 or later.
std::optional<Datagram> parseDatagram(QByteArrayView bytes);

// ---- Session frames ----

enum class FrameType : quint8 {
    Hello = 1,
    PairRequest = 2,
    PairResult = 3,
    Profiles = 4,
    Connect = 5,
    ConnectResult = 6,
    StreamBegin = 7,
    StreamData = 8,
    StreamResult = 9,
    Shutdown = 10,
};

// The largest body a frame of this type may announce; 0 for an unknown type.
quint32 maxBodyLength(quint8 type);

struct Frame {
    FrameType type;
    QByteArray body;
};

// Splits a byte stream into frames. A header with an unknown type or a length over that
// type's limit is an error at once, before the body's memory is taken; the buffer never holds
// more than one frame. After an error the splitter takes nothing more.
class FrameSplitter {
public:
    // Bytes to read next: the rest of the header or of the body (never more than one frame).
    qint64 wanted() const;
    // Takes any number of bytes; false once the stream broke the format.
    bool feed(QByteArrayView bytes);
    bool hasFrame() const { return !m_frames.empty(); }
    Frame take();
    bool failed() const { return m_failed; }

private:
    QByteArray m_header;
    QByteArray m_body;
    quint32 m_bodyLength = 0;
    bool m_inBody = false;
    bool m_failed = false;
    std::deque<Frame> m_frames;
};

QByteArray encodeFrame(FrameType type, QByteArrayView body);

// Frame bodies. Each parse answers nothing for a malformed body; bytes after the known
// fields are ignored, so that later versions can append fields.
struct Hello {
    quint8 version = kProtocolVersion;
    QUuid manager;
    quint16 port = 0; // the sender's session port
    QString text;
    bool needsPassword = false;
};
struct PairRequest {
    QString password;
};
struct Verdict { // PairResult, ConnectResult, StreamResult
    quint32 id = 0;
    bool accepted = false;
};
struct ProfileEntry {
    QUuid id;
    QString text;
};
struct ConnectRequest {
    quint32 id = 0;
    QUuid from; // the asking side's profile
    QUuid to;   // the answering side's profile
};
struct StreamBegin {
    quint32 id = 0;
    QUuid from;
    QUuid to;
    quint64 size = 0;
    QString description;
};
struct StreamChunk {
    quint32 id = 0;
    QByteArrayView bytes;
};

QByteArray encodeHello(const Hello& hello);
std::optional<Hello> parseHello(QByteArrayView body);
QByteArray encodePairRequest(const PairRequest& request);
std::optional<PairRequest> parsePairRequest(QByteArrayView body);
QByteArray encodeVerdict(const Verdict& verdict);
std::optional<Verdict> parseVerdict(QByteArrayView body);
QByteArray encodeProfiles(const std::vector<ProfileEntry>& profiles);
std::optional<std::vector<ProfileEntry>> parseProfiles(QByteArrayView body);
QByteArray encodeConnect(const ConnectRequest& request);
std::optional<ConnectRequest> parseConnect(QByteArrayView body);
QByteArray encodeStreamBegin(const StreamBegin& begin);
std::optional<StreamBegin> parseStreamBegin(QByteArrayView body);
// The header of a StreamData body; the payload bytes follow it.
QByteArray encodeStreamChunkHeader(quint32 id);
std::optional<StreamChunk> parseStreamChunk(QByteArrayView body);

} // namespace quillane::link
