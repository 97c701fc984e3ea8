#pragma once
// The verbs of tamrixctl as one table. Each cli/cmd_*.cpp file registers its
// verbs with a static CommandRegistration: name, synopsis, description, the
// options with their values, what the operands are, the exit codes and the
// function that runs the verb. From this table alone come the parsing of the
// command line (commandline.cpp), the help texts, the bash completion and the
// manual page (helptext.cpp), so that none of them can say what another
// does not do.
#include "exitcodes.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tamrixctl {

// What a value or an operand is, for completion and the manual page.
enum class ValueKind {
    None,   // a flag: no value
    Text,   // free text or a number: nothing to complete
    File,   // a file name (of the suffixes in `suffixes`, if any)
    Folder, // a folder name
    Device, // a serial device path or a port number
    Choice, // one of `choices`
};

struct OptionSpec {
    QString name;  // "--slot", "-o"
    QString value; // the value's placeholder ("N", "FILE"); empty for a flag
    QString help;  // one paragraph
    ValueKind kind = ValueKind::None;
    QStringList choices;  // ValueKind::Choice: the values taken (compared without case)
    QStringList suffixes; // ValueKind::File: the suffixes completed ("tmx", "tmg")

    bool takesValue() const { return kind != ValueKind::None; }
};

// What the operands (the arguments that are no options) of a verb are.
struct OperandSpec {
    ValueKind kind = ValueKind::None; // None: the verb takes no operands
    QStringList choices;
    QStringList suffixes;
};

struct Context;
struct Command {
    QString name;
    QString summary;      // one line for the list of verbs
    QStringList synopsis; // one form each, without "tamrixctl" and the verb
    QString description;  // paragraphs separated by empty lines; lines that
                          // start with two spaces are kept as they stand
    QList<OptionSpec> options;
    OperandSpec operands;
    QList<int> exitCodes; // the codes beyond 0, 1 and 2 this verb answers
    QList<Command> subs;  // sub-verbs ("lang check"); the verb itself then runs none
    std::function<int(Context &)> run;

    const Command *sub(const QString &name) const;
    const OptionSpec *option(const QString &name) const;
};

struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

// All verbs by name.
const QMap<QString, Command> &commands();

// Thrown by a verb or the parser for a usage error: main prints the message
// and the verb's usage and exits with kExitUsage.
struct UsageError {
    QString message;
};

// The parsed arguments of one verb: the options it declares and its operands.
class Args {
public:
    Args() = default;
    // Parses `args` for `command`; throws UsageError for an option the verb
    // does not take, a missing value or a value outside its choices.
    Args(const Command &command, const QStringList &args);

    // The value of "--name VALUE" (or "--name=VALUE"); the last one counts.
    std::optional<QString> option(const QString &name) const;
    // Whether the flag "--name" was given.
    bool flag(const QString &name) const;
    // The operands, in their order.
    const QStringList &positional() const { return m_positional; }
    // Whether the verb's table row has the option.
    bool declares(const QString &name) const;
    // Whether -h or --help was among the options.
    bool helpAsked() const { return m_help; }

private:
    const OptionSpec *declared(const QString &name) const;

    const Command *m_command = nullptr;
    QMap<QString, QString> m_values;
    QStringList m_positional;
    bool m_help = false;
};

struct GlobalOptions {
    QString port; // --port DEV: a device path or a port number of the catalogue
};

struct Context {
    GlobalOptions global;
    Args args;
    // The port of the printer verbs: their own --port, else the global one.
    QString port() const;
};

// Output helpers (UTF-8).
void out(const QString &text);
void err(const QString &text);

// Errors of a verb go to stderr in one form: "tamrixctl VERB: TEXT\n".
void verbError(const QString &verb, const QString &text);
// The same for the verb being run: main names it, and a verb with sub-verbs
// names the one it runs ("update publish").
void verbError(const QString &text);
void setVerbName(const QString &name);

// The options every verb that talks to the printer takes: --port, --usb,
// --bluetooth and --timeout.
QList<OptionSpec> printerOptions();

// "-" as a file name: standard output.
bool isStdout(const QString &path);

} // namespace tamrixctl
