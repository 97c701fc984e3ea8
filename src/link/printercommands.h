#pragma once
// The printer's command set: one routine per request, each one transaction
// of the serial link (or two, for the paired reads), returning the
// transaction result (0 success, 1 failed, 2 no port; 150 when the printer
// kept its flash busy; 23 or 21 for a refused count) and passing decoded
// values out through optional outputs (null outputs are skipped). Outputs
// are written only after success.
//
// Routines that read or change the printer's memory or state first wait for
// an idle printer: they read the state until the flash is no longer busy,
// pausing 1 ms between reads, and give up with 150 after the 52nd busy read.
//
// Each instance keeps the status cache (state, status flags, flash busy and
// the two diagnostic bytes) written by every read-state and set-state
// request. Routines of one instance must not run on two threads at once.
#include "link/linkclock.h"
#include "link/protocol.h"
#include "link/seriallink.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <span>

namespace tamrix::link {

struct StatusCache {
    int state = 0;                // last state value; 0 after a failed read
    std::uint8_t flags = 0;       // sent back with every read-state and set-state request
    int flashBusy = 0;            // 1 while the printer writes its own memory
    std::uint8_t diagnostic1 = 0; // "SFCF"
    std::uint8_t diagnostic2 = 0; // "SFST"
};

// Decoded version text.
struct VersionNumbers {
    int supplyVoltage = 24; // first number: print head supply in volts
    int second = 0;
};
VersionNumbers decodeVersionText(const QByteArray &text);
// True for a text that identifies the controller board ("Drava " or "Drava++").
bool isControllerVersion(const QByteArray &text);

// Decoded device name.
struct DeviceInfo {
    QByteArray text;
    int deviceType = 4;
    int generation = 0;    // hardware generation
    int maxDayOffset = 28; // 125 with the long date range
};
// `data` holds the reply data: the NUL-terminated text, then, for newer
// firmware, three bytes.
DeviceInfo decodeDeviceName(std::span<const std::uint8_t> data);

// Speed in mm/s from the clock period of older firmware; 0xFFFF for period 0.
int speedFromPeriod(unsigned period);
// Clock period for a speed in mm/s (0 counts as 1), at most 65535.
int periodFromSpeed(int speed);

// Base address of print-text slot n (a number outside 0..7 means slot 0).
std::uint16_t slotAddress(int slot);

// Print parameters as stored in a slot, lengths in printer columns.
struct SlotParameters {
    int copies = 1;
    int length = 0;
    int lead = 0;
    int trail = 0;
    int gap = 0;
    int orientation = 0;
};
std::array<std::uint8_t, kSlotParametersSize> encodeSlotParameters(const SlotParameters &p);
SlotParameters decodeSlotParameters(std::span<const std::uint8_t, kSlotParametersSize> d);

struct SlotDateSettings {
    std::uint8_t format = 0;
    std::uint8_t changeMode = 0;
    std::int8_t dayOffset = 0;
    std::array<std::uint8_t, 7> nozzleMask{};
    std::uint16_t columnAddress = 0;
};

struct PrinterClock {
    int hour = 0, minute = 0, second = 0;
    int year = 2000, month = 0, weekday = 0, day = 0; // weekday 1 = Sunday … 7 = Saturday
};

class PrinterCommands {
public:
    explicit PrinterCommands(SerialLink &link, LinkClock *clock = nullptr);

    // The command set of the process, on SerialLink::process().
    static PrinterCommands &process();

    SerialLink &link() { return m_link; }
    const StatusCache &statusCache() const { return m_cache; }

    // --- State ---------------------------------------------------------------
    // `third` is always 0.
    int readState(int *state = nullptr, int *flashBusy = nullptr, int *third = nullptr);
    int setState(PrinterState state);
    // Console variant: reads the state, then hands out flash busy and the
    // two diagnostic bytes of the status cache.
    int readStatusDiagnostics(int *flashBusy, int *diagnostic1, int *diagnostic2);
    // Tells the controller to install the firmware written to it.
    int startInstallation();
    // Polls the state until the flash is idle; 0, a failed read's result, or 150.
    int waitIdle();

