// The simulated controller answering requests, fed in-process with frames
// built by hand.
#include "hostframes.h"
#include "printersimulator.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRandomGenerator>
#include <memory>

using namespace tamrix::sim;
using simtest::bytes;
using simtest::decodeReply;
using simtest::request;

namespace {

// Each test drives an in-process simulator whose clocks are the fixture's own fields, so time
// moves only when a test changes now or wall.
class SimTest : public ::testing::Test {
protected:
    // now is the simulator's millisecond clock. Tests advance it by hand to step past start-up,
    // busy, silence and installation windows.
    qint64 now = 1000;
    QDateTime wall = QDateTime(QDate(2026, 3, 14), QTime(10, 20, 30)); // a Saturday
    std::unique_ptr<PrinterSimulator> sim;

    // Zeroing start-up, the PC-mode poll delay and the flash busy time makes every request
    // answerable at once. Tests that need these delays set them explicitly.
    static Settings quick()
    {
        Settings s;
        s.startupMs = 0;
        s.pcDelayPolls = 0;
        s.flashBusyMs = 0;
        return s;
    }

    // A new simulator replaces the old one, so memory, faults and statistics start afresh. The
    // clock lambdas capture this, so later changes to now and wall are seen without rebinding.
    void make(const Profile &profile = {}, const Settings &settings = quick())
    {
        sim = std::make_unique<PrinterSimulator>(profile, settings);
        sim->setClocks([this] { return now; }, [this] { return wall; });
    }

    void SetUp() override { make(); }

    // One request, exactly one valid reply expected.
    simtest::Reply ask(std::uint8_t command, const QByteArray &data = {})
    {
        // Anything other than exactly one reply, whether none or several, yields a default Reply
        // instead of a decoded one.
        const auto out = sim->feed(request(command, data));
        if (out.size() != 1)
            return {};
        return decodeReply(out[0].bytes);
    }

    // The address goes little-endian before the count, so 0x2011 becomes the bytes 0x11, 0x20.
    QByteArray readMem(int address, int count)
    {
        return ask(CmdReadMemory, bytes({address & 0xFF, address >> 8, count})).data;
    }

