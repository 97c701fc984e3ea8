#include "printerfinder.h"

#include "base/folders.h"
#include "link/portcatalogue.h"
#include "link/printersearch.h"
#include "link/seriallink.h"
#include "base/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

namespace tamrixctl {

using namespace tamrix::link;

const QString kSearchOptions = QStringLiteral(
    "  --usb            look on serial and USB ports (classes RS232 and USB)\n"
    "  --bluetooth      look on Bluetooth ports\n"
    "                   Without either, the kinds set in the communication\n"
    "                   settings ([Kommunikation] of Tamrix.ini in the CONFIG\n"
    "                   folder below the base folder: $TAMRIX_HOME, else the\n"
    "                   folder above tamrixctl's); without that file, serial\n"
    "                   and USB ports.\n"
    "  --timeout SECS   give up after SECS seconds (default 10)\n");

SearchOptions searchOptions(Args &args)
{
    SearchOptions o;
    const bool usb = args.flag(QStringLiteral("--usb"));
    const bool bt = args.flag(QStringLiteral("--bluetooth"));
    if (usb || bt) {
        o.cable = usb;
        o.bluetooth = bt;
    } else {
        tamrix::Settings settings;
        const QString base = tamrix::resolveBaseFolder(QCoreApplication::applicationDirPath(),
                                                       qEnvironmentVariable("TAMRIX_HOME"));
        const QString file = QDir(base).filePath(tamrix::FolderTable::folderName(tamrix::Folder::Config)
                                                 + QLatin1Char('/') + QLatin1String(tamrix::kSettingsFileName));
        tamrix::readSettingsFile(file, settings);
        o.cable = settings.serialUsb;
        o.bluetooth = settings.bluetooth;
    }
    if (const auto t = args.option(QStringLiteral("--timeout"))) {
        bool ok = false;
        const double secs = t->toDouble(&ok);
        if (!ok || secs < 0 || secs > 86400)
            throw UsageError{QStringLiteral("--timeout needs a number of seconds (0..86400)")};
        o.timeoutMs = static_cast<int>(secs * 1000);
    }
    return o;
}

bool runSearch(PrinterCommands &commands, const SearchOptions &o)
{
    PrinterSearch search(commands);
    search.setWantedKinds(o.cable, o.bluetooth);
    search.setActive(true);
    if (o.onePass) {
        const int ports = static_cast<int>(commands.link().catalogue().entries().size());
        for (int i = 0; i < ports; ++i) {
            if (search.attempt())
                return true;
            if (search.lastTriedPort() == 0)
                break;
        }
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    do {
        if (search.attempt())
            return true;
    } while (timer.elapsed() < o.timeoutMs);
    commands.link().closePort();
    return false;
}

QStringList portsInUse(const SearchOptions &o)
{
    QStringList inUse;
    const PortCatalogue catalogue = PortCatalogue::scan();
    for (const PortEntry &e : catalogue.entries()) {
        const int kind = classifyDeviceName(e.deviceName);
        const bool wanted = kind == 3 ? o.bluetooth : (kind == 1 || kind == 2) && o.cable;
        if (!wanted)
            continue;
        SerialLink probe;
        if (!probe.openDevice(e.devicePath) && probe.lastOpenError().endsWith(QLatin1String("in use")))
            inUse << probe.lastOpenError();
        probe.closePort();
    }
    return inUse;
}

} // namespace tamrixctl
