/*
 * Carries out the group commands on the main window's group and its eight print frames: new, open,
 * save, save as, cut, copy and paste through the temporary file "Kopie.tmx", and writing or
 * restoring Top.ini. Loads and saves pass hooks to loadGroup and saveGroup. The hooks select each
 * frame as it is processed and pause, so the progress is visible. After a change of content,
 * saveChecksumOf writes the frame to "CRC.tmx" to refresh its checksum while keeping its file
 * path. Most commands first release the view buttons and ask before discarding an unsaved group.
 */
#include "app/widgets/groupcommands.h"

#include "app/topini.h"
#include "app/widgets/maintexts.h"
#include "app/widgets/mainwindow.h"
#include "lang/textregistry.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"
#include "widgets/messages.h"
#include "widgets/printframe.h"
#include "widgets/printtextcopy.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace tamrix {

using mainkeys::k;

namespace {
const char *const kClipboardName = "Kopie.tmx";
const char *const kChecksumName = "CRC.tmx";

// Whether the group file or any of its print-text files exists.
bool groupFilesExist(const QString &groupPath)
{
    // Used by save as, to ask before a group in its own folder is written over.
    if (QFileInfo::exists(groupPath))
        return true;
    for (int n = 1; n <= Group::kSize; ++n)
        if (QFileInfo::exists(groupTextPath(groupPath, n)))
            return true;
    return false;
}
} // namespace

GroupCommands::GroupCommands(MainWindow &main)
    : m_main(main)
{
}

QString GroupCommands::clipboardFile() const
{
    return m_main.folder(Folder::Tmp) + QLatin1String(kClipboardName);
}

QString GroupCommands::checksumFile() const
{
    return m_main.folder(Folder::Tmp) + QLatin1String(kChecksumName);
}

