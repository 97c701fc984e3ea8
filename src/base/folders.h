#pragma once
// The program's folders: the base folder and the table of folders below it.
#include <QString>
#include <QStringList>
#include <array>

namespace tamrix {

enum class Folder {
    Start,      // where the program was started (its executable's folder)
    Config,     // "CONFIG": Top.ini and Tamrix.ini
    Driver,     // "DRIVER"
    Sound,      // "SOUND": 00.wav at start-up, 01.wav at closing
    Tmp,        // "TMP": temporary print-text files, emptied at every start
    Data,       // "DATA": first place of the group file dialogs
    Help,       // "HELP": user manual
    Language,   // "LANGUAGE": language files
    TeamViewer, // "TEAMVIEWER"
    Service,    // "SERVICE"
    Bmp,        // "BMP": pictures (with the sub-folder "1")
    Update,     // "UPDATE": downloaded program updates
    Log,        // "LOG"
    Browser,    // "BROWSER"
    Hex,        // "HEX": firmware files
};
inline constexpr int kFolderCount = 15;

class FolderTable {
public:
    FolderTable();
    // Makes every folder below `baseFolder` (with missing parents), in table
    // order, and "BMP/1". A folder that cannot be made keeps `startFolder` as
    // its path. Paths end with "/".
    static FolderTable create(const QString &startFolder, const QString &baseFolder);

    QString path(Folder folder) const { return m_paths[static_cast<size_t>(folder)]; }
    void setPath(Folder folder, const QString &path) { m_paths[static_cast<size_t>(folder)] = path; }
    QString baseFolder() const { return m_base; }

    // The folder's name below the base folder ("CONFIG", ...); empty for Start.
    static QString folderName(Folder folder);

private:
    std::array<QString, kFolderCount> m_paths;
    QString m_base;
};

// Chooses the base folder: `homeOverride` (the --home option, else the
// TAMRIX_HOME variable) when given, else the parent of `executableFolder`
// (the per-user data folder for an installed package, see below).
// When the chosen folder cannot be created or written, the per-user data
// folder is used.
QString resolveBaseFolder(const QString &executableFolder, const QString &homeOverride);

// Where the program's own files of `folder` (Language or Help) may lie, in
// the order they are looked at: beside the program, or, installed as a
// package (in .../bin), in .../share/tamrix.
QStringList shippedFolders(const QString &programFolder, Folder folder);

// Whether the program runs from an installed package (.../bin beside
// .../share/tamrix). Its base folder is then the user's own data folder,
// never the installation prefix, even where the prefix is writable.
bool isInstalledProgramFolder(const QString &executableFolder);

// Deletes everything inside `folder`: files, sub-folders and links. A link is
// removed itself and never followed, so nothing outside the folder is
// touched. A folder that is itself a link is left alone. Answers whether the
// folder is empty afterwards.
bool emptyFolder(const QString &folder);

// The data and picture folders of the old program versions that exist
// (each entry empty when its folder is missing): Tamrix20 DATA, Tamrix20 BMP,
// Tamrix50 BMP below `root`.
QStringList oldVersionFolders(const QString &root);
// The root of the old versions on this platform.
QString oldVersionRoot();

// Marks the program's top folder hidden where the platform has such an
// attribute (Windows); elsewhere nothing happens.
void hideProgramRootFolder();

} // namespace tamrix
