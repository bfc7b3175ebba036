/*
 * Gives the window thread a blocking way to use the link engine. Each profile registers with its
 * LinkManager for its whole life, and the setters store a value and have the manager push the
 * configuration again. Connect and send requests are queued onto the engine's thread with a shared
 * promise and then waited for under a deadline, so a reply that comes after the caller stopped
 * waiting still has a live promise to fill.
 */
#include "platform/link/AppProfile.h"
#include "platform/core/FacilityError.h"
#include "platform/link/LinkEngine.h"
#include "platform/link/LinkManager.h"

#include <QBuffer>
#include <QIODevice>

namespace quillane {

AppProfile::AppProfile(LinkManager& manager, QObject* parent)
    : QObject(parent), m_manager(manager), m_identifier(QUuid::createUuid()) {
    m_manager.addProfile(this);
}

AppProfile::~AppProfile() {
    m_manager.removeProfile(this);
}

void AppProfile::setText(const QString& text) {
    m_text = text;
    m_manager.pushConfiguration();
}

void AppProfile::setEnabled(bool enabled) {
    m_enabled = enabled;
    m_manager.pushConfiguration();
}

void AppProfile::setResourceCheck(ResourceCheck check) {
    m_check = std::move(check);
    m_manager.pushConfiguration();
}

void AppProfile::setDeadlines(std::chrono::milliseconds connect, std::chrono::milliseconds sendBase,
                              qint64 minimumRate) {
    m_connectDeadline = connect;
    m_sendBase = sendBase;
    // A rate below 1 becomes 1, so the send deadline never divides by zero.
    m_minimumRate = qMax<qint64>(minimumRate, 1);
}

bool AppProfile::connectTo(const ProfileInfo& remote) {
    auto reply = std::make_shared<std::promise<bool>>();
    std::future<bool> result = reply->get_future();
    // The engine is reached only through queued calls, so its state is touched on its own thread.
    LinkEngine* engine = m_manager.m_engine;
    QMetaObject::invokeMethod(
        engine,
        [engine, local = m_identifier, remote, reply] {
            engine->connectProfile(local, remote, reply);
        },
        Qt::QueuedConnection);
    // A timeout returns false without cancelling anything; the engine may still record the
    // connection when its answer arrives later.
    if (result.wait_for(m_connectDeadline) != std::future_status::ready)
        return false;
    return result.get();
}

bool AppProfile::sendStream(const ProfileInfo& remote, const QString& description,
                            QIODevice& stream) {
    // The whole stream, from its start: a buffer's bytes are shared rather than read again.
    if (auto* buffer = qobject_cast<QBuffer*>(&stream))
        return sendStream(remote, description, buffer->data());
    // A sequential device cannot seek, so it gives what remains from its current position.
    if (!stream.isSequential())
        stream.seek(0);
    return sendStream(remote, description, stream.readAll());
}

bool AppProfile::sendStream(const ProfileInfo& remote, const QString& description,
                            const QByteArray& bytes) {
    auto reply = std::make_shared<std::promise<SendOutcome>>();
    std::future<SendOutcome> result = reply->get_future();
    LinkEngine* engine = m_manager.m_engine;
    // Each send gets its own id, which lets cancelSend find the session carrying it.
    const quint32 id = m_nextStream++;
    QMetaObject::invokeMethod(
        engine,
        [engine, local = m_identifier, remote, description, bytes, id, reply] {
            engine->sendStream(local, remote, description, bytes, id, reply);
        },
        Qt::QueuedConnection);
    // The send runs on the caller's thread by contract, so it is bounded: a peer that stops
    // reading must not hold the window for ever.
    const auto deadline =
        m_sendBase + std::chrono::milliseconds(bytes.size() * 1000 / m_minimumRate);
    // Example: with sendBase 5000 ms and a rate of 2097152 bytes a second, 4194304 bytes give 5000
    // + 2000 = 7000 ms, reported as 7.0 s.
    if (result.wait_for(deadline) != std::future_status::ready) {
        // Ending the session also settles the promise with Lost, which no one reads by then.
        QMetaObject::invokeMethod(
            engine, [engine, id] { engine->cancelSend(id); }, Qt::QueuedConnection);
        throw FacilityError(QStringLiteral("Sending to %1 did not finish within %2 s.")
                                .arg(remote.text)
                                .arg(double(deadline.count()) / 1000.0, 0, 'f', 1));
    }
    switch (result.get()) {
    case SendOutcome::Accepted:
        return true;
    case SendOutcome::Refused:
    case SendOutcome::Lost:
        return false;
    case SendOutcome::UnknownProfile:
        throw FacilityError(QStringLiteral("Unknown remote profile %1.").arg(remote.text));
    case SendOutcome::NotConnected:
        throw FacilityError(QStringLiteral("Remote profile %1 is not connected.").arg(remote.text));
    }
    return false;
}

} // namespace quillane
