// Verbs that move print texts between files and the printer's slots:
// send (download) and fetch (upload).
#include "command.h"
#include "journalsession.h"
#include "printerconnection.h"
#include "printerfinder.h"
#include "progressbar.h"

#include "link/printercommands.h"
#include "link/printersearch.h"
#include "link/printerstate.h"
#include "link/printtransfer.h"
#include "link/commandtransferprinter.h"
#include "link/printtransferrender.h"
#include "link/seriallink.h"
#include "link/slotverifier.h"
#include "link/transfercheck.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"

#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <unistd.h>

namespace tamrixctl {
namespace {

using namespace tamrix;

constexpr int kTickMs = 10; // pause after a tick that waits, as the printer frame's timers

const QString kTransferCodes = QStringLiteral(
    "Exit codes:\n"
    "  0  transfer finished successfully\n"
    "  1  the transfer failed (after the retries asked for)\n"
    "  2  usage error\n"
    "  3  the printer's date differs from the computer's: send wrote nothing;\n"
    "     fetch wrote the files all the same\n"
    "  4  send: the printer dates only -28..+28 days\n"
    "  5  send: the printer does not support the date change mode\n"
    "  6  the printer is busy updating its date (state 2); nothing was done\n"
    "  7  no printer found, or the port cannot be opened (or is in use)\n"
    "  8  a file cannot be read or written, or send: the print text cannot be\n"
    "     sent (two date objects, a total length beyond the printer's 16-bit\n"
    "     column count, date digits wider than 490 dots); nothing was sent\n"
    "  9  send --verify: a slot read back differs from what was sent, or\n"
    "     could not be read back\n"
    "  10 the printer is starting up or shows an error (its state is named)\n");

const QString kDateUpdateMessage = QString::fromUtf8(
    "Der Drucker ist mit dem 'Datum Update' beschäftigt.\n\nBitte warten Sie, bis dies beendet ist.");

// Ticks a machine to its end; a tick that had to wait or failed is followed
// by the pause of one timer period.
template <class Machine, class Label>
int drive(Machine &machine, ProgressBar &progress, int maximum, Label label)
{
    int r;
    while ((r = machine.tick()) == 1) {
        progress.update(label(), machine.progress(), maximum);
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
    if (commands.readState(&state) != 0)
        return 0; // the transfer's own retries deal with a link that stutters
    if (state == link::stateCode(link::PrinterState::DateUpdate)) {
        err(kDateUpdateMessage + QLatin1Char('\n'));
        return kExitDateUpdate;
    }
    if (state == link::stateCode(link::PrinterState::StartingUp) || !link::stateErrorCode(state).isEmpty()) {
        const link::PrinterStateTexts &texts = link::PrinterStateTexts::defaults();
        const QString code = link::stateErrorCode(state);
        verbError(QStringLiteral("%1%2")
                      .arg(texts.stateText(state), code.isEmpty() ? QString() : QStringLiteral(" - ") + code));
        return kExitPrinterNotReady;
    }
    return 0;
}

int exitCodeForDownload(int result)
{
    switch (result) {
    case kDownloadDone: return kExitOk;
    case kDownloadDateDiffers: return kExitDateDiffers;
    case kDownloadOffsetUnsupported: return kExitOffsetUnsupported;
    case kDownloadChangeModeUnsupported: return kExitChangeModeUnsupported;
    case kDownloadRefused: return kExitFile;
    default: return kExitFailure;
    }
}

bool retryable(int result)
{
    return result == kDownloadFailed || result == kDownloadGaveUp; // the same values for uploads
}

int parseSlot(const std::optional<QString> &text)
{
    bool ok = false;
    const int n = text ? text->toInt(&ok) : 0;
    if (!ok || n < 1 || n > 8)
        throw UsageError{QStringLiteral("--slot takes a number 1 ... 8")};
    return n;
}

int parseRetries(Args &args)
{
    const auto text = args.option(QStringLiteral("--retry"));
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
    return path.endsWith(QLatin1String(".tmg"), Qt::CaseInsensitive);
}

int fileError(const QString &path, const PrintTextFileError &e)
{
    verbError(e.message(path));
    return kExitFile;
}

// --- send --------------------------------------------------------------------

int runSend(Context &ctx)
{
    Args args(ctx.args);
    const auto slotText = args.option(QStringLiteral("--slot"));
    const int retries = parseRetries(args);
    const bool verify = args.flag(QStringLiteral("--verify"));
    const SearchOptions search = searchOptions(args);
    const QStringList pos = args.positional();
    if (pos.size() != 1)
        throw UsageError{QStringLiteral("one file expected")};
    const QString path = pos.first();
    const bool group = isGroupPath(path);
    if (group && slotText)
        throw UsageError{QStringLiteral("a group goes into slots 1 ... 8; --slot is for a print-text file")};
    const int slot = group ? 0 : parseSlot(slotText);

    Group texts;
    try {
        if (group) {
            const int r = loadGroup(texts, path);
            if (r != 0) {
                verbError(QStringLiteral("%1: %2")
                              .arg(path, r == kGroupNotFound ? QStringLiteral("no such group file")
                                                             : QStringLiteral("not a group file")));
                return kExitFile;
            }
        } else if (!loadPrintText(texts.text(1), path)) {
            verbError(QStringLiteral("%1: no such file").arg(path));
            return kExitFile;
        }
    } catch (const PrintTextFileError &e) {
        return fileError(path, e);
    }
    // What cannot be sent is refused before the printer is touched.
    for (int n = 1; n <= (group ? Group::kSize : 1); ++n) {
        if (const QString why = transferRefusal(texts.text(n)); !why.isEmpty()) {
            const QString where = group ? QStringLiteral("%1 (Drucktext %2)").arg(path).arg(n) : path;
            verbError(QStringLiteral("%1: %2").arg(where, why));
            return kExitFile;
        }
    }

    link::PrinterCommands &commands = link::PrinterCommands::process();
    if (const int rc = openPrinter(PrinterVerbs::Transfer, ctx.global.port, search, commands))
        return rc;
    if (const int rc = guard(commands))
        return rc;

    QList<int> slotNumbers;
    QList<JournalText> journalTexts;
    for (int n = group ? 1 : slot; n <= (group ? 8 : slot); ++n) {
        slotNumbers << n;
        const PrintText &text = texts.text(group ? n : 1);
        journalTexts << JournalText{n, QFileInfo(group ? groupTextPath(path, n) : path).fileName(),
                                    text.checksum()};
    }
    JournalSession journal(QStringLiteral("send"), slotNumbers, verify);
    journal.setTexts(journalTexts);
    journal.begin(commands);

    CommandTransferPrinter printer(commands);
    ProgressBar progress(ProgressBar::Lines::PerTenth);
    int result = kDownloadFailed;
    std::vector<std::pair<int, SlotImage>> images;
    int foundState = 0; // the state the first attempt found, restored by every retry
    for (int attempt = 0; attempt <= retries; ++attempt) {
        if (attempt > 0)
            err(QStringLiteral("%1 Neuer Versuch (%2/%3).\n").arg(downloadMessage(result)).arg(attempt).arg(retries));
        if (group) {
            GroupDownload download(printer, defaultTransferRenderer());
            images.clear();
            download.onTextDone = [&](int number) { images.emplace_back(number, download.machine().image()); };
            download.carryFoundState(foundState);
            download.start(texts);
            result = drive(download, progress, kDownloadProgressEnd, [&] {
                return QStringLiteral("Drucktext %1/8").arg(download.number());
            });
            if (!foundState)
                foundState = download.keptState();
        } else {
            DownloadMachine download(printer, defaultTransferRenderer());
            download.carryFoundState(foundState);
            download.start(texts.text(1), slot);
            result = drive(download, progress, kDownloadProgressEnd,
                           [&] { return QStringLiteral("Drucktext %1").arg(slot); });
            images = {{slot, download.image()}};
            if (!foundState)
                foundState = download.keptState();
        }
        if (!retryable(result))
            break;
    }
    if (result != kDownloadDone) {
        err(downloadMessage(result) + QLatin1Char('\n'));
        journal.finish(downloadJournalResult(result), downloadMessage(result));
        return exitCodeForDownload(result);
    }
    if (verify) {
        // Every slot written is read back and compared with what was sent.
        SlotVerifier verifier(printer);
        verifier.start(images);
        const int checked = drive(verifier, progress, verifier.maximum(),
                                  [&] { return QStringLiteral("Prüfung Drucktext %1").arg(verifier.slot()); });
        if (checked != kVerifyDone) {
            err(verifier.message() + QLatin1Char('\n'));
            journal.finish(QString::fromLatin1(checked == kVerifyMismatch ? kJournalMismatch : kJournalFailed),
                           verifier.message());
            return kExitVerify;
        }
    }
    const QString message = downloadMessage(result) + (verify ? QStringLiteral(" (geprüft)") : QString());
    out(message + QLatin1Char('\n'));
    journal.finish(downloadJournalResult(result), message, verify);
    return kExitOk;
}

// --- fetch -------------------------------------------------------------------

int runFetch(Context &ctx)
{
    Args args(ctx.args);
    const auto slotText = args.option(QStringLiteral("--slot"));
    const auto output = args.option(QStringLiteral("-o"));
    const int retries = parseRetries(args);
    const SearchOptions search = searchOptions(args);
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("unexpected argument %1").arg(args.positional().first())};
    if (!output)
        throw UsageError{QStringLiteral("-o OUT.tmx or -o OUT.tmg is needed")};
    const bool group = isGroupPath(*output);
    if (group && slotText)
        throw UsageError{QStringLiteral("a group takes all eight slots; --slot is for a print-text file")};
    const int slot = group ? 0 : parseSlot(slotText);

    link::PrinterCommands &commands = link::PrinterCommands::process();
    if (const int rc = openPrinter(PrinterVerbs::Transfer, ctx.global.port, search, commands))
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
    std::array<SlotContents, Group::kSize> datedContents{};
    int foundState = 0; // the state the first attempt found, restored by every retry
    for (int attempt = 0; attempt <= retries; ++attempt) {
        if (attempt > 0)
            err(QStringLiteral("%1 Neuer Versuch (%2/%3).\n").arg(uploadMessage(result)).arg(attempt).arg(retries));
        if (group) {
            GroupUpload upload(printer);
            upload.carryFoundState(foundState);
            upload.start();
            result = drive(upload, progress, kUploadProgressEnd,
                           [&] { return QStringLiteral("Drucktext %1/8").arg(upload.slot() + 1); });
            if (!foundState)
                foundState = upload.keptState();
            if (result == kUploadDone || result == kUploadDateWarning) {
                datedContents = upload.contents();
                for (int n = 1; n <= 8; ++n)
                    applyUpload(texts.text(n), upload.contents()[std::size_t(n - 1)]);
            }
        } else {
            UploadMachine upload(printer);
            upload.carryFoundState(foundState);
            upload.start(slot - 1);
            result = drive(upload, progress, kUploadProgressEnd,
                           [&] { return QStringLiteral("Drucktext %1").arg(slot); });
            if (!foundState)
                foundState = upload.keptState();
            if (result == kUploadDone || result == kUploadDateWarning) {
                datedContents[0] = upload.contents();
                applyUpload(texts.text(1), upload.contents());
                if (upload.contents().empty)
                    out(QStringLiteral("Speicherplatz %1 ist leer.\n").arg(slot));
            }
        }
        if (!retryable(result))
            break;
    }
    if (result != kUploadDone && result != kUploadDateWarning) {
        err(uploadMessage(result) + QLatin1Char('\n'));
        journal.finish(uploadJournalResult(result), uploadMessage(result));
        return kExitFailure;
    }

    try {
        if (group) {
            saveGroup(texts, *output);
        } else {
            savePrintText(texts.text(1), *output);
        }
    } catch (const PrintTextFileError &e) {
        journal.finish(QString::fromLatin1(kJournalFailed), e.reason());
        return fileError(*output, e);
    }
    QList<JournalText> journalTexts;
    for (int n : slotNumbers) {
        const PrintText &text = texts.text(group ? n : 1);
        journalTexts << JournalText{n, QFileInfo(group ? groupTextPath(*output, n) : *output).fileName(),
                                    text.checksum()};
    }
    journal.setTexts(journalTexts);
    journal.finish(uploadJournalResult(result), uploadMessage(result));
    out(uploadMessage(result) + QLatin1Char('\n'));
    // A slot that prints a running date comes back as a picture: sent back
    // as it is, the slot would print that picture and date no more.
    for (int n = 1; n <= (group ? Group::kSize : 1); ++n) {
        const SlotContents &c = datedContents[std::size_t(n - 1)];
        if (!c.empty && !(c.date == DateSettings{}))
            err(QStringLiteral("Speicherplatz %1 druckt ein Datum: es kommt als Bild zurück. Diese Datei wieder "
                               "gesendet druckt das Bild und kein laufendes Datum.\n")
                    .arg(group ? n : slot));
    }
    if (result == kUploadDateWarning) {
        err(downloadMessage(kDownloadDateDiffers) + QLatin1Char('\n'));
        return kExitDateDiffers;
    }
    return kExitOk;
}

const CommandRegistration sendReg{Command{
    QStringLiteral("send"),
    QStringLiteral("send FILE.tmx --slot N [--retry N] [--verify] [--usb] [--bluetooth] [--timeout SECS]\n"
                   "send GROUP.tmg [--retry N] [--verify] [--usb] [--bluetooth] [--timeout SECS]"),
    QStringLiteral("Sends a print text into slot N (1 ... 8) of the printer, or a whole group into\n"
                   "slots 1 ... 8. Parts that the printer already holds unchanged are not written\n"
                   "again. The printer is put into state 'PC' while it is written and back into\n"
                   "'Drucken' or 'Stop' afterwards, also after a failure as far as the printer\n"
                   "still answers; a retry restores the state found by the first attempt.\n\n"
                   "Options:\n"
                   "  --slot N    the slot for a print-text file\n"
                   "  --retry N   start a failed transfer again from the beginning, up to N times\n"
                   "  --verify    read every slot written back and compare its dots, date settings,\n"
                   "              parameters and checksums with what was sent\n")
        + kSearchOptions
        + QStringLiteral("\nEvery send is recorded in the transfer journal (see journal).\n\n")
        + kTransferCodes,
    runSend}};

const CommandRegistration fetchReg{Command{
    QStringLiteral("fetch"),
    QStringLiteral("fetch --slot N -o OUT.tmx [--retry N] [--usb] [--bluetooth] [--timeout SECS]\n"
                   "fetch -o OUT.tmg [--retry N] [--usb] [--bluetooth] [--timeout SECS]"),
    QStringLiteral("Reads slot N (1 ... 8) of the printer into a print-text file, or all eight\n"
                   "slots into a group (OUT.tmg with OUT_01.tmx ... OUT_08.tmx beside it). A print\n"
                   "text read back is one picture with its parameters; an empty slot gives an\n"
                   "empty print text. A slot that prints a date comes back as a picture (a note\n"
                   "on stderr says so). Existing files are replaced as a whole.\n\n"
                   "Options:\n"
                   "  --slot N    the slot to read\n"
                   "  -o FILE     the file to write (.tmx, or .tmg for the whole group)\n"
                   "  --retry N   start a failed transfer again from the beginning, up to N times\n")
        + kSearchOptions
        + QStringLiteral("\nEvery fetch is recorded in the transfer journal (see journal).\n\n")
        + kTransferCodes,
    runFetch}};

} // namespace
} // namespace tamrixctl
