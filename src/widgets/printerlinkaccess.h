#pragma once
// What the windows of other parts may ask of the main window's printer link
// (the search, the status poll and the transfers): the service frame talks to
// the printer through its commands, chooses the kinds of ports to search and
// pauses the poll while the firmware installer runs; a screen print or report
// pauses the poll as well. The printer link implements it; the program hands
// it to the windows that need it when it installs them.
#include "base/settingsfile.h"

#include <QList>
#include <QString>

namespace tamrix {

namespace link {
class PrinterCommands;
}

class PrinterLinkAccess {
public:
    virtual ~PrinterLinkAccess() = default;

    virtual link::PrinterCommands &commands() = 0;
    // The link indicator is green: the printer was found and the search is off.
    virtual bool linkIndicatorGreen() const = 0;
    // The kinds of ports the search looks at.
    virtual void setWantedPortKinds(bool cablePorts, bool bluetoothPorts) = 0;
    // The printers behind serial device servers and whether the search
    // visits them (after the cable ports).
    virtual void setNetworkPrinters(const QList<NetworkPrinter> &printers, bool wanted) = 0;
    // The printer in use as the search named it once found: "COM<n>", or
    // "NAME (ADDRESS)" for a network printer; empty while none is found.
    virtual QString foundPrinterText() const = 0;
    // Pauses of the poll: a screen print or report runs, the firmware
    // installer installs.
    virtual void setScreenPrintRunning(bool running) = 0;
    virtual void setInstallerBusy(bool busy) = 0;
};

} // namespace tamrix
