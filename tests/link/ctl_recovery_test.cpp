// tamrixctl after the link to the printer failed in the middle of a
// transfer: the printer is put back into the state it was found in, the
// message, --json and the journal say what the slots hold, and a printer
// that could not be reached is put back at the next contact.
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
