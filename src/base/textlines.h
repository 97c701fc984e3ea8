#pragma once
// Text-line files (the settings file, Top.ini, group files): Windows-1252
// lines, read with CR LF, LF or CR as line ends and written with CR LF.
#include "base/atomicfile.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace tamrix {

// Largest group file, Top.ini or other text-line file read (bytes).
inline constexpr qint64 kMaxTextLinesFileSize = 1 << 20;

// The lines of the bytes of such a file: CR, LF and CR LF end a line, a final
// line break starts no further line; Windows-1252 text.
QStringList textLinesOfBytes(QByteArrayView bytes);
// The lines each ended by CR LF, in Windows-1252.
QByteArray textLinesBytes(const QStringList &lines);

// Reads the lines of a regular file of at most kMaxTextLinesFileSize bytes
// into `lines`. False when it cannot be read; `error` (if given) then says
// why, beginning with the path.
bool readTextLinesFile(const QString &path, QStringList &lines, QString *error = nullptr);
// Writes the lines (textLinesBytes), replacing the file atomically, readable
// by `readers` (atomicfile.h). False when it cannot be written; `error` as
// above.
bool writeTextLinesFile(const QString &path, const QStringList &lines, QString *error = nullptr,
                        FileReaders readers = FileReaders::AsBefore);

} // namespace tamrix
