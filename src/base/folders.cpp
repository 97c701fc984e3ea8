/*
 * Builds the table of program folders below a base folder, chooses that base folder, and deletes
 * folder contents without following links. create and resolveBaseFolder fall back rather than
 * fail. A folder that cannot be made keeps the start folder, and a base folder that cannot be
 * written gives way to the per-user data folder.
 */
#include "base/folders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace tamrix {

namespace {
// Indexed by Folder, so the order must match the enum; Start has no name.
const char *const kNames[kFolderCount] = {
    "",
    "CONFIG",
    "DRIVER",
    "SOUND",
    "TMP",
    "DATA",
    "HELP",
    "LANGUAGE",
    "TEAMVIEWER",
    "SERVICE",
    "BMP",
    "UPDATE",
    "LOG",
    "BROWSER",
    "HEX",
};

QString withSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool isWritableFolder(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    // Writability is tested by creating a file, which is removed when probe goes out of scope.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tamrix-probe-XXXXXX")));
    return probe.open();
}

// Removes one entry (not following links); answers success.
bool removeEntry(const QFileInfo &info)
{
    const QString path = info.absoluteFilePath();
    if (info.isSymLink() || !info.isDir())
        return QFile::remove(path);
    // A real folder: empty it, then remove it.
    QDir dir(path);
    bool ok = true;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries)
        ok = removeEntry(e) && ok;
    return QDir().rmdir(path) && ok;
}
} // namespace

FolderTable::FolderTable() = default;

QString FolderTable::folderName(Folder folder)
{
    return QString::fromLatin1(kNames[static_cast<size_t>(folder)]);
}

FolderTable FolderTable::create(const QString &startFolder, const QString &baseFolder)
{
    FolderTable table;
    table.m_base = withSlash(QDir::cleanPath(baseFolder));
    const QString start = withSlash(QDir::cleanPath(startFolder));
    // Every path starts as the start folder, which is the fallback for a folder that cannot be
    // made.
    for (auto &p : table.m_paths)
        p = start;
    for (int i = 1; i < kFolderCount; ++i) {
        const QString path = table.m_base + QLatin1String(kNames[i]);
        if (QDir().mkpath(path) && QFileInfo(path).isDir())
            table.m_paths[static_cast<size_t>(i)] = withSlash(path);
    }
    QDir().mkpath(table.m_base + QStringLiteral("BMP/1"));
    return table;
}

QStringList shippedFolders(const QString &programFolder, Folder folder)
{
    const QString name = FolderTable::folderName(folder);
    const QDir program(programFolder);
    // For "/usr/bin" and Language this gives "/usr/bin/LANGUAGE", then
    // "/usr/share/tamrix/LANGUAGE".
    return {program.filePath(name), QDir::cleanPath(program.filePath(QStringLiteral("../share/tamrix/") + name))};
}

QString resolveBaseFolder(const QString &executableFolder, const QString &homeOverride)
{
    QString base = homeOverride;
    // An installed package goes straight to the per-user data folder, without the write test.
    if (base.isEmpty() && isInstalledProgramFolder(executableFolder))
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tamrix");
    if (base.isEmpty()) {
        QDir exe(executableFolder);
        // For "/opt/tamrix/bin" the base is "/opt/tamrix"; a folder without a parent stays itself.
        base = exe.cdUp() ? exe.absolutePath() : executableFolder;
    }
    base = QDir(base).absolutePath();
    if (isWritableFolder(base))
        return base;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tamrix");
}

bool isInstalledProgramFolder(const QString &executableFolder)
{
    return QFileInfo(QDir(executableFolder).filePath(QStringLiteral("../share/tamrix"))).isDir();
}

bool emptyFolder(const QString &folder)
{
    // Table paths end with "/", so one trailing slash is dropped (a lone "/" is kept) before the
    // name is checked.
    const QFileInfo self(folder.endsWith(QLatin1Char('/')) && folder.size() > 1 ? folder.chopped(1) : folder);
    if (self.isSymLink() || !self.isDir())
        return false;
    QDir dir(self.absoluteFilePath());
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries)
        removeEntry(e);
    // Failures of removeEntry are not reported; the emptiness check afterwards is the answer.
    return dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

QString oldVersionRoot()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/Verlano AG");
#else
    return QDir::homePath() + QStringLiteral("/Verlano AG");
#endif
}

QStringList oldVersionFolders(const QString &root)
{
    QStringList result;
    for (const char *sub : {"Tamrix20/DATA", "Tamrix20/BMP", "Tamrix50/BMP"}) {
        const QString path = root + QLatin1Char('/') + QLatin1String(sub);
        // There are always three entries in fixed order, and a missing folder keeps its slot.
        result.append(QFileInfo(path).isDir() ? withSlash(path) : QString());
    }
    return result;
}

void hideProgramRootFolder()
{
#ifdef Q_OS_WIN
    // The hidden attribute of the program's top folder; a failure is ignored.
    const QString root = oldVersionRoot();
    const std::wstring w = QDir::toNativeSeparators(root).toStdWString();
    const DWORD attrs = GetFileAttributesW(w.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(w.c_str(), attrs | FILE_ATTRIBUTE_HIDDEN);
#endif
}

} // namespace tamrix
