/*
 * Keeps pinned fingerprints in a list guarded by one mutex. The list is loaded once from a JSON
 * file in the given folder and written back whole after each change. Lookups scan by installation
 * id. pin adds only unknown peers, rename updates names and forget removes entries; each call that
 * changes the list runs save() while still holding the lock.
 */
#include "platform/link/PinnedPeers.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace quillane {

PinnedPeers::PinnedPeers(const QString& folder) {
    if (folder.isEmpty())
        return;
    m_path = QDir(folder).filePath(kFile);
    QFile file(m_path);
    // A missing or unreadable file leaves the list empty. m_path is already set, so the first
    // change creates the file.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Malformed JSON gives a null document, so the array is empty and no peer is loaded.
    const QJsonArray peers = QJsonDocument::fromJson(file.readAll()).object()["peers"].toArray();
    for (const QJsonValue& value : peers) {
        const QJsonObject object = value.toObject();
        Peer peer{QUuid::fromString(object["installation"].toString()),
                  QByteArray::fromHex(object["fingerprint"].toString().toLatin1()),
                  object["name"].toString(),
                  QDateTime::fromString(object["pinned"].toString(), Qt::ISODate)};
        // An entry without a valid id, or with a fingerprint that is not 32 bytes (a SHA-256
        // digest), is dropped.
        if (!peer.installation.isNull() && peer.fingerprint.size() == 32)
            m_peers.append(peer);
    }
}

PinnedPeers::Verdict PinnedPeers::check(const QUuid& installation,
                                        const QByteArray& fingerprint) const {
    // Locks through pinnedFingerprint. An id with no pin gives Unknown, whatever fingerprint is
    // offered.
    const QByteArray pinned = pinnedFingerprint(installation);
    if (pinned.isEmpty())
        return Verdict::Unknown;
    return pinned == fingerprint ? Verdict::Same : Verdict::Changed;
}

QByteArray PinnedPeers::pinnedFingerprint(const QUuid& installation) const {
    QMutexLocker locker(&m_lock);
    for (const Peer& peer : m_peers)
        if (peer.installation == installation)
            return peer.fingerprint;
    return {};
}

QString PinnedPeers::name(const QUuid& installation) const {
    QMutexLocker locker(&m_lock);
    for (const Peer& peer : m_peers)
        if (peer.installation == installation)
            return peer.name;
    return {};
}

void PinnedPeers::pin(const QUuid& installation, const QByteArray& fingerprint,
                      const QString& name) {
    QMutexLocker locker(&m_lock);
    // An id already pinned is left unchanged, fingerprint and name alike, so a different
    // certificate never replaces its pin here.
    for (const Peer& peer : m_peers)
        if (peer.installation == installation)
            return;
    m_peers.append({installation, fingerprint, name, QDateTime::currentDateTimeUtc()});
    save();
}

void PinnedPeers::rename(const QUuid& installation, const QString& name) {
    QMutexLocker locker(&m_lock);
    for (Peer& peer : m_peers)
        if (peer.installation == installation && peer.name != name) {
            peer.name = name;
            // Saves inside the loop while the lock is held, so the file matches memory before the
            // call returns.
            save();
        }
}

void PinnedPeers::forget(const QUuid& installation) {
    QMutexLocker locker(&m_lock);
    if (m_peers.removeIf([&](const Peer& peer) { return peer.installation == installation; }))
        save();
}

QList<PinnedPeers::Peer> PinnedPeers::peers() const {
    QMutexLocker locker(&m_lock);
    return m_peers;
}

void PinnedPeers::save() const {
    if (m_path.isEmpty())
        return;
    QJsonArray peers;
    for (const Peer& peer : m_peers)
        peers.append(QJsonObject{{"installation", peer.installation.toString(QUuid::WithoutBraces)},
                                 {"fingerprint", QString::fromLatin1(peer.fingerprint.toHex())},
                                 {"name", peer.name},
                                 {"pinned", peer.pinned.toString(Qt::ISODate)}});
    // Written whole or not at all; a failure keeps the earlier file (the pins stay in memory).
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly)) {
        // Owner-only permissions are set on the temporary file before writing, and again on the
        // final path after the commit.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(QJsonDocument(QJsonObject{{"peers", peers}}).toJson());
        if (file.commit())
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

} // namespace quillane
