/*
 * Encodes and decodes the link's wire formats: discovery datagrams and the frames of a session.
 * Writer appends big-endian integers, RFC 4122 UUIDs and length-prefixed UTF-8 texts; Reader reads
 * them back, and once any read runs past the end or breaks a limit it stays failed and returns
 * zeros. So each parser reads all its fields first and checks success once at the end, mostly
 * through okOr. FrameSplitter turns a byte stream into whole frames, refusing an unknown type or
 * an oversized body from the header alone. Most encode functions pair with a parse function
 * reading the same fields in the same order.
 */
#include "platform/link/LinkProtocol.h"

#include <QtEndian>
#include <cstring>

namespace quillane::link {

namespace {

// Big-endian writer and bounds-checked reader over a body.
class Writer {
public:
    void u8(quint8 value) { m_bytes.append(char(value)); }
    void u16(quint16 value) {
        char raw[2];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 2);
    }
    void u32(quint32 value) {
        char raw[4];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 4);
    }
    void u64(quint64 value) {
        char raw[8];
        qToBigEndian(value, raw);
        m_bytes.append(raw, 8);
    }
    // 16 bytes in RFC 4122 order, matching Reader::uuid.
    void uuid(const QUuid& id) { m_bytes.append(id.toRfc4122()); }
    // A text as u16 length + UTF-8, cut to `limit` bytes at a character boundary.
    void text(const QString& value, int limit) {
        // Example: "aéb" is 61 C3 A9 62 in UTF-8; with limit 2, utf8[2] is A9, a continuation
        // byte, so cut steps back to 1 and only "a" is kept, never half of é.
        QByteArray utf8 = value.toUtf8();
        if (utf8.size() > limit) {
            qsizetype cut = limit;
            while (cut > 0 && (quint8(utf8[cut]) & 0xC0) == 0x80)
                --cut;
            utf8.truncate(cut);
        }
        u16(quint16(utf8.size()));
        m_bytes.append(utf8);
    }
    void raw(QByteArrayView bytes) { m_bytes.append(bytes); }
    QByteArray take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

class Reader {
public:
    // The reader only views the bytes; the viewed buffer must outlive it and every view rest()
    // returns.
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    qsizetype left() const { return m_bytes.size() - m_at; }

