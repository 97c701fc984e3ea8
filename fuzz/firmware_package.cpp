// Fuzz target for the firmware installer's package reader: an encrypted zip
// whose member named like the package with ".BIN" is the memory image.
// Whatever the bytes, the reader answers with an image of exactly the asked
// size, or with a reason, and writes nothing beside the package. The same
// bytes taken as an image give an identity within the image, and match a
// catalogue entry only as its caption.
#include "fuzzsupport.h"

#include "service/firmwareinstaller.h"

#include <QDirIterator>

#include <zip.h>

#include <cstdlib>

using namespace tamrix::service;

namespace {

constexpr int kFuzzImageSize = 0x100;

QByteArray firmwarePackageBytes(const QString &path, const QByteArray &member, const QByteArray &image,
                                const QByteArray &password)
{
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return {};
    zip_source_t *src = zip_source_buffer(za, image.constData(), zip_uint64_t(image.size()), 0);
    const zip_int64_t index = zip_file_add(za, member.constData(), src, ZIP_FL_ENC_RAW);
    if (index >= 0 && !password.isEmpty())
        zip_file_set_encryption(za, zip_uint64_t(index), ZIP_EM_AES_256, password.constData());
    zip_close(za);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFirmwareCorpus(const QDir &dir)
{
    const QString path = fuzzsupport::scratch().filePath(QStringLiteral("seed.BPP"));
    QByteArray image(kFuzzImageSize, char(0xFF));
    for (int i = 0; i < 64; ++i)
        image[i] = char(i);
    fuzzsupport::writeSeed(dir, QStringLiteral("package"),
                           firmwarePackageBytes(path, "AP.BIN", image, packagePassword()));
    fuzzsupport::writeSeed(dir, QStringLiteral("short"),
                           firmwarePackageBytes(path, "AP.BIN", image.left(100), packagePassword()));
    fuzzsupport::writeSeed(dir, QStringLiteral("plain"), firmwarePackageBytes(path, "AP.BIN", image, {}));
    QFile::remove(path);
    // An image as it is, with the identity text of a catalogue entry.
    image.replace(0x40, 28, QByteArray("Drava++ 24-2.0 V02.50-KAL-8", 28));
    fuzzsupport::writeSeed(dir, QStringLiteral("image"), image);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const auto dir = fuzzsupport::corpusFolder())
        writeFirmwareCorpus(*dir);
    fuzzsupport::scratch().mkpath(QStringLiteral("packages"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    const QDir packages(fuzzsupport::scratch().filePath(QStringLiteral("packages")));
    const QString path = packages.filePath(QStringLiteral("AP.BPP"));
    fuzzsupport::writeFile(path, data, size);

    QByteArray image;
    QString error;
    const bool ok = readPackageImage(path, kFuzzImageSize, &image, &error);
    if (image.size() != kFuzzImageSize)
        std::abort();
    if (ok != error.isEmpty())
        std::abort();
    if (!ok && !error.startsWith(path))
        std::abort(); // a reason names the file
    QDirIterator it(packages.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (it.next() != path)
            std::abort(); // nothing is unpacked beside the package

    const QByteArray asImage(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const FirmwareImageIdentity identity = firmwareImageIdentity(asImage);
    if (identity.size != asImage.size() || identity.text.size() > 64
        || (!identity.text.isEmpty() && !identity.text.startsWith(QLatin1String("Drava"))))
        std::abort();
    for (const FirmwareEntry &entry : firmwareCatalogue())
        if (firmwareImageMismatch(identity, entry).isEmpty()
            && identity.text.compare(entry.caption, Qt::CaseInsensitive) != 0)
            std::abort();
    return 0;
}
