// A group of eight full print texts (dots in every raster column and a date
// object) sent to the simulated printer program at 19200 baud, once by
// tamrixctl and once by the application's printer frame (on an offscreen
// QApplication, with the status poll running as in the program). Before each
// run the simulator's memory is erased, so that both write every slot in
// full. Prints both times and their ratio; the application should take no
// longer than tamrixctl.
//
//   bench_transfer_app_ui [RUNS] [BIN-FOLDER]
//
// BIN-FOLDER holds tamrixctl and tamrix-printer-sim (default: the folder
// above this program's).
#include "app/widgets/mainwindow.h"
#include "link/printercommands.h"
#include "link/seriallink.h"
#include "link/widgets/printerframe.h"
#include "link/widgets/printerlinkui.h"
#include "model/group.h"

#include "benchstats.h"
#include "benchtexts.h"
#include "model/groupfile.h"
#include "simprocess.h"
#include "widgets/messages.h"
#include "widgets/printframe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tamrix;

namespace {

// Runs the event loop until `condition` holds or `ms` have passed.
template <class Condition>
bool waitUntil(Condition condition, int ms)
{
    // The condition is tested once before the loop, so a condition already met returns at once.
    // After that a 5 ms timer retests both the condition and the time limit, so the limit can be
    // passed by up to one tick. The final test decides the result, so false means the time ran
    // out.
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition() || timer.elapsed() > ms)
            loop.quit();
    });
    check.start(5);
    if (!condition())
        loop.exec();
    return condition();
}

// ok stays false unless the run's own check of its result sets it, so an early return reports a
// failed run.
struct BenchRun {
    double seconds = 0;
    bool ok = false;
};

// tamrixctl keeps its transfer journal in the bench's own base folder.
QProcessEnvironment cliEnvironment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMRIX_HOME"), home);
    return env;
}

// The time runs from start to the end of waitForFinished, process creation included, with a limit
// of 600000 ms (ten minutes). Success needs a normal exit with code 0. stderr goes to this
// program's own stderr, and stdout is read and dropped.
BenchRun runCli(const QString &tamrixctl, const QString &device, const QString &groupPath, const QString &home)
{
    BenchRun run;
    QProcess p;
    p.setProcessEnvironment(cliEnvironment(home));
    p.setProgram(tamrixctl);
    p.setArguments({QStringLiteral("--port"), device, QStringLiteral("send"), groupPath});
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    p.start();
    p.waitForFinished(600000);
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    p.readAllStandardOutput();
    return run;
}

// tamrixctl's own start and port opening, to be read against its times.
double cliStartSeconds(const QString &tamrixctl, const QString &device, const QString &home)
{
    QProcess p;
    p.setProcessEnvironment(cliEnvironment(home));
    QElapsedTimer timer;
    timer.start();
    p.start(tamrixctl, {QStringLiteral("--port"), device, QStringLiteral("status")});
    p.waitForFinished(60000);
    return double(timer.nsecsElapsed()) / 1e9;
}

