// Fuzz target for the reply side of the printer link: the frame receiver and
// the decoders of every read request (state, version, device name, clock,
// memory, slot parameters, date settings, checksums, settings). The input
// scripts the printer: each request the link sends is answered either by raw
// bytes or by a well-formed frame around bytes of the input, so that the
// decoders see replies that pass the receiver's checks.
#include "fuzzsupport.h"

#include "link/linkclock.h"
#include "link/printercommands.h"
#include "link/seriallink.h"
#include "link/serialport.h"
#include "base/crc16.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>

using namespace tamrix;
using namespace tamrix::link;

namespace {

// Reads the fuzz input from the front; zeros once it is used up.
struct Script {
    const std::uint8_t *data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool done() const { return pos >= size; }
    std::uint8_t next() { return pos < size ? data[pos++] : 0; }
};

Script g_script;

class ScriptedPort final : public SerialPort {
public:
    bool open(const QString &) override { return true; }
    bool isOpen() const override { return true; }
    int configure(int) override { return 0; }
    bool purge() override
    {
        m_pending.clear();
        return true;
    }
    bool clearErrors() override { return true; }
    int writeSome(const std::uint8_t *data, int size, int) override
    {
        if (size >= 3)
            answer(data[2]);
        return size;
    }
    bool flush() override { return true; }
    bool readByte(std::uint8_t &byte, int) override
    {
        if (m_pending.empty())
            return false;
        byte = m_pending.front();
        m_pending.pop_front();
        return true;
    }
    int close() override { return 0; }
    QString errorString() const override { return {}; }

private:
    // The reply to a request with command `command`.
    void answer(std::uint8_t command)
    {
        if (g_script.done())
            return;
        const std::uint8_t mode = g_script.next();
        if (mode & 0x01) { // raw bytes
            const int n = g_script.next() % 40;
            for (int i = 0; i < n; ++i)
                m_pending.push_back(g_script.next());
            return;
        }
        const std::uint8_t control = static_cast<std::uint8_t>((mode & kLengthModeMask) | kReplyBits);
        const std::uint8_t echo = (mode & 0x02) ? g_script.next() : command;
        std::vector<std::uint8_t> body{control, echo};
        int length = fixedLength(control);
        if (length < 0) {
            length = g_script.next() % (kMaxData + 1);
            body.push_back(static_cast<std::uint8_t>(length));
        }
        for (int i = 0; i < length; ++i)
            body.push_back(g_script.next());
        const std::uint16_t crc = crc16(body);
        m_pending.push_back(kStx);
        m_pending.insert(m_pending.end(), body.begin(), body.end());
        m_pending.push_back(static_cast<std::uint8_t>(crc & 0xFF));
        m_pending.push_back(static_cast<std::uint8_t>(crc >> 8));
        m_pending.push_back(kEtx);
    }

