#pragma once
// The service frame's step machine: it reads the printer's settings in a
// fixed order, over and over, and runs the write sequences of the setting
// dialogs. One tick() is one tick of the frame's step timer (every 10 ms
// while a printer page is shown); it makes at most one request, or two for
// the paired reads. It knows nothing of windows: the frame shows readout()
// after each tick, and tamrixctl ticks it in a loop.
//
// Reading steps:
//   1000 device name (device type, operator panel)   2000 version
//   1001 print direction                             2001 inputs
//   1002 speed setting (clock source, set speed)     2002 device name text
//   1003 actual speed                                2003 clock
//   1004 infeed setting                              3000 back to 1000
//   1005 print quality (and the panel code)
// After 2003 a pause of 1000 ms begins, during which the steps run through
// without requests; then 3000, or 2000 again while the controller dialog is
// open (only its values are refreshed then). Without a link every reading
// step marks its fields "no link" and moves on on the next tick; a failed
// request is tried again on the next tick.
//
// Write sequences, one block of eight steps per setting (X = 1100 direction,
// 1200 infeed, 1300 speed, 2100 time, 2200 date):
//   X+0 start, X+1 set state 5, X+2 wait for state 5, X+3 send the setting,
//   X+4 set state 3, X+5 read the setting back, X+7 give up (set state 3).
// One retry counter serves every step: up to 41 tries for a state change, 21
// for the setting and for transport failures while waiting, and the wait
// gives up after about 200 reads that report another state. The values to
// send are taken when the sequence is started (a later start while one runs
// is refused); "time/date from the PC" takes the PC's clock when sending.
// After the sequence the setting is read back: a printer that did not take
// it counts as a failure. Either way the reading starts again at once.
#include "link/printercommands.h"
#include "service/servicetables.h"

#include <QByteArray>
#include <QDateTime>

#include <array>
#include <functional>

namespace tamrix::service {

// How a field of the frame stands.
enum class FieldState {
    NotRead, // "?" on yellow: not read yet (or the reading stopped)
    NoLink,  // "-" on silver: no printer
    Read,    // the value read
};

// Everything the reading steps found. Index values are the items of the
// setting dialogs (-1 when none).
struct ServiceReadout {
    // 1000
    FieldState deviceState = FieldState::NotRead;
    int deviceType = -1;
    int generation = -1;
    int panelCode = 0xFF; // from the last print-quality read (1005)
    // 1001
    FieldState directionState = FieldState::NotRead;
    int direction = -1;
    bool directionFixed = false; // not read: the device prints both ways
    // 1002
    FieldState clockSourceState = FieldState::NotRead;
    int clockSource = -1;
    int setSpeed = kDefaultSetSpeed;
    // 1003
    FieldState speedState = FieldState::NotRead;
    int actualSpeed = 0;
    // 1004
    FieldState infeedState = FieldState::NotRead;
    int infeed = -1;
    bool infeedFixed = false; // not read (Tiverno)
    // 1005
    FieldState qualityState = FieldState::NotRead;
    int qualityCode = -1;
    // 2000
    FieldState versionState = FieldState::NotRead;
    QByteArray versionText;
    int headVoltage = 0;
    // 2001
    FieldState inputsState = FieldState::NotRead;
    std::array<std::uint8_t, 4> inputs{};
    // 2002
    FieldState deviceNameState = FieldState::NotRead;
    QByteArray deviceName;
    // 2003
    FieldState clockState = FieldState::NotRead;
    link::PrinterClock clock;

    // Every field back to "not read" (the frame closed); the panel cache stays.
    void markNotRead();
};

// The steps of the machine. The numbers are its step numbers (step() answers
// them); a write sequence runs in its setting's block (writeBlockBase), one
// WriteStep after the other.
enum class ServiceStep : int {
    Idle = 0,
    ReadDeviceType = 1000,
    ReadDirection = 1001,
    ReadSpeedSetting = 1002,
    ReadActualSpeed = 1003,
    ReadInfeed = 1004,
    ReadQuality = 1005,
    ReadVersion = 2000,
    ReadInputs = 2001,
    ReadDeviceName = 2002,
    ReadClock = 2003,
    Restart = 3000,
    Console = 5000,
};

// The steps of a write sequence, counted from the first step of its block.
enum class WriteStep : int {
    Start = 0,
    SetPcState = 1,
    WaitForPcState = 2,
    SendSetting = 3,
    SetStopState = 4,
    ReadBack = 5,
    GiveUp = 7,
};

// Which setting a write sequence sends.
enum class SettingKind {
    Direction,
    Infeed,
    Speed,
    Time,
    Date
};
// First step of each kind's block.
int writeBlockBase(SettingKind kind);

struct SettingWrite {
    SettingKind kind = SettingKind::Direction;
    int direction = 1;       // Direction: the value sent
    int infeed = 1;          // Infeed: the mode sent
    SpeedPayload speed;      // Speed
    TimePayload time;        // Time, unless timeFromPc
    bool timeFromPc = false; // take the PC's time when sending
    DatePayload date;        // Date, unless dateFromPc
    bool dateFromPc = false; // take the PC's date when sending

