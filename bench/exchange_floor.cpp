// The exchanges of tamrixctl with a printer, each beside its floor: the time
// the bare request frames it needs take when replayed on the same simulated
// printer paced at 19200 baud (each request written as soon as the reply
// before it has come, no program around them). A ratio near 1 means the
// exchange costs no more than its frames on the line.
//
//   set        set speed 250: the state check, the device name and the
//              write sequence (set state 5, wait for it, the setting, set
//              state 3, the read-back) are its floor
//   resend     send of a group of eight full print texts that the printer
//              already holds: all of its frames are its floor
//   verify     the same with --verify: the floor is that of the send, as
//              nothing was written that would need reading back
//   fetch      fetch -o into a folder that does not exist: nothing needs
//              to be read to fail, the floor is no frame at all
//
// Start-up, idle processor time and the preview strip have benchmarks of
// their own (bench_startup_ui, bench_idle_cpu, bench_preview).
//
// usage: bench_exchange_floor [EXCHANGE...]   (default: all)
#include "base/crc16.h"
#include "model/group.h"
#include "model/groupfile.h"

#include "benchtexts.h"

#include "printersimulator.h"
#include "ptyserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace tamrix;

namespace {

constexpr int kBaud = 19200;

QByteArray requestWire(const sim::LoggedRequest &r)
{
    QByteArray body;
    body.append(char(0xD1));
    body.append(char(r.command));
    body.append(char(r.data.size()));
    body.append(r.data);
    const std::uint16_t crc = crc16(body);
    return QByteArray(1, char(0x02)) + body + QByteArray(1, char(crc & 0xFF)) + QByteArray(1, char(crc >> 8))
           + QByteArray(1, char(0x03));
}

// Reads `count` bytes within `ms` each; false on a time-out.
bool readBytes(int fd, char *out, int count, int ms)
{
    int got = 0;
    while (got < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return false;
        const ssize_t n = ::read(fd, out + got, static_cast<size_t>(count - got));
        if (n <= 0)
            return false;
        got += static_cast<int>(n);
    }
    return true;
}

// One reply frame: start, control, command, length (by the control byte's
// length mode), data, checksum, end.
bool readReply(int fd)
{
    char head[3];
    if (!readBytes(fd, head, 3, 1000))
        return false;
    int length = 0;
    switch (std::uint8_t(head[1]) & 0xC0) {
    case 0x00: length = 0; break;
    case 0x40: length = 1; break;
    case 0x80: length = 4; break;
    default: {
        char n = 0;
        if (!readBytes(fd, &n, 1, 1000))
            return false;
        length = std::uint8_t(n);
    }
    }
    char rest[64];
    return length <= 23 && readBytes(fd, rest, length + 3, 1000);
}

// Replays `frames` on the device; the seconds they took, -1 when a reply
// did not come.
double replay(const QString &device, const std::vector<sim::LoggedRequest> &frames)
{
    const int fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return -1;
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    for (const sim::LoggedRequest &r : frames) {
        const QByteArray wire = requestWire(r);
        if (::write(fd, wire.constData(), static_cast<size_t>(wire.size())) != wire.size() || !readReply(fd)) {
            ok = false;
            break;
        }
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    ::close(fd);
    return ok ? seconds : -1;
}

struct Measured {
    double seconds = 0;
    int exitCode = -1;
};

Measured runCtl(const QString &program, const QString &device, QStringList args)
{
    args << QStringLiteral("--port") << device;
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start(program, args);
    p.waitForFinished(600000);
    Measured m{double(timer.nsecsElapsed()) / 1e9, p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1};
    if (m.exitCode != 0 && m.exitCode != 3 && m.exitCode != 8)
        std::fprintf(stderr, "tamrixctl %s: exit %d: %s\n", qPrintable(args.join(QLatin1Char(' '))), m.exitCode,
                     p.readAllStandardError().constData());
    return m;
}

void printRow(const char *name, const Measured &m, std::size_t frames, std::size_t floorFrames, double floor)
{
    std::printf("%-44s %4d %9.3f s %6zu %6zu %9.3f s", name, m.exitCode, m.seconds, frames, floorFrames, floor);
    if (floor > 0)
        std::printf(" %7.2f\n", m.seconds / floor);
    else
        std::printf("     n/a\n");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList wanted = app.arguments().mid(1);
    if (wanted.isEmpty())
        wanted = {QStringLiteral("set"), QStringLiteral("resend"), QStringLiteral("verify"), QStringLiteral("fetch")};
    const QString ctl = QCoreApplication::applicationDirPath() + QStringLiteral("/../tamrixctl");
    if (!QFileInfo(ctl).isExecutable()) {
        std::fprintf(stderr, "bench_exchange_floor: %s not found\n", qPrintable(ctl));
        return 1;
    }

    sim::Settings settings;
    settings.startupMs = 0;
    sim::PrinterSimulator simulator(sim::Profile{}, settings);
    sim::PtyServer server(simulator);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "cannot start the simulator: %s\n", qPrintable(error));
        return 1;
    }
    const QString device = server.devicePath();

