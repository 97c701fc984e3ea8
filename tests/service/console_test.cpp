// The service console against the simulated printer: every command's lines,
// the guarded access with its firmware check, and the console verb.
#include "servicesim.h"
#include "testutil.h"

#include "service/serviceconsole.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::service;
using servicetest::ServiceSim;

namespace {

struct ConsoleSim : ServiceSim {
    // The readiness lambda reads linkReady on every call, so a test that clears the flag after
    // construction changes what the console sees. The int callback does nothing here. The console
    // member is initialised after the ServiceSim base, so the base's commands already exist when
    // it is handed over.
    explicit ConsoleSim(sim::Profile profile = {})
        : ServiceSim(profile)
        , console(
              commands, [this] { return linkReady; }, [](int) {})
    {
        simulator.applyPreset(QStringLiteral("configured"));
        // These two diagnostic bytes come back unchanged in the FMC answer as "SFCF 0x12" and
        // "SFST 0xAB".
        simulator.setDiagnostics(0x12, 0xAB);
        simulator.control(QStringLiteral("strict on"));
    }
    ServiceConsole console;
};

// Expected answer to both "?" and "HELP": one space-padded row per command form, with settable
// commands listed once with their range in brackets and once without an argument, then an empty
// line. The row with the umlaut is built with fromUtf8 so its bytes are read as UTF-8.
QStringList helpLines()
{
    return {
        QStringLiteral("?                                          "),
        QStringLiteral("BAND.ZEILE2ANFAHREN  ms[0..60000]          "),
        QStringLiteral("BAND.ZEILE2ANFAHREN                        "),
        QStringLiteral("CLI.CLS  modus[0..1]                       "),
        QStringLiteral("CLI.CLS                                    "),
        QStringLiteral("CLS                                        "),
        QString::fromUtf8("EINLAUF.FILTER  filterstärke[0..100]       "),
        QStringLiteral("EINLAUF.FILTER                             "),
        QStringLiteral("FMC                                        "),
        QStringLiteral("FORMAT                                     "),
        QStringLiteral("HELP                                       "),
        QStringLiteral("INFO                                       "),
        QStringLiteral("IO                                         "),
        QStringLiteral("STATUS                                     "),
        QString(),
    };
}

// Both failure answers give the German line first, the English line second and an empty line last.
// The "No command" and "Command not known" answers in the cases below put English first.
const QStringList kNotExecuted{QString::fromUtf8("Kommando wurde nicht erfolgreich ausgeführt..."),
                               QStringLiteral("Command was not executed successfully..."), QString()};
const QStringList kNotSupported{QString::fromUtf8("Drucker unterstützt das Kommando nicht..."),
                                QStringLiteral("Printer does not support the Command..."), QString()};

} // namespace