    static SettingWrite forDirection(int value)
    {
        SettingWrite w;
        w.kind = SettingKind::Direction;
        w.direction = value;
        return w;
    }
    static SettingWrite forInfeed(int mode)
    {
        SettingWrite w;
        w.kind = SettingKind::Infeed;
        w.infeed = mode;
        return w;
    }
    static SettingWrite forSpeed(SpeedPayload s)
    {
        SettingWrite w;
        w.kind = SettingKind::Speed;
        w.speed = s;
        return w;
    }
    static SettingWrite forTime(TimePayload t)
    {
        SettingWrite w;
        w.kind = SettingKind::Time;
        w.time = t;
        return w;
    }
    static SettingWrite forTimeFromPc()
    {
        SettingWrite w;
        w.kind = SettingKind::Time;
        w.timeFromPc = true;
        return w;
    }
    static SettingWrite forDate(DatePayload d)
    {
        SettingWrite w;
        w.kind = SettingKind::Date;
        w.date = d;
        return w;
    }
    static SettingWrite forDateFromPc()
    {
        SettingWrite w;
        w.kind = SettingKind::Date;
        w.dateFromPc = true;
        return w;
    }
};

// How the last write sequence ended.
enum class WriteOutcome {
    None,    // no sequence ended yet
    Written, // sent, and the printer holds it
    Failed,  // gave up (no state 5, or the setting was not taken)
};

class ServiceMachine {
public:
    static constexpr int kPauseMs = 1000;
    static constexpr int kReadingIntervalMs = 10;
    static constexpr int kIdleIntervalMs = 100;
    // Progress of a write sequence: 1 .. kProgressEnd.
    static constexpr int kProgressEnd = 5;

    using Clock = std::function<qint64()>;        // monotonic milliseconds
    using WallClock = std::function<QDateTime()>; // the PC's local time

    // `linkReady` tells whether the link indicator is green.
    ServiceMachine(link::PrinterCommands &commands, std::function<bool()> linkReady, Clock clock = {},
                   WallClock wallClock = {});

    // Page changes: a printer page starts the reading at 1000; the console
    // page parks the machine in 5000; stop() (frame closed) parks it in 0 and
    // marks every field not read. A write sequence in progress is abandoned
    // only by stop().
    void startReading();
    void startConsole();
    void stop();
    // Starts the reading again from 1000 at once (the pause is dropped).
    void readAgain();

    // The controller dialog is open: only 2000..2003 are read.
    void setControllerDialogOpen(bool open) { m_controllerOpen = open; }
    bool controllerDialogOpen() const { return m_controllerOpen; }
    // A screen print or the firmware installer holds the link: ticks do nothing.
    void setHeld(bool held) { m_held = held; }
    bool held() const { return m_held; }

    // Starts a write sequence; false (and nothing starts) while one runs or
    // while the machine is not reading.
    bool startWrite(const SettingWrite &write);
    bool writing() const { return isWriteStep(m_step); }
    // 1..5 while writing.
    int progress() const { return m_progress; }
    WriteOutcome lastOutcome() const { return m_outcome; }
    // Counts ended write sequences (to notice a new outcome).
    int writesEnded() const { return m_writesEnded; }

    // One tick. Answers the interval before the next one (10 ms while
    // reading or writing, 100 ms otherwise).
    int tick();

    int step() const { return m_step; }
    int interval() const;
    const ServiceReadout &readout() const { return m_readout; }
    // Completed passes through 2003 with a request (a full reading).
    int passes() const { return m_passes; }
    bool pauseActive() const;
    // Consecutive failed requests of the current reading step.
    int failedTries() const { return m_failedTries; }

    static bool isReadingStep(int step);
    static bool isWriteStep(int step);

private:
    enum class ReadResult {
        Done,
        Failed
    };
    void readingTick(bool linkReady);
    ServiceStep nextReadingStep(ServiceStep step) const;
    ReadResult readStep(ServiceStep step);
    void markNoLink(ServiceStep step);
    void go(ServiceStep step) { m_step = int(step); }
    // Within the block of the running write sequence.
    void go(WriteStep step) { m_step = m_step / 100 * 100 + int(step); }
    void writeTick();
    int sendSetting();
    void endWrite(WriteOutcome outcome);
    qint64 now() const { return m_clock(); }

    link::PrinterCommands &m_commands;
    std::function<bool()> m_linkReady;
    Clock m_clock;
    WallClock m_wallClock;

    int m_step = int(ServiceStep::Idle);
    bool m_controllerOpen = false;
    bool m_held = false;
    qint64 m_pauseEnd = 0;
    ServiceReadout m_readout;
    int m_passes = 0;
    int m_failedTries = 0;

    SettingWrite m_write;
    int m_counter = 0;
    int m_progress = 0;
    int m_verifyTries = 0;
    WriteOutcome m_outcome = WriteOutcome::None;
    int m_writesEnded = 0;
    TimePayload m_sentTime;
    DatePayload m_sentDate;
};

} // namespace tamrix::service
