#pragma once
// Opening the printer for every verb that talks to it: the port given with
// --port (a catalogue number or a device path), or the printer search over
// the wanted port kinds.
#include "command.h"
#include "printerfinder.h"

#include "link/printercommands.h"

namespace tamrixctl {

// The verb families still word a printer they cannot reach differently, and
// status and search answer 1 where the others answer kExitNoPrinter:
//  - Service (console, firmware install): "cannot open the port PORT (WHY)",
//    "no printer found";
//  - Settings (settings, set): "cannot open the port PORT", "no printer
//    found"; the search goes once over the ports instead of until the
//    --timeout;
//  - Transfer (send, fetch): "cannot open the port PORT: WHY", "no printer
//    found within N s", or the ports that another program holds;
//  - Status (status, search): "cannot open PORT", "cannot configure PORT
//    (RC)", "no printer found within N s"; no state request on a given port.
// The others say "no printer answers on PORT" when the port opens but no
// printer answers there.
enum class PrinterVerbs {
    Service,
    Settings,
    Transfer,
    Status
};

// kExitOk when the port is open (and, but for Status, a printer answers on
// it); else the family's exit code after the reason on stderr.
int openPrinter(PrinterVerbs verbs, const QString &port, const SearchOptions &search,
                tamrix::link::PrinterCommands &commands);

} // namespace tamrixctl