TEST(ServiceConsole, EveryCommandAnswersWithItsLines)
{
    ConsoleSim s;
    struct Case {
        const char *line;
        bool success;
        QStringList lines;
    };
    // The cases run in order against one console, so each set command shows up in the read that
    // follows it. A filter of 250 reads back as 100 and -5 as 0. A belt delay of 70000 reads back
    // as 60000. Both the 23-digit value and 4294967296 also read back as 60000 rather than
    // wrapping to a small number. "  status  " shows that blanks are trimmed and case is ignored.
    // The suffixed filter read is still answered as a filter read, while STATUSX and the shorter
    // CLI.CL are unknown.
    const Case cases[] = {
        {"?", true, helpLines()},
        {"HELP", true, helpLines()},
        {"INFO", true, consolelines::info()},
        {"CLI.CLS", true, {QStringLiteral("CLI.CLS 0")}},
        {"STATUS", true, {QStringLiteral("IstStatusMaschine 003,   IstStatusFlash 0,   StackPointer 0x00")}},
        {"  status  ", true, {QStringLiteral("IstStatusMaschine 003,   IstStatusFlash 0,   StackPointer 0x00")}},
        {"FMC", true, {QStringLiteral("IstStatusFlash 0,   SFCF 0x12,   SFST 0xAB")}},
        {"IO", true, {QStringLiteral("Port0 0x05,   Port1 0x00,   Port2 0x00,   Port3 0x14")}},
        {"EINLAUF.FILTER", true, {QStringLiteral("EINLAUF.FILTER 30")}},
        {"EINLAUF.FILTERX", true, {QStringLiteral("EINLAUF.FILTER 30")}},
        {"BAND.ZEILE2ANFAHREN", true, {QStringLiteral("BAND.ZEILE2ANFAHREN 500ms")}},
        {"EINLAUF.FILTER 250", true, {}},
        {"EINLAUF.FILTER", true, {QStringLiteral("EINLAUF.FILTER 100")}},
        {"EINLAUF.FILTER -5", true, {}},
        {"EINLAUF.FILTER", true, {QStringLiteral("EINLAUF.FILTER 0")}},
        {"BAND.ZEILE2ANFAHREN 70000", true, {}},
        {"BAND.ZEILE2ANFAHREN", true, {QStringLiteral("BAND.ZEILE2ANFAHREN 60000ms")}},
        {"BAND.ZEILE2ANFAHREN 1234", true, {}},
        {"BAND.ZEILE2ANFAHREN", true, {QStringLiteral("BAND.ZEILE2ANFAHREN 1234ms")}},
        // Numbers saturate instead of wrapping round.
        {"BAND.ZEILE2ANFAHREN 99999999999999999999999", true, {}},
        {"BAND.ZEILE2ANFAHREN", true, {QStringLiteral("BAND.ZEILE2ANFAHREN 60000ms")}},
        {"BAND.ZEILE2ANFAHREN 4294967296", true, {}},
        {"BAND.ZEILE2ANFAHREN", true, {QStringLiteral("BAND.ZEILE2ANFAHREN 60000ms")}},
        {"", false, {QStringLiteral("No command to send to Printer..."), QString::fromUtf8("Kein Kommando für Drucker..."), QString()}},
        {"STATUSX", false, {QStringLiteral("Command not known..."), QStringLiteral("Kommando nicht bekannt..."), QString()}},
        {"CLI.CL", false, {QStringLiteral("Command not known..."), QStringLiteral("Kommando nicht bekannt..."), QString()}},
    };
    for (const Case &c : cases) {
        const ConsoleOutput o = s.console.execute(QString::fromUtf8(c.line));
        EXPECT_EQ(o.success, c.success) << c.line;
        EXPECT_EQ(o.lines, c.lines) << c.line;
        // No command in the table asks the caller to clear the memo; only CLS does, as the next
        // test shows.
        EXPECT_FALSE(o.clearMemo) << c.line;
        // Whatever a command did, the simulated printer must be back in the Stop state afterwards.
        EXPECT_EQ(s.simulator.state(), link::stateCode(link::PrinterState::Stop)) << c.line;
    }
    // The info text is checked by shape only: its first line is 49 characters long and its third
    // line is empty.
    EXPECT_EQ(consolelines::info().value(0).size(), 49);
    EXPECT_EQ(consolelines::info().value(2), QString());
    // None of the reads or writes above may count as a write outside PC or as a format.
    EXPECT_EQ(s.simulator.statistics().writesOutsidePc, 0u);
    EXPECT_EQ(s.simulator.statistics().formats, 0u);
}

// CLI.CLS takes only 0 or 1. Unlike the filter and belt settings, an out-of-range value such as 2
// or -1 is not clamped. It is refused with the not-executed answer, and the stored mode keeps its
// previous value (1 here).
TEST(ServiceConsole, ClearModeAndCls)
{
    ConsoleSim s;
    EXPECT_TRUE(s.console.execute(QStringLiteral("CLS")).clearMemo);
    ConsoleOutput o = s.console.execute(QStringLiteral("CLI.CLS 1"));
    EXPECT_TRUE(o.success);
    EXPECT_TRUE(o.lines.isEmpty());
    EXPECT_EQ(s.console.clearMode(), 1);
    o = s.console.execute(QStringLiteral("CLI.CLS 2"));
    EXPECT_FALSE(o.success);
    EXPECT_EQ(o.lines, kNotExecuted);
    EXPECT_EQ(s.console.clearMode(), 1);
    EXPECT_FALSE(s.console.execute(QStringLiteral("CLI.CLS -1")).success);
    EXPECT_EQ(s.console.execute(QStringLiteral("CLI.CLS")).lines, QStringList{QStringLiteral("CLI.CLS 1")});
    EXPECT_TRUE(s.console.execute(QStringLiteral("CLI.CLS 0")).success);
    EXPECT_EQ(s.console.clearMode(), 0);
}

