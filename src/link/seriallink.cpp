#include "link/seriallink.h"

#include "base/crc16.h"
#include "link/networkport.h"

#include <array>
#include <chrono>
#include <thread>

namespace tamrix::link {

SerialLink::SerialLink(CatalogueSource catalogue, PortFactory factory, LinkClock *clock, QObject *parent)
    : QObject(parent)
    , m_catalogue(catalogue ? std::move(catalogue) : CatalogueSource([] { return PortCatalogue::scan(); }))
    , m_factory(factory ? std::move(factory) : PortFactory(createSystemSerialPort))
    , m_clock(clock ? clock : &systemLinkClock())
{
}

SerialLink::~SerialLink()
{
    std::lock_guard lock(m_mutex);
    closeLocked();
}

SerialLink &SerialLink::process()
{
    static SerialLink link;
    return link;
}

bool SerialLink::openLocked(const QString &devicePath, int number)
{
    closeLocked();
    // A network address is a serial device server's port, whatever the
    // platform's serial ports are.
    std::unique_ptr<SerialPort> port =
        isNetworkAddress(devicePath) ? std::make_unique<NetworkSerialPort>() : m_factory();
    if (!port) {
        m_openError = QStringLiteral("no port");
        m_openErrno = 0;
        return false;
    }
    if (!port->open(devicePath)) {
        m_openError = port->errorString();
        m_openErrno = port->errorNumber();
        return false;
    }
    m_openError.clear();
    m_openErrno = 0;
    m_port = std::move(port);
    m_openPath = devicePath;
    m_openNumber = number;
    return true;
}

void SerialLink::closeLocked()
{
    if (m_port)
        m_port->close();
    m_port.reset();
    m_openPath.clear();
    m_openNumber = -1;
}

QString SerialLink::lastOpenError() const
{
    std::lock_guard lock(m_mutex);
    return m_openError;
}

int SerialLink::lastOpenErrorNumber() const
{
    std::lock_guard lock(m_mutex);
    return m_openErrno;
}

bool SerialLink::openPort(int number)
{
    if (number < 1 || number > kMaxPortNumber)
        return false;
    const PortCatalogue cat = m_catalogue();
    const PortEntry *entry = cat.find(number);
    if (!entry)
        return false; // no such port: nothing is tried
    std::lock_guard lock(m_mutex);
    return openLocked(entry->devicePath, number);
}

bool SerialLink::openDevice(const QString &devicePath)
{
    int number = 0;
    if (!isNetworkAddress(devicePath)) {
        const PortCatalogue cat = m_catalogue();
        const PortEntry *entry = cat.findPath(devicePath);
        number = entry ? entry->number : 0;
    }
    std::lock_guard lock(m_mutex);
    return openLocked(devicePath, number);
}

int SerialLink::configurePort(int baudRate)
{
    std::lock_guard lock(m_mutex);
    if (!m_port)
        return kConfigBuffers;
    const int rc = m_port->configure(baudRate);
    // A byte on the line: a start bit, eight data bits and a stop bit.
    m_byteNs = rc == 0 && baudRate > 0 ? 10'000'000'000LL / baudRate : 0;
    return rc;
}

int SerialLink::closePort()
{
    std::lock_guard lock(m_mutex);
    int rc = 0;
    if (m_port)
        rc = m_port->close() == 0 ? 0 : -1;
    m_port.reset();
    m_openPath.clear();
    m_openNumber = -1;
    return rc;
}

bool SerialLink::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_port != nullptr;
}

QString SerialLink::openDevicePath() const
{
    std::lock_guard lock(m_mutex);
    return m_openPath;
}

PortCatalogue SerialLink::catalogue() const
{
    return m_catalogue();
}

int SerialLink::classifyPort(int number) const
{
    if (number < 1 || number > kMaxPortNumber)
        return kPortAbsent;
    const PortCatalogue cat = m_catalogue();
    const PortEntry *e = cat.find(number);
    return e ? classifyDeviceName(e->deviceName) : kPortAbsent;
}

