// tamrixctl send and fetch against the simulated printer.
#include "simprinter.h"
#include "testutil.h"

#include "model/groupfile.h"
#include "model/printtextfile.h"
#include "model/render.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace transfertest;

namespace {

// Runs tamrixctl against the simulated printer; prepending in reverse order puts "--port" first
// and the device path after it.
testutil::ProcessResult ctl(const SimPrinter &p, QStringList args)
{
    args.prepend(p.server.devicePath());
    args.prepend(QStringLiteral("--port"));
    return testutil::runCtl(args);
}

QString text(const QByteArray &b)
{
    // Decodes the tool's UTF-8 output for contains and startsWith checks.
    return QString::fromUtf8(b);
}

} // namespace

// Sends a saved group, fetches it back, compares rasters and parameters, resends it unchanged,
// fetches again, fetches one slot to standard output, and finally sends and fetches a single print
// text.
TEST(CtlTransfer, SendGroupFetchItBackAndSendAgain)
{
    QTemporaryDir dir;
    SimPrinter p({}, false);
    Group group = makeGroup();
    const QString groupPath = dir.filePath(QStringLiteral("Eier.tmg"));
    ASSERT_EQ(saveGroup(group, groupPath), 0);
    Group sent;
    ASSERT_EQ(loadGroup(sent, groupPath), 0); // as the file holds it

    auto r = ctl(p, {QStringLiteral("send"), groupPath, QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    {
        // Each slot: written, with its bytes and time.
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        EXPECT_EQ(o.value(QStringLiteral("result")).toString(), QStringLiteral("ok"));
        const QJsonArray slotList = o.value(QStringLiteral("slots")).toArray();
        ASSERT_EQ(slotList.size(), 8) << r.out.constData();
        for (int n = 0; n < 8; ++n) {
            const QJsonObject s = slotList[n].toObject();
            EXPECT_EQ(s.value(QStringLiteral("slot")).toInt(), n + 1);
            EXPECT_EQ(s.value(QStringLiteral("outcome")).toString(), QStringLiteral("written"));
            EXPECT_GT(s.value(QStringLiteral("bytes")).toInt(), 0);
            EXPECT_TRUE(s.value(QStringLiteral("seconds")).isDouble());
            // Without --verify the verified field is null.
            EXPECT_TRUE(s.value(QStringLiteral("verified")).isNull());
        }
    }
    // The progress on standard error reaches the eighth of eight print texts.
    EXPECT_TRUE(text(r.err).contains(QStringLiteral("print text 8/8")));

    const QString backPath = dir.filePath(QStringLiteral("back.tmg"));
    r = ctl(p, {QStringLiteral("fetch"), QStringLiteral("-o"), backPath});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(text(r.out).startsWith(QStringLiteral("fetched slots 1-8 into "))) << r.out.constData();
    // Print texts 2, 4, 6 and 8 print a date, which comes back as a picture.
    EXPECT_TRUE(text(r.err).contains(QStringLiteral("slot 2 prints a date"))) << r.err.constData();
    // A slot that prints no date gets no such line.
    EXPECT_FALSE(text(r.err).contains(QStringLiteral("slot 1 prints")));
    Group back;
    ASSERT_EQ(loadGroup(back, backPath), 0);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        QByteArray expected, got;
        // Compared as rendered rasters, because a date comes back as a picture and not as the
        // object that was sent.
        renderRaster(sent.text(n), expected);
        renderRaster(back.text(n), got);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(back.text(n).parameters(), sent.text(n).parameters());
    }

    // Unchanged: nothing is written, and --json says so.
    p.simulator.resetStatistics();
    r = ctl(p, {QStringLiteral("send"), groupPath, QStringLiteral("--json")});
    EXPECT_EQ(r.exitCode, 0);
    // Resending the same group makes no write request at all.
    EXPECT_EQ(p.simulator.statistics().writeRequests, 0u);
    for (const QJsonValue s : QJsonDocument::fromJson(r.out).object().value(QStringLiteral("slots")).toArray()) {
        EXPECT_EQ(s.toObject().value(QStringLiteral("outcome")).toString(), QStringLiteral("unchanged"));
        EXPECT_EQ(s.toObject().value(QStringLiteral("bytes")).toInt(), 0);
    }

    // Fetched again into the same files: unchanged; to standard output: the file's bytes.
    r = ctl(p, {QStringLiteral("fetch"), QStringLiteral("-o"), backPath, QStringLiteral("--json"),
                QStringLiteral("--force")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    for (const QJsonValue s : QJsonDocument::fromJson(r.out).object().value(QStringLiteral("slots")).toArray())
        EXPECT_EQ(s.toObject().value(QStringLiteral("outcome")).toString(), QStringLiteral("unchanged"));
    r = ctl(p, {QStringLiteral("fetch"), QStringLiteral("--slot"), QStringLiteral("3"), QStringLiteral("-o"),
                QStringLiteral("-")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // With -o - the slot's print text goes to standard output as the same bytes the earlier fetch
    // wrote to the group's third text file.
    EXPECT_EQ(r.out, testutil::readFile(groupTextPath(backPath, 3)));

    // One print text into one slot, and read back alone.
    const QString one = dir.filePath(QStringLiteral("Eier_03.tmx"));
    // The group's third print text file sent into slot 6; fetched back, its parameters must equal
    // those of text 3.
    r = ctl(p, {QStringLiteral("send"), one, QStringLiteral("--slot"), QStringLiteral("6")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    const QString onePath = dir.filePath(QStringLiteral("six.tmx"));
    r = ctl(p, {QStringLiteral("fetch"), QStringLiteral("--slot"), QStringLiteral("6"), QStringLiteral("-o"), onePath});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    PrintText six;
    ASSERT_TRUE(loadPrintText(six, onePath));
    EXPECT_EQ(six.parameters(), sent.text(3).parameters());
}

TEST(CtlTransfer, OutcomesHaveTheirExitCodes)
{
    QTemporaryDir dir;
    SimPrinter p(sim::Profile{sim::DeviceType::Kal, false, 24}, false); // dates -28..+28 only
    PrintText t = makeText(2);
    // An offset of 30 days is past the 28 this profile allows, so the send is refused with exit
    // 12.
    t.objects().back()->dateOffset = 30;
    const QString path = dir.filePath(QStringLiteral("t.tmx"));
    savePrintText(t, path);

    auto r = ctl(p, {QStringLiteral("send"), path, QStringLiteral("--slot"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 12);
    EXPECT_TRUE(text(r.err).contains(QStringLiteral("tamrixctl send: the printer dates only -28 ... +28 days")))
        << r.err.constData();

    t.objects().back()->dateOffset = 0;
    // Offset back in range, but change mode 5 is unsupported here; again exit 12, and neither
    // refusal wrote anything.
    t.objects().back()->changeMode = 5;
    savePrintText(t, path);
    r = ctl(p, {QStringLiteral("send"), path, QStringLiteral("--slot"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 12);
    EXPECT_TRUE(text(r.err).contains(QStringLiteral("the printer does not support the date change mode")));
    EXPECT_EQ(p.simulator.statistics().writeRequests, 0u);

    // Three days between the printer's clock and the computer's give exit 11.
    p.simulator.setClockOffsetSeconds(3 * 24 * 3600);
    r = ctl(p, {QStringLiteral("send"), path, QStringLiteral("--slot"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 11);
    EXPECT_TRUE(text(r.err).contains(QStringLiteral("the printer's date and time differ from the computer's")));
    const QString out = dir.filePath(QStringLiteral("o.tmx"));
    r = ctl(p, {QStringLiteral("fetch"), QStringLiteral("--slot"), QStringLiteral("1"), QStringLiteral("-o"), out});
    EXPECT_EQ(r.exitCode, 11); // read all the same, with the warning
    EXPECT_TRUE(QFileInfo::exists(out));
    p.simulator.setClockOffsetSeconds(0);

    // Newer firmware reports the date update (state 2): nothing is done.
    SimPrinter updating({}, false);
    // The simulator reports a date update for 60 s.
    updating.simulator.startDateUpdate(60000);
    r = ctl(updating, {QStringLiteral("fetch"), QStringLiteral("--slot"), QStringLiteral("1"), QStringLiteral("-o"), out,
                       QStringLiteral("--force")});
    EXPECT_EQ(r.exitCode, 10);
    EXPECT_TRUE(text(r.err).contains(QStringLiteral("the printer is busy updating its date")));
    // No state was set, so the printer was not switched away from what it was doing.
    EXPECT_EQ(updating.simulator.statistics().stateSets, 0u);

    // A printer that stops answering: the transfer fails, also when retried.
    p.simulator.silence(600000);
    r = ctl(p, {QStringLiteral("send"), path, QStringLiteral("--slot"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 9); // nobody answers when the port is opened
    // silence(0) ends the silence for the calls below.
    p.simulator.silence(0);

    r = ctl(p, {QStringLiteral("send"), path, QStringLiteral("--slot"), QStringLiteral("9")});
    // Slot 9 lies outside 1..8 and gives exit 2.
    EXPECT_EQ(r.exitCode, 2);
    r = ctl(p, {QStringLiteral("send"), dir.filePath(QStringLiteral("missing.tmx")), QStringLiteral("--slot"),
                QStringLiteral("1")});
    // A missing print text file gives exit 3.
    EXPECT_EQ(r.exitCode, 3);
}

TEST(CtlTransfer, RetryStartsAFailedTransferAgain)
{
    QTemporaryDir dir;
    SimPrinter p({}, false);
    const QString path = dir.filePath(QStringLiteral("t.tmx"));
    PrintText t = makeText(1);
    savePrintText(t, path);

    QProcess ctlProcess;
    // Started directly instead of through ctl, so the test can watch the write count while the
    // tool runs.
    ctlProcess.start(QStringLiteral(TAMRIX_CTL_PATH),
                     {QStringLiteral("--port"), p.server.devicePath(), QStringLiteral("send"), path,
                      QStringLiteral("--slot"), QStringLiteral("2"), QStringLiteral("--retry"), QStringLiteral("5")});
    ASSERT_TRUE(ctlProcess.waitForStarted());
    // The cable is pulled for two seconds in the middle of the raster.
    while (p.simulator.statistics().writeRequests < 30 && ctlProcess.state() == QProcess::Running)
        QThread::msleep(2);
    // Two seconds of silence once 30 writes went out; --retry 5 lets the tool start the send
    // again.
    p.simulator.silence(2000);
    ASSERT_TRUE(ctlProcess.waitForFinished(60000));
    const QString err = QString::fromUtf8(ctlProcess.readAllStandardError());
    EXPECT_EQ(ctlProcess.exitCode(), 0) << err.toStdString();
    // The first retry waits 1 s and is numbered 1 of 5.
    EXPECT_TRUE(err.contains(QStringLiteral("the send failed; trying again in 1 s (1/5)"))) << err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(ctlProcess.readAllStandardOutput()).startsWith(QStringLiteral("sent t.tmx into slot 2")));

    // The slot holds the print text completely.
    UploadMachine up(p.printer);
    EXPECT_TRUE(p.link.openDevice(p.server.devicePath()));
    // The state must read as 0 before the upload machine starts.
    ASSERT_EQ(p.commands.readState(), 0);
    // Index 1 is read back for the send into slot 2.
    up.start(1);
    ASSERT_EQ(p.run(up), kUploadDone);
    QByteArray expected;
    renderRaster(t, expected);
    EXPECT_EQ(up.contents().raster(), expected);
}

// A printer that cannot take a transfer is named at once, a print text the
// printer cannot hold is refused before the printer is touched, and a port
// held by another program is named as such.
// A group whose print texts do not all load is neither sent nor printed: a
// missing member went to its slot as an empty print text, with exit 0.
TEST(CtlTransfer, AGroupWhosePrintTextsDoNotLoadIsNeverSent)
{
    QTemporaryDir dir;
    SimPrinter p({}, false);
    Group group = makeGroup();
    const QString groupPath = dir.filePath(QStringLiteral("Eier.tmg"));
    ASSERT_EQ(saveGroup(group, groupPath), 0);
    // Removing the third print text's file leaves a group that does not load completely.
    ASSERT_TRUE(QFile::remove(groupTextPath(groupPath, 3)));
    p.simulator.resetStatistics();
    auto r = ctl(p, {QStringLiteral("send"), groupPath});
    EXPECT_EQ(r.exitCode, 3);
    // The error names the missing file.
    EXPECT_TRUE(text(r.err).contains(QStringLiteral("Eier_03.tmx"))) << r.err.constData();
    EXPECT_EQ(p.simulator.statistics().writeRequests, 0u);

    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    // report loads the same group and fails the same way, without writing the PDF.
    r = testutil::runCtl({QStringLiteral("report"), groupPath, QStringLiteral("--pdf"), pdf});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(text(r.err).contains(QStringLiteral("Eier_03.tmx"))) << r.err.constData();
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // A binary file of the group's name is no group file, whatever lies
    // beside it and however many line breaks it holds.
    ASSERT_EQ(saveGroup(group, groupPath), 0);
    // Overwrites the group file with binary bytes, nine line breaks and trailing NULs, while its
    // print text files stay beside it.
    testutil::writeFile(groupPath, QByteArray("\0\x01\x02binary") + QByteArray(9, '\n') + QByteArray(4, '\0'));
    r = ctl(p, {QStringLiteral("send"), groupPath, QStringLiteral("--verify")});
    // Exit 5 with "not a group file"; --verify changes nothing and no write is made.
    EXPECT_EQ(r.exitCode, 5);
    EXPECT_TRUE(text(r.err).contains(QStringLiteral("not a group file"))) << r.err.constData();
    EXPECT_EQ(p.simulator.statistics().writeRequests, 0u);
}

TEST(CtlTransfer, SaysWhyAtOnce)
{
    QTemporaryDir dir;
    SimPrinter p({}, false);
    const QString file = dir.filePath(QStringLiteral("a.tmx"));
    PrintText t = makeText(1);
    savePrintText(t, file);

    // State 12 is reported as error E21 and the send stops with exit 10.
    p.simulator.setState(12);
    auto r = ctl(p, {QStringLiteral("send"), file, QStringLiteral("--slot"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 10);
    EXPECT_TRUE(text(r.err).contains(QStringLiteral("the printer is showing error E21"))) << r.err.constData();
    // Back to state 3 so the next send gets as far as the length check.
    p.simulator.setState(3);

    // 50 copies of length 42 with gap 100 exceed what the printer holds; refused with exit 12
    // before any write.
    t.setParameters(PrintParameters{.copies = 50, .printLength = 42, .gap = 100});
    savePrintText(t, file);
    p.simulator.resetStatistics();
    r = ctl(p, {QStringLiteral("send"), file, QStringLiteral("--slot"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 12);
    EXPECT_TRUE(text(r.err).contains(QStringLiteral("the total length of"))) << r.err.constData();
    EXPECT_EQ(p.simulator.statistics().writeRequests, 0u);

    // Another program holds the port: the tool says so.
    link::SerialLink holder([] { return link::PortCatalogue{}; });
    ASSERT_TRUE(holder.openDevice(p.server.devicePath()));
    r = testutil::runCtl({QStringLiteral("--port"), p.server.devicePath(), QStringLiteral("fetch"),
                          QStringLiteral("--slot"), QStringLiteral("1"), QStringLiteral("-o"),
                          dir.filePath(QStringLiteral("fetched.tmx"))});
    // The tool fails with exit 9 and says the port is in use.
    EXPECT_EQ(r.exitCode, 9);
    EXPECT_TRUE(text(r.err).contains(QStringLiteral("in use"))) << r.err.constData();
}
