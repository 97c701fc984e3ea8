/*
 * Wraps OpenSSL for the update's checks: SHA-256 of bytes or of a file, and Ed25519 key
 * generation, signing, verification and public-key extraction. Raw OpenSSL objects are held in
 * unique_ptr with the deleters below, so every early return frees them. A private key arrives as
 * PEM and passes through readPrivateKey, which admits only unencrypted Ed25519 keys. Public keys
 * and signatures travel as raw bytes of fixed size, checked against kEd25519PublicKeySize and
 * kEd25519SignatureSize.
 */
#include "update/updatesignature.h"

#include <QFile>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace tamrix {

namespace {

// These deleters let unique_ptr free each OpenSSL object with its matching free function.
struct PkeyFree {
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX *c) const { EVP_MD_CTX_free(c); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX *c) const { EVP_PKEY_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO *b) const { BIO_free(b); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

const auto *bytesOf(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

Pkey readPrivateKey(const QByteArray &pem)
{
    // The reader's errors stay on the thread's error queue: left there they
    // pile up with every key read and change how the next reading ends.
    ERR_clear_error();
    // The destructor runs on every return path, so the errors of a failed read are cleared as
    // well.
    struct ClearErrors {
        ~ClearErrors() { ERR_clear_error(); }
    } clearAfter;
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())));
    if (!bio)
        return {};
    // An encrypted key is refused: without a callback the reader would ask
    // for its pass phrase on the terminal and wait.
    auto noPassPhrase = [](char *, int, int, void *) { return 0; };
    // Because the callback answers with a pass phrase of length 0, an encrypted key fails to read
    // instead of prompting.
    Pkey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassPhrase, nullptr));
    // A key of another type is refused, so callers get only Ed25519 keys or null.
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        return {};
    return key;
}

QByteArray rawPublicKey(EVP_PKEY *key)
{
    QByteArray out(kEd25519PublicKeySize, '\0');
    // length goes in as the buffer size and comes back as the number of bytes written; any result
    // other than 32 gives empty.
    size_t length = static_cast<size_t>(out.size());
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(out.data()), &length) != 1
        || length != static_cast<size_t>(kEd25519PublicKeySize))
        return {};
    return out;
}

} // namespace

QByteArray builtInUpdatePublicKey()
{
    // The key goes through decodeUpdatePublicKey, so the built-in constant gets the same 32-byte
    // check as a key from the settings.
    return decodeUpdatePublicKey(QStringLiteral("VRPUVz7SECK3YLdZjfvKt3mygyIagJ07ERmr2Acu530="));
}

QByteArray decodeUpdatePublicKey(const QString &base64)
{
    // trimmed() drops surrounding blanks first; AbortOnBase64DecodingErrors then makes any
    // character outside base64 fail the decoding instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(base64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kEd25519PublicKeySize)
        return {};
    return decoded.decoded;
}

QByteArray sha256(const QByteArray &bytes)
{
    // The buffer is sized for the largest digest and then cut to the reported length, which is 32
    // for SHA-256.
    QByteArray out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), static_cast<size_t>(bytes.size()), reinterpret_cast<unsigned char *>(out.data()),
                   &length, EVP_sha256(), nullptr)
        != 1)
        return {};
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

std::optional<QByteArray> sha256OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    MdCtx ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    // The file is hashed in 64 KiB pieces, so even an installer of kMaxInstallerSize is not read
    // into memory at once.
    QByteArray buffer(1 << 16, '\0');
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        // A read error gives no value, unlike an empty file, which hashes the same as empty bytes.
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), buffer.constData(), static_cast<size_t>(n)) != 1)
            return std::nullopt;
    }
    QByteArray out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &length) != 1)
        return std::nullopt;
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

bool verifyEd25519(const QByteArray &publicKey, const QByteArray &message, const QByteArray &signature)
{
    // Wrong sizes are refused before OpenSSL sees them, so a short key or signature gives false.
    if (publicKey.size() != kEd25519PublicKeySize || signature.size() != kEd25519SignatureSize)
        return false;
    Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytesOf(publicKey),
                                         static_cast<size_t>(publicKey.size())));
    MdCtx ctx(EVP_MD_CTX_new());
    // Ed25519 takes no separate digest, so the digest argument is null and the message is verified
    // in one EVP_DigestVerify call rather than through updates.
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), bytesOf(signature), static_cast<size_t>(signature.size()), bytesOf(message),
                            static_cast<size_t>(message.size()))
           == 1;
}

std::optional<Ed25519KeyPair> generateEd25519KeyPair()
{
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY *raw = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
        return std::nullopt;
    Pkey key(raw);
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    // With null cipher arguments the key is written unencrypted, the only form readPrivateKey
    // accepts.
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return std::nullopt;
    char *data = nullptr;
    // data points into the BIO's own memory, so it is copied into privateKeyPem before the BIO is
    // freed on return.
    const long length = BIO_get_mem_data(bio.get(), &data);
    Ed25519KeyPair pair;
    pair.privateKeyPem = QByteArray(data, static_cast<qsizetype>(length));
    pair.publicKey = rawPublicKey(key.get());
    if (pair.publicKey.isEmpty())
        return std::nullopt;
    return pair;
}

QByteArray signEd25519(const QByteArray &privateKeyPem, const QByteArray &message, QString *error)
{
    const Pkey key = readPrivateKey(privateKeyPem);
    if (!key) {
        if (error)
            *error = QStringLiteral("not an unencrypted Ed25519 private key in PEM form");
        return {};
    }
    MdCtx ctx(EVP_MD_CTX_new());
    QByteArray signature(kEd25519SignatureSize, '\0');
    size_t length = static_cast<size_t>(signature.size());
    // The final length check rejects a signature that came out with any size other than 64 bytes.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1
        || EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length, bytesOf(message),
                          static_cast<size_t>(message.size()))
               != 1
        || length != static_cast<size_t>(kEd25519SignatureSize)) {
        if (error)
            *error = QStringLiteral("signing failed");
        return {};
    }
    return signature;
}

QByteArray ed25519PublicKeyOf(const QByteArray &privateKeyPem)
{
    const Pkey key = readPrivateKey(privateKeyPem);
    // A key that cannot be read, or that is not Ed25519, gives an empty array.
    return key ? rawPublicKey(key.get()) : QByteArray();
}

} // namespace tamrix
