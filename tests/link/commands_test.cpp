// The command set: request bytes, both reply formats, the decoders and the
// wait for an idle printer, against a scripted printer end.
#include "fakepeer.h"

#include "link/printercommands.h"

#include <QMap>
#include <gtest/gtest.h>

#include <mutex>

using namespace tamrix::link;
using linktest::FakeClock;
using linktest::FakePeer;
using linktest::replyFrame;

namespace {

// Builds a QByteArray from int values, each truncated to one byte through char, so scripted
// replies can be written as brace lists such as {0, 0x11, 0x22, state, busy}.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(static_cast<char>(v));
    return b;
}

// A small printer: a state reply in the newer format, a memory of its own
// for read and write memory, a version text; every other request is
// answered with an empty reply.
struct ScriptedPrinter {
    // Guards every field below; answer runs on the peer's side while the test thread swaps the
    // reply, so setStateReply takes the same lock.
    std::mutex mutex;
    int state = 3;
    int busyReplies = 0; // this many state replies report a busy flash
    QByteArray version = QByteArray("Drava 24-2.0", 12);
    QByteArray stateReply; // replaces the state reply when set
    int shortReads = 0;    // memory replies carry this many bytes fewer than asked for
    // The printer's memory by address; an address never written reads back as 0 through
    // memory.value.
    QMap<int, std::uint8_t> memory;

    QByteArray answer(const QByteArray &req)
    {
        std::lock_guard lock(mutex);
        // A request carries the command code at offset 2, the data length at offset 3 and the data
        // from offset 4; mid takes exactly that many data bytes.
        const auto cmd = static_cast<std::uint8_t>(req[2]);
        const QByteArray data = req.mid(4, static_cast<std::uint8_t>(req[3]));
        switch (cmd) {
        case kCmdState: {
            // A preset reply wins over the scripted one and is returned unchanged on every state
            // request, so a test can feed any format or even a reply with the wrong command code.
            if (!stateReply.isEmpty())
                return stateReply;
            // Each reply while busyReplies is positive reports busy and uses up one count: with
            // busyReplies 51 the first 51 replies are busy and the 52nd is idle.
            const int busy = busyReplies > 0 ? 1 : 0;
            if (busyReplies > 0)
                --busyReplies;
            // The newer five-byte format: flags byte, the two diagnostic bytes, the state and the
            // busy flag.
            return replyFrame(cmd, bytes({0, 0x11, 0x22, state, busy}));
        }
        case kCmdVersion:
            // The version text goes out with its terminating NUL.
            return replyFrame(cmd, version + '\0');
        case kCmdReadMemory: {
            // The address is little-endian: data bytes 11 20 give 0x2011.
            const int addr = static_cast<std::uint8_t>(data[0]) | static_cast<std::uint8_t>(data[1]) << 8;
            QByteArray out;
            // The count is data[2]; shortReads lowers it, so a request for 4 with shortReads 1
            // gets 3 bytes, and a shortReads at or above the count gets none.
            for (int i = 0; i < static_cast<std::uint8_t>(data[2]) - shortReads; ++i)
                out.append(static_cast<char>(memory.value(addr + i, 0)));
            return replyFrame(cmd, out);
        }
        case kCmdWriteMemory: {
            const int addr = static_cast<std::uint8_t>(data[0]) | static_cast<std::uint8_t>(data[1]) << 8;
            // Bytes from data[2] on are stored from addr upward, so the request "11 20 01" sets
            // address 0x2011 to 1.
            for (int i = 2; i < data.size(); ++i)
                memory[addr + i - 2] = static_cast<std::uint8_t>(data[i]);
            return replyFrame(cmd, {});
        }
        default:
            // Any other command gets an empty reply carrying its own code.
            return replyFrame(cmd, {});
        }
    }
};