// Every command that needs the printer fails with the same bilingual answer once linkReady is
// false, FORMAT included. The empty request log shows that the link check comes before anything is
// sent. HELP is answered locally and still succeeds.
TEST(ServiceConsole, WithoutLinkNothingIsSent)
{
    ConsoleSim s;
    s.linkReady = false;
    s.simulator.clearRequestLog();
    for (const char *line : {"STATUS", "FMC", "IO", "EINLAUF.FILTER", "BAND.ZEILE2ANFAHREN 5", "FORMAT"}) {
        const ConsoleOutput o = s.console.execute(QLatin1String(line));
        EXPECT_FALSE(o.success);
        EXPECT_EQ(o.lines, QStringList({QStringLiteral("No Communication to the Printer..."),
                                        QStringLiteral("Keine Kommunikation mit Drucker..."), QString()}));
    }
    EXPECT_TRUE(s.console.execute(QStringLiteral("HELP")).success);
    EXPECT_TRUE(s.log().isEmpty());
}

// A declined confirmation makes FORMAT fail without sending anything. The two bytes at 0x2060
// still hold 0x01f4, which is 500, the belt delay shown as "500ms" in the first test.
TEST(ServiceConsole, FormatAsksFirstAndNoSendsNothing)
{
    ConsoleSim s;
    s.simulator.clearRequestLog();
    int asked = 0;
    s.console.confirmFormat = [&] { ++asked; return false; };
    ConsoleOutput o = s.console.execute(QStringLiteral("FORMAT"));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(o.success);
    EXPECT_TRUE(s.log().isEmpty());
    EXPECT_EQ(s.simulator.readMemory(0x2060, 2), QByteArray::fromHex("01f4"));

    // Once confirmed, the format request appears in the log, the simulator counts exactly one
    // format, and the printer ends in Stop again.
    s.console.confirmFormat = [&] { ++asked; return true; };
    o = s.console.execute(QStringLiteral("FORMAT"));
    EXPECT_TRUE(o.success);
    EXPECT_EQ(o.lines, consolelines::formatReport());
    EXPECT_EQ(o.lines.size(), 15);
    EXPECT_EQ(o.lines.first(), QStringLiteral("Der Datenspeicher wurde erfolgreich formatiert."));
    EXPECT_TRUE(s.log().contains(QStringLiteral("06: 00 00 a5 0d")));
    EXPECT_EQ(s.simulator.statistics().formats, 1u);
    EXPECT_EQ(s.simulator.state(), link::stateCode(link::PrinterState::Stop));
    // Formatted: both settings read as not set.
    EXPECT_EQ(s.console.execute(QStringLiteral("BAND.ZEILE2ANFAHREN")).lines,
              QStringList{QStringLiteral("BAND.ZEILE2ANFAHREN ?ms")});
    // After these four bytes are written at 0x2030, the filter read also shows the not-set mark
    // "?".
    s.simulator.writeMemory(0x2030, QByteArray::fromHex("0100ffff"));
    EXPECT_EQ(s.console.execute(QStringLiteral("EINLAUF.FILTER")).lines, QStringList{QStringLiteral("EINLAUF.FILTER ?")});
}

// With the older firmware, setting the filter is refused as not supported after the device name
// has been asked for. That request is the last one logged. The filter byte at 0x2033 keeps 0x1e,
// the 30 read in the first test. The belt delay is still allowed: 700 is stored at 0x2060 as
// 0x02bc.
TEST(ServiceConsole, FirmwareCheckRefusesOldAndShortDeviceNames)
{
    sim::Profile old;
    old.newFirmware = false; // device name V02.50-KAL-8: the belt delay only
    ConsoleSim s(old);
    s.simulator.clearRequestLog();
    ConsoleOutput o = s.console.execute(QStringLiteral("EINLAUF.FILTER 20"));
    EXPECT_EQ(o.lines, kNotSupported);
    const QStringList log = s.log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().startsWith(QLatin1String("01: "))) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log.last().endsWith(QLatin1String(" 03")));
    EXPECT_EQ(s.simulator.state(), link::stateCode(link::PrinterState::Stop));
    EXPECT_EQ(s.simulator.readMemory(0x2033, 1), QByteArray::fromHex("1e"));
    EXPECT_TRUE(s.console.execute(QStringLiteral("BAND.ZEILE2ANFAHREN 700")).success);
    EXPECT_EQ(s.simulator.readMemory(0x2060, 2), QByteArray::fromHex("02bc"));

    // "V0": too short to carry a firmware code, which counts as not supported.
    for (const char *name : {"V0", "V"}) {
        // A device name shorter than the firmware code makes even the belt-delay read unsupported.
        // The printer still returns to Stop.
        s.simulator.control(QStringLiteral("device-name %1").arg(QLatin1String(name)));
        EXPECT_EQ(s.console.execute(QStringLiteral("BAND.ZEILE2ANFAHREN")).lines, kNotSupported) << name;
        EXPECT_EQ(s.simulator.state(), link::stateCode(link::PrinterState::Stop));
    }
}