    QTemporaryDir tmp;
    const QString groupPath = tmp.path() + QStringLiteral("/Floor.tmg");
    Group group;
    for (int n = 1; n <= Group::kSize; ++n)
        group.text(n) = benchtexts::fullPrintText(n);
    if (saveGroup(group, groupPath) != 0) {
        std::fprintf(stderr, "cannot write the group\n");
        return 1;
    }

    std::printf("tamrixctl against the simulated printer at %d baud; floor = the frames it needs, replayed bare\n", kBaud);
    std::printf("%-44s %4s %11s %6s %6s %11s %7s\n", "exchange", "exit", "time", "frames", "floor", "floor time",
                "ratio");

    auto take = [&](const std::function<bool(std::size_t, const sim::LoggedRequest &)> &needed) {
        std::vector<sim::LoggedRequest> all = simulator.requestLog(), kept;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (needed(i, all[i]))
                kept.push_back(all[i]);
        return std::make_pair(all, kept);
    };
    auto measure = [&](const QStringList &args) {
        simulator.clearRequestLog();
        return runCtl(ctl, device, args);
    };

    if (wanted.contains(QStringLiteral("set"))) {
        server.setBaud(kBaud);
        const Measured m = measure({QStringLiteral("set"), QStringLiteral("speed"), QStringLiteral("250")});
        // Needed: the first request (the state check), one device name, and
        // everything from the first set-state request on.
        const std::vector<sim::LoggedRequest> log = simulator.requestLog();
        std::size_t writeStart = log.size();
        for (std::size_t i = 0; i < log.size(); ++i)
            if (log[i].command == 0x01 && log[i].data.size() >= 2 && log[i].data.at(1) != 0) {
                writeStart = i;
                break;
            }
        bool nameTaken = false;
        const auto [all, kept] = take([&](std::size_t i, const sim::LoggedRequest &r) {
            if (i == 0 || i >= writeStart)
                return true;
            if (r.command == 0x03 && !nameTaken)
                return nameTaken = true;
            return false;
        });
        printRow("set speed 250", m, all.size(), kept.size(), replay(device, kept));
    }

    std::vector<sim::LoggedRequest> resendFrames;
    if (wanted.contains(QStringLiteral("resend")) || wanted.contains(QStringLiteral("verify"))) {
        server.setBaud(0); // the printer is filled at full speed first
        const Measured first = measure({QStringLiteral("send"), groupPath});
        if (first.exitCode != 0)
            return 1;
        server.setBaud(kBaud);
        const Measured m = measure({QStringLiteral("send"), groupPath});
        resendFrames = simulator.requestLog();
        const double floor = replay(device, resendFrames);
        if (wanted.contains(QStringLiteral("resend")))
            printRow("send group (8 full print texts), unchanged", m, resendFrames.size(), resendFrames.size(), floor);
        if (wanted.contains(QStringLiteral("verify"))) {
            const Measured v = measure({QStringLiteral("send"), QStringLiteral("--verify"), groupPath});
            printRow("send --verify group, unchanged", v, simulator.requestLog().size(), resendFrames.size(), floor);
        }
    }

    if (wanted.contains(QStringLiteral("fetch"))) {
        server.setBaud(kBaud);
        const QString out = tmp.path() + QStringLiteral("/missing/folder/Out.tmg");
        const Measured m = measure({QStringLiteral("fetch"), QStringLiteral("-o"), out});
        printRow("fetch -o into a missing folder", m, simulator.requestLog().size(), 0, 0);
    }
    return 0;
}
