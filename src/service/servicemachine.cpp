#include "service/servicemachine.h"

#include "link/linkclock.h"
#include "link/protocol.h"

namespace tamrix::service {

namespace {

// Retry limits of the write sequence: the counter may reach these values
// and is then counted once more before the sequence gives up.
constexpr int kStateChangeTries = 40;
constexpr int kSettingTries = 20;
constexpr int kStateReadsLimit = 200;
constexpr int kVerifyTries = 20;
// The clock read back may have run this many seconds since the time was sent.
constexpr int kClockToleranceSeconds = 10;
constexpr int kClockEarlySeconds = 2;

} // namespace

void ServiceReadout::markNotRead()
{
    const int panel = panelCode;
    *this = ServiceReadout{};
    panelCode = panel;
}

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
    if (!m_linkReady)
        m_linkReady = [] { return true; };
    if (!m_clock)
        m_clock = [] { return link::systemLinkClock().elapsedMs(); };
    if (!m_wallClock)
        m_wallClock = [] { return QDateTime::currentDateTime(); };
}

bool ServiceMachine::isReadingStep(int step)
{
    return (step >= 1000 && step <= kStepQuality) || (step >= kStepVersion && step <= kStepClock);
}

bool ServiceMachine::isWriteStep(int step)
{
    const int base = step / 100 * 100;
    const bool block = base == 1100 || base == 1200 || base == 1300 || base == 2100 || base == 2200;
    return block && step - base <= 7;
}

void ServiceMachine::startReading()
{
    if (writing())
        return;
    m_step = kStepFirstRead;
    m_failedTries = 0;
}

void ServiceMachine::startConsole()
{
    if (writing())
        return;
    m_step = kStepConsole;
}

void ServiceMachine::stop()
{
    m_step = kStepIdle;
    m_progress = 0;
    m_readout.markNotRead();
}

void ServiceMachine::readAgain()
{
    m_step = kStepFirstRead;
    m_pauseEnd = 0;
    m_failedTries = 0;
}

int ServiceMachine::interval() const
{
    return isReadingStep(m_step) || m_step == kStepRestart || writing() ? kReadingIntervalMs : kIdleIntervalMs;
}

bool ServiceMachine::pauseActive() const
{
    return now() < m_pauseEnd;
}

bool ServiceMachine::startWrite(const SettingWrite &write)
{
    if (writing() || !(isReadingStep(m_step) || m_step == kStepRestart))
        return false;
    m_write = write;
    m_step = writeBlockBase(write.kind);
    m_progress = 0;
    return true;
}

int ServiceMachine::tick()
{
    if (m_held)
        return interval();
    if (writing())
        writeTick();
    else if (isReadingStep(m_step) || m_step == kStepRestart)
        readingTick(m_linkReady());
    return interval();
}

// --- Reading ---------------------------------------------------------------

int ServiceMachine::nextReadingStep(int step) const
{
    if (step == kStepQuality)
        return kStepVersion;
    if (step == kStepClock)
        return m_controllerOpen ? kStepVersion : kStepRestart;
    return step + 1;
}

void ServiceMachine::readingTick(bool linkReady)
{
    if (!linkReady)
        m_pauseEnd = 0; // the pause ends with the link
    if (m_step == kStepRestart) {
        m_step = kStepFirstRead;
        return;
    }
    for (;;) {
        if (!linkReady) {
            markNoLink(m_step);
            m_step = nextReadingStep(m_step);
            m_failedTries = 0;
            return;
        }
        if (pauseActive()) {
            // Runs through without requests, up to the end of the pass.
            const bool last = m_step == kStepClock;
            m_step = nextReadingStep(m_step);
            if (last)
                return;
            continue;
        }
        if (readStep(m_step) == ReadResult::Failed) {
            ++m_failedTries;
            return;
        }
        m_failedTries = 0;
        if (m_step == kStepClock) {
            m_pauseEnd = now() + kPauseMs;
            ++m_passes;
        }
        m_step = nextReadingStep(m_step);
        return;
    }
}