// Wires PrinterCommands to the scripted printer through a SerialLink over the fake peer. Members
// are built in declaration order, so printer exists before the peer's handler can call it, and
// clock before the link that is given its address.
struct CommandsOnPeer {
    ScriptedPrinter printer;
    FakePeer peer;
    FakeClock clock;
    SerialLink link;
    PrinterCommands commands;
    CommandsOnPeer()
        : peer([this](const QByteArray &r) { return printer.answer(r); })
        , link([this] { return linktest::singlePort(peer.devicePath()); }, {}, &clock)
        , commands(link)
    {
        // Opens port 1 of the one-port catalogue and sets the baud rate; EXPECT rather than ASSERT
        // because a constructor cannot return early.
        EXPECT_TRUE(link.openPort(1));
        EXPECT_EQ(link.configurePort(kBaudRate), 0);
    }
    // The requests with the given command code, as hex.
    QStringList requests(std::uint8_t cmd) const
    {
        QStringList out;
        // Keeps only requests whose byte 2 equals cmd and turns their data part into
        // space-separated hex such as "03 00", the form the tests compare against.
        for (const QByteArray &r : peer.requests())
            if (static_cast<std::uint8_t>(r[2]) == cmd)
                out << QString::fromLatin1(r.mid(4, static_cast<std::uint8_t>(r[3])).toHex(' '));
        return out;
    }
    void setStateReply(const QByteArray &reply)
    {
        // answer reads stateReply under this mutex, so the reply is swapped without racing the
        // peer.
        std::lock_guard lock(printer.mutex);
        printer.stateReply = reply;
    }
};

} // namespace

// Version texts decode into a supply voltage and a second number; every text that does not match
// the expected form (two decimals as in "2.05", a V or T01.00 form, another name, the empty text)
// gives 24 and 0.
TEST(VersionText, Decoding)
{
    const struct {
        const char *text;
        int first, second;
    } cases[] = {
        {"Drava 24-2.0", 24, 20},
        {"Drava V01.00", 24, 0},
        {"Drava V01.00 extra", 24, 0},
        {"Drava 24-2.05", 24, 0},
        {"Drava++ 36-1.5", 36, 15},
        {"Drava++ T12-3.4", 12, 34},
        {"Drava++ V01.00", 24, 0},
        {"Drava++ T01.00", 24, 0},
        {"Tuma 12-3.4", 24, 0},
        {"", 24, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The second number keeps both digits: "2.0" gives 20, "1.5" gives 15; in "T12-3.4" the
        // voltage is 12 despite the T.
        const VersionNumbers v = decodeVersionText(c.text);
        EXPECT_EQ(v.supplyVoltage, c.first);
        EXPECT_EQ(v.second, c.second);
    }
    // The name followed by a space or by "++" counts as a controller; a different suffix or the
    // bare name does not.
    EXPECT_TRUE(isControllerVersion("Drava 24-2.0"));
    EXPECT_TRUE(isControllerVersion("Drava++T01"));
    EXPECT_FALSE(isControllerVersion("DravaX 24-2.0"));
    EXPECT_FALSE(isControllerVersion("Drava"));
}

TEST(DeviceName, Decoding)
{
    auto decode = [](const QByteArray &bytes) {
        // The decoder takes a byte span, so the QByteArray is viewed as unsigned bytes in place.
        return decodeDeviceName(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                                              static_cast<std::size_t>(bytes.size())));
    };
    const struct {
        QByteArray bytes;
        int type, generation, maxDay;
    } cases[] = {
        {QByteArray("T50KAL2\0", 8), 5, 1, 28}, // "KAL2" before "KAL"
        {QByteArray("T52KAL\0", 7), 4, 2, 28},
        {QByteArray("T22TIVE VEL1\0", 13), 3, 2, 28}, // "TIVE" first
        {QByteArray("T33Tuma ZET\0", 12), 0, 2, 28},
        {QByteArray("T11 plain\0", 10), 4, 1, 28},            // no code: 4
        {QByteArray("TXAKAL2\0\x10\x07\x03", 11), 7, 3, 125}, // newer firmware: bytes after the NUL
        {QByteArray("TXAKAL2\0\x0F\x02\x04", 11), 2, 4, 28},
        {QByteArray("TXA\0\x10", 5), 0, 0, 125}, // missing bytes read 0
        {QByteArray("AB", 2), 0, 0, 28},         // no NUL at all
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex(' ').toStdString());
        const DeviceInfo d = decode(c.bytes);
        EXPECT_EQ(d.deviceType, c.type);
        EXPECT_EQ(d.generation, c.generation);
        EXPECT_EQ(d.maxDayOffset, c.maxDay);
    }
    // The text field stops at the first NUL; the bytes after it are not part of the name.
    EXPECT_EQ(decode(QByteArray("T50KAL2\0xyz", 11)).text, "T50KAL2");
}