    // The write request has the same little-endian address followed directly by the data bytes.
    // The reply must be valid, or the test fails.
    void writeMem(int address, const QByteArray &data)
    {
        QByteArray d = bytes({address & 0xFF, (address >> 8) & 0xFF});
        d.append(data);
        ASSERT_TRUE(ask(CmdWriteMemory, d).valid);
    }
};

// Both frames show the layout: start byte 0x02, a fixed 0xD1, the command, the data length, the
// data, two checksum bytes and the end byte 0x03. For example, the status request carries command
// 0x01, length 2 and the data 00 00.
TEST_F(SimTest, RequestExamplesOnTheWireAreAnswered)
{
    // The version request and the status request with flags 0, as sent.
    ASSERT_EQ(request(CmdVersion), bytes({0x02, 0xD1, 0x02, 0x00, 0x5A, 0xF8, 0x03}));
    ASSERT_EQ(request(CmdState, bytes({0, 0})), bytes({0x02, 0xD1, 0x01, 0x02, 0x00, 0x00, 0x6B, 0x94, 0x03}));

    const auto version = decodeReply(sim->feed(bytes({0x02, 0xD1, 0x02, 0x00, 0x5A, 0xF8, 0x03})).at(0).bytes);
    EXPECT_TRUE(version.valid);
    EXPECT_EQ(version.command, 0x02);
    EXPECT_EQ(version.data, QByteArray("Drava++ 24-2.0", 15)); // with its NUL

    const auto state = decodeReply(
        sim->feed(bytes({0x02, 0xD1, 0x01, 0x02, 0x00, 0x00, 0x6B, 0x94, 0x03})).at(0).bytes);
    EXPECT_TRUE(state.valid);
    // 0xE1 is the control byte that variable-length replies carry in the cases below.
    EXPECT_EQ(state.control, 0xE1);
    EXPECT_EQ(state.data, bytes({0x00, 0x00, 0x00, 3, 0})); // flags, SFCF, SFST, state, busy
}

// newFirmware selects the profile used to build the simulator. control and reply are the expected
// control byte and data of the single answer.
struct CommandCase {
    const char *name;
    bool newFirmware;
    std::uint8_t command;
    QByteArray request;
    std::uint8_t control;
    QByteArray reply;
};

// Every case gets a fresh simulator with the same inputs, speed, quality, panel code and
// diagnostics. In the new-firmware replies, 300 appears as 0x2C 0x01, that is 0x012C
// little-endian, and the diagnostics 0x5A 0xA5 appear in the state reply. The old-firmware replies
// use 0x21 with no data, 0x61 with one byte and 0xA1 with four. The device name and date keep
// 0xE1.
TEST_F(SimTest, EveryCommandAnswersInItsFormat)
{
    const QByteArray writeReq = bytes({0x11, 0x20, 2});
    const std::vector<CommandCase> cases = {
        {"version", true, CmdVersion, {}, 0xE1, QByteArray("Drava++ 24-2.0", 15)},
        {"device name", true, CmdDeviceName, {}, 0xE1, QByteArray("V08.00-KAL-8\0\x10\x04\x02", 16)},
        {"read state", true, CmdState, bytes({0, 0}), 0xE1, bytes({0, 0x5A, 0xA5, 3, 0})},
        {"inputs", true, CmdInputs, {}, 0xE1, bytes({0, 0x0F, 2, 3, 0x3C})},
        {"actual speed", true, CmdActualSpeed, {}, 0xE1, bytes({0x2C, 0x01})},
        {"print quality", true, CmdPrintQuality, {}, 0xE1, bytes({6})},
        {"panel code", true, CmdPanelCode, {}, 0xE1, bytes({7})},
        {"read time", true, CmdReadTime, {}, 0xE1, bytes({10, 20, 30})},
        {"read date", true, CmdReadDate, {}, 0xE1, bytes({26, 3, 7, 14})},
        {"read memory", true, CmdReadMemory, bytes({0x11, 0x20, 3}), 0xE1, bytes({0xFF, 0xFF, 0xFF})},
        {"write memory", true, CmdWriteMemory, bytes({0x11, 0x20, 2}), 0xE1, {}},
        {"write one byte", true, CmdMemoryOperation, bytes({0x11, 0x20, 1, 14}), 0xE1, {}},
        {"set time", true, CmdSetTime, bytes({10, 20, 30}), 0xE1, {}},
        {"set date", true, CmdSetDate, bytes({26, 3, 7, 14}), 0xE1, {}},
        // Older firmware: fixed length modes for state, inputs, speed and
        // quality; no data bytes at all where nothing is returned.
        {"old device name", false, CmdDeviceName, {}, 0xE1, QByteArray("V02.50-KAL-8", 13)},
        {"old read state", false, CmdState, bytes({0, 0}), 0xA1, bytes({0, 0x5A, 0xA5, 3})},
        {"old inputs", false, CmdInputs, {}, 0x61, bytes({0xFF})},
        {"old actual speed", false, CmdActualSpeed, {}, 0xA1, bytes({0x1A, 0x01, 0, 0})}, // period 282
        {"old print quality", false, CmdPrintQuality, {}, 0x61, bytes({3})},
        {"old panel code", false, CmdPanelCode, {}, 0x61, bytes({7})},
        {"old read date", false, CmdReadDate, {}, 0xE1, bytes({26, 3, 7, 14})},
        {"old write memory", false, CmdWriteMemory, bytes({0x11, 0x20, 2}), 0x21, {}},
        {"old set time", false, CmdSetTime, bytes({10, 20, 30}), 0x21, {}},
    };
    // Rebuilding per case means the write cases cannot change what later cases read.
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.name);
        Profile p;
        p.newFirmware = c.newFirmware;
        make(p);
        // Date replies are year within the century, month, weekday and day, so the fixture's
        // 14.03.2026 reads 26, 3, 7, 14.
        sim->setInputs({0x0F, 2, 3, 0x3C});
        sim->setActualSpeed(300);
        sim->setPrintQuality(6);
        sim->setPanelCode(7);
        sim->setDiagnostics(0x5A, 0xA5);
        const auto r = ask(c.command, c.request);
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(r.command, c.command);
        EXPECT_EQ(r.control, c.control);
        // Comparing hex strings makes a failure print the bytes readably instead of raw
        // characters.
        EXPECT_EQ(r.data.toHex(' '), c.reply.toHex(' '));
    }
}

// The version text follows the voltage set on the profile: 24 gives "Drava++ 24-2.0" and 18 gives
// "Drava++ 18-3.3". Only the non-old profiles append three bytes after the device name's NUL.
TEST_F(SimTest, ProfilesSetVersionDeviceNameAndDateRange)
{
    struct Case {
        const char *profile;
        int voltage;
        QByteArray version;
        QByteArray nameReply;
    };
    const Case cases[] = {
        {"TUMA-old", 24, "Drava++ 24-2.0", QByteArray("V01.50-Tuma-8", 14)},
        {"Tiverno-old", 24, "Drava++ 24-2.0", QByteArray("V01.50-TIVE-8", 14)},
        {"VEL1", 24, "Drava++ 24-2.0", QByteArray("V08.00-VEL1-8\0\x10\x01\x02", 17)},
        {"ZET-new", 18, "Drava++ 18-3.3", QByteArray("V08.00-ZET-8\0\x10\x02\x02", 16)},
        {"kal2-old", 24, "Drava++ 24-2.0", QByteArray("V02.50-KAL2-8", 14)},
        {"KAL2", 18, "Drava++ 18-3.3", QByteArray("V08.00-KAL2-8\0\x10\x05\x02", 17)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.profile);
        auto p = parseProfile(QString::fromLatin1(c.profile));
        ASSERT_TRUE(p);
        p->voltage = c.voltage;
        make(*p);
        // The version reply carries its terminating NUL, so one is appended to the expected text.
        EXPECT_EQ(ask(CmdVersion).data, c.version + QByteArray(1, '\0'));
        EXPECT_EQ(ask(CmdDeviceName).data.toHex(' '), c.nameReply.toHex(' '));
    }
    // A name no profile matches yields an empty result, which the test reads as false.
    EXPECT_FALSE(parseProfile(QStringLiteral("KAL3")));
}

