// Verbs of the printer link: ports, search, status.
#include "command.h"
#include "printerconnection.h"
#include "printerfinder.h"

#include "base/folders.h"
#include "link/portcatalogue.h"
#include "link/printercommands.h"
#include "link/printersearch.h"
#include "link/printerstate.h"
#include "link/protocol.h"
#include "link/seriallink.h"
#include "base/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

namespace tamrixctl {
namespace {

using namespace tamrix::link;

const QString kPortsHelp = QStringLiteral(
    "Lists the port catalogue: one line per port with its number, class\n"
    "(RS232, USB, Bluetooth or ?), device name and device path, separated by tabs.\n"
    "\n"
    "Port numbers are stable for a device:\n"
    "    1 ..  32  /dev/ttyS0 .. ttyS31 (on-board serial ports)\n"
    "   33 ..  96  /dev/ttyUSB0 .. ttyUSB63 (USB virtual COM ports)\n"
    "   97 .. 128  /dev/ttyACM0 .. ttyACM31 (USB virtual COM ports)\n"
    "  129 .. 160  /dev/rfcomm0 .. rfcomm31 (Bluetooth serial ports)\n"
    "  161 .. 192  extra ports, in the order configured\n"
    "  193 .. 256  simulated printers (tamrix-printer-sim registers itself)\n"
    "\n"
    "The class comes from the device name: \"Serial\" RS232, \"VCP\" USB,\n"
    "\"BthModem\" Bluetooth, anything else ?.\n"
    "\n"
    "Extra ports: the setting 'extra' in section [ports] of the user's file\n"
    "Tamrix/ports.ini (~/.config/Tamrix/ports.ini, below $XDG_CONFIG_HOME when\n"
    "set), then the environment variable TAMRIX_SERIAL_PORTS. Both hold ports\n"
    "separated by ';', each PATH or PATH=DEVICE NAME, e.g.\n"
    "    TAMRIX_SERIAL_PORTS='/dev/ttyXR0=Serial port XR0;/dev/ttyV0'\n"
    "A port without a name is named \"VCP PATH\" and counts as a USB port.\n"
    "\n"
    "Simulated printers write <pid>.port files into $TAMRIX_PORT_REGISTRY, else\n"
    "into tamrix-ports in the user's runtime folder.\n"
    "\n"
    "Exit codes: 0 success.");

QString portLine(const SerialLink &link)
{
    const int number = link.openPortNumber();
    const QString path = link.openDevicePath();
    if (number <= 0)
        return path;
    return portHint(number) + QLatin1Char(' ') + path + QStringLiteral(" (") + link.portDeviceName(number) + QLatin1Char(')');
}

int runPorts(Context &ctx)
{
    if (!Args(ctx.args).positional().isEmpty())
        throw UsageError{QStringLiteral("no arguments expected")};
    const PortCatalogue catalogue = PortCatalogue::scan();
    for (const PortEntry &e : catalogue.entries())
        out(QStringLiteral("%1\t%2\t%3\t%4\n")
                .arg(e.number)
                .arg(portClassName(classifyDeviceName(e.deviceName)), e.deviceName, e.devicePath));
    return kExitOk;
}

int runSearchVerb(Context &ctx)
{
    Args args(ctx.args);
    const SearchOptions o = searchOptions(args);
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("no arguments expected")};
    SerialLink link;
    PrinterCommands commands(link);
    if (const int rc = openPrinter(PrinterVerbs::Status, QString(), o, commands))
        return rc;
    out(portLine(link) + QLatin1Char('\n'));
    return kExitOk;
}

QString resultText(int rc)
{
    switch (rc) {
    case kResultFailed:
        return QStringLiteral("no valid reply");
    case kResultNoPort:
        return QStringLiteral("no port open");
    case kResultBusy:
        return QStringLiteral("printer busy");
    default:
        return QStringLiteral("result %1").arg(rc);
    }
}

int runStatus(Context &ctx)
{
    Args args(ctx.args);
    const SearchOptions o = searchOptions(args);
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("no arguments expected")};
    SerialLink link;
    PrinterCommands commands(link);
    if (const int rc = openPrinter(PrinterVerbs::Status, ctx.global.port, o, commands))
        return rc;

    auto fail = [](const char *what, int rc) {
        verbError(QStringLiteral("%1 failed: %2").arg(QLatin1String(what), resultText(rc)));
        return kExitFailure;
    };
    int state = 0, busy = 0;
    if (const int rc = commands.readState(&state, &busy))
        return fail("reading the state", rc);
    QByteArray version;
    int voltage = 0, second = 0;
    if (const int rc = commands.readVersion(&version, &voltage, &second))
        return fail("reading the version", rc);
    DeviceInfo device;
    if (const int rc = commands.readDeviceName(&device))
        return fail("reading the device name", rc);

    const PrinterStateTexts &texts = PrinterStateTexts::defaults();
    QString stateText = texts.stateText(state);
    if (!stateErrorCode(state).isEmpty())
        stateText += QStringLiteral(" - ") + stateErrorCode(state);
    out(QStringLiteral("port: %1\n").arg(portLine(link)));
    out(QStringLiteral("state: %1 %2\n").arg(state).arg(stateText));
    out(QStringLiteral("flash busy: %1\n").arg(busy));
    out(QStringLiteral("version: %1 (%2, %3)\n").arg(QString::fromLatin1(version)).arg(voltage).arg(second));
    out(QStringLiteral("device name: %1 (type %2, generation %3, max day offset %4)\n")
            .arg(QString::fromLatin1(device.text))
            .arg(device.deviceType)
            .arg(device.generation)
            .arg(device.maxDayOffset));
    out(QStringLiteral("link quality: %1\n").arg(SerialLink::linkQualityText(link.linkQuality())));
    return kExitOk;
}

const CommandRegistration portsReg{Command{QStringLiteral("ports"), QStringLiteral("ports"), kPortsHelp, runPorts}};

const CommandRegistration searchReg{Command{
    QStringLiteral("search"), QStringLiteral("search [--usb] [--bluetooth] [--timeout SECS]"),
    QStringLiteral("Searches the ports of the catalogue (see 'tamrixctl help ports') for the printer:\n"
                   "each port of the wanted kinds is opened at 19200 baud and asked for the\n"
                   "printer's state and version. Prints the port found: COM number, device path\n"
                   "and device name.\n\nOptions:\n")
        + kSearchOptions + QStringLiteral("\nExit codes: 0 found, 1 not found in time, 2 usage error."),
    runSearchVerb}};

const CommandRegistration statusReg{Command{
    QStringLiteral("status"), QStringLiteral("[--port DEV] status [--usb] [--bluetooth] [--timeout SECS]"),
    QStringLiteral("Shows the printer's state with its text, flash busy, the version text with its\n"
                   "two numbers (head supply voltage and the second number) and the device name\n"
                   "with device type, hardware generation and maximum day offset.\n"
                   "With --port DEV (a device path or a port number of the catalogue) that port\n"
                   "is used; otherwise the printer search finds the printer first.\n\nOptions:\n")
        + kSearchOptions
        + QStringLiteral("\nExit codes: 0 success, 1 no printer or a request failed, 2 usage error."),
    runStatus}};

} // namespace
} // namespace tamrixctl
