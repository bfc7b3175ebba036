#include "platform/link/LinkIdentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

namespace quillane {

namespace {

template <class T, void (*Free)(T*)> struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Freer<X509, X509_free>>;
using Bio = std::unique_ptr<BIO, Freer<BIO, BIO_free_all>>;

QByteArray contents(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? QByteArray(data, qsizetype(size)) : QByteArray();
}

// The PEM forms of a new key and of a certificate for it, signed by itself.
bool makePair(const QUuid& installation, QByteArray& keyPem, QByteArray& certificatePem) {
    Key key(EVP_EC_gen("P-256"));
    Certificate certificate(X509_new());
    if (!key || !certificate)
        return false;
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        return false;
    serial[0] &= 0x7f; // a positive serial number
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    const bool serialSet =
        number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get()));
    BN_free(number);
    const QByteArray name = installation.toString(QUuid::WithoutBraces).toLatin1();
    X509_NAME* subject = X509_get_subject_name(certificate.get());
    const bool ok =
        serialSet && X509_set_version(certificate.get(), 2) &&
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24 * 3600) &&
        // An installation keeps its identity: peers pinned it.
        X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 100L * 365 * 24 * 3600) &&
        X509_set_pubkey(certificate.get(), key.get()) &&
        X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Quillane device link"),
                                   -1, -1, 0) &&
        X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(name.constData()), -1, -1,
                                   0) &&
        X509_set_issuer_name(certificate.get(), subject) &&
        X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0;
    if (!ok)
        return false;
    Bio keyBio(BIO_new(BIO_s_mem())), certificateBio(BIO_new(BIO_s_mem()));
    if (!keyBio || !certificateBio ||
        !PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ||
        !PEM_write_bio_X509(certificateBio.get(), certificate.get()))
        return false;
    keyPem = contents(keyBio.get());
    certificatePem = contents(certificateBio.get());
    return true;
}

bool writePrivate(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           file.write(bytes) == bytes.size() && file.commit() &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

LinkIdentity LinkIdentity::fromPem(const QByteArray& keyPem, const QByteArray& certificatePem) {
    LinkIdentity identity;
    identity.m_parts = std::make_shared<const Parts>(
        Parts{QSslKey(keyPem, QSsl::Ec), QSslCertificate(certificatePem)});
    return identity;
}

const QSslKey& LinkIdentity::key() const {
    static const QSslKey none;
    return m_parts ? m_parts->key : none;
}

const QSslCertificate& LinkIdentity::certificate() const {
    static const QSslCertificate none;
    return m_parts ? m_parts->certificate : none;
}

LinkIdentity LinkIdentity::create(const QUuid& installation) {
    QByteArray keyPem, certificatePem;
    if (!makePair(installation, keyPem, certificatePem))
        return {};
    return fromPem(keyPem, certificatePem);
}

LinkIdentity LinkIdentity::loadOrCreate(const QString& folder) {
    const QString keyPath = QDir(folder).filePath(kKeyFile);
    const QString certificatePath = QDir(folder).filePath(kCertificateFile);
    QFile keyFile(keyPath), certificateFile(certificatePath);
    if (keyFile.exists() || certificateFile.exists()) {
        // Never replaced: a new key would make every peer that pinned this one refuse it.
        if (keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly))
            return fromPem(keyFile.readAll(), certificateFile.readAll());
        return {};
    }
    QByteArray keyPem, certificatePem;
    if (!QDir().mkpath(folder) || !makePair(QUuid::createUuid(), keyPem, certificatePem) ||
        !writePrivate(keyPath, keyPem) || !writePrivate(certificatePath, certificatePem))
        return {};
    return fromPem(keyPem, certificatePem);
}

QUuid LinkIdentity::installationOf(const QSslCertificate& certificate) {
    return QUuid::fromString(certificate.subjectInfo(QSslCertificate::CommonName).value(0));
}

QByteArray LinkIdentity::fingerprintOf(const QSslCertificate& certificate) {
    return certificate.isNull() ? QByteArray() : certificate.digest(QCryptographicHash::Sha256);
}

QString LinkIdentity::shortForm(const QByteArray& fingerprint) {
    const QByteArray hex = fingerprint.left(8).toHex().toUpper();
    QStringList groups;
    for (qsizetype i = 0; i < hex.size(); i += 4)
        groups << QString::fromLatin1(hex.mid(i, 4));
    return groups.join(u' ');
}

} // namespace quillane
