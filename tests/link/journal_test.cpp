// The transfer journal: started and finished lines, interrupted transfers,
// damaged lines, the time filter and appends from several writers.
#include "link/transferjournal.h"
#include "model/printtextfile.h"
#include "model/printtext.h"
#include "testutil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using namespace tamrix;

namespace {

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
    TransferJournal journal(TransferJournal::pathIn(dir.path()));
    EXPECT_TRUE(journal.path().endsWith(QStringLiteral("/LOG/transfers.jsonl")));
    EXPECT_TRUE(journal.read().isEmpty());

    JournalRecord done = sendRecord(3);
    ASSERT_TRUE(journal.begin(done)); // makes the LOG folder
    JournalRecord crashed = sendRecord(5);
    ASSERT_TRUE(journal.begin(crashed));
    done.result = QString::fromLatin1(kJournalOk);
    done.message = QStringLiteral("Download erfolgreich beendet. (geprüft)");
    done.verified = true;
    ASSERT_TRUE(journal.finish(done));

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

    EXPECT_EQ(journal.read(QDateTime::currentDateTimeUtc().addSecs(60)).size(), 0);
    EXPECT_EQ(journal.read(QDateTime::currentDateTimeUtc().addSecs(-60)).size(), 2);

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
    const QList<JournalRecord> records = TransferJournal::parse(bytes);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].id, QStringLiteral("a"));
    EXPECT_EQ(records[0].slotNumbers, (QList<int>{1, 2}));
    ASSERT_EQ(records[0].texts.size(), 1);
    EXPECT_EQ(records[0].texts[0].checksum, 0); // not a 16-bit value
    EXPECT_EQ(records[0].result, QStringLiteral("failed"));
    EXPECT_EQ(records[0].message, QStringLiteral("Upload war nicht erfolgreich."));
}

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
    EXPECT_EQ(printTextChecksum(text), saved);
}
