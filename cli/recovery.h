#pragma once
// Putting the printer back after a send, fetch, setting or installation
// that failed: the recovery machine of the link, ticked here with short
// sleeps, and the words tamrixctl prints and journals about it.
#include "link/printercommands.h"
#include "link/printerrecovery.h"

#include <QList>
#include <QString>

#include <utility>

namespace tamrixctl {

struct RecoveryReport {
    int result = tamrix::kRecoveryDone;
    int target = 3;    // the state to put back
    int stateLeft = 0; // the state the printer reported last (0: never answered)
    QList<std::pair<int, tamrix::SlotClass>> slotClasses;
    bool restored() const { return stateLeft != 0 && stateLeft == target; }
};

// Puts a printer found in state `found` back (for at most ten seconds,
// pausing between attempts) and looks at the slots in `survey`.
RecoveryReport recoverPrinter(tamrix::TransferPrinter &printer, int found, QList<tamrix::SlotExpectation> survey = {});

// "the printer is printing again (state 4); slots: 1-2 new, 3 empty, 4-8 old"
QString recoveryText(const RecoveryReport &report);
QList<std::pair<int, QString>> journalSlotResults(const RecoveryReport &report);

// The pause before attempt `attempt` (1, 2, ...) of --retry: 1 s, 2 s, 4 s,
// then 8 s each.
int retryPauseMs(int attempt);

// At the first contact with a printer: if it stands in state 5 ('PC') and
// the transfer journal says a failed transfer of ours left it there, it is
// put back into the state that transfer found, and the journal says so.
void healLeftPc(tamrix::link::PrinterCommands &commands);

} // namespace tamrixctl
