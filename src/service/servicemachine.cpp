/*
 * Runs the printer service readout and the setting writes as one step machine driven by tick(). On
 * each tick it either advances a write sequence (writeTick) or takes one reading step
 * (readingTick, which calls readStep or markNoLink), and the result lands in m_readout. Reading
 * steps move on only after their request succeeds or the link is gone. A write runs inside its
 * setting's block of step numbers, shares one retry counter across its steps, and always ends
 * through endWrite, which records the outcome and restarts the reading at 1000.
 */
#include "service/servicemachine.h"

#include "link/linkclock.h"
#include "link/protocol.h"

namespace tamrix::service {

namespace {

// Retry limits of the write sequence: the counter may reach these values
// and is then counted once more before the sequence gives up.
constexpr int kStateChangeTries = 40;
constexpr int kSettingTries = 20;
// Compared with the counter before it is raised, so reads numbered 0 to 200 may still report
// another state and the next one gives up.
constexpr int kStateReadsLimit = 200;
constexpr int kVerifyTries = 20;
// The clock read back may have run this many seconds since the time was sent.
constexpr int kClockToleranceSeconds = 10;
// Allowed shortfall of the clock read back against the time sent.
constexpr int kClockEarlySeconds = 2;

} // namespace

// Resets by assigning a default-built readout, so every field, including any added later, returns
// to its initial value; only panelCode is carried over.
void ServiceReadout::markNotRead()
{
    const int panel = panelCode;
    *this = ServiceReadout{};
    panelCode = panel;
}

// The bases match the step blocks of ServiceStep and the write offsets of WriteStep; the value
// after the switch is reached only for a value outside the enum.
int writeBlockBase(SettingKind kind)
{
    switch (kind) {
    case SettingKind::Direction: return 1100;
    case SettingKind::Infeed: return 1200;
    case SettingKind::Speed: return 1300;
    case SettingKind::Time: return 2100;
    case SettingKind::Date: return 2200;
    }
    return 1100;
}

ServiceMachine::ServiceMachine(link::PrinterCommands &commands, std::function<bool()> linkReady, Clock clock,
                               WallClock wallClock)
    : m_commands(commands)
    , m_linkReady(std::move(linkReady))
    , m_clock(std::move(clock))
    , m_wallClock(std::move(wallClock))
{
    // An empty function means the default: link always ready, the link clock, and Qt's local time.
    if (!m_linkReady)
        m_linkReady = [] { return true; };
    if (!m_clock)
        m_clock = [] { return link::systemLinkClock().elapsedMs(); };
    if (!m_wallClock)
        m_wallClock = [] { return QDateTime::currentDateTime(); };
}

// Two ranges, 1000..1005 and 2000..2003; Idle, Restart and Console are not reading steps, so
// callers test Restart separately.
bool ServiceMachine::isReadingStep(int step)
{
    return (step >= int(ServiceStep::ReadDeviceType) && step <= int(ServiceStep::ReadQuality))
           || (step >= int(ServiceStep::ReadVersion) && step <= int(ServiceStep::ReadClock));
}

bool ServiceMachine::isWriteStep(int step)
{
    // Rounds down to the block, e.g. 1305 gives 1300, the Speed block, and offset 5 is within
    // GiveUp, so it is a write step; 1005 gives 1000, which is no block, so reading steps never
    // count as writes.
    const int base = step / 100 * 100;
    for (const SettingKind kind : {SettingKind::Direction, SettingKind::Infeed, SettingKind::Speed, SettingKind::Time, SettingKind::Date}) {
        if (base == writeBlockBase(kind))
            return step - base <= int(WriteStep::GiveUp);
    }
    return false;
}

void ServiceMachine::startReading()
{
    // Refused during a write, so a page change cannot cut a running sequence short.
    if (writing())
        return;
    // Unlike readAgain, the pause end is kept, so a pause still running makes the next steps run
    // through without requests.
    go(ServiceStep::ReadDeviceType);
    m_failedTries = 0;
}

void ServiceMachine::startConsole()
{
    if (writing())
        return;
    // Console is not a reading step, so tick() sends nothing there and interval() answers the idle
    // rate.
    go(ServiceStep::Console);
}

void ServiceMachine::stop()
{
    // Also leaves a running write block; m_outcome and m_writesEnded stay as they were, so an
    // abandoned write reports no outcome.
    go(ServiceStep::Idle);
    m_progress = 0;
    m_readout.markNotRead();
}

void ServiceMachine::readAgain()
{
    go(ServiceStep::ReadDeviceType);
    // Clearing the end makes pauseActive() false, so the first pass sends its requests at once.
    m_pauseEnd = 0;
    m_failedTries = 0;
}

int ServiceMachine::interval() const
{
    return isReadingStep(m_step) || m_step == int(ServiceStep::Restart) || writing() ? kReadingIntervalMs : kIdleIntervalMs;
}

bool ServiceMachine::pauseActive() const
{
    return now() < m_pauseEnd;
}

bool ServiceMachine::startWrite(const SettingWrite &write)
{
    // Allowed only while reading or at Restart, not in Idle or Console.
    if (writing() || !(isReadingStep(m_step) || m_step == int(ServiceStep::Restart)))
        return false;
    // The values are copied now, so later dialog changes do not alter the running sequence.
    m_write = write;
    // Jumps to offset Start of the block; the reading step that was due is dropped and endWrite
    // restarts from 1000.
    m_step = writeBlockBase(write.kind);
    m_progress = 0;
    return true;
}

int ServiceMachine::tick()
{
    // A held machine sends nothing but still reports the interval, so the timer keeps running.
    if (m_held)
        return interval();
    // A write takes precedence over reading and does not consult the link indicator.
    if (writing())
        writeTick();
    else if (isReadingStep(m_step) || m_step == int(ServiceStep::Restart))
        readingTick(m_linkReady());
    return interval();
}

// --- Reading ---------------------------------------------------------------

ServiceStep ServiceMachine::nextReadingStep(ServiceStep step) const
{
    // Goes from the end of the 1000 block to 2000; after the clock either loops over the 2000
    // block while the controller dialog is open, or goes to Restart.
    if (step == ServiceStep::ReadQuality)
        return ServiceStep::ReadVersion;
    if (step == ServiceStep::ReadClock)
        return m_controllerOpen ? ServiceStep::ReadVersion : ServiceStep::Restart;
    return ServiceStep(int(step) + 1);
}

void ServiceMachine::readingTick(bool linkReady)
{
    // A lost link ends the pause, so reading resumes with requests as soon as the link is back.
    if (!linkReady)
        m_pauseEnd = 0; // the pause ends with the link
    // Restart uses one tick of its own and sends nothing.
    if (m_step == int(ServiceStep::Restart)) {
        go(ServiceStep::ReadDeviceType);
        return;
    }
    // Only the pause branch loops: from e.g. 1003 with the pause running, one tick walks 1004,
    // 1005, 2000 .. 2003 and stops at Restart (or 2000); the next ticks repeat this until the
    // pause ends.
    for (;;) {
        const auto step = ServiceStep(m_step);
        if (!linkReady) {
            // One step per tick is marked and skipped; its request is not retried.
            markNoLink(step);
            go(nextReadingStep(step));
            m_failedTries = 0;
            return;
        }
        if (pauseActive()) {
            // Runs through without requests, up to the end of the pass.
            const bool last = step == ServiceStep::ReadClock;
            go(nextReadingStep(step));
            if (last)
                return;
            continue;
        }
        // The step is kept and its request is sent again on the next tick, with no limit in this
        // code.
        if (readStep(step) == ReadResult::Failed) {
            ++m_failedTries;
            return;
        }
        m_failedTries = 0;
        // The pause and the pass count start only after a successful clock read.
        if (step == ServiceStep::ReadClock) {
            m_pauseEnd = now() + kPauseMs;
            ++m_passes;
        }
        go(nextReadingStep(step));
        return;
    }
}

ServiceMachine::ReadResult ServiceMachine::readStep(ServiceStep step)
{
    ServiceReadout &r = m_readout;
    // Every case fills the readout only on success, so a failed request keeps the earlier value
    // and state.
    auto done = [](int rc) { return rc == link::kResultOk ? ReadResult::Done : ReadResult::Failed; };
    switch (step) {
    case ServiceStep::ReadDeviceType: {
        link::DeviceInfo info;
        const int rc = m_commands.readDeviceName(&info);
        if (rc == link::kResultOk) {
            r.deviceType = info.deviceType;
            r.generation = info.generation;
            r.deviceState = FieldState::Read;
        }
        return done(rc);
    }
    case ServiceStep::ReadDirection: {
        // No request for these devices: the index is 2, and the result depends on deviceType from
        // the earlier step.
        if (isFixedDirectionDevice(r.deviceType)) {
            r.direction = 2;
            r.directionFixed = true;
            r.directionState = FieldState::Read;
            return ReadResult::Done;
        }
        int value = 0;
        const int rc = m_commands.readPrintDirection(&value);
        if (rc == link::kResultOk) {
            r.direction = directionIndexFromPrinter(value);
            r.directionFixed = false;
            r.directionState = FieldState::Read;
        }
        return done(rc);
    }
    case ServiceStep::ReadSpeedSetting: {
        int source = 0, speed = 0;
        const int rc = m_commands.readSpeedSetting(&source, &speed);
        if (rc == link::kResultOk) {
            r.clockSource = clockSourceIndexFromPrinter(source);
            r.setSpeed = setSpeedForDialog(speed);
            r.clockSourceState = FieldState::Read;
        }
        return done(rc);
    }
    case ServiceStep::ReadActualSpeed: {
        int speed = 0;
        const int rc = m_commands.readActualSpeed(&speed);
        if (rc == link::kResultOk) {
            r.actualSpeed = speed;
            r.speedState = FieldState::Read;
        }
        return done(rc);
    }
    case ServiceStep::ReadInfeed: {
        // No request for Tiverno devices.
        if (r.deviceType == kDeviceTiverno) {
            r.infeed = 0;
            r.infeedFixed = true;
            r.infeedState = FieldState::Read;
            return ReadResult::Done;
        }
        int mode = 0, filter = 0;
        const int rc = m_commands.readInfeedSetting(&mode, &filter);
        if (rc == link::kResultOk) {
            r.infeed = infeedIndexFromPrinter(mode);
            r.infeedFixed = false;
            r.infeedState = FieldState::Read;
        }
        return done(rc);
    }
    case ServiceStep::ReadQuality: {
        int quality = 0, panel = 0;
        const int rc = m_commands.readPrintQuality(&quality, &panel);
        if (rc == link::kResultOk) {
            r.qualityCode = quality;
            r.panelCode = panel;
            r.qualityState = FieldState::Read;
        }
        return done(rc);
    }
    case ServiceStep::ReadVersion: {
        QByteArray text;
        int voltage = 0, second = 0;
        const int rc = m_commands.readVersion(&text, &voltage, &second);
        if (rc == link::kResultOk) {
            r.versionText = text;
            r.headVoltage = voltage;
            r.versionState = FieldState::Read;
        }
        return done(rc);
    }
    case ServiceStep::ReadInputs: {
        std::array<std::uint8_t, 4> inputs{};
        const int rc = m_commands.readInputs(&inputs);
        if (rc == link::kResultOk) {
            r.inputs = inputs;
            r.inputsState = FieldState::Read;
        }
        return done(rc);
    }
    case ServiceStep::ReadDeviceName: {
        link::DeviceInfo info;
        // The same request as step 1000, but only its text is kept here.
        const int rc = m_commands.readDeviceName(&info);
        if (rc == link::kResultOk) {
            r.deviceName = info.text;
            r.deviceNameState = FieldState::Read;
        }
        return done(rc);
    }
    case ServiceStep::ReadClock: {
        link::PrinterClock clock;
        const int rc = m_commands.readClock(&clock);
        if (rc == link::kResultOk) {
            r.clock = clock;
            r.clockState = FieldState::Read;
        }
        return done(rc);
    }
    // Steps that are not reading steps send nothing and count as done.
    default:
        return ReadResult::Done;
    }
}

void ServiceMachine::markNoLink(ServiceStep step)
{
    ServiceReadout &r = m_readout;
    // Only the state changes; the value from an earlier read stays in the readout.
    switch (step) {
    case ServiceStep::ReadDeviceType: r.deviceState = FieldState::NoLink; break;
    case ServiceStep::ReadDirection: r.directionState = FieldState::NoLink; break;
    case ServiceStep::ReadSpeedSetting: r.clockSourceState = FieldState::NoLink; break;
    case ServiceStep::ReadActualSpeed: r.speedState = FieldState::NoLink; break;
    case ServiceStep::ReadInfeed: r.infeedState = FieldState::NoLink; break;
    case ServiceStep::ReadQuality: r.qualityState = FieldState::NoLink; break;
    case ServiceStep::ReadVersion: r.versionState = FieldState::NoLink; break;
    case ServiceStep::ReadInputs: r.inputsState = FieldState::NoLink; break;
    case ServiceStep::ReadDeviceName: r.deviceNameState = FieldState::NoLink; break;
    case ServiceStep::ReadClock: r.clockState = FieldState::NoLink; break;
    default: break;
    }
}

// --- Writing ---------------------------------------------------------------

void ServiceMachine::writeTick()
{
    // The counter may reach the limit and is raised once more; e.g. with 40 the first 41 failures
    // raise it to 41 and the 42nd goes to GiveUp, which runs on the next tick.
    auto retryOrGiveUp = [&](int limit) {
        if (m_counter <= limit)
            ++m_counter;
        else
            go(WriteStep::GiveUp);
    };
    switch (WriteStep(m_step % 100)) {
    // Sends nothing; resets both counters for the new sequence.
    case WriteStep::Start:
        m_progress = 1;
        m_counter = 0;
        m_verifyTries = 0;
        go(WriteStep::SetPcState);
        break;
    case WriteStep::SetPcState:
        m_progress = 2;
        // Each success resets the counter, so every step gets its own budget.
        if (m_commands.setState(link::PrinterState::Pc) == link::kResultOk) {
            m_counter = 0;
            go(WriteStep::WaitForPcState);
        } else {
            retryOrGiveUp(kStateChangeTries);
        }
        break;
    case WriteStep::WaitForPcState: {
        m_progress = 3;
        int state = 0;
        // Transport failures share the counter with the reads below, so once more than 20 reads
        // have reported another state, a single failed read gives up.
        if (m_commands.readState(&state) != link::kResultOk) {
            retryOrGiveUp(kSettingTries);
            break;
        }
        const int before = m_counter++;
        // Checked before the state, so even a matching state on the read with counter 201 gives
        // up.
        if (before > kStateReadsLimit) {
            go(WriteStep::GiveUp);
        } else if (state == link::stateCode(link::PrinterState::Pc)) {
            m_counter = 0;
            go(WriteStep::SendSetting);
        }
        break;
    }
    case WriteStep::SendSetting:
        m_progress = 4;
        // Each attempt captures the PC clock anew when time or date comes from the PC.
        if (sendSetting() == link::kResultOk) {
            m_counter = 0;
            go(WriteStep::SetStopState);
        } else {
            retryOrGiveUp(kSettingTries);
        }
        break;
    case WriteStep::SetStopState:
        m_progress = 5;
        if (m_commands.setState(link::PrinterState::Stop) == link::kResultOk) {
            m_counter = 0;
            go(WriteStep::ReadBack);
        } else {
            retryOrGiveUp(kStateChangeTries);
        }
        break;
    case WriteStep::ReadBack: {
        // Read back what the printer holds now.
        int rc = link::kResultOk;
        bool same = false;
        switch (m_write.kind) {
        case SettingKind::Direction: {
            // Starts at -1, and the comparisons are against the values sent, not dialog indices.
            int v = -1;
            rc = m_commands.readPrintDirection(&v);
            same = v == m_write.direction;
            break;
        }
        case SettingKind::Infeed: {
            int mode = -1, filter = 0;
            rc = m_commands.readInfeedSetting(&mode, &filter);
            same = mode == m_write.infeed;
            break;
        }
        case SettingKind::Speed: {
            int source = -1, speed = -1;
            rc = m_commands.readSpeedSetting(&source, &speed);
            // A speed below 1 is compared as 1; the value read is accepted as sent or as the
            // result of the round trip through a period.
            const int sent = std::max(1, m_write.speed.speed);
            // Older firmware keeps only the clock period of the speed.
            same = source == m_write.speed.clockSource
                   && (speed == sent || speed == link::speedFromPeriod(unsigned(link::periodFromSpeed(sent))));
            break;
        }
        case SettingKind::Time: {
            link::PrinterClock c;
            rc = m_commands.readClock(&c);
            const int sent = m_sentTime.hour * 3600 + m_sentTime.minute * 60 + m_sentTime.second;
            const int held = c.hour * 3600 + c.minute * 60 + c.second;
            // The seconds the clock ran since, over midnight too; a printer
            // that keeps parts of seconds may also read a second less.
            int since = ((held - sent) % 86400 + 86400) % 86400;
            if (since > 43200)
                since -= 86400;
            same = since >= -kClockEarlySeconds && since <= kClockToleranceSeconds;
            break;
        }
        case SettingKind::Date: {
            link::PrinterClock c;
            rc = m_commands.readClock(&c);
            const QDate sent(m_sentDate.year, m_sentDate.month, m_sentDate.day);
            const QDate held(c.year, c.month, c.day);
            same = held == sent || held == sent.addDays(1); // midnight may have passed
            break;
        }
        }
        if (rc != link::kResultOk) {
            // Up to 20 failed reads are retried on later ticks; the 21st ends the sequence as
            // failed.
            if (m_verifyTries++ < kVerifyTries)
                break;
            same = false;
        }
        endWrite(same ? WriteOutcome::Written : WriteOutcome::Failed);
        break;
    }
    case WriteStep::GiveUp:
    default: // and the unused 6
        // Return value ignored: the sequence fails either way.
        m_commands.setState(link::PrinterState::Stop);
        endWrite(WriteOutcome::Failed);
        break;
    }
}

// Returns the link's result code; for time and date it also stores what was sent, which ReadBack
// compares against.
int ServiceMachine::sendSetting()
{
    switch (m_write.kind) {
    case SettingKind::Direction:
        return m_commands.setPrintDirection(m_write.direction);
    case SettingKind::Infeed:
        return m_commands.setInfeedDetection(m_write.infeed);
    case SettingKind::Speed:
        return m_commands.setClockSourceAndSpeed(m_write.speed.clockSource, m_write.speed.speed);
    case SettingKind::Time:
        m_sentTime = m_write.timeFromPc ? timePayload(m_wallClock().time()) : m_write.time;
        return m_commands.setTime(m_sentTime.hour, m_sentTime.minute, m_sentTime.second);
    case SettingKind::Date:
        m_sentDate = m_write.dateFromPc ? datePayload(m_wallClock().date()) : m_write.date;
        return m_commands.setDate(m_sentDate.year, m_sentDate.month, m_sentDate.weekday, m_sentDate.day);
    }
    // Only for a value outside the enum; counts as a failed send and is retried.
    return link::kResultFailed;
}

void ServiceMachine::endWrite(WriteOutcome outcome)
{
    m_outcome = outcome;
    // Raised on each end, so the frame notices an outcome even when it repeats the last one.
    ++m_writesEnded;
    m_progress = 0;
    // Leaves the write block, restarting at 1000 with the pause dropped.
    readAgain();
}

} // namespace tamrix::service