TEST(SlotLayout, AddressesAndParameters)
{
    // Slot 0 starts at 0x2080 and slot 7 at 0xE337; an index outside 0..7, such as 9 or -1, falls
    // back to the slot 0 address.
    EXPECT_EQ(slotAddress(0), 0x2080);
    EXPECT_EQ(slotAddress(7), 0xE337);
    EXPECT_EQ(slotAddress(9), 0x2080);
    EXPECT_EQ(slotAddress(-1), 0x2080);

    const SlotParameters p{2, 480, 0, 60, 120, 1};
    const auto bytes = encodeSlotParameters(p);
    // Eleven bytes; with orientation 0 instead of 1 the seventh byte reads 00, as the write in
    // SlotAccessors shows.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(bytes.data()), 11).toHex(' '), "04 74 01 e9 00 00 01 00 00 78 02");
    // Decoding the encoded bytes gives the same fields back.
    const SlotParameters back = decodeSlotParameters(bytes);
    EXPECT_EQ(back.length, 480);
    EXPECT_EQ(back.trail, 60);
    EXPECT_EQ(back.copies, 2);
    EXPECT_EQ(back.gap, 120);
    EXPECT_EQ(back.orientation, 1);
}

TEST(Speed, Conversions)
{
    // A period of 420 is speed 201, speed 100 is period 847, and period 0 gives 0xFFFF.
    EXPECT_EQ(speedFromPeriod(420), 201);
    EXPECT_EQ(speedFromPeriod(0), 0xFFFF);
    EXPECT_EQ(periodFromSpeed(100), 847);
    EXPECT_EQ(periodFromSpeed(0), 65535); // 0 counts as 1; capped
    EXPECT_EQ(periodFromSpeed(1), 65535);
}

// Runs the newer format, the older format in length mode 10, an explicit short length, and finally
// a reply with the wrong command code.
TEST(Commands, ReadStateBothFormats)
{
    CommandsOnPeer t;
    int state = -1, busy = -1, third = -1;
    // The scripted reply {0, 0x11, 0x22, 3, 0} yields state 3, not busy, and a cache holding flags
    // 3 and both diagnostic bytes.
    ASSERT_EQ(t.commands.readState(&state, &busy, &third), kResultOk);
    EXPECT_EQ(state, 3);
    EXPECT_EQ(busy, 0);
    EXPECT_EQ(third, 0);
    EXPECT_EQ(t.commands.statusCache().flags, 3);
    EXPECT_EQ(t.commands.statusCache().diagnostic1, 0x11);
    EXPECT_EQ(t.commands.statusCache().diagnostic2, 0x22);

    // The flags of the cache travel with the next request.
    ASSERT_EQ(t.commands.readState(), kResultOk);
    // The request data is the cached flags 03 followed by 00.
    EXPECT_EQ(t.requests(kCmdState).last(), "03 00");

    // Older format: four data bytes in length mode 10.
    t.setStateReply(replyFrame(kCmdState, QByteArray("\x06\x33\x44\x00", 4), 0xA1));
    // 06 33 44 00 in the older format decodes to state 5, busy 1 and flags 6.
    ASSERT_EQ(t.commands.readState(&state, &busy), kResultOk);
    EXPECT_EQ(state, 5);
    EXPECT_EQ(busy, 1);
    EXPECT_EQ(t.commands.statusCache().flags, 6);
    t.setStateReply(replyFrame(kCmdState, QByteArray("\x00\x00\x00\x00", 4), 0xA1));
    ASSERT_EQ(t.commands.readState(&state, &busy), kResultOk);
    // An all-zero older reply gives state 4, not 0.
    EXPECT_EQ(state, 4);
    EXPECT_EQ(busy, 0);

    // An explicit length below 5 is also the older format.
    t.setStateReply(replyFrame(kCmdState, QByteArray("\x04\x00\x00\x09", 4)));
    // Four data bytes with an explicit length are read as the older format too, here giving state
    // 5.
    ASSERT_EQ(t.commands.readState(&state), kResultOk);
    EXPECT_EQ(state, 5);

    // A failed read clears state and flags in the cache, not the output.
    t.setStateReply(replyFrame(kCmdVersion, {}));
    state = 77;
    EXPECT_EQ(t.commands.readState(&state), kResultFailed);
    EXPECT_EQ(state, 77);
    EXPECT_EQ(t.commands.statusCache().state, 0);
    EXPECT_EQ(t.commands.statusCache().flags, 0);
}

