// The transfer journal: started and finished lines, interrupted transfers,
// damaged lines, the time filter and appends from several writers.
#include "link/transferjournal.h"
#include "model/printtextfile.h"
#include "model/printtext.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace tamrix;

namespace {

// Every record from here uses the same port and device, so the leftInPc lookups in the last test
// match it, and its checksum 0xBEEF is what the JSON check below looks for.
JournalRecord sendRecord(int slot)
{
    JournalRecord r;
    r.operation = QStringLiteral("send");
    r.program = QStringLiteral("test");
    r.device = QStringLiteral("V08.00-KAL-8");
    r.port = QStringLiteral("/dev/pts/9");
    r.slotNumbers = {slot};
    r.texts = {JournalText{slot, QStringLiteral("Eier.tmx"), 0xBEEF}};
    r.verify = true;
    return r;
}

} // namespace

TEST(TransferJournal, FinishedAndInterruptedTransfers)
{
    QTemporaryDir dir;
    // pathIn places the journal at LOG/transfers.jsonl inside the given folder, as the next line
    // checks.
    TransferJournal journal(TransferJournal::pathIn(dir.path()));
    EXPECT_TRUE(journal.path().endsWith(QStringLiteral("/LOG/transfers.jsonl")));
    // Before anything has been begun, reading yields no records at all.
    EXPECT_TRUE(journal.read().isEmpty());

    JournalRecord done = sendRecord(3);
    ASSERT_TRUE(journal.begin(done)); // makes the LOG folder
    // This record is begun after the first one but never finished, so it stands for a program that
    // ended mid-transfer.
    JournalRecord crashed = sendRecord(5);
    ASSERT_TRUE(journal.begin(crashed));
    done.result = QString::fromLatin1(kJournalOk);
    done.message = QStringLiteral("Download erfolgreich beendet. (geprüft)");
    done.verified = true;
    ASSERT_TRUE(journal.finish(done));

    // The started and finished lines of the first transfer are joined by id into one record, which
    // still comes first because its start came first; the second has only its started line and so
    // reads as interrupted.
    const QList<JournalRecord> records = journal.read();
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].id, done.id);
    EXPECT_EQ(records[0].result, QStringLiteral("ok"));
    EXPECT_EQ(records[0].message, done.message);
    EXPECT_TRUE(records[0].verified);
    EXPECT_TRUE(records[0].finished.isValid());
    EXPECT_EQ(records[0].texts, done.texts);
    EXPECT_EQ(records[0].slotNumbers, QList<int>{3});
    EXPECT_EQ(records[0].device, done.device);
    EXPECT_EQ(records[0].port, done.port);
    // Started, never finished: the program ended in between.
    EXPECT_EQ(records[1].result, QStringLiteral("interrupted"));
    EXPECT_FALSE(records[1].finished.isValid());
    EXPECT_FALSE(records[1].verified);
    EXPECT_TRUE(records[1].verify);

    // The time filter compares against the records' times: a cutoff one minute ahead excludes both
    // records, one minute back includes both.
    EXPECT_EQ(journal.read(QDateTime::currentDateTimeUtc().addSecs(60)).size(), 0);
    EXPECT_EQ(journal.read(QDateTime::currentDateTimeUtc().addSecs(-60)).size(), 2);

    // The checksum is written as a hexadecimal string with a 0x prefix, not as a number.
    const QByteArray json = TransferJournal::toJson(records[0]);
    EXPECT_TRUE(json.contains("\"checksum\":\"0xBEEF\"")) << json.constData();
    EXPECT_TRUE(json.contains("\"result\":\"ok\""));
}

TEST(TransferJournal, DamagedLinesAreSkipped)
{
    // A line cut short by a crash, foreign lines, a finished line without
    // its start, values out of range.
    const QByteArray bytes =
        "{\"event\":\"started\",\"id\":\"a\",\"time\":\"2026-12-01T10:00:00.000Z\",\"operation\":\"fetch\","
        "\"slots\":[1,9,1,2],\"texts\":[{\"slot\":0,\"name\":\"x\"},{\"slot\":2,\"name\":\"y\",\"checksum\":\"0x12345\"}]}\n"
        "not json\n"
        "{\"event\":\"finished\",\"id\":\"b\",\"time\":\"2026-12-01T10:00:01.000Z\",\"result\":\"ok\"}\n"
        "[1,2]\n"
        "{\"event\":\"started\",\"id\":\"\",\"time\":\"2026-12-01T10:00:00.000Z\"}\n"
        "{\"event\":\"finished\",\"id\":\"a\",\"time\":\"2026-12-01T10:00:02.000Z\",\"result\":\"failed\","
        "\"message\":\"Upload war nicht erfolgreich.\"}\n"
        "{\"event\":\"started\",\"id\":\"c\",\"time\":\"2026-12-01T10:0";
    // Only "a" survives: "not json" and "[1,2]" are not objects, "b" is finished without a start,
    // the empty id is rejected and "c" is cut off mid-line.
    const QList<JournalRecord> records = TransferJournal::parse(bytes);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].id, QStringLiteral("a"));
    // The slot list [1,9,1,2] comes back as {1,2}: the 9 is out of range and the second 1 is a
    // duplicate.
    EXPECT_EQ(records[0].slotNumbers, (QList<int>{1, 2}));
    ASSERT_EQ(records[0].texts.size(), 1);
    // The surviving text entry is the one for slot 2, whose checksum 0x12345 exceeds 16 bits and
    // is read as 0.
    EXPECT_EQ(records[0].texts[0].checksum, 0); // not a 16-bit value
    // Result and message come from a's finished line, joined by id although other lines lie
    // between its start and finish.
    EXPECT_EQ(records[0].result, QStringLiteral("failed"));
    EXPECT_EQ(records[0].message, QStringLiteral("Upload war nicht erfolgreich."));
}

