// The service step machine against the simulated printer: the reading
// cycle, its pause and device rules, and the write sequences with the exact
// requests they send.
#include "servicesim.h"

#include "service/servicetables.h"
#include "service/servicetexts.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::service;
using servicetest::ServiceSim;

namespace {

// Fixed printer clock for the first test; with Sunday counted as 1, this Friday gives the weekday
// value 6 checked at the end.
const QDateTime kPrinterTime(QDate(2025, 11, 7), QTime(14, 5, 9)); // a Friday

// The requests other than state reads and sets, in order.
QStringList withoutState(const QStringList &log)
{
    // Command 0x01 carries state reads and sets, which a write polls many times while it waits;
    // dropping them leaves a log that does not depend on the poll count.
    QStringList out;
    for (const QString &line : log)
        if (!line.startsWith(QLatin1String("01:")))
            out << line;
    return out;
}

// Builds a simulator profile for one device type; tests that pass no profile use the default one.
sim::Profile profile(sim::DeviceType type, bool newFirmware = true)
{
    sim::Profile p;
    p.type = type;
    p.newFirmware = newFirmware;
    return p;
}

} // namespace

TEST(ServiceReading, OnePassReadsEveryFieldInOrder)
{
    ServiceSim s;
    s.simulator.applyPreset(QStringLiteral("configured"));
    s.simulator.setClocks({}, [] { return kPrinterTime; });
    s.simulator.setPrintQuality(4);
    s.simulator.setInputs({0x0F, 0, 0, 0x3C});
    // Clearing after setup means the comparison below covers only the pass itself.
    s.simulator.clearRequestLog();
    s.readPass();

    // The 04 request with 11 20 01 is the one-byte direction read at 0x2011, the byte the later
    // tests write and check; it and the infeed read appear because this KAL device reads both.
    EXPECT_EQ(withoutState(s.log()),
              QStringList({"03: ", "04: 11 20 01", "04: 20 20 05", "28: ", "04: 30 20 04", "33: ", "32: ", "02: ",
                           "14: ", "03: ", "3c: ", "3d: "}));
    const ServiceReadout &r = s.machine.readout();
    EXPECT_EQ(r.deviceState, FieldState::Read);
    EXPECT_EQ(deviceTypeText(r.deviceType), QStringLiteral("Tamrix KAL"));
    EXPECT_EQ(panelText(r.generation, r.panelCode, panelNames()), QStringLiteral("Pultor"));
    EXPECT_EQ(directionText(r.direction), QStringLiteral("-->"));
    EXPECT_EQ(clockSourceText(r.clockSource), QStringLiteral("Intern"));
    EXPECT_EQ(r.setSpeed, 120);
    EXPECT_EQ(r.actualSpeed, 120);
    EXPECT_EQ(infeedText(r.infeed), QStringLiteral("Positiv"));
    EXPECT_EQ(r.qualityCode, 4);
    EXPECT_EQ(r.versionText, QByteArray("Drava++ 24-2.0"));
    EXPECT_EQ(r.headVoltage, 24);
    // Every one of the eight inputs shows as set for these bytes; the bit rules themselves are
    // checked in the tables test.
    EXPECT_EQ(inputStates(r.inputs), (std::array<bool, 8>{true, true, true, true, true, true, true, true}));
    EXPECT_EQ(r.deviceName, QByteArray("V08.00-KAL-8"));
    EXPECT_EQ(clockTimeText(r.clock), QStringLiteral("14:05:09"));
    EXPECT_EQ(clockDateText(r.clock), QStringLiteral("07.11.2025"));
    // Sunday is 1, so Friday is 6.
    EXPECT_EQ(r.clock.weekday, 6);
}

// With the link callback false, the machine steps but sends nothing, marks every field NoLink and
// counts no pass; because the callback is asked again, the machine reads once it turns true, with
// no restart.
TEST(ServiceReading, WithoutLinkEveryFieldShowsNoLinkAndNothingIsSent)
{
    ServiceSim s;
    s.linkReady = false;
    s.simulator.clearRequestLog();
    s.machine.startReading();
    for (int i = 0; i < 30; ++i)
        s.machine.tick();
    const ServiceReadout &r = s.machine.readout();
    for (FieldState f : {r.deviceState, r.directionState, r.clockSourceState, r.speedState, r.infeedState,
                         r.qualityState, r.versionState, r.inputsState, r.deviceNameState, r.clockState})
        EXPECT_EQ(f, FieldState::NoLink);
    EXPECT_TRUE(s.log().isEmpty());
    EXPECT_EQ(s.machine.passes(), 0);

    // The printer appears: the next pass reads it.
    s.linkReady = true;
    s.readPass();
    EXPECT_EQ(s.machine.readout().clockState, FieldState::Read);

    // Closing the frame: every field back to "not read".
    s.machine.stop();
    EXPECT_EQ(s.machine.readout().deviceState, FieldState::NotRead);
    EXPECT_EQ(s.machine.step(), int(ServiceStep::Idle));
}

