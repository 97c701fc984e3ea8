#include "ptyserver.h"

#include "printersimulator.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace tamrix::sim {

namespace {

using Clock = std::chrono::steady_clock;

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

QString sysError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

PtyServer::PtyServer(PrinterSimulator &simulator)
    : m_sim(simulator)
{
}

PtyServer::~PtyServer()
{
    stop();
}

bool PtyServer::start(QString *error)
{
    if (running())
        return true;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        closeFd(m_slave);
        closeFd(m_master);
        closeFd(m_wake[0]);
        closeFd(m_wake[1]);
        return false;
    };
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return fail(sysError("posix_openpt"));
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail(sysError("grantpt/unlockpt"));
    char name[128] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return fail(sysError("ptsname"));
    m_path = QString::fromLocal8Bit(name);
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0)
        return fail(sysError("open slave"));
    // Raw bytes in both directions: no echo, no line editing, no CR/LF
    // translation, until the host configures the port itself.
    termios tio{};
    if (::tcgetattr(m_slave, &tio) == 0) {
        ::cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ::cfsetispeed(&tio, B19200);
        ::cfsetospeed(&tio, B19200);
        ::tcsetattr(m_slave, TCSANOW, &tio);
    }
    const int flags = ::fcntl(m_master, F_GETFL);
    ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return fail(sysError("pipe"));
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void PtyServer::stop()
{
    if (m_thread.joinable()) {
        m_stop = true;
        const char c = 'x';
        [[maybe_unused]] auto n = ::write(m_wake[1], &c, 1);
        m_thread.join();
    }
    closeFd(m_slave);
    closeFd(m_master);
    closeFd(m_wake[0]);
    closeFd(m_wake[1]);
}

bool PtyServer::pause(qint64 ns)
{
    if (ns <= 0)
        return !m_stop;
    const auto end = Clock::now() + std::chrono::nanoseconds(ns);
    while (!m_stop) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now()).count();
        if (left <= 0)
            return true;
        if (left < 2000) {
            // Short waits (byte times at high baud rates) by sleeping: poll()
            // only counts whole milliseconds.
            std::this_thread::sleep_for(std::chrono::microseconds(left));
            continue;
        }
        pollfd p{m_wake[0], POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(left / 1000));
    }
    return false;
}

void PtyServer::writePaced(const QByteArray &bytes)
{
    const int baud = m_baud;
    const qint64 byteNs = baud > 0 ? 10'000'000'000LL / baud : 0;
    const auto start = Clock::now();
    qsizetype done = 0;
    while (done < bytes.size() && !m_stop) {
        // Without pacing everything goes in one write; with pacing one byte
        // at a time, each at its moment on the wire.
        const qsizetype chunk = byteNs > 0 ? 1 : bytes.size() - done;
        if (byteNs > 0) {
            const auto due = start + std::chrono::nanoseconds(byteNs * (done + 1));
            if (!pause(std::chrono::duration_cast<std::chrono::nanoseconds>(due - Clock::now()).count()))
                return;
        }
        const ssize_t n = ::write(m_master, bytes.constData() + done, static_cast<size_t>(chunk));
        if (n > 0) {
            done += n;
            m_bytesOut += static_cast<quint64>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            // The terminal's input queue is full (a host that does not
            // read): wait for room, but never block for long.
            pollfd p{m_master, POLLOUT, 0};
            if (::poll(&p, 1, 100) <= 0)
                return; // the reply is lost, as on a line with nobody listening
            continue;
        }
        return;
    }
}

void PtyServer::run()
{
    char buf[512];
    while (!m_stop) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int r = ::poll(fds, 2, 200);
        if (m_stop)
            break;
        if (r < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (r == 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0) {
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // EIO: no slave open. Our own slave descriptor prevents this;
            // wait a little rather than spin should it happen anyway.
            pause(10'000'000);
            continue;
        }
        m_bytesIn += static_cast<quint64>(n);
        const int baud = m_baud;
        const qint64 byteNs = baud > 0 ? 10'000'000'000LL / baud : 0;
        // At a real baud rate the bytes would have needed this long to arrive.
        if (!pause(byteNs * n))
            break;
        const auto replies = m_sim.feed(QByteArray(buf, static_cast<qsizetype>(n)));
        for (const Response &reply : replies) {
            if (!pause(qint64(reply.delayMs) * 1'000'000))
                break;
            writePaced(reply.bytes);
        }
    }
}

} // namespace tamrix::sim
