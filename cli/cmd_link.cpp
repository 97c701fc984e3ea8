// Verbs of the printer link: ports, search, status.
#include "command.h"
#include "printerconnection.h"
#include "printerfinder.h"
#include "englishtexts.h"
#include "output.h"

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
    if (!ctx.args.positional().isEmpty())
        throw UsageError{QStringLiteral("no arguments expected")};
    const PortCatalogue catalogue = PortCatalogue::scan();
    for (const PortEntry &e : catalogue.entries())
        out(QStringLiteral("%1\t%2\t%3\t%4\n")
                .arg(e.number)
                .arg(portClassName(classifyDeviceName(e.deviceName)), e.deviceName, e.devicePath));
    return kExitOk;
}

QJsonValue portNumberJson(const SerialLink &link)
{
    const int number = link.openPortNumber();
    return number > 0 ? QJsonValue(number) : QJsonValue();
}

int runSearchVerb(Context &ctx)
{
    const Args &args = ctx.args;
    const SearchOptions o = searchOptions(args);
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("no arguments expected")};
    SerialLink link;
    PrinterCommands commands(link);
    if (const int rc = openPrinter(QString(), o, commands))
        return rc;
    if (args.flag(QStringLiteral("--json"))) {
        const int number = link.openPortNumber();
        printJson(QJsonObject{{QStringLiteral("port"), link.openDevicePath()},
                              {QStringLiteral("portNumber"), portNumberJson(link)},
                              {QStringLiteral("portName"),
                               number > 0 ? QJsonValue(link.portDeviceName(number)) : QJsonValue()}});
        return kExitOk;
    }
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
    const Args &args = ctx.args;
    const SearchOptions o = searchOptions(args);
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("no arguments expected")};
    SerialLink link;
    PrinterCommands commands(link);
    if (const int rc = openPrinter(ctx.port(), o, commands))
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

    const QString error = stateErrorCode(state);
    if (args.flag(QStringLiteral("--json"))) {
        printJson(QJsonObject{
            {QStringLiteral("port"), link.openDevicePath()},
            {QStringLiteral("portNumber"), portNumberJson(link)},
            {QStringLiteral("state"), state},
            {QStringLiteral("stateName"), stateName(state)},
            {QStringLiteral("error"), error.isEmpty() ? QJsonValue() : QJsonValue(error)},
            {QStringLiteral("flashBusy"), busy != 0},
            {QStringLiteral("version"), QString::fromLatin1(version)},
            {QStringLiteral("supplyVoltage"), voltage},
            {QStringLiteral("versionNumber"), second},
            {QStringLiteral("deviceName"), QString::fromLatin1(device.text)},
            {QStringLiteral("deviceType"), device.deviceType},
            {QStringLiteral("generation"), device.generation},
            {QStringLiteral("maxDayOffset"), device.maxDayOffset},
            {QStringLiteral("linkQuality"), link.linkQuality() * 100 / 30},
        });
        return kExitOk;
    }
    out(QStringLiteral("port: %1\n").arg(portLine(link)));
    out(QStringLiteral("state: %1 (%2)\n").arg(state).arg(stateText(state)));
    out(QStringLiteral("flash busy: %1\n").arg(busy ? QStringLiteral("yes") : QStringLiteral("no")));
    out(QStringLiteral("version: %1 (supply voltage %2, number %3)\n")
            .arg(QString::fromLatin1(version))
            .arg(voltage)
            .arg(second));
    out(QStringLiteral("device name: %1 (type %2, generation %3, max day offset %4)\n")
            .arg(QString::fromLatin1(device.text))
            .arg(device.deviceType)
            .arg(device.generation)
            .arg(device.maxDayOffset));
    out(QStringLiteral("link quality: %1\n").arg(SerialLink::linkQualityText(link.linkQuality())));
    return kExitOk;
}

