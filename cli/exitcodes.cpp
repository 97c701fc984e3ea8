#include "exitcodes.h"

#include "model/printtextfile.h"

namespace tamrixctl {

namespace {

struct ExitCodeRow {
    int code;
    const char *verbs;
    const char *meaning;
};

constexpr ExitCodeRow kExitCodeRows[] = {
    {kExitOk, "all verbs", "success"},
    {kExitFailure, "all verbs", "failure; the reason is on stderr"},
    {kExitUsage, "all verbs", "usage error"},
    {kExitCannotRead, "info check compose render preview report", "the input file cannot be read"},
    {kExitWouldOverwrite, "import", "a file would be overwritten; nothing was written"},
    {kExitLangMissing, "lang", "the language file does not exist"},
    {kExitDateDiffers, "send fetch", "the printer's date differs from the computer's"},
    {kExitConsoleNeedsYes, "console", "a guarded command without --yes; nothing was sent"},
    {kExitVersion, "info check compose render preview", "a print-text file of a newer version"},
    {kReportExitNotWritten, "report", "the report cannot be drawn or written"},
    {kExitLangNotCompatible, "lang", "the file is not a language file of this program"},
    {kExitOffsetUnsupported, "send", "the printer dates only -28..+28 days"},
    {kExitMalformed, "info check compose render preview", "a malformed file or an invalid description"},
    {kExitLangCheckValue, "lang", "the check value is wrong"},
    {kExitChangeModeUnsupported, "send", "the printer does not support the date change mode"},
    {kExitChecksum, "info check compose render preview", "a print-text file with a wrong checksum"},
    {kExitLangOther, "lang", "the file is too short, too large or unreadable"},
    {kExitDateUpdate, "send fetch set", "the printer is busy updating its date; nothing was done"},
    {kExitTooLarge, "preview", "the picture would be too large at this scale"},
    {kExitNoPrinter, "send fetch settings set console firmware", "no printer found, or the port cannot be opened"},
    {kExitFile, "send fetch", "a file cannot be read or written, or the print text cannot be sent"},
    {kExitVerify, "send", "--verify: a slot read back differs from what was sent"},
    {kExitPrinterNotReady, "send fetch", "the printer is starting up or shows an error"},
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
    case Kind::CannotWrite: break;
    }
    return kExitFailure;
}

QString exitCodeTable()
{
    QString text = QStringLiteral("Exit codes (from 3 on, a code means what its verbs make of it;\n"
                                  "'tamrixctl help VERB' lists a verb's own codes):\n");
    for (const ExitCodeRow &row : kExitCodeRows)
        text += QStringLiteral("  %1  %2  %3\n")
                    .arg(row.code, 2)
                    .arg(QString::fromLatin1(row.verbs), -42)
                    .arg(QString::fromLatin1(row.meaning));
    return text;
}

} // namespace tamrixctl
