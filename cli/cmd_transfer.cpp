// Verbs that move print texts between files and the printer's slots:
// send (download) and fetch (upload).
#include "command.h"
#include "englishtexts.h"
#include "journalsession.h"
#include "output.h"
#include "printerconnection.h"
#include "printerfinder.h"
#include "progressbar.h"
#include "recovery.h"

#include "link/commandtransferprinter.h"
#include "link/printercommands.h"
#include "link/printtransfer.h"
#include "link/printerstate.h"
#include "link/printtransferrender.h"
#include "link/protocol.h"
#include "link/slotverifier.h"
#include "link/transfercheck.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>

#include <array>

namespace tamrixctl {
namespace {

using namespace tamrix;

constexpr int kTickMs = 10; // pause after a tick that waits, as the printer frame's timers

// Ticks a machine to its end; a tick that had to wait or failed is followed
// by the pause of one timer period.
template <class Machine, class Label>
int drive(Machine &machine, ProgressBar &progress, int maximum, Label label)
{
    // tick returns 1 while the machine still runs; any other value is its result and is returned.
    // The bar is updated after each tick and once more after the end, so it shows the final
    // position before finish.
    int r;
    while ((r = machine.tick()) == 1) {
        progress.update(label(), machine.progress(), maximum);
        // Only a tick that did not advance is followed by the pause, so a machine that moves on
        // every tick runs without waiting.
        if (!machine.advancedOnLastTick())
            QThread::msleep(kTickMs);
    }
    progress.update(label(), machine.progress(), maximum);
    progress.finish();
    return r;
}

// The transfer guard: nothing is done while the printer updates its date,
// starts up or shows an error; the user hears why at once instead of after
// the transfer's polls give up.
int guard(link::PrinterCommands &commands)
{
    int state = 0;
    // A state that cannot be read lets the transfer go ahead with 0.
    if (commands.readState(&state) != 0)
        return 0; // the transfer's own retries deal with a link that stutters
    // The transfer is stopped with kExitNotReady only for a state that was read and is the date
    // update, start-up, or a state with an error code.
    if (state == link::stateCode(link::PrinterState::DateUpdate) || state == link::stateCode(link::PrinterState::StartingUp)
        || !link::stateErrorCode(state).isEmpty()) {
        verbError(QStringLiteral("the printer is %1; nothing was done").arg(stateText(state)));
        return kExitNotReady;
    }
    return 0;
}

int exitCodeForDownload(int result)
{
    // The three refusals share kExitNotSendable. Everything else other than done and date-differs,
    // including failed and gave-up, becomes kExitFailure.
    switch (result) {
    case kDownloadDone: return kExitOk;
    case kDownloadDateDiffers: return kExitDateDiffers;
    case kDownloadOffsetUnsupported:
    case kDownloadChangeModeUnsupported:
    case kDownloadRefused: return kExitNotSendable;
    default: return kExitFailure;
    }
}

bool retryable(int result)
{
    // Only failed and gave-up start another attempt. Every other result ends the attempt loop at
    // once.
    return result == kDownloadFailed || result == kDownloadGaveUp; // the same values for uploads
}

int parseSlot(const std::optional<QString> &text)
{
    bool ok = false;
    // A missing --slot leaves ok false, so it gets the same error as a bad number such as "9" or
    // "x".
    const int n = text ? text->toInt(&ok) : 0;
    if (!ok || n < 1 || n > 8)
        throw UsageError{QStringLiteral("--slot takes a number 1 ... 8")};
    return n;
}

int parseRetries(const Args &args)
{
    const auto text = args.option(QStringLiteral("--retry"));
    // No --retry means 0 retries, that is, a single attempt.
    if (!text)
        return 0;
    bool ok = false;
    const int n = text->toInt(&ok);
    if (!ok || n < 0)
        throw UsageError{QStringLiteral("--retry takes a number 0 or more")};
    return n;
}

bool isGroupPath(const QString &path)
{
    // The check ignores case, so "A.TMG" is a group. Any other name, including "-", is treated as
    // a single print-text file.
    return path.endsWith(QLatin1String(".tmg"), Qt::CaseInsensitive);
}

int fileError(const QString &path, const PrintTextFileError &e)
{
    // Reports the error for this path, then maps the same error to its exit code.
    verbError(e.message(path));
    return exitCodeFor(e);
}

// What a transfer did to each slot, for --json.
struct SlotReport {
    int slot = 0;
    QString outcome; // "written", "unchanged", "failed", "skipped"
    qint64 bytes = 0;
    // Wall-clock time spent on this slot in the attempt, in seconds.
    double seconds = 0;
    // Empty means the slot was not checked, which JSON shows as null.
    std::optional<bool> verified;
    QString content; // after a failed send: new, old, empty or unknown
};

// Builds the --json report. Seconds are rounded to milliseconds, e.g. 1.23456 becomes 1.235.
// content is added only when set, and stateLeft only when a recovery ran, with 0 shown as null.
QJsonObject reportJson(const QString &file, const QString &result, const QString &message,
                       const std::vector<SlotReport> &slotReports, const std::optional<RecoveryReport> &recovery = {})
{
    QJsonArray list;
    for (const SlotReport &r : slotReports) {
        QJsonObject o{{QStringLiteral("slot"), r.slot},
                      {QStringLiteral("outcome"), r.outcome},
                      {QStringLiteral("bytes"), r.bytes},
                      {QStringLiteral("seconds"), qRound(r.seconds * 1000) / 1000.0},
                      {QStringLiteral("verified"), r.verified ? QJsonValue(*r.verified) : QJsonValue()}};
        if (!r.content.isEmpty())
            o.insert(QStringLiteral("content"), r.content);
        list.append(o);
    }
    QJsonObject o{{QStringLiteral("file"), file},
                  {QStringLiteral("result"), result},
                  {QStringLiteral("message"), message},
                  {QStringLiteral("slots"), list}};
    if (recovery)
        o.insert(QStringLiteral("stateLeft"), recovery->stateLeft ? QJsonValue(recovery->stateLeft) : QJsonValue());
    return o;
}

// After a transfer failed with the printer asked for 'PC': it is put back
// into the state it was found in, the slots written are looked at, and the
// reports and the journal say what was left.
RecoveryReport recoverAfterFailure(CommandTransferPrinter &printer, int found, const QList<SlotExpectation> &survey,
                                   std::vector<SlotReport> &reports, JournalSession &journal)
{
    // recoverPrinter gets the survey of what each slot should hold. Each slot class it reports is
    // copied into the report with the same slot number; slots it does not name keep an empty
    // content, which reportJson leaves out.
    const RecoveryReport report = recoverPrinter(printer, found, survey);
    for (const auto &[slot, c] : report.slotClasses)
        for (SlotReport &r : reports)
            if (r.slot == slot)
                r.content = slotClassName(c);
    journal.setLeft(report.stateLeft, journalSlotResults(report));
    return report;
}

// After a transfer that ended well: the state it put back is read back (a
// printer busy with its date update, for one, takes it only afterwards).
void confirmStateAfterSuccess(CommandTransferPrinter &printer, int found, JournalSession &journal)
{
    // Runs without a survey. A state that was not restored only prints a warning; the transfer
    // still counts as done.
    const RecoveryReport report = recoverPrinter(printer, found);
    journal.setLeft(report.stateLeft, {});
    if (!report.restored())
        err(QStringLiteral("warning: %1\n").arg(recoveryText(report)));
}

void pauseBeforeRetry(const QString &why, int attempt, int retries)
{
    // The pause length comes from retryPauseMs(attempt) and is shown in whole seconds, since ms /
    // 1000 truncates.
    const int ms = retryPauseMs(attempt);
    err(QStringLiteral("%1; trying again in %2 s (%3/%4)\n").arg(why).arg(ms / 1000).arg(attempt).arg(retries));
    QThread::msleep(static_cast<unsigned long>(ms));
}

// The bytes of print-text data a download wrote into a slot.
qint64 bytesWritten(const DownloadWrites &w, const SlotImage &image)
{
    // Counts only the parts the download actually wrote. Parameters count the parameter block and
    // the date settings together, and each glyph table entry counts two bytes. A download that
    // wrote nothing gives 0, which runSend reports as "unchanged".
    qint64 bytes = 0;
    if (w.parameters)
        bytes += link::kSlotParametersSize + link::kSlotDateSettingsSize;
    if (w.raster)
        bytes += static_cast<qint64>(image.raster.size());
    if (w.glyphStrip)
        bytes += static_cast<qint64>(image.glyphStrip.size() + image.glyphTable.size() * 2);
    return bytes;
}

// --- send --------------------------------------------------------------------

int runSend(Context &ctx)
{
    // Order: parse the arguments, load the file, refuse what cannot be sent, open the printer,
    // guard, start the journal, run the attempts, recover or confirm the printer's state, verify
    // if asked, then report. Everything up to the guard fails without writing to the printer.
    const Args &args = ctx.args;
    const auto slotText = args.option(QStringLiteral("--slot"));
    const int retries = parseRetries(args);
    const bool verify = args.flag(QStringLiteral("--verify"));
    const bool json = args.flag(QStringLiteral("--json"));
    const SearchOptions search = searchOptions(args);
    const QStringList pos = args.positional();
    if (pos.size() != 1)
        throw UsageError{QStringLiteral("one file expected")};
    const QString path = pos.first();
    const bool group = isGroupPath(path);
    if (group && slotText)
        throw UsageError{QStringLiteral("a group goes into slots 1 ... 8; --slot is for a print-text file")};
    // A group uses every slot 1..8, so slot stays 0 and only a single file needs --slot.
    const int slot = group ? 0 : parseSlot(slotText);

    Group texts;
    try {
        if (group) {
            // 0 means loaded. kGroupNotFound maps to kExitCannotRead; any other nonzero result
            // maps to kExitMalformed.
            const int r = loadWholeGroup(texts, path);
            if (r != 0) {
                verbError(QStringLiteral("%1: %2")
                              .arg(path, r == kGroupNotFound ? QStringLiteral("no such group file")
                                                             : QStringLiteral("not a group file")));
                return r == kGroupNotFound ? kExitCannotRead : kExitMalformed;
            }
        } else if (!loadPrintText(texts.text(1), path)) {
            verbError(QStringLiteral("%1: no such file").arg(path));
            return kExitCannotRead;
        }
    } catch (const PrintTextFileError &e) {
        return fileError(path, e);
    }
    // What cannot be sent is refused before the printer is touched.
    for (int n = 1; n <= (group ? Group::kSize : 1); ++n) {
        if (const TransferRefusal why = transferRefusalOf(texts.text(n)); why.kind != TransferRefusal::Kind::None) {
            const QString where = group ? QStringLiteral("%1 (print text %2)").arg(path).arg(n) : path;
            verbError(QStringLiteral("%1: %2; nothing was sent").arg(where, refusalText(why)));
            return kExitNotSendable;
        }
    }

    // Uses the process-wide commands object from process(), not a local link as the service verbs
    // do.
    link::PrinterCommands &commands = link::PrinterCommands::process();
    if (const int rc = openPrinter(ctx.port(), search, commands))
        return rc;
    if (const int rc = guard(commands))
        return rc;

    QList<int> slotNumbers;
    QList<JournalText> journalTexts;
    // A group lists slots 1..8, each with its member file's name; a single file lists only its
    // slot. Each entry carries the text's checksum.
    for (int n = group ? 1 : slot; n <= (group ? 8 : slot); ++n) {
        slotNumbers << n;
        const PrintText &text = texts.text(group ? n : 1);
        journalTexts << JournalText{n, QFileInfo(group ? groupTextPath(path, n) : path).fileName(), text.checksum()};
    }
    // The journal begins before the first attempt, and its stateFound() is the fallback when no
    // attempt kept a state.
    JournalSession journal(QStringLiteral("send"), slotNumbers, verify);
    journal.setTexts(journalTexts);
    journal.begin(commands);

    CommandTransferPrinter printer(commands);
    ProgressBar progress(ProgressBar::Lines::PerTenth);
    int result = kDownloadFailed;
    std::vector<std::pair<int, SlotImage>> images;
    std::vector<SlotReport> reports;
    int foundState = 0; // the state the first attempt found, restored by every retry
    // Combined with OR over all attempts, so recovery runs if any attempt asked for PC, even when
    // the last one did not.
    bool askedForPc = false;
    QList<SlotExpectation> survey;
    for (int attempt = 0; attempt <= retries; ++attempt) {
        if (attempt > 0)
            pauseBeforeRetry(downloadResultText(result), attempt, retries);
        // Reports are rebuilt on each attempt, so only the last attempt is reported.
        reports.clear();
        QElapsedTimer clock;
        clock.start();
        // restart() makes each slot's seconds cover the time since the previous slot finished, or
        // since the attempt began for the first one.
        auto book = [&](int number, const DownloadWrites &writes, const SlotImage &image) {
            const qint64 bytes = bytesWritten(writes, image);
            reports.push_back({number, bytes ? QStringLiteral("written") : QStringLiteral("unchanged"), bytes,
                               clock.restart() / 1000.0, std::nullopt, {}});
        };
        if (group) {
            GroupDownload download(printer, defaultTransferRenderer());
            images.clear();
            // Each finished text's image is kept for --verify, and its report is booked at the
            // same time.
            download.onTextDone = [&](int number) {
                images.emplace_back(number, download.machine().image());
                book(number, download.machine().writes(), download.machine().image());
            };
            // Passes the first attempt's state, so a retry restores that state and not the PC
            // state a failed attempt may have left. It is 0 on the first attempt.
            download.carryFoundState(foundState);
            download.start(texts);
            result = drive(download, progress, kDownloadProgressEnd,
                           [&] { return QStringLiteral("print text %1/8").arg(download.number()); });
            // Set only once, from the first attempt that keeps a state.
            if (!foundState)
                foundState = download.keptState();
            askedForPc |= download.askedForPc();
            survey = download.expectations();
            // number() is the text that failed, and the texts after it were not reached. A failure
            // at text 3 gives 1 and 2 as booked, 3 as failed, and 4..8 as skipped.
            if (result != kDownloadDone) {
                reports.push_back({download.number(), QStringLiteral("failed"), 0, clock.elapsed() / 1000.0, {}, {}});
                for (int n = download.number() + 1; n <= 8; ++n)
                    reports.push_back({n, QStringLiteral("skipped"), 0, 0, {}, {}});
            }
        } else {
            DownloadMachine download(printer, defaultTransferRenderer());
            download.carryFoundState(foundState);
            download.start(texts.text(1), slot);
            result = drive(download, progress, kDownloadProgressEnd,
                           [&] { return QStringLiteral("print text %1").arg(slot); });
            // Replaced on every attempt, including a failed one; the images are used only after
            // success.
            images = {{slot, download.image()}};
            if (result == kDownloadDone)
                book(slot, download.writes(), download.image());
            else
                reports.push_back({slot, QStringLiteral("failed"), 0, clock.elapsed() / 1000.0, {}, {}});
            if (!foundState)
                foundState = download.keptState();
            askedForPc |= download.askedForPc();
            // The survey tells recovery which slot was written and the checksums that were sent to
            // it.
            survey = {SlotExpectation{slot, download.sentChecksums()}};
        }
        if (!retryable(result))
            break;
    }
    // A success that asked for PC still reads back the state it restored, and only warns if that
    // state differs.
    if (result == kDownloadDone && askedForPc)
        confirmStateAfterSuccess(printer, foundState ? foundState : journal.stateFound(), journal);
    if (result != kDownloadDone) {
        QString message = downloadResultText(result);
        std::optional<RecoveryReport> recovery;
        // Recovery runs only if some attempt asked for PC. Otherwise the printer was not moved
        // from its state, and the message carries no recovery text.
        if (askedForPc) {
            recovery = recoverAfterFailure(printer, foundState ? foundState : journal.stateFound(), survey, reports,
                                           journal);
            message += QStringLiteral("; ") + recoveryText(*recovery);
        }
        journal.finish(downloadJournalResult(result), message);
        if (json)
            printJson(reportJson(path, QStringLiteral("failed"), message, reports, recovery));
        verbError(message);
        return exitCodeForDownload(result);
    }
    if (verify) {
        // Every slot written is read back and compared with what was sent.
        SlotVerifier verifier(printer);
        verifier.start(images);
        const int checked = drive(verifier, progress, verifier.maximum(),
                                  [&] { return QStringLiteral("verifying slot %1").arg(verifier.slot()); });
        // verifier.slot() is where the check stopped. When all passed every report is true;
        // otherwise slots before it are true, it is false, and later ones stay null. A mismatch at
        // slot 4 gives 1..3 true, 4 false, 5..8 null.
        for (SlotReport &r : reports) {
            if (checked == kVerifyDone || r.slot < verifier.slot())
                r.verified = true;
            else if (r.slot == verifier.slot())
                r.verified = false;
        }
        // A mismatch names the differing parts, and any other failure says the slot could not be
        // read back. Both exit with kExitVerify.
        if (checked != kVerifyDone) {
            const QString message =
                checked == kVerifyMismatch
                    ? QStringLiteral("slot %1 on the printer differs from what was sent (%2)")
                          .arg(verifier.slot())
                          .arg(slotPartsText(verifier.differingParts()))
                    : QStringLiteral("slot %1 cannot be read back for the check").arg(verifier.slot());
            journal.finish(QString::fromLatin1(checked == kVerifyMismatch ? kJournalMismatch : kJournalFailed),
                           message);
            if (json)
                printJson(reportJson(path, QStringLiteral("mismatch"), message, reports));
            verbError(message);
            return kExitVerify;
        }
    }
    const QString message = verify ? QStringLiteral("sent and verified") : QStringLiteral("sent");
    // The journal gets the verify flag, so it records that the slots were checked.
    journal.finish(downloadJournalResult(result), message, verify);
    if (json) {
        printJson(reportJson(path, QStringLiteral("ok"), message, reports));
        return kExitOk;
    }
    // Counts the reports written, e.g. "sent G.tmg into slots 1-8 (3 of 8 written, the others
    // unchanged)".
    int written = 0;
    for (const SlotReport &r : reports)
        written += r.outcome == QLatin1String("written");
    out(QStringLiteral("%1 %2 into %3 (%4 of %5 written, the others unchanged)\n")
            .arg(message, QFileInfo(path).fileName(),
                 group ? QStringLiteral("slots 1-8") : QStringLiteral("slot %1").arg(slot))
            .arg(written)
            .arg(reports.size()));
    return kExitOk;
}

// --- fetch -------------------------------------------------------------------

int runFetch(Context &ctx)
{
    const Args &args = ctx.args;
    const auto slotText = args.option(QStringLiteral("--slot"));
    const auto output = args.option(QStringLiteral("-o"));
    const int retries = parseRetries(args);
    const bool json = args.flag(QStringLiteral("--json"));
    const SearchOptions search = searchOptions(args);
    // fetch takes its file from -o, so any positional argument is an error.
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("unexpected argument %1").arg(args.positional().first())};
    if (!output)
        throw UsageError{QStringLiteral("-o OUT.tmx or -o OUT.tmg is needed")};
    // Only a .tmg output is a group. "-" counts as a single file, so standard output always gets
    // one slot.
    const bool group = isGroupPath(*output);
    if (group && slotText)
        throw UsageError{QStringLiteral("a group takes all eight slots; --slot is for a print-text file")};
    // With -o -, the print-text bytes go to standard output, so JSON there would mix into the
    // file.
    if (isStdout(*output) && json)
        throw UsageError{QStringLiteral("-o - writes the print text to standard output; --json cannot go there too")};
    const int slot = group ? 0 : parseSlot(slotText);
    // Files that are there are replaced only when asked, and a folder that
    // cannot take them is found, before the printer is read for half a minute.
    QStringList outputs{*output};
    // A group's output list holds the group file plus its eight member paths, so --force and the
    // folder check cover every file written.
    if (group)
        for (int n = 1; n <= Group::kSize; ++n)
            outputs << groupTextPath(*output, n);
    // Both file checks run before the printer is opened, so a refusal costs no transfer.
    if (!mayWrite(outputs, args.flag(QStringLiteral("--force"))))
        return kExitExists;
    if (!foldersWritable(outputs))
        return kExitCannotWrite;