    // --- Identity ------------------------------------------------------------
    int readVersion(QByteArray *text = nullptr, int *supplyVoltage = nullptr, int *second = nullptr);
    int readDeviceName(DeviceInfo *info = nullptr);

    // --- Memory --------------------------------------------------------------
    // Reads `count` (1..23) bytes; more than 23 return 23 without sending.
    int readMemory(std::uint16_t address, int count, QByteArray *out = nullptr);
    // Writes 1..21 bytes; more than 21 return 21 without sending.
    int writeMemory(std::uint16_t address, std::span<const std::uint8_t> bytes);
    // Installer variants: the bytes kInstallerSwapA and kInstallerSwapB are
    // exchanged in the data written and in the data read.
    int readMemoryExchanged(std::uint16_t address, int count, QByteArray *out = nullptr);
    int writeMemoryExchanged(std::uint16_t address, std::span<const std::uint8_t> bytes);
    int memoryOperation(std::uint16_t address, std::uint8_t value, std::uint8_t operation);
    // Erases the printer's data memory (memory operation 13 with the
    // confirmation value).
    int formatMemory();
    // Writes one byte through memory operation 14.
    int writeMemoryByte(std::uint16_t address, std::uint8_t value);

    // --- Inputs, speed, quality, clock ---------------------------------------
    int readInputs(std::array<std::uint8_t, 4> *inputs);
    int readActualSpeed(int *speed);
    int readPrintQuality(int *qualityCode, int *panelCode);
    int readClock(PrinterClock *clock);
    int setTime(int hour, int minute, int second);
    int setDate(int year, int month, int weekday, int day);

    // --- Fixed-address settings ----------------------------------------------
    int readPrintDirection(int *direction);
    int setPrintDirection(int direction);
    int readSpeedSetting(int *clockSource, int *speed);
    int setClockSourceAndSpeed(int clockSource, int speed);
    int readInfeedSetting(int *mode, int *filterStrength);
    int setInfeedDetection(int mode);
    int setInfeedFilter(int strength);
    int readBeltDelay(int *delayMs);
    int setBeltDelay(int delayMs);
    int writeFirmwareChecksum(std::uint16_t checksum);

    // --- Print-text slots ----------------------------------------------------
    int readParameterChecksum(int slot, std::uint16_t *checksum);
    int writeParameterChecksum(int slot, std::uint16_t checksum);
    int readParameters(int slot, SlotParameters *params);
    int writeParameters(int slot, const SlotParameters &params);
    int readDateSettings(int slot, SlotDateSettings *settings);
    int writeDateSettings(int slot, const SlotDateSettings &settings);
    int readRasterChecksum(int slot, std::uint16_t *checksum);
    int writeRasterChecksum(int slot, std::uint16_t checksum);
    int readRasterBytes(int slot, int offset, QByteArray *bytes); // 23 bytes
    int writeGlyphAddress(int slot, int glyph, std::uint16_t address);
    int readDigitStripChecksum(int slot, std::uint16_t *checksum);
    int writeDigitStripChecksum(int slot, std::uint16_t checksum);

private:
    int transact(Frame &request, Frame &reply) { return m_link.transact(request, reply); }
    int readWord(std::uint16_t address, std::uint16_t *value);
    int writeWord(std::uint16_t address, std::uint16_t value);
    int readInto(std::uint16_t address, int count, std::uint8_t *out, bool exchanged);
    int writeFrom(std::uint16_t address, std::span<const std::uint8_t> bytes, bool exchanged);

    SerialLink &m_link;
    LinkClock *m_clock;
    StatusCache m_cache;
};

} // namespace tamrix::link
