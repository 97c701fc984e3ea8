#include "testutil.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace testutil {

ProcessResult run(const QString &program, const QStringList &args,
                  const QByteArray &stdinData, int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    ProcessResult r;
    if (!p.waitForStarted(10000))
        return r;
    if (!stdinData.isEmpty())
        p.write(stdinData);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

ProcessResult runCtl(const QStringList &args, const QByteArray &stdinData)
{
    return run(QStringLiteral(TAMRIX_CTL_PATH), args, stdinData);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString screenshotDir()
{
    return qEnvironmentVariable("TAMRIX_SCREENSHOT_DIR");
}

} // namespace testutil
