#pragma once
// The simulated printer controller: 64 KiB of memory with the settings and
// the eight print-text slots, the printer states, identity, clock, inputs,
// the request handling of every command, fault injection and statistics.
//
// It knows nothing of ports: feed() takes the bytes a host sent and returns
// the replies to write back. PtyServer runs it on a pseudo-terminal. All
// public methods are thread-safe.
#include "link/protocol.h"
#include "simframe.h"
#include "simprofile.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace tamrix::sim {

inline constexpr int kMemorySize = 0x10000;
inline constexpr int kSlotCount = 8;
inline constexpr int kSlotSize = 0x1BD1;
inline constexpr int kFirstSlot = 0x2080;

// Fixed addresses of the memory map.
inline constexpr int kAddrDirection = 0x2011;
inline constexpr int kAddrSpeed = 0x2020;
inline constexpr int kAddrInfeed = 0x2030;
inline constexpr int kAddrFilterMarker = 0x2031; // 0xFF: no infeed filter set
inline constexpr int kAddrInfeedFilter = 0x2033;
inline constexpr int kAddrBeltDelay = 0x2060;
inline constexpr int kAddrFirmwareChecksum = 0xD000;
inline constexpr int kAddrApplication = 0xE000;
inline constexpr int kApplicationSize = 0x2000;
// The two loader regions an installation needs written since the last format.
inline constexpr int kAddrBootLoader = 0x0000;
inline constexpr int kBootLoaderSize = 0x2000;
inline constexpr int kAddrLoader = 0xB000;
inline constexpr int kLoaderSize = 0x2000;

// Confirmation value that must accompany the format operation, and the pair
// of byte values exchanged on the way to and from the application area
// 0xE000 ... 0xFFFF. Both can be changed per simulator (Settings).
inline constexpr std::uint8_t kDefaultFormatConfirmation = 0xA5;
inline constexpr std::uint8_t kDefaultExchangeA = 0x02;
inline constexpr std::uint8_t kDefaultExchangeB = 0x03;

// Command codes.
enum Command : std::uint8_t {
    CmdStartInstallation = 0x00,
    CmdState = 0x01,
    CmdVersion = 0x02,
    CmdDeviceName = 0x03,
    CmdReadMemory = 0x04,
    CmdWriteMemory = 0x05,
    CmdMemoryOperation = 0x06,
    CmdInputs = 0x14,
    CmdActualSpeed = 0x28,
    CmdPanelCode = 0x32,
    CmdPrintQuality = 0x33,
    CmdReadTime = 0x3C,
    CmdReadDate = 0x3D,
    CmdSetTime = 0x46,
    CmdSetDate = 0x47,
};
inline constexpr std::uint8_t kOpFormat = 13;
inline constexpr std::uint8_t kOpWriteByte = 14;

// Base address of print-text slot n (a number above 7 means slot 0).
inline constexpr int slotAddress(int n)
{
    return kFirstSlot + (n >= 0 && n < kSlotCount ? n : 0) * kSlotSize;
}

// The memory of a freshly formatted controller: every byte 0xFF (all slot
// checksums read 0xFFFF, that is empty).
QByteArray formattedMemory();

// Exchanges the two values of the pair in `bytes` (all other values pass).
QByteArray exchangeBytes(QByteArray bytes, std::uint8_t a, std::uint8_t b);

struct Faults {
    int dropEvery = 0;       // leave every Nth reply unsent (request still carried out)
    int corruptCrcEvery = 0; // every Nth reply with a wrong CRC low byte
    int wrongEchoEvery = 0;  // every Nth reply echoes another command code
    int garbageEvery = 0;    // every Nth reply preceded by `garbage`
    QByteArray garbage = QByteArray(1, char(0xFF));
    int delayMs = 0;            // every reply written this much later
    bool stayBusy = false;      // flash busy reported all the time
    int badCell = -1;           // reads of this address (0..0xFFFF) come back wrong; -1 none
    bool installRefuse = false; // installations are refused even for a correct image
};