const CommandRegistration portsReg{Command{
    QStringLiteral("ports"),
    QStringLiteral("list the serial ports of the catalogue"),
    {QString()},
    QStringLiteral(
        "Lists the port catalogue: one line per port with its number, class (RS232, USB, Bluetooth or ?), "
        "device name and device path, separated by tabs.\n"
        "\n"
        "Port numbers are stable for a device:\n"
        "    1 ..  32  /dev/ttyS0 .. ttyS31 (on-board serial ports)\n"
        "   33 ..  96  /dev/ttyUSB0 .. ttyUSB63 (USB virtual COM ports)\n"
        "   97 .. 128  /dev/ttyACM0 .. ttyACM31 (USB virtual COM ports)\n"
        "  129 .. 160  /dev/rfcomm0 .. rfcomm31 (Bluetooth serial ports)\n"
        "  161 .. 192  extra ports, in the order configured\n"
        "  193 .. 256  simulated printers (tamrix-printer-sim registers itself)\n"
        "\n"
        "The class comes from the device name: \"Serial\" RS232, \"VCP\" USB, \"BthModem\" Bluetooth, anything "
        "else ?.\n"
        "\n"
        "Extra ports: the setting 'extra' in section [ports] of the user's file Tamrix/ports.ini "
        "(~/.config/Tamrix/ports.ini, below $XDG_CONFIG_HOME when set), then the environment variable "
        "TAMRIX_SERIAL_PORTS. Both hold ports separated by ';', each PATH or PATH=DEVICE NAME, e.g.\n"
        "    TAMRIX_SERIAL_PORTS='/dev/ttyXR0=Serial port XR0;/dev/ttyV0'\n"
        "A port without a name is named \"VCP PATH\" and counts as a USB port.\n"
        "\n"
        "Simulated printers write <pid>.port files into $TAMRIX_PORT_REGISTRY, else into tamrix-ports in the "
        "user's runtime folder."),
    {},
    {},
    {},
    {},
    runPorts}};

QList<OptionSpec> withJson(QList<OptionSpec> options, const QString &help)
{
    options.prepend({QStringLiteral("--json"), {}, help, ValueKind::None, {}, {}});
    return options;
}

const CommandRegistration searchReg{Command{
    QStringLiteral("search"),
    QStringLiteral("find the printer and print its port"),
    {QStringLiteral("[--json] [--usb] [--bluetooth] [--timeout SECS]")},
    QStringLiteral("Searches the ports of the catalogue (see 'tamrixctl help ports') for the printer: each port "
                   "of the wanted kinds is opened at 19200 baud and asked for the printer's state and version. "
                   "Prints the port found: its COM number, device path and device name. A port that cannot be "
                   "opened for lack of permission, or that another program holds, is named when the printer is "
                   "not found."),
    withJson([] {
        QList<OptionSpec> o = printerOptions();
        o.removeFirst(); // the search does not take a port
        return o;
    }(),
             QStringLiteral("print {port, portNumber, portName} as JSON")),
    {},
    {kExitNoPrinter},
    {},
    runSearchVerb}};

const CommandRegistration statusReg{Command{
    QStringLiteral("status"),
    QStringLiteral("show the printer's state, version and device name"),
    {QStringLiteral("[--json] [--port DEV] [--usb] [--bluetooth] [--timeout SECS]")},
    QStringLiteral("Shows the printer's state, whether its flash memory is busy, its version text with the "
                   "supply voltage of the print head and the version number, its device name with device type, "
                   "hardware generation and largest day offset, and the link quality. With --port that port is "
                   "used; otherwise the printer search finds the printer first."),
    withJson(printerOptions(),
             QStringLiteral("print JSON: port, portNumber, state (1 ... 12), stateName (startingUp, dateUpdate, "
                            "stop, printing, pc, error, unknown), error (E21 ... or null), flashBusy, version, "
                            "supplyVoltage, versionNumber, deviceName, deviceType, generation, maxDayOffset, "
                            "linkQuality (percent)")),
    {},
    {kExitNoPrinter},
    {},
    runStatus}};

} // namespace
} // namespace tamrixctl