TEST(Commands, SetStateSwitchesThePcFlag)
{
    CommandsOnPeer t;
    // These flags 0x0F are what the idle wait caches before setState builds its request.
    t.setStateReply(replyFrame(kCmdState, bytes({0x0F, 0, 0, 0x0F, 0})));
    ASSERT_EQ(t.commands.setState(PrinterState::Printing), kResultOk);
    // The idle wait read the flags 0x0F first; state 4 clears bit 2.
    EXPECT_EQ(t.requests(kCmdState).last(), "0b 04");
    t.setStateReply(replyFrame(kCmdState, bytes({0x00, 0, 0, 0x00, 0})));
    ASSERT_EQ(t.commands.setState(PrinterState::Pc), kResultOk);
    // For Pc the flags 0x00 get bit 2 set, giving 04, followed by the state byte 05.
    EXPECT_EQ(t.requests(kCmdState).last(), "04 05");
    EXPECT_EQ(t.commands.statusCache().flags, 0); // from the reply
}

TEST(Commands, BusyPrinterGets150AndNothingIsWritten)
{
    CommandsOnPeer t;
    // More busy replies than the idle wait will read, so it gives up with kResultBusy.
    t.printer.busyReplies = 1000;
    const std::uint8_t byte = 1;
    EXPECT_EQ(t.commands.writeMemory(0x2011, {&byte, 1}), kResultBusy);
    // The idle wait reads the state 52 times before giving up.
    EXPECT_EQ(t.requests(kCmdState).size(), 52);
    EXPECT_TRUE(t.requests(kCmdWriteMemory).isEmpty());

    // A printer that gets idle at the 52nd read is written to.
    t.peer.clear();
    t.printer.busyReplies = 51;
    EXPECT_EQ(t.commands.writeMemory(0x2011, {&byte, 1}), kResultOk);
    // Idle on the last allowed read still lets the write through, after exactly 52 state reads.
    EXPECT_EQ(t.requests(kCmdState).size(), 52);
    // The write carries the little-endian address 11 20 and the single byte.
    EXPECT_EQ(t.requests(kCmdWriteMemory), QStringList{"11 20 01"});
}

TEST(Commands, CountLimitsReturnTheLimitWithoutSending)
{
    CommandsOnPeer t;
    // Twenty-two zero bytes, one more than a single write may carry.
    const std::array<std::uint8_t, 22> bytes{};
    // Asking for 24 bytes returns 23, the read limit, and writing 22 returns 21, the write limit;
    // neither request reaches the peer.
    EXPECT_EQ(t.commands.readMemory(0x2000, 24), 23);
    EXPECT_EQ(t.commands.writeMemory(0x2000, bytes), 21);
    EXPECT_TRUE(t.peer.requests().isEmpty());
    // Exactly 21 bytes, the limit itself, go out in one request.
    EXPECT_EQ(t.commands.writeMemory(0x2000, std::span(bytes).first(21)), kResultOk);
    EXPECT_EQ(t.requests(kCmdWriteMemory).size(), 1);
}

