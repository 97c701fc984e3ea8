#include "printerconnection.h"

#include "link/protocol.h"
#include "link/seriallink.h"

namespace tamrixctl {

using namespace tamrix::link;

namespace {

QString cannotOpenText(PrinterVerbs verbs, const QString &port, bool opened, int configured, const QString &why)
{
    switch (verbs) {
    case PrinterVerbs::Service:
        return QStringLiteral("cannot open the port %1%2").arg(port, why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why));
    case PrinterVerbs::Settings:
        return QStringLiteral("cannot open the port %1").arg(port);
    case PrinterVerbs::Transfer:
        return QStringLiteral("cannot open the port %1%2").arg(port, why.isEmpty() ? QString() : QStringLiteral(": ") + why);
    case PrinterVerbs::Status:
        break;
    }
    if (!opened)
        return QStringLiteral("cannot open %1").arg(port);
    return QStringLiteral("cannot configure %1 (%2)").arg(port).arg(configured);
}

QString notFoundText(PrinterVerbs verbs, const SearchOptions &search)
{
    switch (verbs) {
    case PrinterVerbs::Service:
    case PrinterVerbs::Settings:
        return QStringLiteral("no printer found");
    case PrinterVerbs::Transfer:
        // Say why when another program holds a port the printer may be on.
        if (const QStringList inUse = portsInUse(search); !inUse.isEmpty())
            return QStringLiteral("no printer found; in use by another program: %1").arg(inUse.join(QStringLiteral(", ")));
        break;
    case PrinterVerbs::Status:
        break;
    }
    return QStringLiteral("no printer found within %1 s").arg(search.timeoutMs / 1000.0);
}

} // namespace

int openPrinter(PrinterVerbs verbs, const QString &port, const SearchOptions &search, PrinterCommands &commands)
{
    const int failure = verbs == PrinterVerbs::Status ? kExitFailure : kExitNoPrinter;
    SerialLink &serial = commands.link();
    if (!port.isEmpty()) {
        bool isNumber = false;
        const int number = port.toInt(&isNumber);
        const bool opened = isNumber ? serial.openPort(number) : serial.openDevice(port);
        const int configured = opened ? serial.configurePort(kBaudRate) : 0;
        if (!opened || configured != 0) {
            verbError(cannotOpenText(verbs, port, opened, configured, serial.lastOpenError()));
            return failure;
        }
        if (verbs != PrinterVerbs::Status && commands.readState() != kResultOk) {
            verbError(QStringLiteral("no printer answers on %1").arg(port));
            return failure;
        }
        return kExitOk;
    }
    SearchOptions wanted = search;
    if (verbs == PrinterVerbs::Settings)
        wanted.onePass = true;
    if (runSearch(commands, wanted))
        return kExitOk;
    verbError(notFoundText(verbs, search));
    return failure;
}

} // namespace tamrixctl
