/*
 * Runs the update inside the running program. An UpdateThread reports states through a queued
 * connection to setState, which stores the state and calls showState. showState gives the main
 * window's Update command a handler only while the state is Ready, and colours the service frame's
 * update fields. A left click on a hooked field, or the Update command, leads to updateCommand,
 * which asks once and then closes the main window. Once the window has closed, finish stops the
 * thread, checks the local installer again and starts it through m_launcher. The shared flag
 * m_agreed keeps the question from being asked again after a yes.
 */
#include "update/widgets/updatecontrol.h"

#include "model/colors.h"
#include "app/widgets/mainwindow.h"
#include "widgets/messages.h"
#include "lang/textregistry.h"
#include "base/settingsfile.h"
#include "update/updatethread.h"
#include "widgets/versionfields.h"

#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace tamrix {

namespace {

// The members of the language files' group "Update", in its order.
const QString kReadyKey = QStringLiteral("FormUpdate->Output_Bereit");
const QString kQuestionKey = QStringLiteral("FormUpdate->Output_Frage");

} // namespace

// The ready text and the question, each followed by one blank line, so the message ends in an
// empty line.
QString UpdateControl::questionText()
{
    return tx(kReadyKey) + QStringLiteral("\n\n") + tx(kQuestionKey) + QStringLiteral("\n\n");
}

// Idle, and any value not listed, falls through to silver.
QColor UpdateControl::stateColour(UpdateState state)
{
    switch (state) {
    case UpdateState::Ready: return colors::red;
    case UpdateState::Downloading: return colors::yellow;
    case UpdateState::Idle: break;
    }
    return colors::silver;
}

UpdateControl::UpdateControl(MainWindow &main, UpdateServer server, QString folder)
    : QObject(&main)
    , m_main(main)
    , m_server(std::move(server))
    , m_folder(std::move(folder))
{
    // The close handler is registered once, at construction, so closing the main window always
    // reaches askAtClose, even before the thread has reported anything.
    m_main.setCommandHandler(MainCommand::UpdateAtClose, [this] { askAtClose(); });
    // m_state starts as Idle, so this first call removes the Update handler and the menu entry
    // starts disabled.
    showState();
    // The service frame may be installed after this; its fields are looked
    // for again once the start-up has ended.
    connect(&m_main, &MainWindow::startupFinished, this, [this] {
        hookServiceFields();
        showState();
    });
}

UpdateControl::~UpdateControl()
{
    stop();
}

void UpdateControl::start(int intervalMs)
{
    // A second call does nothing while a thread object exists.
    if (m_thread)
        return;
    m_thread = new UpdateThread(m_server, m_folder, this);
    m_thread->setPassInterval(intervalMs);
    // The signal comes from the worker thread; queuing it makes setState, and with it every widget
    // change, run in this object's thread.
    connect(m_thread, &UpdateThread::stateChanged, this, &UpdateControl::setState, Qt::QueuedConnection);
    m_thread->start(QThread::LowPriority);
}

void UpdateControl::stop()
{
    if (m_thread)
        m_thread->stop();
}

void UpdateControl::setState(UpdateState state)
{
    m_state = state;
    showState();
}

void UpdateControl::showState()
{
    // The menu entry is enabled exactly while its command has a handler.
    if (m_state == UpdateState::Ready)
        m_main.setCommandHandler(MainCommand::Update, [this] { updateCommand(); });
    else
        m_main.setCommandHandler(MainCommand::Update, {});
    // Hooking is repeated on each state change because the service frame's fields can appear or be
    // replaced later; m_hooked keeps a field from getting a second filter.
    hookServiceFields();
    if (VersionFields *fields = serviceFields())
        fields->showUpdateColour(stateColour(m_state));
    emit stateShown(m_state);
}

VersionFields *UpdateControl::serviceFields() const
{
    // Null when no service frame is installed or when it is not a VersionFields.
    return dynamic_cast<VersionFields *>(m_main.workFrame(WorkFrameKind::Service));
}

void UpdateControl::hookServiceFields()
{
    const VersionFields *fields = serviceFields();
    if (!fields)
        return;
    for (QWidget *field : fields->updateFields())
        if (!m_hooked.contains(field)) {
            m_hooked.insert(field);
            field->installEventFilter(this);
            // When a field dies, its pointer is removed, so a later object at the same address is
            // not taken for a hooked field.
            connect(field, &QObject::destroyed, this, [this, field] { m_hooked.remove(field); });
        }
}