// Two threads each open their own journal on one path and write 200 begin/finish pairs;
// 300-character messages make each line long, so an interleaved partial write would break a line.
TEST(TransferJournal, AppendsOfSeveralWritersStayWholeLines)
{
    QTemporaryDir dir;
    const QString path = TransferJournal::pathIn(dir.path());
    constexpr int kPerWriter = 200;
    auto writer = [&](char mark) {
        TransferJournal journal(path); // each writer opens the file itself
        for (int i = 0; i < kPerWriter; ++i) {
            JournalRecord r = sendRecord(1 + i % 8);
            r.message = QString(300, QLatin1Char(mark));
            if (!journal.begin(r))
                return;
            r.result = QString::fromLatin1(kJournalOk);
            journal.finish(r);
        }
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    const QList<JournalRecord> records = TransferJournal(path).read();
    // 400 records, all ok, means every started line found its finished line intact.
    EXPECT_EQ(records.size(), 2 * kPerWriter);
    for (const JournalRecord &r : records)
        EXPECT_EQ(r.result, QStringLiteral("ok"));
}

TEST(TransferJournal, AJournalBehindALinkIsNotWritten)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("LOG"));
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    testutil::writeFile(target, "keep");
    // The journal path is a symbolic link to a regular file; begin must refuse, and the target
    // keeps its content.
    ASSERT_TRUE(QFile::link(target, TransferJournal::pathIn(dir.path())));
    JournalRecord r = sendRecord(1);
    EXPECT_FALSE(TransferJournal(TransferJournal::pathIn(dir.path())).begin(r));
    EXPECT_EQ(testutil::readFile(target), QByteArray("keep"));
}

TEST(TransferJournal, PrintTextChecksumIsTheFileChecksum)
{
    PrintText text;
    text.insertObject(kKindText, 0, 0, QStringLiteral("AB"));
    QTemporaryDir dir;
    const std::uint16_t saved = savePrintText(text, dir.filePath(QStringLiteral("t.tmx")));
    // The checksum printTextChecksum computes in memory must equal the one savePrintText returns
    // for the written file.
    EXPECT_EQ(printTextChecksum(text), saved);
}

namespace {

// Writes a raw started line with its time in UTC and milliseconds; the padding goes into the
// message to make lines as long as a test needs.
QByteArray startedLine(const QString &id, const QDateTime &time, const QByteArray &padding = {})
{
    return "{\"event\":\"started\",\"id\":\"" + id.toUtf8() + "\",\"time\":\""
           + time.toUTC().toString(Qt::ISODateWithMs).toUtf8()
           + "\",\"operation\":\"send\",\"program\":\"test\",\"slots\":[1],\"message\":\"" + padding + "\"}\n";
}

QString archiveName(const QDate &month)
{
    // Monthly archives are named by year and month, e.g. transfers-2026-11.jsonl for any date in
    // that November.
    return QStringLiteral("transfers-%1.jsonl").arg(month.toString(QStringLiteral("yyyy-MM")));
}

QStringList ids(const QList<JournalRecord> &records)
{
    QStringList list;
    for (const JournalRecord &r : records)
        list << r.id;
    return list;
}

} // namespace

