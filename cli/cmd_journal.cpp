// tamrixctl journal: the transfers to and from the printer, as the transfer
// journal below the base folder records them.
#include "command.h"

#include "base/folders.h"
#include "link/transferjournal.h"

#include <QCoreApplication>
#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tamrixctl {
namespace {

using namespace tamrix;

// Returns an invalid QDateTime when --since is absent, and runJournal reads that as "no lower
// bound". Otherwise it tries the text as an ISO date-time first and, if that fails, as a bare ISO
// date taken from the start of that day in local time.
QDateTime sinceOption(const Args &args)
{
    const auto text = args.option(QStringLiteral("--since"));
    if (!text)
        return {};
    QDateTime since = QDateTime::fromString(*text, Qt::ISODate);
    if (!since.isValid()) {
        const QDate day = QDate::fromString(*text, Qt::ISODate);
        if (day.isValid())
            since = day.startOfDay();
    }
    // Neither form parsed, so the value is a usage error rather than being silently ignored, which
    // would list every transfer.
    if (!since.isValid())
        throw UsageError{QStringLiteral("--since needs a date YYYY-MM-DD or a time YYYY-MM-DDTHH:MM:SS, not %1")
                             .arg(*text)};
    return since;
}

// Any list of exactly eight slot numbers is shown as "1-8" without looking at the numbers
// themselves. Any other list is joined with commas, so {2, 5} becomes "2,5".
QString slotsText(const QList<int> &slotNumbers)
{
    if (slotNumbers.size() == 8)
        return QStringLiteral("1-8");
    QStringList parts;
    for (int slot : slotNumbers)
        parts << QString::number(slot);
    return parts.join(QLatin1Char(','));
}

// Options are parsed and stray positional arguments rejected before the journal is touched, so a
// usage error never depends on what the journal holds.
int runJournal(Context &ctx)
{
    const Args &args = ctx.args;
    const QDateTime since = sinceOption(args);
    const bool json = args.flag(QStringLiteral("--json"));
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("unexpected argument %1").arg(args.positional().first())};

    // The base folder comes from the program's own folder and TAMRIX_HOME, and the journal file is
    // looked up inside it.
    const QString base = resolveBaseFolder(QCoreApplication::applicationDirPath(), qEnvironmentVariable("TAMRIX_HOME"));
    const TransferJournal journal(TransferJournal::pathIn(base));
    // An invalid since becomes std::nullopt, so the journal applies no time filter at all.
    const QList<JournalRecord> records =
        journal.read(since.isValid() ? std::optional<QDateTime>(since) : std::nullopt);

    if (json) {
        QJsonArray array;
        // Each record goes through TransferJournal::toJson and back through the JSON parser, so
        // the array holds each record's own JSON form as objects rather than as strings.
        for (const JournalRecord &r : records)
            array.append(QJsonDocument::fromJson(TransferJournal::toJson(r)).object());
        out(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
        return kExitOk;
    }
    for (const JournalRecord &r : records) {
        QStringList names;
        for (const JournalText &t : r.texts)
            names << QStringLiteral("%1:%2 (0x%3)").arg(t.slot).arg(t.name).arg(t.checksum, 4, 16, QLatin1Char('0'));
        // What a failed transfer left, and each heal.
        QStringList left;
        for (const auto &[slot, content] : r.slotResults)
            left << QStringLiteral("%1 %2").arg(slot).arg(content);
        // A failed transfer with a known state reports it. A failed one without a state says
        // "unknown". Results that are ok or refused add nothing here, because neither left the
        // printer in a state worth naming.
        if (r.stateLeft && r.result != QLatin1String(kJournalOk))
            names << QStringLiteral("state left %1").arg(r.stateLeft);
        else if (r.result != QLatin1String(kJournalOk) && r.result != QLatin1String(kJournalRefused))
            names << QStringLiteral("state left unknown");
        if (!left.isEmpty())
            names << QStringLiteral("slots: ") + left.join(QStringLiteral(", "));
        // Two lines per record: start time in local time, operation padded to 5 and result to 11
        // characters, device or "?", port, slots or "-", an optional "  verified", the message,
        // then an indented line with texts, state and slot results.
        out(QStringLiteral("%1  %2  %3  %4 %5  slots %6%7  %8\n    %9\n")
                .arg(r.started.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     r.operation.leftJustified(5), r.result.leftJustified(11),
                     r.device.isEmpty() ? QStringLiteral("?") : r.device, r.port,
                     r.slotNumbers.isEmpty() ? QStringLiteral("-") : slotsText(r.slotNumbers),
                     r.verified ? QStringLiteral("  verified") : QString(), r.message, names.join(QStringLiteral(", "))));
    }
    // An empty result is still a success; the note goes to standard error so standard output stays
    // empty.
    if (records.isEmpty())
        err(QStringLiteral("no transfers in %1\n").arg(journal.path()));
    return kExitOk;
}

const CommandRegistration journalReg{Command{
    QStringLiteral("journal"),
    QStringLiteral("list the transfers to and from the printer"),
    {QStringLiteral("[--since DATE] [--json]")},
    QStringLiteral("Lists the sends, fetches, settings and firmware installations recorded in the transfer journal "
                   "(LOG/transfers.jsonl below the base folder: $TAMRIX_HOME, else the program's default; earlier "
                   "months in LOG/transfers-YYYY-MM.jsonl, kept for a year). Each transfer shows its start time, "
                   "operation, result, the printer's device name and port, the slots, whether it was verified, its "
                   "message and the print texts with their file checksums; one that failed also the printer's state "
                   "it left and what each slot held then (new, old, empty or unknown). A transfer whose program "
                   "ended before it finished is listed as \"interrupted\"; operation \"heal\" is a later contact "
                   "that found the printer still in PC mode after a failed transfer and put it back. The journal is "
                   "shared with the application, whose messages it keeps in the application's language."),
    {
        {QStringLiteral("--since"), QStringLiteral("DATE"), QStringLiteral("only transfers started at or after DATE (YYYY-MM-DD, or YYYY-MM-DDTHH:MM:SS in local time)"), ValueKind::Text, {}, {}},
        {QStringLiteral("--json"), {}, QStringLiteral("a JSON array of the transfers: id, operation, program, device, port, slots, texts (slot, "
                                                      "name, checksum), verify, verified, result, message, started, finished, and where known "
                                                      "stateFound, stateLeft, slotResults (slot, content) and, for a heal, healed (the id of the "
                                                      "transfer)"),
         ValueKind::None,
         {},
         {}},
    },
    {},
    {},
    {},
    runJournal}};

} // namespace
} // namespace tamrixctl
