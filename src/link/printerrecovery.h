#pragma once
// After a transfer, a setting or an installation that failed: puts the
// printer back into the state it was found in (printing or stopped) instead
// of leaving the line standing in 'PC', and finds out what the slots the
// transfer was writing hold now.
//
// The state is asked for at least once and then read back, also when the
// printer already reports it (a request for 'PC' may be pending).
//
// A step machine like the transfers: one tick is at most one transaction.
// It keeps trying for a bounded time (10 s by default), pausing between
// attempts with growing pauses, so that a link that is back after a short
// outage heals the printer by itself. While a pause runs, tick() does
// nothing and answers kRecoveryContinue with waiting() true; the caller
// ticks again later (the frame's timer, tamrixctl after a short sleep).
#include "link/printtransfer.h"
#include "link/printtransferdata.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace tamrix {

// What a slot holds after a transfer: the print text that was sent, what it
// held before (or anything else that is whole), nothing (the checksums are
// invalid, the slot reads as empty), or unknown (the printer did not answer).
enum class SlotClass {
    New,
    Old,
    Empty,
    Unknown
};
QString slotClassName(SlotClass c); // "new", "old", "empty", "unknown"
std::optional<SlotClass> slotClassFromName(const QString &name);

// The state a printer found in `found` is put back into: printing if it
// printed, else stopped.
int stateToRestore(int found);

enum RecoveryResult : int {
    kRecoveryDone = 0,     // the printer is in the state to restore (or its own error or start-up state)
    kRecoveryContinue = 1, // running
    kRecoveryGaveUp = -1,  // the printer did not answer within the bound
};

enum class RecoveryStep : int {
    ReadState = 0,
    SetState = 1,
    ConfirmState = 2,
    SurveySlot = 10, // the three checksums of each slot asked for
    Finish = 20,
};

class PrinterRecovery {
public:
    using Clock = std::function<std::int64_t()>; // monotonic milliseconds

    static constexpr int kDefaultBoundMs = 10000;
    static constexpr int kFirstPauseMs = 100;
    static constexpr int kLongestPauseMs = 1000;

    explicit PrinterRecovery(TransferPrinter &printer, Clock clock = {});

    // Starts for a printer found in state `found` (the state to put back is
    // stateToRestore(found)); `survey` slots are looked at once the state is back.
    void start(int found, QList<SlotExpectation> survey = {}, int boundMs = kDefaultBoundMs);
    int tick();

    int result() const { return m_result; }
    RecoveryStep step() const { return m_step; }
    // The last tick only waited for a pause to run out.
    bool waiting() const { return m_waiting; }
    int targetState() const { return m_target; }
    // The state the printer reported last (0: it never answered).
    int stateLeft() const { return m_stateLeft; }
    // The printer is in the state it was found in.
    bool restored() const { return m_stateLeft != 0 && m_stateLeft == m_target; }
    // The classes of the slots asked for, in their order (Unknown where the
    // printer did not answer).
    const QList<std::pair<int, SlotClass>> &slotClasses() const { return m_classes; }
    // Attempts made to set the state.
    int attempts() const { return m_attempts; }

private:
    void pause();
    std::int64_t now() const { return m_clock(); }

    TransferPrinter &m_printer;
    Clock m_clock;
    QList<SlotExpectation> m_slots;
    QList<std::pair<int, SlotClass>> m_classes;
    RecoveryStep m_step = RecoveryStep::Finish;
    int m_result = kRecoveryDone;
    bool m_waiting = false;
    int m_target = 3;
    int m_stateLeft = 0;
    int m_attempts = 0;
    int m_surveyIndex = 0;
    int m_surveyFailures = 0;
    std::int64_t m_deadline = 0;
    std::int64_t m_resumeAt = 0;
    int m_nextPauseMs = kFirstPauseMs;
};

// The classes as text for people: "1-2 new, 3 empty, 4-8 old".
QString slotClassesText(const QList<std::pair<int, SlotClass>> &classes);
// The same with the words of a language ("1-2 neu, 3 leer, 4-8 alt").
QString slotClassesText(const QList<std::pair<int, SlotClass>> &classes,
                        const std::function<QString(SlotClass)> &word);

} // namespace tamrix
