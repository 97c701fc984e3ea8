// Start-up of the tamrix program: milliseconds from starting the process to
// the visible main window and to the end of the start-up timer, with a group
// of eight print texts restored from the last state; beside it a bare Qt
// program (this one, started again to show an empty window) and
// `tamrixctl version` with the number of shared libraries it loads.
//
// usage: bench_startup_ui [RUNS] [PATH-TO-tamrix]
#include "benchstats.h"
#include "model/group.h"
#include "model/groupfile.h"
#include "model/objectdraw.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QApplication>
#include <QWidget>
#include <QTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tamrix;

namespace {
// A group of eight print texts, each with a text, and a date in every other.
void writeGroup(const QString &home)
{
    // Text n gets one text object at 4, 4. Only even n (2, 4, 6, 8) also get a date object at 330,
    // 10, so the group holds four dates; each date's text is updated before the object is drawn.
    Group group;
    for (int n = 1; n <= Group::kSize; ++n) {
        PrintText &t = group.text(n);
        setObjectText(*t.insertObject(kKindText, 4, 4), QStringLiteral("Drucktext %1 0-DE-03123").arg(n));
        if (n % 2 == 0) {
            PrintObject *d = t.insertObject(kKindDate, 330, 10);
            updateDateText(*d);
            drawObject(*d);
        }
    }
    // Both folders are created, parents included, before saveGroup and writeTextLines write into
    // them.
    QDir().mkpath(home + QStringLiteral("/DATA/Bench"));
    QDir().mkpath(home + QStringLiteral("/CONFIG"));
    const QString groupPath = home + QStringLiteral("/DATA/Bench/Bench.tmg");
    saveGroup(group, groupPath);
    // Top.ini lists, in this order, the fixed leading entries, the group path, a dash, the path of
    // each of the eight texts from groupTextPath, and a closing dash.
    QStringList top{QStringLiteral("V02.00"), QStringLiteral("-"), QStringLiteral("4"), QStringLiteral("-"), groupPath,
                    QStringLiteral("-")};
    for (int n = 1; n <= Group::kSize; ++n)
        top.append(groupTextPath(groupPath, n));
    top.append(QStringLiteral("-"));
    writeTextLines(home + QStringLiteral("/CONFIG/Top.ini"), top);
}

// Started as `bench_startup_ui --bare-window`: a window of nothing, shown,
// and the time it was first painted.
class BareWindow : public QWidget {
protected:
    // Only the first paint prints. The time is given as milliseconds since the epoch rather than
    // from an elapsed timer because the parent process subtracts its own epoch reading. The epoch
    // clock is the one clock both processes share. Quitting is queued with a zero timer so that
    // this paint event returns before the loop ends.
    void paintEvent(QPaintEvent *) override
    {
        if (m_painted)
            return;
        m_painted = true;
        std::printf("visible-ms %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool m_painted = false;
};

int bareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(640, 480);
    window.show();
    return app.exec();
}

// Milliseconds from starting `program` to the time it printed after "visible-ms ".
double visibleAfter(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    // The start time is taken on the epoch clock just before start, so the difference from the
    // child's printed time includes process creation. A time-out after 60 s, or a missing line,
    // gives -1. The 11 is the length of "visible-ms ".
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return -1;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("visible-ms "))
            return double(line.mid(11).toLongLong() - start);
    return -1;
}

// The shared libraries `program` loads at its start (as the dynamic loader lists them).
int loadedLibraries(const QString &program)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With LD_TRACE_LOADED_OBJECTS set, the glibc dynamic loader prints the program's shared
    // objects one per line instead of running it. The function returns the count of output lines,
    // or -1 on a time-out.
    env.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.start(program, {});
    if (!p.waitForFinished(10000))
        return -1;
    return static_cast<int>(p.readAllStandardOutput().trimmed().split('\n').size());
}

} // namespace