QString SerialLink::portDeviceName(int number) const
{
    if (number < 1 || number > kMaxPortNumber)
        return {};
    const PortCatalogue cat = m_catalogue();
    const PortEntry *e = cat.find(number);
    return e ? e->deviceName : QString();
}

int SerialLink::nextPort(int previous, bool cablePorts, bool bluetoothPorts) const
{
    if (!cablePorts && !bluetoothPorts)
        return 0;
    // One look at the system per scan: the classes of all 256 candidates.
    const PortCatalogue cat = m_catalogue();
    int candidate = previous;
    for (int i = 0; i < kMaxPortNumber; ++i) {
        candidate = candidate >= kMaxPortNumber || candidate < 0 ? 1 : candidate + 1;
        const PortEntry *e = cat.find(candidate);
        if (!e)
            continue;
        const int cls = classifyDeviceName(e->deviceName);
        if ((cablePorts && (cls == kPortSerial || cls == kPortUsb)) || (bluetoothPorts && cls == kPortBluetooth))
            return candidate;
    }
    return 0;
}

QString SerialLink::linkQualityText(int quality)
{
    return QString::number(quality * 100 / kLinkQualityMax) + QLatin1Char('%');
}

int SerialLink::transact(Frame &request, Frame &reply)
{
    int internal = kInternalOk;
    {
        std::lock_guard lock(m_mutex);
        m_lastSend = 0;
        m_lastReceive = 0;
        if (!m_port) {
            internal = kInternalNoPort;
        } else {
            m_port->purge();
            const int sent = send(request);
            if (sent < 0) {
                m_lastSend = sent;
                internal = kInternalSendFailed;
            } else {
                const int rc = receive(reply, sent);
                if (rc != 0) {
                    m_lastReceive = rc;
                    internal = kInternalReceiveFailed;
                } else if (reply.command != request.command) {
                    internal = kInternalWrongEcho;
                }
            }
        }
        m_lastInternal = internal;
    }
    switch (internal) {
    case kInternalOk:
        m_quality = kLinkQualityMax;
        return kResultOk;
    case kInternalNoPort:
        m_quality = 0;
        return kResultNoPort;
    default: {
        int q = m_quality.load();
        while (q > 0 && !m_quality.compare_exchange_weak(q, q - 1)) {
        }
        return kResultFailed;
    }
    }
}

int SerialLink::send(Frame &request)
{
    WireBuffer wire;
    int n = buildWire(request, wire);
    if (n > 0) {
        emit linkQualityTextChanged(linkQualityText(m_quality.load()));
        if (writeAll(wire.data(), n) != n)
            n = kSendShortWrite;
    }
    if (n < 0) {
        // Do not let a tight retry loop flood a stalled port.
        m_clock->sleepMs(kMaxFrameBytes - kMaxData + std::min<int>(request.length, kMaxData));
        return n;
    }
    return n;
}

// Writes the whole buffer, waiting up to 100 ms for the device to take a
// first byte of each attempt. The number of bytes written, or a negative
// code: -1 error state, -3 write failed, -4 timed out, -5 more written than
// asked.
int SerialLink::writeAll(const std::uint8_t *data, int size)
{
    using SteadyClock = std::chrono::steady_clock;
    if (!m_port->clearErrors())
        return -1;
    const auto start = SteadyClock::now();
    int done = 0;
    for (;;) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start).count();
        const int wait = static_cast<int>(std::max<std::int64_t>(1, kWriteTimeoutMs - elapsed));
        const int n = m_port->writeSome(data + done, size - done, wait);
        if (n < 0) {
            m_port->flush();
            return -3;
        }
        if (n > size - done) {
            m_port->flush();
            return -5;
        }
        done += n;
        if (done == size) {
            m_port->flush();
            return done;
        }
        if (n == 0 && SteadyClock::now() - start > std::chrono::milliseconds(kWriteTimeoutMs)) {
            m_port->flush();
            return -4;
        }
        m_port->flush();
    }
}

