#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUuid>

namespace quillane {

// The certificate fingerprints of the peers this installation has paired with, by their
// installation id (trust on first use). Kept in a file beside the options, readable by the
// user only, when a folder is given; in memory otherwise. Shared by the link's thread, which
// checks and pins, and the window thread, which lists and forgets: every call locks.
class PinnedPeers {
public:
    struct Peer {
        QUuid installation;
        QByteArray fingerprint; // SHA-256 of the certificate
        QString name;           // the profile text last seen, to show and name it by
        QDateTime pinned;
    };
    enum class Verdict { Unknown, Same, Changed };

    // Reads `folder`/DeviceLinkPeers.json when there is one; empty folder: memory only.
    explicit PinnedPeers(const QString& folder = {});

    Verdict check(const QUuid& installation, const QByteArray& fingerprint) const;
    // The pinned fingerprint of a peer (empty when none).
    QByteArray pinnedFingerprint(const QUuid& installation) const;
    // Pins an unknown peer; a known one only has its name brought up to date.
    void pin(const QUuid& installation, const QByteArray& fingerprint, const QString& name);
    void rename(const QUuid& installation, const QString& name);
    void forget(const QUuid& installation);
    QList<Peer> peers() const;
    QString name(const QUuid& installation) const;

    static inline const QString kFile = QStringLiteral("DeviceLinkPeers.json");

private:
    void save() const; // with the lock held

    mutable QMutex m_lock;
    QString m_path;
    QList<Peer> m_peers;
};

} // namespace quillane
