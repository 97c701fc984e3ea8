#pragma once
// The main window's archive and picture commands: "Exportieren Gruppe",
// "Importieren Gruppe", "Importieren Drucktext von alten Tamrix-Versionen"
// and the header button "Exportieren Objekt als Grafik".
//
// installArchiveCommands() hands the four commands to the main window
// (setCommandHandler); the handlers can also be called directly.
#include "widgets/filedialog.h"

#include <functional>

namespace tamrix {

class MainWindow;
class ArchiveThreadBase;

// Installs the four handlers.
void installArchiveCommands(MainWindow &main);

// The file dialog the commands show (tests answer it); an empty function
// restores the program's dialog.
using ArchiveFileDialog = std::function<FileDialogAnswer(const FileDialogRequest &)>;
void setArchiveFileDialog(ArchiveFileDialog dialog);

// Called with each export or import thread right after it was created and
// before it starts (tests shorten its pauses and watch its end).
void setArchiveThreadObserver(std::function<void(ArchiveThreadBase *)> observer);

// The handlers.
void runGroupExport(MainWindow &main);
void runGroupImport(MainWindow &main);
// Imports the archive `path` as "Importieren Gruppe" does, without the file
// dialog (a file opened from the desktop); `ask` false leaves out the
// question about an unsaved group.
void runGroupImportOf(MainWindow &main, const QString &path, bool ask = true);
void runOldTextImport(MainWindow &main);
// Saves the selected object of the edit frame's working print frame (the
// edit frame installed in the main window).
void runPictureExport(MainWindow &main);

// The file dialog requests of the four commands.
FileDialogRequest exportGroupRequest(const MainWindow &main);
FileDialogRequest importGroupRequest(const MainWindow &main);
FileDialogRequest importOldTextRequest(const MainWindow &main);
FileDialogRequest exportPictureRequest(const MainWindow &main);

} // namespace tamrix