ServiceMachine::ReadResult ServiceMachine::readStep(int step)
{
    ServiceReadout &r = m_readout;
    auto done = [](int rc) { return rc == link::kResultOk ? ReadResult::Done : ReadResult::Failed; };
    switch (step) {
    case 1000: {
        link::DeviceInfo info;
        const int rc = m_commands.readDeviceName(&info);
        if (rc == link::kResultOk) {
            r.deviceType = info.deviceType;
            r.generation = info.generation;
            r.deviceState = FieldState::Read;
        }
        return done(rc);
    }
    case 1001: {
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
    case 1002: {
        int source = 0, speed = 0;
        const int rc = m_commands.readSpeedSetting(&source, &speed);
        if (rc == link::kResultOk) {
            r.clockSource = clockSourceIndexFromPrinter(source);
            r.setSpeed = setSpeedForDialog(speed);
            r.clockSourceState = FieldState::Read;
        }
        return done(rc);
    }
    case 1003: {
        int speed = 0;
        const int rc = m_commands.readActualSpeed(&speed);
        if (rc == link::kResultOk) {
            r.actualSpeed = speed;
            r.speedState = FieldState::Read;
        }
        return done(rc);
    }
    case 1004: {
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
    case 1005: {
        int quality = 0, panel = 0;
        const int rc = m_commands.readPrintQuality(&quality, &panel);
        if (rc == link::kResultOk) {
            r.qualityCode = quality;
            r.panelCode = panel;
            r.qualityState = FieldState::Read;
        }
        return done(rc);
    }
    case 2000: {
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
    case 2001: {
        std::array<std::uint8_t, 4> inputs{};
        const int rc = m_commands.readInputs(&inputs);
        if (rc == link::kResultOk) {
            r.inputs = inputs;
            r.inputsState = FieldState::Read;
        }
        return done(rc);
    }
    case 2002: {
        link::DeviceInfo info;
        const int rc = m_commands.readDeviceName(&info);
        if (rc == link::kResultOk) {
            r.deviceName = info.text;
            r.deviceNameState = FieldState::Read;
        }
        return done(rc);
    }
    case 2003: {
        link::PrinterClock clock;
        const int rc = m_commands.readClock(&clock);
        if (rc == link::kResultOk) {
            r.clock = clock;
            r.clockState = FieldState::Read;
        }
        return done(rc);
    }
    default:
        return ReadResult::Done;
    }
}

void ServiceMachine::markNoLink(int step)
{
    ServiceReadout &r = m_readout;
    switch (step) {
    case 1000: r.deviceState = FieldState::NoLink; break;
    case 1001: r.directionState = FieldState::NoLink; break;
    case 1002: r.clockSourceState = FieldState::NoLink; break;
    case 1003: r.speedState = FieldState::NoLink; break;
    case 1004: r.infeedState = FieldState::NoLink; break;
    case 1005: r.qualityState = FieldState::NoLink; break;
    case 2000: r.versionState = FieldState::NoLink; break;
    case 2001: r.inputsState = FieldState::NoLink; break;
    case 2002: r.deviceNameState = FieldState::NoLink; break;
    case 2003: r.clockState = FieldState::NoLink; break;
    default: break;
    }
}

// --- Writing ---------------------------------------------------------------

void ServiceMachine::writeTick()
{
    const int base = m_step / 100 * 100;
    auto retryOrGiveUp = [&](int limit) {
        if (m_counter <= limit)
            ++m_counter;
        else
            m_step = base + 7;
    };
    switch (m_step - base) {
    case 0:
        m_progress = 1;
        m_counter = 0;
        m_verifyTries = 0;
        m_step = base + 1;
        break;
    case 1:
        m_progress = 2;
        if (m_commands.setState(link::kStatePc) == link::kResultOk) {
            m_counter = 0;
            m_step = base + 2;
        } else {
            retryOrGiveUp(kStateChangeTries);
        }
        break;
    case 2: {
        m_progress = 3;
        int state = 0;
        if (m_commands.readState(&state) != link::kResultOk) {
            retryOrGiveUp(kSettingTries);
            break;
        }
        const int before = m_counter++;
        if (before > kStateReadsLimit) {
            m_step = base + 7;
        } else if (state == link::kStatePc) {
            m_counter = 0;
            m_step = base + 3;
        }
        break;
    }
    case 3:
        m_progress = 4;
        if (sendSetting() == link::kResultOk) {
            m_counter = 0;
            m_step = base + 4;
        } else {
            retryOrGiveUp(kSettingTries);
        }
        break;
    case 4:
        m_progress = 5;
        if (m_commands.setState(link::kStateStop) == link::kResultOk) {
            m_counter = 0;
            m_step = base + 5;
        } else {
            retryOrGiveUp(kStateChangeTries);
        }
        break;
    case 5: {
        // Read back what the printer holds now.
        int rc = link::kResultOk;
        bool same = false;
        switch (m_write.kind) {
        case SettingKind::Direction: {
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
            if (m_verifyTries++ < kVerifyTries)
                break;
            same = false;
        }
        endWrite(same ? WriteOutcome::Written : WriteOutcome::Failed);
        break;
    }
    default: // 7, and the unused 6
        m_commands.setState(link::kStateStop);
        endWrite(WriteOutcome::Failed);
        break;
    }
}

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
    return link::kResultFailed;
}

void ServiceMachine::endWrite(WriteOutcome outcome)
{
    m_outcome = outcome;
    ++m_writesEnded;
    m_progress = 0;
    readAgain();
}

} // namespace tamrix::service