// Links to devices, pipes and folders in place of the journal (or of an
// archive) are neither read nor written, and nothing waits for them.
TEST(TransferJournal, OnlyRegularFilesAreReadOrWritten)
{
    struct Case {
        const char *name;
        std::function<bool(const QString &path)> make;
    };
    const Case cases[] = {
        {"link to /dev/zero", [](const QString &path) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
        {"pipe", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }},
        {"folder", [](const QString &path) { return QDir().mkpath(path); }},
    };
    for (const Case &c : cases) {
        // Each odd kind of file is placed once as the journal itself and once as last month's
        // archive.
        for (bool archive : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (archive ? " as an archive" : ""));
            QTemporaryDir dir;
            const QString path = TransferJournal::pathIn(dir.path());
            QDir().mkpath(QFileInfo(path).absolutePath());
            const QString odd = archive ? QFileInfo(path).dir().filePath(archiveName(QDate::currentDate().addMonths(-1)))
                                        : path;
            ASSERT_TRUE(c.make(odd));
            TransferJournal journal(path);
            JournalRecord r = sendRecord(1);
            // Begin succeeds only when the odd file is an archive: the journal proper being a
            // link, pipe or folder stops writing, while an odd archive is just skipped.
            EXPECT_EQ(journal.begin(r), archive);
            // In the archive case the one started line is read back from the regular journal;
            // nothing is read from the odd file.
            EXPECT_EQ(journal.read().size(), archive ? 1 : 0);
            // The transfer begun there reads as interrupted.
            EXPECT_EQ(journal.leftInPc(QStringLiteral("/dev/pts/9"), {}).has_value(), archive);
        }
    }
}

// The first line of a new month moves the file to the archive of its first
// line's month; archives older than a year go; every line stays readable.
TEST(TransferJournal, RotatesByMonthAndKeepsAYear)
{
    QTemporaryDir dir;
    const QString path = TransferJournal::pathIn(dir.path());
    const QDir log = QFileInfo(path).dir();
    QDir().mkpath(log.path());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDate thisMonth(now.date().year(), now.date().month(), 1);
    // One archive lies fourteen months back and must be deleted; the other, eleven months back,
    // must be kept.
    testutil::writeFile(log.filePath(archiveName(thisMonth.addMonths(-14))), startedLine(QStringLiteral("ancient"), now.addMonths(-14)));
    testutil::writeFile(log.filePath(archiveName(thisMonth.addMonths(-11))), startedLine(QStringLiteral("kept"), now.addMonths(-11)));
    // The current file's only line is two months old, so the first write this month rotates it.
    testutil::writeFile(path, startedLine(QStringLiteral("last-month"), now.addMonths(-2)));

    TransferJournal journal(path);
    JournalRecord r = sendRecord(4);
    ASSERT_TRUE(journal.begin(r));
    r.result = QString::fromLatin1(kJournalOk);
    ASSERT_TRUE(journal.finish(r));

    EXPECT_FALSE(log.exists(archiveName(thisMonth.addMonths(-14))));
    EXPECT_TRUE(log.exists(archiveName(thisMonth.addMonths(-11))));
    // The rotated file moves to the archive named after its first line's month, byte for byte.
    EXPECT_EQ(testutil::readFile(log.filePath(archiveName(thisMonth.addMonths(-2)))),
              startedLine(QStringLiteral("last-month"), now.addMonths(-2)));
    EXPECT_FALSE(testutil::readFile(path).contains("last-month"));
    // Reading goes through the archives oldest first and then the current file, giving kept,
    // last-month and then the new record.
    EXPECT_EQ(ids(journal.read()), (QStringList{QStringLiteral("kept"), QStringLiteral("last-month"), r.id}));
    EXPECT_EQ(journal.read().last().result, QStringLiteral("ok"));
}

// A journal beyond the size cap is rotated when written, and of a larger
// file only its newest lines are read.
TEST(TransferJournal, AFullJournalIsRotatedAndReadOnlyUpToTheCap)
{
    QTemporaryDir dir;
    const QString path = TransferJournal::pathIn(dir.path());
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray padding(1000, 'x');
    QByteArray bytes;
    int lines = 0;
    // About 1 KB per line until the file passes the size cap by more than 64 KiB.
    while (bytes.size() <= kMaxJournalFileBytes + 64 * 1024)
        bytes += startedLine(QStringLiteral("r%1").arg(lines++), now, padding);
    testutil::writeFile(path, bytes);

    TransferJournal journal(path);
    const QList<JournalRecord> read = journal.read();
    ASSERT_FALSE(read.isEmpty());
    // Read returns fewer than all lines, but within 200 of all: only the newest tail up to the cap
    // is read, ending with the file's last line.
    EXPECT_LT(read.size(), lines);
    EXPECT_GT(read.size(), lines - 200);
    EXPECT_EQ(read.last().id, QStringLiteral("r%1").arg(lines - 1));

    JournalRecord r = sendRecord(2);
    ASSERT_TRUE(journal.begin(r));
    // Begin rotates the oversized file away, leaving a fresh file with only the new started line;
    // files() then lists the archive and the current file.
    EXPECT_LT(QFileInfo(path).size(), 4096);
    EXPECT_EQ(journal.files().size(), 2);
    EXPECT_EQ(journal.read().last().id, r.id);
}