BenchRun runApplication(const QString &device, const Group &group, const QString &home)
{
    BenchRun run;
    // The port catalogue holds the simulator's device as its single entry, numbered 1, so it is
    // the only port this link offers.
    link::SerialLink serial([device] {
        return link::PortCatalogue({link::PortEntry{1, device, QStringLiteral("USB VCP simulated printer")}});
    });
    link::PrinterCommands commands(serial);
    MainWindowOptions options;
    options.startFolder = home + QStringLiteral("/BIN");
    options.baseFolder = home;
    options.startTimers = false;
    auto window = std::make_unique<MainWindow>(options);
    PrinterLinkUi *ui = installPrinterLink(*window, &commands);
    window->show();
    window->runStartup();
    // The transfer starts only once the window title ends with 'Stop']. If that does not happen
    // within 60 s, the run returns with ok still false.
    if (!waitUntil([&] { return window->windowTitle().endsWith(QStringLiteral("'Stop']")); }, 60000)) {
        std::fprintf(stderr, "the application does not find the simulator\n");
        return run;
    }
    // Each of the eight frames receives its text from the group, and syncFromText brings the frame
    // up to date. This happens before the timer starts, so the copy is not timed.
    for (int n = 1; n <= Group::kSize; ++n) {
        window->printFrame(n)->text() = group.text(n);
        window->printFrame(n)->syncFromText();
    }
    bool finished = false;
    // The handler is connected before the transfer command so that a finish signalled at once is
    // not missed. Only kDownloadDone counts as success.
    QObject::connect(ui->frame(), &PrinterFrame::transferFinished, window.get(), [&](PrinterFrame::Transfer, int result) {
        finished = true;
        run.ok = result == kDownloadDone;
    });
    QElapsedTimer timer;
    timer.start();
    window->transferCommand(MainCommand::GroupToPrinter);
    // The result of the wait is not checked. On a time-out, finished stays false and run.ok stays
    // false, while the elapsed time is still recorded.
    waitUntil([&] { return finished; }, 600000);
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    // The window is destroyed after the time is read, so its teardown is not part of the
    // measurement.
    window.reset();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The variable is set in this process's environment before any child starts, so tamrixctl
    // inherits it through cliEnvironment's copy of systemEnvironment.
    qputenv("TAMRIX_NO_SOUND", "1");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // One run by default and at least one, which keeps both median vectors non-empty.
    const int runs = args.size() > 1 ? std::max(1, args[1].toInt()) : 1;
    const QString bin = args.size() > 2 ? args[2] : QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    const QString tamrixctl = bin + QStringLiteral("/tamrixctl");
    const QString simProgram = bin + QStringLiteral("/tamrix-printer-sim");
    // Both programs are checked before the simulator starts, so a missing one ends the bench with
    // code 1 before anything is measured.
    for (const QString &program : {tamrixctl, simProgram})
        if (!QFileInfo(program).isExecutable()) {
            std::fprintf(stderr, "bench_transfer_app_ui: %s not found\n", qPrintable(program));
            return 1;
        }
    constexpr int kBaud = 19200;
    // Messages are answered at once (the success message ends a run).
    setMessageHandler([](const MessageRecord &) { return MsgAnswer::Ok; });

    QTemporaryDir tmp;
    const QString home = tmp.path() + QStringLiteral("/home");
    // BIN becomes the application's start folder, and DATA/Bench holds the group file that
    // tamrixctl sends. The application gets the same group from memory instead.
    QDir().mkpath(home + QStringLiteral("/BIN"));
    QDir().mkpath(home + QStringLiteral("/DATA/Bench"));
    Group group;
    for (int n = 1; n <= Group::kSize; ++n)
        group.text(n) = benchtexts::fullPrintText(n);
    const QString groupPath = home + QStringLiteral("/DATA/Bench/Bench.tmg");
    saveGroup(group, groupPath);

    // One simulator serves every run of both senders. Its device path is handed to tamrixctl and
    // to the application's serial link.
    simprocess::SimProcess simulator;
    if (!simulator.start(simProgram, {QStringLiteral("--baud"), QString::number(kBaud)})) {
        std::fprintf(stderr, "bench_transfer_app_ui: cannot start the simulator\n");
        return 1;
    }
    std::printf("Group of eight full print texts to tamrix-printer-sim at %d baud, slots erased before each run\n", kBaud);
    std::printf("  tamrixctl start and port opening alone  %.3f s\n", cliStartSeconds(tamrixctl, simulator.device(), home));
    std::vector<double> cliTimes, appTimes;
    bool ok = true;
    for (int i = 0; i < runs; ++i) {
        // The format command before each of the two transfers empties the memory, so the second
        // sender cannot reuse slots the first one wrote.
        simulator.command(QStringLiteral("format"));
        const BenchRun cli = runCli(tamrixctl, simulator.device(), groupPath, home);
        simulator.command(QStringLiteral("format"));
        const BenchRun application = runApplication(simulator.device(), group, home);
        // A failed transfer is still timed and enters the medians, marked FAILED. The ratio is 0
        // when the tamrixctl time is 0.
        std::printf("  run %d: tamrixctl %.3f s%s, application %.3f s%s, ratio %.3f\n", i + 1, cli.seconds,
                    cli.ok ? "" : " (FAILED)", application.seconds, application.ok ? "" : " (FAILED)",
                    cli.seconds > 0 ? application.seconds / cli.seconds : 0.0);
        std::fflush(stdout);
        ok = ok && cli.ok && application.ok;
        cliTimes.push_back(cli.seconds);
        appTimes.push_back(application.seconds);
    }
    const double cliMedian = benchstats::median(cliTimes);
    const double appMedian = benchstats::median(appTimes);
    std::printf("  tamrixctl (median)                      %.3f s\n", cliMedian);
    std::printf("  application's printer frame (median)    %.3f s\n", appMedian);
    std::printf("  application / tamrixctl                 %.3f\n", cliMedian > 0 ? appMedian / cliMedian : 0.0);
    // The handler is cleared before main returns. The exit code is 1 if any transfer of any run
    // failed.
    setMessageHandler({});
    return ok ? 0 : 1;
}
