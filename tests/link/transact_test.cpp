// The frame on the wire and the transaction against a fake printer end.
#include "fakepeer.h"

#include "link/frame.h"
#include "link/seriallink.h"
#include "link/serialport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

using namespace tamrix::link;
using linktest::FakeClock;
using linktest::FakePeer;
using linktest::replyFrame;

namespace {

// buildWire returns the byte count or a negative code. A refused frame becomes an empty array,
// which compares unequal to any expected byte string.
QByteArray wireOf(Frame f)
{
    WireBuffer out{};
    const int n = buildWire(f, out);
    return n < 0 ? QByteArray() : QByteArray(reinterpret_cast<const char *>(out.data()), n);
}

// Members are constructed in declaration order, so peer already exists when the link's catalogue
// lambda captures this and reads its device path. The FakeClock lets tests count the link's
// pauses, and port 1 is the only catalogue entry.
struct LinkOnPeer {
    FakePeer peer;
    FakeClock clock;
    SerialLink link;
    explicit LinkOnPeer(FakePeer::Handler handler = {})
        : peer(std::move(handler))
        , link([this] { return linktest::singlePort(peer.devicePath()); }, {}, &clock)
    {
        EXPECT_TRUE(link.openPort(1));
        EXPECT_EQ(link.configurePort(kBaudRate), 0);
    }
};

} // namespace

TEST(Frame, WireBytesOfVersionAndStatusRequests)
{
    // The exact wire bytes of two requests, one without data and one with two data bytes.
    EXPECT_EQ(wireOf(Frame::request(kCmdVersion)).toHex(' '), "02 d1 02 00 5a f8 03");
    EXPECT_EQ(wireOf(Frame::request(kCmdState, {0, 0})).toHex(' '), "02 d1 01 02 00 00 6b 94 03");
}

// Twenty-three data bytes give 30 wire bytes. That is the 7 bytes of a data-less frame plus 23,
// with the length byte at index 3 and the end byte last.
TEST(Frame, LengthAndControlChecks)
{
    Frame full = Frame::request(kCmdWriteMemory);
    for (int i = 0; i < 23; ++i)
        full.append(static_cast<std::uint8_t>(i));
    const QByteArray wire = wireOf(full);
    ASSERT_EQ(wire.size(), 30);
    EXPECT_EQ(wire.at(3), 23); // the length byte follows the command
    EXPECT_EQ(wire.at(29), 3);

    WireBuffer out{};
    Frame tooLong = full;
    // A length of 24 is refused by buildWire, and so is a control byte without the bit this check
    // requires. Both give their own negative codes.
    tooLong.length = 24;
    EXPECT_EQ(buildWire(tooLong, out), kSendBadLength);
    Frame noPcBit = Frame::request(kCmdVersion);
    noPcBit.control = 0xC1;
    EXPECT_EQ(buildWire(noPcBit, out), kSendBadControl);
}

TEST(transact, SuccessDecodesReplyAndSetsQuality)
{
    // The reply holds 13 bytes including the trailing NUL, which lets the data be read as a C
    // string. A single success sets quality 30, and the peer must have seen exactly one request.
    LinkOnPeer t([](const QByteArray &) { return replyFrame(kCmdVersion, QByteArray("Drava 24-2.0\0", 13)); });
    Frame req = Frame::request(kCmdVersion);
    Frame rep;
    EXPECT_EQ(t.link.transact(req, rep), kResultOk) << t.link.lastSendCode() << " " << t.link.lastReceiveCode();
    EXPECT_EQ(t.link.linkQuality(), 30);
    EXPECT_EQ(rep.length, 13);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(rep.data.data())), "Drava 24-2.0");
    ASSERT_EQ(t.peer.requests().size(), 1);
    EXPECT_EQ(t.peer.requests().first().toHex(' '), "02 d1 02 00 5a f8 03");
}

