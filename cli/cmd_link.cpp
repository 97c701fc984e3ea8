// Verbs of the printer link: ports, search, status.
#include "command.h"
#include "printerconnection.h"
#include "printerfinder.h"
#include "englishtexts.h"
#include "output.h"

#include "base/folders.h"
#include "link/networkport.h"
#include "link/portcatalogue.h"
#include "link/printercommands.h"
#include "link/printersearch.h"
#include "link/printerstate.h"
#include "link/protocol.h"
#include "link/seriallink.h"
#include "base/settingsfile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>

#include <thread>
#include <vector>

namespace tamrixctl {
namespace {

using namespace tamrix::link;

// Without a catalogue number (zero or below) only the device path is shown. Otherwise it shows the
// port hint, the path and the catalogue's device name in parentheses.
QString portLine(const SerialLink &link)
{
    const int number = link.openPortNumber();
    const QString path = link.openDevicePath();
    if (number <= 0)
        return path;
    return portHint(number) + QLatin1Char(' ') + path + QStringLiteral(" (") + link.portDeviceName(number) + QLatin1Char(')');
}

// One tab-separated line per catalogue entry: number, class derived from the device name, device
// name and device path.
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

// A port without a catalogue number becomes JSON null rather than 0.
QJsonValue portNumberJson(const SerialLink &link)
{
    const int number = link.openPortNumber();
    return number > 0 ? QJsonValue(number) : QJsonValue();
}

// What one network printer answered.
struct NetworkPrinterReport {
    // The configured printer being asked, copied so that each report stands alone.
    tamrix::NetworkPrinter printer;
    QString problem; // why it could not be asked; empty when it answered
    // state and busy hold meaningful values only when problem is empty.
    int state = 0;
    int busy = 0;
    // The version, deviceName and printerDate fields are filled only by a full ask that got every
    // answer.
    QByteArray version;
    QByteArray deviceName;
    QDate printerDate;
};

// Asks one printer for its state (and, unless only the state is wanted, its
// version, device name and date) through a link of its own.
NetworkPrinterReport askNetworkPrinter(const tamrix::NetworkPrinter &printer, bool full)
{
    NetworkPrinterReport r;
    r.printer = printer;
    // The link is given a catalogue source that yields an empty catalogue and is opened directly
    // by the printer's network address.
    SerialLink link([] { return PortCatalogue{}; });
    PrinterCommands commands(link);
    QString why;
    // The address is checked before anything is opened, so a malformed address is reported with
    // the parser's own reason.
    if (!parseNetworkAddress(printer.address, &why)) {
        r.problem = why;
        return r;
    }
    if (!link.openDevice(printer.address)) {
        r.problem = link.lastOpenError();
        return r;
    }
    if (link.configurePort(kBaudRate) != 0) {
        r.problem = QStringLiteral("the line settings were refused");
        return r;
    }
    // Reading the state is the first command sent. If it fails the printer counts as not
    // answering, which is different from one that stops answering later.
    if (commands.readState(&r.state, &r.busy) != kResultOk) {
        r.problem = QStringLiteral("no printer answers");
        return r;
    }
    // A state-only ask ends here, and the report carries only state and busy.
    if (!full)
        return r;
    int voltage = 0, number = 0;
    DeviceInfo device;
    PrinterClock clock;
    if (commands.readVersion(&r.version, &voltage, &number) != kResultOk
        || commands.readDeviceName(&device) != kResultOk || commands.readClock(&clock) != kResultOk) {
        r.problem = QStringLiteral("the printer stopped answering");
        return r;
    }
    r.deviceName = device.text;
    // The printer's clock fields build the date; fields that do not form a valid date leave
    // printerDate invalid, which reportJson treats as incomplete.
    r.printerDate = QDate(clock.year, clock.month, clock.day);
    link.closePort();
    return r;
}

// Asks every printer at once: each line has its own server and wire.
QList<NetworkPrinterReport> askNetworkPrinters(const QList<tamrix::NetworkPrinter> &printers, bool full)
{
    // The list is sized up front so that thread i writes only reports[i]. All threads are joined
    // before returning, so the references to printers, reports and full captured by each thread
    // stay alive while it runs.
    QList<NetworkPrinterReport> reports(printers.size());
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(printers.size()));
    for (qsizetype i = 0; i < printers.size(); ++i)
        threads.emplace_back([&, i] { reports[i] = askNetworkPrinter(printers.at(i), full); });
    for (std::thread &t : threads)
        t.join();
    return reports;
}

// An empty configuration is reported through verbError here, and the callers turn the empty list
// into kExitNoPrinter.
QList<tamrix::NetworkPrinter> configuredNetworkPrinters()
{
    const QList<tamrix::NetworkPrinter> printers = communicationSettings().networkPrinters;
    if (printers.isEmpty())
        verbError(QStringLiteral("no network printers are configured (the communication dialog, or "
                                 "[Kommunikation->Netzwerkdrucker] of Tamrix.ini)"));
    return printers;
}

// Fields that need an answer are null for an unreached printer. With full set, version,
// deviceName, printerDate and dateOk also need a valid printer date, and dateOk compares it with
// the computer's current date.
QJsonObject reportJson(const NetworkPrinterReport &r, bool full)
{
    const bool answered = r.problem.isEmpty();
    QJsonObject o{{QStringLiteral("name"), r.printer.name},
                  {QStringLiteral("port"), r.printer.address},
                  {QStringLiteral("reachable"), answered},
                  {QStringLiteral("problem"), answered ? QJsonValue() : QJsonValue(r.problem)},
                  {QStringLiteral("state"), answered ? QJsonValue(r.state) : QJsonValue()},
                  {QStringLiteral("stateName"), answered ? QJsonValue(stateName(r.state)) : QJsonValue()}};
    if (!full)
        return o;
    const bool complete = answered && r.printerDate.isValid();
    const QString error = stateErrorCode(r.state);
    // An empty error code from stateErrorCode becomes null, not an empty string.
    o.insert(QStringLiteral("error"), answered && !error.isEmpty() ? QJsonValue(error) : QJsonValue());
    o.insert(QStringLiteral("flashBusy"), answered ? QJsonValue(r.busy != 0) : QJsonValue());
    o.insert(QStringLiteral("version"), complete ? QJsonValue(QString::fromLatin1(r.version)) : QJsonValue());
    o.insert(QStringLiteral("deviceName"), complete ? QJsonValue(QString::fromLatin1(r.deviceName)) : QJsonValue());
    o.insert(QStringLiteral("printerDate"),
             complete ? QJsonValue(r.printerDate.toString(Qt::ISODate)) : QJsonValue());
    o.insert(QStringLiteral("dateOk"),
             complete ? QJsonValue(r.printerDate == QDate::currentDate()) : QJsonValue());
    return o;
}

// Asks only for the state. It prints one text line per printer unless --json is given, and
// succeeds when at least one printer answered.
int runNetworkSearch(Context &ctx)
{
    const QList<tamrix::NetworkPrinter> printers = configuredNetworkPrinters();
    if (printers.isEmpty())
        return kExitNoPrinter;
    const QList<NetworkPrinterReport> reports = askNetworkPrinters(printers, false);
    bool any = false;
    QJsonArray list;
    for (const NetworkPrinterReport &r : reports) {
        any = any || r.problem.isEmpty();
        list.append(reportJson(r, false));
        if (!ctx.args.flag(QStringLiteral("--json")))
            out(QStringLiteral("%1\t%2\t%3\n")
                    .arg(r.printer.shownName(), r.printer.address,
                         r.problem.isEmpty() ? stateText(r.state) : QStringLiteral("not reached: ") + r.problem));
    }
    // The JSON array is printed once, after all printers have been asked, so the output is a
    // single document.
    if (ctx.args.flag(QStringLiteral("--json")))
        printJson(list);
    return any ? kExitOk : kExitNoPrinter;
}

// Asks every printer fully and always prints the JSON array before choosing the exit code.
int runStatusAll()
{
    const QList<tamrix::NetworkPrinter> printers = configuredNetworkPrinters();
    if (printers.isEmpty())
        return kExitNoPrinter;
    const QList<NetworkPrinterReport> reports = askNetworkPrinters(printers, true);
    QJsonArray list;
    bool allReached = true, allDatesOk = true;
    for (const NetworkPrinterReport &r : reports) {
        const QJsonObject o = reportJson(r, true);
        // A printer counts as reached only when version is a string, which requires a valid
        // printer date too, so a printer with an unreadable clock counts as unreached.
        allReached = allReached && o.value(QStringLiteral("version")).isString();
        allDatesOk = allDatesOk && o.value(QStringLiteral("dateOk")).toBool();
        list.append(o);
    }
    printJson(list);
    // An unreached printer takes precedence: kExitNoPrinter is returned even when some dates also
    // differ.
    if (!allReached)
        return kExitNoPrinter;
    return allDatesOk ? kExitOk : kExitDateDiffers;
}

int runSearchVerb(Context &ctx)
{
    const Args &args = ctx.args;
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("no arguments expected")};
    if (args.flag(QStringLiteral("--network"))) {
        // Each conflicting option is checked both as a flag and as an option with a value, so it
        // is refused in either form.
        for (const char *other : {"--usb", "--bluetooth", "--timeout"})
            if (args.flag(QLatin1String(other)) || args.option(QLatin1String(other)))
                throw UsageError{QStringLiteral("--network takes no %1").arg(QLatin1String(other))};
        return runNetworkSearch(ctx);
    }
    const SearchOptions o = searchOptions(args);
    SerialLink link;
    PrinterCommands commands(link);
    // An empty port makes openPrinter search the catalogue. Any nonzero code it returns is passed
    // on as the exit code.
    if (const int rc = openPrinter(QString(), o, commands))
        return rc;
    if (args.flag(QStringLiteral("--json"))) {
        // portName is looked up only for a positive catalogue number, matching portNumberJson's
        // null.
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

// Any code not named here is shown with its number, e.g. "result 7".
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
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("no arguments expected")};
    // --all asks the network printers, so every cable-port option, and a port set any other way
    // through ctx.port(), is a usage error.
    if (args.flag(QStringLiteral("--all"))) {
        for (const char *other : {"--usb", "--bluetooth", "--timeout", "--port"})
            if (args.flag(QLatin1String(other)) || args.option(QLatin1String(other)))
                throw UsageError{QStringLiteral("--all takes no %1").arg(QLatin1String(other))};
        if (!ctx.port().isEmpty())
            throw UsageError{QStringLiteral("--all takes no --port")};
        return runStatusAll();
    }
    const SearchOptions o = searchOptions(args);
    SerialLink link;
    PrinterCommands commands(link);
    if (const int rc = openPrinter(ctx.port(), o, commands))
        return rc;

