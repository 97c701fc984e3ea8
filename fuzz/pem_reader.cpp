// Fuzz target for the reader of the release's private key (PEM): any bytes
// either give a key whose public half verifies what it signs, or are refused
// with a reason, by both the public-key reader and the signer alike.
#include "fuzzsupport.h"

#include "update/updatesignature.h"

#include <cstdlib>

using namespace tamrix;

namespace {

void writeCorpus(const QDir &dir)
{
    const auto pair = generateEd25519KeyPair();
    if (!pair)
        std::abort();
    fuzzsupport::writeSeed(dir, QStringLiteral("key.pem"), pair->privateKeyPem);
    QByteArray cut = pair->privateKeyPem;
    cut.chop(40);
    fuzzsupport::writeSeed(dir, QStringLiteral("cut.pem"), cut);
    fuzzsupport::writeSeed(dir, QStringLiteral("empty.pem"),
                           "-----BEGIN PRIVATE KEY-----\n-----END PRIVATE KEY-----\n");
    // Encrypted: refused without asking for a pass phrase on the terminal.
    fuzzsupport::writeSeed(dir, QStringLiteral("encrypted.pem"),
                           "-----BEGIN ENCRYPTED PRIVATE KEY-----\n"
                           "MIGbMFcGCSqGSIb3DQEFDTBKMCkGCSqGSIb3DQEFDDAcBAhQ+XHpna/v6wICCAAw\n"
                           "DAYIKoZIhvcNAgkFADAdBglghkgBZQMEASoEEOF9XhbN/NfWCjdvwmZeTmUEQPzJ\n"
                           "KZap3P3WS9H6qOKvQ22GeUZvp82pgH0bSS/IgtzDxq18MocdGPODWVKzfqk5nOW9\n"
                           "+HBnJAiwlMor37POYwM=\n"
                           "-----END ENCRYPTED PRIVATE KEY-----\n");
    fuzzsupport::writeSeed(dir, QStringLiteral("other.pem"),
                           "-----BEGIN EC PRIVATE KEY-----\nMHcCAQEEIE\n-----END EC PRIVATE KEY-----\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const auto dir = fuzzsupport::corpusFolder())
        writeCorpus(*dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QByteArray pem = fuzzsupport::bytesOf(data, size);
    const QByteArray publicKey = ed25519PublicKeyOf(pem);
    const QByteArray message("INFO.UPD");
    QString error;
    const QByteArray signature = signEd25519(pem, message, &error);
    if (publicKey.isEmpty()) {
        // Not an Ed25519 key: the signer refuses it too, and says why.
        if (!signature.isEmpty() || error.isEmpty())
            std::abort();
        return 0;
    }
    if (publicKey.size() != kEd25519PublicKeySize || signature.size() != kEd25519SignatureSize
        || !verifyEd25519(publicKey, message, signature))
        std::abort();
    return 0;
}
