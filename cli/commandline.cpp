// The table of verbs and the one parser of their arguments.
#include "command.h"

#include <cstdio>

namespace tamrixctl {

namespace {

// A function-local table: registrations of other files may run first.
QMap<QString, Command> &registry()
{
    // The static local is built on its first call, so a CommandRegistration in another file's
    // static initialiser can insert before this file's own statics exist; the QMap keeps the verbs
    // sorted by name, which is the order the help and the manual page list them in.
    static QMap<QString, Command> table;
    return table;
}

QString &verbName()
{
    // Holds the name that verbError(text) prints; it stays empty until setVerbName is called.
    static QString name;
    return name;
}

bool isHelp(const QString &arg)
{
    // Only these two spellings count; the parser records them as a help request instead of
    // matching them against the verb's options.
    return arg == QLatin1String("-h") || arg == QLatin1String("--help");
}

} // namespace

CommandRegistration::CommandRegistration(Command command)
{
    // The name is copied before the command is moved into the map; a second registration of the
    // same name replaces the first, as QMap::insert does.
    const QString name = command.name;
    registry().insert(name, std::move(command));
}

const QMap<QString, Command> &commands()
{
    return registry();
}

const Command *Command::sub(const QString &name) const
{
    // Linear search; the pointer points into `subs` and stays valid as long as the Command does.
    for (const Command &s : subs)
        if (s.name == name)
            return &s;
    return nullptr;
}

const OptionSpec *Command::option(const QString &name) const
{
    for (const OptionSpec &o : options)
        if (o.name == name)
            return &o;
    return nullptr;
}

Args::Args(const Command &command, const QStringList &args)
    : m_command(&command)
{
    // Set by "--": every later argument is an operand, even one that starts with a dash.
    bool operandsOnly = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (operandsOnly) {
            m_positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            operandsOnly = true;
            continue;
        }
        if (isHelp(a)) {
            m_help = true;
            continue;
        }
        // "-" (standard output or input) and the fixed operands of a verb
        // ("set direction -->") are operands, not options.
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-") || command.operands.choices.contains(a)) {
            // Every word without a leading dash, a lone "-" and any of the verb's fixed operand
            // choices count as operands here.
            m_positional << a;
            continue;
        }
        // Only long options take "=VALUE": for "--slot=3" eq is 6 and the name "--slot", while a
        // short option such as "-o" keeps eq at -1 and is looked up whole.
        const qsizetype eq = a.startsWith(QLatin1String("--")) ? a.indexOf(QLatin1Char('=')) : -1;
        const QString name = eq > 0 ? a.left(eq) : a;
        const OptionSpec *declared = command.option(name);
        if (!declared)
            throw UsageError{QStringLiteral("unknown option %1").arg(name)};
        if (!declared->takesValue()) {
            // A flag is stored with an empty value; flag() tests only whether the key is there.
            if (eq > 0)
                throw UsageError{QStringLiteral("%1 takes no value").arg(name)};
            m_values.insert(name, QString());
            continue;
        }
        QString value;
        if (eq > 0) {
            value = a.mid(eq + 1);
        } else {
            // The value must be the next argument, so an option that takes a value given as the
            // last word throws instead of taking nothing.
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("%1 needs a value (%2)").arg(name, declared->value)};
            // The next argument is taken as the value whatever it looks like, even when it starts
            // with a dash.
            value = args[++i];
        }
        // Choices match without case and the table's spelling is stored, so "YES" given for a
        // choice "yes" is kept as "yes".
        if (declared->kind == ValueKind::Choice) {
            bool known = false;
            for (const QString &c : declared->choices)
                if (c.compare(value, Qt::CaseInsensitive) == 0) {
                    value = c;
                    known = true;
                }
            if (!known)
                throw UsageError{QStringLiteral("%1 takes %2, not %3")
                                     .arg(name, declared->choices.join(QStringLiteral(", ")), value)};
        }
        // insert replaces an earlier value, which is how the last occurrence of an option wins.
        m_values.insert(name, value);
    }
    // Operands are checked against the choices only after all arguments are read; with help asked
    // an unknown operand passes, so "VERB foo --help" still shows the help.
    if (command.operands.kind == ValueKind::Choice)
        for (const QString &p : std::as_const(m_positional))
            if (!command.operands.choices.contains(p) && !m_help)
                throw UsageError{QStringLiteral("%1 is not one of %2")
                                     .arg(p, command.operands.choices.join(QStringLiteral(", ")))};
}

