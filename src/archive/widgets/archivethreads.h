#pragma once
// The worker threads of group export and import. Each runs the thirteen
// archive steps of archive/archive.h on its own thread and changes windows only
// through calls that block until the user-interface thread has run them:
// first the main window is locked and the progress panel shown, after every
// step the bar advances and the thread sleeps (250 ms), and at the end the
// beep sounds and the window is given back. A thread deletes itself when it
// has ended; keep a QPointer if you need to look at it.
#include "archive/archive.h"
#include "archive/archivegroup.h"

#include <QPointer>
#include <QString>
#include <QThread>

namespace tamrix {

class MainWindow;

class ArchiveThreadBase : public QThread {
    Q_OBJECT
public:
    static constexpr int kDefaultStepPauseMs = 250;

    // The pause after each progress step (tests shorten it).
    void setStepPause(int ms) { m_stepPauseMs = ms; }
    // Starts the thread one priority step above normal.
    void startWork() { start(QThread::HighPriority); }

signals:
    // On the user-interface thread, after the window was given back: whether
    // all thirteen steps were reached, and for an import how the group
    // loading ended (a GroupImportEnd value; -1 for an export).
    void done(bool ok, int importEnd);

protected:
    ArchiveThreadBase(MainWindow *main, QString archivePath, QString tempFolder);

    // Runs `f` on the user-interface thread and waits for it.
    void synchronize(const std::function<void()> &f);
    // The common first and last actions on the user-interface thread.
    void lockWindow(const QString &captionKey);
    void releaseWindow();
    // After step `step`: the bar on the user-interface thread, then the pause.
    void progressStep(int step);

    QPointer<MainWindow> m_main;
    QString m_archivePath;
    QString m_tempFolder;
    int m_stepPauseMs = kDefaultStepPauseMs;
};

// Packs the saved group into an archive.
class GroupExportThread : public ArchiveThreadBase {
    Q_OBJECT
public:
    // The group path is taken from the main window when the thread runs.
    GroupExportThread(MainWindow *main, const QString &archivePath);
    ~GroupExportThread() override;

protected:
    void run() override;

private:
    QString m_groupPath; // group file
};

// Unpacks an archive into the temporary folder and loads the group from it.
class GroupImportThread : public ArchiveThreadBase {
    Q_OBJECT
public:
    GroupImportThread(MainWindow *main, const QString &archivePath);
    ~GroupImportThread() override;

    // Pause between the print texts while the group is loaded (40 ms).
    void setLoadPause(int ms) { m_loadPauseMs = ms; }

protected:
    void run() override;

private:
    QString m_extractFolder; // where the members are unpacked: "Import" in the temporary folder
    int m_loadPauseMs = 40;
};

} // namespace tamrix
