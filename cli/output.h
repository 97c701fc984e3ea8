#pragma once
// Writing results: JSON on standard output, and an output file that may be
// standard output ("-").
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace tamrixctl {

struct OptionSpec;

// One JSON document, indented, on standard output.
void printJson(const QJsonObject &object);
void printJson(const QJsonArray &array);

// Writes `bytes` to `path`, replaced as a whole (never through a link), or to
// standard output when `path` is "-". False after "tamrixctl VERB: cannot
// write PATH: WHY" on stderr.
bool writeOutput(const QString &path, const QByteArray &bytes);

// Whether the files `paths` may be written: standard output ("-") always, a
// file or link that is there only with `force`. False after "tamrixctl VERB:
// PATH: exists; --force replaces it" on stderr, and the verb answers
// kExitExists before any other work.
bool mayWrite(const QStringList &paths, bool force);

// Whether the folders of the files `paths` are there to write into
// (standard output always is). False after "tamrixctl VERB: cannot write
// PATH: WHY" on stderr; the verb answers kExitCannotWrite before any other
// work.
bool foldersWritable(const QStringList &paths);

// `text` with its control characters written as \xHH and its invisible
// format characters as \u{HHHH}, so that a value from a file cannot steer
// the terminal.
QString printable(const QString &text);

// The --force of a verb that writes files; `help` says which.
OptionSpec forceOption(const QString &help);

} // namespace tamrixctl
