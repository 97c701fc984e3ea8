#pragma once
// Puts the edit frame into the main window: the work frame "Bearbeiten",
// the edit command (Ctrl+E, the menus, a double-click on a print text), the
// view buttons while editing, the export button and the changed state.
namespace tamrix {

class MainWindow;
class EditFrame;

EditFrame *installEditFrame(MainWindow &mainWindow);

} // namespace tamrix
