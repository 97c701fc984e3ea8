#pragma once
// The update thread: one update pass (updatecheck.h) every five minutes at
// low priority, from program start to program end. It reports the state to
// whoever listens to stateChanged() (queued to the receiver's thread).
//
// stop() ends a transfer in progress and the wait between passes; the
// thread has ended within a fraction of a second after it.
#include "update/updatecheck.h"

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tamrix {

struct Settings;

// The server, account and key of the settings; an empty or unusable key
// setting gives the built-in key.
UpdateServer updateServerFromSettings(const Settings &settings);

class UpdateThread : public QThread {
    Q_OBJECT
public:
    UpdateThread(UpdateServer server, QString folder, QObject *parent = nullptr);
    ~UpdateThread() override;

    // Time between passes (default 300 s); set before start().
    void setPassInterval(int ms) { m_intervalMs = ms; }
    // FTP time-outs (tests shorten them); set before start().
    void setTimeouts(int connectMs, int responseS, int stallS);

    // Tells the thread to end, aborts a transfer, and waits until it has ended.
    void stop();

signals:
    void stateChanged(tamrix::UpdateState state);
    // One pass has ended (after its stateChanged).
    void passFinished(const tamrix::UpdateCheckResult &result);

protected:
    void run() override;

private:
    UpdateServer m_server;
    QString m_folder;
    int m_intervalMs = 300000;
    int m_connectMs = 1000;
    int m_responseS = 20;
    int m_stallS = 20;
    std::atomic<bool> m_stop{false};
    std::mutex m_waitMutex; // with m_stopped: the wait between passes ends at stop()
    std::condition_variable m_stopped;
};

} // namespace tamrix

Q_DECLARE_METATYPE(tamrix::UpdateCheckResult)
