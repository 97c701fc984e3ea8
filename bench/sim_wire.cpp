// Round trips through the simulated printer on its pseudo-terminal, without
// pacing and paced at 19200 baud: prints the time per request and how close
// the paced run comes to the wire time of the bytes exchanged.
#include "base/crc16.h"
#include "printersimulator.h"
#include "ptyserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace tamrix::sim;

namespace {

QByteArray request(std::uint8_t command, const QByteArray &data)
{
    QByteArray body;
    body.append(char(0xD1));
    body.append(char(command));
    body.append(char(data.size()));
    body.append(data);
    const std::uint16_t crc = tamrix::crc16(body);
    return QByteArray(1, char(0x02)) + body + QByteArray(1, char(crc & 0xFF)) + QByteArray(1, char(crc >> 8))
           + QByteArray(1, char(0x03));
}

// Sends `req` and reads until `replySize` bytes came; false on a time-out.
bool transact(int fd, const QByteArray &req, int replySize)
{
    if (::write(fd, req.constData(), static_cast<size_t>(req.size())) != req.size())
        return false;
    int got = 0;
    char buf[64];
    while (got < replySize) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            return false;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            return false;
        got += static_cast<int>(n);
    }
    return true;
}

void run(int baud, int count)
{
    Settings s;
    s.startupMs = 0;
    s.flashBusyMs = 0;
    PrinterSimulator sim(Profile{}, s);
    PtyServer server(sim);
    server.setBaud(baud);
    if (!server.start()) {
        std::printf("cannot open a pseudo-terminal\n");
        return;
    }
    const int fd = ::open(server.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);

    // A read of 23 bytes: 10-byte request, 30-byte reply.
    const QByteArray req = request(0x04, QByteArray("\x80\x20\x17", 3));
    QElapsedTimer t;
    t.start();
    int ok = 0;
    for (int i = 0; i < count; ++i)
        ok += transact(fd, req, 30) ? 1 : 0;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    ::close(fd);
    const double wireBytes = double(server.bytesReceived() + server.bytesSent());
    std::printf("baud %-6d requests %d (%d answered)  total %.1f ms  per request %.3f ms  bytes %.0f",
                baud, count, ok, ms, ms / count, wireBytes);
    if (baud > 0) {
        const double lowerMs = wireBytes * 10.0 * 1000.0 / baud;
        std::printf("  wire time %.1f ms  ratio %.3f", lowerMs, ms / lowerMs);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    run(0, 2000);
    run(115200, 200);
    run(19200, 100);
    return 0;
}
