#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUuid>
#include <memory>

namespace quillane {

// Who this installation is on the device link: an EC P-256 key and a self-signed certificate
// whose common name is the installation's id. Peers pin the certificate's fingerprint at
// the first pairing, so the pair must stay the same for the installation's whole life.
class LinkIdentity {
public:
    // Reads the key and certificate kept in `folder`, or makes them at the first start and
    // keeps them there, readable by the user only. Nothing (isNull) when they cannot be read
    // or written.
    static LinkIdentity loadOrCreate(const QString& folder);
    // A new identity held only in memory (for a run that keeps nothing).
    static LinkIdentity create(const QUuid& installation = QUuid::createUuid());

    // A null identity holds no key: making one costs nothing (an empty QSslKey would already
    // load the TLS backend).
    bool isNull() const {
        return !m_parts || m_parts->certificate.isNull() || m_parts->key.isNull();
    }
    const QSslKey& key() const;
    const QSslCertificate& certificate() const;
    QUuid installation() const { return installationOf(certificate()); }
    QByteArray fingerprint() const { return fingerprintOf(certificate()); }

    // The installation id a certificate names (nothing for a foreign one).
    static QUuid installationOf(const QSslCertificate& certificate);
    // SHA-256 of the certificate's DER form.
    static QByteArray fingerprintOf(const QSslCertificate& certificate);
    // The first 8 bytes in 4 groups of 4 hex digits ("3F2A 9C01 77B4 E5D0"): short enough
    // to read out and compare by eye.
    static QString shortForm(const QByteArray& fingerprint);

    static inline const QString kKeyFile = QStringLiteral("DeviceLinkKey.pem");
    static inline const QString kCertificateFile = QStringLiteral("DeviceLinkCertificate.pem");

private:
    struct Parts {
        QSslKey key;
        QSslCertificate certificate;
    };
    static LinkIdentity fromPem(const QByteArray& keyPem, const QByteArray& certificatePem);

    std::shared_ptr<const Parts> m_parts;
};

} // namespace quillane