// Old firmware has no busy byte in its four-byte state reply, so both conditions ride in the
// flags. 0x04 accompanies state 5, and after a write the busy bit adds 0x02 to give 0x06. With no
// poll delay, the request for state 5 is granted at once, and a plain poll keeps it.
TEST_F(SimTest, OldStateFlagsCarryPcModeAndFlashBusy)
{
    Profile p;
    p.newFirmware = false;
    Settings s = quick();
    s.flashBusyMs = 10;
    make(p, s);
    // flashBusyMs is 10 and now never advances, so the write below is still busy when the last
    // poll arrives.
    EXPECT_EQ(ask(CmdState, bytes({0, 5})).data, bytes({0x04, 0, 0, 5})); // no poll delay set
    EXPECT_EQ(ask(CmdState, bytes({0, 0})).data, bytes({0x04, 0, 0, 5}));
    writeMem(0x2011, bytes({1}));
    EXPECT_EQ(ask(CmdState, bytes({0x04, 0})).data, bytes({0x06, 0, 0, 5}));
}

TEST_F(SimTest, OldFirmwareKeepsOnlyTheClockPeriodOfTheSpeedSetting)
{
    // The setting is a mode byte, a big-endian period (0x034F is 847) and a big-endian speed
    // (0x0064 is 100).
    const QByteArray setting = bytes({1, 0x03, 0x4F, 0x00, 0x64}); // external clock, period 847, 100 mm/s
    // The fixture's default simulator keeps all five bytes. The old-firmware one rebuilt below
    // keeps the mode and period and leaves the two speed bytes erased at 0xFF.
    writeMem(kAddrSpeed, setting);
    EXPECT_EQ(readMem(kAddrSpeed, 5), setting);
    Profile p;
    p.newFirmware = false;
    make(p);
    writeMem(kAddrSpeed, setting);
    EXPECT_EQ(readMem(kAddrSpeed, 5), bytes({1, 0x03, 0x4F, 0xFF, 0xFF}));
}

// The first data byte of the state request carries flags and the second the requested state. 0x04
// with 5 asks for state 5, which is refused during the 500 ms start-up. Afterwards, the request
// and the two polls after it still answer 3, and the next poll shows 5. Requests for 4 or 3
// without the flag are granted at once.
TEST_F(SimTest, StartsUpThenStopsAndTakesPcModeAfterPolls)
{
    Settings s = quick();
    s.startupMs = 500;
    s.pcDelayPolls = 2;
    make({}, s);
    auto state = [&] { return static_cast<int>(ask(CmdState, bytes({0, 0})).data.at(3)); };
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(ask(CmdState, bytes({0x04, 5})).data.at(3), 1); // refused while starting up
    now += 500;
    EXPECT_EQ(state(), 3);

    EXPECT_EQ(ask(CmdState, bytes({0x04, 5})).data.at(3), 3);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(state(), 5);
    EXPECT_EQ(ask(CmdState, bytes({0x00, 4})).data.at(3), 4);
    EXPECT_EQ(ask(CmdState, bytes({0x00, 3})).data.at(3), 3);

    // Error states are left only by the printer itself.
    sim->setState(12);
    // State 12 ignores the request for 3; only the simulator's own setState leaves it.
    EXPECT_EQ(ask(CmdState, bytes({0x00, 3})).data.at(3), 12);

    sim->setState(4);
    // The date update shows state 2 for its 2000 ms and then returns to the state held before,
    // here 4.
    sim->startDateUpdate(2000);
    EXPECT_EQ(state(), 2);
    now += 2000;
    EXPECT_EQ(state(), 4);
}

