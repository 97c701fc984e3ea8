/*
 * Holds the helpers verbs use to write results. They print JSON on standard output, write an
 * output file or standard output, and check targets with mayWrite and foldersWritable before any
 * work. printable prepares text from files for echoing. Failures are reported through verbError
 * under the verb name set by main, and answered with false.
 */
#include "output.h"

#include "command.h"

#include "base/atomicfile.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <cstdio>

namespace tamrixctl {

void printJson(const QJsonObject &object)
{
    out(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented)));
}

void printJson(const QJsonArray &array)
{
    out(QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented)));
}

bool writeOutput(const QString &path, const QByteArray &bytes)
{
    if (isStdout(path)) {
        // A short write or a failed flush counts as failure, so a closed pipe is reported, not
        // lost.
        const auto written = std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
        if (written != static_cast<size_t>(bytes.size()) || std::fflush(stdout) != 0) {
            verbError(QStringLiteral("cannot write to standard output"));
            return false;
        }
        return true;
    }
    tamrix::AtomicFile file(path);
    // The write counts only when all bytes were taken and commit succeeded.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        verbError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

bool mayWrite(const QStringList &paths, bool force)
{
    if (force)
        return true;
    for (const QString &path : paths) {
        if (isStdout(path))
            continue;
        const QFileInfo info(path);
        // isSymLink is checked too because exists follows a link and is false for a dangling one.
        if (info.exists() || info.isSymLink()) {
            verbError(QStringLiteral("%1: exists; --force replaces it").arg(path));
            return false;
        }
    }
    return true;
}

bool foldersWritable(const QStringList &paths)
{
    for (const QString &path : paths) {
        if (isStdout(path))
            continue;
        // A relative path such as "out.bin" gives the current folder.
        const QFileInfo folder(QFileInfo(path).absolutePath());
        QString why;
        if (!folder.isDir())
            why = QStringLiteral("no folder %1").arg(folder.filePath());
        else if (!folder.isWritable())
            why = QStringLiteral("the folder %1 cannot be written").arg(folder.filePath());
        if (!why.isEmpty()) {
            verbError(QStringLiteral("cannot write %1: %2").arg(path, why));
            return false;
        }
    }
    return true;
}

QString printable(const QString &text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char32_t u = c.unicode();
        // Code points 0x00-0x1F and 0x7F-0x9F become \xHH with two hex digits; ESC (0x1B) gives
        // "\x1b".
        if (u < 0x20 || (u >= 0x7F && u < 0xA0))
            shown += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (c.category() == QChar::Other_Format || c.category() == QChar::Separator_Line
                 || c.category() == QChar::Separator_Paragraph)
            shown += QStringLiteral("\\u{%1}").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    return shown;
}

OptionSpec forceOption(const QString &help)
{
    // A flag with no short form and no value.
    return {QStringLiteral("--force"), {}, help, ValueKind::None, {}, {}};
}

} // namespace tamrixctl