TEST(transact, FixedLengthModeReplyCarriesFourBytes)
{
    // Length mode 10: four data bytes and no length byte.
    LinkOnPeer t([](const QByteArray &) { return replyFrame(kCmdState, QByteArray("\x04\x11\x22\x33", 4), 0xA1); });
    Frame req = Frame::request(kCmdState, {0, 0});
    Frame rep;
    ASSERT_EQ(t.link.transact(req, rep), kResultOk);
    EXPECT_EQ(rep.length, 4);
    EXPECT_EQ(rep.data[3], 0x33);
}

TEST(transact, RefusedRequestWritesNothingAndWaits)
{
    LinkOnPeer t;
    Frame req = Frame::request(kCmdWriteMemory);
    req.length = 24;
    Frame rep;
    // The refusal happens before writing. The link pauses once on the fake clock, and the real 50
    // ms sleep gives any stray bytes time to reach the peer before bytesReceived is checked.
    const int sleepsBefore = t.clock.m_sleeps.load();
    EXPECT_EQ(t.link.transact(req, rep), kResultFailed);
    EXPECT_EQ(t.link.lastInternalCode(), kInternalSendFailed);
    EXPECT_EQ(t.link.lastSendCode(), kSendBadLength);
    EXPECT_EQ(t.clock.m_sleeps.load(), sleepsBefore + 1); // the pause after a failed send
    QThread::msleep(50);
    EXPECT_EQ(t.peer.bytesReceived(), 0);
}

// Each failed check of the reception, provoked by a peer that answers with
// broken bytes. The start byte is tested last, after the CRC was read.
TEST(transact, ReceiveErrorCodes)
{
    // The good reply has 9 bytes: start, control, command, length, two data bytes, CRC low, CRC
    // high and end. The truncations and single-byte changes below are cut along these positions.
    const QByteArray good = replyFrame(kCmdVersion, QByteArray("AB", 2));
    auto with = [&](int index, char value) {
        QByteArray b = good;
        b[index] = value;
        return b;
    };
    // Only the start byte changes, so the CRC still matches. This shows the start check runs after
    // the CRC and gives its own code.
    QByteArray wrongStartGoodCrc = good;
    wrongStartGoodCrc[0] = 0x7E;
    // Twenty-four data bytes is one more than the length byte allows, so the reply is refused as a
    // bad length.
    QByteArray length24 = replyFrame(kCmdVersion, QByteArray(24, 'x'));

    const struct {
        const char *name;
        QByteArray reply;
        int code;
    } cases[] = {
        {"nothing", {}, kRecvNoStart},
        {"start only", good.left(1), kRecvNoControl},
        {"control without 0x20", with(1, '\xD1'), kRecvBadControl},
        {"control without address", with(1, '\xE0'), kRecvBadControl},
        {"no command", good.left(2), kRecvNoCommand},
        {"no length", good.left(3), kRecvBadLength},
        {"length 24", length24, kRecvBadLength},
        {"data stops short", good.left(5), kRecvNoData},
        {"no CRC low", good.left(6), kRecvNoCrcLow},
        {"no CRC high", good.left(7), kRecvNoCrcHigh},
        {"no end", good.left(8), kRecvNoEnd},
        {"wrong start, CRC right", wrongStartGoodCrc, kRecvWrongStart},
        {"bytes before the frame", QByteArray("\x55") + good, kRecvBadControl},
        {"CRC low wrong", with(6, static_cast<char>(good.at(6) ^ 1)), kRecvWrongCrcLow},
        {"CRC high wrong", with(7, static_cast<char>(good.at(7) ^ 1)), kRecvWrongCrcHigh},
        {"end wrong", with(8, '\x04'), kRecvWrongEnd},
    };
    // One link serves all cases. Only the peer's reply changes, so each case also shows that an
    // earlier failure does not spoil the next reception.
    LinkOnPeer t;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray reply = c.reply;
        t.peer.setHandler([reply](const QByteArray &) { return reply; });
        Frame req = Frame::request(kCmdVersion);
        Frame rep;
        EXPECT_EQ(t.link.transact(req, rep), kResultFailed);
        EXPECT_EQ(t.link.lastInternalCode(), kInternalReceiveFailed);
        EXPECT_EQ(t.link.lastReceiveCode(), c.code);
    }
}