    link::PrinterCommands &commands = link::PrinterCommands::process();
    if (const int rc = openPrinter(ctx.port(), search, commands))
        return rc;
    if (const int rc = guard(commands))
        return rc;

    QList<int> slotNumbers;
    for (int n = group ? 1 : slot; n <= (group ? 8 : slot); ++n)
        slotNumbers << n;
    JournalSession journal(QStringLiteral("fetch"), slotNumbers, false);
    journal.begin(commands);

    CommandTransferPrinter printer(commands);
    ProgressBar progress(ProgressBar::Lines::PerTenth);
    int result = kUploadFailed;
    Group texts;
    // One entry per slot. A single fetch uses only contents[0], and the other entries stay
    // default.
    std::array<SlotContents, Group::kSize> contents{};
    std::vector<SlotReport> reports;
    int foundState = 0; // the state the first attempt found, restored by every retry
    bool askedForPc = false;
    for (int attempt = 0; attempt <= retries; ++attempt) {
        if (attempt > 0)
            pauseBeforeRetry(uploadResultText(result), attempt, retries);
        reports.clear();
        QElapsedTimer clock;
        clock.start();
        if (group) {
            GroupUpload upload(printer);
            // index is 0-based, so it is reported as index + 1. The outcome "read" is replaced by
            // written or unchanged once the files are compared.
            upload.onSlotDone = [&](int index, const SlotContents &) {
                reports.push_back({index + 1, QStringLiteral("read"), 0, clock.restart() / 1000.0, {}, {}});
            };
            upload.carryFoundState(foundState);
            upload.start();
            result = drive(upload, progress, kUploadProgressEnd,
                           [&] { return QStringLiteral("slot %1/8").arg(upload.slot() + 1); });
            if (!foundState)
                foundState = upload.keptState();
            askedForPc |= upload.askedForPc();
            // A date warning counts as a successful read. Only after success are the contents
            // taken over; the failure branch reports the slot reached.
            if (result == kUploadDone || result == kUploadDateWarning) {
                contents = upload.contents();
            } else {
                // upload.slot() is 0-based, so the failed slot is slot() + 1 and skipping starts
                // at slot() + 2. A failure at index 2 marks slot 3 failed and 4..8 skipped.
                reports.push_back({upload.slot() + 1, QStringLiteral("failed"), 0, clock.elapsed() / 1000.0, {}, {}});
                for (int n = upload.slot() + 2; n <= 8; ++n)
                    reports.push_back({n, QStringLiteral("skipped"), 0, 0, {}, {}});
            }
        } else {
            UploadMachine upload(printer);
            upload.carryFoundState(foundState);
            // UploadMachine takes a 0-based index, so slot 3 is started as 2.
            upload.start(slot - 1);
            result = drive(upload, progress, kUploadProgressEnd, [&] { return QStringLiteral("slot %1").arg(slot); });
            if (!foundState)
                foundState = upload.keptState();
            askedForPc |= upload.askedForPc();
            const bool read = result == kUploadDone || result == kUploadDateWarning;
            reports.push_back({slot, read ? QStringLiteral("read") : QStringLiteral("failed"), 0, clock.elapsed() / 1000.0, {}, {}});
            if (read)
                contents[0] = upload.contents();
        }
        if (!retryable(result))
            break;
    }
    if ((result == kUploadDone || result == kUploadDateWarning) && askedForPc)
        confirmStateAfterSuccess(printer, foundState ? foundState : journal.stateFound(), journal);
    if (result != kUploadDone && result != kUploadDateWarning) {
        QString message = uploadResultText(result);
        std::optional<RecoveryReport> recovery;
        if (askedForPc) {
            recovery = recoverAfterFailure(printer, foundState ? foundState : journal.stateFound(), {}, reports, journal);
            message += QStringLiteral("; ") + recoveryText(*recovery);
        }
        journal.finish(uploadJournalResult(result), message);
        if (json)
            printJson(reportJson(*output, QStringLiteral("failed"), message, reports, recovery));
        verbError(message);
        return kExitFailure;
    }
    // Turns each read slot into a print text; an empty slot gives an empty print text.
    for (int n = 1; n <= (group ? Group::kSize : 1); ++n)
        applyUpload(texts.text(n), contents[std::size_t(n - 1)]);