// The event loop does not run during the blocking sleep, so only this repaint shows the step.
// pause(0) repaints without waiting.
void GroupCommands::pause(int ms)
{
    m_main.repaint();
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void GroupCommands::showSaveError(const QString &file)
{
    showMessage(&m_main, MsgIcon::Error, tx(mainkeys::msg("SpeichernFehler", false)).arg(QDir::toNativeSeparators(file)));
}

// --- helpers ----------------------------------------------------------------------------

void GroupCommands::saveChecksumOf(PrintFrame *frame)
{
    // Saving to "CRC.tmx" only gives the print text the checksum of its
    // content; the file path stays.
    const QString path = frame->filePath();
    try {
        frame->saveToFile(checksumFile());
    } catch (const PrintTextFileError &) {
        // The temporary folder cannot be written: the checksum stays old.
    }
    // The path read before the save is put back even when the save failed.
    frame->text().setFilePath(path);
}

void GroupCommands::clearWithNewChecksum()
{
    // Clears, refreshes, saves the checksum and marks the group changed, in that order, so the
    // checksum is the one of the empty print text.
    m_main.currentPrintFrame()->clear();
    m_main.refreshSelection();
    saveChecksumOf(m_main.currentPrintFrame());
    m_main.markGroupChanged();
}

void GroupCommands::enablePasteEntries()
{
    for (QAction *a : std::as_const(m_pasteEntries))
        a->setEnabled(true);
}

bool GroupCommands::pasteFromClipboard()
{
    // Answers false, with nothing touched, when there is no clipboard file. pastePrintTextObjects
    // relies on this to skip restoring the parameters.
    if (!QFileInfo::exists(clipboardFile()))
        return false;
    PrintFrame *f = m_main.currentPrintFrame();
    const QString path = f->filePath();
    try {
        replacePrintText(*f, clipboardFile());
    } catch (const PrintTextFileError &) {
        // An unreadable clipboard leaves the frame empty. It keeps its old path, and the group is
        // still marked changed.
        f->clear();
    }
    f->setFilePath(path);
    m_main.refreshSelection();
    m_main.markGroupChanged();
    return true;
}

// --- group commands ---------------------------------------------------------------------

void GroupCommands::newGroup()
{
    m_main.releaseViewButtons();
    if (m_main.isGroupChanged() && !askBeforeDiscarding(&m_main, MsgIcon::Warning, tx(mainkeys::msg("NeueGruppeGruppeNichtGespeichert", false))))
        return;
    m_main.group().setPath(QString());
    m_main.showGroupName();
    // The frames are cleared from 1 to 8, each selected and shown with a 40 ms pause, about 320 ms
    // in all.
    for (int n = 1; n <= Group::kSize; ++n) {
        m_main.setCurrentPrintFrame(n);
        clearWithNewChecksum();
        m_main.refreshSelection();
        pause(40);
    }
    // A new group counts as changed, so replacing it later asks first.
    m_main.setGroupChanged(true);
    m_main.setCurrentPrintFrame(1);
}

FileDialogRequest GroupCommands::openGroupRequest() const
{
    FileDialogRequest r;
    r.title = tx(k("OpenDialog_TMG->Title"));
    r.defaultExtension = QStringLiteral("tmg");
    r.save = false;
    // Places: the data folder, a separator that FileDialog skips, the first old-version folder
    // (skipped when none exists), and an empty entry that is skipped.
    r.places = {{tx(k("AnsiString_FileDialog_OrtTamrix")), m_main.folder(Folder::Data)},
                {QStringLiteral("-"), QString()},
                {tx(k("AnsiString_FileDialog_OrtTamrix20")), m_main.oldVersionFolders().value(0)},
                {QString(), QString()}};
    r.shownTypes = {QStringLiteral("tmg")};
    r.showAllFiles = true;
    r.hiddenTypes = {QStringLiteral("tmx")};
    r.workFolder = m_main.folder(Folder::Tmp) + QStringLiteral("TMG");
    return r;
}

FileDialogRequest GroupCommands::saveGroupRequest() const
{
    FileDialogRequest r = openGroupRequest();
    r.title = tx(k("SaveDialog_TMG->Title"));
    r.save = true;
    r.showAllFiles = false;
    r.hiddenTypes.clear();
    const QString name = m_main.groupName();
    // A group still bearing the new-group name offers no file name.
    r.initialName = name == QLatin1String(Group::kNewGroupName) ? QString() : name;
    return r;
}

int GroupCommands::loadGroupWithPause(const QString &path, int pauseMs)
{
    const int before = m_main.currentNumber();
    int loaded = 0; // print texts read so far
    GroupFileHooks hooks;
    // loaded keeps the number of the last print text read. If the third one is read and the fourth
    // throws, unreadable becomes 4.
    hooks.afterText = [this, pauseMs, &loaded](int n) {
        loaded = n;
        m_main.printFrame(n)->syncFromText();
        m_main.setCurrentPrintFrame(n);
        pause(pauseMs);
    };
    hooks.versionRefused = [this](int, const PrintTextFileError &) {
        showMessage(&m_main, MsgIcon::Error, QString::fromLatin1(kVersionNotSupportedMessage));
    };
    // The result stays kGroupNotFound only when loadGroup answers so. An exception makes it 0 and
    // marks the texts from the failing one on.
    int result = kGroupNotFound;
    int unreadable = 0; // the print text that stopped the loading
    try {
        result = loadGroup(m_main.group(), path, hooks);
    } catch (const PrintTextFileError &) {
        result = 0;
        unreadable = loaded + 1;
    }
    if (unreadable > 0) {
        // The print texts from the damaged one on were not read: they stay
        // empty and belong to no file, and the group forgets its folder, so
        // that saving asks for a place and never writes over files that
        // were not read.
        for (int n = unreadable; n <= Group::kSize; ++n) {
            PrintText &text = m_main.group().text(n);
            text.clear();
            text.setFilePath(QString());
            // Empty, but not to be sent in place of the files.
            text.setFileLoad(n == unreadable ? PrintText::FileLoad::Unreadable : PrintText::FileLoad::NotReached);
        }
        m_main.group().forgetPath();
        m_main.group().setChanged(true);
    }
    // All frames are synced before the early return, so even a group that was not found is shown
    // as it now stands.
    for (int n = 1; n <= Group::kSize; ++n)
        m_main.printFrame(n)->syncFromText();
    // For a group that was not found or too short, the name, the change flag and the selection
    // stay untouched.
    if (result == kGroupNotFound || result == kGroupTooShort)
        return result;
    if (unreadable > 0) {
        // The print texts read before the damaged one keep their content but lose their file
        // paths, so none of them stays tied to a half-read group.
        for (int n = 1; n < unreadable; ++n)
            m_main.printFrame(n)->setFilePath(QString());
        showMessage(&m_main, MsgIcon::Error,
                    tx(mainkeys::msg("LadenFehler", false))
                        .arg(unreadable)
                        .arg(QDir::toNativeSeparators(groupTextPath(path, unreadable))));
    }
    m_main.showGroupName();
    m_main.setGroupChanged(m_main.group().isChanged());
    // The number that was current before the load is selected again.
    m_main.setCurrentPrintFrame(before);
    return result;
}

bool GroupCommands::saveGroupWithPause(const QString &path, int pauseMs)
{
    const int before = m_main.currentNumber();
    int saved = 0; // print texts written so far
    GroupFileHooks hooks;
    hooks.afterText = [this, pauseMs, &saved](int n) {
        saved = n;
        m_main.setCurrentPrintFrame(n);
        m_main.printFrame(n)->refreshParameterCaptions();
        pause(pauseMs);
    };
    bool ok = true;
    try {
        saveGroup(m_main.group(), path, hooks);
    } catch (const PrintTextFileError &) {
        // Name the file that could not be written: the next print text, or
        // the group file itself after the eighth.
        ok = false;
        // With saved 2, the file of print text 3 is named; with saved 8, the group file is named.
        showSaveError(saved < Group::kSize ? groupTextPath(path, saved + 1) : path);
    }
    m_main.showGroupName();
    // A failed save always leaves the group marked changed.
    m_main.setGroupChanged(ok ? m_main.group().isChanged() : true);
    m_main.setCurrentPrintFrame(before);
    return ok;
}

void GroupCommands::openGroup()
{
    m_main.releaseViewButtons();
    if (m_main.isGroupChanged() && !askBeforeDiscarding(&m_main, MsgIcon::Warning, tx(mainkeys::msg("LadenGruppeGruppeNichtGespeichert", false))))
        return;
    const FileDialogRequest request = openGroupRequest();
    const FileDialogAnswer answer = m_main.runFileDialog(request);
    if (!answer.ok)
        return;
    // Any other type, chosen through the all-files filter, goes to the desktop instead of being
    // loaded.
    if (QFileInfo(answer.path).suffix().toLower() == QLatin1String("tmg"))
        loadGroupWithPause(answer.path, 40);
    else
        openWithDesktop(answer.path);
}

bool GroupCommands::openGroupFile(const QString &path, bool ask)
{
    m_main.releaseViewButtons();
    if (ask && m_main.isGroupChanged() && !askBeforeDiscarding(&m_main, MsgIcon::Warning, tx(mainkeys::msg("LadenGruppeGruppeNichtGespeichert", false))))
        return false;
    // True only for a load result of 0. Not found, too short or a refusal by the user answer
    // false.
    return loadGroupWithPause(path, 40) == 0;
}

void GroupCommands::saveGroupCommand()
{
    m_main.releaseViewButtons();
    // A group that was never saved goes through save as.
    if (!m_main.groupPath().isEmpty())
        saveGroupWithPause(m_main.groupPath(), 30);
    else
        saveGroupAs();
}

void GroupCommands::saveGroupAs()
{
    m_main.releaseViewButtons();
    const FileDialogRequest request = saveGroupRequest();
    const FileDialogAnswer answer = m_main.runFileDialog(request);
    if (!answer.ok)
        return;
    const QString p = answer.path;
    QString target = p;
    // The question comes only for a name that does not exist yet. "/d/Work.tmg" becomes
    // "/d/Work/Work.tmg".
    if (!QFileInfo::exists(p) && askYesNo(&m_main, MsgIcon::Question, tx(mainkeys::msg("GruppeInOrdnerSpeichern", false)))) {
        const QFileInfo info(p);
        const QString sub = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
        target = sub + QLatin1Char('/') + info.fileName();
        // The dialog only checked the name it offered; a group of that name
        // in its own folder is replaced only when the user agrees.
        if (groupFilesExist(target) && !askBeforeDiscarding(&m_main, MsgIcon::Warning, tx(mainkeys::msg("GruppeErsetzen", false)).arg(QDir::toNativeSeparators(target))))
            return;
        // If the folder cannot be made, the group is saved under the chosen name without a word.
        if (!QDir().mkpath(sub))
            target = p;
    }
    saveGroupWithPause(target, 30);
}

void GroupCommands::cutPrintText()
{
    try {
        m_main.currentPrintFrame()->saveToFile(clipboardFile());
    } catch (const PrintTextFileError &) {
        showSaveError(clipboardFile());
        return; // nothing is cleared when the copy could not be kept
    }
    // The frame is cleared only after the copy was kept. Its paste entries are then enabled.
    clearWithNewChecksum();
    enablePasteEntries();
}

void GroupCommands::copyPrintText()
{
    PrintFrame *f = m_main.currentPrintFrame();
    const QString path = f->filePath();
    try {
        f->saveToFile(clipboardFile());
    } catch (const PrintTextFileError &) {
        showSaveError(clipboardFile());
        return;
    }
    // The path read before the save is put back, as saveChecksumOf does, so the frame stays tied
    // to its own file.
    f->text().setFilePath(path);
    enablePasteEntries();
}

void GroupCommands::pastePrintText()
{
    pasteFromClipboard();
}

void GroupCommands::pastePrintTextObjects()
{
    // The parameters are kept and set again after the paste, so only the clipboard's objects
    // arrive.
    const PrintParameters kept = m_main.currentPrintFrame()->parameters();
    if (!pasteFromClipboard())
        return;
    m_main.currentPrintFrame()->setParameters(kept);
    saveChecksumOf(m_main.currentPrintFrame());
}

void GroupCommands::pastePrintTextParameters()
{
    if (!QFileInfo::exists(clipboardFile()))
        return;
    // The clipboard is read into a working print frame of its own; only its
    // parameters are taken.
    PrintFrame work(0, nullptr);
    try {
        work.loadFromFile(clipboardFile());
    } catch (const PrintTextFileError &) {
        // An unreadable clipboard changes nothing and shows no message.
        return;
    }
    m_main.currentPrintFrame()->setParameters(work.parameters());
    work.clear();
    saveChecksumOf(m_main.currentPrintFrame());
    m_main.markGroupChanged();
}

void GroupCommands::applyParametersToAll()
{
    const PrintParameters p = m_main.currentPrintFrame()->parameters();
    // Every frame takes the parameters first; the checksums are saved in a second pass.
    for (int n = 1; n <= Group::kSize; ++n)
        m_main.printFrame(n)->setParameters(p);
    for (int n = 1; n <= Group::kSize; ++n)
        saveChecksumOf(m_main.printFrame(n));
    m_main.markGroupChanged();
}

// --- last state ------------------------------------------------------------------------------

void GroupCommands::writeLastState()
{
    TopIniState state;
    // A caption that is not a number gives 0, which parseTopIni turns into 1 on the next start.
    state.current = m_main.currentPrintFrame()->numberCaption().toInt();
    state.groupPath = m_main.groupPath();
    for (int n = 1; n <= Group::kSize; ++n) {
        // Each frame is selected in turn with a 40 ms pause, so the window ends with print text 8
        // current.
        m_main.setCurrentPrintFrame(n);
        state.textPaths[static_cast<size_t>(n - 1)] = m_main.printFrame(n)->filePath();
        pause(40);
    }
    // A write error is ignored.
    writeTopIni(m_main.folder(Folder::Config) + QLatin1String(kTopIniName), state);
}

void GroupCommands::restoreLastState()
{
    // The group counts as changed before anything is read, so a restored state is never taken for
    // a saved group.
    m_main.markGroupChanged();
    int select = 1;
    if (const auto state = readTopIni(m_main.folder(Folder::Config) + QLatin1String(kTopIniName))) {
        select = state->current;
        if (!state->groupPath.isEmpty()) {
            // When a group path is stored, the text paths are ignored. The group loads without
            // pauses.
            loadGroupWithPause(state->groupPath, 0);
        } else {
            for (int i = 1; i <= Group::kSize; ++i) {
                const QString &textPath = state->textPaths[static_cast<size_t>(i - 1)];
                if (textPath.isEmpty())
                    continue;
                m_main.setCurrentPrintFrame(i);
                PrintFrame *f = m_main.printFrame(i);
                f->clear();
                // A print text whose file is missing or does not load stays
                // empty, and is never sent in the file's place.
                try {
                    f->loadFromFile(textPath);
                    // When the load does not throw but the file is not there, the print text is
                    // marked Missing.
                    if (!QFileInfo::exists(textPath))
                        f->text().setFileLoad(PrintText::FileLoad::Missing);
                } catch (const PrintTextFileError &) {
                    f->clear();
                    f->text().setFileLoad(PrintText::FileLoad::Unreadable);
                }
                // The path is set on both outcomes, so the frame still names the file it should
                // hold.
                f->setFilePath(textPath);
                m_main.refreshSelection();
                m_main.repaint();
            }
        }
    }
    // The stored current number, or 1 when there is no readable Top.ini.
    m_main.setCurrentPrintFrame(select);
}

} // namespace tamrix