    // Every read goes through need(): after the first failure m_ok stays false and later reads
    // return 0 or empty values without advancing.
    quint8 u8() { return need(1) ? quint8(m_bytes[m_at++]) : 0; }
    quint16 u16() { return fixed<quint16>(); }
    quint32 u32() { return fixed<quint32>(); }
    quint64 u64() { return fixed<quint64>(); }
    QUuid uuid() {
        if (!need(16))
            return {};
        const QUuid id = QUuid::fromRfc4122(m_bytes.sliced(m_at, 16));
        m_at += 16;
        return id;
    }
    // A length over `limit` fails even when the bytes are present; invalid UTF-8 still decodes,
    // with replacement characters.
    QString text(int limit) {
        const quint16 length = u16();
        if (!m_ok || length > limit || !need(length)) {
            m_ok = false;
            return {};
        }
        const QString value = QString::fromUtf8(m_bytes.sliced(m_at, length));
        m_at += length;
        return value;
    }
    QByteArrayView rest() {
        const QByteArrayView tail = m_bytes.sliced(m_at);
        m_at = m_bytes.size();
        return tail;
    }
    // Compares the next `size` bytes with `expected`; a mismatch or short input fails the reader
    // without advancing.
    bool bytes(const char* expected, qsizetype size) {
        if (!need(size) || std::memcmp(m_bytes.data() + m_at, expected, size_t(size)) != 0)
            return m_ok = false;
        m_at += size;
        return true;
    }

private:
    bool need(qsizetype size) {
        if (!m_ok || left() < size)
            return m_ok = false;
        return true;
    }
    template <class T> T fixed() {
        if (!need(sizeof(T)))
            return 0;
        const T value = qFromBigEndian<T>(m_bytes.data() + m_at);
        m_at += sizeof(T);
        return value;
    }

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// The value when every read stayed in bounds, else nothing.
template <class T> std::optional<T> okOr(const Reader& reader, T value) {
    if (!reader.ok())
        return std::nullopt;
    return value;
}

} // namespace

// ---- Discovery ----

QByteArray encodeDatagram(const Datagram& datagram) {
    Writer out;
    // Layout: 4 magic bytes, version, kind, manager UUID, TCP port as u16, then the text.
    out.raw(QByteArrayView(kMagic, 4));
    out.u8(datagram.version);
    out.u8(quint8(datagram.kind));
    out.uuid(datagram.manager);
    out.u16(datagram.tcpPort);
    out.text(datagram.text, kMaxText);
    return out.take();
}

std::optional<Datagram> parseDatagram(QByteArrayView bytes) {
    // An oversized datagram is refused before any parsing.
    if (bytes.size() > kMaxDatagram)
        return std::nullopt;
    Reader in(bytes);
    Datagram datagram;
    // A wrong magic fails the reader, the later fields read as zero, and the single ok() check
    // below refuses the datagram.
    in.bytes(kMagic, 4);
    datagram.version = in.u8();
    const quint8 kind = in.u8();
    datagram.manager = in.uuid();
    datagram.tcpPort = in.u16();
    datagram.text = in.text(kMaxText);
    // Version 0, a null manager id or a kind other than Query and Answer are refused as well;
    // bytes after the text are ignored.
    if (!in.ok() || datagram.version < 1 || datagram.manager.isNull() ||
        (kind != quint8(DatagramKind::Query) && kind != quint8(DatagramKind::Answer)))
        return std::nullopt;
    datagram.kind = DatagramKind(kind);
    return datagram;
}

// ---- Frames ----

quint32 maxBodyLength(quint8 type) {
    // Handshake frames share kMaxHandshakeBody; a data frame holds a 4-byte stream id plus at most
    // kMaxChunk bytes. An unknown type falls through to 0, which the splitter treats as invalid.
    switch (FrameType(type)) {
    case FrameType::Hello:
    case FrameType::PairRequest:
    case FrameType::PairResult:
    case FrameType::Profiles:
    case FrameType::Connect:
    case FrameType::ConnectResult:
    case FrameType::StreamBegin:
    case FrameType::StreamResult:
    case FrameType::Shutdown:
        return kMaxHandshakeBody;
    case FrameType::StreamData:
        return 4 + kMaxChunk;
    }
    return 0;
}

// How many bytes complete the current header or body; 0 once failed.
qint64 FrameSplitter::wanted() const {
    if (m_failed)
        return 0;
    return m_inBody ? qint64(m_bodyLength) - m_body.size() : kFrameHeaderSize - m_header.size();
}

// Input may be split anywhere: a header may straddle calls and one call may carry several frames,
// each queued in m_frames. Returns false once a header broke a limit; the splitter then stays
// failed.
bool FrameSplitter::feed(QByteArrayView bytes) {
    while (!m_failed && !bytes.isEmpty()) {
        if (!m_inBody) {
            const qsizetype take = qMin<qsizetype>(bytes.size(), wanted());
            m_header.append(bytes.first(take));
            bytes = bytes.sliced(take);
            if (m_header.size() < kFrameHeaderSize)
                continue;
            const quint8 type = quint8(m_header[0]);
            // Header layout: one type byte, then the body length as big-endian u32 at offset 1.
            m_bodyLength = qFromBigEndian<quint32>(m_header.constData() + 1);
            const quint32 limit = maxBodyLength(type);
            if (limit == 0 || m_bodyLength > limit) {
                m_failed = true; // checked before the body's memory is taken
                break;
            }
            m_body.clear();
            m_body.reserve(m_bodyLength);
            m_inBody = true;
        }
        // A zero-length body completes at once: take is 0 and the size test below already matches.
        const qsizetype take = qMin<qsizetype>(bytes.size(), wanted());
        m_body.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (m_body.size() == qsizetype(m_bodyLength)) {
            // The body is moved into the frame and reset, so the next frame starts with an empty
            // buffer.
            m_frames.push_back({FrameType(quint8(m_header[0])), std::move(m_body)});
            m_body = QByteArray();
            m_header.clear();
            m_inBody = false;
        }
    }
    return !m_failed;
}

// Removes and returns the oldest queued frame; the queue must not be empty.
Frame FrameSplitter::take() {
    Frame frame = std::move(m_frames.front());
    m_frames.pop_front();
    return frame;
}

QByteArray encodeFrame(FrameType type, QByteArrayView body) {
    Writer out;
    out.u8(quint8(type));
    // The body size goes out as u32; the receiving splitter enforces maxBodyLength.
    out.u32(quint32(body.size()));
    out.raw(body);
    return out.take();
}

QByteArray encodeHello(const Hello& hello) {
    Writer out;
    out.u8(hello.version);
    out.uuid(hello.manager);
    out.u16(hello.port);
    out.text(hello.text, kMaxText);
    // Written as 1 or 0; parseHello reads any non-zero byte as true.
    out.u8(hello.needsPassword ? 1 : 0);
    return out.take();
}

std::optional<Hello> parseHello(QByteArrayView body) {
    Reader in(body);
    Hello hello;
    hello.version = in.u8();
    hello.manager = in.uuid();
    hello.port = in.u16();
    hello.text = in.text(kMaxText);
    hello.needsPassword = in.u8() != 0;
    // Checked before okOr: a failed read leaves version 0, so such a body is refused either way.
    if (hello.version < 1 || hello.manager.isNull())
        return std::nullopt;
    return okOr(in, hello);
}

QByteArray encodePairRequest(const PairRequest& request) {
    Writer out;
    out.text(request.password, kMaxPassword);
    return out.take();
}

std::optional<PairRequest> parsePairRequest(QByteArrayView body) {
    Reader in(body);
    PairRequest request;
    request.password = in.text(kMaxPassword);
    return okOr(in, request);
}

QByteArray encodeVerdict(const Verdict& verdict) {
    Writer out;
    out.u32(verdict.id);
    out.u8(verdict.accepted ? 1 : 0);
    return out.take();
}

std::optional<Verdict> parseVerdict(QByteArrayView body) {
    Reader in(body);
    Verdict verdict;
    verdict.id = in.u32();
    // Only a byte of exactly 1 accepts; 0, any other value or a short body refuses, the last
    // through okOr.
    verdict.accepted = in.u8() == 1;
    return okOr(in, verdict);
}

QByteArray encodeProfiles(const std::vector<ProfileEntry>& profiles) {
    Writer out;
    // At most kMaxProfiles entries are written, matching the parser's limit; the rest are dropped.
    const auto count = qMin<qsizetype>(qsizetype(profiles.size()), kMaxProfiles);
    out.u8(quint8(count));
    for (qsizetype i = 0; i < count; ++i) {
        out.uuid(profiles[size_t(i)].id);
        out.text(profiles[size_t(i)].text, kMaxText);
    }
    return out.take();
}

std::optional<std::vector<ProfileEntry>> parseProfiles(QByteArrayView body) {
    Reader in(body);
    const quint8 count = in.u8();
    if (count > kMaxProfiles)
        return std::nullopt;
    std::vector<ProfileEntry> profiles;
    // The loop stops once the reader fails, and okOr then drops the partial list; a null profile
    // id refuses the whole body.
    for (int i = 0; i < count && in.ok(); ++i) {
        ProfileEntry entry;
        entry.id = in.uuid();
        entry.text = in.text(kMaxText);
        if (entry.id.isNull())
            return std::nullopt;
        profiles.push_back(std::move(entry));
    }
    return okOr(in, std::move(profiles));
}

QByteArray encodeConnect(const ConnectRequest& request) {
    Writer out;
    out.u32(request.id);
    out.uuid(request.from);
    out.uuid(request.to);
    return out.take();
}

std::optional<ConnectRequest> parseConnect(QByteArrayView body) {
    Reader in(body);
    ConnectRequest request;
    request.id = in.u32();
    request.from = in.uuid();
    request.to = in.uuid();
    return okOr(in, request);
}

QByteArray encodeStreamBegin(const StreamBegin& begin) {
    Writer out;
    out.u32(begin.id);
    out.uuid(begin.from);
    out.uuid(begin.to);
    out.u64(begin.size);
    out.text(begin.description, kMaxDescription);
    return out.take();
}

std::optional<StreamBegin> parseStreamBegin(QByteArrayView body) {
    Reader in(body);
    StreamBegin begin;
    begin.id = in.u32();
    begin.from = in.uuid();
    begin.to = in.uuid();
    begin.size = in.u64();
    begin.description = in.text(kMaxDescription);
    // A size above kMaxPayload is refused even when every field read fine.
    if (begin.size > quint64(kMaxPayload))
        return std::nullopt;
    return okOr(in, begin);
}

// Only the 4-byte id; parseStreamChunk reads the id and takes everything after it as the chunk's
// bytes.
QByteArray encodeStreamChunkHeader(quint32 id) {
    Writer out;
    out.u32(id);
    return out.take();
}

std::optional<StreamChunk> parseStreamChunk(QByteArrayView body) {
    Reader in(body);
    StreamChunk chunk;
    chunk.id = in.u32();
    // chunk.bytes views `body`, so it stays valid only while that body lives.
    chunk.bytes = in.rest();
    return okOr(in, chunk);
}

} // namespace quillane::link
