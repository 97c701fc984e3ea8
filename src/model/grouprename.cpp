/*
 * Renames or deletes a group file together with its print-text files as one set, always using the
 * exact paths from groupTextPath. Every rename target is checked for a clash before anything
 * moves, and a failure midway moves back whatever was already done.
 */
#include "model/grouprename.h"

#include "base/textlines.h"
#include "model/group.h"
#include "model/groupfile.h"

#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

namespace tamrix {

QStringList groupFilesOnDisk(const QString &groupPath)
{
    QStringList files;
    // The group file comes first, then texts 1 to 8, so removeGroupFiles deletes the group file
    // before any print text.
    if (QFileInfo::exists(groupPath))
        files.append(groupPath);
    for (int n = 1; n <= Group::kSize; ++n) {
        const QString text = groupTextPath(groupPath, n);
        if (QFileInfo::exists(text))
            files.append(text);
    }
    return files;
}

GroupFileChange renameGroupTexts(const QString &from, const QString &to)
{
    std::vector<std::pair<QString, QString>> moves;
    for (int n = 1; n <= Group::kSize; ++n) {
        const QString source = groupTextPath(from, n);
        const QString target = groupTextPath(to, n);
        if (!QFileInfo::exists(source))
            continue;
        // A dangling symlink counts as an existing target too.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            return {false, target};
        moves.emplace_back(source, target);
    }
    for (size_t i = 0; i < moves.size(); ++i) {
        if (!QFile::rename(moves[i].first, moves[i].second)) {
            // j runs from i - 1 down to 0, undoing the successful moves in reverse order. Failures
            // while undoing are ignored.
            for (size_t j = i; j-- > 0;)
                QFile::rename(moves[j].second, moves[j].first);
            return {false, moves[i].first};
        }
    }
    return {true, QString()};
}

GroupFileChange renameGroup(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink())
        return {false, to};
    QStringList lines;
    if (!readTextLinesFile(from, lines))
        return {false, from};
    // fresh[n] is the FILE_PATH_0n line for the new name, because fresh[0] is the version line.
    const QStringList fresh = groupFileLines(to);
    for (QString &line : lines) {
        for (int n = 1; n <= Group::kSize; ++n) {
            const QString name = QStringLiteral("FILE_PATH_0%1:").arg(n);
            if (line.startsWith(name))
                line = fresh[n];
        }
    }
    const GroupFileChange texts = renameGroupTexts(from, to);
    if (!texts.ok)
        return texts;
    // If writing the new file or removing the old one fails, the new file is removed and the texts
    // are renamed back.
    if (!writeTextLinesFile(to, lines) || !QFile::remove(from)) {
        QFile::remove(to);
        renameGroupTexts(to, from);
        return {false, to};
    }
    return {true, QString()};
}

GroupFileChange removeGroupFiles(const QString &groupPath)
{
    for (const QString &file : groupFilesOnDisk(groupPath)) {
        if (!QFile::remove(file))
            return {false, file};
    }
    return {true, QString()};
}

} // namespace tamrix
