#pragma once
// The update in the running program: the update thread, the state it shows
// (the service frame's version field red / yellow / silver, the main
// window's menu entry "Update" enabled only when an installer is ready), the
// question about the express installation, and the start of the checked
// installer once the main window has closed.
#include "update/updatecheck.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class QColor;
class QWidget;

namespace tamrix {

class MainWindow;
class UpdateThread;
class VersionFields;

class UpdateControl : public QObject {
    Q_OBJECT
public:
    UpdateControl(MainWindow &main, UpdateServer server, QString folder);
    ~UpdateControl() override;

    // Starts the thread: one pass now, then one every `intervalMs`.
    void start(int intervalMs = 300000);
    // Ends the thread (a transfer in progress is aborted).
    void stop();

    UpdateState state() const { return m_state; }
    bool isReady() const { return m_state == UpdateState::Ready; }
    bool hasAgreed() const { return m_agreed; }

    // The question, asked only while the user has not agreed; answers
    // whether the user has agreed.
    bool ask();
    // Menu entry "Update": asks, and closes the main window once agreed.
    void updateCommand();
    // Closing the main window: asks when an installer is ready and the user
    // has not agreed yet.
    void askAtClose();
    // After the main window has closed: stops the thread and, when the user
    // agreed, checks the installer again and starts it. A missing or
    // changed installer, or one that cannot be started, gives the error beep.
    bool finish();

    // What starts the checked installer (tests replace it). Answers whether
    // it was started.
    using InstallerLauncher = std::function<bool(const QString &installerPath)>;
    void setInstallerLauncher(InstallerLauncher launcher) { m_launcher = std::move(launcher); }
    // The installer's start on this platform: a Debian package is handed to
    // "pkexec apt-get install" (else to the desktop's opener), anything else
    // to the desktop's opener.
    static bool launchInstaller(const QString &installerPath);

    static QColor stateColour(UpdateState state);

    // The question, from the texts of the language-file group "Update".
    static QString questionText();

public slots:
    void setState(tamrix::UpdateState state);

signals:
    void stateShown(tamrix::UpdateState state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showState();
    // The service frame's fields, once the service frame is installed.
    VersionFields *serviceFields() const;
    void hookServiceFields();
    void leaveServiceFrameAndUpdate();

    MainWindow &m_main;
    UpdateServer m_server;
    QString m_folder;
    UpdateThread *m_thread = nullptr;
    UpdateState m_state = UpdateState::Idle;
    bool m_agreed = false;
    InstallerLauncher m_launcher = &UpdateControl::launchInstaller;
    QSet<QObject *> m_hooked;
};

// Makes the update of the main window: server, account and key from the
// settings file, the UPDATE folder of the folder table, the thread started.
UpdateControl *installUpdate(MainWindow &main);

} // namespace tamrix
