#include "loopbackftp.h"

#include <QElapsedTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackFtp::LoopbackFtp(const QString &root, const QStringList &options)
{
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral(TAMRIX_SOURCE_DIR "/tests/update/ftpserver.py"), root} + options);
    QElapsedTimer clock;
    clock.start();
    QByteArray seen;
    while (clock.elapsed() < 15000 && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(200);
        seen += m_process.readAllStandardOutput();
        const qsizetype at = seen.indexOf("PORT ");
        const qsizetype end = at < 0 ? -1 : seen.indexOf('\n', at);
        if (end > 0) {
            m_port = seen.mid(at + 5, end - at - 5).trimmed().toInt();
            break;
        }
    }
}

LoopbackFtp::~LoopbackFtp()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString LoopbackFtp::url() const
{
    return QStringLiteral("ftp://127.0.0.1:%1/Tamrix").arg(m_port);
}

QString LoopbackFtp::log() const
{
    return QString::fromUtf8(const_cast<QProcess &>(m_process).readAllStandardError());
}

int closedLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}
