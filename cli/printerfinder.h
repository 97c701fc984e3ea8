#pragma once
// Finding the printer for the verbs that talk to it: the port kinds of the
// communication settings or of --usb/--bluetooth, and --timeout, as every
// printer verb takes them (printerOptions()).
#include "command.h"

#include "link/printercommands.h"

#include <QString>

namespace tamrixctl {

struct SearchOptions {
    bool cable = true;
    bool bluetooth = false;
    int timeoutMs = 10000;
};

// From --usb, --bluetooth and --timeout of a printer verb.
SearchOptions searchOptions(const Args &args);

// Runs the search until the printer answers or the time is up.
bool runSearch(tamrix::link::PrinterCommands &commands, const SearchOptions &o);

// The ports of the wanted kinds that cannot be opened, each with the
// system's reason ("cannot open /dev/ttyUSB0: Permission denied; ...").
QStringList portProblems(const SearchOptions &o);

} // namespace tamrixctl