bool UpdateControl::eventFilter(QObject *watched, QEvent *event)
{
    // Only a left-button release on a hooked field is consumed, and only while Update has a
    // handler, that is, while the state is Ready. Every other event passes on.
    if (event->type() == QEvent::MouseButtonRelease && m_hooked.contains(watched)
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton
        && m_main.hasCommandHandler(MainCommand::Update)) {
        leaveServiceFrameAndUpdate();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void UpdateControl::leaveServiceFrameAndUpdate()
{
    // Leave the service frame as by its OK button.
    if (QWidget *frame = m_main.workFrame(WorkFrameKind::Service); frame && frame->isVisible()) {
        VersionFields *fields = serviceFields();
        // When there are no fields, or leaveAsByOk answers false, the service frame is closed
        // directly.
        if (!fields || !fields->leaveAsByOk())
            m_main.closeWorkFrame(WorkFrameKind::Service);
    }
    updateCommand();
}

bool UpdateControl::ask()
{
    // A yes is remembered for good. A no leaves m_agreed false, so the next call asks again.
    if (!m_agreed)
        m_agreed = askYesNo(&m_main, MsgIcon::Question, questionText());
    return m_agreed;
}

void UpdateControl::updateCommand()
{
    // Nothing happens on a no; the window stays open.
    if (ask())
        m_main.close();
}

void UpdateControl::askAtClose()
{
    // With no installer ready, or after a yes, closing asks nothing.
    if (isReady() && !m_agreed)
        ask();
}

bool UpdateControl::finish()
{
    // The thread is stopped on every call, whether or not the user agreed.
    stop();
    if (!m_agreed)
        return false;
    // Checked again just before it starts: the files may have changed since.
    const LocalUpdate local = evaluateLocalUpdate(m_folder, m_server.publicKey);
    QString reason;
    const QString folder = QDir::toNativeSeparators(m_folder);
    // Each local problem gives its own reason with the update folder. With no problem, the reason
    // names the installer path if it is not ready, there is no launcher, or the launcher answers
    // false.
    switch (local.problem) {
    case LocalProblem::Missing: reason = tx(QStringLiteral("Form_Main->AnsiString_ExpressGrundFehlt")).arg(folder); break;
    case LocalProblem::Damaged: reason = tx(QStringLiteral("Form_Main->AnsiString_ExpressGrundVeraendert")).arg(folder); break;
    case LocalProblem::NotNewer: reason = tx(QStringLiteral("Form_Main->AnsiString_ExpressGrundNichtNeuer")).arg(folder); break;
    case LocalProblem::None:
        if (!local.ready || !m_launcher || !m_launcher(local.installerPath))
            reason = tx(QStringLiteral("Form_Main->AnsiString_ExpressGrundStart"))
                         .arg(QDir::toNativeSeparators(local.installerPath));
        break;
    }
    // An empty reason means the installer was started.
    if (!reason.isEmpty()) {
        // The user agreed to the update: the beep alone would say nothing
        // (and nothing at all with the sound off).
        beep(BeepKind::Error);
        // The message has no parent because the main window has already closed.
        showMessage(nullptr, MsgIcon::Error,
                    tx(QStringLiteral("Form_Main->AnsiString_MessageBox_ExpressNichtGestartet_Text"))
                        + QStringLiteral("\n\n") + reason);
        return false;
    }
    return true;
}

bool UpdateControl::launchInstaller(const QString &installerPath)
{
#ifndef Q_OS_WIN
    // Compared case-insensitively, so "setup.DEB" counts as a Debian package too.
    if (installerPath.endsWith(QLatin1String(".deb"), Qt::CaseInsensitive)) {
        const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
        const QString aptGet = QStandardPaths::findExecutable(QStringLiteral("apt-get"));
        // An argument list, never a shell command line; the path is
        // absolute, so apt-get takes it as a package file.
        if (!pkexec.isEmpty() && !aptGet.isEmpty())
            return QProcess::startDetached(pkexec,
                                           {aptGet, QStringLiteral("install"), QStringLiteral("-y"),
                                            QDir::cleanPath(installerPath)},
                                           QDir::rootPath());
    }
#endif
    return QDesktopServices::openUrl(QUrl::fromLocalFile(installerPath));
}

UpdateControl *installUpdate(MainWindow &main)
{
    // Server, account and key come from the settings file in the config folder.
    Settings settings;
    readSettingsFile(main.folder(Folder::Config) + QLatin1String(kSettingsFileName), settings);
    const QString folder = QDir::cleanPath(main.folder(Folder::Update));
    // The control's QObject parent is the main window, so the main window owns it.
    auto *control = new UpdateControl(main, updateServerFromSettings(settings), folder);
    // With the default interval of 300000 ms, one pass runs now and another every five minutes.
    control->start();
    return control;
}

} // namespace tamrix