    // Each file is compared with what it held: a file that stays as it was
    // is "unchanged".
    auto fileBytes = [](const QString &file) {
        // A missing or unreadable file gives an empty array, so a new file counts as written.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    try {
        // Standard output has one report, since "-" is never a group, and its outcome is always
        // written.
        if (isStdout(*output)) {
            if (!writeOutput(*output, printTextFileBytes(texts.text(1)))) {
                journal.finish(QString::fromLatin1(kJournalFailed), QStringLiteral("cannot write to standard output"));
                return kExitCannotWrite;
            }
            reports[0].outcome = QStringLiteral("written");
            reports[0].bytes = printTextFileBytes(texts.text(1)).size();
        } else {
            // Files are compared before saving. Comparing after saving would make every file
            // "unchanged".
            for (SlotReport &r : reports) {
                const QString file = group ? groupTextPath(*output, r.slot) : *output;
                const QByteArray bytes = printTextFileBytes(texts.text(group ? r.slot : 1));
                r.outcome = fileBytes(file) == bytes ? QStringLiteral("unchanged") : QStringLiteral("written");
                r.bytes = bytes.size();
            }
            if (group)
                saveGroup(texts, *output);
            else
                savePrintText(texts.text(1), *output);
        }
    } catch (const PrintTextFileError &e) {
        // The journal records the file error's reason, and the exit code comes from the same
        // error.
        journal.finish(QString::fromLatin1(kJournalFailed), e.reason());
        return fileError(*output, e);
    }
    QList<JournalText> journalTexts;
    // Journal entries are built after saving, so they carry the output file names and the
    // checksums of the fetched texts.
    for (int n : slotNumbers) {
        const PrintText &text = texts.text(group ? n : 1);
        journalTexts << JournalText{n, QFileInfo(group ? groupTextPath(*output, n) : *output).fileName(),
                                    text.checksum()};
    }
    journal.setTexts(journalTexts);
    const bool dateDiffers = result == kUploadDateWarning;
    const QString message = dateDiffers ? QStringLiteral("fetched; the printer's date and time differ from the computer's")
                                        : QStringLiteral("fetched");
    journal.finish(uploadJournalResult(result), message);
    // With -o - and no --json, no summary is printed, so standard output holds only the print-text
    // file.
    if (json)
        printJson(reportJson(*output, dateDiffers ? QStringLiteral("dateDiffers") : QStringLiteral("ok"), message,
                             reports));
    else if (!isStdout(*output))
        out(QStringLiteral("fetched %1 into %2\n")
                .arg(group ? QStringLiteral("slots 1-8") : QStringLiteral("slot %1").arg(slot), *output));
    // A slot that prints a running date comes back as a picture: sent back
    // as it is, the slot would print that picture and date no more.
    for (int n = 1; n <= (group ? Group::kSize : 1); ++n) {
        const SlotContents &c = contents[std::size_t(n - 1)];
        // Any date settings other than the default mean the slot prints a date. The empty-slot
        // note is given only for a single slot.
        if (!c.empty && !(c.date == DateSettings{}))
            err(QStringLiteral("note: slot %1 prints a date: it comes back as a picture; sent again, this file "
                               "prints that picture and no running date\n")
                    .arg(group ? n : slot));
        else if (c.empty && !group)
            err(QStringLiteral("note: slot %1 is empty\n").arg(slot));
    }
    // The files are already written; the date difference only changes the exit code to
    // kExitDateDiffers.
    if (dateDiffers) {
        verbError(QStringLiteral("the printer's date and time differ from the computer's (the files were written)"));
        return kExitDateDiffers;
    }
    return kExitOk;
}

const QString kSendDescription = QStringLiteral(
    "Sends a print text into slot N (1 ... 8) of the printer, or a whole group into slots 1 ... 8. Parts that "
    "the printer already holds unchanged are not written again. The printer is put into state PC while it is "
    "written and back into its state (printing or stopped) afterwards. After a failure it keeps trying for up to "
    "10 s to put the printer back, then says which slots hold the new print text, the old one or nothing "
    "(empty), and the printer's state; a printer it could not reach is put back at the next contact. --retry "
    "waits 1, 2, 4, then 8 s between attempts, and a retry restores the state found by the first attempt. A "
    "print text the printer "
    "cannot hold (two date objects, a total length beyond its 16-bit column count, date digits wider than 490 "
    "dots) is refused before the printer is touched.\n"
    "\n"
    "With --json it prints {file, result, message, slots}: result is ok, mismatch or failed, and each slot "
    "{slot, outcome, bytes, seconds, verified} with outcome written, unchanged, failed or skipped (not reached "
    "after a failure), the bytes of print-text data written, and verified true, false or null (not checked); "
    "after a failure also stateLeft (the printer's state, null if it did not answer) and each slot's content: "
    "new, old, empty or unknown.\n"
    "\n"
    "Every send is recorded in the transfer journal (see journal).");

const QString kFetchDescription = QStringLiteral(
    "Reads slot N (1 ... 8) of the printer into a print-text file, or all eight slots into a group (OUT.tmg "
    "with OUT_01.tmx ... OUT_08.tmx beside it). A print text read back is one picture with its parameters; an "
    "empty slot gives an empty print text. A slot that prints a date comes back as a picture (a note on stderr "
    "says so). Files that exist (for a group, the group file or any of its print texts) are replaced only with "
    "--force, and then as a whole; this is checked before the printer is read. -o - writes the print-text file "
    "of one slot to standard output.\n"
    "\n"
    "With --json it prints {file, result, message, slots}: result is ok, dateDiffers or failed, and each slot "
    "{slot, outcome, bytes, seconds, verified} with outcome written, unchanged (the file already held it), "
    "failed or skipped, the bytes of its print-text file, and verified null (a fetch checks nothing).\n"
    "\n"
    "Every fetch is recorded in the transfer journal (see journal).");

// Shared by send and fetch, so --retry reads the same in both verbs.
const OptionSpec kRetryOption{QStringLiteral("--retry"), QStringLiteral("N"), QStringLiteral("start a failed transfer again from the beginning, up to N times, after pauses of 1, 2, 4, then 8 s"), ValueKind::Text, {}, {}};
// Exit codes common to both verbs; send adds kExitVerify and fetch adds kExitExists.
const QList<int> kTransferCodes{kExitCannotRead, kExitVersion, kExitMalformed, kExitChecksum,
                                kExitCannotWrite, kExitNoPrinter, kExitNotReady, kExitDateDiffers,
                                kExitNotSendable};

// send takes one .tmx or .tmg operand. --slot is offered as a choice of 1..8, and parseSlot still
// checks it.
const CommandRegistration sendReg{Command{
    QStringLiteral("send"),
    QStringLiteral("send a print text or a group into the printer's slots"),
    {QStringLiteral("FILE.tmx --slot N [--verify] [--json] [--retry N] [--port DEV] [--usb] [--bluetooth] [--timeout SECS]"),
     QStringLiteral("GROUP.tmg [--verify] [--json] [--retry N] [--port DEV] [--usb] [--bluetooth] [--timeout SECS]")},
    kSendDescription,
    QList<OptionSpec>{
        {QStringLiteral("--slot"), QStringLiteral("N"), QStringLiteral("the slot for a print-text file"), ValueKind::Choice, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}, {}},
        {QStringLiteral("--verify"), {}, QStringLiteral("read every slot written back and compare its dots, date settings, parameters and "
                                                        "checksums with what was sent"),
         ValueKind::None,
         {},
         {}},
        {QStringLiteral("--json"), {}, QStringLiteral("print the outcome of every slot as JSON"), ValueKind::None, {}, {}},
        kRetryOption,
    } + printerOptions(),
    {ValueKind::File, {}, {QStringLiteral("tmx"), QStringLiteral("tmg")}},
    kTransferCodes + QList<int>{kExitVerify},
    {},
    runSend}};

