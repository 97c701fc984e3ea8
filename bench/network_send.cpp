// Sends a group of eight full print texts to the simulated printer paced at
// 19200 baud, once on its pseudo-terminal and once each through ser2net in
// front of it, raw and with RFC 2217 (a fresh printer each time). Prints
// each send's time and its ratio to the direct send: the serial line is
// the bound, so the ratio should stay close to 1.
//
//   bench_network_send [BAUD]
#include "link/commandtransferprinter.h"
#include "link/printercommands.h"
#include "link/printtransfer.h"
#include "link/printtransferrender.h"
#include "link/seriallink.h"
#include "model/group.h"

#include "benchtexts.h"
#include "ser2netprocess.h"

#include "printersimulator.h"
#include "ptyserver.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>

#include <cstdio>
#include <optional>

using namespace tamrix;

namespace {

struct Run {
    double seconds = 0;
    int result = kDownloadFailed;
};

// One send of `group` to a fresh printer, through ser2net in `mode` or
// (without a mode) on the pseudo-terminal itself.
std::optional<Run> sendOnce(const Group &group, int baud, std::optional<ser2net::Mode> mode)
{
    sim::Settings settings;
    settings.startupMs = 0;
    sim::PrinterSimulator simulator(sim::Profile{}, settings);
    sim::PtyServer server(simulator);
    server.setBaud(baud);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", qPrintable(error));
        return std::nullopt;
    }
    ser2net::Server deviceServer;
    QString port = server.devicePath();
    if (mode) {
        if (!deviceServer.start(server.devicePath(), *mode)) {
            std::fprintf(stderr, "cannot start ser2net: %s\n", deviceServer.output().constData());
            return std::nullopt;
        }
        port = deviceServer.address();
    }
    link::SerialLink serial([] { return link::PortCatalogue{}; });
    link::PrinterCommands commands(serial);
    if (!serial.openDevice(port) || serial.configurePort(link::kBaudRate) != 0 || commands.readState() != 0) {
        std::fprintf(stderr, "cannot reach the simulator on %s\n", qPrintable(port));
        return std::nullopt;
    }
    CommandTransferPrinter printer(commands);
    GroupDownload download(printer, defaultTransferRenderer());
    Run run;
    QElapsedTimer timer;
    timer.start();
    download.start(group);
    int r;
    while ((r = download.tick()) == kDownloadContinue)
        if (!download.advancedOnLastTick())
            QThread::msleep(10); // one timer period for a step that waits
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.result = r;
    serial.closePort();
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int baud = argc > 1 ? std::atoi(argv[1]) : 19200;
    if (baud <= 0) {
        std::fprintf(stderr, "usage: bench_network_send [BAUD]\n");
        return 2;
    }
    if (ser2net::program().isEmpty()) {
        std::fprintf(stderr, "ser2net is not installed (apt-get install ser2net)\n");
        return 1;
    }
    Group group;
    for (int n = 1; n <= 8; ++n)
        group.text(n) = benchtexts::fullPrintText(n);

    std::printf("Group of eight full print texts to an empty printer at %d baud:\n", baud);
    std::fflush(stdout);
    const std::optional<Run> direct = sendOnce(group, baud, std::nullopt);
    if (!direct || direct->result != kDownloadDone) {
        std::fprintf(stderr, "the direct send failed\n");
        return 1;
    }
    std::printf("  pseudo-terminal            %.3f s\n", direct->seconds);
    std::fflush(stdout);
    bool ok = true;
    for (const auto &[name, mode] : {std::pair{"ser2net, raw bytes", ser2net::Mode::Raw},
                                     std::pair{"ser2net, RFC 2217", ser2net::Mode::Rfc2217}}) {
        const std::optional<Run> run = sendOnce(group, baud, mode);
        if (!run || run->result != kDownloadDone) {
            std::printf("  %-26s failed\n", name);
            ok = false;
            continue;
        }
        std::printf("  %-26s %.3f s   %.3f x the pseudo-terminal\n", name, run->seconds,
                    run->seconds / direct->seconds);
        std::fflush(stdout);
    }
    return ok ? 0 : 1;
}
