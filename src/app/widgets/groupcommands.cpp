// The group commands of the main window: selection, new, open, save, save as,
// cut, copy, paste, paste objects, paste parameters, parameters for all, the
// transfer entries, the view buttons, and the last-state file.
#include "app/topini.h"
#include "app/widgets/maintexts.h"
#include "app/widgets/mainwindow.h"
#include "lang/textregistry.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"
#include "widgets/messages.h"
#include "widgets/printframe.h"
#include "widgets/printtextcopy.h"
#include "widgets/topframe.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QThread>
#include <QToolButton>

namespace tamrix {

using mainkeys::k;

namespace {
const char *const kClipboardName = "Kopie.tmx";
const char *const kChecksumName = "CRC.tmx";
} // namespace

namespace {
// Whether the group file or any of its print-text files exists.
bool groupFilesExist(const QString &groupPath)
{
    if (QFileInfo::exists(groupPath))
        return true;
    for (int n = 1; n <= Group::kSize; ++n)
        if (QFileInfo::exists(groupTextPath(groupPath, n)))
            return true;
    return false;
}
} // namespace

QString MainWindow::clipboardFile() const
{
    return folder(Folder::Tmp) + QLatin1String(kClipboardName);
}

QString MainWindow::checksumFile() const
{
    return folder(Folder::Tmp) + QLatin1String(kChecksumName);
}

void MainWindow::pause(int ms)
{
    repaint();
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

void MainWindow::showSaveError(const QString &file)
{
    showMessage(this, MsgIcon::Error, tx(mainkeys::msg("SpeichernFehler", false)).arg(QDir::toNativeSeparators(file)));
}

// --- view buttons -------------------------------------------------------------------

void MainWindow::setViewForAll(int mode)
{
    for (int n = 1; n <= Group::kSize; ++n)
        printFrame(n)->setViewMode(mode);
}

int MainWindow::viewMode() const
{
    return m_btnShowParam->isChecked() ? 1 : m_btnShowDate->isChecked() ? 2
                                                                        : 0;
}

void MainWindow::setViewButtons(int mode)
{
    m_btnShowParam->setChecked(mode == 1);
    m_btnShowDate->setChecked(mode == 2);
}

void MainWindow::setExportEnabled(bool enabled)
{
    m_btnExport->setEnabled(enabled);
}

void MainWindow::toggleParameterView()
{
    if (m_btnShowParam->isChecked())
        m_btnShowDate->setChecked(false);
    setViewForAll(m_btnShowParam->isChecked() ? 1 : 0);
}

void MainWindow::toggleDateView()
{
    if (m_btnShowDate->isChecked())
        m_btnShowParam->setChecked(false);
    setViewForAll(m_btnShowDate->isChecked() ? 2 : 0);
}

void MainWindow::togglePreview()
{
    if (!hasCommandHandler(MainCommand::Preview)) {
        m_btnShowPreview->setChecked(false);
        beep(BeepKind::Information);
        return;
    }
    m_btnShowPreview->setChecked(true);
    if (isGroupView()) {
        m_btnShowParam->setChecked(false);
        m_btnShowDate->setChecked(false);
        setViewForAll(0);
    }
    runCommand(MainCommand::Preview);
    m_btnShowPreview->setChecked(false);
}

void MainWindow::releaseViewButtons()
{
    for (QToolButton *b : {m_btnShowParam, m_btnShowDate, m_btnShowPreview})
        b->setChecked(false);
    toggleParameterView();
}

// --- helpers ----------------------------------------------------------------------------

void MainWindow::saveChecksumOf(PrintFrame *frame)
{
    // Saving to "CRC.tmx" only gives the print text the checksum of its
    // content; the file path stays.
    const QString path = frame->filePath();
    try {
        frame->saveToFile(checksumFile());
    } catch (const LayFileError &) {
        // The temporary folder cannot be written: the checksum stays old.
    }
    frame->text().setFilePath(path);
}

void MainWindow::clearWithNewChecksum()
{
    currentPrintFrame()->clear();
    refreshSelection();
    saveChecksumOf(currentPrintFrame());
    markGroupChanged();
}

void MainWindow::enablePasteEntries()
{
    for (QAction *a : std::as_const(m_pasteActions))
        a->setEnabled(true);
}

bool MainWindow::pasteFromClipboard()
{
    if (!QFileInfo::exists(clipboardFile()))
        return false;
    PrintFrame *f = currentPrintFrame();
    const QString path = f->filePath();
    try {
        replacePrintText(*f, clipboardFile());
    } catch (const LayFileError &) {
        f->clear();
    }
    f->setFilePath(path);
    refreshSelection();
    markGroupChanged();
    return true;
}

// --- group commands ---------------------------------------------------------------------

void MainWindow::newGroup()
{
    releaseViewButtons();
    if (isGroupChanged() && !askYesNo(this, MsgIcon::Warning, tx(mainkeys::msg("NeueGruppeGruppeNichtGespeichert", false))))
        return;
    m_groupNameLabel->setText(QString::fromLatin1(Group::kNewGroupName));
    m_groupNameLabel->setToolTip(QString());
    m_group.setPath(QString());
    for (int n = 1; n <= Group::kSize; ++n) {
        setCurrentPrintFrame(n);
        clearWithNewChecksum();
        refreshSelection();
        pause(40);
    }
    setGroupChanged(true);
    setCurrentPrintFrame(1);
}

FileDialogRequest MainWindow::openGroupRequest() const
{
    FileDialogRequest r;
    r.title = tx(k("OpenDialog_TMG->Title"));
    r.defaultExtension = QStringLiteral("tmg");
    r.save = false;
    r.places = {{tx(k("AnsiString_FileDialog_OrtTamrix")), folder(Folder::Data)},
                {QStringLiteral("-"), QString()},
                {tx(k("AnsiString_FileDialog_OrtTamrix20")), m_oldFolders.value(0)},
                {QString(), QString()}};
    r.shownTypes = {QStringLiteral("tmg")};
    r.showAllFiles = true;
    r.hiddenTypes = {QStringLiteral("tmx")};
    r.workFolder = folder(Folder::Tmp) + QStringLiteral("TMG");
    return r;
}

FileDialogRequest MainWindow::saveGroupRequest() const
{
    FileDialogRequest r = openGroupRequest();
    r.title = tx(k("SaveDialog_TMG->Title"));
    r.save = true;
    r.showAllFiles = false;
    r.hiddenTypes.clear();
    const QString name = groupName();
    r.initialName = name == QLatin1String(Group::kNewGroupName) ? QString() : name;
    return r;
}

int MainWindow::loadGroupWithPause(const QString &path, int pauseMs)
{
    const int before = m_current;
    int loaded = 0; // print texts read so far
    GroupFileHooks hooks;
    hooks.afterText = [this, pauseMs, &loaded](int n) {
        loaded = n;
        printFrame(n)->syncFromText();
        setCurrentPrintFrame(n);
        pause(pauseMs);
    };
    hooks.versionRefused = [this](int, const LayFileError &) {
        showMessage(this, MsgIcon::Error, QString::fromLatin1(kVersionNotSupportedMessage));
    };
    int result = kGroupNotFound;
    int unreadable = 0; // the print text that stopped the loading
    try {
        result = loadGroup(m_group, path, hooks);
    } catch (const LayFileError &) {
        result = 0;
        unreadable = loaded + 1;
    }
    if (unreadable > 0) {
        // The print texts from the damaged one on were not read: they stay
        // empty and belong to no file, and the group forgets its folder, so
        // that saving asks for a place and never writes over files that
        // were not read.
        for (int n = unreadable; n <= Group::kSize; ++n) {
            m_group.text(n).clear();
            m_group.text(n).setFilePath(QString());
        }
        m_group.forgetPath();
        m_group.setChanged(true);
    }
    for (int n = 1; n <= Group::kSize; ++n)
        printFrame(n)->syncFromText();
    if (result == kGroupNotFound || result == kGroupTooShort)
        return result;
    if (unreadable > 0) {
        for (int n = 1; n < unreadable; ++n)
            printFrame(n)->setFilePath(QString());
        showMessage(this, MsgIcon::Error,
                    tx(mainkeys::msg("LadenFehler", false))
                        .arg(unreadable)
                        .arg(QDir::toNativeSeparators(groupTextPath(path, unreadable))));
    }
    showGroupName();
    setGroupChanged(m_group.isChanged());
    setCurrentPrintFrame(before);
    return result;
}

bool MainWindow::saveGroupWithPause(const QString &path, int pauseMs)
{
    const int before = m_current;
    int saved = 0; // print texts written so far
    GroupFileHooks hooks;
    hooks.afterText = [this, pauseMs, &saved](int n) {
        saved = n;
        setCurrentPrintFrame(n);
        printFrame(n)->refreshParameterCaptions();
        pause(pauseMs);
    };
    bool ok = true;
    try {
        saveGroup(m_group, path, hooks);
    } catch (const LayFileError &) {
        // Name the file that could not be written: the next print text, or
        // the group file itself after the eighth.
        ok = false;
        showSaveError(saved < Group::kSize ? groupTextPath(path, saved + 1) : path);
    }
    showGroupName();
    setGroupChanged(ok ? m_group.isChanged() : true);
    setCurrentPrintFrame(before);
    return ok;
}

FileDialogAnswer MainWindow::runFileDialog(const FileDialogRequest &request)
{
    return m_fileDialog ? m_fileDialog(request) : FileDialog::execute(request, this);
}

void MainWindow::openGroup()
{
    releaseViewButtons();
    if (isGroupChanged() && !askYesNo(this, MsgIcon::Warning, tx(mainkeys::msg("LadenGruppeGruppeNichtGespeichert", false))))
        return;
    const FileDialogRequest request = openGroupRequest();
    const FileDialogAnswer answer = runFileDialog(request);
    if (!answer.ok)
        return;
    if (QFileInfo(answer.path).suffix().toLower() == QLatin1String("tmg"))
        loadGroupWithPause(answer.path, 40);
    else
        openWithDesktop(answer.path);
}

void MainWindow::saveGroupCommand()
{
    releaseViewButtons();
    if (!groupPath().isEmpty())
        saveGroupWithPause(groupPath(), 30);
    else
        saveGroupAs();
}

void MainWindow::saveGroupAs()
{
    releaseViewButtons();
    const FileDialogRequest request = saveGroupRequest();
    const FileDialogAnswer answer = runFileDialog(request);
    if (!answer.ok)
        return;
    const QString p = answer.path;
    QString target = p;
    if (!QFileInfo::exists(p) && askYesNo(this, MsgIcon::Question, tx(mainkeys::msg("GruppeInOrdnerSpeichern", false)))) {
        const QFileInfo info(p);
        const QString sub = info.absolutePath() + QLatin1Char('/') + info.completeBaseName();
        target = sub + QLatin1Char('/') + info.fileName();
        // The dialog only checked the name it offered; a group of that name
        // in its own folder is replaced only when the user agrees.
        if (groupFilesExist(target) && !askYesNo(this, MsgIcon::Warning, tx(mainkeys::msg("GruppeErsetzen", false)).arg(QDir::toNativeSeparators(target))))
            return;
        if (!QDir().mkpath(sub))
            target = p;
    }
    saveGroupWithPause(target, 30);
}

void MainWindow::cutPrintText()
{
    try {
        currentPrintFrame()->saveToFile(clipboardFile());
    } catch (const LayFileError &) {
        showSaveError(clipboardFile());
        return; // nothing is cleared when the copy could not be kept
    }
    clearWithNewChecksum();
    enablePasteEntries();
}

void MainWindow::copyPrintText()
{
    PrintFrame *f = currentPrintFrame();
    const QString path = f->filePath();
    try {
        f->saveToFile(clipboardFile());
    } catch (const LayFileError &) {
        showSaveError(clipboardFile());
        return;
    }
    f->text().setFilePath(path);
    enablePasteEntries();
}

void MainWindow::pastePrintText()
{
    pasteFromClipboard();
}

void MainWindow::pastePrintTextObjects()
{
    const PrintParameters kept = currentPrintFrame()->parameters();
    if (!pasteFromClipboard())
        return;
    currentPrintFrame()->setParameters(kept);
    saveChecksumOf(currentPrintFrame());
}

void MainWindow::pastePrintTextParameters()
{
    if (!QFileInfo::exists(clipboardFile()))
        return;
    // The clipboard is read into a working print frame of its own; only its
    // parameters are taken.
    PrintFrame work(0, nullptr);
    try {
        work.loadFromFile(clipboardFile());
    } catch (const LayFileError &) {
        return;
    }
    currentPrintFrame()->setParameters(work.parameters());
    work.clear();
    saveChecksumOf(currentPrintFrame());
    markGroupChanged();
}

void MainWindow::applyParametersToAll()
{
    const PrintParameters p = currentPrintFrame()->parameters();
    for (int n = 1; n <= Group::kSize; ++n)
        printFrame(n)->setParameters(p);
    for (int n = 1; n <= Group::kSize; ++n)
        saveChecksumOf(printFrame(n));
    markGroupChanged();
}

void MainWindow::editPrintText()
{
    runCommand(MainCommand::BeginEdit);
}

void MainWindow::transferCommand(MainCommand command)
{
    if (m_printerState == 2) {
        showMessage(this, MsgIcon::Information, tx(mainkeys::msg("DatumUpdateAktiv", false)));
        return;
    }
    runCommand(command);
}

// --- last state ------------------------------------------------------------------------------

void MainWindow::writeLastState()
{
    TopIniState state;
    state.current = currentPrintFrame()->numberCaption().toInt();
    state.groupPath = groupPath();
    for (int n = 1; n <= Group::kSize; ++n) {
        setCurrentPrintFrame(n);
        state.textPaths[static_cast<size_t>(n - 1)] = printFrame(n)->filePath();
        pause(40);
    }
    // A write error is ignored.
    writeTopIni(folder(Folder::Config) + QLatin1String(kTopIniName), state);
}

void MainWindow::restoreLastState()
{
    markGroupChanged();
    int select = 1;
    if (const auto state = readTopIni(folder(Folder::Config) + QLatin1String(kTopIniName))) {
        select = state->current;
        if (!state->groupPath.isEmpty()) {
            loadGroupWithPause(state->groupPath, 0);
        } else {
            for (int i = 1; i <= Group::kSize; ++i) {
                const QString &textPath = state->textPaths[static_cast<size_t>(i - 1)];
                if (textPath.isEmpty())
                    continue;
                setCurrentPrintFrame(i);
                PrintFrame *f = printFrame(i);
                f->clear();
                try {
                    f->loadFromFile(textPath);
                } catch (const LayFileError &) {
                    f->clear();
                }
                f->setFilePath(textPath);
                refreshSelection();
                repaint();
            }
        }
    }
    setCurrentPrintFrame(select);
}

} // namespace tamrix