// The busy byte is the fifth of the state reply. After a write it reads 1 at 19 ms and 0 at 20 ms,
// so the window is end-exclusive. The write-byte memory operation triggers it just like a memory
// write.
TEST_F(SimTest, FlashBusyFollowsEveryWriteForTheConfiguredTime)
{
    Settings s = quick();
    s.flashBusyMs = 20;
    make({}, s);
    auto busy = [&] { return ask(CmdState, bytes({0, 0})).data.at(4); };
    EXPECT_EQ(busy(), 0);
    writeMem(0x2060, bytes({0x01, 0x2C}));
    EXPECT_EQ(busy(), 1);
    now += 19;
    EXPECT_EQ(busy(), 1);
    now += 1;
    EXPECT_EQ(busy(), 0);
    ASSERT_TRUE(ask(CmdMemoryOperation, bytes({0x33, 0x20, 50, kOpWriteByte})).valid);
    EXPECT_EQ(busy(), 1);
    now += 20;
    EXPECT_EQ(busy(), 0);

    // A write that arrives while busy is carried out but counted.
    writeMem(0x2011, bytes({2}));
    writeMem(0x2011, bytes({1}));
    EXPECT_EQ(sim->statistics().writesWhileBusy, 1u);
    EXPECT_EQ(sim->statistics().writesOutsidePc, 4u);
}

TEST_F(SimTest, SlotWritesReadBackEqualAndAreCountedPerSlot)
{
    // Each base is 0x1BD1 above the one before. Index 9 yields slot 0's base.
    const int expectedBase[kSlotCount] = {0x2080, 0x3C51, 0x5822, 0x73F3, 0x8FC4, 0xAB95, 0xC766, 0xE337};
    for (int n = 0; n < kSlotCount; ++n)
        EXPECT_EQ(slotAddress(n), expectedBase[n]);
    EXPECT_EQ(slotAddress(9), 0x2080);

    // Slot 2 filled entirely in 21-byte requests (the last one shorter).
    QByteArray content(kSlotSize, '\0');
    // A fixed seed keeps the slot content the same on every run.
    QRandomGenerator rng(42);
    for (char &c : content)
        c = char(rng.bounded(256));
    const int base = slotAddress(2);
    // Writing in 21-byte chunks and reading back in 23-byte chunks keeps the request boundaries
    // from lining up, so any offset error would show. (kSlotSize + 20) / 21 is the number of write
    // requests, rounded up.
    for (int off = 0; off < kSlotSize; off += 21)
        writeMem(base + off, content.mid(off, 21));

    QByteArray back;
    for (int off = 0; off < kSlotSize; off += 23)
        back.append(readMem(base + off, std::min(23, kSlotSize - off)));
    EXPECT_EQ(back, content);
    EXPECT_EQ(sim->slot(2), content);
    // The bytes just before and after the slot stay erased at 0xFF, so no write spilled over.
    EXPECT_EQ(readMem(base - 1, 1), bytes({0xFF})); // slot 1 untouched
    EXPECT_EQ(readMem(base + kSlotSize, 1), bytes({0xFF}));

    const Statistics st = sim->statistics();
    EXPECT_EQ(st.slotBytesWritten[2], quint64(kSlotSize));
    EXPECT_EQ(st.slotWriteRequests[2], quint64((kSlotSize + 20) / 21));
    EXPECT_EQ(st.slotBytesWritten[1] + st.slotBytesWritten[3] + st.otherBytesWritten, 0u);
    EXPECT_EQ(st.requests.at(CmdWriteMemory), quint64((kSlotSize + 20) / 21));

    // A write across a slot boundary counts for both slots.
    writeMem(slotAddress(4) - 3, QByteArray(6, 'x'));
    EXPECT_EQ(sim->statistics().slotBytesWritten[3], 3u);
    EXPECT_EQ(sim->statistics().slotBytesWritten[4], 3u);
}

