/*
 * Makes, stores and reads back the link's TLS identity. makePair generates an EC P-256 key and a
 * self-signed certificate through the CryptoLibrary function table and returns both as PEM. create
 * keeps the pair in memory only, while loadOrCreate reads the two files of a folder, or makes a
 * pair and writes both with owner-only permissions when neither file exists. Both paths end in
 * fromPem, which wraps key and certificate in one shared, immutable Parts, so copies of a
 * LinkIdentity share it. The static helpers derive the installation id, the SHA-256 fingerprint
 * and its short readable form from any certificate.
 */
#include "platform/link/LinkIdentity.h"
#include "platform/link/CryptoLibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <memory>

namespace quillane {

namespace {

// A unique_ptr whose deleter is a plain function pointer, so the library's free functions
// (EVP_PKEY_free, X509_free, BIO_free_all) can be passed in at run time.
template <class T> using Owned = std::unique_ptr<T, void (*)(T*)>;

// The memory BIO keeps ownership of its buffer, so the bytes are copied out before the BIO is
// freed; a size of zero or less yields an empty array.
QByteArray contents(const CryptoLibrary& c, BIO* bio) {
    char* data = nullptr;
    const long size = c.BIO_ctrl(bio, BIO_CTRL_INFO, 0, &data); // BIO_get_mem_data
    return size > 0 ? QByteArray(data, qsizetype(size)) : QByteArray();
}

// The PEM forms of a new key and of a certificate for it, signed by itself.
bool makePair(const QUuid& installation, QByteArray& keyPem, QByteArray& certificatePem) {
    // Without a crypto library there is no pair, and every caller returns a null identity.
    const CryptoLibrary* library = cryptoLibrary();
    if (!library)
        return false;
    const CryptoLibrary& c = *library;
    const Owned<EVP_PKEY> key(c.EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"),
                              c.EVP_PKEY_free);
    const Owned<X509> certificate(c.X509_new(), c.X509_free);
    if (!key || !certificate)
        return false;
    unsigned char serial[16];
    if (c.RAND_bytes(serial, sizeof serial) != 1)
        return false;
    serial[0] &= 0x7f; // a positive serial number
    // The BIGNUM only carries the random bytes into the certificate's serial field and is freed
    // right after the conversion.
    BIGNUM* number = c.BN_bin2bn(serial, sizeof serial, nullptr);
    const bool serialSet =
        number && c.BN_to_ASN1_INTEGER(number, c.X509_get_serialNumber(certificate.get()));
    c.BN_free(number);
    // The installation id without braces becomes the common name, which installationOf reads back.
    const QByteArray name = installation.toString(QUuid::WithoutBraces).toLatin1();
    X509_NAME* subject = c.X509_get_subject_name(certificate.get());
    // Each step runs only if the ones before it succeeded. Version value 2 means X.509 v3;
    // validity starts a day in the past and lasts 100 * 365 days; issuer equals subject, which
    // makes the certificate self-signed; signing comes last so it covers every field set before
    // it.
    const bool ok =
        serialSet && c.X509_set_version(certificate.get(), 2) &&
        c.X509_gmtime_adj(c.X509_getm_notBefore(certificate.get()), -24 * 3600) &&
        // An installation keeps its identity: peers pinned it.
        c.X509_gmtime_adj(c.X509_getm_notAfter(certificate.get()), 100L * 365 * 24 * 3600) &&
        c.X509_set_pubkey(certificate.get(), key.get()) &&
        c.X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>("Quillane device link"),
                                     -1, -1, 0) &&
        c.X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>(name.constData()), -1,
                                     -1, 0) &&
        c.X509_set_issuer_name(certificate.get(), subject) &&
        c.X509_sign(certificate.get(), key.get(), c.EVP_sha256()) > 0;
    if (!ok)
        return false;
    // The key is written with no cipher and no passphrase (the nulls), so its PEM is unencrypted.
    const Owned<BIO> keyBio(c.BIO_new(c.BIO_s_mem()), c.BIO_free_all);
    const Owned<BIO> certificateBio(c.BIO_new(c.BIO_s_mem()), c.BIO_free_all);
    if (!keyBio || !certificateBio ||
        !c.PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr,
                                    nullptr) ||
        !c.PEM_write_bio_X509(certificateBio.get(), certificate.get()))
        return false;
    // The outputs are assigned only once every step succeeded; on failure they keep what the
    // caller passed in.
    keyPem = contents(c, keyBio.get());
    certificatePem = contents(c, certificateBio.get());
    return true;
}

// QSaveFile writes to a temporary file restricted to owner read/write and commit() moves it into
// place, so `path` holds the whole content or its old state. Permissions are set again on the
// final path; a short write or any failing step returns false.
bool writePrivate(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           file.write(bytes) == bytes.size() && file.commit() &&
           QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

// The key is parsed as EC PEM; malformed input leaves that part null, which isNull() then reports.
LinkIdentity LinkIdentity::fromPem(const QByteArray& keyPem, const QByteArray& certificatePem) {
    LinkIdentity identity;
    identity.m_parts = std::make_shared<const Parts>(
        Parts{QSslKey(keyPem, QSsl::Ec), QSslCertificate(certificatePem)});
    return identity;
}

// A null identity returns a function-local static empty key, so the returned reference is valid in
// both cases.
const QSslKey& LinkIdentity::key() const {
    static const QSslKey none;
    return m_parts ? m_parts->key : none;
}

const QSslCertificate& LinkIdentity::certificate() const {
    static const QSslCertificate none;
    return m_parts ? m_parts->certificate : none;
}

// Nothing is written to disk: each call makes a new key and certificate, and a failed generation
// returns a null identity.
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
    // If either file exists, both are read as they are; a missing or unreadable file gives a null
    // identity instead of a new pair.
    if (keyFile.exists() || certificateFile.exists()) {
        // Never replaced: a new key would make every peer that pinned this one refuse it.
        if (keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly))
            return fromPem(keyFile.readAll(), certificateFile.readAll());
        return {};
    }
    QByteArray keyPem, certificatePem;
    // First start: the folder is made, then the pair, then the key file is written before the
    // certificate file; any failure returns a null identity.
    if (!QDir().mkpath(folder) || !makePair(QUuid::createUuid(), keyPem, certificatePem) ||
        !writePrivate(keyPath, keyPem) || !writePrivate(certificatePath, certificatePem))
        return {};
    return fromPem(keyPem, certificatePem);
}

// Only the first common name counts; a certificate without one, or with a name that is not a UUID,
// gives a null QUuid.
QUuid LinkIdentity::installationOf(const QSslCertificate& certificate) {
    return QUuid::fromString(certificate.subjectInfo(QSslCertificate::CommonName).value(0));
}

QByteArray LinkIdentity::fingerprintOf(const QSslCertificate& certificate) {
    return certificate.isNull() ? QByteArray() : certificate.digest(QCryptographicHash::Sha256);
}

// left(8) keeps at most 8 bytes, toHex turns them into at most 16 upper-case digits, and the loop
// cuts a group every 4 digits; a shorter fingerprint gives fewer groups, and an empty one an empty
// string.
QString LinkIdentity::shortForm(const QByteArray& fingerprint) {
    const QByteArray hex = fingerprint.left(8).toHex().toUpper();
    QStringList groups;
    for (qsizetype i = 0; i < hex.size(); i += 4)
        groups << QString::fromLatin1(hex.mid(i, 4));
    return groups.join(u' ');
}

} // namespace quillane
