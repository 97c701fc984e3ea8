/*
 * Runs group export and import on worker threads that change windows only through synchronize,
 * which waits until the user-interface thread has run each piece. Each run locks the window and
 * shows the bar, then does the archive work on its own thread while progressStep advances the bar
 * and pauses. At the end it beeps, gives the window back and emits done. An import also empties
 * the "Import" folder first, loads the group from it, and removes the folder at the end.
 */
#include "archive/widgets/archivethreads.h"

#include "base/folders.h"
#include "app/widgets/maintexts.h"
#include "app/widgets/mainwindow.h"
#include "lang/textregistry.h"
#include "model/printtextfile.h"
#include "widgets/messages.h"
#include "widgets/printframe.h"
#include "widgets/groupview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tamrix {

using mainkeys::k;

ArchiveThreadBase::ArchiveThreadBase(MainWindow *main, QString archivePath, QString tempFolder)
    : m_main(main)
    , m_archivePath(std::move(archivePath))
    , m_tempFolder(std::move(tempFolder))
{
    // The thread deletes itself after run() returns, and done has already been emitted by then.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void ArchiveThreadBase::synchronize(const std::function<void()> &f)
{
    // With the main window gone the piece is skipped, so done is never emitted. Calling this on
    // the user-interface thread would block forever.
    if (m_main)
        QMetaObject::invokeMethod(m_main, f, Qt::BlockingQueuedConnection);
}

void ArchiveThreadBase::lockWindow(const QString &captionKey)
{
    // The disabled window keeps other commands from running during the archive work.
    m_main->setEnabled(false);
    m_main->showProgress(tx(captionKey), kArchiveSteps, 0);
}

void ArchiveThreadBase::releaseWindow()
{
    m_main->closeProgress();
    m_main->setEnabled(true);
    m_main->repaint();
    m_main->raise();
    m_main->activateWindow();
    if (m_main->groupView())
        m_main->groupView()->pageControl()->setFocus();
}

void ArchiveThreadBase::progressStep(int)
{
    synchronize([this] { m_main->advanceProgress(); });
    // The pause runs on the worker thread after the bar has been drawn; 0 skips it.
    if (m_stepPauseMs > 0)
        msleep(static_cast<unsigned long>(m_stepPauseMs));
}

// --- export -------------------------------------------------------------------------

GroupExportThread::GroupExportThread(MainWindow *main, const QString &archivePath)
    : ArchiveThreadBase(main, archivePath, main->folder(Folder::Tmp))
{
}

GroupExportThread::~GroupExportThread() = default;

void GroupExportThread::run()
{
    synchronize([this] {
        lockWindow(k("AnsiString_Label_DruckerSuchen3"));
        m_groupPath = m_main->groupPath();
    });

    // An existing archive is replaced only when the new one is complete.
    const ArchiveResult result = exportGroupArchive(m_groupPath, m_archivePath, [this](int step) { progressStep(step); });

    // Capturing result by reference works because synchronize waits until this has run.
    synchronize([this, &result] {
        beep(result.ok() ? BeepKind::Information : BeepKind::Error);
        releaseWindow();
        emit done(result.ok(), -1);
    });
}

// --- import -------------------------------------------------------------------------

namespace {

// The folder inside the temporary folder that an import unpacks into. The
// temporary folder itself also holds the copied print text ("Kopie.tmx")
// and the working copies, which an import must leave alone.
const char *const kImportFolderName = "Import";

// Makes folder an empty folder of its own (a link or a file in its place is
// removed first, so that nothing is unpacked elsewhere).
void prepareImportFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        QFile::remove(folder);
    QDir().mkpath(folder);
    emptyFolder(folder);
}

void removeImportFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return;
    emptyFolder(folder);
    QDir().rmdir(folder);
}

} // namespace

GroupImportThread::GroupImportThread(MainWindow *main, const QString &archivePath)
    : ArchiveThreadBase(main, archivePath, main->folder(Folder::Tmp))
    , m_extractFolder(QDir(m_tempFolder).filePath(QLatin1String(kImportFolderName)))
{
}

GroupImportThread::~GroupImportThread() = default;

void GroupImportThread::run()
{
    synchronize([this] {
        lockWindow(k("AnsiString_Label_DruckerSuchen4"));
        prepareImportFolder(m_extractFolder);
    });

    const ArchiveResult result =
        importGroupArchive(m_archivePath, m_extractFolder, [this](int step) { progressStep(step); });

    synchronize([this, &result] {
        MainWindow *w = m_main;
        // Remembered because loading steps the current frame through each print text.
        const int before = w->currentNumber();
        GroupFileHooks hooks;
        // Runs on the user-interface thread for each loaded text; the pause keeps each frame
        // visible briefly.
        hooks.afterText = [w, this](int n) {
            w->printFrame(n)->syncFromText();
            w->setCurrentPrintFrame(n);
            w->repaint();
            if (m_loadPauseMs > 0)
                QThread::msleep(static_cast<unsigned long>(m_loadPauseMs));
        };
        hooks.versionRefused = [w](int, const PrintTextFileError &) {
            showMessage(w, MsgIcon::Error, QString::fromLatin1(kVersionNotSupportedMessage));
        };
        const GroupImportEnd end = finishGroupImport(w->group(), result, m_extractFolder, hooks);

        // Only these ends changed texts, so all Group::kSize frames and the header are redrawn and
        // the changed flag follows the group.
        if (end == GroupImportEnd::Loaded || end == GroupImportEnd::LoadFailed) {
            for (int n = 1; n <= Group::kSize; ++n)
                w->printFrame(n)->syncFromText();
            // The header shows the imported group's name; it has no path, so
            // saving asks for a place.
            w->showGroupName();
            w->setGroupChanged(w->group().isChanged());
            w->setCurrentPrintFrame(before);
        }
        // NoGroupFile ends without a beep.
        if (end == GroupImportEnd::Loaded)
            beep(BeepKind::Information);
        else if (end != GroupImportEnd::NoGroupFile)
            beep(BeepKind::Error);

        // Removed before the window is released, so unpacked members do not outlive the command.
        removeImportFolder(m_extractFolder);
        releaseWindow();
        emit done(result.ok(), static_cast<int>(end));
    });
}

} // namespace tamrix
