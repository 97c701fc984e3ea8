/*
 * Drives the step machine that puts a printer back into the state it was found in and then
 * classifies the slots a transfer was writing, plus the naming and text helpers for slot classes.
 * start() resets all progress and sets the deadline; each tick() makes at most one readState,
 * setState or checksum read through TransferPrinter. The state steps run ReadState, SetState,
 * ConfirmState until the target is reported back, then SurveySlot once per slot, then Finish.
 * Failed transactions and self-ending states pause with pauses that double each time.
 */
#include "link/printerrecovery.h"

#include "link/protocol.h"

#include <QStringList>

#include <algorithm>
#include <chrono>

namespace tamrix {

namespace {

// Default clock when the constructor gets none: steady-clock milliseconds, so deadlines and pauses
// do not move with changes to the wall clock.
std::int64_t steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

constexpr int kSurveyTries = 3; // failed reads of one checksum before the slot counts as unknown

bool waitsForItself(int state)
{
    // Starting up (after an installation) and the date update end by themselves.
    return state == link::stateCode(link::PrinterState::StartingUp)
           || state == link::stateCode(link::PrinterState::DateUpdate);
}

// The states a request can move the printer out of or into; a state that is neither settable nor
// self-ending counts as the printer's own error state and ends the state steps.
bool settable(int state)
{
    return state == link::stateCode(link::PrinterState::Stop) || state == link::stateCode(link::PrinterState::Printing)
           || state == link::stateCode(link::PrinterState::Pc);
}

} // namespace

QString slotClassName(SlotClass c)
{
    switch (c) {
    case SlotClass::New: return QStringLiteral("new");
    case SlotClass::Old: return QStringLiteral("old");
    case SlotClass::Empty: return QStringLiteral("empty");
    case SlotClass::Unknown: break;
    }
    return QStringLiteral("unknown");
}

std::optional<SlotClass> slotClassFromName(const QString &name)
{
    // Matches only the exact lower-case words slotClassName returns; any other text, including
    // other letter case, gives nullopt.
    for (SlotClass c : {SlotClass::New, SlotClass::Old, SlotClass::Empty, SlotClass::Unknown})
        if (name == slotClassName(c))
            return c;
    return std::nullopt;
}

int stateToRestore(int found)
{
    // Every found state but Printing, including 'PC' and error states, is put back as Stop.
    return found == link::stateCode(link::PrinterState::Printing) ? found : link::stateCode(link::PrinterState::Stop);
}

QString slotClassesText(const QList<std::pair<int, SlotClass>> &classes)
{
    return slotClassesText(classes, slotClassName);
}

QString slotClassesText(const QList<std::pair<int, SlotClass>> &classes,
                        const std::function<QString(SlotClass)> &word)
{
    // Runs of neighbouring slots with the same class: "1-2 new, 3 empty, 4-8 old".
    QStringList parts;
    for (qsizetype i = 0; i < classes.size();) {
        qsizetype j = i;
        // A run grows only while the next entry has the same class and the next slot number, so
        // [(1,new),(3,new)] gives "1 new, 3 new".
        while (j + 1 < classes.size() && classes[j + 1].second == classes[i].second
               && classes[j + 1].first == classes[j].first + 1)
            ++j;
        const QString range = i == j ? QString::number(classes[i].first)
                                     : QStringLiteral("%1-%2").arg(classes[i].first).arg(classes[j].first);
        parts << range + QLatin1Char(' ') + word(classes[i].second);
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

PrinterRecovery::PrinterRecovery(TransferPrinter &printer, Clock clock)
    : m_printer(printer)
    , m_clock(clock ? std::move(clock) : Clock(steadyMs))
{
}

void PrinterRecovery::start(int found, QList<SlotExpectation> survey, int boundMs)
{
    // Every slot starts as Unknown, so slots the survey never reaches, for example after the
    // deadline, are reported as Unknown.
    m_slots = std::move(survey);
    m_classes.clear();
    for (const SlotExpectation &s : m_slots)
        m_classes.append({s.slot, SlotClass::Unknown});
    m_step = RecoveryStep::ReadState;
    m_result = kRecoveryContinue;
    m_waiting = false;
    m_target = stateToRestore(found);
    m_stateLeft = 0;
    m_attempts = 0;
    m_surveyIndex = 0;
    m_surveyFailures = 0;
    m_deadline = now() + boundMs;
    m_resumeAt = 0;
    m_nextPauseMs = kFirstPauseMs;
}

void PrinterRecovery::pause()
{
    m_resumeAt = now() + m_nextPauseMs;
    // Pauses go 100, 200, 400, 800, 1000, 1000 ms and so on, until the state is reached and the
    // next pause drops back to kFirstPauseMs.
    m_nextPauseMs = std::min(m_nextPauseMs * 2, kLongestPauseMs);
}

int PrinterRecovery::tick()
{
    m_waiting = false;
    // Once the result is Done or GaveUp, later ticks repeat it without a transaction until start()
    // is called again.
    if (m_result != kRecoveryContinue)
        return m_result;
    const bool surveying = m_step == RecoveryStep::SurveySlot;
    // The deadline is not checked while surveying, so a survey that began before the deadline runs
    // to its end.
    if (!surveying && now() >= m_deadline) {
        // The slots cannot be looked at either: they stay unknown.
        m_step = RecoveryStep::Finish;
        m_result = kRecoveryGaveUp;
        return m_result;
    }
    if (now() < m_resumeAt) {
        m_waiting = true;
        return m_result;
    }
    switch (m_step) {
    case RecoveryStep::ReadState:
    case RecoveryStep::ConfirmState: {
        int state = 0;
        if (m_printer.readState(state) != 0) {
            pause();
            m_step = RecoveryStep::ReadState; // a set may have got through: read before setting again
            break;
        }
        // Kept for Finish and stateLeft(): a printer that answers with its own error state ends as
        // Done although it is not restored.
        m_stateLeft = state;
        // The state asked for is sent at least once: a request for 'PC' may
        // still be pending on a printer that reports its old state, and
        // asking for another state cancels it.
        if ((state == m_target && m_attempts > 0) || !(settable(state) || waitsForItself(state))) {
            // Back; or in an error state of its own, which no request changes.
            m_nextPauseMs = kFirstPauseMs;
            m_step = m_slots.isEmpty() ? RecoveryStep::Finish : RecoveryStep::SurveySlot;
        } else if (waitsForItself(state)) {
            pause();
            m_step = RecoveryStep::ReadState;
        } else {
            if (m_step == RecoveryStep::ConfirmState)
                pause(); // asked before and not yet there
            m_step = RecoveryStep::SetState;
        }
        break;
    }
    case RecoveryStep::SetState:
        ++m_attempts;
        if (m_printer.setState(static_cast<link::PrinterState>(m_target)) != 0) {
            pause();
            m_step = RecoveryStep::ReadState;
        } else {
            // ConfirmState rereads the state without a pause first; if the target is still not
            // reported, the read branch pauses before it sets the state again.
            m_step = RecoveryStep::ConfirmState;
        }
        break;
    case RecoveryStep::SurveySlot: {
        const SlotExpectation &s = m_slots[m_surveyIndex];
        // Survey slot numbers are 1-based and clamped into 1..kSlotCount, while slotAddress counts
        // from 0, so slot 1 reads at slotAddress(0).
        const std::uint16_t base = slotAddress(std::clamp(s.slot, 1, link::kSlotCount) - 1);
        static constexpr int offsets[] = {link::kSlotParamChecksum, link::kSlotRasterChecksum, link::kSlotDigitChecksum};
        SlotChecksums read;
        std::uint16_t *targets[] = {&read.parameters, &read.raster, &read.glyphStrip};
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i) {
            std::uint8_t b[2];
            ok = m_printer.readMemory(static_cast<std::uint16_t>(base + offsets[i]), 2, b) == 0;
            *targets[i] = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
            if (ok && i == 0 && read.parameters == kEmptyChecksum)
                break; // an empty slot needs no more
        }
        // A failed read retries the whole slot on the next tick without a pause; the third failure
        // in a row leaves the slot Unknown.
        if (!ok && ++m_surveyFailures < kSurveyTries)
            break;
        SlotClass c = SlotClass::Unknown;
        if (ok) {
            // Either empty checksum makes the slot Empty; New needs all three read checksums to
            // equal the ones sent, and a slot that is not empty and has nothing sent to compare
            // with is Old.
            if (read.parameters == kEmptyChecksum || read.raster == kEmptyChecksum)
                c = SlotClass::Empty;
            else if (s.sent && read == *s.sent)
                c = SlotClass::New;
            else
                c = SlotClass::Old;
        }
        m_classes[m_surveyIndex].second = c;
        // Reset so that each slot gets its own kSurveyTries attempts.
        m_surveyFailures = 0;
        if (++m_surveyIndex >= m_slots.size())
            m_step = RecoveryStep::Finish;
        break;
    }
    case RecoveryStep::Finish:
        // A stateLeft of 0 means the printer never answered, which gives GaveUp.
        m_result = restored() || (m_stateLeft != 0 && !settable(m_stateLeft)) ? kRecoveryDone : kRecoveryGaveUp;
        break;
    }
    return m_result;
}

} // namespace tamrix