    // Names the step that failed with resultText and ends the verb with kExitFailure.
    auto fail = [](const char *what, int rc) {
        verbError(QStringLiteral("%1 failed: %2").arg(QLatin1String(what), resultText(rc)));
        return kExitFailure;
    };
    int state = 0, busy = 0;
    // Steps run in order (state, version, device name) and stop at the first nonzero result, so
    // nothing is printed unless all three answered.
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

// Puts --json first in the option list, with help text specific to each verb.
QList<OptionSpec> withJson(QList<OptionSpec> options, const QString &help)
{
    options.prepend({QStringLiteral("--json"), {}, help, ValueKind::None, {}, {}});
    return options;
}

const CommandRegistration searchReg{Command{
    QStringLiteral("search"),
    QStringLiteral("find the printer and print its port"),
    {QStringLiteral("[--json] [--usb] [--bluetooth] [--timeout SECS]"), QStringLiteral("--network [--json]")},
    QStringLiteral("Searches the ports of the catalogue (see 'tamrixctl help ports') for the printer: each port "
                   "of the wanted kinds is opened at 19200 baud and asked for the printer's state and version. "
                   "Prints the port found: its COM number, device path and device name. A port that cannot be "
                   "opened for lack of permission, or that another program holds, is named when the printer is "
                   "not found. With \"LAN + WAN\" ticked in the communication settings, the network printers "
                   "are tried after the cable ports.\n"
                   "\n"
                   "With --network it asks every network printer of the communication settings (printers behind "
                   "serial device servers, reached as tcp://HOST:PORT or rfc2217://HOST:PORT) for its state, all "
                   "at once, and prints one line per printer: its name, address and state, or why it was not "
                   "reached. It answers 0 when at least one printer answered."),
    withJson(
        [] {
            // Copies the shared printer options so this verb can drop and add entries without
            // changing them for other verbs.
            QList<OptionSpec> o = printerOptions();
            o.removeFirst(); // the search does not take a port
            // --network is added here and not through withJson, so it appears after the printer
            // options.
            o.append({QStringLiteral("--network"), {}, QStringLiteral("list the configured network printers with their state instead of searching"), ValueKind::None, {}, {}});
            return o;
        }(),
        QStringLiteral("print {port, portNumber, portName} as JSON; with --network an array of {name, port, "
                       "reachable, problem, state, stateName}")),
    {},
    {kExitNoPrinter},
    {},
    runSearchVerb}};

// The exit codes list both no printer and date differs; the latter comes only from --all.
const CommandRegistration statusReg{Command{
    QStringLiteral("status"),
    QStringLiteral("show the printer's state, version and device name"),
    {QStringLiteral("[--json] [--port DEV] [--usb] [--bluetooth] [--timeout SECS]"), QStringLiteral("--all")},
    QStringLiteral("Shows the printer's state, whether its flash memory is busy, its version text with the "
                   "supply voltage of the print head and the version number, its device name with device type, "
                   "hardware generation and largest day offset, and the link quality. With --port that port is "
                   "used; otherwise the printer search finds the printer first.\n"
                   "\n"
                   "With --all it asks every network printer of the communication settings at once and prints "
                   "a JSON array, one object per printer: name, port, reachable, problem (why it was not "
                   "reached, else null), state, stateName, error, flashBusy, version, deviceName, printerDate "
                   "(YYYY-MM-DD) and dateOk (the printer's date is the computer's). It answers 0 when every "
                   "printer answered with today's date, 11 when all answered but a date differs, and 9 when a "
                   "printer was not reached."),
    withJson([] {
        // Unlike search, status keeps the port option, since it can ask a given port directly.
        QList<OptionSpec> o = printerOptions();
        o.append({QStringLiteral("--all"), {}, QStringLiteral("report every configured network printer as a JSON array"), ValueKind::None, {}, {}});
        return o;
    }(),
             QStringLiteral("print JSON: port, portNumber, state (1 ... 12), stateName (startingUp, dateUpdate, "
                            "stop, printing, pc, error, unknown), error (E21 ... or null), flashBusy, version, "
                            "supplyVoltage, versionNumber, deviceName, deviceType, generation, maxDayOffset, "
                            "linkQuality (percent)")),
    {},
    {kExitNoPrinter, kExitDateDiffers},
    {},
    runStatus}};

} // namespace
} // namespace tamrixctl