// Types that do not read a setting mark it fixed and show a fixed text; Kal2 reads both settings,
// but its formatted memory holds 0xFF.
TEST(ServiceReading, DeviceRulesSkipDirectionAndInfeed)
{
    struct Case {
        sim::DeviceType type;
        bool newFirmware;
        bool readsDirection;
        bool readsInfeed;
        const char *direction;
        const char *infeed;
    };
    const Case cases[] = {
        {sim::DeviceType::Zet, true, false, true, "<->", "?"},
        {sim::DeviceType::Tuma, false, false, true, "<->", "?"},
        {sim::DeviceType::Tiverno, false, false, false, "<->", "Aus"},
        {sim::DeviceType::Kal2, true, true, true, "?", "?"}, // formatted memory: 0xFF
    };
    for (const Case &c : cases) {
        // The type number labels failures, since all cases run inside one test.
        SCOPED_TRACE(static_cast<int>(c.type));
        ServiceSim s(profile(c.type, c.newFirmware));
        s.simulator.clearRequestLog();
        s.readPass();
        const QStringList log = s.log();
        EXPECT_EQ(log.contains(QStringLiteral("04: 11 20 01")), c.readsDirection);
        EXPECT_EQ(log.contains(QStringLiteral("04: 30 20 04")), c.readsInfeed);
        const ServiceReadout &r = s.machine.readout();
        // The fixed flags mirror exactly whether the matching request went out.
        EXPECT_EQ(r.directionFixed, !c.readsDirection);
        EXPECT_EQ(r.infeedFixed, !c.readsInfeed);
        if (c.readsDirection)
            EXPECT_EQ(directionText(r.direction), QStringLiteral("<--")); // 0xFF is no direction: "<--"
        else
            EXPECT_EQ(directionText(r.direction), QLatin1String(c.direction));
        EXPECT_EQ(infeedText(r.infeed), QLatin1String(c.infeed));
    }
}

// A direction byte of 7 is stored as 1 and shown as backwards.
TEST(ServiceReading, UnexpectedDirectionShowsBackwards)
{
    ServiceSim s;
    s.simulator.writeMemory(0x2011, QByteArray(1, 7));
    s.readPass();
    EXPECT_EQ(s.machine.readout().direction, 1);
    EXPECT_EQ(directionText(s.machine.readout().direction), QStringLiteral("<--"));
}

// After each pass the machine pauses for 1000 ms by its clock callback and ticks without requests;
// the controller dialog narrows the later passes to its own values.
TEST(ServiceReading, PauseAfterEachPassAndControllerDialogReadsOnlyItsValues)
{
    ServiceSim s;
    s.readPass();
    EXPECT_TRUE(s.machine.pauseActive());

    // During the pause the steps run through without a request.
    s.simulator.clearRequestLog();
    // Fifty ticks of 10 ms move the clock 500 ms into the pause, short of its end.
    for (int i = 0; i < 50; ++i) {
        s.nowMs += 10;
        s.machine.tick();
    }
    EXPECT_TRUE(s.log().isEmpty());
    EXPECT_EQ(s.machine.passes(), 1);

    // After 1000 ms the next pass runs, all the way.
    s.nowMs += 600;
    s.readPass();
    // Twelve requests, the same count as the full pass in the first test.
    EXPECT_EQ(withoutState(s.log()).size(), 12);

    // With the controller dialog open only 2000..2003 repeat.
    s.machine.setControllerDialogOpen(true);
    // The pass already under way when the flag is set still reads everything, so the log is
    // cleared only before the pass after it.
    s.nowMs += 1000;
    s.readPass(); // ends the pass that was under way
    s.nowMs += 1000;
    s.simulator.clearRequestLog();
    s.readPass();
    // These five are the tail of the full pass, from the 02 request on.
    EXPECT_EQ(withoutState(s.log()), QStringList({"02: ", "14: ", "03: ", "3c: ", "3d: "}));
}

// --- Write sequences ---------------------------------------------------------

struct WriteCase {
    // Also used as the generated test name.
    const char *name;
    sim::DeviceType type;
    bool newFirmware;
    SettingWrite write;
    const char *request; // the one request between "state 5" and "state 3"
};

class ServiceWrite : public ::testing::TestWithParam<WriteCase> { };

