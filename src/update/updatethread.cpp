/*
 * Runs update passes on a QThread in a loop until stop(), building a fresh UpdateCheck for each
 * pass and handing it the shared stop flag. Results leave the thread only as signals. Between
 * passes the thread sleeps on a condition variable that stop() wakes.
 */
#include "update/updatethread.h"

#include "base/settingsfile.h"
#include "update/updatesignature.h"

#include <chrono>

namespace tamrix {

UpdateServer updateServerFromSettings(const Settings &settings)
{
    UpdateServer server;
    server.url = settings.updateServer;
    server.user = settings.updateUser;
    server.password = settings.updatePassword;
    server.publicKey = decodeUpdatePublicKey(settings.updateKey);
    // decodeUpdatePublicKey gives empty for a blank or malformed setting, and that falls back to
    // the built-in key.
    if (server.publicKey.isEmpty())
        server.publicKey = builtInUpdatePublicKey();
    return server;
}

UpdateThread::UpdateThread(UpdateServer server, QString folder, QObject *parent)
    : QThread(parent)
    , m_server(std::move(server))
    , m_folder(std::move(folder))
{
    // Registration lets both types travel through queued signal connections into other threads.
    qRegisterMetaType<tamrix::UpdateState>();
    qRegisterMetaType<tamrix::UpdateCheckResult>();
}

UpdateThread::~UpdateThread()
{
    // The thread must end before its members are destroyed, because run() uses them.
    stop();
}

void UpdateThread::setTimeouts(int connectMs, int responseS, int stallS)
{
    m_connectMs = connectMs;
    m_responseS = responseS;
    m_stallS = stallS;
}

void UpdateThread::stop()
{
    {
        // Setting the flag under the mutex keeps run() from checking it just before the flag is
        // set and then sleeping through the notify.
        std::lock_guard lock(m_waitMutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    wait();
}

void UpdateThread::run()
{
    while (!m_stop) {
        UpdateCheck check(m_server, m_folder, &m_stop);
        check.setTimeouts(m_connectMs, m_responseS, m_stallS);
        check.setDownloadingIndicator([this] { emit stateChanged(UpdateState::Downloading); });
        const UpdateCheckResult result = check.run();
        // A pass cut short by stop() emits nothing.
        if (m_stop)
            break;
        emit stateChanged(result.state);
        emit passFinished(result);
        std::unique_lock lock(m_waitMutex);
        // The predicate ends the wait at stop() and sends the thread back to sleep after a
        // spurious wakeup.
        m_stopped.wait_for(lock, std::chrono::milliseconds(m_intervalMs), [this] { return m_stop.load(); });
    }
}

} // namespace tamrix
