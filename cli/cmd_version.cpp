#include "command.h"

namespace tamrixctl {
namespace {

const CommandRegistration reg{Command{
    QStringLiteral("version"),
    QStringLiteral("version"),
    QStringLiteral("Prints the version of tamrixctl."),
    [](Context &ctx) {
        Args(ctx.args).positional().isEmpty() ? void() : throw UsageError{QStringLiteral("no arguments expected")};
        out(QStringLiteral("tamrixctl " TAMRIX_VERSION "\n"));
        return kExitOk;
    }}};

} // namespace
} // namespace tamrixctl
