#include "printerconnection.h"

#include "link/protocol.h"
#include "link/seriallink.h"

namespace tamrixctl {

int openPrinterForVerb(const QString &verb, const QString &port, const SearchOptions &search,
                       tamrix::link::PrinterCommands &commands)
{
    using namespace tamrix::link;
    SerialLink &serial = commands.link();
    if (!port.isEmpty()) {
        bool isNumber = false;
        const int number = port.toInt(&isNumber);
        const bool opened = isNumber ? serial.openPort(number) : serial.openDevice(port);
        if (!opened || serial.configurePort(kBaudRate) != 0) {
            const QString why = serial.lastOpenError();
            err(QStringLiteral("tamrixctl %1: cannot open the port %2%3\n")
                    .arg(verb, port, why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why)));
            return kExitNoPrinter;
        }
        if (commands.readState() != kResultOk) {
            err(QStringLiteral("tamrixctl %1: no printer answers on %2\n").arg(verb, port));
            return kExitNoPrinter;
        }
        return 0;
    }
    if (!runSearch(commands, search)) {
        err(QStringLiteral("tamrixctl %1: no printer found\n").arg(verb));
        return kExitNoPrinter;
    }
    return 0;
}

} // namespace tamrixctl