TEST_F(SimTest, SlotDumpDecodesParametersAndChecksChecksums)
{
    // Copies 2, length 480, lead 0, gap 120, trail 60 columns: stored as total
    // 1140 and length field 489. Date: format 3, change mode 1, offset -5,
    // column 140.
    const int base = slotAddress(5);
    const QByteArray params = bytes({1140 >> 8, 1140 & 0xFF, 489 >> 8, 489 & 0xFF, 0, 0, 1, 0, 0, 120, 2});
    const QByteArray date = bytes({3, 1, 0xFB, 1, 2, 3, 4, 5, 6, 7, 0, 140});
    // The parameter checksum is taken over this 35-byte header, which is rebuilt from the values
    // with its own order and byte order rather than copied from the stored bytes.
    QByteArray header = bytes({60, 0, 480 & 0xFF, 480 >> 8, 0, 0, 1, 0, 120, 0, 2, 3, 1, 0xFB, 1, 2, 3, 4, 5, 6, 7, 140, 0});
    header.append(QByteArray(12, '\0'));
    ASSERT_EQ(header.size(), 35);
    const std::uint16_t paramCrc = tamrix::crc16(header);
    // The raster is never written, so its checksum covers 3563 erased 0xFF bytes.
    const std::uint16_t rasterCrc = tamrix::crc16(QByteArray(3563, char(0xFF))); // raster left erased
    writeMem(base + 2, params);
    writeMem(base + 13, date);
    writeMem(base + 37, bytes({rasterCrc >> 8, rasterCrc & 0xFF}));
    writeMem(base, bytes({paramCrc >> 8, paramCrc & 0xFF}));

    QJsonObject info = sim->slotJson(5);
    EXPECT_FALSE(info[QStringLiteral("empty")].toBool());
    EXPECT_TRUE(info[QStringLiteral("parameterChecksumOk")].toBool());
    EXPECT_TRUE(info[QStringLiteral("rasterChecksumOk")].toBool());
    EXPECT_TRUE(info[QStringLiteral("digitStripChecksumOk")].toBool()); // 0xFFFF: no date strip
    const QJsonObject p = info[QStringLiteral("parameters")].toObject();
    EXPECT_EQ(p[QStringLiteral("total")].toInt(), 1140);
    EXPECT_EQ(p[QStringLiteral("length")].toInt(), 480);
    EXPECT_EQ(p[QStringLiteral("trail")].toInt(), 60);
    EXPECT_EQ(info[QStringLiteral("date")][QStringLiteral("dayOffset")].toInt(), -5);
    EXPECT_EQ(info[QStringLiteral("date")][QStringLiteral("column")].toInt(), 140);

    // Digit strip and glyph table: the checksum runs over the strip and the
    // first eleven addresses little-endian, though they are stored big-endian.
    QByteArray strip(3493, '\0');
    for (int i = 0; i < strip.size(); ++i)
        strip[i] = char(i * 7);
    for (int off = 0; off < strip.size(); off += 21)
        writeMem(base + 3602 + off, strip.mid(off, 21));
    QByteArray summed = strip;
    for (int k = 0; k < 12; ++k) {
        const int address = 3602 + 56 * k;
        writeMem(base + 7095 + 2 * k, bytes({address >> 8, address & 0xFF}));
        if (k < 11)
            summed.append(bytes({address & 0xFF, address >> 8}));
    }
    const std::uint16_t stripCrc = tamrix::crc16(summed);
    writeMem(base + 7119, bytes({stripCrc >> 8, stripCrc & 0xFF}));
    // The control channel's dump returns the same slot description under "info".
    info = sim->control(QStringLiteral("dump 5"))[QStringLiteral("info")].toObject();
    EXPECT_TRUE(info[QStringLiteral("digitStripChecksumOk")].toBool());
    EXPECT_EQ(info[QStringLiteral("glyphAddresses")].toArray().at(1).toInt(), 3658);

    // One raster byte is changed, and base+12, the copies byte of the parameters, goes from 2 to
    // 3, so both stored checksums stop matching.
    writeMem(base + 39 + 100, bytes({0}));
    writeMem(base + 12, bytes({3}));
    info = sim->slotJson(5);
    EXPECT_FALSE(info[QStringLiteral("rasterChecksumOk")].toBool());
    EXPECT_FALSE(info[QStringLiteral("parameterChecksumOk")].toBool());
}

