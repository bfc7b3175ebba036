#pragma once

#include "platform/link/LinkIdentity.h"
#include "platform/link/LinkProtocol.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <optional>

namespace quillane::test {

// A peer that speaks the protocol by hand, frame by frame, from the test's thread: it can do
// everything a hostile program can. It has an identity of its own, made for it.
class RawPeer {
public:
    // From `from`, another loopback address standing for another host when wanted; in TLS
    // unless `plain` (as a version-1 program would).
    bool open(quint16 port, const QHostAddress& from = QHostAddress::LocalHost,
              bool plain = false) {
        if (from != QHostAddress(QHostAddress::LocalHost) && !socket.bind(from))
            return false;
        if (plain) {
            socket.connectToHost(QHostAddress::LocalHost, port);
            return socket.waitForConnected(3000);
        }
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setProtocol(QSsl::TlsV1_3OrLater);
        tls.setLocalCertificate(identity.certificate());
        tls.setPrivateKey(identity.key());
        tls.setPeerVerifyMode(QSslSocket::QueryPeer);
        socket.setSslConfiguration(tls);
        socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
        return socket.waitForEncrypted(3000);
    }
    void write(QByteArrayView bytes) {
        socket.write(bytes.data(), bytes.size());
        socket.waitForBytesWritten(3000);
    }
    void frame(link::FrameType type, const QByteArray& body) {
        write(link::encodeFrame(type, body));
    }

    std::optional<link::Frame> read(int timeoutMs = 3000) {
        while (!splitter.hasFrame()) {
            if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(timeoutMs))
                return std::nullopt;
            if (!splitter.feed(socket.read(qMin(socket.bytesAvailable(), splitter.wanted()))))
                return std::nullopt;
        }
        return splitter.take();
    }

    // Runs the pairing side of the handshake; true when paired (the other's Profiles read).
    bool pair(const QString& password = {}, const QString& managerText = "Velloran") {
        frame(link::FrameType::Hello, link::encodeHello({version, id, 0, managerText, false}));
        const auto hello = read();
        if (!hello || hello->type != link::FrameType::Hello)
            return false;
        frame(link::FrameType::PairRequest, link::encodePairRequest({password}));
        const auto result = read();
        if (!result || result->type != link::FrameType::PairResult ||
            !link::parseVerdict(result->body)->accepted)
            return false;
        const auto profiles = read();
        if (!profiles || profiles->type != link::FrameType::Profiles)
            return false;
        remoteProfiles = *link::parseProfiles(profiles->body);
        frame(link::FrameType::Profiles, link::encodeProfiles({{profile, "VelloranApp1:raw"}}));
        return true;
    }

    // Connects this peer's profile to the other's first profile; true when accepted.
    bool connectProfile() {
        if (remoteProfiles.empty())
            return false;
        frame(link::FrameType::Connect,
              link::encodeConnect({7, profile, remoteProfiles.front().id}));
        for (;;) { // keep-alive requests may come first
            const auto answer = read();
            if (!answer)
                return false;
            if (answer->type == link::FrameType::ConnectResult)
                return link::parseVerdict(answer->body)->accepted;
        }
    }

    // Announces a stream of `size` bytes to the other's first profile and sends `bytes` of it.
    void beginStream(quint32 stream, quint64 size, const QByteArray& bytes) {
        frame(
            link::FrameType::StreamBegin,
            link::encodeStreamBegin({stream, profile, remoteProfiles.front().id, size, "Picture"}));
        for (qsizetype at = 0; at < bytes.size(); at += link::kMaxChunk)
            frame(link::FrameType::StreamData,
                  link::encodeStreamChunkHeader(stream) + bytes.mid(at, link::kMaxChunk));
    }

    // The other's answer to a stream: accepted or not; nothing when none came.
    std::optional<bool> streamResult(int timeoutMs = 10000) {
        for (;;) {
            const auto answer = read(timeoutMs);
            if (!answer)
                return std::nullopt;
            if (answer->type == link::FrameType::StreamResult)
                return link::parseVerdict(answer->body)->accepted;
        }
    }

    // True once the other side has closed the session.
    bool closedWithin(int timeoutMs) {
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        socket.readAll();
        while (socket.waitForReadyRead(timeoutMs))
            socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }

    QSslSocket socket;
    LinkIdentity identity = LinkIdentity::create();
    quint8 version = link::kProtocolVersion;
    link::FrameSplitter splitter;
    QUuid id = QUuid::createUuid();
    QUuid profile = QUuid::createUuid();
    std::vector<link::ProfileEntry> remoteProfiles;
};

// Resident memory of this process in MB.
inline double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

} // namespace quillane::test
