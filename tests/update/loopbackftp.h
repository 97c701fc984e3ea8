#pragma once
// A real FTP server on the loopback for the update tests: ftpserver.py run by
// Debian's Python, serving a folder at a free port.
#include <QProcess>
#include <QString>
#include <QStringList>

class LoopbackFtp {
public:
    // Starts the server for `root` with the misbehaviour options of
    // ftpserver.py; port() is 0 when it did not start within 15 s.
    explicit LoopbackFtp(const QString &root, const QStringList &options = {});
    ~LoopbackFtp();

    int port() const { return m_port; }
    // The URL of the server folder "Tamrix".
    QString url() const;
    QString log() const;

private:
    QProcess m_process;
    int m_port = 0;
};

// A loopback port on which nothing listens.
int closedLoopbackPort();
