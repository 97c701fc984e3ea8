/*
 * Wires four main-window commands: group export, group import, import of an old print text and
 * export of the selected object's picture. Each command builds a FileDialogRequest, asks for a
 * path, and then either starts a worker thread or calls the archivegroup functions directly.
 * Dialogs and thread starts pass through two function-local statics that setArchiveFileDialog and
 * setArchiveThreadObserver can replace, so a dialog can be answered and a started thread seen
 * without showing a window. installArchiveCommands defines the Tamrix50 place text and registers
 * handlers that hold the window's address, so the window must outlive them.
 */
#include "archive/widgets/archivecommands.h"

#include "base/folders.h"
#include "app/widgets/maintexts.h"
#include "app/widgets/mainwindow.h"
#include "archive/archivegroup.h"
#include "archive/widgets/archivethreads.h"
#include "lang/textregistry.h"
#include "model/printtextfile.h"
#include "widgets/messages.h"
#include "widgets/printframe.h"
#include "widgets/printtextediting.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tamrix {

using mainkeys::k;

namespace {

// A function-local static is built on first use, so setting it does not depend on static
// initialisation order; while it is empty the real FileDialog is shown.
ArchiveFileDialog &dialogOverride()
{
    static ArchiveFileDialog f;
    return f;
}

std::function<void(ArchiveThreadBase *)> &threadObserver()
{
    static std::function<void(ArchiveThreadBase *)> f;
    return f;
}

// The folder of the last old print text imported, until the program ends.
QString &lastOldTextFolder()
{
    // Kept in memory only; each program start begins again at the computer folder.
    static QString folder;
    return folder;
}

void defineTexts()
{
    // The place named after the printer; the other places are keys of the
    // key table.
    TextRegistry::instance().define(k("AnsiString_FileDialog_OrtTamrix50"), QStringLiteral("Tamrix50"));
}

// The computer folder: the roots of the file system.
QString computerFolder()
{
    return QDir::rootPath();
}

// "Eigene Dateien", "Desktop", "Arbeitsplatz", "Netzwerkumgebung" (there is
// no network neighbourhood folder here; the place is left out).
QList<FileDialogPlace> commonPlaces()
{
    return {{tx(k("AnsiString_FileDialog_OrtEigeneDateien")),
             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)},
            {tx(k("AnsiString_FileDialog_OrtDesktop")), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)},
            {tx(k("AnsiString_FileDialog_OrtArbeitsplatz")), computerFolder()},
            {tx(k("AnsiString_FileDialog_OrtNetzwerkumgebung")), QString()}};
}

FileDialogAnswer askFile(MainWindow &main, const FileDialogRequest &request)
{
    // A set override answers in place of the dialog, and the window is then not used as a parent.
    if (dialogOverride())
        return dialogOverride()(request);
    return FileDialog::execute(request, &main);
}

void startThread(ArchiveThreadBase *thread)
{
    if (threadObserver())
        threadObserver()(thread);
    // The observer runs before startWork, so it sees each thread before any of its work begins.
    thread->startWork();
}

} // namespace

void setArchiveFileDialog(ArchiveFileDialog dialog)
{
    dialogOverride() = std::move(dialog);
}

void setArchiveThreadObserver(std::function<void(ArchiveThreadBase *)> observer)
{
    threadObserver() = std::move(observer);
}

FileDialogRequest exportGroupRequest(const MainWindow &main)
{
    FileDialogRequest r;
    r.title = tx(k("SaveDialog_ZTMG->Title"));
    r.defaultExtension = QStringLiteral("ztmg");
    // completeBaseName() drops only the last suffix: a group named "Halle.v2.tmg" proposes
    // "Halle.v2".
    r.initialName = QFileInfo(main.groupName()).completeBaseName();
    r.save = true;
    r.places = commonPlaces();
    // Each request gets its own work folder named below the temporary folder: ZTMG here, TMO and
    // BMP for the others.
    r.workFolder = main.folder(Folder::Tmp) + QStringLiteral("ZTMG");
    return r;
}

FileDialogRequest importGroupRequest(const MainWindow &main)
{
    // Import reuses the export request, so places, extension and work folder match; only the
    // title, the proposed name and the direction change.
    FileDialogRequest r = exportGroupRequest(main);
    r.title = tx(k("OpenDialog_ZTMG->Title"));
    r.initialName.clear();
    r.save = false;
    return r;
}

FileDialogRequest importOldTextRequest(const MainWindow &main)
{
    FileDialogRequest r;
    r.title = tx(k("OpenDialog_TMO->Title"));
    r.defaultExtension = QStringLiteral("tmo");
    r.save = false;
    // After importing "/home/u/alt/a.tmo" the first place is called "alt" and points to
    // "/home/u/alt". Before any import it is the root path, whose fileName() is empty, so the root
    // path itself is the name.
    const QString last = lastOldTextFolder().isEmpty() ? computerFolder() : lastOldTextFolder();
    r.places = QList<FileDialogPlace>{{QFileInfo(last).fileName().isEmpty() ? last : QFileInfo(last).fileName(), last}}
               + commonPlaces();
    r.workFolder = main.folder(Folder::Tmp) + QStringLiteral("TMO");
    return r;
}

