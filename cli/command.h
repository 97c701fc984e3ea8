#pragma once
// Verbs of tamrixctl. Each cli/*.cpp file registers its verbs with a static
// CommandRegistration, so adding a verb touches no other file.
#include "exitcodes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tamrixctl {

struct GlobalOptions {
    QString port; // --port DEV: a device path or a port number of the catalogue
};

struct Context {
    GlobalOptions global;
    QStringList args; // the verb's own arguments, verb name excluded
};

// Thrown by a verb for a usage error: main prints the message and the verb's
// usage and exits with kExitUsage.
struct UsageError {
    QString message;
};

struct Command {
    QString name;
    QString synopsis; // one line per form, e.g. "info FILE"
    QString help;     // description, options and exit codes
    std::function<int(Context &)> run;
};

struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

// Text output helpers (UTF-8).
void out(const QString &text);
void err(const QString &text);

// Errors of a verb go to stderr in one form: "tamrixctl VERB: TEXT\n".
void verbError(const QString &verb, const QString &text);
// The same for the verb being run: main names it, and a verb with sub-verbs
// names the one it runs ("update publish").
void verbError(const QString &text);
void setVerbName(const QString &name);

// Simple argument scanner for verbs.
class Args {
public:
    explicit Args(const QStringList &args)
        : m_args(args)
    {
    }
    // Removes "--name VALUE" (or "--name=VALUE") and returns VALUE; empty
    // optional when absent. Throws UsageError when the value is missing.
    std::optional<QString> option(const QString &name);
    // Removes a flag "--name" and reports whether it was there.
    bool flag(const QString &name);
    // What is left after options were taken: positional arguments. Throws
    // UsageError for a leftover "--something".
    QStringList positional() const;

private:
    QStringList m_args;
};

} // namespace tamrixctl
