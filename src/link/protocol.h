#pragma once
// Constants of the printer link: frame layout, control byte bits, result
// codes, command codes and the fixed values that the link chooses itself.
// Both sides of the link (the application and the simulated printer) take
// them from here.
#include <cstdint>

namespace tamrix::link {

// --- Frame -----------------------------------------------------------------
inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;
inline constexpr int kMaxData = 23;       // data bytes in one frame
inline constexpr int kMaxFrameBytes = 30; // wire bytes of a frame with 23 data bytes
inline constexpr int kMaxWriteData = 21;  // data bytes of one write-memory request

// Control byte: bits 7..6 length mode, 0x20 sent by the printer, 0x10 sent
// by the PC, 0x01 unit address 1.
inline constexpr std::uint8_t kLengthModeMask = 0xC0;
inline constexpr std::uint8_t kLengthNone = 0x00;
inline constexpr std::uint8_t kLengthOne = 0x40;
inline constexpr std::uint8_t kLengthFour = 0x80;
inline constexpr std::uint8_t kLengthExplicit = 0xC0;
inline constexpr std::uint8_t kFromPrinter = 0x20;
inline constexpr std::uint8_t kFromPc = 0x10;
inline constexpr std::uint8_t kUnitAddress = 0x01;
inline constexpr std::uint8_t kRequestControl = kLengthExplicit | kFromPc | kUnitAddress; // 0xD1
inline constexpr std::uint8_t kReplyBits = kFromPrinter | kUnitAddress;                   // 0x21

inline constexpr int kBaudRate = 19200;
inline constexpr int kByteTimeoutMs = 100; // per received byte; the first byte waits n + 100
inline constexpr int kWriteTimeoutMs = 100;

// --- Transaction results and link quality ------------------------------------
inline constexpr int kResultOk = 0;
inline constexpr int kResultFailed = 1;
inline constexpr int kResultNoPort = 2;
inline constexpr int kResultBusy = 150; // printer kept its flash busy

// Internal codes of a transaction before they collapse into the result.
inline constexpr int kInternalOk = 0;
inline constexpr int kInternalNoPort = 200;
inline constexpr int kInternalSendFailed = 55;
inline constexpr int kInternalReceiveFailed = 66;
inline constexpr int kInternalWrongEcho = 100;

inline constexpr int kLinkQualityMax = 30;

// Send errors.
inline constexpr int kSendBadControl = -1;
inline constexpr int kSendBadLength = -2;
inline constexpr int kSendBadMode = -3;
inline constexpr int kSendShortWrite = -4;

// Receive errors, in the order reception tests them.
inline constexpr int kRecvNoStart = -1;
inline constexpr int kRecvNoControl = -2;
inline constexpr int kRecvBadControl = -3;
inline constexpr int kRecvNoCommand = -4;
inline constexpr int kRecvBadLength = -5;
inline constexpr int kRecvBadMode = -6;
inline constexpr int kRecvNoData = -7;
inline constexpr int kRecvNoCrcLow = -8;
inline constexpr int kRecvNoCrcHigh = -9;
inline constexpr int kRecvNoEnd = -10;
inline constexpr int kRecvWrongStart = -11;
inline constexpr int kRecvWrongCrcLow = -12;
inline constexpr int kRecvWrongCrcHigh = -13;
inline constexpr int kRecvWrongEnd = -14;

// Port configuration errors.
inline constexpr int kConfigBuffers = -1;
inline constexpr int kConfigTimeouts = -2;
inline constexpr int kConfigReadSettings = -3;
inline constexpr int kConfigSetSettings = -4;
inline constexpr int kConfigClearErrors = -5;

// Port classes.
inline constexpr int kPortAbsent = 0;
inline constexpr int kPortSerial = 1;    // device name contains "Serial"
inline constexpr int kPortUsb = 2;       // "VCP"
inline constexpr int kPortBluetooth = 3; // "BthModem"
inline constexpr int kPortOther = 99;
inline constexpr int kMaxPortNumber = 256;

// --- Command codes -----------------------------------------------------------
inline constexpr std::uint8_t kCmdStartInstallation = 0x00;
inline constexpr std::uint8_t kCmdState = 0x01; // read state and set state
inline constexpr std::uint8_t kCmdVersion = 0x02;
inline constexpr std::uint8_t kCmdDeviceName = 0x03;
inline constexpr std::uint8_t kCmdReadMemory = 0x04;
inline constexpr std::uint8_t kCmdWriteMemory = 0x05;
inline constexpr std::uint8_t kCmdMemoryOperation = 0x06;
inline constexpr std::uint8_t kCmdInputs = 0x14;
inline constexpr std::uint8_t kCmdActualSpeed = 0x28;
inline constexpr std::uint8_t kCmdPanelCode = 0x32;
inline constexpr std::uint8_t kCmdPrintQuality = 0x33;
inline constexpr std::uint8_t kCmdClockTime = 0x3C;
inline constexpr std::uint8_t kCmdClockDate = 0x3D;
inline constexpr std::uint8_t kCmdSetTime = 0x46;
inline constexpr std::uint8_t kCmdSetDate = 0x47;

inline constexpr std::uint8_t kStartInstallationData = 0x80;
inline constexpr std::uint8_t kMemOpFormat = 13;
inline constexpr std::uint8_t kMemOpWriteByte = 14;

// The one-byte confirmation value that every format request (memory
// operation 13 at address 0) carries.
inline constexpr std::uint8_t kFormatConfirmation = 0xA5;

// The two byte values that the installer's read-memory and write-memory
// variants exchange in the data (either becomes the other; every other
// value passes unchanged), on the request side for writes and on the reply
// side for reads.
inline constexpr std::uint8_t kInstallerSwapA = 0x02;
inline constexpr std::uint8_t kInstallerSwapB = 0x03;

inline constexpr std::uint8_t installerExchange(std::uint8_t b)
{
    return b == kInstallerSwapA ? kInstallerSwapB : b == kInstallerSwapB ? kInstallerSwapA
                                                                         : b;
}

// --- Wait for an idle printer ------------------------------------------------
inline constexpr int kBusyPolls = 52; // reads of the state before giving up with 150
inline constexpr int kBusyPauseMs = 1;

// --- Printer states ----------------------------------------------------------
// The states by their codes in the state request. A state read from the
// printer stays a plain code (any byte may come, 6..12 are the errors); the
// states the link sets are named.
enum class PrinterState : int {
    StartingUp = 1,
    DateUpdate = 2,
    Stop = 3,
    Printing = 4,
    Pc = 5,
    FirstError = 6, // E53
    LastError = 12, // E21
};
// The code of a state, to compare with a state read.
constexpr int stateCode(PrinterState state)
{
    return static_cast<int>(state);
}
inline constexpr std::uint8_t kFlagPcMode = 0x04; // status flag bit of state 5

// --- Printer memory map ------------------------------------------------------
inline constexpr std::uint16_t kAddrPrintDirection = 0x2011;
inline constexpr std::uint16_t kAddrSpeedSetting = 0x2020;
inline constexpr std::uint16_t kAddrInfeed = 0x2030;
inline constexpr std::uint16_t kAddrInfeedFilter = 0x2033;
inline constexpr std::uint16_t kAddrBeltDelay = 0x2060;
inline constexpr std::uint16_t kAddrFirmwareChecksum = 0xD000;
inline constexpr std::uint16_t kSlotBase = 0x2080;
inline constexpr std::uint16_t kSlotSize = 0x1BD1;
inline constexpr int kSlotCount = 8;

// Offsets inside a print-text slot.
inline constexpr int kSlotParamChecksum = 0;
inline constexpr int kSlotParameters = 2;
inline constexpr int kSlotParametersSize = 11;
inline constexpr int kSlotDateSettings = 13;
inline constexpr int kSlotDateSettingsSize = 12;
inline constexpr int kSlotRasterChecksum = 37;
inline constexpr int kSlotRaster = 39;
inline constexpr int kSlotDigitStrip = 3602;
inline constexpr int kSlotGlyphAddresses = 7095;
inline constexpr int kSlotDigitChecksum = 7119;

// Speed and clock period of older firmware: speed × period = 5 000 000 / 59.
inline constexpr double kSpeedPeriodProduct = 84745.7627118644;

} // namespace tamrix::link