struct Settings {
    int startupMs = 500;  // state 1 ('starting up') before state 3
    int pcDelayPolls = 2; // read-state polls before a requested state 5 shows
    int flashBusyMs = 5;  // flash busy after each memory write
    int installMs = 3000; // silence after start installation
    std::uint8_t formatConfirmation = kDefaultFormatConfirmation;
    std::uint8_t exchangeA = kDefaultExchangeA;
    std::uint8_t exchangeB = kDefaultExchangeB;
    // Writes (memory, one byte, time, date) that arrive outside state 5 are
    // counted and not carried out.
    bool strict = false;
    // Writes are answered but not carried out (a write-protected controller).
    bool writeProtect = false;
};

// One request as the request log keeps it.
struct LoggedRequest {
    std::uint8_t command = 0;
    QByteArray data;
    int state = 0;       // the printer state when it arrived
    bool applied = true; // false for a write that strict mode or write protection refused
};

struct Response {
    QByteArray bytes; // wire bytes to write
    int delayMs = 0;  // wait this long before writing them
};

struct Statistics {
    std::map<std::uint8_t, quint64> requests; // per command code
    quint64 stateSets = 0;
    std::array<quint64, kSlotCount> slotBytesWritten{};
    std::array<quint64, kSlotCount> slotWriteRequests{};
    quint64 otherBytesWritten = 0; // memory writes outside the slots
    quint64 writeRequests = 0;     // write memory and write one byte
    quint64 writesWhileBusy = 0;   // arrived while flash busy was reported
    quint64 writesOutsidePc = 0;   // arrived while the state was not 5
    quint64 malformed = 0;         // known command with unfitting data
    quint64 unknown = 0;           // unknown command code
    quint64 badFrames = 0;         // request frames with a wrong CRC, length or end
    quint64 skippedBytes = 0;      // bytes outside any frame
    quint64 ignoredSilent = 0;     // requests that came while not answering
    quint64 dropped = 0, corrupted = 0, wrongEchoes = 0, garbageSent = 0, delayed = 0;
    quint64 formats = 0, formatsRefused = 0, installs = 0, installsFailed = 0;
    quint64 wrongWeekdays = 0; // set-date requests whose weekday does not fit the date
    quint64 repliesSent = 0;
};

class PrinterSimulator {
public:
    using MonotonicClock = std::function<qint64()>; // milliseconds
    using WallClock = std::function<QDateTime()>;   // the PC's local time

    PrinterSimulator();
    explicit PrinterSimulator(const Profile &profile, const Settings &settings = {});

    // Replaces the clocks (tests). Call before the first request.
    void setClocks(MonotonicClock monotonic, WallClock wall);

    // Takes bytes from the host; returns the replies, in order.
    std::vector<Response> feed(const QByteArray &bytes);
    // One request frame (control, command, data), as if it came whole.
    std::vector<Response> handleFrame(const Frame &frame);

    // Memory.
    QByteArray memory() const;
    QByteArray readMemory(int address, int count) const; // wraps at 64 KiB
    void writeMemory(int address, const QByteArray &bytes);
    bool loadMemory(const QByteArray &image); // false unless exactly 64 KiB
    void format();
    QByteArray slot(int n) const;
    quint64 memoryRevision() const; // changes with every memory change

    // Identity.
    void setProfile(const Profile &profile);
    void setIdentity(const Identity &identity);
    Identity identity() const;

    // States. setState forces a state (1..12, or any byte); startDateUpdate
    // puts the printer into state 2 for `ms`, then back to the state before.
    int state() const;
    void setState(int state);
    void startDateUpdate(int ms);
    bool flashBusy() const;

    // Clock: the printer's time runs as the PC's local time plus an offset.
    void setClockOffsetSeconds(qint64 seconds);
    qint64 clockOffsetSeconds() const;
    QDateTime printerTime() const;

    // Inputs 0..3, actual speed (mm/s), print quality code, operator panel
    // code, the two diagnostic bytes of the state reply.
    void setInputs(std::array<std::uint8_t, 4> inputs);
    void setActualSpeed(int mmPerSecond);
    void setPrintQuality(int code);
    void setPanelCode(int code);
    void setDiagnostics(std::uint8_t sfcf, std::uint8_t sfst);

    // Hardware generation byte of newer firmware's device name (operator
    // panel kind: 0 none, 1 switch panel, 2 Pultor, 3 Pultor with buzzer).
    void setGeneration(int generation);

