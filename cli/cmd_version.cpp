#include "command.h"

#include "base/programversion.h"

namespace tamrixctl {
namespace {

const CommandRegistration reg{Command{
    QStringLiteral("version"),
    QStringLiteral("print the version of tamrixctl"),
    {QString()},
    QStringLiteral("Prints the version of tamrixctl, as --version does, and its release (UTC): the same as "
                   "the application's info window and the Debian package give."),
    {},
    {},
    {},
    {},
    [](Context &ctx) {
        if (!ctx.args.positional().isEmpty())
            throw UsageError{QStringLiteral("no arguments expected")};
        out(QStringLiteral("tamrixctl %1 (release %2)\n")
                .arg(QLatin1String(tamrix::kVersionNumber), QLatin1String(tamrix::kProgramRelease)));
        return kExitOk;
    }}};

} // namespace
} // namespace tamrixctl
