// The tamrix program as a process: a second copy is refused.
#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
QString programPath()
{
    return QFileInfo(QStringLiteral(TAMRIX_CTL_PATH)).absolutePath() + QStringLiteral("/tamrix");
}

QProcessEnvironment environment(const QString &lockDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TAMRIX_LOCK_DIR"), lockDir);
    env.insert(QStringLiteral("TAMRIX_NO_SOUND"), QStringLiteral("1"));
    env.insert(QStringLiteral("TAMRIX_MESSAGE_ANSWER"), QStringLiteral("no"));
    return env;
}
} // namespace

TEST(Program, SecondCopyIsRefusedAndTheFirstKeepsRunning)
{
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "tamrix not built";
    QTemporaryDir tmp;
    const QString lockDir = tmp.path() + QStringLiteral("/lock");
    QProcess first;
    first.setProcessEnvironment(environment(lockDir));
    first.start(programPath(), {QStringLiteral("--home"), tmp.path() + QStringLiteral("/home")});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The first copy holds the guard once its lock file exists.
    for (int i = 0; i < 200 && !QFileInfo::exists(lockDir + QStringLiteral("/Tamrix.lock")); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFileInfo::exists(lockDir + QStringLiteral("/Tamrix.lock")));

    QProcess second;
    second.setProcessEnvironment(environment(lockDir));
    second.start(programPath(), {QStringLiteral("--home"), tmp.path() + QStringLiteral("/home2")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 255); // -1
    const QString err = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("Das Programm 'Tamrix' wird bereits ausgeführt...")) && err.contains(QStringLiteral("The 'Tamrix' program is already running...")))
        << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/home2"))); // nothing made

    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}