// Each case runs one write on a strict simulator and checks that the setting request stands alone
// between the switch to state 5 and the switch to 3, with no write outside state 5.
TEST_P(ServiceWrite, SendsExactlyTheSettingInStatePcThenStops)
{
    const WriteCase &c = GetParam();
    ServiceSim s(profile(c.type, c.newFirmware));
    s.simulator.setSettings([] {
        sim::Settings st = servicetest::quickSettings();
        st.strict = true; // a write outside state 5 would not be carried out
        return st;
    }());
    // A clock that keeps parts of seconds reads a time just set one second less.
    s.simulator.setClocks({}, [] { return QDateTime(QDate(2025, 3, 3), QTime(10, 0, 0, 700)); });
    s.readPass();
    s.simulator.clearRequestLog();
    // write() is false only when startWrite refuses or the sequence does not end within 2000
    // ticks; on failure the joined log shows the sequence.
    ASSERT_TRUE(s.write(c.write));
    EXPECT_EQ(s.machine.lastOutcome(), WriteOutcome::Written) << s.log().join(QLatin1Char('|')).toStdString();

    const QStringList log = s.log();
    const auto logged = s.simulator.requestLog();
    // Indices of the first state set to 5 and of the first set to 3 after it; -1 means not found.
    qsizetype toPc = -1, toStop = -1;
    for (qsizetype i = 0; i < qsizetype(logged.size()); ++i) {
        const sim::LoggedRequest &r = logged[std::size_t(i)];
        // A state request has two data bytes with the target state in the second; a plain state
        // read sends 0 there.
        if (r.command == 0x01 && r.data.size() == 2 && r.data[1] == 5 && toPc < 0)
            toPc = i;
        if (r.command == 0x01 && r.data.size() == 2 && r.data[1] == 3 && toPc >= 0 && toStop < 0)
            toStop = i;
    }
    ASSERT_GE(toPc, 0);
    ASSERT_GT(toStop, toPc);
    EXPECT_EQ(static_cast<std::uint8_t>(logged[std::size_t(toPc)].data[0]) & 0x04, 0x04); // PC flag sent
    // The slice begins with the state-5 set itself; once the state traffic, including the waiting
    // polls, is filtered out, exactly the one setting request must remain.
    EXPECT_EQ(withoutState(log.mid(toPc, toStop - toPc)), QStringList{QLatin1String(c.request)});
    EXPECT_EQ(s.simulator.state(), 3);
    EXPECT_EQ(s.simulator.statistics().writesOutsidePc, 0u);
    // The reading starts again at once.
    EXPECT_EQ(s.machine.step(), int(ServiceStep::ReadDeviceType));
    EXPECT_FALSE(s.machine.pauseActive());
}