    std::deque<std::uint8_t> m_pending;
};

class CountingClock final : public LinkClock {
public:
    std::int64_t elapsedMs() const override { return m_now; }
    void sleepMs(int ms) override { m_now += ms; }

private:
    std::int64_t m_now = 0;
};

void checkResult(int rc)
{
    if (rc != kResultOk && rc != kResultFailed && rc != kResultBusy)
        std::abort();
}

// One read request chosen by `op`; its decoded values must stay in the
// ranges the callers rely on.
void readOnce(PrinterCommands &commands, std::uint8_t op)
{
    const int slot = (op >> 4) & 7;
    switch (op % 16) {
    case 0: {
        int state = -1, busy = -1, third = -1;
        checkResult(commands.readState(&state, &busy, &third));
        break;
    }
    case 1: {
        QByteArray text;
        int volts = 0, second = 0;
        checkResult(commands.readVersion(&text, &volts, &second));
        (void)isControllerVersion(text);
        break;
    }
    case 2: {
        DeviceInfo info;
        checkResult(commands.readDeviceName(&info));
        break;
    }
    case 3: {
        PrinterClock clock;
        checkResult(commands.readClock(&clock));
        break;
    }
    case 4: {
        QByteArray bytes;
        const int rc = commands.readMemory(static_cast<std::uint16_t>(op * 97), 1 + op % 23, &bytes);
        checkResult(rc);
        if (rc == kResultOk && bytes.size() != 1 + op % 23)
            std::abort();
        break;
    }
    case 5: {
        SlotParameters p;
        checkResult(commands.readParameters(slot, &p));
        break;
    }
    case 6: {
        SlotDateSettings d;
        checkResult(commands.readDateSettings(slot, &d));
        break;
    }
    case 7: {
        std::uint16_t a = 0, b = 0, c = 0;
        checkResult(commands.readParameterChecksum(slot, &a));
        checkResult(commands.readRasterChecksum(slot, &b));
        checkResult(commands.readDigitStripChecksum(slot, &c));
        break;
    }
    case 8: {
        QByteArray bytes;
        checkResult(commands.readRasterBytes(slot, op, &bytes));
        break;
    }
    case 9: {
        std::array<std::uint8_t, 4> inputs{};
        checkResult(commands.readInputs(&inputs));
        int speed = 0;
        checkResult(commands.readActualSpeed(&speed));
        break;
    }
    case 10: {
        int quality = 0, panel = 0;
        checkResult(commands.readPrintQuality(&quality, &panel));
        int direction = 0;
        checkResult(commands.readPrintDirection(&direction));
        break;
    }
    case 11: {
        int source = 0, speed = 0;
        checkResult(commands.readSpeedSetting(&source, &speed));
        break;
    }
    case 12: {
        int mode = 0, filter = 0, delay = 0;
        checkResult(commands.readInfeedSetting(&mode, &filter));
        checkResult(commands.readBeltDelay(&delay));
        break;
    }
    case 13: {
        int busy = 0, d1 = 0, d2 = 0;
        checkResult(commands.readStatusDiagnostics(&busy, &d1, &d2));
        break;
    }
    case 14: {
        QByteArray bytes;
        checkResult(commands.readMemoryExchanged(static_cast<std::uint16_t>(op << 8), 23, &bytes));
        break;
    }
    default:
        checkResult(commands.setState(PrinterState(op & 7)));
        break;
    }
}

QByteArray frame(std::uint8_t mode, std::initializer_list<std::uint8_t> tail)
{
    QByteArray bytes(1, char(mode));
    for (std::uint8_t b : tail)
        bytes.append(char(b));
    return bytes;
}

void writeCorpus(const QDir &dir)
{
    // op, then the reply script: mode 0xC0 (explicit length) + length + data.
    fuzzsupport::writeSeed(dir, QStringLiteral("state"), frame(0, {0xC0, 5, 0, 0, 0, 3, 0}));
    fuzzsupport::writeSeed(dir, QStringLiteral("version"),
                           frame(1, {0xC0, 12, 'D', 'r', 'a', 'v', 'a', ' ', '2', '4', '.', '0', '7', 0}));
    fuzzsupport::writeSeed(dir, QStringLiteral("device"),
                           frame(2, {0xC0, 9, 'T', 'a', 'm', 'r', 'i', 'x', 0, 1, 2}));
    fuzzsupport::writeSeed(dir, QStringLiteral("clock"), frame(3, {0xC0, 7, 12, 30, 5, 24, 6, 2, 13}));
    fuzzsupport::writeSeed(dir, QStringLiteral("raw"), frame(0, {0x01, 6, 0x02, 0x21, 0x01, 0, 0, 0x03}));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const auto dir = fuzzsupport::corpusFolder())
        writeCorpus(*dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static CountingClock clock;
    static SerialLink serial([] { return PortCatalogue(); }, [] { return std::make_unique<ScriptedPort>(); },
                             &clock);
    static const bool opened = serial.openDevice(QStringLiteral("/dev/scripted"));
    if (!opened)
        std::abort();
    PrinterCommands commands(serial, &clock);

    // First byte: the request; then the printer's answers. A second round
    // runs on whatever is left so that sequences are reached too.
    g_script = Script{data + 1, size - 1, 0};
    readOnce(commands, data[0]);
    while (!g_script.done())
        readOnce(commands, g_script.next());
    return 0;
}
