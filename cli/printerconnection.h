#pragma once
// Opening the printer for the service verbs (console, firmware): the port
// given with --port, or the printer search over the wanted port kinds.
#include "command.h"
#include "printerfinder.h"

#include "link/printercommands.h"

namespace tamrixctl {

// 0 when a printer answers, else kExitNoPrinter after a message on
// stderr naming the verb and the reason.
int openPrinterForVerb(const QString &verb, const QString &port, const SearchOptions &search,
                       tamrix::link::PrinterCommands &commands);

} // namespace tamrixctl
