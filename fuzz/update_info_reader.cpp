// Fuzz target for the reader of the update server's info file: any bytes give
// an info record whose parts stay within their bounds, a version line is
// ordered against another version consistently both ways, and a record
// written from what was read reads back the same.
#include "update/updateinfo.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

using namespace tamrix;

namespace {

void writeSeed(const QDir &dir, const char *name, const QByteArray &bytes)
{
    QFile file(dir.filePath(QString::fromLatin1(name)));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void writeCorpus(const QString &folder)
{
    QDir dir(folder);
    dir.mkpath(QStringLiteral("."));
    const QByteArray hash(32, '\x5a');
    writeSeed(dir, "published.upd", updateInfoBytes({20240102, 705}, QStringLiteral("tamrix_2.1_amd64.deb"), hash, QStringLiteral("2.1.0~rc1-1")));
    writeSeed(dir, "old.upd", "1\n20230530\n1201\nSetup.exe\n");
    writeSeed(dir, "three.upd", "1\r\n20230601\r\n1200\r\n");
    writeSeed(dir, "odd.upd", "0\n+2023\n x\n../x\n" + QByteArray(63, 'f') + "\n\n\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const char *folder = std::getenv("TAMRIX_MAKE_CORPUS"); folder && *folder)
        writeCorpus(QString::fromLocal8Bit(folder));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const UpdateInfo info = parseUpdateInfo(bytes);
    if (info.lineCount < 0 || info.lineCount > bytes.size() + 1)
        std::abort();
    if (!info.installerSha256.isEmpty() && info.installerSha256.size() != 32)
        std::abort();
    if (info.release.date > 2147483647u || info.release.time > 2147483647u)
        std::abort();
    (void)offersNewerVersion(info);
    // A version line is compared both ways the same, whatever it holds.
    if (info.hasVersion && isValidVersion(info.version)) {
        const int there = compareVersions(info.version, QStringLiteral("2.0.0"));
        const int back = compareVersions(QStringLiteral("2.0.0"), info.version);
        if ((there < 0) != (back > 0) || (there == 0) != (back == 0) || compareVersions(info.version, info.version) != 0)
            std::abort();
    }
    if (isSafeInstallerName(info.installerName) && info.installerSha256.size() == 32
        && (!info.hasVersion || isValidVersion(info.version))) {
        const UpdateInfo back =
            parseUpdateInfo(updateInfoBytes(info.release, info.installerName, info.installerSha256, info.version));
        if (back.lineCount != 6 || !back.enabled || back.release.date != info.release.date
            || back.release.time != info.release.time || back.installerName != info.installerName
            || back.installerSha256 != info.installerSha256 || back.version != info.version)
            std::abort();
    }
    return 0;
}
