#pragma once
// Finding the printer for the verbs that talk to it: the port kinds of the
// communication settings or of --usb/--bluetooth, and --timeout, as the
// search verb and the transfers share them.
#include "command.h"

#include "link/printercommands.h"

#include <QString>

namespace tamrixctl {

extern const QString kSearchOptions;

struct SearchOptions {
    bool cable = true;
    bool bluetooth = false;
    int timeoutMs = 10000;
    bool onePass = false; // each port once instead of until the time is up
};

// Takes --usb, --bluetooth and --timeout from args.
SearchOptions searchOptions(Args &args);

// Runs the search until the printer answers or the time is up (or each
// port was tried once).
bool runSearch(tamrix::link::PrinterCommands &commands, const SearchOptions &o);

// Ports of the wanted kinds that another program holds ("/dev/ttyUSB0 is in use").
QStringList portsInUse(const SearchOptions &o);

} // namespace tamrixctl
