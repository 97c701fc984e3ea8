// Status requests through the serial link to the simulated printer on a
// pseudo-terminal: transactions per second and the median (and 95th
// percentile) round trip, unpaced and paced at the printer's 19200 baud.
//
// usage: bench_link_roundtrip [COUNT]   (default 2000 unpaced, COUNT / 10 paced)
#include "link/printercommands.h"
#include "link/seriallink.h"
#include "printersimulator.h"
#include "ptyserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace tamrix;

namespace {

// Runs `count` status requests against a fresh simulator whose pseudo-terminal is paced at `baud`,
// where 0 means unpaced as the printed label shows, prints throughput and round-trip figures, and
// returns true only when no request failed.
bool run(int baud, int count)
{
    sim::Settings settings;
    settings.startupMs = 0;
    sim::PrinterSimulator simulator(sim::Profile{}, settings);
    sim::PtyServer server(simulator);
    server.setBaud(baud);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", qPrintable(error));
        return false;
    }
    // The port catalogue is empty because the device is opened by its path right below.
    link::SerialLink serial([] { return link::PortCatalogue{}; });
    link::PrinterCommands commands(serial);
    // The link is always configured at link::kBaudRate. The pacing under test is only the server's
    // setBaud, so the unpaced and paced runs differ on the simulator side alone.
    if (!serial.openDevice(server.devicePath()) || serial.configurePort(link::kBaudRate) != 0) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(server.devicePath()));
        return false;
    }

    std::vector<double> roundTrips;
    roundTrips.reserve(static_cast<std::size_t>(count));
    int failed = 0;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < count; ++i) {
        QElapsedTimer one;
        one.start();
        // A failed request is still timed and counted in the percentiles. Only `failed` and the
        // return value show it.
        if (commands.readState() != link::kResultOk)
            ++failed;
        roundTrips.push_back(double(one.nsecsElapsed()) / 1e6);
    }
    const double totalMs = double(total.nsecsElapsed()) / 1e6;
    std::sort(roundTrips.begin(), roundTrips.end());
    // Taking index size / 2 of the sorted times: with 2000 samples this is element 1000, the upper
    // of the two middle values. The vector is never empty because main rejects a count of zero or
    // less.
    const double median = roundTrips[roundTrips.size() / 2];
    // Index size * 95 / 100, kept within the vector: 200 samples give element 190, and 10 samples
    // give element 9.
    const double p95 = roundTrips[std::min(roundTrips.size() - 1, roundTrips.size() * 95 / 100)];
    std::printf("%-9s status requests %5d  failed %d  %8.1f transactions/s  median %.3f ms  p95 %.3f ms\n",
                baud > 0 ? qPrintable(QStringLiteral("%1 baud").arg(baud)) : "unpaced", count, failed,
                count / (totalMs / 1000.0), median, p95);
    return failed == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, which the check below rejects.
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: bench_link_roundtrip [COUNT]\n");
        return 2;
    }
    // The paced run uses a tenth of the count but at least 10, so 2000 gives 200 and 50 gives 10.
    // Because of &&, the paced run is skipped when the unpaced one fails.
    const bool ok = run(0, count) && run(link::kBaudRate, std::max(10, count / 10));
    return ok ? 0 : 1;
}
