/*
 * Turns a printer verb's options into SearchOptions, runs the search within its time limit, and
 * afterwards explains why wanted ports could not be opened. The port kinds come from
 * --usb/--bluetooth when either is given, else from the settings file that communicationSettings
 * reads below the base folder. runSearch drives PrinterSearch attempts until one succeeds or the
 * time is up. portProblems then probes each catalogue port of the wanted kinds by opening it on a
 * link of its own.
 */
#include "printerfinder.h"

#include "englishtexts.h"

#include "base/folders.h"
#include "base/settingsfile.h"
#include "link/portcatalogue.h"
#include "link/printersearch.h"
#include "link/seriallink.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cerrno>

namespace tamrixctl {

using namespace tamrix::link;

tamrix::Settings communicationSettings()
{
    tamrix::Settings settings;
    // The base folder is resolved from the program's folder and TAMRIX_HOME; the settings file
    // lies in the Config folder below it.
    const QString base =
        tamrix::resolveBaseFolder(QCoreApplication::applicationDirPath(), qEnvironmentVariable("TAMRIX_HOME"));
    const QString file = QDir(base).filePath(tamrix::FolderTable::folderName(tamrix::Folder::Config)
                                             + QLatin1Char('/') + QLatin1String(tamrix::kSettingsFileName));
    tamrix::readSettingsFile(file, settings);
    return settings;
}

SearchOptions searchOptions(const Args &args)
{
    SearchOptions o;
    const bool usb = args.flag(QStringLiteral("--usb"));
    const bool bt = args.flag(QStringLiteral("--bluetooth"));
    // Either flag replaces every kind from the settings file: --usb alone turns Bluetooth off, and
    // network stays false with no network printers.
    if (usb || bt) {
        o.cable = usb;
        o.bluetooth = bt;
    } else {
        const tamrix::Settings settings = communicationSettings();
        o.cable = settings.serialUsb;
        o.bluetooth = settings.bluetooth;
        o.network = settings.network;
        o.networkPrinters = settings.networkPrinters;
    }
    if (const auto t = args.option(QStringLiteral("--timeout"))) {
        bool ok = false;
        const double secs = t->toDouble(&ok);
        // Written so that NaN fails too: it compares false with everything.
        if (!ok || !(secs >= 0 && secs <= 86400))
            throw UsageError{QStringLiteral("--timeout needs a number of seconds (0 ... 86400)")};
        // Fractions of a millisecond are cut off, e.g. "2.5" gives 2500 ms; the upper bound of
        // 86400 s gives 86,400,000 ms, which fits in an int.
        o.timeoutMs = static_cast<int>(secs * 1000);
    }
    return o;
}

bool runSearch(PrinterCommands &commands, const SearchOptions &o)
{
    PrinterSearch search(commands);
    search.setWantedKinds(o.cable, o.bluetooth);
    search.setNetworkPrinters(o.networkPrinters, o.network);
    search.setActive(true);
    QElapsedTimer timer;
    timer.start();
    // Being a do-while, at least one attempt is made even with --timeout 0.
    do {
        if (search.attempt())
            return true;
    } while (timer.elapsed() < o.timeoutMs);
    // On failure the port of the last attempt is closed, so the caller is left with a closed link.
    commands.link().closePort();
    return false;
}

QStringList portProblems(const SearchOptions &o)
{
    QStringList denied, inUse;
    const PortCatalogue catalogue = PortCatalogue::scan();
    for (const PortEntry &e : catalogue.entries()) {
        const int kind = classifyDeviceName(e.deviceName);
        // Kind 3 is wanted when Bluetooth is, kinds 1 and 2 when cable is; any other kind is
        // skipped.
        const bool wanted = kind == 3 ? o.bluetooth : (kind == 1 || kind == 2) && o.cable;
        if (!wanted)
            continue;
        // The probe is a link separate from the one in commands, built with an empty catalogue; it
        // only opens the one path given to it.
        SerialLink probe([] { return PortCatalogue{}; });
        if (!probe.openDevice(e.devicePath)) {
            const int number = probe.lastOpenErrorNumber();
            // Only permission and busy errors are gathered; an open that fails for any other
            // reason is left out of the report.
            if (number == EACCES || number == EPERM)
                denied << e.devicePath;
            else if (number == EWOULDBLOCK || number == EBUSY)
                inUse << e.devicePath;
        }
        probe.closePort();
    }
    QStringList problems;
    // Ports in use are listed before ports that are denied; empty groups add no line.
    if (!inUse.isEmpty())
        problems << QStringLiteral("in use by another program: %1").arg(inUse.join(QStringLiteral(", ")));
    if (!denied.isEmpty())
        problems << permissionDeniedText(denied);
    return problems;
}

} // namespace tamrixctl
