#pragma once
// The simulated printer program run as a child process: it names its
// pseudo-terminal on its first output line and takes control lines (JSON
// answers) on its standard input. Shared by the tests and the benchmarks.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tamrix::simprocess {

class SimProcess {
public:
    ~SimProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }

    // Starts `program` without port registration or start-up delay, with
    // `extra` arguments; true once it has named its pseudo-terminal.
    bool start(const QString &program, const QStringList &extra = {})
    {
        QStringList args{QStringLiteral("--no-register"), QStringLiteral("--startup-ms"), QStringLiteral("0")};
        args += extra;
        m_process.setProgram(program);
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        m_device = QString::fromUtf8(readLine()).trimmed();
        return m_device.startsWith(QLatin1Char('/'));
    }

    QString device() const { return m_device; }

    // One control command and its JSON answer.
    QJsonObject command(const QString &line)
    {
        m_process.write(line.toUtf8() + '\n');
        m_process.waitForBytesWritten(2000);
        return QJsonDocument::fromJson(readLine()).object();
    }
    QJsonObject status() { return command(QStringLiteral("status")).value(QStringLiteral("status")).toObject(); }
    QJsonObject stats() { return command(QStringLiteral("stats")).value(QStringLiteral("stats")).toObject(); }

private:
    QByteArray readLine()
    {
        for (int i = 0; i < 100 && !m_process.canReadLine(); ++i)
            m_process.waitForReadyRead(100);
        return m_process.readLine();
    }

    QProcess m_process;
    QString m_device;
};

} // namespace tamrix::simprocess