TEST(Commands, MemoryReplyShorterThanAskedIsAnError)
{
    CommandsOnPeer t;
    t.printer.memory[0x2000] = 0x55;
    t.printer.shortReads = 1;
    QByteArray out("untouched");
    // The reply holds 3 of the 4 bytes asked for; the call fails and leaves out as it was.
    EXPECT_EQ(t.commands.readMemory(0x2000, 4, &out), kResultFailed);
    EXPECT_EQ(out, "untouched");
    // The exchanged read and the raster checksum read go through the same length check and fail as
    // well.
    EXPECT_EQ(t.commands.readMemoryExchanged(0x2000, 4, &out), kResultFailed);
    std::uint16_t word = 0;
    EXPECT_NE(t.commands.readRasterChecksum(0, &word), kResultOk);

    t.printer.shortReads = 0;
    ASSERT_EQ(t.commands.readMemory(0x2000, 4, &out), kResultOk);
    // Address 0x2000 holds 0x55 and the unwritten rest read 0.
    EXPECT_EQ(out.toHex(' '), "55 00 00 00");
}

TEST(Commands, FixedAddressSettings)
{
    CommandsOnPeer t;
    // Speed 100 writes the period 847 and the speed itself.
    ASSERT_EQ(t.commands.setClockSourceAndSpeed(1, 100), kResultOk);
    // At 0x2020: source 01, period 847 as 03 4f (high byte first) and speed 100 as 00 64.
    EXPECT_EQ(t.requests(kCmdWriteMemory).last(), "20 20 01 03 4f 00 64");
    int source = -1, speed = -1;
    ASSERT_EQ(t.commands.readSpeedSetting(&source, &speed), kResultOk);
    EXPECT_EQ(source, 1);
    EXPECT_EQ(speed, 100);

    // Older firmware: no speed field, the period 0xFFFF counts as 420.
    for (int i = 1; i < 5; ++i)
        t.printer.memory[0x2020 + i] = 0xFF;
    ASSERT_EQ(t.commands.readSpeedSetting(&source, &speed), kResultOk);
    // 201 is what speedFromPeriod gives for 420.
    EXPECT_EQ(speed, 201);
    t.printer.memory[0x2021] = 0x03;
    t.printer.memory[0x2022] = 0x4F;
    // Period back at 847 with the speed field still 0xFFFF: the speed is derived from the period,
    // 100.
    ASSERT_EQ(t.commands.readSpeedSetting(&source, &speed), kResultOk);
    EXPECT_EQ(speed, 100);

    ASSERT_EQ(t.commands.setBeltDelay(60000), kResultOk);
    // 60000 is 0xEA60, stored high byte first at 0x2060.
    EXPECT_EQ(t.requests(kCmdWriteMemory).last(), "60 20 ea 60");
    int delay = 0;
    ASSERT_EQ(t.commands.readBeltDelay(&delay), kResultOk);
    EXPECT_EQ(delay, 60000);

    t.printer.memory[0x2030] = 2;
    // 0xFF at 0x2031 marks an absent filter; 0x2033 holds the filter value itself.
    t.printer.memory[0x2031] = 0xFF;
    t.printer.memory[0x2033] = 40;
    int mode = -1, filter = -1;
    ASSERT_EQ(t.commands.readInfeedSetting(&mode, &filter), kResultOk);
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(filter, 0); // no filter marker
    t.printer.memory[0x2031] = 0;
    ASSERT_EQ(t.commands.readInfeedSetting(&mode, &filter), kResultOk);
    EXPECT_EQ(filter, 40);
    ASSERT_EQ(t.commands.setInfeedFilter(55), kResultOk);
    // setInfeedFilter writes the single byte 55 = 0x37 at 0x2033.
    EXPECT_EQ(t.requests(kCmdWriteMemory).last(), "33 20 37");
    ASSERT_EQ(t.commands.writeFirmwareChecksum(0xBEEF), kResultOk);
    // The firmware checksum lands at 0xD000, high byte first.
    EXPECT_EQ(t.requests(kCmdWriteMemory).last(), "00 d0 be ef");
}

