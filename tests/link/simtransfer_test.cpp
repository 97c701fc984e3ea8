// Transfers through the serial link to the simulated printer.
#include "simprinter.h"

#include "model/render.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace transfertest;

TEST(SimTransfer, GroupSentAndFetchedBackAndSentAgainWritesNothing)
{
    // Text n lands in slot n − 1. Every slot must receive more than 3000 bytes, and the printer
    // must end in state 3.
    SimPrinter p;
    const Group group = makeGroup();
    ASSERT_EQ(p.sendGroup(group), kDownloadDone);
    EXPECT_EQ(p.simulator.state(), 3);
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(p.simulator.statistics().slotBytesWritten[std::size_t(n)] > 3000, true) << n;

    GroupUpload up(p.printer);
    up.start();
    ASSERT_EQ(p.run(up), kUploadDone);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const SlotContents &c = up.contents()[std::size_t(n - 1)];
        ASSERT_FALSE(c.empty);
        QByteArray expected;
        // The upload's raster must equal a fresh local render, and the render is expected to
        // return 25000. Only even texts carry a date, so odd slots read back format 0 and offset
        // 0.
        ASSERT_EQ(renderRaster(group.text(n), expected), 25000);
        EXPECT_EQ(c.raster(), expected);
        PrintText back;
        applyUpload(back, c);
        EXPECT_EQ(back.parameters(), group.text(n).parameters());
        EXPECT_EQ(c.date.format, n % 2 == 0 ? 2 : 0);
        EXPECT_EQ(c.date.dayOffset, n % 2 == 0 ? n : 0);
    }

    // Resetting the statistics isolates the repeated send. It must write nothing, using exactly
    // three memory reads per slot (8 × 3) to see that nothing changed.
    p.simulator.resetStatistics();
    ASSERT_EQ(p.sendGroup(group), kDownloadDone);
    const sim::Statistics stats = p.simulator.statistics();
    EXPECT_EQ(stats.writeRequests, 0u);
    EXPECT_EQ(stats.requests.at(link::kCmdReadMemory), 8u * 3u);
}

// Only text 4's copies change, which touches slot 3. The first two bytes change and the copies
// byte reads 9, while everything from the raster checksum on stays the same.
TEST(SimTransfer, ChangingOnlyCopiesRewritesParametersDateAndItsChecksum)
{
    SimPrinter p;
    Group group = makeGroup();
    ASSERT_EQ(p.sendGroup(group), kDownloadDone);
    const QByteArray before = p.slot(3);

    PrintParameters params = group.text(4).parameters();
    params.copies = 9;
    group.text(4).setParameters(params);
    p.simulator.resetStatistics();
    ASSERT_EQ(p.sendGroup(group), kDownloadDone);

    const QByteArray after = p.slot(3);
    ASSERT_EQ(after.size(), before.size());
    // Everything from the raster checksum on stays as it was.
    EXPECT_EQ(after.mid(link::kSlotRasterChecksum), before.mid(link::kSlotRasterChecksum));
    EXPECT_NE(after.mid(0, 2), before.mid(0, 2));
    EXPECT_EQ(static_cast<std::uint8_t>(after[link::kSlotParameters + 10]), 9);
    const sim::Statistics stats = p.simulator.statistics();
    // Three checksums invalidated and written again, parameters and date.
    EXPECT_EQ(stats.slotBytesWritten[3], 6u + 11u + 12u + 6u);
    for (int n : {0, 1, 2, 4, 5, 6, 7})
        EXPECT_EQ(stats.slotBytesWritten[std::size_t(n)], 0u) << n;
}

