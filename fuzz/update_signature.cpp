// Fuzz target for the checks of a downloaded update: the Ed25519 check of
// any key, message and signature, and the state of an update folder holding
// any info file, signature and installer. A true signature verifies and a
// changed one does not; a folder is ready only with an installer that lies
// in it, has the SHA-256 its info file gives and is offered as newer.
#include "fuzzsupport.h"

#include "update/updatecheck.h"
#include "update/updateinfo.h"
#include "update/updatesignature.h"

#include <cstdlib>

using namespace tamrix;

namespace {

const Ed25519KeyPair &keys()
{
    static const Ed25519KeyPair pair = [] {
        const auto made = generateEd25519KeyPair();
        if (!made)
            std::abort();
        return *made;
    }();
    return pair;
}

// The program the folder is checked for: older than the seeds' releases.
const ProgramRelease kOwn{QStringLiteral("2.0.0"), {20240101, 1200}};

// The input: a mode byte, then the parts separated by "\n--\n".
// Mode bit 0: the folder (info file, signature, installer) instead of a
// signature check (key, signature, message); bit 1: the info file is signed
// with the true key instead of the signature part.
void writeCorpus(const QDir &dir)
{
    const QByteArray installer(300, 'i');
    const QByteArray info = updateInfoBytes({20250601, 705}, QStringLiteral("tamrix_2.1.0_amd64.deb"), sha256(installer),
                                            QStringLiteral("2.1.0"));
    const QByteArray sep("\n--\n");
    fuzzsupport::writeSeed(dir, QStringLiteral("ready"), QByteArray(1, '\x03') + info + sep + sep + installer);
    fuzzsupport::writeSeed(dir, QStringLiteral("unsigned"), QByteArray(1, '\x01') + info + sep + QByteArray(64, 's') + sep);
    fuzzsupport::writeSeed(dir, QStringLiteral("older"),
                           QByteArray(1, '\x03')
                               + updateInfoBytes({20230101, 1}, QStringLiteral("old.deb"), sha256(installer),
                                                 QStringLiteral("1.9"))
                               + sep + sep + installer);
    fuzzsupport::writeSeed(dir, QStringLiteral("signature"), QByteArray(1, '\x00') + keys().publicKey + QByteArray(64, 'x') + "message");
}

void checkSignature(const QByteArray &bytes)
{
    // Any key, signature and message: an answer, never a crash.
    (void)verifyEd25519(bytes.left(kEd25519PublicKeySize), bytes.mid(kEd25519PublicKeySize + kEd25519SignatureSize),
                        bytes.mid(kEd25519PublicKeySize, kEd25519SignatureSize));
    // A true signature of the bytes verifies; changed where the bytes say, it does not.
    QString error;
    QByteArray signature = signEd25519(keys().privateKeyPem, bytes, &error);
    if (signature.size() != kEd25519SignatureSize || !verifyEd25519(keys().publicKey, bytes, signature))
        std::abort();
    if (!bytes.isEmpty()) {
        signature[std::uint8_t(bytes[0]) % kEd25519SignatureSize] ^= char(1 | std::uint8_t(bytes.back()));
        if (verifyEd25519(keys().publicKey, bytes, signature))
            std::abort();
    }
}

void checkFolder(std::uint8_t mode, const QByteArray &bytes)
{
    QList<QByteArray> parts;
    qsizetype from = 0;
    for (qsizetype at; parts.size() < 2 && (at = bytes.indexOf("\n--\n", from)) >= 0; from = at + 4)
        parts << bytes.mid(from, at - from);
    parts << bytes.mid(from);
    const QByteArray info = parts.value(0);
    QDir folder(fuzzsupport::scratch().filePath(QStringLiteral("UPDATE")));
    folder.removeRecursively();
    folder.mkpath(QStringLiteral("."));
    auto write = [&folder](const QString &name, const QByteArray &content) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    };
    write(QString::fromLatin1(kUpdateInfoName), info);
    QString error;
    write(QString::fromLatin1(kUpdateSignatureName),
          mode & 2 ? signEd25519(keys().privateKeyPem, info, &error) : parts.value(1));
    const UpdateInfo parsed = parseUpdateInfo(info);
    if (isSafeInstallerName(parsed.installerName))
        write(parsed.installerName, parts.value(2));

    const LocalUpdate local = evaluateLocalUpdate(folder.path(), keys().publicKey, kOwn);
    if (local.ready) {
        const QFileInfo file(local.installerPath);
        if (!file.isFile() || file.absolutePath() != QFileInfo(folder.path()).absoluteFilePath())
            std::abort();
        if (sha256OfFile(local.installerPath) != parsed.installerSha256 || !offersNewerVersion(parsed, kOwn))
            std::abort();
        if (!(mode & 2) && parts.value(1) != signEd25519(keys().privateKeyPem, info, &error))
            std::abort(); // ready on a signature that was not the true one
    } else if (local.reason.isEmpty()) {
        std::abort();
    }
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
    if (size == 0)
        return 0;
    const QByteArray bytes = fuzzsupport::bytesOf(data + 1, size - 1);
    if (data[0] & 1)
        checkFolder(data[0], bytes);
    else
        checkSignature(bytes);
    return 0;
}