TEST(Commands, SlotAccessors)
{
    CommandsOnPeer t;
    // Slot 9 falls back to slot 0, so the parameters land at 0x2082, two bytes past the slot
    // start.
    ASSERT_EQ(t.commands.writeParameters(9, SlotParameters{2, 480, 0, 60, 120, 0}), kResultOk);
    EXPECT_EQ(t.requests(kCmdWriteMemory).last(), "82 20 04 74 01 e9 00 00 00 00 00 78 02");
    SlotParameters p;
    ASSERT_EQ(t.commands.readParameters(0, &p), kResultOk);
    EXPECT_EQ(p.length, 480);
    EXPECT_EQ(p.trail, 60);

    ASSERT_EQ(t.commands.writeParameterChecksum(1, 0x1234), kResultOk);
    // The parameter checksum of slot 1 is written at 0x3C51, high byte first.
    EXPECT_EQ(t.requests(kCmdWriteMemory).last(), "51 3c 12 34");
    ASSERT_EQ(t.commands.writeRasterChecksum(7, 0xFFFF), kResultOk);
    EXPECT_EQ(t.requests(kCmdWriteMemory).last(), "5c e3 ff ff"); // 0xE337 + 37
    ASSERT_EQ(t.commands.writeGlyphAddress(0, 11, 0x0102), kResultOk);
    // Glyph 11 sits 22 bytes in, two bytes per entry.
    EXPECT_EQ(t.requests(kCmdWriteMemory).last(), "4d 3c 01 02"); // 0x2080 + 7095 + 22
    ASSERT_EQ(t.commands.writeDigitStripChecksum(0, 0xABCD), kResultOk);
    std::uint16_t sum = 0;
    ASSERT_EQ(t.commands.readDigitStripChecksum(0, &sum), kResultOk);
    EXPECT_EQ(sum, 0xABCD);
    EXPECT_EQ(t.requests(kCmdReadMemory).last(), "4f 3c 02"); // 0x2080 + 7119

    SlotDateSettings d;
    d.format = 3;
    d.changeMode = 1;
    d.dayOffset = -5;
    d.nozzleMask = {1, 2, 3, 4, 5, 6, 7};
    d.columnAddress = 0x0123;
    ASSERT_EQ(t.commands.writeDateSettings(2, d), kResultOk);
    // Date settings of slot 2 at 0x582F: format, change mode, offset -5 as 0xfb, the seven mask
    // bytes and the column address high byte first.
    EXPECT_EQ(t.requests(kCmdWriteMemory).last(), "2f 58 03 01 fb 01 02 03 04 05 06 07 01 23");
    SlotDateSettings back;
    ASSERT_EQ(t.commands.readDateSettings(2, &back), kResultOk);
    // The offset byte reads back as signed, giving -5 again.
    EXPECT_EQ(back.dayOffset, -5);
    EXPECT_EQ(back.nozzleMask, d.nozzleMask);
    EXPECT_EQ(back.columnAddress, 0x0123);

    QByteArray raster;
    ASSERT_EQ(t.commands.readRasterBytes(0, 23, &raster), kResultOk);
    EXPECT_EQ(raster.size(), 23);
    EXPECT_EQ(t.requests(kCmdReadMemory).last(), "be 20 17"); // 0x2080 + 39 + 23
}

TEST(Commands, InstallerExchangeAndFormat)
{
    CommandsOnPeer t;
    const std::array<std::uint8_t, 4> image{kInstallerSwapA, kInstallerSwapB, 0x04, 0x00};
    ASSERT_EQ(t.commands.writeMemoryExchanged(0xE000, image), kResultOk);
    // On the wire the first two bytes of the image are in exchanged order.
    EXPECT_EQ(t.requests(kCmdWriteMemory).last(), "00 e0 03 02 04 00");
    // The printer's memory therefore holds kInstallerSwapB at 0xE000.
    EXPECT_EQ(t.printer.memory.value(0xE000), kInstallerSwapB);
    QByteArray back;
    // The exchanged read swaps the pair back so the image matches, while the plain read below
    // shows the bytes as stored.
    ASSERT_EQ(t.commands.readMemoryExchanged(0xE000, 4, &back), kResultOk);
    EXPECT_EQ(back, QByteArray(reinterpret_cast<const char *>(image.data()), 4));
    QByteArray raw;
    ASSERT_EQ(t.commands.readMemory(0xE000, 2, &raw), kResultOk);
    EXPECT_EQ(raw.toHex(' '), "03 02");

    ASSERT_EQ(t.commands.formatMemory(), kResultOk);
    EXPECT_EQ(t.requests(kCmdMemoryOperation).last(), "00 00 a5 0d");
}