// Each request is dropped without a reply. The 24-data-byte frame fails framing and counts as a
// bad frame, the 0x7E command counts as unknown, and the other eight count as malformed. Memory at
// 0x2000 stays erased, so neither write attempt there wrote anything.
TEST_F(SimTest, UnfittingRequestsGetNoReply)
{
    struct Case {
        const char *name;
        std::uint8_t command;
        QByteArray data;
    };
    const Case cases[] = {
        {"read 0 bytes", CmdReadMemory, bytes({0x00, 0x20, 0})},
        {"read 24 bytes", CmdReadMemory, bytes({0x00, 0x20, 24})},
        {"write without data", CmdWriteMemory, bytes({0x00, 0x20})},
        {"frame of 24 data bytes", CmdWriteMemory, bytes({0x00, 0x20}) + QByteArray(22, 'a')},
        {"state with one byte", CmdState, bytes({0})},
        {"unknown operation", CmdMemoryOperation, bytes({0, 0, 0, 12})},
        {"invalid time", CmdSetTime, bytes({24, 0, 0})},
        {"invalid date", CmdSetDate, bytes({26, 2, 1, 30})},
        {"installation without 0x80", CmdStartInstallation, bytes({0x00})},
        {"unknown command", 0x7E, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(sim->feed(request(c.command, c.data)).empty());
    }
    EXPECT_EQ(sim->statistics().malformed, 8u);
    EXPECT_EQ(sim->statistics().badFrames, 1u);
    EXPECT_EQ(sim->statistics().unknown, 1u);
    EXPECT_EQ(readMem(0x2000, 1), bytes({0xFF}));
}

// A format is carried out only with zero address bytes and the confirmation value. A wrong value
// and a nonzero first byte are both answered but refused, and the earlier write at 0x2011 survives
// them.
TEST_F(SimTest, FormatNeedsTheConfirmationValue)
{
    writeMem(0x2011, bytes({2}));
    writeMem(slotAddress(0), bytes({0x12, 0x34}));
    ASSERT_TRUE(ask(CmdMemoryOperation, bytes({0, 0, 0x5A, kOpFormat})).valid);
    ASSERT_TRUE(ask(CmdMemoryOperation, bytes({1, 0, kDefaultFormatConfirmation, kOpFormat})).valid);
    EXPECT_EQ(readMem(0x2011, 1), bytes({2}));
    EXPECT_EQ(sim->statistics().formatsRefused, 2u);

    ASSERT_TRUE(ask(CmdMemoryOperation, bytes({0, 0, kDefaultFormatConfirmation, kOpFormat})).valid);
    EXPECT_EQ(sim->memory(), formattedMemory());
    EXPECT_EQ(sim->statistics().formats, 1u);
}

// Printer time and date are kept as an offset from the PC's clock. Set at 08:00 on 31.12.2025,
// they run on with the wall clock: 17 hours later the printer reads 01:00 on 1.1.2026, weekday 5.
TEST_F(SimTest, SetTimeAndDateMoveThePrinterClockOnly)
{
    ASSERT_TRUE(ask(CmdSetTime, bytes({8, 0, 0})).valid);
    EXPECT_EQ(ask(CmdReadTime).data, bytes({8, 0, 0}));
    EXPECT_EQ(ask(CmdReadDate).data, bytes({26, 3, 7, 14}));
    ASSERT_TRUE(ask(CmdSetDate, bytes({25, 12, 4, 31})).valid);
    EXPECT_EQ(ask(CmdReadDate).data, bytes({25, 12, 4, 31})); // 31.12.2025, a Wednesday
    EXPECT_EQ(ask(CmdReadTime).data, bytes({8, 0, 0}));
    wall = wall.addSecs(3600 * 17); // the PC's clock runs on; the printer's with it
    EXPECT_EQ(ask(CmdReadTime).data, bytes({1, 0, 0}));
    EXPECT_EQ(ask(CmdReadDate).data, bytes({26, 1, 5, 1}));

    // Setting the offset replaces the one built up by the set commands. The printer shows the wall
    // date minus two days, which is 13.03.2026 with weekday 6.
    sim->setClockOffsetSeconds(-2 * 86400);
    EXPECT_EQ(ask(CmdReadDate).data, bytes({26, 3, 6, 13})); // two days before the PC's 15.03.2026: a Friday
}

TEST_F(SimTest, InstallationChecksTheImageAndAnswersWithItsVersion)
{
    Settings s = quick();
    s.installMs = 3000;
    make({}, s);
    // The image is erased except for the version text at 0x100. On the wire its first two bytes
    // are swapped, as the check on wire.left(2) shows. The checksum is taken over the unswapped
    // image and stored big-endian.
    QByteArray image(kApplicationSize, char(0xFF));
    const QByteArray text("Drava++ 18-3.3 V02.50-KAL2-8");
    image.replace(0x100, text.size() + 1, text + QByteArray(1, '\0'));
    image[0] = 0x02; // exchanged on the wire and in memory
    image[1] = 0x03;
    const QByteArray wire = exchangeBytes(image, kDefaultExchangeA, kDefaultExchangeB);
    ASSERT_EQ(wire.left(2), bytes({0x03, 0x02}));
    for (int off = 0; off < kApplicationSize; off += 16)
        writeMem(kAddrApplication + off, wire.mid(off, 16));
    const std::uint16_t crc = tamrix::crc16(image);
    writeMem(kAddrFirmwareChecksum, bytes({crc >> 8, crc & 0xFF}));
    // Without both loader regions written the controller keeps its firmware.
    ASSERT_TRUE(ask(CmdStartInstallation, bytes({0x80})).valid);
    now += 3000;
    EXPECT_EQ(ask(CmdVersion).data, QByteArray("Drava++ 24-2.0", 15));
    EXPECT_EQ(sim->statistics().installsFailed, 1u);
    writeMem(kAddrBootLoader, bytes({0x12}));
    writeMem(kAddrLoader + 0x40, bytes({0x34}));

    // While installing, the controller stays silent: at 2999 ms it gives no reply, and at 3000 ms
    // it answers with the version and device name taken from the image text.
    ASSERT_TRUE(ask(CmdStartInstallation, bytes({0x80})).valid);
    now += 2999;
    EXPECT_TRUE(sim->feed(request(CmdVersion)).empty());
    now += 1;
    EXPECT_EQ(ask(CmdVersion).data, QByteArray("Drava++ 18-3.3", 15));
    EXPECT_EQ(ask(CmdDeviceName).data, QByteArray("V02.50-KAL2-8", 14)); // older firmware: nothing after the NUL
    EXPECT_EQ(ask(CmdState, bytes({0, 0})).control, 0xA1);

    // A checksum that does not fit leaves the installed firmware.
    writeMem(kAddrFirmwareChecksum, bytes({(crc >> 8) ^ 1, crc & 0xFF}));
    const QByteArray other("Drava++ 24-2.0 V08.00-ZET-8");
    writeMem(kAddrApplication + 0x100, other.left(16));
    writeMem(kAddrApplication + 0x110, other.mid(16) + QByteArray(1, '\0'));
    ASSERT_TRUE(ask(CmdStartInstallation, bytes({0x80})).valid);
    now += 3000;
    EXPECT_EQ(ask(CmdVersion).data, QByteArray("Drava++ 18-3.3", 15));
    EXPECT_EQ(sim->statistics().installs, 3u);
    EXPECT_EQ(sim->statistics().installsFailed, 2u);
}

TEST_F(SimTest, EachFaultIsVisibleOnTheWire)
{
    // good is an unfaulted version reply, used to compare the hit replies byte for byte.
    const QByteArray good = sim->feed(request(CmdVersion)).at(0).bytes;
    struct Case {
        const char *name;
        Faults faults;
    };
    Faults drop, crc, echo, garbage, delay;
    drop.dropEvery = 2;
    crc.corruptCrcEvery = 2;
    echo.wrongEchoEvery = 2;
    garbage.garbageEvery = 2;
    garbage.garbage = bytes({0x00, 0x55});
    delay.delayMs = 150;
    // Each fault hits every second reply, so in each case the first reply must equal good.
    const Case cases[] = {{"drop", drop}, {"crc", crc}, {"echo", echo}, {"garbage", garbage}, {"delay", delay}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim->setFaults(c.faults);
        const auto first = sim->feed(request(CmdVersion));
        const auto second = sim->feed(request(CmdVersion));
        ASSERT_EQ(first.size(), 1u);
        if (c.faults.delayMs) {
            EXPECT_EQ(first[0].bytes, good);
            EXPECT_EQ(first[0].delayMs, 150);
            continue;
        }
        EXPECT_EQ(first[0].bytes, good); // only every second reply is hit
        if (c.faults.dropEvery) {
            EXPECT_TRUE(second.empty());
            continue;
        }
        ASSERT_EQ(second.size(), 1u);
        const QByteArray bad = second[0].bytes;
        // A corrupted checksum keeps the length and every byte except the last three, which are
        // the two checksum bytes and the end byte.
        if (c.faults.corruptCrcEvery) {
            EXPECT_FALSE(decodeReply(bad).valid);
            EXPECT_EQ(bad.size(), good.size());
            EXPECT_EQ(bad.left(bad.size() - 3), good.left(good.size() - 3));
        } else if (c.faults.wrongEchoEvery) {
            const auto r = decodeReply(bad);
            EXPECT_TRUE(r.valid);
            EXPECT_NE(r.command, CmdVersion);
        } else {
            EXPECT_EQ(bad, bytes({0x00, 0x55}) + good);
        }
    }
    sim->clearFaults();

    // Pulled cable: nothing at all, and the requests are not carried out.
    sim->silence(2000);
    EXPECT_TRUE(sim->feed(request(CmdWriteMemory, bytes({0x11, 0x20, 1}))).empty());
    now += 2000;
    EXPECT_EQ(readMem(0x2011, 1), bytes({0xFF}));
    EXPECT_EQ(sim->statistics().ignoredSilent, 1u);

    // Pulled in the middle of a run of requests.
    ASSERT_TRUE(sim->control(QStringLiteral("silent 1 after 3"))[QStringLiteral("ok")].toBool());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sim->feed(request(CmdVersion)).size(), 1u) << i;
    EXPECT_TRUE(sim->feed(request(CmdVersion)).empty());
    now += 999;
    EXPECT_TRUE(sim->feed(request(CmdVersion)).empty());
    now += 1;
    EXPECT_EQ(sim->feed(request(CmdVersion)).size(), 1u);

    // Busy for ever: every state reply says so.
    Faults busy;
    busy.stayBusy = true;
    sim->setFaults(busy);
    for (int i = 0; i < 60; ++i, now += 100)
        ASSERT_EQ(ask(CmdState, bytes({0, 0})).data.at(4), 1);
}

