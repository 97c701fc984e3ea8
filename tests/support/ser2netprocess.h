#pragma once
// A serial device server in front of a pseudo-terminal: ser2net run as a
// child process with a configuration of one connection, raw bytes or
// RFC 2217, on a free TCP port of the loopback interface. Shared by the
// tests and the benchmarks.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tamrix::ser2net {

enum class Mode {
    Raw,
    Rfc2217
};

// The ser2net program, or empty when it is not installed.
inline QString program()
{
    QString path = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

// A TCP port of the loopback interface that is free at this moment.
inline int freeTcpPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Whether something listens on the loopback port.
inline bool listening(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

class Server {
public:
    ~Server() { stop(); }

    // Starts ser2net for `device` (a pseudo-terminal) at 19200 8N1; true
    // once it listens. Replies are passed on as they come (no "chardelay":
    // ser2net would otherwise hold each reply back for up to 20 ms). A server that was stopped can be started again on
    // the same TCP port.
    bool start(const QString &device, Mode mode)
    {
        m_device = device;
        m_mode = mode;
        if (m_port == 0)
            m_port = freeTcpPort();
        const QString accepter = mode == Mode::Rfc2217 ? QStringLiteral("telnet(rfc2217),tcp,127.0.0.1,%1")
                                                       : QStringLiteral("tcp,127.0.0.1,%1");
        const QString config = QStringLiteral("connection: &printer\n"
                                              "  accepter: %1\n"
                                              "  connector: serialdev,%2,19200n81,local\n"
                                              "  options:\n"
                                              "    kickolduser: true\n"
                                              "    chardelay: false\n")
                                   .arg(accepter.arg(m_port), device);
        const QString file = m_dir.filePath(QStringLiteral("ser2net.yaml"));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(config.toUtf8()) != config.toUtf8().size())
            return false;
        f.close();
        // -n: stay in the foreground; -d: no daemon, messages on stderr;
        // -u: no lock files; -P: its pid file in the test's folder.
        m_process.setProgram(program());
        m_process.setArguments({QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("-u"), QStringLiteral("-c"), file,
                                QStringLiteral("-P"), m_dir.filePath(QStringLiteral("ser2net.pid"))});
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 10000 && m_process.state() == QProcess::Running) {
            if (listening(m_port))
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    bool restart() { return start(m_device, m_mode); }

    // Ends the server at once (SIGKILL): its connections drop as a pulled
    // network cable would leave them.
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    int port() const { return m_port; }
    // "tcp://127.0.0.1:PORT" or "rfc2217://127.0.0.1:PORT".
    QString address() const
    {
        return (m_mode == Mode::Rfc2217 ? QStringLiteral("rfc2217://127.0.0.1:%1") : QStringLiteral("tcp://127.0.0.1:%1"))
            .arg(m_port);
    }
    QByteArray output() { return m_process.readAll(); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_device;
    Mode m_mode = Mode::Raw;
    int m_port = 0;
};

} // namespace tamrix::ser2net