int SerialLink::receive(Frame &reply, int sentBytes)
{
    reply = Frame{};
    // Reads `count` more bytes of the reply: what has come, and while bytes
    // are missing, sleeps until all but the last of them are due on the line
    // and then waits for the rest (two wake-ups for it, not one per byte,
    // and no later than the last byte); each look waits up to the byte
    // time-out for a byte. The number read.
    auto readRest = [this](std::uint8_t *out, int count) {
        // What has come already, taken without waiting.
        auto drain = [&](int got) {
            while (got < count && m_port->clearErrors()) {
                const int n = m_port->readSome(out + got, count - got, 0);
                if (n <= 0)
                    break;
                got += std::min(n, count - got);
            }
            return got;
        };
        int got = drain(0);
        while (got < count && m_port->clearErrors()) {
            if (m_byteNs > 0 && count - got > 1)
                std::this_thread::sleep_for(std::chrono::nanoseconds(m_byteNs * (count - got - 1)));
            const int n = m_port->readSome(out + got, count - got, kByteTimeoutMs);
            if (n <= 0)
                break;
            got = drain(got + std::min(n, count - got));
        }
        return got;
    };

    if (!m_port->clearErrors() || m_port->readSome(&reply.start, 1, sentBytes + kByteTimeoutMs) != 1)
        return kRecvNoStart;

    // The control byte, the command and the byte after it (the length byte,
    // or the first data byte of a fixed length): every reply has at least
    // five more bytes, so this never reads past one.
    std::array<std::uint8_t, kMaxData + 6> rest{};
    const int headBytes = readRest(rest.data(), 3);
    if (headBytes < 1)
        return kRecvNoControl;
    reply.control = rest[0];
    if ((reply.control & kReplyBits) != kReplyBits)
        return kRecvBadControl;
    if (headBytes < 2)
        return kRecvNoCommand;
    reply.command = rest[1];
    std::uint16_t crc = crc16Update(crc16Update(kCrcInit, reply.control), reply.command);

    const int fixed = fixedLength(reply.control);
    int dataAt = 2; // index of the first data byte in `rest`
    if (fixed < 0) {
        if (headBytes < 3 || rest[2] > kMaxData)
            return kRecvBadLength;
        reply.length = rest[2];
        crc = crc16Update(crc, reply.length);
        dataAt = 3;
    } else {
        reply.length = static_cast<std::uint8_t>(fixed);
    }

    // The data, the checksum and the end byte.
    const int length = reply.length;
    const int total = dataAt + length + 3;
    int have = headBytes;
    if (have < total)
        have += readRest(rest.data() + have, total - have);
    auto at = [&](int i) { return rest[static_cast<std::size_t>(dataAt + i)]; };
    if (have < dataAt + length)
        return kRecvNoData;
    for (int i = 0; i < length; ++i) {
        reply.data[static_cast<std::size_t>(i)] = at(i);
        crc = crc16Update(crc, at(i));
    }
    if (have < dataAt + length + 1)
        return kRecvNoCrcLow;
    reply.crcLow = at(length);
    if (have < dataAt + length + 2)
        return kRecvNoCrcHigh;
    reply.crcHigh = at(length + 1);
    if (have < total)
        return kRecvNoEnd;
    reply.end = at(length + 2);

    if (reply.start != kStx)
        return kRecvWrongStart;
    if (reply.crcLow != (crc & 0xFF))
        return kRecvWrongCrcLow;
    if (reply.crcHigh != (crc >> 8))
        return kRecvWrongCrcHigh;
    if (reply.end != kEtx)
        return kRecvWrongEnd;
    return 0;
}

} // namespace tamrix::link