TEST_F(SimTest, FramesAreFoundInAnyStreamOfBytes)
{
    const QByteArray version = request(CmdVersion);
    // Flipping the low bit of the second-to-last byte spoils a checksum byte while leaving the end
    // byte in place.
    QByteArray badCrc = request(CmdDeviceName);
    badCrc[badCrc.size() - 2] = char(badCrc[badCrc.size() - 2] ^ 1);

    // Noise before a frame, a frame with a wrong CRC, and a frame split
    // over several reads: only the good frames are answered.
    QByteArray stream = bytes({0x00, 0x55, 0x03}) + badCrc + version;
    std::vector<Response> out;
    // Feeding one byte at a time makes every frame arrive split. Only the version frame is
    // answered, and the damaged frame counts once as bad.
    for (char c : stream) {
        auto r = sim->feed(QByteArray(1, c));
        out.insert(out.end(), r.begin(), r.end());
    }
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(decodeReply(out[0].bytes).command, CmdVersion);
    EXPECT_EQ(sim->statistics().badFrames, 1u);

    // Two frames in one read give two replies in order.
    out = sim->feed(request(CmdReadTime) + request(CmdReadDate));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(decodeReply(out[0].bytes).command, CmdReadTime);
    EXPECT_EQ(decodeReply(out[1].bytes).command, CmdReadDate);

    // A request abandoned half way does not swallow the next one.
    EXPECT_TRUE(sim->feed(request(CmdWriteMemory, QByteArray(10, 'a')).left(8)).empty());
    now += 200;
    EXPECT_EQ(sim->feed(version).size(), 1u);

    // A length byte above 23 is no frame.
    EXPECT_TRUE(sim->feed(bytes({0x02, 0xD1, 0x02, 24})).empty());
    EXPECT_EQ(sim->feed(version).size(), 1u);
}