int main(int argc, char **argv)
{
    // The --bare-window check comes first so that the child started by visibleAfter only builds
    // its own QApplication window. The platform variable set below is in this process's
    // environment when visibleAfter copies systemEnvironment, so the bare child inherits it.
    if (argc > 1 && qstrcmp(argv[1], "--bare-window") == 0)
        return bareWindow(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Runs default to 5. A number below 1, or text that toInt reads as 0, becomes 1, which also
    // keeps the vectors below non-empty for min_element and max_element.
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 5;
    const QString program = args.size() > 2 ? args[2]
                                            : QCoreApplication::applicationDirPath() + QStringLiteral("/../tamrix");
    if (!QFileInfo(program).isExecutable()) {
        std::fprintf(stderr, "bench_startup_ui: %s not found\n", qPrintable(program));
        return 1;
    }
    QTemporaryDir tmp;
    const QString home = tmp.path() + QStringLiteral("/home");
    writeGroup(home);

    std::vector<double> visible, finished;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAMRIX_LOCK_DIR"), tmp.path() + QStringLiteral("/lock"));
        env.insert(QStringLiteral("TAMRIX_MESSAGE_ANSWER"), QStringLiteral("no"));
        env.insert(QStringLiteral("TAMRIX_NO_SOUND"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        // --quit-after-startup lets waitForFinished return once start-up is done. The two times
        // are then read from the stdout lines "visible-ms " (11 characters) and
        // "startup-finished-ms " (20 characters).
        p.start(program, {QStringLiteral("--home"), home, QStringLiteral("--quit-after-startup")});
        if (!p.waitForFinished(60000)) {
            std::fprintf(stderr, "bench_startup_ui: run %d did not finish\n", i + 1);
            p.kill();
            return 1;
        }
        qint64 v = 0, f = 0;
        for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
            if (line.startsWith("visible-ms "))
                v = line.mid(11).toLongLong();
            if (line.startsWith("startup-finished-ms "))
                f = line.mid(20).toLongLong();
        }
        // A missing line leaves its value at 0, and so does a number toLongLong cannot read.
        // Either case ends the bench with exit code 1.
        if (!v || !f) {
            std::fprintf(stderr, "bench_startup_ui: run %d reported no times\n", i + 1);
            return 1;
        }
        visible.push_back(double(v - start));
        finished.push_back(double(f - start));
    }
    std::printf("runs %d (group of 8 print texts restored, platform %s)\n", runs, qgetenv("QT_QPA_PLATFORM").constData());
    std::printf("process start -> window visible:      median %.0f ms, min %.0f ms, max %.0f ms\n", benchstats::median(visible),
                *std::min_element(visible.begin(), visible.end()), *std::max_element(visible.begin(), visible.end()));
    std::printf("process start -> start-up timer done: median %.0f ms, min %.0f ms, max %.0f ms\n", benchstats::median(finished),
                *std::min_element(finished.begin(), finished.end()), *std::max_element(finished.begin(), finished.end()));

    std::vector<double> bare, version;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(visibleAfter(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare-window")},
                                    QProcessEnvironment::systemEnvironment()));
        QProcess p;
        QElapsedTimer timer;
        timer.start();
        // tamrixctl prints no time of its own, so it is timed here from before start to the end of
        // waitForFinished, process creation included.
        p.start(QFileInfo(program).absolutePath() + QStringLiteral("/tamrixctl"), {QStringLiteral("version")});
        p.waitForFinished(10000);
        version.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    const double bareMedian = benchstats::median(bare);
    // The ratio is printed as 0 unless the bare median is positive.
    std::printf("bare Qt program -> empty window visible: median %.0f ms (tamrix window / bare window %.2f)\n",
                bareMedian, bareMedian > 0 ? benchstats::median(visible) / bareMedian : 0.0);
    const QString ctl = QFileInfo(program).absolutePath() + QStringLiteral("/tamrixctl");
    std::printf("tamrixctl version: median %.1f ms, %d shared libraries loaded; tamrix loads %d\n",
                benchstats::median(version), loadedLibraries(ctl), loadedLibraries(program));
    return 0;
}