// fetch has no positional operand: -o names the output, with .tmx, .tmg or - for standard output.
const CommandRegistration fetchReg{Command{
    QStringLiteral("fetch"),
    QStringLiteral("read the printer's slots into a print text or a group"),
    {QStringLiteral("--slot N -o OUT.tmx [--force] [--json] [--retry N] [--port DEV] [--usb] [--bluetooth] [--timeout SECS]"),
     QStringLiteral("-o OUT.tmg [--force] [--json] [--retry N] [--port DEV] [--usb] [--bluetooth] [--timeout SECS]")},
    kFetchDescription,
    QList<OptionSpec>{
        {QStringLiteral("--slot"), QStringLiteral("N"), QStringLiteral("the slot to read"), ValueKind::Choice, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8")}, {}},
        {QStringLiteral("-o"), QStringLiteral("FILE"), QStringLiteral("the file to write: .tmx, .tmg for the whole group, or - for standard output"), ValueKind::File, {}, {QStringLiteral("tmx"), QStringLiteral("tmg")}},
        forceOption(QStringLiteral("replace files that exist")),
        {QStringLiteral("--json"), {}, QStringLiteral("print the outcome of every slot as JSON"), ValueKind::None, {}, {}},
        kRetryOption,
    } + printerOptions(),
    {},
    kTransferCodes + QList<int>{kExitExists},
    {},
    runFetch}};

} // namespace
} // namespace tamrixctl
