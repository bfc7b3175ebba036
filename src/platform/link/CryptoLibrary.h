#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

namespace quillane {

// The OpenSSL calls that making a link identity needs, looked up in libcrypto the first time
// an identity is made. Linked, libcrypto cost every start of the program (its own symbols,
// some three thousand, are bound as it loads) for what happens once per installation; Qt
// loads it for the link's TLS anyway, once the window is on screen.
#define QUILLANE_CRYPTO_CALLS(CALL)                                                                \
    CALL(BIO_ctrl)                                                                                 \
    CALL(BIO_free_all)                                                                             \
    CALL(BIO_new)                                                                                  \
    CALL(BIO_s_mem)                                                                                \
    CALL(BN_bin2bn)                                                                                \
    CALL(BN_free)                                                                                  \
    CALL(BN_to_ASN1_INTEGER)                                                                       \
    CALL(EVP_PKEY_Q_keygen)                                                                        \
    CALL(EVP_PKEY_free)                                                                            \
    CALL(EVP_sha256)                                                                               \
    CALL(PEM_write_bio_PrivateKey)                                                                 \
    CALL(PEM_write_bio_X509)                                                                       \
    CALL(RAND_bytes)                                                                               \
    CALL(X509_NAME_add_entry_by_txt)                                                               \
    CALL(X509_free)                                                                                \
    CALL(X509_get_serialNumber)                                                                    \
    CALL(X509_get_subject_name)                                                                    \
    CALL(X509_getm_notAfter)                                                                       \
    CALL(X509_getm_notBefore)                                                                      \
    CALL(X509_gmtime_adj)                                                                          \
    CALL(X509_new)                                                                                 \
    CALL(X509_set_issuer_name)                                                                     \
    CALL(X509_set_pubkey)                                                                          \
    CALL(X509_set_version)                                                                         \
    CALL(X509_sign)

struct CryptoLibrary {
#define QUILLANE_CRYPTO_MEMBER(name) decltype(&::name) name = nullptr;
    QUILLANE_CRYPTO_CALLS(QUILLANE_CRYPTO_MEMBER)
#undef QUILLANE_CRYPTO_MEMBER
};

// Every call found, or null when libcrypto (or one of them) is missing.
const CryptoLibrary* cryptoLibrary();

} // namespace quillane