// Expected bytes follow the payloads: 12:34:56 goes out as 0c 22 38, the ServiceSim PC time
// 08:30:15 as 08 1e 0f, and 2 June 2024 (Sunday, weekday 1) as 18 06 01 02 for both date cases,
// since the PC date is that day; speeds end high byte first, 00 96 being 150 and 00 64 being 100,
// and Zet is forced to the external clock, so it sends the external case's bytes.
INSTANTIATE_TEST_SUITE_P(
    Payloads, ServiceWrite,
    ::testing::Values(
        WriteCase{"DateSunday", sim::DeviceType::Kal, true, SettingWrite::forDate(datePayload(QDate(2024, 6, 2))),
                  "47: 18 06 01 02"},
        WriteCase{"DateFromPc", sim::DeviceType::Kal, true, SettingWrite::forDateFromPc(), "47: 18 06 01 02"},
        WriteCase{"Time", sim::DeviceType::Kal, true, SettingWrite::forTime({12, 34, 56}), "46: 0c 22 38"},
        WriteCase{"TimeFromPc", sim::DeviceType::Kal, true, SettingWrite::forTimeFromPc(), "46: 08 1e 0f"},
        WriteCase{"BothWaysOnKalIsBackwards", sim::DeviceType::Kal, true,
                  SettingWrite::forDirection(directionPayload(2, kDeviceKal)), "05: 11 20 01"},
        WriteCase{"ForwardsOnTumaIsBothWays", sim::DeviceType::Tuma, false,
                  SettingWrite::forDirection(directionPayload(0, kDeviceTuma)), "05: 11 20 02"},
        WriteCase{"InfeedOffOnKal2IsPositive", sim::DeviceType::Kal2, true,
                  SettingWrite::forInfeed(infeedPayload(0, kDeviceKal2)), "05: 30 20 01"},
        WriteCase{"InfeedNegative", sim::DeviceType::Kal, true, SettingWrite::forInfeed(infeedPayload(2, kDeviceKal)),
                  "05: 30 20 00"},
        WriteCase{"InfeedOnTivernoIsOff", sim::DeviceType::Tiverno, false,
                  SettingWrite::forInfeed(infeedPayload(1, kDeviceTiverno)), "05: 30 20 02"},
        WriteCase{"ExternalClockSends150", sim::DeviceType::Kal, true,
                  SettingWrite::forSpeed(speedPayload(1, QStringLiteral("700"), kDeviceKal)),
                  "05: 20 20 01 02 34 00 96"},
        WriteCase{"Speed100OnOlderFirmware", sim::DeviceType::Kal, false,
                  SettingWrite::forSpeed(speedPayload(0, QStringLiteral("100"), kDeviceKal)),
                  "05: 20 20 00 03 4f 00 64"},
        WriteCase{"SpeedOnZetIsExternal", sim::DeviceType::Zet, true,
                  SettingWrite::forSpeed(speedPayload(0, QStringLiteral("100"), kDeviceZet)),
                  "05: 20 20 01 02 34 00 96"}),
    [](const ::testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

// A printer that never reaches state 5 makes the machine give up: no 05 request goes out, the
// state is polled about 200 times, and the last request still sets state 3.
TEST(ServiceWriteFailure, PrinterThatNeverReachesStatePcGetsStopAndTheMessage)
{
    sim::Settings st = servicetest::quickSettings();
    // A 100000-poll delay means state 5 is never reached within the machine's wait.
    st.pcDelayPolls = 100000;
    ServiceSim s({}, st);
    s.readPass();
    s.simulator.clearRequestLog();
    ASSERT_TRUE(s.write(SettingWrite::forDirection(0)));
    EXPECT_EQ(s.machine.lastOutcome(), WriteOutcome::Failed);

    const auto logged = s.simulator.requestLog();
    int stateReads = 0;
    bool settingSent = false;
    for (const sim::LoggedRequest &r : logged) {
        // A state read sends 0 in the second byte; each bool adds 0 or 1.
        stateReads += r.command == 0x01 && r.data.size() == 2 && r.data[1] == 0;
        settingSent |= r.command == 0x05;
    }
    EXPECT_FALSE(settingSent);
    // The range allows a few reads beyond 200 around the start and end of the wait.
    EXPECT_GE(stateReads, 200);
    EXPECT_LE(stateReads, 205);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back().command, 0x01);
    EXPECT_EQ(logged.back().data[1], 3);
    EXPECT_EQ(s.simulator.state(), 3);
    // The message takes the setting kind as an int; for Direction it is the general transfer
    // failure text.
    EXPECT_EQ(writeFailedMessage(static_cast<int>(SettingKind::Direction)),
              QStringLiteral("Einstellung konnte nicht auf den Drucker übertragen werden."));
}

// With write protect on, the printer goes through the sequence but keeps nothing, which comes back
// as Failed for both a direction and a date; with it off, the same direction write succeeds and
// the next pass reads it back.
TEST(ServiceWriteFailure, SettingThePrinterDidNotKeepIsReportedAsFailure)
{
    ServiceSim s;
    s.readPass();
    s.simulator.control(QStringLiteral("write-protect on"));
    ASSERT_TRUE(s.write(SettingWrite::forDirection(1)));
    EXPECT_EQ(s.machine.lastOutcome(), WriteOutcome::Failed);
    ASSERT_TRUE(s.write(SettingWrite::forDate(datePayload(QDate(2031, 1, 5)))));
    EXPECT_EQ(s.machine.lastOutcome(), WriteOutcome::Failed);

    s.simulator.control(QStringLiteral("write-protect off"));
    ASSERT_TRUE(s.write(SettingWrite::forDirection(1)));
    EXPECT_EQ(s.machine.lastOutcome(), WriteOutcome::Written);
    s.readPass();
    EXPECT_EQ(s.machine.readout().direction, 1);
}

// Only one write runs at a time, and a write starts only while the machine is reading.
TEST(ServiceWriteFailure, SecondWriteIsRefusedWhileOneRuns)
{
    ServiceSim s;
    s.readPass();
    ASSERT_TRUE(s.machine.startWrite(SettingWrite::forDirection(1)));
    // One tick moves the machine into the write, so writing() is already true when the second
    // start is tried.
    s.machine.tick();
    EXPECT_TRUE(s.machine.writing());
    EXPECT_FALSE(s.machine.startWrite(SettingWrite::forDirection(0)));
    for (int i = 0; i < 100 && s.machine.writing(); ++i)
        s.machine.tick();
    EXPECT_EQ(s.machine.lastOutcome(), WriteOutcome::Written);
    // The direction byte holds the first write's 1, so the refused 0 never reached the printer.
    EXPECT_EQ(s.simulator.readMemory(0x2011, 1), QByteArray(1, 1));

    // Nothing starts while the machine is not reading (frame closed).
    s.machine.stop();
    EXPECT_FALSE(s.machine.startWrite(SettingWrite::forDirection(0)));
}
