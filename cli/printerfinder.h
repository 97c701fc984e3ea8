#pragma once
// Finding the printer for the verbs that talk to it: the port kinds of the
// communication settings or of --usb/--bluetooth, and --timeout, as every
// printer verb takes them (printerOptions()).
#include "command.h"

#include "base/settingsfile.h"
#include "link/printercommands.h"

#include <QList>
#include <QString>

namespace tamrixctl {

struct SearchOptions {
    bool cable = true;
    bool bluetooth = false;
    bool network = false;                          // "LAN + WAN": the network printers after the cable ports
    QList<tamrix::NetworkPrinter> networkPrinters; // those of the settings file
    int timeoutMs = 10000;
};

// The communication settings of the settings file (Tamrix.ini in the CONFIG
// folder below the base folder); the defaults when there is none.
tamrix::Settings communicationSettings();

// From --usb, --bluetooth and --timeout of a printer verb; without --usb and
// --bluetooth the kinds (and the network printers) of the settings file.
SearchOptions searchOptions(const Args &args);

// Runs the search until the printer answers or the time is up.
bool runSearch(tamrix::link::PrinterCommands &commands, const SearchOptions &o);

// The ports of the wanted kinds that cannot be opened, each with the
// system's reason ("cannot open /dev/ttyUSB0: Permission denied; ...").
QStringList portProblems(const SearchOptions &o);

} // namespace tamrixctl
