// Sends a group of eight full print texts (dots in every raster column and a
// date object) to the simulated printer paced at 19200 baud, and sends it
// again unchanged. Prints the time, the bytes on the wire in both
// directions, the time those bytes need at the baud rate alone, and the
// ratio of the two.
//
//   bench_transfer_group [BAUD]
#include "link/printercommands.h"
#include "link/printtransfer.h"
#include "link/commandtransferprinter.h"
#include "link/printtransferrender.h"
#include "link/seriallink.h"
#include "model/group.h"

#include "benchtexts.h"

#include "printersimulator.h"
#include "ptyserver.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QThread>

#include <cstdio>

using namespace tamrix;

namespace {

struct Run {
    double seconds = 0;
    quint64 toPrinter = 0;
    quint64 fromPrinter = 0;
    int result = kDownloadFailed;
};

Run sendGroup(CommandTransferPrinter &printer, sim::PtyServer &server, const Group &group)
{
    Run run;
    const quint64 in0 = server.bytesReceived(), out0 = server.bytesSent();
    GroupDownload download(printer, defaultTransferRenderer());
    QElapsedTimer timer;
    timer.start();
    download.start(group);
    int r;
    while ((r = download.tick()) == kDownloadContinue)
        if (!download.advancedOnLastTick())
            QThread::msleep(10); // one timer period for a step that waits
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.result = r;
    run.toPrinter = server.bytesReceived() - in0;
    run.fromPrinter = server.bytesSent() - out0;
    return run;
}

void print(const char *title, const Run &run, int baud)
{
    const quint64 bytes = run.toPrinter + run.fromPrinter;
    const double lowerBound = double(bytes) * 10.0 / baud; // start bit, 8 data bits, stop bit
    std::printf("%s\n", title);
    std::printf("  result                     %d\n", run.result);
    std::printf("  time                       %.3f s\n", run.seconds);
    std::printf("  bytes to the printer       %llu\n", static_cast<unsigned long long>(run.toPrinter));
    std::printf("  bytes from the printer     %llu\n", static_cast<unsigned long long>(run.fromPrinter));
    std::printf("  wire time of these bytes   %.3f s at %d baud\n", lowerBound, baud);
    std::printf("  time / wire time           %.2f\n", lowerBound > 0 ? run.seconds / lowerBound : 0.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int baud = argc > 1 ? std::atoi(argv[1]) : 19200;
    if (baud <= 0) {
        std::fprintf(stderr, "usage: bench_transfer_group [BAUD]\n");
        return 2;
    }

    sim::Settings settings;
    settings.startupMs = 0;
    sim::PrinterSimulator simulator(sim::Profile{}, settings);
    sim::PtyServer server(simulator);
    server.setBaud(baud);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", qPrintable(error));
        return 1;
    }
    link::SerialLink serial([] { return link::PortCatalogue{}; });
    link::PrinterCommands commands(serial);
    if (!serial.openDevice(server.devicePath()) || serial.configurePort(link::kBaudRate) != 0
        || commands.readState() != 0) {
        std::fprintf(stderr, "cannot reach the simulator on %s\n", qPrintable(server.devicePath()));
        return 1;
    }
    CommandTransferPrinter printer(commands);

    Group group;
    for (int n = 1; n <= 8; ++n)
        group.text(n) = benchtexts::fullPrintText(n);

    const Run first = sendGroup(printer, server, group);
    print("Group of eight full print texts, empty printer:", first, baud);
    const Run again = sendGroup(printer, server, group);
    print("The same group again, unchanged:", again, baud);
    return first.result == kDownloadDone && again.result == kDownloadDone ? 0 : 1;
}
