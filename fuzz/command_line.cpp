// Fuzz target for tamrixctl's command line: the words of one call (NUL
// separated) through the parser of the verbs' table and through the shell
// completion, which both take whatever a user or a script types.
#include "fuzzsupport.h"

#include "cli/command.h"
#include "cli/helptext.h"

#include <cstdlib>

using namespace tamrixctl;

namespace {

void writeCorpus(const QDir &dir)
{
    auto seed = [&dir](const char *name, const QStringList &words) {
        fuzzsupport::writeSeed(dir, QString::fromLatin1(name), words.join(QChar(0)).toUtf8());
    };
    seed("send", {QStringLiteral("send"), QStringLiteral("G.tmg"), QStringLiteral("--verify"), QStringLiteral("--json"),
                  QStringLiteral("--retry=2"), QStringLiteral("--port"), QStringLiteral("/dev/ttyUSB0")});
    seed("set", {QStringLiteral("set"), QStringLiteral("direction"), QStringLiteral("<->")});
    seed("report", {QStringLiteral("report"), QStringLiteral("G.tmg"), QStringLiteral("--pdf"), QStringLiteral("-"),
                    QStringLiteral("--paper"), QStringLiteral("letter"), QStringLiteral("--"), QStringLiteral("-x")});
    seed("complete", {QStringLiteral("fetch"), QStringLiteral("--slot"), QString()});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const auto dir = fuzzsupport::corpusFolder())
        writeCorpus(*dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    QStringList words =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)).split(QChar(0));
    (void)completions(words);

    const auto it = commands().constFind(words.takeFirst());
    if (it == commands().constEnd())
        return 0;
    const Command *command = &*it;
    if (!command->subs.isEmpty()) {
        if (words.isEmpty() || !(command = command->sub(words.takeFirst())))
            return 0;
    }
    try {
        const Args args(*command, words);
        // What was parsed is what the table allows: every value of a
        // choice is one of its choices.
        for (const OptionSpec &o : command->options) {
            const auto value = args.option(o.name);
            if (value && o.kind == ValueKind::Choice && !o.choices.contains(*value))
                std::abort();
            if (value && !o.takesValue() && !value->isEmpty())
                std::abort();
        }
        if (args.positional().size() > words.size())
            std::abort();
    } catch (const UsageError &e) {
        if (e.message.isEmpty())
            std::abort();
    }
    return 0;
}
