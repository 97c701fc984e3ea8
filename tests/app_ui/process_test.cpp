// The tamrix program as a process: a second copy is refused, and the help and
// the version need no display.
#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <tuple>
#include <gtest/gtest.h>

namespace {
QString programPath()
{
    // The program is looked for in the same folder as the control tool's build path.
    return QFileInfo(QStringLiteral(TAMRIX_CTL_PATH)).absolutePath() + QStringLiteral("/tamrix");
}

QProcessEnvironment environment(const QString &lockDir)
{
    // Starts from the test's own environment, so PATH and the like still reach the program.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Each test gets its own lock folder, so copies run by other tests do not collide.
    env.insert(QStringLiteral("TAMRIX_LOCK_DIR"), lockDir);
    env.insert(QStringLiteral("TAMRIX_NO_SOUND"), QStringLiteral("1"));
    // Any message box is answered No, so no copy waits for input.
    env.insert(QStringLiteral("TAMRIX_MESSAGE_ANSWER"), QStringLiteral("no"));
    return env;
}
} // namespace

TEST(Program, SecondCopyIsRefusedAndTheFirstKeepsRunning)
{
    // The test is skipped rather than failed when the program was not built.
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
    // The second copy is started only after the first holds the lock, or both could start.
    ASSERT_TRUE(QFileInfo::exists(lockDir + QStringLiteral("/Tamrix.lock")));

    QProcess second;
    second.setProcessEnvironment(environment(lockDir));
    // A different home lets the test show that the refused copy created nothing.
    second.start(programPath(), {QStringLiteral("--home"), tmp.path() + QStringLiteral("/home2")});
    ASSERT_TRUE(second.waitForFinished(30000));
    // An exit code of -1 reads as 255 once reduced to eight bits.
    EXPECT_EQ(second.exitCode(), 255); // -1
    const QString err = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("Das Programm 'Tamrix' wird bereits ausgeführt...")) && err.contains(QStringLiteral("The 'Tamrix' program is already running...")))
        << err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(tmp.path() + QStringLiteral("/home2"))); // nothing made

    // The refusal must not disturb the running copy.
    EXPECT_EQ(first.state(), QProcess::Running);
    // terminate() asks the first copy to quit; kill() is the fallback when it does not end within
    // 5 seconds.
    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}

// The help and the version need no display; Qt's note about a missing
// runtime folder does not reach the user.
TEST(Program, HelpAndVersionWithoutADisplayAndNoQtNotes)
{
    if (!QFileInfo::exists(programPath()))
        GTEST_SKIP() << "tamrix not built";
    QTemporaryDir tmp;
    QProcessEnvironment env = environment(tmp.path() + QStringLiteral("/lock"));
    // With no display variables and the xcb platform, any attempt to open the GUI would fail, so
    // help and version must exit first.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")); // no display to connect to
    auto run = [&](const QStringList &args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(programPath(), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        // A crash gives -1 instead of an exit code that means nothing.
        return std::make_tuple(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                               QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError()));
    };
    const auto [helpCode, help, helpErr] = run({QStringLiteral("--help")});
    EXPECT_EQ(helpCode, 0) << helpErr.toStdString();
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: tamrix [options]"))) << help.toStdString();
    EXPECT_TRUE(help.contains(QStringLiteral("--home")));
    const auto [versionCode, version, versionErr] = run({QStringLiteral("--version")});
    EXPECT_EQ(versionCode, 0) << versionErr.toStdString();
    EXPECT_EQ(version, QStringLiteral("tamrix " TAMRIX_VERSION "\n"));

    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Without XDG_RUNTIME_DIR, Qt would normally print a note; the program must keep it from
    // stderr.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const auto [code, out, err] =
        run({QStringLiteral("--home"), tmp.path() + QStringLiteral("/home"), QStringLiteral("--quit-after-startup")});
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << err.toStdString();
}
