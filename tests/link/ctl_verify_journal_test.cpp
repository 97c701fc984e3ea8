// tamrixctl send --verify and the transfer journal of a session against the
// simulated printer.
#include "simprinter.h"
#include "testutil.h"

#include "link/transferjournal.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"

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
