/*
 * A fake printer on a pseudo-terminal. The constructor opens the master side, keeps the slave open
 * in raw mode and starts a thread that polls the master, cuts request frames out of the byte
 * stream, records them and writes the handler's reply. The handler, request list and byte count
 * are shared with the test thread, the first two under the mutex. The destructor stops and joins
 * the thread before closing either descriptor.
 */
#include "fakepeer.h"

#include "base/crc16.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace linktest {

QByteArray replyFrame(std::uint8_t command, const QByteArray &data, std::uint8_t control)
{
    QByteArray body;
    body.append(static_cast<char>(control));
    body.append(static_cast<char>(command));
    // The length byte is written only when both top bits of control are set; with the default
    // 0xE1, 0xE1 & 0xC0 is 0xC0, so it is present.
    if ((control & 0xC0) == 0xC0)
        body.append(static_cast<char>(data.size()));
    body.append(data);
    // The CRC covers control through data but not STX or ETX, and goes on the wire low byte first.
    const std::uint16_t crc = tamrix::crc16(body);
    QByteArray wire;
    wire.append('\x02');
    wire.append(body);
    wire.append(static_cast<char>(crc & 0xFF));
    wire.append(static_cast<char>(crc >> 8));
    wire.append('\x03');
    return wire;
}

FakePeer::FakePeer(Handler handler)
    : m_handler(std::move(handler))
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    m_slavePath = QString::fromLocal8Bit(::ptsname(m_master));
    m_slaveKeep = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Raw mode keeps the line discipline from echoing or translating the binary frame bytes.
    termios tio{};
    ::tcgetattr(m_slaveKeep, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_slaveKeep, TCSANOW, &tio);
    m_thread = std::thread([this] { loop(); });
}

FakePeer::~FakePeer()
{
    // The loop checks the flag after each poll of at most 20 ms, so the join waits about that
    // long.
    m_stop = true;
    m_thread.join();
    ::close(m_slaveKeep);
    ::close(m_master);
}

void FakePeer::setHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

QList<QByteArray> FakePeer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakePeer::clear()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_received = 0;
}

void FakePeer::loop()
{
    QByteArray pending;
    while (!m_stop.load()) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
            continue;
        char buf[256];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            continue;
        m_received += static_cast<int>(n);
        pending.append(buf, n);
        // Requests: 02 control command length data… crcL crcH 03.
        for (;;) {
            const qsizetype stx = pending.indexOf('\x02');
            if (stx < 0) {
                pending.clear();
                break;
            }
            // Bytes before STX are noise and are dropped.
            pending.remove(0, stx);
            if (pending.size() < 4)
                break;
            // STX, control, command, length, data, CRC low, CRC high, ETX: a length byte of 4
            // gives 7 + 4 = 11 bytes.
            const int total = 7 + static_cast<std::uint8_t>(pending[3]);
            if (pending.size() < total)
                break;
            const QByteArray request = pending.left(total);
            pending.remove(0, total);
            Handler handler;
            {
                std::lock_guard lock(m_mutex);
                m_requests.append(request);
                // The handler is copied under the lock and called outside it, so setHandler and
                // requests() are not held up by a slow handler.
                handler = m_handler;
            }
            const QByteArray reply = handler ? handler(request) : QByteArray();
            if (!reply.isEmpty() && ::write(m_master, reply.constData(), static_cast<size_t>(reply.size())) < 0)
                continue;
        }
    }
}

tamrix::link::PortCatalogue singlePort(const QString &devicePath, int number)
{
    return tamrix::link::PortCatalogue({{number, devicePath, QStringLiteral("USB VCP test")}});
}

} // namespace linktest