// --since reads from the end and stops where the lines are a day older:
// a line out of order before them is not even seen, nor an archive that
// ends before the month asked for.
TEST(TransferJournal, SinceStopsReadingEarly)
{
    QTemporaryDir dir;
    const QString path = TransferJournal::pathIn(dir.path());
    const QDir log = QFileInfo(path).dir();
    QDir().mkpath(log.path());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDate thisMonth(now.date().year(), now.date().month(), 1);
    // This archive is three months old but holds a line dated now; the next one, two months old,
    // holds a line from its own month.
    testutil::writeFile(log.filePath(archiveName(thisMonth.addMonths(-3))), startedLine(QStringLiteral("misplaced"), now));
    testutil::writeFile(log.filePath(archiveName(thisMonth.addMonths(-2))), startedLine(QStringLiteral("old"), now.addMonths(-2)));
    // The file starts with an out-of-order line dated now, then 1000 lines of about 1 KB dated
    // three days back, then "recent" at the end.
    QByteArray bytes = startedLine(QStringLiteral("out-of-order"), now);
    for (int i = 0; i < 1000; ++i)
        bytes += startedLine(QStringLiteral("d%1").arg(i), now.addDays(-3), QByteArray(1000, 'y'));
    bytes += startedLine(QStringLiteral("recent"), now);
    testutil::writeFile(path, bytes);

    const TransferJournal journal(path);
    // With a one-hour filter, reading backwards stops at the three-day-old lines, so
    // "out-of-order" and "misplaced" are not returned although their times would pass the filter.
    EXPECT_EQ(ids(journal.read(now.addSecs(-3600))), QStringList{QStringLiteral("recent")});
    const QStringList all = ids(journal.read());
    // Without a filter every line is read: 1000 old lines, plus recent, out-of-order, misplaced
    // and old.
    EXPECT_EQ(all.size(), 1004);
    EXPECT_TRUE(all.contains(QStringLiteral("misplaced")));
    EXPECT_TRUE(all.contains(QStringLiteral("out-of-order")));
}

// The last record of a printer tells whether a failed transfer left it in 'PC'.
TEST(TransferJournal, LeftInPcIsTheLastFailedTransferOfThatPrinter)
{
    QTemporaryDir dir;
    TransferJournal journal(TransferJournal::pathIn(dir.path()));
    // Begins a record on the given port with state 4 found; a null result leaves it started only,
    // as interrupted, otherwise it is finished with the given state left.
    auto transfer = [&](const char *result, int stateLeft, const QString &port = QStringLiteral("/dev/pts/9")) {
        JournalRecord r = sendRecord(1);
        r.port = port;
        r.stateFound = 4;
        journal.begin(r);
        if (result) {
            r.result = QString::fromLatin1(result);
            r.stateLeft = stateLeft;
            journal.finish(r);
        }
        return r.id;
    };
    const QString pts9 = QStringLiteral("/dev/pts/9"), device = QStringLiteral("V08.00-KAL-8");
    // A successful transfer that leaves the state it found leaves nothing to put back.
    transfer(kJournalOk, 4);
    EXPECT_FALSE(journal.leftInPc(pts9, device));
    // This failed transfer leaves state 5, not the 4 it found.
    const QString failed = transfer(kJournalFailed, 5);
    // A later record of another port does not hide the failed one on pts/9.
    transfer(kJournalOk, 4, QStringLiteral("/dev/ttyUSB0")); // another printer
    ASSERT_TRUE(journal.leftInPc(pts9, device));
    EXPECT_EQ(journal.leftInPc(pts9, device)->id, failed);
    EXPECT_EQ(journal.leftInPc(pts9, device)->stateFound, 4);
    // The device must match too: the same port under another device string finds nothing.
    EXPECT_FALSE(journal.leftInPc(pts9, QStringLiteral("V01.50-Tuma-8")));
    // A failure that still leaves the found state 4 clears the earlier failure.
    transfer(kJournalFailed, 4); // put back by the transfer itself
    EXPECT_FALSE(journal.leftInPc(pts9, device));
    // An interrupted transfer counts as left in 'PC', since nothing recorded what it left.
    const QString interrupted = transfer(nullptr, 0);
    EXPECT_EQ(journal.leftInPc(pts9, device)->id, interrupted);

    // A heal record naming the interrupted id, with state 4 left, clears the lookup and is read
    // back last with the operation "heal".
    JournalRecord heal;
    heal.port = pts9;
    heal.device = device;
    heal.healedId = interrupted;
    heal.stateLeft = 4;
    ASSERT_TRUE(journal.recordHeal(heal));
    EXPECT_FALSE(journal.leftInPc(pts9, device));
    const JournalRecord back = journal.read().last();
    EXPECT_EQ(back.operation, QStringLiteral("heal"));
    EXPECT_EQ(back.healedId, interrupted);
    EXPECT_EQ(back.stateLeft, 4);
}
