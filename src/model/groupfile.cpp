#include "model/groupfile.h"

#include "model/ansicodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace tamrix {

namespace {

// The path without the extension of its file name.
QString withoutExtension(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? path.left(dot) : path;
}

QString fileName(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

} // namespace

QString groupTextPath(const QString &groupPath, int number)
{
    return withoutExtension(groupPath) + QStringLiteral("_0%1.tmx").arg(number);
}

QStringList groupFileLines(const QString &groupPath)
{
    QStringList lines{QString::fromLatin1(kGroupFileVersionLine)};
    for (int n = 1; n <= Group::kSize; ++n)
        lines << QStringLiteral("FILE_PATH_0%1: ").arg(n) + fileName(groupTextPath(groupPath, n));
    return lines;
}

QStringList readTextLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw LayFileError(LayFileError::Kind::CannotRead, path + QStringLiteral(": ") + file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw LayFileError(LayFileError::Kind::CannotRead, path + QStringLiteral(": ") + file.errorString());
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        lines << fromAnsi(QByteArrayView(bytes).sliced(start, i - start));
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines << fromAnsi(QByteArrayView(bytes).sliced(start));
    return lines;
}

void writeTextLines(const QString &path, const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += toAnsi(line) + "\r\n";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw LayFileError(LayFileError::Kind::CannotWrite, path + QStringLiteral(": ") + file.errorString());
}

int saveGroup(Group &group, const QString &path, const GroupFileHooks &hooks)
{
    group.setPath(path);
    for (int n = 1; n <= Group::kSize; ++n) {
        PrintText &text = group.text(n);
        text.setFilePath(groupTextPath(path, n));
        savePrintText(text, text.filePath());
        if (hooks.afterText)
            hooks.afterText(n);
    }
    writeTextLines(path, groupFileLines(path));
    group.setChanged(false);
    return 0;
}

int loadGroup(Group &group, const QString &path, const GroupFileHooks &hooks)
{
    if (!QFileInfo::exists(path))
        return kGroupNotFound;
    if (readTextLines(path).size() <= Group::kSize)
        return kGroupTooShort;
    group.setPath(path);
    for (int n = 1; n <= Group::kSize; ++n) {
        PrintText &text = group.text(n);
        text.clear();
        const QString textPath = groupTextPath(path, n);
        try {
            loadPrintText(text, textPath);
        } catch (const LayFileError &e) {
            if (e.kind() != LayFileError::Kind::UnsupportedVersion)
                throw;
            if (hooks.versionRefused)
                hooks.versionRefused(n, e);
        }
        text.setFilePath(textPath);
        if (hooks.afterText)
            hooks.afterText(n);
    }
    group.setChanged(false);
    return 0;
}

} // namespace tamrix
