#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>
#include <atomic>
#include <memory>

namespace quillane {

// A manager found on the network or paired with.
struct ManagerInfo {
    QUuid identifier;
    QString text;
    QHostAddress address;
    quint16 port = 0;       // its session port
    QUuid installation;     // once paired: the installation its certificate names
    QByteArray fingerprint; // once paired: SHA-256 of its certificate
};

// An application profile of a paired manager.
struct ProfileInfo {
    QUuid identifier;
    QString text;
    QUuid manager;
};

// The bytes of one received stream, kept in an anonymous memory file (not in the heap) and
// shared by every copy of the resource.
class PayloadFile {
public:
    // `outstanding` counts the bytes of payloads still held, for the receiver's cap.
    PayloadFile(int fd, qint64 size, std::shared_ptr<std::atomic<qint64>> outstanding = {})
        : m_fd(fd), m_size(size), m_outstanding(std::move(outstanding)) {
        if (m_outstanding)
            *m_outstanding += m_size;
    }
    ~PayloadFile();
    PayloadFile(const PayloadFile&) = delete;
    PayloadFile& operator=(const PayloadFile&) = delete;
    int fd() const { return m_fd; }
    qint64 size() const { return m_size; }

private:
    int m_fd;
    qint64 m_size;
    std::shared_ptr<std::atomic<qint64>> m_outstanding;
};

// A resource a peer sent to one of our profiles: always a stream here.
struct RemoteResource {
    QString description;
    ProfileInfo from; // identifier and manager known; text as the peer announced it
    std::shared_ptr<const PayloadFile> payload;

    qint64 size() const { return payload ? payload->size() : 0; }
    // The whole stream, read from its start.
    QByteArray readAll() const;
};

} // namespace quillane

Q_DECLARE_METATYPE(quillane::ManagerInfo)
Q_DECLARE_METATYPE(quillane::ProfileInfo)
Q_DECLARE_METATYPE(quillane::RemoteResource)
