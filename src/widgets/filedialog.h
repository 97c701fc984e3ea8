#pragma once
// The program's file dialog, configured from one request: title, default
// extension, initial name, open or save, places in the side bar, file types.
// It answers whether it was closed with OK and the chosen full path.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tamrix {

struct FileDialogPlace {
    QString caption; // "-" is a separator; empty entries are skipped
    QString folder;  // empty when the place does not exist
};

struct FileDialogRequest {
    QString title;
    QString defaultExtension; // without the dot, e.g. "tmg"
    QString initialName;      // file name offered, may be empty
    bool save = false;        // save or open
    QList<FileDialogPlace> places;
    QStringList shownTypes;          // extensions offered as types, e.g. {"tmg"}
    bool showAllFiles = false;       // also a type "*" for all files
    bool allShownTypesFirst = false; // a first type with every shown type at once, chosen at start
    QStringList hiddenTypes;         // extensions never shown, e.g. {"tmx"}
    QString startFolder;             // where the dialog opens; the first place when empty
    QString workFolder;              // the dialog's hidden working folder (made if missing)
    bool manage = false;             // a library to manage: files are renamed and deleted, none is chosen
};

struct FileDialogAnswer {
    bool ok = false;
    QString path;
};

class FileDialog {
public:
    // Shows the dialog modally over `parent`.
    static FileDialogAnswer execute(const FileDialogRequest &request, QWidget *parent = nullptr);
    // The name filters of a request (for tests and the dialog itself).
    static QStringList nameFilters(const FileDialogRequest &request);
};

// Opens a file with the desktop's default program. Tests may replace the
// opener; an empty function restores the desktop.
void openWithDesktop(const QString &path);
void setDesktopOpener(std::function<void(const QString &)> opener);

} // namespace tamrix
