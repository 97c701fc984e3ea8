/*
 * Holds the meaning of each exit code in an array indexed by the code, and maps a print-text file
 * error to its code. Help and manual page read the meanings through exitCodeMeaning and
 * exitCodeCount, so the array's length decides which codes they list.
 */
#include "exitcodes.h"

#include "model/printtextfile.h"

#include <iterator>

namespace tamrixctl {

namespace {

// Indexed by the code.
constexpr const char *kMeanings[] = {
    "success",
    "failure; the reason is on standard error",
    "usage error",
    "an input file is missing or cannot be read (for a group: the group file or one of its eight print texts)",
    "a file of a newer version than this program reads",
    "a malformed file or an invalid description",
    "a file whose checksum or check value is wrong",
    "a file exists and would be replaced; nothing was written (--force replaces it)",
    "an output cannot be drawn or written; nothing was written",
    "no printer found, or the port cannot be opened or is in use (the system's reason is on standard error)",
    "the printer is busy updating its date, starting up or shows an error; nothing was done",
    "the printer's date and time differ from the computer's",
    "the print text cannot be sent to this printer as it is; nothing was sent",
    "a slot read back differs from what was sent, or cannot be read back",
    "a console command that changes the printer, without --yes; nothing was sent",
    "the picture would be too large at this scale",
};

} // namespace

int exitCodeFor(const tamrix::PrintTextFileError &e)
{
    using Kind = tamrix::PrintTextFileError::Kind;
    switch (e.kind()) {
    case Kind::CannotRead: return kExitCannotRead;
    case Kind::UnsupportedVersion: return kExitVersion;
    case Kind::Malformed: return kExitMalformed;
    case Kind::ChecksumMismatch: return kExitChecksum;
    case Kind::CannotWrite: return kExitCannotWrite;
    }
    // A kind without a case falls back to the general failure, 1.
    return kExitFailure;
}

QString exitCodeMeaning(int code)
{
    // A negative code, or 16 and above, gives an empty string instead of reading past the array.
    if (code < 0 || code >= exitCodeCount())
        return {};
    return QString::fromLatin1(kMeanings[code]);
}

int exitCodeCount()
{
    // std::size gives the element count, 16, at compile time.
    return static_cast<int>(std::size(kMeanings));
}

} // namespace tamrixctl
