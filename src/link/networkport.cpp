/*
 * Connects to a serial device server over TCP and presents the connection as a `SerialPort`.
 * `open` parses the address, resolves it and tries each resolved address with non-blocking
 * connects under one shared deadline. In RFC 2217 mode it queues the telnet greeting, and
 * `configure` queues the line settings, then reads until the decoder reports the baud rate or a
 * refusal. All outgoing bytes pass through `m_pending`: `sendPending` removes what the socket
 * accepts and leaves the rest for the next call. `receive` decodes incoming bytes into `m_in`,
 * where `readByte` picks them up, and queues any owed negotiation answers back into `m_pending`.
 */
#include "link/networkport.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tamrix::link {

namespace {

constexpr auto kTcpScheme = QLatin1String("tcp://");
constexpr auto kRfc2217Scheme = QLatin1String("rfc2217://");

using Clock = std::chrono::steady_clock;

// Once the deadline has passed this gives 0, so `poll` returns at once instead of blocking.
int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events`; true when ready (or hung up, which the next call sees).
bool waitForSocket(int fd, short events, Clock::time_point deadline)
{
    // An interrupted poll is retried with the time still left to the same deadline; any other poll
    // error counts as not ready.
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, msLeft(deadline));
        if (r > 0)
            return true;
        if (r == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

QString NetworkAddress::text() const
{
    const QString h = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return (mode == Mode::Raw ? QString(kTcpScheme) : QString(kRfc2217Scheme)) + h + QLatin1Char(':')
           + QString::number(port);
}

bool isNetworkAddress(const QString &port)
{
    return port.startsWith(kTcpScheme, Qt::CaseInsensitive) || port.startsWith(kRfc2217Scheme, Qt::CaseInsensitive);
}

std::optional<NetworkAddress> parseNetworkAddress(const QString &text, QString *error)
{
    // The reason is stored only when the caller passed an `error` string.
    auto fail = [&](const QString &why) -> std::optional<NetworkAddress> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    NetworkAddress a;
    QString rest;
    if (text.startsWith(kTcpScheme, Qt::CaseInsensitive)) {
        a.mode = NetworkAddress::Mode::Raw;
        rest = text.mid(kTcpScheme.size());
    } else if (text.startsWith(kRfc2217Scheme, Qt::CaseInsensitive)) {
        a.mode = NetworkAddress::Mode::Rfc2217;
        rest = text.mid(kRfc2217Scheme.size());
    } else {
        return fail(QStringLiteral("%1 is no network address (tcp://HOST:PORT or rfc2217://HOST:PORT)").arg(text));
    }
    if (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    qsizetype colon = -1;
    // For "[::1]:4001", `close` is 4, the host is "::1" and the port text starts after index 5.
    if (rest.startsWith(QLatin1Char('['))) {
        const qsizetype close = rest.indexOf(QLatin1Char(']'));
        if (close < 0 || close + 1 >= rest.size() || rest.at(close + 1) != QLatin1Char(':'))
            return fail(QStringLiteral("%1: an IPv6 address is written [ADDRESS]:PORT").arg(text));
        a.host = rest.mid(1, close - 1);
        colon = close + 1;
    } else {
        // Without brackets, the last colon separates the port. A host that still holds a colon, as
        // in "::1:4001", is refused.
        colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return fail(QStringLiteral("%1 names no TCP port (HOST:PORT)").arg(text));
        a.host = rest.left(colon);
        if (a.host.contains(QLatin1Char(':')))
            return fail(QStringLiteral("%1: an IPv6 address is written [ADDRESS]:PORT").arg(text));
    }
    if (a.host.isEmpty())
        return fail(QStringLiteral("%1 names no host").arg(text));
    // Only printable ASCII without space, '/' or '@' may form the host.
    for (const QChar c : a.host)
        if (c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('@') || c.unicode() < 0x21 || c.unicode() > 0x7E)
            return fail(QStringLiteral("%1: the host name holds a character it may not hold").arg(text));
    bool ok = false;
    const QString portText = rest.mid(colon + 1);
    const int port = portText.toInt(&ok);
    // `toInt` accepts a leading '+' and would read "+80" as 80, so that form is refused
    // separately. Empty port text fails `ok`.
    if (!ok || port < 1 || port > 65535 || portText.startsWith(QLatin1Char('+')))
        return fail(QStringLiteral("%1: the TCP port must be a number from 1 to 65535").arg(text));
    a.port = static_cast<std::uint16_t>(port);
    return a;
}

namespace rfc2217 {

QByteArray greeting()
{
    // Fifteen bytes: WILL and DO for binary and for suppress go-ahead, then WILL for the COM port
    // option.
    const std::uint8_t bytes[] = {kIac, kWill, kBinary, kIac, kDo, kBinary,
                                  kIac, kWill, kSuppressGoAhead, kIac, kDo, kSuppressGoAhead,
                                  kIac, kWill, kComPortOption};
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

QByteArray escape(const std::uint8_t *data, int size)
{
    QByteArray out;
    out.reserve(size + 8);
    for (int i = 0; i < size; ++i) {
        out.append(static_cast<char>(data[i]));
        if (data[i] == kIac)
            out.append(static_cast<char>(kIac));
    }
    return out;
}

namespace {
// Builds IAC SB, the option, the command, the escaped value, then IAC SE.
QByteArray subnegotiation(std::uint8_t command, const QByteArray &value)
{
    QByteArray out;
    out.append(static_cast<char>(kIac)).append(static_cast<char>(kSb)).append(static_cast<char>(kComPortOption));
    out.append(static_cast<char>(command));
    out.append(escape(reinterpret_cast<const std::uint8_t *>(value.constData()), static_cast<int>(value.size())));
    out.append(static_cast<char>(kIac)).append(static_cast<char>(kSe));
    return out;
}
} // namespace

QByteArray lineSettings(int baudRate)
{
    const auto b = static_cast<std::uint32_t>(baudRate);
    QByteArray baud;
    // The rate goes most significant byte first, e.g. 9600 becomes 00 00 25 80.
    for (int shift = 24; shift >= 0; shift -= 8)
        baud.append(static_cast<char>((b >> shift) & 0xFF));
    return subnegotiation(kSetBaudRate, baud) + subnegotiation(kSetDataSize, QByteArray(1, 8))
           + subnegotiation(kSetParity, QByteArray(1, 1))   // none
           + subnegotiation(kSetStopSize, QByteArray(1, 1)) // one
           + subnegotiation(kSetControl, QByteArray(1, 1)); // no flow control
}

void Decoder::feed(const std::uint8_t *bytes, int size, std::deque<std::uint8_t> &data, QByteArray &reply)
{
    // A subnegotiation longer than any the option defines is cut off.
    constexpr qsizetype kMaxSub = 64;
    // The state lives in the decoder, so a telnet sequence split across two reads continues where
    // it stopped.
    for (int i = 0; i < size; ++i) {
        const std::uint8_t b = bytes[i];
        switch (m_state) {
        case State::Data:
            if (b == kIac)
                m_state = State::Iac;
            else
                data.push_back(b);
            break;
        case State::Iac:
            if (b == kIac) {
                data.push_back(b);
                m_state = State::Data;
            } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
                m_verb = b;
                m_state = State::Option;
            } else if (b == kSb) {
                m_sub.clear();
                m_state = State::Sub;
            } else {
                m_state = State::Data; // NOP, go-ahead and the like carry nothing here
            }
            break;
        case State::Option:
            negotiate(m_verb, b, reply);
            m_state = State::Data;
            break;
        case State::Sub:
            // Bytes past `kMaxSub` are dropped, but the subnegotiation is still consumed up to its
            // IAC SE.
            if (b == kIac)
                m_state = State::SubIac;
            else if (m_sub.size() < kMaxSub)
                m_sub.append(static_cast<char>(b));
            break;
        case State::SubIac:
            // A doubled IAC inside a subnegotiation is one literal 255.
            if (b == kIac) {
                if (m_sub.size() < kMaxSub)
                    m_sub.append(static_cast<char>(b));
                m_state = State::Sub;
            } else {
                // IAC followed by anything other than SE or IAC ends the subnegotiation without
                // evaluating it.
                if (b == kSe)
                    subnegotiation();
                m_state = State::Data;
            }
            break;
        }
    }
}

void Decoder::negotiate(std::uint8_t verb, std::uint8_t option, QByteArray &reply)
{
    // The options the greeting offered are answered by agreeing silently;
    // every other one is refused. A refusal is never answered, so that no
    // two sides keep each other talking.
    const bool ours = option == kBinary || option == kSuppressGoAhead || option == kComPortOption;
    auto answer = [&](std::uint8_t v) {
        reply.append(static_cast<char>(kIac)).append(static_cast<char>(v)).append(static_cast<char>(option));
    };
    // A DO for the COM port option marks it accepted, and a DONT marks it refused; `configure`
    // waits on this. Unknown DOs get WONT, and WILLs other than binary and suppress go-ahead get
    // DONT. WONT is never answered.
    if (verb == kDo) {
        if (option == kComPortOption)
            m_comPort = true;
        if (!ours)
            answer(kWont);
    } else if (verb == kDont) {
        if (option == kComPortOption)
            m_comPort = false;
    } else if (verb == kWill) {
        if (option != kBinary && option != kSuppressGoAhead)
            answer(kDont);
    }
}

void Decoder::subnegotiation()
{
    // The content is the option, the reply code and four rate bytes. For example, 44, 101, 00 00
    // 25 80 gives 9600.
    if (m_sub.size() == 6 && static_cast<std::uint8_t>(m_sub[0]) == kComPortOption
        && static_cast<std::uint8_t>(m_sub[1]) == kSetBaudRate + kServerOffset) {
        std::uint32_t baud = 0;
        for (int i = 2; i < 6; ++i)
            baud = (baud << 8) | static_cast<std::uint8_t>(m_sub[i]);
        // A rate beyond any int is no rate this link asked for.
        m_baud = baud <= static_cast<std::uint32_t>(std::numeric_limits<int>::max()) ? static_cast<int>(baud) : 0;
    }
}

} // namespace rfc2217

NetworkSerialPort::~NetworkSerialPort()
{
    close();
}

void NetworkSerialPort::setError(int errorNumber, const QString &what)
{
    m_errno = errorNumber;
    // With a nonzero number the system's text is appended, e.g. "cannot open X: Connection
    // refused".
    m_error = errorNumber ? what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errorNumber)) : what;
}

bool NetworkSerialPort::open(const QString &devicePath)
{
    close();
    m_error.clear();
    m_errno = 0;
    QString why;
    const auto address = parseNetworkAddress(devicePath, &why);
    if (!address) {
        setError(EINVAL, why);
        // The message is the bare parse reason, with no system text appended, while the number
        // stays `EINVAL`.
        m_error = why;
        return false;
    }
    m_address = *address;
    const QString where = m_address.text();

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray host = m_address.host.toUtf8();
    const QByteArray service = QByteArray::number(m_address.port);
    if (const int rc = ::getaddrinfo(host.constData(), service.constData(), &hints, &found); rc != 0) {
        setError(0, QStringLiteral("cannot open %1: host %2 not found (%3)")
                        .arg(where, m_address.host, QString::fromLocal8Bit(::gai_strerror(rc))));
        // The resolver's code is no errno, so `EHOSTUNREACH` is reported as the number instead.
        m_errno = EHOSTUNREACH;
        return false;
    }
    // One deadline covers all resolved addresses together, not each one.
    const auto deadline = Clock::now() + std::chrono::milliseconds(kConnectTimeoutMs);
    int lastErrno = ECONNREFUSED;
    for (addrinfo *ai = found; ai && m_fd < 0; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            lastErrno = errno;
            continue;
        }
        int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        // A non-blocking connect reports `EINPROGRESS`. Writability means it has finished, and
        // `SO_ERROR` tells whether it succeeded.
        if (rc != 0 && errno == EINPROGRESS) {
            if (waitForSocket(fd, POLLOUT, deadline)) {
                int soError = 0;
                socklen_t len = sizeof soError;
                rc = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0 ? 0 : -1;
                // `errno` is set here so that the failure branch below records this address's
                // cause.
                errno = soError ? soError : errno;
            } else {
                errno = ETIMEDOUT;
            }
        }
        if (rc != 0) {
            lastErrno = errno;
            ::close(fd);
            continue;
        }
        // Frames are small and answered at once: no waiting to fill segments.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
        m_fd = fd;
    }
    ::freeaddrinfo(found);
    if (m_fd < 0) {
        setError(lastErrno, QStringLiteral("cannot open %1").arg(where));
        return false;
    }
    if (m_address.mode == NetworkAddress::Mode::Rfc2217) {
        // The greeting is queued ahead of anything else. The server's answers are decoded later by
        // `receive`.
        m_pending = rfc2217::greeting();
        if (!sendPending(kConnectTimeoutMs)) {
            close();
            return false;
        }
    }
    return true;
}

int NetworkSerialPort::configure(int baudRate)
{
    if (m_fd < 0) {
        setError(EBADF, QStringLiteral("port not open"));
        return -1;
    }
    if (m_address.mode == NetworkAddress::Mode::Raw)
        return 0;
    // Appended so that greeting bytes still pending go out first.
    m_pending += rfc2217::lineSettings(baudRate);
    const auto deadline = Clock::now() + std::chrono::milliseconds(kSettingsTimeoutMs);
    if (!sendPending(kSettingsTimeoutMs))
        return -4;
    // An unanswered option (no value yet) keeps the loop reading. A refusal or the requested rate
    // ends it.
    while (m_decoder.confirmedBaudRate() != baudRate && m_decoder.comPortAccepted() != false) {
        const int r = receive(msLeft(deadline));
        if (r < 0)
            return -4;
        if (r == 0) {
            setError(ETIMEDOUT, QStringLiteral("%1 does not confirm the line settings").arg(m_address.text()));
            return -4;
        }
    }
    if (m_decoder.comPortAccepted() == false) {
        setError(EPROTONOSUPPORT, QStringLiteral("%1 refuses to set the line (RFC 2217)").arg(m_address.text()));
        return -4;
    }
    return 0;
}

bool NetworkSerialPort::purge()
{
    if (m_fd < 0)
        return false;
    // What has arrived is still decoded, so that no negotiation goes lost.
    while (receive(0) > 0) {
    }
    // Data decoded by the loop is discarded here, while the negotiation state it carried is kept.
    m_in.clear();
    return true;
}

bool NetworkSerialPort::sendPending(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_pending.isEmpty()) {
        const ssize_t n = ::send(m_fd, m_pending.constData(), static_cast<size_t>(m_pending.size()), MSG_NOSIGNAL);
        if (n > 0) {
            // A partial send removes only the bytes the socket took.
            m_pending.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            setError(errno, QStringLiteral("connection to %1 lost").arg(m_address.text()));
            return false;
        }
        // On time-out it still returns true with bytes left, so callers check `m_pending` to see
        // whether all went out.
        if (msLeft(deadline) == 0 || !waitForSocket(m_fd, POLLOUT, deadline))
            return true; // the rest waits for the next call
    }
    return true;
}

int NetworkSerialPort::receive(int timeoutMs)
{
    if (m_fd < 0)
        return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::uint8_t buffer[512];
    for (;;) {
        // `MSG_DONTWAIT` keeps `recv` from blocking; waiting is left to the poll below.
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            // Acknowledge at once: a server that holds small segments back
            // until the last one is acknowledged (Nagle) would otherwise wait
            // for the delayed acknowledgement after every byte of a reply
            // that trickles from the serial line. Linux clears the flag again
            // by itself, so it is set after every read.
            const int one = 1;
            ::setsockopt(m_fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
            if (m_address.mode == NetworkAddress::Mode::Raw) {
                m_in.insert(m_in.end(), buffer, buffer + n);
            } else {
                QByteArray reply;
                // Answers are sent with no wait; whatever the socket refuses stays in `m_pending`
                // for the next send.
                m_decoder.feed(buffer, static_cast<int>(n), m_in, reply);
                if (!reply.isEmpty()) {
                    m_pending += reply;
                    sendPending(0);
                }
            }
            // 1 is returned even when every byte was negotiation and no data arrived; `readByte`
            // then reads again.
            return 1;
        }
        // A zero-byte read means the server closed the connection.
        if (n == 0) {
            // The server has ended the connection: the cable is out.
            errno = ECONNRESET;
            setError(ECONNRESET, QStringLiteral("connection to %1 closed by the server").arg(m_address.text()));
            return -1;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            setError(errno, QStringLiteral("connection to %1 lost").arg(m_address.text()));
            return -1;
        }
        if (msLeft(deadline) == 0 || !waitForSocket(m_fd, POLLIN, deadline))
            return 0;
    }
}

int NetworkSerialPort::writeSome(const std::uint8_t *data, int size, int timeoutMs)
{
    if (m_fd < 0)
        return -1;
    if (size <= 0)
        return 0;
    // Bytes still waiting from the last call go first; while the socket
    // does not take them, nothing new is taken either.
    if (!sendPending(timeoutMs))
        return -1;
    // Old bytes are still queued, so none of the new ones were taken: 0 written.
    if (!m_pending.isEmpty())
        return 0;
    // A connection the server has closed takes no more bytes.
    pollfd p{m_fd, static_cast<short>(POLLIN | POLLRDHUP), 0};
    // A poll with no wait only checks for hang-up or error flags before anything new is queued.
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0) {
        setError(ECONNRESET, QStringLiteral("connection to %1 closed by the server").arg(m_address.text()));
        return -1;
    }
    if (m_address.mode == NetworkAddress::Mode::Raw)
        m_pending = QByteArray(reinterpret_cast<const char *>(data), size);
    else
        m_pending = rfc2217::escape(data, size);
    if (!sendPending(timeoutMs))
        return -1;
    // All `size` bytes count as written once queued, even if part still waits in `m_pending`.
    return size;
}

bool NetworkSerialPort::flush()
{
    // Succeeds only when every pending byte left within one second.
    return m_fd >= 0 && sendPending(1000) && m_pending.isEmpty();
}

bool NetworkSerialPort::readByte(std::uint8_t &byte, int timeoutMs)
{
    if (m_fd < 0)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (!m_in.empty()) {
            byte = m_in.front();
            m_in.pop_front();
            return true;
        }
        // Each `receive` call waits only for the time left to the one deadline.
        if (receive(msLeft(deadline)) <= 0)
            return false;
    }
}

int NetworkSerialPort::close()
{
    if (m_fd < 0)
        return 0;
    const int rc = ::close(m_fd);
    m_fd = -1;
    m_in.clear();
    m_pending.clear();
    // The decoder is reset so the next connection starts with no negotiation state.
    m_decoder = {};
    return rc == 0 ? 0 : -1;
}

} // namespace tamrix::link