    // Settings a printer at work would hold: "configured" (direction -->,
    // internal clock at 120 mm/s, infeed positive with filter 30, belt
    // delay 500 ms, quality 0, inputs and belt speed). False for an unknown name.
    bool applyPreset(const QString &name);
    static QStringList presetNames();

    // The request log: every request handled since the last clear (at most
    // kRequestLogLimit, the oldest dropped first).
    static constexpr int kRequestLogLimit = 20000;
    std::vector<LoggedRequest> requestLog() const;
    QJsonArray requestLogJson() const;
    void clearRequestLog();

    Faults faults() const;
    void setFaults(const Faults &faults);
    void clearFaults();
    // Stops answering for `ms` (a pulled cable): requests are ignored; 0 ends
    // it. With `afterRequests` > 0 that many further requests are still
    // answered first (a cable pulled in the middle of a transfer).
    void silence(int ms, int afterRequests = 0);

    Settings settings() const;
    void setSettings(const Settings &settings);

    Statistics statistics() const;
    void resetStatistics();

    // The control channel: one command line in, one JSON object out
    // ({"ok":true,...} or {"ok":false,"error":"..."}). See sim/README.md.
    QJsonObject control(const QString &line);
    static QString controlHelp();
    QJsonObject statisticsJson() const;
    QJsonObject statusJson() const;
    // Slot n decoded: the three checksums as stored and whether each fits the
    // slot's content, parameters, date settings and glyph addresses.
    QJsonObject slotJson(int n) const;

    // Optional trace of every request and reply (hex), for demonstrations.
    void setTrace(std::function<void(const QString &)> trace);

private:
    struct Reply {
        std::uint8_t control;
        QByteArray data;
    };
    qint64 nowMs() const;
    void advance(qint64 now);
    std::optional<Reply> handle(const Frame &frame, qint64 now);
    Reply explicitReply(QByteArray data) const;
    Reply emptyReply() const;
    Reply stateReply(qint64 now) const;
    bool busyAt(qint64 now) const;
    void noteWrite(int address, int count, qint64 now);
    void writeLocked(int address, const QByteArray &bytes);
    void finishInstallation();
    void setProfileLocked(const Profile &profile);
    bool writeRefused();

    mutable std::recursive_mutex m_mutex;
    MonotonicClock m_monotonic;
    WallClock m_wall;

    std::array<std::uint8_t, kMemorySize> m_mem{};
    quint64 m_revision = 0;
    Identity m_identity;
    Profile m_profile;
    Settings m_settings;
    Faults m_faults;
    Statistics m_stats;
    FrameReader m_reader;

    int m_state = link::stateCode(link::PrinterState::StartingUp);
    bool m_booting = true; // state 1 until the start-up time has passed
    qint64 m_bootMs = 0;
    int m_pendingState = 0; // requested state 5 not yet shown
    int m_pendingPolls = 0;
    int m_stateBeforeDateUpdate = link::stateCode(link::PrinterState::Stop);
    qint64 m_dateUpdateEndMs = -1;
    qint64 m_busyUntilMs = 0;
    qint64 m_silentUntilMs = 0;
    int m_silenceCountdown = -1; // requests still answered before an armed silence
    int m_silenceArmedMs = 0;
    qint64 m_installEndMs = -1;
    QString m_lastInstall;
    std::uint8_t m_hostFlags = 0;
    // Whether the boot loader region and the loader region were written
    // since the last format.
    bool m_bootLoaderWritten = false;
    bool m_loaderWritten = false;

    qint64 m_clockOffset = 0;
    std::array<std::uint8_t, 4> m_inputs{};
    int m_actualSpeed = 0;
    int m_quality = 0;
    int m_panel = 0;
    std::uint8_t m_sfcf = 0;
    std::uint8_t m_sfst = 0;

    quint64 m_replyCount = 0;
    quint64 m_badFramesBase = 0;
    quint64 m_skippedBase = 0;
    std::function<void(const QString &)> m_trace;
    std::vector<LoggedRequest> m_log;
    bool m_lastRefused = false;
};

} // namespace tamrix::sim