TEST(Commands, RepliesOfTheSmallerCommands)
{
    CommandsOnPeer t;
    QByteArray text;
    int first = 0, second = 0;
    // The scripted printer's text "24-2.0" gives 24 and 20.
    ASSERT_EQ(t.commands.readVersion(&text, &first, &second), kResultOk);
    EXPECT_EQ(text, "Drava 24-2.0");
    EXPECT_EQ(first, 24);
    EXPECT_EQ(second, 20);

    // Older reply formats: one byte in length mode 01.
    t.peer.setHandler([](const QByteArray &req) {
        const auto cmd = static_cast<std::uint8_t>(req[2]);
        if (cmd == kCmdInputs)
            return replyFrame(cmd, QByteArray("\xA5", 1), 0x61);
        if (cmd == kCmdPrintQuality)
            return replyFrame(cmd, QByteArray("\x03", 1), 0x61);
        if (cmd == kCmdPanelCode)
            return replyFrame(cmd, QByteArray("\x07", 1), 0x61);
        if (cmd == kCmdActualSpeed)
            return replyFrame(cmd, QByteArray("\x4F\x03", 2), 0xE1); // newer: 0x034F
        if (cmd == kCmdClockTime)
            return replyFrame(cmd, QByteArray("\x0C\x22\x38", 3));
        if (cmd == kCmdClockDate)
            return replyFrame(cmd, QByteArray("\x1A\x02\x05\x0B", 4), 0xA1);
        return replyFrame(cmd, {});
    });
    std::array<std::uint8_t, 4> in{};
    ASSERT_EQ(t.commands.readInputs(&in), kResultOk);
    // 0xA5: bits 7 and 5 give input 0 = 1 + 4; bits 2 and 0 give input 3 = 8 + 0x20.
    EXPECT_EQ(in, (std::array<std::uint8_t, 4>{5, 0, 0, 0x28}));
    int quality = -1, panel = -1;
    ASSERT_EQ(t.commands.readPrintQuality(&quality, &panel), kResultOk);
    // The quality byte 3 reads as 6, and the panel code comes from its own request.
    EXPECT_EQ(quality, 6);
    EXPECT_EQ(panel, 7);
    int speed = 0;
    ASSERT_EQ(t.commands.readActualSpeed(&speed), kResultOk);
    // Bytes 4F 03 are read little-endian.
    EXPECT_EQ(speed, 0x034F);
    PrinterClock clock;
    ASSERT_EQ(t.commands.readClock(&clock), kResultOk);
    // Time bytes 0C 22 38 are plain binary 12, 34, 56; the date's first byte 0x1A = 26 becomes
    // 2026, its third byte weekday 5 and its fourth day 11.
    EXPECT_EQ(clock.hour, 12);
    EXPECT_EQ(clock.minute, 34);
    EXPECT_EQ(clock.second, 56);
    EXPECT_EQ(clock.year, 2026);
    EXPECT_EQ(clock.weekday, 5);
    EXPECT_EQ(clock.day, 11);

    ASSERT_EQ(t.commands.setDate(2026, 12, 1, 13), kResultOk);
    ASSERT_EQ(t.commands.setTime(21, 5, 0), kResultOk);
    // setDate sends the year minus 2000, then 12, 1 and 13 as plain bytes; setTime sends 21 as
    // 0x15.
    EXPECT_EQ(t.requests(kCmdSetDate).last(), "1a 0c 01 0d");
    EXPECT_EQ(t.requests(kCmdSetTime).last(), "15 05 00");

    // A failing first request of a pair keeps the second unsent.
    t.peer.setHandler([](const QByteArray &) { return QByteArray(); });
    t.peer.clear();
    EXPECT_EQ(t.commands.readClock(&clock), kResultFailed);
    // readClock stops after the time request fails, so the date request is never sent.
    EXPECT_EQ(t.peer.requests().size(), 1);
}
