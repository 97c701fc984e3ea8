// tamrixctl settings and set against the simulated printer.
#include "servicesim.h"
#include "testutil.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

using namespace tamrix;
using servicetest::ServiceSim;

namespace {

testutil::ProcessResult ctl(const ServiceSim &s, QStringList args)
{
    // Prepending the path and then "--port" puts them in the order "--port <path>" before the
    // caller's arguments.
    args.prepend(s.server.devicePath());
    args.prepend(QStringLiteral("--port"));
    return testutil::runCtl(args);
}

} // namespace

TEST(CtlService, SettingsPrintsWhatTheFrameReads)
{
    ServiceSim s({}, servicetest::quickSettings(), false);
    s.simulator.applyPreset(QStringLiteral("configured"));
    // A fixed clock, so the time and date fields are predictable.
    s.simulator.setClocks({}, [] { return QDateTime(QDate(2024, 6, 2), QTime(9, 8, 7)); });
    const auto r = ctl(s, {QStringLiteral("settings")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value("deviceType").toString(), QStringLiteral("KAL"));
    EXPECT_EQ(o.value("direction").toString(), QStringLiteral("-->"));
    EXPECT_EQ(o.value("clockSource").toString(), QStringLiteral("internal"));
    EXPECT_EQ(o.value("setSpeed").toInt(), 120);
    EXPECT_EQ(o.value("speed").toInt(), 120);
    EXPECT_EQ(o.value("infeed").toString(), QStringLiteral("positive"));
    EXPECT_EQ(o.value("quality").toObject().value("code").toInt(), 0);
    // Values are data, not captions: no heading, numbers where the frame shows "300 DPI".
    EXPECT_FALSE(o.value("quality").toObject().contains("heading"));
    EXPECT_EQ(o.value("quality").toObject().value("horizontalDpi").toInt(), 300);
    EXPECT_EQ(o.value("quality").toObject().value("inkUse").toInt(), 100);
    EXPECT_EQ(o.value("panel").toString(), QStringLiteral("Pultor"));
    EXPECT_EQ(o.value("version").toString(), QStringLiteral("Drava++ 24-2.0"));
    EXPECT_EQ(o.value("headVoltage").toInt(), 24);
    EXPECT_EQ(o.value("inputs").toObject().value("X2").toInt(), 1);
    EXPECT_EQ(o.value("inputs").toObject().value("X3").toInt(), 0);
    EXPECT_EQ(o.value("deviceName").toString(), QStringLiteral("V08.00-KAL-8"));
    EXPECT_EQ(o.value("time").toString(), QStringLiteral("09:08:07"));
    EXPECT_EQ(o.value("date").toString(), QStringLiteral("2024-06-02"));
}

TEST(CtlService, SetSendsTheSettingAndReportsRefusals)
{
    ServiceSim s({}, servicetest::quickSettings(), false);
    auto r = ctl(s, {QStringLiteral("set"), QStringLiteral("date"), QStringLiteral("2024-06-02")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The date is sent as this one request in the simulator's log.
    EXPECT_TRUE(s.log().contains(QStringLiteral("47: 18 06 01 02")));

    r = ctl(s, {QStringLiteral("set"), QStringLiteral("speed"), QStringLiteral("250")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The speed setting is read back from the simulator's memory after the write.
    EXPECT_EQ(s.simulator.readMemory(0x2020, 5), QByteArray::fromHex("00 01 52 00 fa"));

    r = ctl(s, {QStringLiteral("set"), QStringLiteral("infeed"), QStringLiteral("negative")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(s.simulator.readMemory(0x2030, 1), QByteArray(1, 0));

    // With write protection on, the setting is refused: exit code 1 and the message prefix.
    // Protection is switched off again so the next step is not refused for the same reason.
    s.simulator.control(QStringLiteral("write-protect on"));
    r = ctl(s, {QStringLiteral("set"), QStringLiteral("direction"), QStringLiteral("-->")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith("tamrixctl set direction: the printer did not take the setting")) << r.err.constData();
    s.simulator.control(QStringLiteral("write-protect off"));

    // While the printer is updating its date, setting the time fails with exit code 10.
    s.simulator.startDateUpdate(60000);
    r = ctl(s, {QStringLiteral("set"), QStringLiteral("time"), QStringLiteral("now")});
    EXPECT_EQ(r.exitCode, 10) << r.err.constData();
    EXPECT_TRUE(r.err.contains("busy updating its date")) << r.err.constData();
}

// "written" only after the read-back: a printer that stops answering at the
// read-back, or at the setting itself, is never reported as holding it.
TEST(CtlService, SetSaysWrittenOnlyAfterTheReadBack)
{
    const QStringList set{QStringLiteral("set"), QStringLiteral("infeed"), QStringLiteral("positive")};
    int readBack = 0; // the requests before the read-back (the last memory read; state requests follow it)
    {
        ServiceSim s({}, servicetest::quickSettings(), false);
        const auto r = ctl(s, set);
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_TRUE(r.out.contains("written")) << r.out.constData();
        const auto log = s.simulator.requestLog();
        // The index of the last memory read in a full, successful run is where the read-back
        // begins.
        for (int i = 0; i < int(log.size()); ++i)
            if (log[std::size_t(i)].command == sim::CmdReadMemory)
                readBack = i;
    }
    // Two more runs, with the simulator silenced at the read-back and two requests before it,
    // during the setting; both must fail without claiming the setting was written.
    for (const int answered : {readBack, readBack - 2}) {
        ServiceSim s({}, servicetest::quickSettings(), false);
        s.simulator.silence(600000, answered);
        const auto r = ctl(s, set);
        EXPECT_EQ(r.exitCode, 1) << answered;
        EXPECT_FALSE(r.out.contains("written")) << answered << ": " << r.out.constData();
    }
}

// The device rules come from the device name alone: set asks for nothing
// else of the service frame's reading pass (version, speeds, inputs, clock).
TEST(CtlService, SetLearnsTheDeviceTypeFromTheDeviceName)
{
    ServiceSim s(*sim::parseProfile(QStringLiteral("TUMA-old")), servicetest::quickSettings(), false);
    // Only the requests of the set command are logged from here on.
    s.simulator.clearRequestLog();
    const auto r = ctl(s, {QStringLiteral("set"), QStringLiteral("speed"), QStringLiteral("250")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.contains("TUMA)")) << r.out.constData();
    // A TUMA always runs on the external clock.
    EXPECT_EQ(s.simulator.readMemory(0x2020, 1), QByteArray(1, 1));
    QSet<QString> commands;
    int deviceNames = 0;
    // Log lines begin with the two-character command code; device name requests start with "03:".
    for (const QString &line : s.log()) {
        commands.insert(line.left(2));
        deviceNames += line.startsWith(QLatin1String("03:")) ? 1 : 0;
    }
    EXPECT_LE(deviceNames, 2); // the journal of the session records the name as well
    // None of the other commands of the service frame's reading pass may appear.
    for (const char *other : {"02", "14", "28", "32", "33", "3c", "3d"})
        EXPECT_FALSE(commands.contains(QLatin1String(other))) << other << " in " << s.log().join(QLatin1Char(' ')).toStdString();
}

TEST(CtlService, SetUsageErrors)
{
    // No --port is given: each case must be rejected as a usage error, exit code 2, covering
    // missing values, speeds 0 and 1001, unknown words, an hour of 24, February 29 in a non-leap
    // year, a year out of range, an unknown setting and an extra argument.
    const QStringList bad[] = {
        {QStringLiteral("set")},
        {QStringLiteral("set"), QStringLiteral("speed")},
        {QStringLiteral("set"), QStringLiteral("speed"), QStringLiteral("0")},
        {QStringLiteral("set"), QStringLiteral("speed"), QStringLiteral("1001")},
        {QStringLiteral("set"), QStringLiteral("direction"), QStringLiteral("up")},
        {QStringLiteral("set"), QStringLiteral("infeed"), QStringLiteral("Aus")},
        {QStringLiteral("set"), QStringLiteral("time"), QStringLiteral("24:00:00")},
        {QStringLiteral("set"), QStringLiteral("date"), QStringLiteral("2023-02-29")},
        {QStringLiteral("set"), QStringLiteral("date"), QStringLiteral("2100-01-01")},
        {QStringLiteral("set"), QStringLiteral("colour"), QStringLiteral("red")},
        {QStringLiteral("settings"), QStringLiteral("extra")},
    };
    for (const QStringList &args : bad) {
        const auto r = testutil::runCtl(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
    }
}
