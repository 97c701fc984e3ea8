// tamrixctl send --verify and the transfer journal of a session against the
// simulated printer, and what tamrixctl leaves after the link failed.
#include "simprinter.h"
#include "testutil.h"

#include "link/transferjournal.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

using namespace tamrix;
using namespace transfertest;

namespace {

// tamrixctl with its base folder (and so its journal) in `home`.
testutil::ProcessResult ctl(const QString &home, QStringList args)
{
    const QByteArray saved = qgetenv("TAMRIX_HOME");
    qputenv("TAMRIX_HOME", home.toLocal8Bit());
    testutil::ProcessResult r = testutil::runCtl(args);
    qputenv("TAMRIX_HOME", saved);
    return r;
}

testutil::ProcessResult ctl(const QString &home, const SimPrinter &p, QStringList args)
{
    return ctl(home, QStringList{QStringLiteral("--port"), p.server.devicePath()} + args);
}

QString asText(const QByteArray &b)
{
    return QString::fromUtf8(b);
}

} // namespace

TEST(CtlVerifyJournal, VerifiedSendsAChangedSlotAndTheJournalOfTheSession)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    SimPrinter p({}, false);
    Group group = makeGroup();
    const QString groupPath = dir.filePath(QStringLiteral("Eier.tmg"));
    ASSERT_EQ(saveGroup(group, groupPath), 0);
    const QByteArray groupFileBefore = testutil::readFile(groupTextPath(groupPath, 4));

    // 1. A verified send: every slot read back matches.
    auto r = ctl(home, p, {QStringLiteral("send"), groupPath, QStringLiteral("--verify")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(asText(r.out).startsWith(QStringLiteral("sent and verified Eier.tmg"))) << r.out.constData();

    // 2. Slot 3's dots are changed behind the program's back; its checksums
    // still match, so the send writes nothing, and the check finds it.
    const int rasterAddress = 0x2080 + 2 * 0x1BD1 + 39 + 700;
    auto poke = p.simulator.control(QStringLiteral("poke %1 00FF00FF").arg(rasterAddress));
    ASSERT_TRUE(poke.value(QStringLiteral("ok")).toBool());
    p.simulator.resetStatistics();
    r = ctl(home, p, {QStringLiteral("send"), groupPath, QStringLiteral("--verify"), QStringLiteral("--json")});
    EXPECT_EQ(r.exitCode, 13);
    EXPECT_EQ(p.simulator.statistics().writeRequests, 0u);
    EXPECT_TRUE(asText(r.err).contains(QStringLiteral("slot 3 on the printer differs from what was sent (dots)")))
        << r.err.constData();
    {
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        EXPECT_EQ(o.value(QStringLiteral("result")).toString(), QStringLiteral("mismatch"));
        const QJsonArray slotList = o.value(QStringLiteral("slots")).toArray();
        ASSERT_EQ(slotList.size(), 8) << r.out.constData();
        EXPECT_TRUE(slotList[1].toObject().value(QStringLiteral("verified")).toBool());
        EXPECT_FALSE(slotList[2].toObject().value(QStringLiteral("verified")).toBool(true));
        EXPECT_TRUE(slotList[3].toObject().value(QStringLiteral("verified")).isNull()); // not read
    }

    // 3. A fetch.
    r = ctl(home, p, {QStringLiteral("fetch"), QStringLiteral("--slot"), QStringLiteral("2"), QStringLiteral("-o"), dir.filePath(QStringLiteral("two.tmx"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    // 4. The cable is pulled in the middle of a send.
    PrintText other = makeText(7);
    const QString onePath = dir.filePath(QStringLiteral("Sieben.tmx"));
    savePrintText(other, onePath);
    p.simulator.silence(60000, 60);
    r = ctl(home, p, {QStringLiteral("send"), onePath, QStringLiteral("--slot"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(asText(r.err).contains(QStringLiteral("tamrixctl send: the send failed")));
    p.simulator.silence(0);

    // 5. The program is killed in the middle of a send.
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAMRIX_HOME"), home);
        process.setProcessEnvironment(env);
        p.simulator.resetStatistics();
        process.start(QStringLiteral(TAMRIX_CTL_PATH), {QStringLiteral("--port"), p.server.devicePath(),
                                                        QStringLiteral("send"), onePath, QStringLiteral("--slot"),
                                                        QStringLiteral("1")});
        ASSERT_TRUE(process.waitForStarted());
        while (p.simulator.statistics().writeRequests < 20 && process.state() == QProcess::Running)
            QThread::msleep(2);
        process.kill();
        process.waitForFinished();
    }
    EXPECT_EQ(testutil::readFile(groupTextPath(groupPath, 4)), groupFileBefore); // local files untouched

    // The journal lists the five transfers in order, and between the last
    // two how the send of 5. found the printer left in 'PC' by the failed
    // send of 4. and put it back.
    r = ctl(home, {QStringLiteral("journal"), QStringLiteral("--json")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonArray list = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(list.size(), 6) << r.out.constData();
    struct Expected {
        const char *operation;
        const char *result;
        bool verified;
        int slotCount;
    } const expected[] = {{"send", "ok", true, 8},
                          {"send", "mismatch", false, 8},
                          {"fetch", "ok", false, 1},
                          {"send", "failed", false, 1},
                          {"heal", "ok", false, 0},
                          {"send", "interrupted", false, 1}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject o = list[i].toObject();
        EXPECT_EQ(o.value(QStringLiteral("operation")).toString(), QLatin1String(expected[i].operation));
        EXPECT_EQ(o.value(QStringLiteral("result")).toString(), QLatin1String(expected[i].result));
        EXPECT_EQ(o.value(QStringLiteral("verified")).toBool(), expected[i].verified);
        EXPECT_EQ(o.value(QStringLiteral("slots")).toArray().size(), expected[i].slotCount);
        EXPECT_EQ(o.value(QStringLiteral("port")).toString(), p.server.devicePath());
        EXPECT_EQ(o.value(QStringLiteral("device")).toString(), QStringLiteral("V08.00-KAL-8"));
    }
    EXPECT_EQ(list[4].toObject().value(QStringLiteral("healed")).toString(),
              list[3].toObject().value(QStringLiteral("id")).toString());
    EXPECT_EQ(list[4].toObject().value(QStringLiteral("stateLeft")).toInt(), 3);
    const QJsonArray texts = list[0].toObject().value(QStringLiteral("texts")).toArray();
    ASSERT_EQ(texts.size(), 8);
    EXPECT_EQ(texts[3].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Eier_04.tmx"));
    PrintText four;
    ASSERT_TRUE(loadPrintText(four, groupTextPath(groupPath, 4)));
    EXPECT_EQ(texts[3].toObject().value(QStringLiteral("checksum")).toString(),
              QStringLiteral("0x") + QStringLiteral("%1").arg(four.checksum(), 4, 16, QLatin1Char('0')).toUpper());
    EXPECT_EQ(list[2].toObject().value(QStringLiteral("texts")).toArray()[0].toObject().value(QStringLiteral("name")).toString(),
              QStringLiteral("two.tmx"));

    // As text, and filtered by time.
    r = ctl(home, {QStringLiteral("journal")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(asText(r.out).contains(QStringLiteral("interrupted")));
    EXPECT_TRUE(asText(r.out).contains(QStringLiteral("verified")));
    r = ctl(home,
            {QStringLiteral("journal"), QStringLiteral("--json"), QStringLiteral("--since"),
             QDate::currentDate().addDays(1).toString(Qt::ISODate)});
    EXPECT_EQ(QJsonDocument::fromJson(r.out).array().size(), 0);
    r = ctl(home, {QStringLiteral("journal"), QStringLiteral("--since"), QStringLiteral("gestern")});
    EXPECT_EQ(r.exitCode, 2);
}

// tamrixctl after the link to the printer failed in the middle of a
// transfer: the printer is put back into the state it was found in, the
// message, --json and the journal say what the slots hold, and a printer
// that could not be reached is put back at the next contact.

namespace {

constexpr int kPrinting = 4;
constexpr int kPc = 5;

struct CtlRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// tamrixctl with its journal in `home`; `during` runs on this thread while
// it works (to pull the cable at the right moment).
CtlRun ctlWhile(const QString &home, const SimPrinter &p, const QStringList &args,
                const std::function<void(QProcess &)> &during = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMRIX_HOME"), home);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TAMRIX_CTL_PATH),
                  QStringList{QStringLiteral("--port"), p.server.devicePath()} + args);
    EXPECT_TRUE(process.waitForStarted());
    if (during)
        during(process);
    if (process.state() != QProcess::NotRunning)
        EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Silence for `ms` once slot `slot` (0..7) has had `writes` write requests.
std::function<void(QProcess &)> pullCableIn(SimPrinter &p, int slot, int writes, int ms)
{
    return [&p, slot, writes, ms](QProcess &process) {
        while (p.simulator.statistics().slotWriteRequests[std::size_t(slot)] < quint64(writes)
               && !process.waitForFinished(1)) {
        }
        p.simulator.silence(ms);
    };
}

JournalRecord lastRecord(const QString &home)
{
    const QList<JournalRecord> records = TransferJournal(TransferJournal::pathIn(home)).read();
    return records.isEmpty() ? JournalRecord{} : records.last();
}

} // namespace

// The link is silent for 2 s in the middle of a send; it is back well
// within the bound, so the printer prints again when tamrixctl ends.
TEST(CtlRecovery, AShortOutagePutsThePrinterBackAndSaysWhatTheSlotsHold)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    Group oldGroup = makeGroup(), newGroup;
    for (int n = 1; n <= 8; ++n)
        newGroup.text(n) = makeText(n + 8);
    const QString oldPath = dir.filePath(QStringLiteral("Alt.tmg")), newPath = dir.filePath(QStringLiteral("Neu.tmg"));
    const QString onePath = dir.filePath(QStringLiteral("Eins.tmx"));
    ASSERT_EQ(saveGroup(oldGroup, oldPath), 0);
    ASSERT_EQ(saveGroup(newGroup, newPath), 0);
    savePrintText(newGroup.text(2), onePath);

    struct Case {
        const char *name;
        QStringList args;
        int slot, writes; // where the cable is pulled
        QList<std::pair<int, QString>> contents;
    };
    const Case cases[] = {
        {"group send cut in print text 3", {QStringLiteral("send"), newPath, QStringLiteral("--json")}, 2, 20, {{1, "new"}, {2, "new"}, {3, "empty"}, {4, "old"}, {5, "old"}, {6, "old"}, {7, "old"}, {8, "old"}}},
        {"single send", {QStringLiteral("send"), onePath, QStringLiteral("--slot"), QStringLiteral("2"), QStringLiteral("--json")}, 1, 30, {{2, "empty"}}},
        {"single send, verified", {QStringLiteral("send"), onePath, QStringLiteral("--slot"), QStringLiteral("2"), QStringLiteral("--verify"), QStringLiteral("--json")}, 1, 100, {{2, "empty"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SimPrinter p({}, false);
        ASSERT_EQ(ctlWhile(home, p, {QStringLiteral("send"), oldPath}).exitCode, 0);
        p.simulator.setState(kPrinting);
        p.simulator.resetStatistics();

        const CtlRun r = ctlWhile(home, p, c.args, pullCableIn(p, c.slot, c.writes, 2000));
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        // Back in the state it was found in when tamrixctl ends.
        EXPECT_EQ(p.simulator.state(), kPrinting);
        EXPECT_TRUE(r.err.contains(QStringLiteral("the printer is printing again (state 4)"))) << r.err.toStdString();

        const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
        EXPECT_EQ(o.value(QStringLiteral("stateLeft")).toInt(), kPrinting) << r.out.toStdString();
        QList<std::pair<int, QString>> contents;
        for (const QJsonValue &v : o.value(QStringLiteral("slots")).toArray())
            contents.append({v.toObject().value(QStringLiteral("slot")).toInt(),
                             v.toObject().value(QStringLiteral("content")).toString()});
        EXPECT_EQ(contents, c.contents) << r.out.toStdString();

        const JournalRecord j = lastRecord(home);
        EXPECT_EQ(j.result, QStringLiteral("failed"));
        EXPECT_EQ(j.stateFound, kPrinting);
        EXPECT_EQ(j.stateLeft, kPrinting);
        EXPECT_EQ(j.slotResults, c.contents);
        EXPECT_TRUE(j.message.contains(QStringLiteral("printing again"))) << j.message.toStdString();
    }
}

// A fetch cut by a 2 s silence: the printer prints again; nothing was written.
TEST(CtlRecovery, AFetchCutShortPutsThePrinterBack)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    SimPrinter p({}, false);
    const QString groupPath = dir.filePath(QStringLiteral("Eier.tmg"));
    Group group = makeGroup();
    ASSERT_EQ(saveGroup(group, groupPath), 0);
    ASSERT_EQ(ctlWhile(home, p, {QStringLiteral("send"), groupPath}).exitCode, 0);
    p.simulator.setState(kPrinting);
    p.simulator.resetStatistics();
    const CtlRun r = ctlWhile(home, p, {QStringLiteral("fetch"), QStringLiteral("-o"), dir.filePath(QStringLiteral("b.tmg"))},
                              [&](QProcess &process) {
                                  auto reads = [&] {
                                      const auto requests = p.simulator.statistics().requests;
                                      const auto it = requests.find(0x04);
                                      return it == requests.end() ? quint64(0) : it->second;
                                  };
                                  while (reads() < 300 && !process.waitForFinished(1)) {
                                  }
                                  p.simulator.silence(2000);
                              });
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_EQ(p.simulator.state(), kPrinting);
    EXPECT_EQ(lastRecord(home).stateLeft, kPrinting);
    EXPECT_EQ(p.simulator.statistics().writeRequests, 0u);
}

// The cable stays out for longer than tamrixctl tries: the printer is left in
// 'PC' and the message and the journal say so; the next tamrixctl that
// reaches the printer puts it back and journals that.
TEST(CtlRecovery, APulledCableIsPutBackAtTheNextContact)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString onePath = dir.filePath(QStringLiteral("Eins.tmx"));
    PrintText three = makeText(3);
    savePrintText(three, onePath);
    SimPrinter p({}, false);
    p.simulator.setState(kPrinting);
    QElapsedTimer clock;
    CtlRun r = ctlWhile(home, p, {QStringLiteral("send"), onePath, QStringLiteral("--slot"), QStringLiteral("2")},
                        [&](QProcess &process) {
                            pullCableIn(p, 1, 30, 12000)(process);
                            clock.start();
                        });
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("did not answer within 10 s"))) << r.err.toStdString();
    EXPECT_EQ(p.simulator.state(), kPc);
    const JournalRecord failed = lastRecord(home);
    EXPECT_EQ(failed.result, QStringLiteral("failed"));
    EXPECT_EQ(failed.stateLeft, 0);
    EXPECT_EQ(failed.slotResults, (QList<std::pair<int, QString>>{{2, QStringLiteral("unknown")}}));

    while (clock.elapsed() < 12300) // the cable is back
        QThread::msleep(50);
    r = ctlWhile(home, p, {QStringLiteral("status")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("left the printer in PC mode"))) << r.err.toStdString();
    EXPECT_EQ(p.simulator.state(), kPrinting);
    const JournalRecord heal = lastRecord(home);
    EXPECT_EQ(heal.operation, QStringLiteral("heal"));
    EXPECT_EQ(heal.healedId, failed.id);
    EXPECT_EQ(heal.stateLeft, kPrinting);

    // Healed once: a printer put into 'PC' by someone else afterwards is not touched.
    p.simulator.setState(kPc);
    r = ctlWhile(home, p, {QStringLiteral("status")});
    EXPECT_EQ(p.simulator.state(), kPc);
}
