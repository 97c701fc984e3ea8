#pragma once
// What the table of verbs gives besides parsing: the help texts, the answers
// of the bash completion, the manual page and a plain listing of the table.
#include "command.h"

namespace tamrixctl {

// `tamrixctl --help`: usage, global options, the verbs, the exit codes.
QString mainHelp();
// `tamrixctl help VERB [SUB]`: synopsis, description, every option, the
// exit codes. `sub` is null for the verb as a whole.
QString verbHelp(const Command &command, const Command *sub = nullptr);
// The short reminder after a usage error.
QString usageHint(const Command *command, const Command *sub = nullptr);

// The completions of the last of `words` (the words after "tamrixctl"; the
// last one is the word being completed, maybe empty), one per line, quoted
// for the shell. A line "@files SUFFIX..." asks for file names (of those
// suffixes), "@folders" for folder names, "@devices" for serial devices.
QStringList completions(const QStringList &words);

// The manual page tamrixctl(1) in roff; `date` goes into its footer.
QString manPage(const QString &date);

// The table as lines "VERB SUB<TAB>OPTION<TAB>VALUES", one per option and
// one "VERB SUB<TAB>OPERANDS<TAB>VALUES" per verb, for tests and scripts.
QString tableListing();

} // namespace tamrixctl
