#pragma once

#include "platform/link/LinkTypes.h"

#include <QObject>
#include <chrono>
#include <functional>

class QIODevice;

namespace quillane {

class LinkManager;

// An application profile of a manager: what peers see, connect to and send resources to.
class AppProfile : public QObject {
    Q_OBJECT
public:
    explicit AppProfile(LinkManager& manager, QObject* parent = nullptr);
    ~AppProfile() override;

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    QUuid identifier() const { return m_identifier; }

    // Opens a connection to a remote profile of a paired manager; true when it accepted,
    // false when it refused, is unknown or did not answer within the connect deadline.
    bool connectTo(const ProfileInfo& remote);

    // Sends the whole stream, from its start whatever its position, with the description, and
    // returns when the peer has it: true when it took it, false when it refused it or the
    // session ended. Throws FacilityError when the profile is unknown or not connected, and
    // when the send does not end within its deadline.
    bool sendStream(const ProfileInfo& remote, const QString& description, QIODevice& stream);
    bool sendStream(const ProfileInfo& remote, const QString& description, const QByteArray& bytes);

    // Deadlines: a connect; a send gets `sendBase` plus its size at `minimumRate` bytes a second.
    void setDeadlines(std::chrono::milliseconds connect, std::chrono::milliseconds sendBase,
                      qint64 minimumRate);

    // A check that judges each received stream before the sender hears the answer: the
    // sender is told "accepted" only when it returns true, and resourceReceived follows only
    // then. Runs on the manager's thread. Without one every stream that arrives whole is taken.
    using ResourceCheck = std::function<bool(const RemoteResource&)>;
    void setResourceCheck(ResourceCheck check);

signals:
    void resourceReceived(const RemoteResource& resource);

private:
    friend class LinkManager;
    ResourceCheck m_check;
    LinkManager& m_manager;
    QUuid m_identifier;
    QString m_text;
    bool m_enabled = false;
    std::chrono::milliseconds m_connectDeadline{3000};
    std::chrono::milliseconds m_sendBase{5000};
    qint64 m_minimumRate = 2 << 20;
    quint32 m_nextStream = 1;
};

} // namespace quillane