TEST(SimTransfer, DateRangeRefusedOnAShortRangePrinter)
{
    // A profile whose date range tops out at 28. Setting state 4 first lets the test check that a
    // refused download leaves the state alone.
    SimPrinter p(sim::Profile{sim::DeviceType::Kal, false, 24}); // maximum 28
    p.simulator.setState(4);
    const QByteArray memory = p.simulator.memory();

    struct Case {
        int offset, mode, result;
    };
    // Offset 30 is past the maximum of 28, and change mode 5 is refused on this profile. Each case
    // must fail with its own code, changing neither state nor memory and sending no write request.
    for (const Case c : {Case{30, 0, kDownloadOffsetUnsupported}, Case{0, 5, kDownloadChangeModeUnsupported}}) {
        PrintText text = makeText(2);
        text.objects().back()->dateOffset = static_cast<std::int8_t>(c.offset);
        text.objects().back()->changeMode = static_cast<std::uint8_t>(c.mode);
        DownloadMachine m(p.printer, defaultTransferRenderer());
        m.start(text, 1);
        EXPECT_EQ(p.run(m), c.result);
        EXPECT_EQ(p.simulator.state(), 4);
        EXPECT_EQ(p.simulator.memory(), memory);
    }
    EXPECT_EQ(p.simulator.statistics().writeRequests, 0u);

    // A long-range printer takes both.
    SimPrinter longRange;
    PrintText text = makeText(2);
    text.objects().back()->dateOffset = 30;
    text.objects().back()->changeMode = 5;
    DownloadMachine m(longRange.printer, defaultTransferRenderer());
    m.start(text, 1);
    EXPECT_EQ(longRange.run(m), kDownloadDone);
}

TEST(SimTransfer, PrinterDateDifferenceEndsBeforeAnythingIsWritten)
{
    SimPrinter p;
    // Moving the printer clock back two days makes the group send stop with kDownloadDateDiffers
    // before any write or state change.
    p.simulator.setClockOffsetSeconds(-2 * 24 * 3600);
    p.simulator.resetStatistics();
    EXPECT_EQ(p.sendGroup(makeGroup()), kDownloadDateDiffers);
    const sim::Statistics stats = p.simulator.statistics();
    EXPECT_EQ(stats.writeRequests, 0u);
    EXPECT_EQ(stats.stateSets, 0u);
}

TEST(SimTransfer, PulledCableInTheRasterLeavesTheSlotEmpty)
{
    SimPrinter p;
    const PrintText first = makeText(3);
    // Text number 2 is stored in slot index 1. A first complete download fills it, so the later
    // failure must actively empty it.
    DownloadMachine m(p.printer, defaultTransferRenderer());
    m.start(first, 2);
    ASSERT_EQ(p.run(m), kDownloadDone);

    const PrintText second = makeText(5);
    m.start(second, 2);
    // Ticks until the machine is at step 801 with progress past 600, then silences the printer, so
    // the failure falls partway into the transfer.
    while (!(m.step() == 801 && m.progress() > 600))
        ASSERT_EQ(m.tick(), kDownloadContinue);
    p.simulator.silence(60000);
    EXPECT_EQ(p.run(m), kDownloadFailed);
    p.simulator.silence(0);

    const QByteArray slot = p.slot(1);
    // Both leading bytes at 0xFF mark the slot empty, which the upload machine then reports.
    EXPECT_EQ(static_cast<std::uint8_t>(slot[0]), 0xFF);
    EXPECT_EQ(static_cast<std::uint8_t>(slot[1]), 0xFF);
    UploadMachine up(p.printer);
    up.start(1);
    EXPECT_EQ(p.run(up), kUploadDone);
    EXPECT_TRUE(up.contents().empty);

    p.simulator.resetStatistics();
    m.start(second, 2);
    ASSERT_EQ(p.run(m), kDownloadDone);
    // Resending after the failure must rewrite at least 3563 bytes, and the raster read back must
    // equal the local render.
    EXPECT_GE(p.simulator.statistics().slotBytesWritten[1], 3563u);
    up.start(1);
    ASSERT_EQ(p.run(up), kUploadDone);
    QByteArray expected;
    renderRaster(second, expected);
    EXPECT_EQ(up.contents().raster(), expected);
}