TEST(transact, LengthByte24FailsBeforeAnyDataIsRead)
{
    // Only the frame head arrives: the refusal must not wait for data bytes.
    LinkOnPeer t([](const QByteArray &) { return QByteArray("\x02\xE1\x02\x18", 4); });
    Frame req = Frame::request(kCmdVersion);
    Frame rep;
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(t.link.transact(req, rep), kResultFailed);
    EXPECT_EQ(t.link.lastReceiveCode(), kRecvBadLength);
    EXPECT_LT(timer.elapsed(), 90);
}

// A wrong echo takes one off the quality per failure (30, 29, 28), and the next success restores
// 30. Each label is the quality before the transaction: 30 gives 100%, 29 gives 96% and 28 gives
// 93%.
TEST(transact, WrongEchoLowersQualityAndNextSuccessRestoresIt)
{
    LinkOnPeer t([](const QByteArray &) { return replyFrame(kCmdState, QByteArray(5, '\0')); });
    Frame req = Frame::request(kCmdState, {0, 0});
    Frame rep;
    ASSERT_EQ(t.link.transact(req, rep), kResultOk);
    ASSERT_EQ(t.link.linkQuality(), 30);

    QSignalSpy label(&t.link, &SerialLink::linkQualityTextChanged);
    Frame version = Frame::request(kCmdVersion); // answered with command 01
    EXPECT_EQ(t.link.transact(version, rep), kResultFailed);
    EXPECT_EQ(t.link.lastInternalCode(), kInternalWrongEcho);
    EXPECT_EQ(t.link.linkQuality(), 29);
    EXPECT_EQ(t.link.transact(version, rep), kResultFailed);
    EXPECT_EQ(t.link.linkQuality(), 28);
    // The label is written before the outcome: the first success after the
    // failures still shows the old value.
    EXPECT_EQ(t.link.transact(req, rep), kResultOk);
    EXPECT_EQ(t.link.linkQuality(), 30);
    ASSERT_EQ(label.count(), 3);
    EXPECT_EQ(label.at(0).at(0).toString(), "100%");
    EXPECT_EQ(label.at(1).at(0).toString(), "96%");
    EXPECT_EQ(label.at(2).at(0).toString(), "93%");
}

TEST(transact, NoPortGivesTwoAndQualityZero)
{
    // After closePort returns 0 the port number is −1. A transaction then returns kResultNoPort,
    // drops the quality to 0 and sends nothing, which the cleared peer confirms.
    LinkOnPeer t([](const QByteArray &) { return replyFrame(kCmdState, QByteArray(5, '\0')); });
    Frame req = Frame::request(kCmdState, {0, 0});
    Frame rep;
    ASSERT_EQ(t.link.transact(req, rep), kResultOk);
    EXPECT_EQ(t.link.openPortNumber(), 1);
    EXPECT_EQ(t.link.closePort(), 0);
    EXPECT_EQ(t.link.openPortNumber(), -1);
    t.peer.clear();
    EXPECT_EQ(t.link.transact(req, rep), kResultNoPort);
    EXPECT_EQ(t.link.lastInternalCode(), kInternalNoPort);
    EXPECT_EQ(t.link.linkQuality(), 0);
    EXPECT_EQ(t.peer.bytesReceived(), 0);
}

TEST(transact, QualityNeverBelowZero)
{
    // A fresh link starts at quality 0, and a failure leaves it at 0 instead of going negative.
    LinkOnPeer t([](const QByteArray &) { return replyFrame(kCmdVersion, {}); });
    Frame req = Frame::request(kCmdState, {0, 0});
    Frame rep;
    EXPECT_EQ(t.link.linkQuality(), 0);
    EXPECT_EQ(t.link.transact(req, rep), kResultFailed);
    EXPECT_EQ(t.link.linkQuality(), 0);
}

TEST(transact, linkQualityText)
{
    // The percentage is quality × 100 / 30 with the fraction dropped: 29 gives 96.67, shown as
    // 96%, and 1 gives 3.33, shown as 3%.
    EXPECT_EQ(SerialLink::linkQualityText(30), "100%");
    EXPECT_EQ(SerialLink::linkQualityText(29), "96%");
    EXPECT_EQ(SerialLink::linkQualityText(1), "3%");
    EXPECT_EQ(SerialLink::linkQualityText(0), "0%");
}

