#pragma once
// Opening the printer for every verb that talks to it: the port given with
// --port (a catalogue number or a device path), or the printer search over
// the wanted port kinds. Every verb words a printer it cannot reach the same
// way and answers kExitNoPrinter for it.
#include "command.h"
#include "printerfinder.h"

#include "link/printercommands.h"

namespace tamrixctl {

// kExitOk when the port is open and a printer answers on it; else
// kExitNoPrinter after the reason on stderr: the system's reason for a port
// that cannot be opened (with the way out when the user lacks the
// permission), or, after a search, the ports of the wanted kinds that are in
// use or may not be opened. A printer that a failed transfer of ours left in
// 'PC' is put back first (see healLeftPc).
int openPrinter(const QString &port, const SearchOptions &search, tamrix::link::PrinterCommands &commands);

} // namespace tamrixctl
