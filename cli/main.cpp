// tamrixctl: the command-line tool for scripting and service.
#include "command.h"

#include "base/qtmessages.h"
#include "helptext.h"

#include <QGuiApplication>
#include <clocale>

using namespace tamrixctl;

namespace {

// The message is prefixed with the verb and sub-verb when known, else with "tamrixctl: ". The
// usage hint follows, and the answer is always kExitUsage.
int usageError(const QString &message, const Command *command = nullptr, const Command *sub = nullptr)
{
    if (command)
        verbError(sub ? command->name + QLatin1Char(' ') + sub->name : command->name, message);
    else
        err(QStringLiteral("tamrixctl: ") + message + QLatin1Char('\n'));
    err(usageHint(command, sub));
    return kExitUsage;
}

// help [VERB [SUB]]
int runHelp(const QStringList &args)
{
    if (args.isEmpty()) {
        out(mainHelp());
        return kExitOk;
    }
    // Words after VERB SUB are ignored.
    const auto it = commands().constFind(args.first());
    if (it == commands().constEnd())
        return usageError(QStringLiteral("unknown verb %1").arg(args.first()));
    const Command *sub = nullptr;
    if (args.size() > 1) {
        sub = it->sub(args[1]);
        if (!sub)
            return usageError(QStringLiteral("%1 has no sub-verb %2").arg(it->name, args[1]), &*it);
    }
    out(verbHelp(*it, sub));
    return kExitOk;
}

} // namespace

int main(int argc, char **argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    // The global options and the help need no application object.
    GlobalOptions global;
    // Global options are read only before the verb. The first word without a leading '-' ends
    // them, so an option after the verb goes to the verb's own parsing. "--port" takes the next
    // word as its value even if that word starts with '-'.
    while (!args.isEmpty() && args.first().startsWith(QLatin1Char('-'))) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out(mainHelp());
            return kExitOk;
        }
        if (a == QLatin1String("-V") || a == QLatin1String("--version")) {
            out(QStringLiteral("tamrixctl " TAMRIX_VERSION "\n"));
            return kExitOk;
        }
        if (a == QLatin1String("--port")) {
            if (args.isEmpty())
                return usageError(QStringLiteral("--port needs a value (DEV)"));
            global.port = args.takeFirst();
        } else if (a.startsWith(QLatin1String("--port="))) {
            // mid(7) skips the seven characters of "--port=", so "--port=COM3" gives "COM3" and
            // "--port=" gives an empty port.
            global.port = a.mid(7);
        } else {
            return usageError(QStringLiteral("unknown option %1").arg(a));
        }
    }
    if (args.isEmpty())
        return usageError(QStringLiteral("a verb is needed"));
    const QString verb = args.takeFirst();
    // Hidden verbs for the shell completion and the build of the manual page.
    if (verb == QLatin1String("__complete")) {
        const QStringList lines = completions(args);
        // No completions print nothing at all, not a lone newline.
        out(lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        return kExitOk;
    }
    if (verb == QLatin1String("__man")) {
        // With no date argument, value(0) gives an empty string.
        out(manPage(args.value(0)));
        return kExitOk;
    }
    if (verb == QLatin1String("__table")) {
        out(tableListing());
        return kExitOk;
    }
    if (verb == QLatin1String("help"))
        return runHelp(args);

    const auto it = commands().constFind(verb);
    if (it == commands().constEnd())
        return usageError(QStringLiteral("unknown verb %1").arg(verb));
    const Command &command = *it;
    const Command *sub = nullptr;
    if (!command.subs.isEmpty()) {
        if (args.isEmpty())
            return usageError(QStringLiteral("a sub-verb is needed"), &command);
        const QString name = args.takeFirst();
        // A help option in the sub-verb's place shows the help of the whole verb.
        if (name == QLatin1String("-h") || name == QLatin1String("--help")) {
            out(verbHelp(command));
            return kExitOk;
        }
        sub = command.sub(name);
        if (!sub)
            return usageError(QStringLiteral("unknown sub-verb %1").arg(name), &command);
    }
    const Command &runs = sub ? *sub : command;
    Context ctx;
    ctx.global = global;
    try {
        // Options are parsed against the command that runs, which is the sub-verb when there is
        // one; a UsageError becomes kExitUsage with the hint.
        ctx.args = Args(runs, args);
    } catch (const UsageError &e) {
        return usageError(e.message, &command, sub);
    }
    // Help is answered before any application object exists.
    if (ctx.args.helpAsked()) {
        out(verbHelp(command, sub));
        return kExitOk;
    }

    tamrix::quietenQtSetupNotes();
    // Rendering needs a GUI application object (fonts); nothing is shown. Qt
    // sees no arguments: they are the verb's.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps a reference to this count, so it must outlive app. With 1, Qt sees only argv[0].
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamrixctl"));
    // The system's reasons (strerror) in English, as every other text.
    std::setlocale(LC_MESSAGES, "C");

    // This name prefixes the messages the verb writes later through verbError.
    setVerbName(sub ? command.name + QLatin1Char(' ') + sub->name : command.name);
    try {
        // A UsageError thrown while the verb runs also ends in kExitUsage with the verb's hint.
        return runs.run(ctx);
    } catch (const UsageError &e) {
        return usageError(e.message, &command, sub);
    }
}
