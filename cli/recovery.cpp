/*
 * Runs the link's PrinterRecovery to its end and turns the outcome into the words tamrixctl prints
 * and journals. healLeftPc ties these together at first contact: it checks for state 5, asks the
 * transfer journal whether a failed transfer left the printer there, recovers it, and records the
 * heal only when the printer is restored. retryPauseMs stands apart and only computes back-off
 * pauses.
 */
#include "recovery.h"

#include "command.h"
#include "englishtexts.h"

#include "base/folders.h"
#include "link/commandtransferprinter.h"
#include "link/protocol.h"
#include "link/seriallink.h"
#include "link/transferjournal.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace tamrixctl {

using namespace tamrix;

namespace {
constexpr int kTickMs = 10;
}

RecoveryReport recoverPrinter(TransferPrinter &printer, int found, QList<SlotExpectation> survey)
{
    PrinterRecovery recovery(printer);
    recovery.start(found, std::move(survey));
    int r;
    // tick is repeated until it stops answering kRecoveryContinue; the process sleeps only while
    // the machine reports waiting, so other ticks follow at once.
    while ((r = recovery.tick()) == kRecoveryContinue)
        if (recovery.waiting())
            QThread::msleep(kTickMs);
    RecoveryReport report;
    report.result = r;
    report.target = recovery.targetState();
    report.stateLeft = recovery.stateLeft();
    report.slotClasses = recovery.slotClasses();
    return report;
}

QString recoveryText(const RecoveryReport &report)
{
    QString text;
    // The cases are checked in order: restored, never answered (stateLeft 0), still in PC, then
    // any other state.
    if (report.restored())
        text = QStringLiteral("the printer is %1 again (state %2)").arg(stateText(report.stateLeft)).arg(report.stateLeft);
    else if (report.stateLeft == 0)
        text = QStringLiteral("the printer did not answer within 10 s: it may still be in PC mode (state 5); the next "
                              "contact puts it back");
    else if (report.stateLeft == link::stateCode(link::PrinterState::Pc))
        text = QStringLiteral("the printer stays in PC mode (state 5); the next contact puts it back");
    else
        text = QStringLiteral("the printer is %1 (state %2)").arg(stateText(report.stateLeft)).arg(report.stateLeft);
    if (!report.slotClasses.isEmpty())
        text += QStringLiteral("; slots: ") + slotClassesText(report.slotClasses);
    return text;
}

QList<std::pair<int, QString>> journalSlotResults(const RecoveryReport &report)
{
    QList<std::pair<int, QString>> list;
    for (const auto &[slot, c] : report.slotClasses)
        list.append({slot, slotClassName(c)});
    return list;
}

int retryPauseMs(int attempt)
{
    // Attempt 1 gives 1000, attempt 2 gives 2000, attempt 3 gives 4000, and attempt 4 or later
    // gives 8000, since the shift is capped at 3; attempt 0 or below also gives 1000.
    return 1000 << std::clamp(attempt - 1, 0, 3);
}

void healLeftPc(link::PrinterCommands &commands)
{
    int state = 0;
    // A failed read, or any state other than PC, returns without opening the journal.
    if (commands.readState(&state) != link::kResultOk || state != link::stateCode(link::PrinterState::Pc))
        return;
    TransferJournal journal(TransferJournal::pathIn(
        resolveBaseFolder(QCoreApplication::applicationDirPath(), qEnvironmentVariable("TAMRIX_HOME"))));
    link::DeviceInfo info;
    QString device;
    // If the device name cannot be read, the journal is searched with an empty name.
    if (commands.readDeviceName(&info) == link::kResultOk)
        device = QString::fromLatin1(info.text).trimmed();
    const QString port = commands.link().openDevicePath();
    const std::optional<JournalRecord> left = journal.leftInPc(port, device);
    if (!left)
        return;
    CommandTransferPrinter printer(commands);
    // The state the failed transfer found is the one put back; no slots are surveyed.
    const RecoveryReport report = recoverPrinter(printer, left->stateFound);
    JournalRecord heal;
    heal.program = QStringLiteral("tamrixctl");
    heal.device = device;
    heal.port = port;
    heal.healedId = left->id;
    heal.stateFound = left->stateFound;
    heal.stateLeft = report.stateLeft;
    heal.message = QStringLiteral("the %1 of %2 left the printer in PC mode; %3")
                       .arg(left->operation, left->started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                            recoveryText(report));
    // Only a successful heal is journaled, but the note goes to stderr either way.
    if (report.restored())
        journal.recordHeal(heal);
    err(QStringLiteral("note: %1\n").arg(heal.message));
}

} // namespace tamrixctl
