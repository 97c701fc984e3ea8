/*
 * Derives every print-text path from the group file's own path, writes the nine files of a group
 * under temporary names before committing any, and loads a group by first checking that the group
 * file looks like one, then loading each print text from its derived path. The FILE_PATH lines are
 * written out but never read back. Load outcomes are recorded per print text in fileLoad(), so
 * callers can tell a text that is empty on purpose from one whose file did not load.
 */
#include "model/groupfile.h"

#include "base/atomicfile.h"
#include "model/printtextfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace tamrix {

namespace {

// The path without the extension of its file name.
QString withoutExtension(const QString &path)
{
    // slash is the last separator of either kind, or -1 when there is none. For "dir/eier.tmg" the
    // dot (8) lies after the slash (3), giving "dir/eier". For "a.b\eier" the dot lies before the
    // slash, so the path is returned unchanged.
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
    // For "dir/eier.tmg" and 3 this gives "dir/eier_03.tmx". The fixed "_0" prefix yields two
    // digits only for numbers 1 to 9.
    return withoutExtension(groupPath) + QStringLiteral("_0%1.tmx").arg(number);
}

QString withExistingCase(const QString &path)
{
    const QFileInfo info(path);
    // An existing file, or a symlink even when it dangles, keeps its exact name, so the case
    // search never swaps a link for a different file.
    if (info.exists() || info.isSymLink())
        return path;
    const QDir dir = info.dir();
    if (!dir.exists())
        return path;
    QString found;
    // Hidden and system files are listed as well, so they take part in the case-insensitive match.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (name.compare(info.fileName(), Qt::CaseInsensitive) != 0)
            continue;
        // A second name that differs only in case makes the choice ambiguous, so the requested
        // path is returned unchanged.
        if (!found.isEmpty())
            return path; // ambiguous
        found = name;
    }
    // info.path() is the folder part, so only the file name takes the case found on disk.
    return found.isEmpty() ? path : info.path() + QLatin1Char('/') + found;
}

QString groupTextFile(const QString &groupPath, int number)
{
    return withExistingCase(groupTextPath(groupPath, number));
}

QStringList groupFileLines(const QString &groupPath)
{
    // One version line plus eight lines of bare file names without a folder, such as
    // "FILE_PATH_03: eier_03.tmx". Nine lines is exactly enough to pass isGroupFile.
    QStringList lines{QString::fromLatin1(kGroupFileVersionLine)};
    for (int n = 1; n <= Group::kSize; ++n)
        lines << QStringLiteral("FILE_PATH_0%1: ").arg(n) + fileName(groupTextPath(groupPath, n));
    return lines;
}

QStringList readTextLines(const QString &path)
{
    QStringList lines;
    QString error;
    // Any read failure is reported as CannotRead, carrying the message from readTextLinesFile.
    if (!readTextLinesFile(path, lines, &error))
        throw PrintTextFileError(PrintTextFileError::Kind::CannotRead, error);
    return lines;
}

namespace {

// Writes bytes under a temporary name beside path; put in place by commit().
std::unique_ptr<AtomicFile> stage(const QString &path, const QByteArray &bytes)
{
    auto file = std::make_unique<AtomicFile>(path);
    // A short write counts as a failure, just as a failed open or flush does.
    if (!file->open() || file->write(bytes) != bytes.size() || !file->flush())
        throw PrintTextFileError(PrintTextFileError::Kind::CannotWrite, path + QStringLiteral(": ") + file->errorString());
    return file;
}

} // namespace

void writeTextLines(const QString &path, const QStringList &lines)
{
    QString error;
    if (!writeTextLinesFile(path, lines, &error))
        throw PrintTextFileError(PrintTextFileError::Kind::CannotWrite, error);
}

