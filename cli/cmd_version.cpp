/*
 * Registers the verb version, which rejects any operand and prints the build's version after the
 * program name.
 */
#include "command.h"

namespace tamrixctl {
namespace {

const CommandRegistration reg{Command{
    QStringLiteral("version"),
    QStringLiteral("print the version of tamrixctl"),
    {QString()},
    QStringLiteral("Prints the version of tamrixctl, as --version does."),
    {},
    {},
    {},
    {},
    [](Context &ctx) {
        // An operand becomes a UsageError, which main turns into kExitUsage.
        if (!ctx.args.positional().isEmpty())
            throw UsageError{QStringLiteral("no arguments expected")};
        out(QStringLiteral("tamrixctl " TAMRIX_VERSION "\n"));
        return kExitOk;
    }}};

} // namespace
} // namespace tamrixctl
