// Processor time of the tamrix program while it sits idle with a printer
// connected: the simulated printer (paced at 19200 baud) is registered as a
// port, the program finds it, and after a settling time the user and system
// time the program takes over the measuring window is printed as a share of
// one core.
//
// usage: bench_idle_cpu [SECONDS] [PATH-TO-tamrix]   (default 30 s; run it
// under xvfb-run for a window system, or it uses the offscreen platform)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <unistd.h>

namespace {

// User plus system time of process `pid` in clock ticks; -1 when unreadable.
long long cpuTicks(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = f.readAll();
    // The command name in parentheses may hold spaces: count fields after it.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Fields 14 (utime) and 15 (stime) of the line are 12 and 13 after the name.
    if (fields.size() < 14)
        return -1;
    return fields[11].toLongLong() + fields[12].toLongLong();
}

// Nanoseconds all threads of process `pid` ran so far (the scheduler's
// account, finer than the clock ticks of the stat file); -1 when unreadable.
long long runNanoseconds(qint64 pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    long long sum = 0;
    const QStringList ids = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (ids.isEmpty())
        return -1;
    for (const QString &id : ids) {
        QFile f(tasks + QLatin1Char('/') + id + QStringLiteral("/schedstat"));
        if (f.open(QIODevice::ReadOnly))
            sum += f.readAll().split(' ').value(0).toLongLong();
    }
    return sum;
}

// One line of the simulator's output within `ms`.
bool waitLine(QProcess &p, QByteArray *line, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!p.canReadLine() && t.elapsed() < ms)
        p.waitForReadyRead(100);
    if (!p.canReadLine())
        return false;
    *line = p.readLine();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = args.size() > 1 ? std::max(1, args[1].toInt()) : 30;
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../");
    const QString program = args.size() > 2 ? args[2] : dir + QStringLiteral("tamrix");
    const QString simulator = dir + QStringLiteral("tamrix-printer-sim");
    if (!QFileInfo(program).isExecutable() || !QFileInfo(simulator).isExecutable()) {
        std::fprintf(stderr, "bench_idle_cpu: %s or %s not found\n", qPrintable(program), qPrintable(simulator));
        return 1;
    }
    QTemporaryDir tmp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMRIX_PORT_REGISTRY"), tmp.path() + QStringLiteral("/ports"));
    env.insert(QStringLiteral("TAMRIX_LOCK_DIR"), tmp.path() + QStringLiteral("/lock"));
    env.insert(QStringLiteral("TAMRIX_MESSAGE_ANSWER"), QStringLiteral("no"));
    env.insert(QStringLiteral("TAMRIX_NO_SOUND"), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("DISPLAY")) && !env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QDir().mkpath(tmp.path() + QStringLiteral("/ports"));

    QProcess sim;
    sim.setProcessEnvironment(env);
    sim.start(simulator, {QStringLiteral("--startup-ms"), QStringLiteral("0"), QStringLiteral("--baud"),
                          QStringLiteral("19200")});
    QByteArray device;
    if (!sim.waitForStarted(10000) || !waitLine(sim, &device, 10000)) {
        std::fprintf(stderr, "bench_idle_cpu: the simulator did not start\n");
        return 1;
    }

    QProcess ui;
    ui.setProcessEnvironment(env);
    ui.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ui.start(program, {QStringLiteral("--home"), tmp.path() + QStringLiteral("/home")});
    if (!ui.waitForStarted(10000)) {
        std::fprintf(stderr, "bench_idle_cpu: %s did not start\n", qPrintable(program));
        return 1;
    }
    // Until the program has found the printer and polls it.
    QByteArray stats;
    QElapsedTimer settle;
    settle.start();
    bool polled = false;
    while (settle.elapsed() < 30000 && !polled) {
        QThread::msleep(1000);
        sim.write("stats\n");
        if (!waitLine(sim, &stats, 2000))
            break;
        polled = stats.contains("\"0x01\""); // read-state requests came
    }
    if (!polled) {
        std::fprintf(stderr, "bench_idle_cpu: the program did not reach the printer: %s\n", stats.constData());
        return 1;
    }
    QThread::msleep(3000); // the start-up work settles

    const long hz = ::sysconf(_SC_CLK_TCK);
    const long long before = cpuTicks(ui.processId());
    const long long ranBefore = runNanoseconds(ui.processId());
    QElapsedTimer window;
    window.start();
    QThread::msleep(static_cast<unsigned long>(seconds) * 1000);
    const long long after = cpuTicks(ui.processId());
    const long long ranAfter = runNanoseconds(ui.processId());
    const double wall = double(window.nsecsElapsed()) / 1e9;
    sim.write("stats\n");
    waitLine(sim, &stats, 2000);
    ui.terminate();
    ui.waitForFinished(10000);
    sim.closeWriteChannel();
    sim.terminate();
    sim.waitForFinished(5000);
    if (before < 0 || after < 0) {
        std::fprintf(stderr, "bench_idle_cpu: cannot read the program's processor time\n");
        return 1;
    }
    const double cpu = double(after - before) / double(hz);
    std::printf("idle with a printer connected (19200 baud), %.1f s measured, platform %s\n", wall,
                qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "X");
    std::printf("  processor time of tamrix   %.2f s\n", cpu);
    std::printf("  share of one core          %.2f %% (clock ticks)\n", 100.0 * cpu / wall);
    if (ranBefore >= 0 && ranAfter >= ranBefore)
        std::printf("  share of one core          %.2f %% (scheduler run time of all threads)\n",
                    100.0 * double(ranAfter - ranBefore) / 1e9 / wall);
    std::printf("  simulator after the run    %s", stats.constData());
    return 0;
}
