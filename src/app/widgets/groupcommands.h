#pragma once
// The group commands of the main window: new, open, save and save as of the
// group (with the visible run through its print texts), cut, copy and the
// three pastes of a print text, the parameters for all, and the last state
// kept in Top.ini. The main window owns them and runs them from its menus,
// its keys and its start-up and closing.
#include "widgets/filedialog.h"

#include <QList>
#include <QString>

class QAction;

namespace tamrix {

class MainWindow;
class PrintFrame;

class GroupCommands {
public:
    explicit GroupCommands(MainWindow &main);

    void newGroup();
    void openGroup();
    // Opens the group file `path` as "Öffnen" does, without the file
    // dialog: asks first when the group has unsaved changes (unless `ask` is
    // false). True when the group was loaded.
    bool openGroupFile(const QString &path, bool ask = true);
    void saveGroupCommand();
    void saveGroupAs();
    void cutPrintText();
    void copyPrintText();
    void pastePrintText();
    void pastePrintTextObjects();
    void pastePrintTextParameters();
    void applyParametersToAll();

    // Loads a group file with the visible run (pause in ms). Answers as the
    // group loading (0, -1, -2); errors of a print-text file stop it silently.
    int loadGroupWithPause(const QString &path, int pauseMs);
    // Saves the group; answers false when a print-text or group file could
    // not be written (the message naming the file has been shown).
    bool saveGroupWithPause(const QString &path, int pauseMs);
    // Writes Top.ini with the visible run through the group.
    void writeLastState();
    void restoreLastState();
    // Empties the current print text and gives it the checksum of its new
    // content; the group counts as changed.
    void clearWithNewChecksum();

    FileDialogRequest openGroupRequest() const;
    FileDialogRequest saveGroupRequest() const;
    // The copied print text and the file that gives a print text the
    // checksum of its content, both in the temporary folder.
    QString clipboardFile() const;
    QString checksumFile() const;

    // The menu entries of the three pastes, enabled once something was copied.
    void setPasteEntries(QList<QAction *> entries) { m_pasteEntries = std::move(entries); }

private:
    void saveChecksumOf(PrintFrame *frame);
    void enablePasteEntries();
    bool pasteFromClipboard();
    void pause(int ms);
    void showSaveError(const QString &file);

    MainWindow &m_main;
    QList<QAction *> m_pasteEntries;
};

} // namespace tamrix
