#pragma once
// The exit codes of tamrixctl: one table for all verbs. 0, 1 and 2 mean the
// same for every verb; from 3 on a code means what its verb family makes of
// it (the numbers stay as scripts know them). `tamrixctl --help` prints the
// table, and every verb's help lists the codes it can answer.
#include <QString>

namespace tamrix {
class PrintTextFileError;
}

namespace tamrixctl {

// All verbs.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // the reason is on stderr
inline constexpr int kExitUsage = 2;

// Verbs that read a print-text or group file: info, check, compose, render,
// preview (report answers 3 for all of these).
inline constexpr int kExitCannotRead = 3;
inline constexpr int kExitVersion = 4;   // a print-text file of a newer version
inline constexpr int kExitMalformed = 5; // a malformed file or an invalid description
inline constexpr int kExitChecksum = 6;  // a print-text file with a wrong checksum
inline constexpr int kExitTooLarge = 7;  // preview: the picture would be too large

// report.
inline constexpr int kReportExitCannotRead = 3; // the group or one of its print texts cannot be read
inline constexpr int kReportExitNotWritten = 4; // the report cannot be drawn or written

// import.
inline constexpr int kExitWouldOverwrite = 3;

// lang: the loader's results -1 .. -4.
inline constexpr int kExitLangMissing = 3;
inline constexpr int kExitLangNotCompatible = 4;
inline constexpr int kExitLangCheckValue = 5;
inline constexpr int kExitLangOther = 6;

// Verbs that talk to the printer: send, fetch, settings, set, console, firmware.
inline constexpr int kExitDateDiffers = 3;     // send, fetch
inline constexpr int kExitConsoleNeedsYes = 3; // console: a guarded command without --yes
inline constexpr int kExitOffsetUnsupported = 4;
inline constexpr int kExitChangeModeUnsupported = 5;
inline constexpr int kExitDateUpdate = 6; // the printer is busy updating its date
inline constexpr int kExitNoPrinter = 7;  // no printer found, or the port cannot be opened
inline constexpr int kExitFile = 8;
inline constexpr int kExitVerify = 9;
inline constexpr int kExitPrinterNotReady = 10;

// The code for a print-text or group file that does not load.
int exitCodeFor(const tamrix::PrintTextFileError &e);

// The table of all codes, as `tamrixctl --help` prints it.
QString exitCodeTable();

} // namespace tamrixctl