TEST(ServiceConsole, GuardedFailuresReportNotExecutedAndEndInStop)
{
    ConsoleSim s;
    // The printer never reaches state 5: it stays in an error state.
    s.simulator.setState(7);
    // A read that cannot be carried out gives the not-executed answer. Calling guardedAccess
    // directly with the same state shows which GuardedResult lies behind it.
    EXPECT_EQ(s.console.execute(QStringLiteral("EINLAUF.FILTER")).lines, kNotExecuted);
    EXPECT_EQ(s.console.guardedAccess(0, [] { return 0; }), GuardedResult::NoPcAfterWait);
    s.simulator.setState(3);
    // Once the printer is in state 3 again, an access function that returns 1 yields
    // CommandFailed, and the printer is still put back into Stop.
    EXPECT_EQ(s.console.guardedAccess(0, [] { return 1; }), GuardedResult::CommandFailed);
    EXPECT_EQ(s.simulator.state(), link::stateCode(link::PrinterState::Stop));
    EXPECT_EQ(s.console.guardedAccess(ServiceConsole::kFilterCodeLimit, [] { return 0; }), GuardedResult::Ok);
}

namespace {

// Prepending in reverse order builds "--port <device> console <args...>". For {"status"} the
// command line is "--port", the simulator's device path, "console", "status".
testutil::ProcessResult consoleCtl(const ServiceSim &s, QStringList args)
{
    args.prepend(QStringLiteral("console"));
    args.prepend(s.server.devicePath());
    args.prepend(QStringLiteral("--port"));
    return testutil::runCtl(args);
}

} // namespace

// Runs the console through tamrixctl as a separate process against the simulator's device path.
// Stdout carries the answer followed by a newline.
TEST(CtlConsole, RunsOneLineAgainstThePrinter)
{
    ServiceSim s({}, servicetest::quickSettings(), false);
    s.simulator.applyPreset(QStringLiteral("configured"));
    auto r = consoleCtl(s, {QStringLiteral("status")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(r.out, QByteArray("IstStatusMaschine 003,   IstStatusFlash 0,   StackPointer 0x00\n"));

    // A set command without --yes ends with exit code 14 and leaves 0x01f4 (500) in memory. With
    // --yes, the value 70000 is clamped and stored as 0xea60, which is 60000.
    r = consoleCtl(s, {QStringLiteral("BAND.ZEILE2ANFAHREN 70000")});
    EXPECT_EQ(r.exitCode, 14);
    EXPECT_EQ(s.simulator.readMemory(0x2060, 2), QByteArray::fromHex("01f4"));
    r = consoleCtl(s, {QStringLiteral("--yes"), QStringLiteral("BAND.ZEILE2ANFAHREN 70000")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(s.simulator.readMemory(0x2060, 2), QByteArray::fromHex("ea60"));

    s.simulator.clearRequestLog();
    // FORMAT without --yes also ends with code 14, and nothing is sent or formatted.
    r = consoleCtl(s, {QStringLiteral("FORMAT")});
    EXPECT_EQ(r.exitCode, 14);
    EXPECT_EQ(s.simulator.statistics().formats, 0u);
    EXPECT_TRUE(s.log().isEmpty());

    r = consoleCtl(s, {QStringLiteral("NOPE")});
    EXPECT_EQ(r.exitCode, 1);
    // tamrixctl keeps the English line of the console's two.
    EXPECT_EQ(r.err, QByteArray("Command not known...\n\n"));

    // HELP needs no printer at all.
    r = testutil::runCtl({QStringLiteral("--port"), QStringLiteral("/dev/null-none"), QStringLiteral("console"),
                          QStringLiteral("HELP")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith("?    "));
}
