/*
 * Converts between Windows-1252 bytes and lists of text lines, and reads and writes whole files of
 * such lines. textLinesOfBytes accepts CR, LF or CR LF as line ends. textLinesBytes always writes
 * CR LF, so lines read and then written come back with uniform breaks. readTextLinesFile refuses
 * non-regular files and anything over kMaxTextLinesFileSize before decoding. writeTextLinesFile
 * hands the encoded bytes to AtomicFile with the chosen readers.
 */
#include "base/textlines.h"

#include "base/ansicodec.h"
#include "base/atomicfile.h"

#include <QFile>
#include <QFileInfo>

namespace tamrix {

QStringList textLinesOfBytes(QByteArrayView bytes)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines << fromAnsi(bytes.sliced(start, i - start));
        // A CR directly followed by LF counts as one break, not as an empty line between them.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break still forms a line. A trailing break adds no empty line.
    if (start < bytes.size())
        lines << fromAnsi(bytes.sliced(start));
    return lines;
}

QByteArray textLinesBytes(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += toAnsi(line) + "\r\n";
    return bytes;
}

bool readTextLinesFile(const QString &path, QStringList &lines, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    };
    // Only a regular file of a sensible size: a name that leads to a device
    // or a pipe must not read without end or block.
    const QFileInfo info(path);
    // A missing path passes this check and then fails at open with its own error text.
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("not a regular file"));
    const QString tooLarge = QStringLiteral("larger than %1 bytes").arg(kMaxTextLinesFileSize);
    if (info.size() > kMaxTextLinesFileSize)
        return fail(tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    // Reading one byte past the limit catches a file that is larger than the size checked before
    // opening.
    const QByteArray bytes = file.read(kMaxTextLinesFileSize + 1);
    if (bytes.size() > kMaxTextLinesFileSize)
        return fail(tooLarge);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    lines = textLinesOfBytes(bytes);
    return true;
}

bool writeTextLinesFile(const QString &path, const QStringList &lines, QString *error, FileReaders readers)
{
    const QByteArray bytes = textLinesBytes(lines);
    AtomicFile file(path, readers);
    // commit is reached only when open succeeded and every byte was written.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

} // namespace tamrix
