/*
 * Opens the printer in one of two ways. With a port given, it opens that port (a number is looked
 * up in the catalogue first, anything else is taken as a device path), configures it at kBaudRate
 * and asks for the printer's state. Without a port, it runs the timed search of printerfinder.
 * Once a printer answers, healLeftPc runs on either path; each failure writes one reason through
 * verbError and returns kExitNoPrinter.
 */
#include "printerconnection.h"

#include "englishtexts.h"
#include "recovery.h"

#include "link/protocol.h"
#include "link/seriallink.h"

namespace tamrixctl {

using namespace tamrix::link;

int openPrinter(const QString &port, const SearchOptions &search, PrinterCommands &commands)
{
    SerialLink &serial = commands.link();
    if (!port.isEmpty()) {
        bool isNumber = false;
        const int number = port.toInt(&isNumber);
        // A number missing from the catalogue is refused before any open, so "7" is never tried as
        // a device path.
        if (isNumber && !serial.catalogue().find(number)) {
            verbError(QStringLiteral("no port %1 in the catalogue (see 'tamrixctl ports')").arg(port));
            return kExitNoPrinter;
        }
        if (!(isNumber ? serial.openPort(number) : serial.openDevice(port))) {
            verbError(openFailureText(port, serial.lastOpenErrorNumber(), serial.lastOpenError()));
            return kExitNoPrinter;
        }
        if (const int rc = serial.configurePort(kBaudRate); rc != 0) {
            verbError(QStringLiteral("cannot configure %1 as a serial port (error %2)").arg(port).arg(rc));
            return kExitNoPrinter;
        }
        if (commands.readState() != kResultOk) {
            verbError(QStringLiteral("no printer answers on %1").arg(port));
            return kExitNoPrinter;
        }
        // The heal check runs only after readState has answered, so it always talks to a live
        // printer.
        healLeftPc(commands);
        return kExitOk;
    }
    if (runSearch(commands, search)) {
        healLeftPc(commands);
        return kExitOk;
    }
    // The timeout is shown in seconds with fractions, e.g. a timeoutMs of 2500 gives "within 2.5
    // s".
    QString text = QStringLiteral("no printer found within %1 s").arg(search.timeoutMs / 1000.0);
    // Say why where a port of the wanted kinds cannot be opened at all.
    for (const QString &problem : portProblems(search))
        text += QStringLiteral("\n  ") + problem;
    verbError(text);
    return kExitNoPrinter;
}

} // namespace tamrixctl
