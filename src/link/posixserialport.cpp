#include "link/posixserialport.h"

#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace tamrix::link {

SerialPort::~SerialPort() = default;

int SerialPort::readSome(std::uint8_t *data, int size, int timeoutMs)
{
    return size > 0 && readByte(*data, timeoutMs) ? 1 : 0;
}

std::unique_ptr<SerialPort> createSystemSerialPort()
{
    return std::make_unique<PosixSerialPort>();
}

namespace {

// Pseudo-terminal slaves (Unix 98 ptys use majors 136..143).
bool isPseudoTerminal(int fd)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return false;
    const unsigned maj = major(st.st_rdev);
    return maj >= 136 && maj <= 143;
}

bool baudConstant(int baud, speed_t &out)
{
    switch (baud) {
    case 1200: out = B1200; return true;
    case 2400: out = B2400; return true;
    case 4800: out = B4800; return true;
    case 9600: out = B9600; return true;
    case 19200: out = B19200; return true;
    case 38400: out = B38400; return true;
    case 57600: out = B57600; return true;
    case 115200: out = B115200; return true;
    default: return false;
    }
}

using Clock = std::chrono::steady_clock;

// Waits for `events` on fd until the deadline. True when ready.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, left > 0 ? static_cast<int>(left) : 0);
        if (r > 0)
            return (p.revents & events) != 0;
        if (r == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

PosixSerialPort::~PosixSerialPort()
{
    close();
}

void PosixSerialPort::setError(const QString &what)
{
    m_errno = errno;
    m_error = what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
}

bool PosixSerialPort::open(const QString &devicePath)
{
    close();
    m_error.clear();
    m_errno = 0;
    const QByteArray path = QFile::encodeName(devicePath);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        setError(QStringLiteral("cannot open %1").arg(devicePath));
        return false;
    }
    if (!::isatty(fd)) {
        errno = ENOTTY;
        setError(QStringLiteral("%1 is no serial device").arg(devicePath));
        ::close(fd);
        return false;
    }
    // Exclusive use: an advisory lock keeps out every other program of this
    // suite (and is released when the process ends, however it ends).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        setError(QStringLiteral("%1 is in use").arg(devicePath));
        ::close(fd);
        return false;
    }
    // On a real device the terminal's exclusive mode also keeps out other
    // programs. A pseudo-terminal is left without it: its other end keeps the
    // terminal alive, so a mode left behind by a killed process would lock it
    // for good.
    m_exclusiveIoctl = false;
    if (!isPseudoTerminal(fd) && ::ioctl(fd, TIOCEXCL) == 0)
        m_exclusiveIoctl = true;
    m_fd = fd;
    purge();
    return true;
}

int PosixSerialPort::configure(int baudRate)
{
    if (m_fd < 0) {
        errno = EBADF;
        setError(QStringLiteral("port not open"));
        return -1;
    }
    // Driver buffer sizes and time-outs are fixed by the kernel (buffers)
    // or given per call (time-outs): nothing to refuse here.
    termios tio{};
    if (::tcgetattr(m_fd, &tio) != 0) {
        setError(QStringLiteral("cannot read the line settings"));
        return -3;
    }
    speed_t speed{};
    if (!baudConstant(baudRate, speed)) {
        errno = EINVAL;
        setError(QStringLiteral("unsupported baud rate %1").arg(baudRate));
        return -4;
    }
    ::cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK | ISTRIP);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 || ::tcsetattr(m_fd, TCSANOW, &tio) != 0) {
        setError(QStringLiteral("cannot set the line settings"));
        return -4;
    }
    // DTR and RTS off. Pseudo-terminals have no modem lines and refuse this.
    int lines = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(m_fd, TIOCMBIC, &lines) != 0 && errno != ENOTTY && errno != EINVAL) {
        setError(QStringLiteral("cannot switch DTR and RTS off"));
        return -4;
    }
    if (!clearErrors())
        return -5;
    return 0;
}

bool PosixSerialPort::purge()
{
    if (m_fd < 0)
        return false;
    return ::tcflush(m_fd, TCIOFLUSH) == 0;
}

bool PosixSerialPort::clearErrors()
{
    // Line errors are not latched on POSIX terminals; an open port is clear.
    return m_fd >= 0;
}

int PosixSerialPort::writeSome(const std::uint8_t *data, int size, int timeoutMs)
{
    if (m_fd < 0)
        return -1;
    if (size <= 0)
        return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const ssize_t n = ::write(m_fd, data, static_cast<size_t>(size));
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            setError(QStringLiteral("write failed"));
            return -1;
        }
        if (!waitFor(m_fd, POLLOUT, deadline))
            return 0;
    }
}

bool PosixSerialPort::flush()
{
    if (m_fd < 0)
        return false;
    // A pseudo-terminal hands written bytes straight to its other end.
    if (isPseudoTerminal(m_fd))
        return true;
    return ::tcdrain(m_fd) == 0;
}

bool PosixSerialPort::readByte(std::uint8_t &byte, int timeoutMs)
{
    return readSome(&byte, 1, timeoutMs) == 1;
}

int PosixSerialPort::readSome(std::uint8_t *data, int size, int timeoutMs)
{
    if (m_fd < 0 || size <= 0)
        return 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool signalled = false;
    for (;;) {
        // Raw mode without a minimum: a read without data returns 0.
        const ssize_t n = ::read(m_fd, data, static_cast<size_t>(size));
        if (n > 0)
            return static_cast<int>(n);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return 0;
        // Readable but nothing to read: the device has hung up. Nothing
        // there and no time to wait: done.
        if (signalled || timeoutMs <= 0)
            return 0;
        if (!waitFor(m_fd, POLLIN, deadline)) {
            // The wait ran out, but this process may have been kept from
            // running after it: what has come meanwhile still counts, so
            // that a loaded machine makes the link slow, not wrong.
            const ssize_t late = ::read(m_fd, data, static_cast<size_t>(size));
            return late > 0 ? static_cast<int>(late) : 0;
        }
        signalled = true;
    }
}

int PosixSerialPort::close()
{
    if (m_fd < 0)
        return 0;
    ::tcflush(m_fd, TCIOFLUSH);
    if (m_exclusiveIoctl)
        ::ioctl(m_fd, TIOCNXCL);
    m_exclusiveIoctl = false;
    const int rc = ::close(m_fd);
    m_fd = -1;
    return rc == 0 ? 0 : -1;
}

} // namespace tamrix::link