FileDialogRequest exportPictureRequest(const MainWindow &main)
{
    FileDialogRequest r;
    r.title = tx(k("SavePictureDialog->Title"));
    r.defaultExtension = QStringLiteral("bmp");
    r.save = true;
    const QStringList old = main.oldVersionFolders();
    // The "-" entries carry no folder. old.value() answers an empty folder when the list of old
    // version folders is shorter than the index asked for.
    r.places = QList<FileDialogPlace>{{tx(k("AnsiString_FileDialog_OrtTamrix")), main.folder(Folder::Bmp)},
                                      {QStringLiteral("-"), QString()},
                                      {tx(k("AnsiString_FileDialog_OrtTamrix20")), old.value(1)},
                                      {tx(k("AnsiString_FileDialog_OrtTamrix50")), old.value(2)},
                                      {QStringLiteral("-"), QString()}}
               + commonPlaces();
    r.workFolder = main.folder(Folder::Tmp) + QStringLiteral("BMP");
    return r;
}

void runGroupExport(MainWindow &main)
{
    main.releaseViewButtons();
    // The archive is made from the group's files on disk.
    if (main.isGroupChanged() || main.groupPath().isEmpty()) {
        showMessage(&main, MsgIcon::Error, tx(mainkeys::msg("ExportGruppeGruppeNichtGespeichert", false)));
        return;
    }
    const FileDialogAnswer answer = askFile(main, exportGroupRequest(main));
    if (!answer.ok)
        return;
    startThread(new GroupExportThread(&main, answer.path));
}

namespace {

bool mayImport(MainWindow &main)
{
    main.releaseViewButtons();
    // A saved, unchanged group is replaced without asking; otherwise the user must agree to
    // discard it.
    return (!main.isGroupChanged() && !main.groupPath().isEmpty())
           || askBeforeDiscarding(&main, MsgIcon::Warning, tx(mainkeys::msg("ImportGruppeGruppeNichtGespeichert", false)));
}

} // namespace

void runGroupImport(MainWindow &main)
{
    if (!mayImport(main))
        return;
    const FileDialogAnswer answer = askFile(main, importGroupRequest(main));
    if (!answer.ok)
        return;
    startThread(new GroupImportThread(&main, answer.path));
}

void runGroupImportOf(MainWindow &main, const QString &path, bool ask)
{
    main.releaseViewButtons();
    // With ask false the import starts without any check, even over unsaved changes.
    if (!ask || mayImport(main))
        startThread(new GroupImportThread(&main, path));
}

void runOldTextImport(MainWindow &main)
{
    main.releaseViewButtons();
    const FileDialogAnswer answer = askFile(main, importOldTextRequest(main));
    if (!answer.ok)
        return;
    PrintFrame *frame = main.currentPrintFrame();
    // On success the frame takes the path and redraws from the new content. The folder is
    // remembered for the next dialog, and the group is marked changed because one of its print
    // texts now holds other objects.
    switch (importOldPrintText(frame->text(), answer.path)) {
    case OldTextImport::Loaded:
        frame->setFilePath(answer.path);
        frame->syncFromText();
        main.refreshSelection();
        lastOldTextFolder() = QFileInfo(answer.path).absolutePath();
        main.markGroupChanged();
        main.repaint();
        break;
    case OldTextImport::VersionRefused:
        showMessage(&main, MsgIcon::Error, QString::fromLatin1(kVersionNotSupportedMessage));
        break;
    case OldTextImport::Failed:
        // The print text keeps what it had.
        beep(BeepKind::Error);
        break;
    // No such file: nothing changed and nothing is reported.
    case OldTextImport::Missing:
        break;
    }
}

void runPictureExport(MainWindow &main)
{
    const FileDialogAnswer answer = askFile(main, exportPictureRequest(main));
    if (!answer.ok)
        return;
    // Only an editing frame can give the selected object; any other frame kind beeps without
    // writing a file.
    auto *edit = dynamic_cast<PrintTextEditing *>(main.workFrame(WorkFrameKind::Edit));
    if (!edit) {
        beep(BeepKind::Error);
        return;
    }
    // The focus mark would be drawn into the picture.
    const int saved =
        edit->withoutFocusMark([&answer](const PrintText &text) { return saveSelectedPicture(text, answer.path); });
    // A non-zero answer covers no selection, no picture and a file that could not be written
    // alike.
    if (saved != 0)
        beep(BeepKind::Error);
}

void installArchiveCommands(MainWindow &main)
{
    defineTexts();
    MainWindow *w = &main;
    main.setCommandHandler(MainCommand::ExportGroup, [w] { runGroupExport(*w); });
    main.setCommandHandler(MainCommand::ImportGroup, [w] { runGroupImport(*w); });
    main.setCommandHandler(MainCommand::ImportOldPrintText, [w] { runOldTextImport(*w); });
    main.setCommandHandler(MainCommand::ExportObject, [w] { runPictureExport(*w); });
}

} // namespace tamrix
