// Fuzz target for the port catalogue's inputs: the list of extra ports in
// the environment and in the user's ports.ini, and a simulator's
// registration file. Whatever they hold, the catalogue keeps numbers
// 1 ... 256, each once, sorted, every entry with a device path.
#include "fuzzsupport.h"

#include "link/portcatalogue.h"

#include <QtGlobal>
#include <unistd.h>

#include <cstdlib>

using namespace tamrix::link;

namespace {

void writeCorpus(const QDir &dir)
{
    fuzzsupport::writeSeed(dir, QStringLiteral("extra"),
                           QByteArray("/dev/ttyS4=Serial port ttyS4 (card);/dev/ttyXRUSB0\x01"
                                      "[ports]\nextra=\"/dev/ttyUSB9=USB VCP x;;/dev/a=b=c\"\n\x01"
                                      "/dev/pts/7\nUSB VCP Tamrix simulated printer\n"));
    fuzzsupport::writeSeed(dir, QStringLiteral("many"),
                           QByteArray(";/dev/a;/dev/b=;=name;/dev/a;\x01[ports]\nextra=a,b,c\n\x01\n\n"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const auto dir = fuzzsupport::corpusFolder())
        writeCorpus(*dir);
    QDir &work = fuzzsupport::scratch();
    work.mkpath(QStringLiteral("config/Tamrix"));
    work.mkpath(QStringLiteral("registry"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(work.filePath(QStringLiteral("config"))));
    qputenv("TAMRIX_PORT_REGISTRY", QFile::encodeName(work.filePath(QStringLiteral("registry"))));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    // Three parts separated by 0x01 bytes: the environment's port list, the
    // ports.ini file, the registration file of this (running) process.
    const QList<QByteArray> parts = fuzzsupport::bytesOf(data, size).split('\x01');
    const QByteArray environment = parts.value(0);
    qputenv("TAMRIX_SERIAL_PORTS", QByteArray(environment).replace('\0', ' '));
    const QDir &work = fuzzsupport::scratch();
    const QByteArray ini = parts.value(1), registration = parts.value(2);
    fuzzsupport::writeFile(work.filePath(QStringLiteral("config/Tamrix/ports.ini")),
                           reinterpret_cast<const std::uint8_t *>(ini.constData()), size_t(ini.size()));
    fuzzsupport::writeFile(work.filePath(QStringLiteral("registry/%1.port").arg(::getpid())),
                           reinterpret_cast<const std::uint8_t *>(registration.constData()),
                           size_t(registration.size()));

    for (const QString &port : PortCatalogue::splitPortList(QString::fromUtf8(environment)))
        if (port.isEmpty() || port.contains(QLatin1Char(';')))
            std::abort();

    const PortCatalogue catalogue = PortCatalogue::scan();
    int previous = 0;
    for (const PortEntry &entry : catalogue.entries()) {
        if (entry.number <= previous || entry.number > 256 || entry.devicePath.isEmpty())
            std::abort();
        previous = entry.number;
        const int portClass = classifyDeviceName(entry.deviceName);
        if (portClass != 1 && portClass != 2 && portClass != 3 && portClass != 99)
            std::abort();
        if (catalogue.find(entry.number) != &entry || !catalogue.findPath(entry.devicePath))
            std::abort();
    }
    return 0;
}