int saveGroup(Group &group, const QString &path, const GroupFileHooks &hooks)
{
    // All nine files are written under temporary names first and put in
    // place one after the other only when every one of them is complete, so
    // that a failure or an interruption while writing leaves the old group.
    // Temporary files that an interrupted save left behind go first.
    std::vector<std::unique_ptr<AtomicFile>> staged;
    // Each checksum is the first two bytes of the text's file contents, read little-endian. Bytes
    // 0x34 0x12 give 0x1234.
    std::array<std::uint16_t, Group::kSize> checksums{};
    for (int n = 1; n <= Group::kSize; ++n) {
        // groupTextFile matches an existing "EIER_01.TMX", so that file is replaced rather than a
        // second one being created beside it.
        const QString textPath = groupTextFile(path, n);
        removeStaleTemporaries(textPath);
        const QByteArray bytes = printTextFileBytes(group.text(n));
        checksums[std::size_t(n - 1)] =
            static_cast<std::uint16_t>(std::uint8_t(bytes[0]) | std::uint8_t(bytes[1]) << 8);
        staged.push_back(stage(textPath, bytes));
        // The hook runs after each text is staged, before any file is committed.
        if (hooks.afterText)
            hooks.afterText(n);
    }
    removeStaleTemporaries(path);
    // The group file is staged last, so it is committed after all eight print texts.
    staged.push_back(stage(path, textLinesBytes(groupFileLines(path))));
    // Files are committed in staging order. A failing commit throws before the group's path, text
    // paths, checksums and changed flag are touched below.
    for (auto &file : staged)
        if (!file->commit())
            throw PrintTextFileError(PrintTextFileError::Kind::CannotWrite,
                                     file->targetPath() + QStringLiteral(": ") + file->errorString());
    // Only a group that was written takes the new name: after a failure it
    // keeps the one it was last saved or opened under.
    group.setPath(path);
    for (int n = 1; n <= Group::kSize; ++n) {
        PrintText &text = group.text(n);
        // Recomputed after the commit, so each text takes the case of the file that is now on
        // disk.
        text.setFilePath(groupTextFile(path, n));
        text.setChecksum(checksums[std::size_t(n - 1)]);
        text.setFileLoad(PrintText::FileLoad::Loaded); // its file now holds it
    }
    group.setChanged(false);
    return 0;
}

// Rejects C0 controls other than tab, DEL, and the C1 range 0x80 to 0x9F. A single NUL therefore
// rejects the file. An empty list passes this test, but it fails isGroupFile.
bool isGroupFileText(const QStringList &lines)
{
    for (const QString &line : lines)
        for (const QChar c : line)
            if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F
                || (c.unicode() >= 0x80 && c.unicode() < 0xA0))
                return false;
    return true;
}

bool isGroupFile(const QStringList &lines)
{
    // More than 8 lines: the nine lines that groupFileLines writes qualify. Eight or fewer give
    // kGroupTooShort in loadGroup.
    return lines.size() > Group::kSize && isGroupFileText(lines);
}

int loadGroup(Group &group, const QString &path, const GroupFileHooks &hooks)
{
    // Both checks run before the group is touched, so -1, -2 and a CannotRead thrown by
    // readTextLines all leave it as it was.
    if (!QFileInfo::exists(path))
        return kGroupNotFound;
    if (!isGroupFile(readTextLines(path)))
        return kGroupTooShort;
    // The path is set before the texts load, so after a throw the group already carries the new
    // path and name while its changed flag stays as it was.
    group.setPath(path);
    for (int n = 1; n <= Group::kSize; ++n) {
        PrintText &text = group.text(n);
        // Cleared first, so a missing or refused file leaves this text empty.
        text.clear();
        const QString textPath = groupTextFile(path, n);
        try {
            if (!loadPrintText(text, textPath))
                text.setFileLoad(PrintText::FileLoad::Missing);
        } catch (const PrintTextFileError &e) {
            // Any other error marks this text Unreadable and every later one NotReached, then
            // rethrows. Texts before it keep what they loaded.
            if (e.kind() != PrintTextFileError::Kind::UnsupportedVersion) {
                text.setFileLoad(PrintText::FileLoad::Unreadable);
                for (int later = n + 1; later <= Group::kSize; ++later)
                    group.text(later).setFileLoad(PrintText::FileLoad::NotReached);
                throw;
            }
            // A newer version leaves the text empty and loading goes on with the next text.
            text.setFileLoad(PrintText::FileLoad::NewerVersion);
            if (hooks.versionRefused)
                hooks.versionRefused(n, e);
        }
        // Set even for a missing or refused file, so a later save writes to that path.
        text.setFilePath(textPath);
        if (hooks.afterText)
            hooks.afterText(n);
    }
    group.setChanged(false);
    return 0;
}

int loadWholeGroup(Group &group, const QString &path)
{
    // The check runs only for a valid group file. Otherwise loadGroup answers -1 or -2 itself. A
    // missing text file throws here, before the group is changed.
    if (QFileInfo::exists(path) && isGroupFile(readTextLines(path))) {
        for (int n = 1; n <= Group::kSize; ++n) {
            const QString textPath = groupTextFile(path, n);
            if (!QFileInfo::exists(textPath))
                throw PrintTextFileError(PrintTextFileError::Kind::CannotRead,
                                         textPath + QStringLiteral(": no such file; a group needs its eight print texts"));
        }
    }
    GroupFileHooks hooks;
    // Rethrowing from the hook carries the UnsupportedVersion error out of loadGroup. By then this
    // text is marked NewerVersion and the group already has the new path; later texts are not
    // touched.
    hooks.versionRefused = [](int, const PrintTextFileError &e) { throw e; };
    return loadGroup(group, path, hooks);
}

} // namespace tamrix
