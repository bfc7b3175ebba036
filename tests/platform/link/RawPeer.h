#pragma once

#include "platform/link/LinkProtocol.h"

#include <QFile>
#include <QTcpSocket>
#include <optional>

namespace quillane::test {

// A peer that speaks the protocol by hand, frame by frame, from the test's thread: it can do
// everything a hostile program can.
class RawPeer {
public:
    bool open(quint16 port) {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(3000);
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
    bool pair(const QString& password = {}) {
        frame(link::FrameType::Hello, link::encodeHello({1, id, 0, "Velloran", false}));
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

    // True once the other side has closed the session.
    bool closedWithin(int timeoutMs) {
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        socket.readAll();
        while (socket.waitForReadyRead(timeoutMs))
            socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    }

    QTcpSocket socket;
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