namespace {

// The system's port, counting the reads the link asks of it.
class CountingPort final : public SerialPort {
public:
    // Forwards every call to the system serial port, counting only readByte and readSome. The
    // counter belongs to the test and must outlive the port.
    explicit CountingPort(std::atomic<int> &reads)
        : m_reads(reads)
    {
    }
    bool open(const QString &path) override { return m_port->open(path); }
    bool isOpen() const override { return m_port->isOpen(); }
    int configure(int baud) override { return m_port->configure(baud); }
    bool purge() override { return m_port->purge(); }
    bool clearErrors() override { return m_port->clearErrors(); }
    int writeSome(const std::uint8_t *data, int size, int ms) override { return m_port->writeSome(data, size, ms); }
    bool flush() override { return m_port->flush(); }
    bool readByte(std::uint8_t &byte, int ms) override
    {
        ++m_reads;
        return m_port->readByte(byte, ms);
    }
    int readSome(std::uint8_t *data, int size, int ms) override
    {
        ++m_reads;
        return m_port->readSome(data, size, ms);
    }
    int close() override { return m_port->close(); }
    QString errorString() const override { return m_port->errorString(); }

private:
    // This is built by the in-class initialiser, before the constructor body. Each CountingPort
    // therefore wraps its own system port.
    std::unique_ptr<SerialPort> m_port = createSystemSerialPort();
    std::atomic<int> &m_reads;
};

} // namespace

// A reply that has come whole is taken in a few reads (start, head, length,
// the rest), not one read per byte: the idle poll's cost on the processor.
TEST(transact, AReplyThatHasComeIsReadInBulk)
{
    // The peer answers every request with 23 data bytes, so each reply is 30 bytes on the wire.
    std::atomic<int> reads{0};
    FakePeer peer([](const QByteArray &) { return replyFrame(kCmdReadMemory, QByteArray(23, '\x5A')); });
    FakeClock clock;
    SerialLink link([&] { return linktest::singlePort(peer.devicePath()); },
                    [&] { return std::make_unique<CountingPort>(reads); }, &clock);
    ASSERT_TRUE(link.openPort(1));
    ASSERT_EQ(link.configurePort(kBaudRate), 0);
    Frame req = Frame::request(kCmdReadMemory, {0x80, 0x20, 23});
    Frame rep;
    // Let the whole reply be there before the link looks (the peer answers
    // at once; a reply split by the terminal costs a read more).
    int best = 1000;
    // The best of five runs is kept, because the terminal may split a reply and cost one extra
    // read. At most 6 reads for 30 bytes shows the reply is not read byte by byte.
    for (int i = 0; i < 5; ++i) {
        reads = 0;
        ASSERT_EQ(link.transact(req, rep), kResultOk) << link.lastReceiveCode();
        best = std::min(best, reads.load());
    }
    EXPECT_EQ(rep.length, 23);
    EXPECT_EQ(rep.data[22], 0x5A);
    EXPECT_LE(best, 6) << "30 reply bytes";
}

// A second link cannot open a device another link holds, and it can once that link closes.
// Out-of-range numbers such as 0 or 257 are refused, leaving the already open port open.
TEST(SerialPortPosix, SecondOpenOfTheSameDeviceIsRefused)
{
    FakePeer peer;
    SerialLink a([&] { return linktest::singlePort(peer.devicePath()); });
    SerialLink b([&] { return linktest::singlePort(peer.devicePath()); });
    ASSERT_TRUE(a.openPort(1));
    EXPECT_FALSE(b.openPort(1));
    a.closePort();
    EXPECT_TRUE(b.openPort(1));
    // Numbers outside 1..256 are refused without touching the open port.
    EXPECT_FALSE(b.openPort(0));
    EXPECT_FALSE(b.openPort(257));
    EXPECT_TRUE(b.isOpen());
}
