// tamrixctl console "LINE": one line of the service console, its answer on
// stdout as the console page shows it.
#include "command.h"
#include "printerconnection.h"
#include "printerfinder.h"

#include "link/printercommands.h"
#include "link/seriallink.h"
#include "service/serviceconsole.h"

namespace tamrixctl {
namespace {

using namespace tamrix;

int runConsole(Context &ctx)
{
    Args args(ctx.args);
    const bool yes = args.flag(QStringLiteral("--yes"));
    const SearchOptions search = searchOptions(args);
    const QStringList rest = args.positional();
    if (rest.size() != 1)
        throw UsageError{QStringLiteral("console needs exactly one command line (quote it)")};
    const QString line = rest.first();

    if (service::ServiceConsole::isGuarded(line) && !yes) {
        verbError(QStringLiteral("%1 puts the printer into PC mode and %2; add --yes to run it "
                                 "(nothing was sent)")
                      .arg(line.trimmed().toUpper(),
                           service::ServiceConsole::isFormat(line)
                               ? QStringLiteral("erases every print text and setting on the printer")
                               : QStringLiteral("reads or changes a machine setting")));
        return kExitConsoleNeedsYes;
    }

    link::SerialLink serial;
    link::PrinterCommands commands(serial);
    bool linkReady = false;
    if (service::ServiceConsole::needsPrinter(line)) {
        if (const int rc = openPrinter(PrinterVerbs::Service, ctx.global.port, search, commands))
            return rc;
        linkReady = true;
    }
    service::ServiceConsole console(commands, [&linkReady] { return linkReady; });
    console.confirmFormat = [yes] { return yes; };
    const service::ConsoleOutput output = console.execute(line);
    const QString text = output.lines.join(QLatin1Char('\n')) + (output.lines.isEmpty() ? QString() : QStringLiteral("\n"));
    if (output.success) {
        out(text);
        return kExitOk;
    }
    err(text);
    return kExitFailure;
}

const CommandRegistration consoleReg{Command{
    QStringLiteral("console"),
    QStringLiteral("[--port DEV] console [--yes] [--usb] [--bluetooth] [--timeout SECS] \"LINE\""),
    QStringLiteral("Runs one line of the service console (the CLI page of the service frame) and\n"
                   "prints its answer lines as the console shows them. Lines are compared in upper\n"
                   "case: ?, HELP, INFO, CLS, CLI.CLS, STATUS, FMC, IO, EINLAUF.FILTER [0..100],\n"
                   "BAND.ZEILE2ANFAHREN [0..60000], FORMAT. The last three put the printer into\n"
                   "state 5 (PC) and back into state 3 (Stop); they run only with --yes. FORMAT\n"
                   "erases every print text and setting on the printer.\n"
                   "With --port DEV (a device path or a port number) that port is used, otherwise\n"
                   "the printer search finds the printer:\n")
        + kSearchOptions
        + QStringLiteral("\nExit codes: 0 success (answer on stdout), 1 the command failed, is not known\n"
                         "or not supported (the console's message on stderr), 2 usage error, 3 a\n"
                         "guarded command without --yes (nothing sent), 7 no printer found."),
    runConsole}};

} // namespace
} // namespace tamrixctl
