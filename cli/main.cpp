// tamrixctl: the command-line tool for scripting and service.
#include "command.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace tamrixctl {

namespace {
std::map<QString, Command> &registry()
{
    static std::map<QString, Command> commands;
    return commands;
}
} // namespace

CommandRegistration::CommandRegistration(Command command)
{
    const QString name = command.name;
    registry().emplace(name, std::move(command));
}

void out(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
    std::fflush(stdout);
}

void err(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
    std::fflush(stderr);
}

namespace {
QString &verbName()
{
    static QString name;
    return name;
}
} // namespace

void setVerbName(const QString &name)
{
    verbName() = name;
}

void verbError(const QString &verb, const QString &text)
{
    err(QStringLiteral("tamrixctl ") + verb + QStringLiteral(": ") + text + QLatin1Char('\n'));
}

void verbError(const QString &text)
{
    verbError(verbName(), text);
}

std::optional<QString> Args::option(const QString &name)
{
    for (int i = 0; i < m_args.size(); ++i) {
        const QString &a = m_args[i];
        if (a == name) {
            if (i + 1 >= m_args.size())
                throw UsageError{QStringLiteral("%1 needs a value").arg(name)};
            QString value = m_args[i + 1];
            m_args.remove(i, 2);
            return value;
        }
        if (a.startsWith(name + QLatin1Char('='))) {
            QString value = a.mid(name.size() + 1);
            m_args.removeAt(i);
            return value;
        }
    }
    return std::nullopt;
}

bool Args::flag(const QString &name)
{
    return m_args.removeAll(name) > 0;
}

QStringList Args::positional() const
{
    for (const QString &a : m_args)
        if (a.startsWith(QLatin1String("--")) && a.size() > 2)
            throw UsageError{QStringLiteral("unknown option %1").arg(a)};
    return m_args;
}

} // namespace tamrixctl

using namespace tamrixctl;

static QString usage()
{
    QString text = QStringLiteral(
        "usage: tamrixctl [--port DEV] VERB [ARGS...]\n"
        "       tamrixctl --help | help [VERB]\n\n"
        "Global options:\n"
        "  --port DEV   printer port: a device path (/dev/ttyUSB0) or a port number\n"
        "               of the catalogue (see 'tamrixctl ports'); without it the\n"
        "               printer search finds the printer\n\n"
        "Verbs:\n");
    for (const auto &[name, cmd] : registry())
        for (const QString &line : cmd.synopsis.split(QLatin1Char('\n')))
            text += QStringLiteral("  tamrixctl ") + line + QLatin1Char('\n');
    text += QStringLiteral("\nExit codes: 0 success, 1 failure, 2 usage error; "
                           "'tamrixctl help VERB' lists a verb's own codes.\n");
    return text;
}

static QString verbHelp(const Command &cmd)
{
    QString text;
    for (const QString &line : cmd.synopsis.split(QLatin1Char('\n')))
        text += QStringLiteral("usage: tamrixctl ") + line + QLatin1Char('\n');
    if (!cmd.help.isEmpty())
        text += QLatin1Char('\n') + cmd.help + (cmd.help.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n"));
    return text;
}

static QtMessageHandler qtHandler = nullptr;

// Qt's notes about its own set-up (a session without a runtime folder, as
// under root or cron) say nothing to the user of this tool.
static void filterQtMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("XDG_RUNTIME_DIR")))
        return;
    if (qtHandler)
        qtHandler(type, context, message);
}

int main(int argc, char **argv)
{
    qtHandler = qInstallMessageHandler(filterQtMessages);
    // Rendering needs a GUI application object (fonts); nothing is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamrixctl"));

    QStringList args = app.arguments().mid(1);
    Context ctx;
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString a = args.takeFirst();
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out(usage());
            out(QLatin1Char('\n') + exitCodeTable());
            for (const auto &[name, cmd] : registry())
                out(QLatin1Char('\n') + verbHelp(cmd));
            return kExitOk;
        }
        if (a == QLatin1String("--port")) {
            if (args.isEmpty()) {
                err(QStringLiteral("tamrixctl: --port needs a value\n") + usage());
                return kExitUsage;
            }
            ctx.global.port = args.takeFirst();
        } else if (a.startsWith(QLatin1String("--port="))) {
            ctx.global.port = a.mid(7);
        } else {
            err(QStringLiteral("tamrixctl: unknown option %1\n").arg(a) + usage());
            return kExitUsage;
        }
    }
    if (args.isEmpty()) {
        err(usage());
        return kExitUsage;
    }
    const QString verb = args.takeFirst();
    if (verb == QLatin1String("help")) {
        if (args.isEmpty()) {
            out(usage());
            return kExitOk;
        }
        auto it = registry().find(args.first());
        if (it == registry().end()) {
            err(QStringLiteral("tamrixctl: unknown verb %1\n").arg(args.first()) + usage());
            return kExitUsage;
        }
        out(verbHelp(it->second));
        return kExitOk;
    }
    auto it = registry().find(verb);
    if (it == registry().end()) {
        err(QStringLiteral("tamrixctl: unknown verb %1\n").arg(verb) + usage());
        return kExitUsage;
    }
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        out(verbHelp(it->second));
        return kExitOk;
    }
    ctx.args = args;
    setVerbName(verb);
    try {
        return it->second.run(ctx);
    } catch (const UsageError &e) {
        verbError(verb, e.message);
        err(verbHelp(it->second));
        return kExitUsage;
    }
}
