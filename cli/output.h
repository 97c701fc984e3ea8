#pragma once
// Writing results: JSON on standard output, and an output file that may be
// standard output ("-").
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace tamrixctl {

// One JSON document, indented, on standard output.
void printJson(const QJsonObject &object);
void printJson(const QJsonArray &array);

// Writes `bytes` to `path`, replaced as a whole (never through a link), or to
// standard output when `path` is "-". False after "tamrixctl VERB: cannot
// write PATH: WHY" on stderr.
bool writeOutput(const QString &path, const QByteArray &bytes);

} // namespace tamrixctl
