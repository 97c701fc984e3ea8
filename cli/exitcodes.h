#pragma once
// The exit codes of tamrixctl: one table, and one meaning for each code in
// every verb. `tamrixctl --help` and the manual page print the table; every
// verb's help lists the codes it can answer.
#include <QString>

namespace tamrix {
class PrintTextFileError;
}

namespace tamrixctl {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // any other failure; the reason is on stderr
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCannotRead = 3;   // an input file is missing or cannot be read
inline constexpr int kExitVersion = 4;      // a file of a newer version
inline constexpr int kExitMalformed = 5;    // a malformed file or an invalid description
inline constexpr int kExitChecksum = 6;     // a file whose checksum or check value is wrong
inline constexpr int kExitExists = 7;       // a file would be replaced without --force; nothing written
inline constexpr int kExitCannotWrite = 8;  // an output cannot be written or drawn; nothing written
inline constexpr int kExitNoPrinter = 9;    // no printer found, or the port cannot be opened or is in use
inline constexpr int kExitNotReady = 10;    // the printer updates its date, starts up or shows an error
inline constexpr int kExitDateDiffers = 11; // the printer's date differs from the computer's
inline constexpr int kExitNotSendable = 12; // the print text cannot be sent to this printer; nothing sent
inline constexpr int kExitVerify = 13;      // a slot read back differs from what was sent
inline constexpr int kExitNeedsYes = 14;    // a guarded console command without --yes; nothing sent
inline constexpr int kExitTooLarge = 15;    // the picture would be too large at this scale

// The code for a print-text or group file that does not load.
int exitCodeFor(const tamrix::PrintTextFileError &e);

// The meaning of a code, as the tables print it.
QString exitCodeMeaning(int code);
// The codes 0 ... 15.
int exitCodeCount();

} // namespace tamrixctl
