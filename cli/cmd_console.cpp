// tamrixctl console "LINE": one line of the service console, its answer on
// stdout as the console page shows it, in English.
#include "command.h"
#include "printerconnection.h"
#include "printerfinder.h"

#include "link/printercommands.h"
#include "link/seriallink.h"
#include "service/serviceconsole.h"

#include <QHash>
#include <QSet>

namespace tamrixctl {
namespace {

using namespace tamrix;

// The console page answers in German and English, a line each; tamrixctl
// keeps the English line. Its German-only lines get an English one. The
// console's command and register names (EINLAUF.FILTER, IstStatusMaschine)
// are names of the printer's firmware and stay as they are.
QStringList englishLines(const QStringList &lines)
{
    // A line whose trimmed text is in this set is dropped outright, so only its English
    // counterpart remains.
    static const QSet<QString> germanHalves{
        QString::fromUtf8("Der Datenspeicher wurde erfolgreich formatiert."),
        QString::fromUtf8("Alle Konfigurationen und Drucktexte wurden gelöscht."),
        QString::fromUtf8("Bitte führen Sie folgende Schritte durch:"),
        QStringLiteral("1. Drucker konfigurieren (--> Tamrix/Service/Drucker)."),
        QStringLiteral("2. Drucker mit 8 Drucktexten beladen (--> Tamrix)."),
        QString::fromUtf8("Kein Kommando für Drucker..."),
        QStringLiteral("Keine Kommunikation mit Drucker..."),
        QString::fromUtf8("Drucker unterstützt das Kommando nicht..."),
        QString::fromUtf8("Kommando wurde nicht erfolgreich ausgeführt..."),
        QStringLiteral("Kommando nicht bekannt..."),
        QStringLiteral("Kommando wurde abgebrochen, es wurde nichts gesendet..."),
        QStringLiteral("Bitte warten..."),
    };
    // Applied as substrings to every kept line; the keys do not overlap, so the order in which
    // QHash iterates does not change the result.
    static const QHash<QString, QString> replaced{
        {QStringLiteral("CLI von Tamrix"), QStringLiteral("CLI of Tamrix")},
        {QStringLiteral("Service-Konsole der Tamrix Drucker-Software, Verlano AG"),
         QStringLiteral("Service console of the Tamrix printer software, Verlano AG")},
        {QString::fromUtf8("filterstärke"), QStringLiteral("strength")},
        {QStringLiteral("modus"), QStringLiteral("mode")},
    };
    QStringList english;
    // line is taken by value, so replace changes a copy and not output.lines.
    for (QString line : lines) {
        if (germanHalves.contains(line.trimmed()))
            continue;
        for (auto it = replaced.cbegin(); it != replaced.cend(); ++it)
            line.replace(it.key(), it.value());
        english << line;
    }
    return english;
}

int runConsole(Context &ctx)
{
    const Args &args = ctx.args;
    const bool yes = args.flag(QStringLiteral("--yes"));
    const SearchOptions search = searchOptions(args);
    const QStringList rest = args.positional();
    if (rest.size() != 1)
        throw UsageError{QStringLiteral("console needs exactly one command line (quote it)")};
    const QString line = rest.first();

    // A guarded line is refused before any port is opened; the message tells FORMAT apart from the
    // commands that read or change a machine setting.
    if (service::ServiceConsole::isGuarded(line) && !yes) {
        verbError(QStringLiteral("%1 puts the printer into PC mode and %2; add --yes to run it "
                                 "(nothing was sent)")
                      .arg(line.trimmed().toUpper(),
                           service::ServiceConsole::isFormat(line)
                               ? QStringLiteral("erases every print text and setting on the printer")
                               : QStringLiteral("reads or changes a machine setting")));
        return kExitNeedsYes;
    }

    link::SerialLink serial;
    link::PrinterCommands commands(serial);
    bool linkReady = false;
    // Lines that need no printer run without opening a port, and the console is then told the link
    // is not ready.
    if (service::ServiceConsole::needsPrinter(line)) {
        // A nonzero code from openPrinter is answered unchanged.
        if (const int rc = openPrinter(ctx.port(), search, commands))
            return rc;
        linkReady = true;
    }
    // The lambda captures linkReady by reference, so the console reads its value whenever it asks,
    // not at construction.
    service::ServiceConsole console(commands, [&linkReady] { return linkReady; });
    // The console's own FORMAT confirmation is answered by --yes, the same flag the guard above
    // already demanded.
    console.confirmFormat = [yes] { return yes; };
    const service::ConsoleOutput output = console.execute(line);
    const QStringList lines = englishLines(output.lines);
    // A trailing newline is added only when there are lines, so an empty answer prints nothing at
    // all.
    const QString text = lines.join(QLatin1Char('\n')) + (lines.isEmpty() ? QString() : QStringLiteral("\n"));
    if (output.success) {
        out(text);
        return kExitOk;
    }
    // On failure the answer goes to stderr, and the code is kExitFailure.
    err(text);
    return kExitFailure;
}

const CommandRegistration consoleReg{Command{
    QStringLiteral("console"),
    QStringLiteral("run one line of the service console"),
    {QStringLiteral("[--yes] [--port DEV] [--usb] [--bluetooth] [--timeout SECS] \"LINE\"")},
    QStringLiteral("Runs one line of the service console (the CLI page of the service frame) and prints its "
                   "answer lines as the console shows them. Lines are compared in upper case: ?, HELP, INFO, CLS, "
                   "CLI.CLS, STATUS, FMC, IO, EINLAUF.FILTER [0 ... 100], BAND.ZEILE2ANFAHREN [0 ... 60000], "
                   "FORMAT. The last three put the printer into state 5 (PC) and back into state 3 (stop); they "
                   "run only with --yes. FORMAT erases every print text and setting on the printer. With --port "
                   "that port is used, otherwise the printer search finds the printer."),
    QList<OptionSpec>{{QStringLiteral("--yes"), {}, QStringLiteral("run a command that changes the printer (EINLAUF.FILTER, BAND.ZEILE2ANFAHREN, "
                                                                   "FORMAT)"),
                       ValueKind::None,
                       {},
                       {}}}
        + printerOptions(),
    {ValueKind::Text,
     {QStringLiteral("HELP"), QStringLiteral("INFO"), QStringLiteral("CLS"), QStringLiteral("CLI.CLS"),
      QStringLiteral("STATUS"), QStringLiteral("FMC"), QStringLiteral("IO"), QStringLiteral("EINLAUF.FILTER"),
      QStringLiteral("BAND.ZEILE2ANFAHREN"), QStringLiteral("FORMAT")},
     {}},
    {kExitNoPrinter, kExitNeedsYes},
    {},
    runConsole}};

} // namespace
} // namespace tamrixctl
