/*
 * Turns one typed console line into a ConsoleOutput. execute() trims and upper-cases the line,
 * classifyConsoleLine picks the command, and run() answers it either from the fixed consolelines
 * texts or by talking to the printer through PrinterCommands. Commands that need the printer are
 * refused with the no-communication lines when the linkReady hook is unset or returns false. The
 * filter, belt-delay and format commands, whether they read or write, go through guardedAccess,
 * which puts the command between a request for state PC and a request for state Stop. The clear
 * mode set by CLI.CLS is the only state kept from one line to the next.
 */
#include "service/serviceconsole.h"

#include "link/protocol.h"

#include <algorithm>
#include <limits>

namespace tamrix::service {

namespace {

// Command names; the three with a number are recognised by their name alone
// at the start of the line.
const QString kConsoleClearModeName = QStringLiteral("CLI.CLS");
const QString kConsoleFilterName = QStringLiteral("EINLAUF.FILTER");
const QString kConsoleBeltDelayName = QStringLiteral("BAND.ZEILE2ANFAHREN");

constexpr int kConsoleGuardPauseMs = 250;
constexpr int kConsoleStatePollMs = 50;
// These two counts end the polling loop of guardedAccess independently; each read that does not
// end the loop is followed by a 50 ms pause, so at most 20 + 200 = 220 pauses, 11 s in all, come
// before it gives up.
constexpr int kConsoleMaxFailedReads = 20;
constexpr int kConsoleMaxOtherStates = 200;
// Both widths pad lines with blanks to a fixed length; longer lines are not cut.
constexpr int kConsoleInfoWidth = 49;
constexpr int kConsoleHelpWidth = 43;

// Appends one empty string, so each message block ends with a blank memo line.
QStringList withEmptyLine(QStringList lines)
{
    lines << QString();
    return lines;
}

bool startsWithName(const QString &line, const QString &name)
{
    return line.startsWith(name);
}

enum class ConsoleCommand {
    None,
    Help,
    Info,
    Cls,
    ClearMode,
    Status,
    Fmc,
    Io,
    Filter,
    BeltDelay,
    Format
};

// Expects a trimmed, upper-case line; lower-case input falls through to None, which is why callers
// pass it through normalised() first. Apart from the three prefix names, a command must match
// exactly, so "STATUS X" is None.
ConsoleCommand classifyConsoleLine(const QString &trimmedUpper)
{
    const QString &l = trimmedUpper;
    if (l == QLatin1String("?") || l == QLatin1String("HELP"))
        return ConsoleCommand::Help;
    if (l == QLatin1String("INFO"))
        return ConsoleCommand::Info;
    if (l == QLatin1String("CLS"))
        return ConsoleCommand::Cls;
    if (startsWithName(l, kConsoleClearModeName))
        return ConsoleCommand::ClearMode;
    if (l == QLatin1String("STATUS"))
        return ConsoleCommand::Status;
    if (l == QLatin1String("FMC"))
        return ConsoleCommand::Fmc;
    if (l == QLatin1String("IO"))
        return ConsoleCommand::Io;
    if (startsWithName(l, kConsoleFilterName))
        return ConsoleCommand::Filter;
    if (startsWithName(l, kConsoleBeltDelayName))
        return ConsoleCommand::BeltDelay;
    if (l == QLatin1String("FORMAT"))
        return ConsoleCommand::Format;
    return ConsoleCommand::None;
}

QString normalised(const QString &line)
{
    return line.trimmed().toUpper();
}

// Only the low byte is shown, padded to two upper-case digits: 10 gives "0x0A" and 0x1AB gives
// "0xAB".
QString consoleHex(int v)
{
    return QStringLiteral("0x") + QString::number(v & 0xFF, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace

namespace consolelines {

// The names come in sorted order, each padded to 43 characters.
QStringList help()
{
    const char *const names[] = {"?",
                                 "BAND.ZEILE2ANFAHREN  ms[0..60000]",
                                 "BAND.ZEILE2ANFAHREN",
                                 "CLI.CLS  modus[0..1]",
                                 "CLI.CLS",
                                 "CLS",
                                 "EINLAUF.FILTER  filterstärke[0..100]",
                                 "EINLAUF.FILTER",
                                 "FMC",
                                 "FORMAT",
                                 "HELP",
                                 "INFO",
                                 "IO",
                                 "STATUS"};
    QStringList lines;
    for (const char *n : names)
        lines << QString::fromUtf8(n).leftJustified(kConsoleHelpWidth, QLatin1Char(' '));
    return withEmptyLine(lines);
}

QStringList info()
{
    return withEmptyLine({QStringLiteral("CLI von Tamrix").leftJustified(kConsoleInfoWidth, QLatin1Char(' ')),
                          QStringLiteral("Service-Konsole der Tamrix Drucker-Software, Verlano AG")});
}

// Ends with its own empty string, so it does not go through withEmptyLine.
QStringList formatReport()
{
    return {QString::fromUtf8("Der Datenspeicher wurde erfolgreich formatiert."),
            QStringLiteral("The Data Memory has been formatted successfully."),
            QString(),
            QString::fromUtf8("Alle Konfigurationen und Drucktexte wurden gelöscht."),
            QStringLiteral("All Configurations and Data were deleted."),
            QString(),
            QString::fromUtf8("Bitte führen Sie folgende Schritte durch:"),
            QStringLiteral("Please follow these steps:"),
            QString(),
            QStringLiteral("1. Drucker konfigurieren (--> Tamrix/Service/Drucker)."),
            QStringLiteral("   Configure the Printer (--> Tamrix/Service/Printer)."),
            QString(),
            QStringLiteral("2. Drucker mit 8 Drucktexten beladen (--> Tamrix)."),
            QStringLiteral("   Download Data to the Printer (--> Tamrix)."),
            QString()};
}

QStringList noCommand()
{
    return withEmptyLine({QStringLiteral("No command to send to Printer..."),
                          QString::fromUtf8("Kein Kommando für Drucker...")});
}

QStringList noCommunication()
{
    return withEmptyLine({QStringLiteral("No Communication to the Printer..."),
                          QStringLiteral("Keine Kommunikation mit Drucker...")});
}

QStringList notSupported()
{
    return withEmptyLine({QString::fromUtf8("Drucker unterstützt das Kommando nicht..."),
                          QStringLiteral("Printer does not support the Command...")});
}

QStringList notExecuted()
{
    return withEmptyLine({QString::fromUtf8("Kommando wurde nicht erfolgreich ausgeführt..."),
                          QStringLiteral("Command was not executed successfully...")});
}

QStringList notKnown()
{
    return withEmptyLine({QStringLiteral("Command not known..."), QStringLiteral("Kommando nicht bekannt...")});
}

QStringList formatCancelled()
{
    return withEmptyLine({QStringLiteral("Kommando wurde abgebrochen, es wurde nichts gesendet..."),
                          QStringLiteral("Command was cancelled, nothing was sent...")});
}

} // namespace consolelines

ServiceConsole::ServiceConsole(link::PrinterCommands &commands, std::function<bool()> linkReady, Sleep sleep)
    : m_commands(commands)
    , m_linkReady(std::move(linkReady))
    , m_sleep(std::move(sleep))
{
}

// Without a Sleep hook the pause falls back to the link's clock.
void ServiceConsole::sleep(int ms) const
{
    if (m_sleep)
        m_sleep(ms);
    else
        m_commands.link().clock().sleepMs(ms);
}

QStringList ServiceConsole::knownCommands()
{
    return {QStringLiteral("?"), QStringLiteral("BAND.ZEILE2ANFAHREN"), QStringLiteral("CLI.CLS"),
            QStringLiteral("CLS"), QStringLiteral("EINLAUF.FILTER"), QStringLiteral("FMC"),
            QStringLiteral("FORMAT"), QStringLiteral("HELP"), QStringLiteral("INFO"),
            QStringLiteral("IO"), QStringLiteral("STATUS")};
}

QStringList ServiceConsole::waitingLines()
{
    return {QStringLiteral("Please wait..."), QStringLiteral("Bitte warten..."), QString()};
}

// Help, Info, Cls and ClearMode are answered locally and work without a link.
bool ServiceConsole::needsPrinter(const QString &line)
{
    switch (classifyConsoleLine(normalised(line))) {
    case ConsoleCommand::Status:
    case ConsoleCommand::Fmc:
    case ConsoleCommand::Io:
    case ConsoleCommand::Filter:
    case ConsoleCommand::BeltDelay:
    case ConsoleCommand::Format: return true;
    default: return false;
    }
}

// The filter and belt-delay commands are guarded both when setting and when only reading, because
// run() sends either form through guardedAccess.
bool ServiceConsole::isGuarded(const QString &line)
{
    switch (classifyConsoleLine(normalised(line))) {
    case ConsoleCommand::Filter:
    case ConsoleCommand::BeltDelay:
    case ConsoleCommand::Format: return true;
    default: return false;
    }
}

bool ServiceConsole::isFormat(const QString &line)
{
    return classifyConsoleLine(normalised(line)) == ConsoleCommand::Format;
}

// Traced example: "  -42x" skips the blanks, takes the sign, reads 4 and 2, and gives -42; the
// trailing "x" is ignored. A sign followed by a blank, as in "- 5", or a lone "-", gives false.
bool ServiceConsole::readNumber(const QString &rest, qint64 *value)
{
    int i = 0;
    const int n = static_cast<int>(rest.size());
    while (i < n && (rest[i] == QLatin1Char(' ') || rest[i] == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (rest[i] == QLatin1Char('+') || rest[i] == QLatin1Char('-'))) {
        negative = rest[i] == QLatin1Char('-');
        ++i;
    }
    // isDigit() also accepts digits from other scripts, so the check against '9' limits the first
    // digit to ASCII.
    if (i >= n || !rest[i].isDigit() || rest[i].unicode() > '9')
        return false;
    // Saturates far above every limit the commands use.
    constexpr qint64 kCeiling = std::numeric_limits<qint32>::max();
    qint64 v = 0;
    for (; i < n && rest[i].unicode() >= '0' && rest[i].unicode() <= '9'; ++i)
        v = std::min(kCeiling, v * 10 + (rest[i].unicode() - '0'));
    *value = negative ? -v : v;
    return true;
}

ConsoleOutput ServiceConsole::fail(const QStringList &message) const
{
    ConsoleOutput o;
    o.success = false;
    o.lines = message;
    return o;
}

ConsoleOutput ServiceConsole::execute(const QString &line)
{
    return run(normalised(line));
}

// Stop is requested on every path, even when the request for PC was refused, and each path ends
// with a 250 ms pause.
GuardedResult ServiceConsole::guardedAccess(int codeLimit, const std::function<int()> &command)
{
    GuardedResult result = GuardedResult::Ok;
    if (m_commands.setState(link::PrinterState::Pc) != link::kResultOk) {
        result = GuardedResult::NoPcState;
    } else {
        // A pause after the state request and before the first read.
        sleep(kConsoleGuardPauseMs);
        int failedReads = 0;
        int otherStates = 0;
        for (;;) {
            int state = 0;
            if (m_commands.readState(&state) != link::kResultOk) {
                if (++failedReads > kConsoleMaxFailedReads) {
                    result = GuardedResult::StateUnreadable;
                    break;
                }
            } else if (state != link::stateCode(link::PrinterState::Pc)) {
                if (++otherStates > kConsoleMaxOtherStates) {
                    result = GuardedResult::NoPcAfterWait;
                    break;
                }
            } else {
                break;
            }
            sleep(kConsoleStatePollMs);
        }
    }
    if (result == GuardedResult::Ok) {
        link::DeviceInfo info;
        if (m_commands.readDeviceName(&info) != link::kResultOk) {
            result = GuardedResult::NoDeviceName;
        } else if (info.text.size() < 3) {
            // Without the two characters of the firmware code nothing tells
            // what the firmware can do.
            result = GuardedResult::NotSupported;
        } else {
            // The code is built from the raw character values at positions 1 and 2, not from their
            // digit values: bytes 0x35 and 0x33 give 10 * 53 + 51 = 581.
            const int code = 10 * static_cast<unsigned char>(info.text.at(1))
                             + static_cast<unsigned char>(info.text.at(2));
            // The code must exceed the limit; a code equal to the limit counts as not supported.
            if (code <= codeLimit) {
                result = GuardedResult::NotSupported;
            } else {
                if (command() != link::kResultOk)
                    result = GuardedResult::CommandFailed;
                // The pause follows the command whether or not it succeeded.
                sleep(kConsoleGuardPauseMs);
            }
        }
    }
    // A failed Stop replaces only an Ok result, so an earlier cause is kept.
    if (m_commands.setState(link::PrinterState::Stop) != link::kResultOk && result == GuardedResult::Ok)
        result = GuardedResult::NoStopState;
    sleep(kConsoleGuardPauseMs);
    return result;
}

// Expects a line already passed through normalised(); the empty check therefore also catches lines
// of blanks only.
ConsoleOutput ServiceConsole::run(const QString &l)
{
    if (l.isEmpty())
        return fail(consolelines::noCommand());
    const ConsoleCommand command = classifyConsoleLine(l);
    if (command == ConsoleCommand::None)
        return fail(consolelines::notKnown());
    // An unset linkReady hook counts as no link.
    if (needsPrinter(l) && !(m_linkReady && m_linkReady()))
        return fail(consolelines::noCommunication());

    ConsoleOutput ok;
    ok.success = true;
    // Every guarded result other than NotSupported gives the not-executed lines, including
    // NoStopState after the command itself succeeded.
    const auto guardedOutcome = [&](GuardedResult result) {
        if (result == GuardedResult::NotSupported)
            return fail(consolelines::notSupported());
        return fail(consolelines::notExecuted());
    };

    switch (command) {
    case ConsoleCommand::None: break;
    case ConsoleCommand::Help: ok.lines = consolelines::help(); return ok;
    case ConsoleCommand::Info: ok.lines = consolelines::info(); return ok;
    case ConsoleCommand::Cls: ok.clearMemo = true; return ok;
    case ConsoleCommand::ClearMode: {
        qint64 n = 0;
        // Without a number the current mode is shown; a value outside 0..1 leaves the mode
        // unchanged and fails.
        if (!readNumber(l.mid(kConsoleClearModeName.size()), &n)) {
            ok.lines << QStringLiteral("CLI.CLS %1").arg(m_clearMode);
            return ok;
        }
        if (n < 0 || n > 1)
            return fail(consolelines::notExecuted());
        m_clearMode = static_cast<int>(n);
        return ok;
    }
    case ConsoleCommand::Status: {
        int state = 0, busy = 0, third = 0;
        if (m_commands.readState(&state, &busy, &third) != link::kResultOk)
            return fail(consolelines::notExecuted());
        // The state is padded to three digits (5 shows as "005"), and the third value is shown in
        // hex.
        ok.lines << QStringLiteral("IstStatusMaschine %1,   IstStatusFlash %2,   StackPointer %3")
                        .arg(state, 3, 10, QLatin1Char('0'))
                        .arg(busy)
                        .arg(consoleHex(third));
        return ok;
    }
    case ConsoleCommand::Fmc: {
        int busy = 0, d1 = 0, d2 = 0;
        if (m_commands.readStatusDiagnostics(&busy, &d1, &d2) != link::kResultOk)
            return fail(consolelines::notExecuted());
        ok.lines << QStringLiteral("IstStatusFlash %1,   SFCF %2,   SFST %3").arg(busy).arg(consoleHex(d1), consoleHex(d2));
        return ok;
    }
    case ConsoleCommand::Io: {
        std::array<std::uint8_t, 4> in{};
        if (m_commands.readInputs(&in) != link::kResultOk)
            return fail(consolelines::notExecuted());
        ok.lines << QStringLiteral("Port0 %1,   Port1 %2,   Port2 %3,   Port3 %4")
                        .arg(consoleHex(in[0]), consoleHex(in[1]), consoleHex(in[2]), consoleHex(in[3]));
        return ok;
    }
    case ConsoleCommand::Filter: {
        qint64 n = 0;
        if (readNumber(l.mid(kConsoleFilterName.size()), &n)) {
            // Out-of-range values are clamped, not refused: "EINLAUF.FILTER 150" sends 100, "-3"
            // sends 0, and both report success.
            const int value = static_cast<int>(std::clamp<qint64>(n, 0, kFilterMax));
            const GuardedResult r = guardedAccess(kFilterCodeLimit, [&] { return m_commands.setInfeedFilter(value); });
            if (r != GuardedResult::Ok)
                return guardedOutcome(r);
            return ok;
        }
        int strength = 0;
        const GuardedResult r = guardedAccess(kFilterCodeLimit, [&] { return m_commands.readInfeedSetting(nullptr, &strength); });
        if (r != GuardedResult::Ok)
            return guardedOutcome(r);
        // A strength above 254 is shown as "?".
        ok.lines << (strength > 254 ? QStringLiteral("EINLAUF.FILTER ?") : QStringLiteral("EINLAUF.FILTER %1").arg(strength));
        return ok;
    }
    case ConsoleCommand::BeltDelay: {
        qint64 n = 0;
        if (readNumber(l.mid(kConsoleBeltDelayName.size()), &n)) {
            const int value = static_cast<int>(std::clamp<qint64>(n, 0, kBeltDelayMax));
            const GuardedResult r = guardedAccess(kBeltDelayCodeLimit, [&] { return m_commands.setBeltDelay(value); });
            if (r != GuardedResult::Ok)
                return guardedOutcome(r);
            return ok;
        }
        int delay = 0;
        const GuardedResult r = guardedAccess(kBeltDelayCodeLimit, [&] { return m_commands.readBeltDelay(&delay); });
        if (r != GuardedResult::Ok)
            return guardedOutcome(r);
        // 0xFFFF is shown as "?ms".
        ok.lines << (delay == 0xFFFF ? QStringLiteral("BAND.ZEILE2ANFAHREN ?ms")
                                     : QStringLiteral("BAND.ZEILE2ANFAHREN %1ms").arg(delay));
        return ok;
    }
    case ConsoleCommand::Format: {
        // Formatting erases every print text and setting: it needs a yes.
        if (!confirmFormat || !confirmFormat())
            return fail(consolelines::formatCancelled());
        // Formatting requires a firmware code above the belt-delay limit of 528.
        const GuardedResult r = guardedAccess(kBeltDelayCodeLimit, [&] { return m_commands.formatMemory(); });
        if (r != GuardedResult::Ok)
            return guardedOutcome(r);
        ok.lines = consolelines::formatReport();
        return ok;
    }
    }
    return fail(consolelines::notKnown());
}

} // namespace tamrix::service