const OptionSpec *Args::declared(const QString &name) const
{
    // A name outside the verb's row aborts through qFatal; a default-constructed Args has no
    // command and aborts for every name.
    const OptionSpec *declared = m_command ? m_command->option(name) : nullptr;
    // A verb reads only the options of its table row: anything else is a
    // slip of this program, never of the user.
    if (!declared)
        qFatal("tamrixctl: option %s is not in the table of its verb", qPrintable(name));
    return declared;
}

std::optional<QString> Args::option(const QString &name) const
{
    // Called only for its check; its result is not needed here.
    declared(name);
    const auto it = m_values.constFind(name);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

bool Args::flag(const QString &name) const
{
    declared(name);
    return m_values.contains(name);
}

bool Args::declares(const QString &name) const
{
    // Unlike option() and flag(), a name outside the row gives false instead of aborting, which
    // lets port() ask verbs that have no --port.
    return m_command && m_command->option(name);
}

QString Context::port() const
{
    // The verb's own --port wins; otherwise the global value is returned, which may be empty.
    if (args.declares(QStringLiteral("--port")))
        if (const auto own = args.option(QStringLiteral("--port")))
            return *own;
    return global.port;
}

void out(const QString &text)
{
    const QByteArray b = text.toUtf8();
    // The UTF-8 bytes are written as they are and flushed at once, so output and error messages
    // appear in the order written when both go to one terminal.
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stdout);
    std::fflush(stdout);
}

void err(const QString &text)
{
    const QByteArray b = text.toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), stderr);
    std::fflush(stderr);
}

void setVerbName(const QString &name)
{
    verbName() = name;
}

void verbError(const QString &verb, const QString &text)
{
    // Example: verbError("send", "no printer found") prints "tamrixctl send: no printer found" and
    // a newline.
    err(QStringLiteral("tamrixctl ") + verb + QStringLiteral(": ") + text + QLatin1Char('\n'));
}

void verbError(const QString &text)
{
    verbError(verbName(), text);
}

QList<OptionSpec> printerOptions()
{
    // The two flags take no value; --port completes as a device, and --timeout is free text with
    // its range named only in the help.
    return {
        {QStringLiteral("--port"), QStringLiteral("DEV"), QStringLiteral("use the printer on DEV, a device path (/dev/ttyUSB0), a port number of the catalogue "
                                                                         "(see 'tamrixctl ports') or a serial device server's address (tcp://HOST:PORT for raw bytes, "
                                                                         "rfc2217://HOST:PORT for RFC 2217), instead of searching for it; the same as the global --port"),
         ValueKind::Device,
         {},
         {}},
        {QStringLiteral("--usb"), {}, QStringLiteral("search on serial and USB ports (classes RS232 and USB). Without --usb or --bluetooth the "
                                                     "search takes the kinds of the communication settings ([Kommunikation] of Tamrix.ini in "
                                                     "the CONFIG folder below the base folder; with \"LAN + WAN\" ticked also the network "
                                                     "printers of [Kommunikation->Netzwerkdrucker], after the cable ports), else serial and USB ports"),
         ValueKind::None,
         {},
         {}},
        {QStringLiteral("--bluetooth"), {}, QStringLiteral("search on Bluetooth ports"), ValueKind::None, {}, {}},
        {QStringLiteral("--timeout"), QStringLiteral("SECS"), QStringLiteral("give up the search after SECS seconds (0 ... 86400, default 10)"), ValueKind::Text, {}, {}},
    };
}

bool isStdout(const QString &path)
{
    // Only the exact single dash counts; "./-" names a file.
    return path == QLatin1String("-");
}

} // namespace tamrixctl