TEST_F(SimTest, ControlChannelCommands)
{
    struct Case {
        QString line;
        bool ok;
    };
    // The lines marked ok change the simulator, and the checks after the loop read those changes
    // back.
    const Case cases[] = {
        {QStringLiteral("poke 0x2011 02"), true},
        {QStringLiteral("inputs 1 2 3 4"), true},
        {QStringLiteral("drop 3"), true},
        {QStringLiteral("silent 1.5"), true},
        {QStringLiteral("delay 250ms"), true},
        {QStringLiteral("profile ZET-old"), true},
        {QStringLiteral("state 7"), true},
        {QStringLiteral("exchange 0x10 0x11"), true},
        {QStringLiteral("dump 8"), false},
        {QStringLiteral("poke 0x2011 0"), false},
        {QStringLiteral("busy maybe"), false},
        {QStringLiteral("profile XYZ"), false},
        {QStringLiteral("frobnicate"), false},
        {QStringLiteral(""), false},
    };
    // Every rejected line must also carry a non-empty error text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const QJsonObject r = sim->control(c.line);
        EXPECT_EQ(r.value(QStringLiteral("ok")).toBool(), c.ok);
        if (!c.ok) {
            EXPECT_FALSE(r.value(QStringLiteral("error")).toString().isEmpty());
        }
    }
    EXPECT_EQ(sim->readMemory(0x2011, 1), bytes({2}));
    EXPECT_EQ(sim->faults().dropEvery, 3);
    EXPECT_EQ(sim->faults().delayMs, 250);
    EXPECT_EQ(sim->identity().deviceName, QByteArray("V02.50-ZET-8"));
    EXPECT_EQ(sim->state(), 7);
    EXPECT_EQ(sim->settings().exchangeA, 0x10);
    const QJsonObject status = sim->control(QStringLiteral("status"));
    // "silent 1.5" is given in seconds and reported as 1500 ms.
    EXPECT_DOUBLE_EQ(status[QStringLiteral("faults")][QStringLiteral("silentMs")].toDouble(), 1500);

    const QJsonObject dump = sim->control(QStringLiteral("dump 7"));
    // Slot 7's address matches the last base in the slot table checked earlier.
    EXPECT_EQ(dump[QStringLiteral("address")].toString(), QStringLiteral("0xe337"));
    EXPECT_EQ(QByteArray::fromHex(dump[QStringLiteral("hex")].toString().toLatin1()), sim->slot(7));

    sim->control(QStringLiteral("faults off"));
    sim->feed(request(CmdVersion));
    sim->feed(request(CmdVersion));
    // Request counts are keyed by the command in hex, so the two version requests appear under
    // "0x02".
    const QJsonObject stats = sim->control(QStringLiteral("stats"))[QStringLiteral("stats")].toObject();
    EXPECT_EQ(stats[QStringLiteral("requests")][QStringLiteral("0x02")].toInt(), 2);
    EXPECT_EQ(stats[QStringLiteral("slotBytesWritten")].toArray().size(), kSlotCount);
}

} // namespace
