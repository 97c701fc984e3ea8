// The download and upload step machines against a printer memory.
#include "fakeprinter.h"

#include "link/printerrecovery.h"
#include "link/printtransfer.h"
#include "link/transfercheck.h"
#include "base/crc16.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace tamrix;
using namespace transfertest;

namespace {

// Fixed date that the machines take as the computer's date; tests move the fake printer's date
// away from it with addDays to provoke a date difference or a date warning.
const QDate kToday(2026, 12, 13);

// A renderer without fonts: graphic pictures go into the raster as they
// are; a date object gives a strip whose dots depend on its font size.
TransferRenderer fakeRenderer()
{
    // Builds a zeroed raster of kRasterSize bytes and marks each dark pixel (gray below 128) of
    // every graphic object as 255, ignoring pixels that land outside the 500 by 50 area;
    // non-graphic objects add nothing.
    TransferRenderer r;
    r.raster = [](const PrintText &text, QByteArray &raster) {
        raster = QByteArray(int(kRasterSize), 0);
        for (const auto &o : text.objects()) {
            if (!o->isGraphic())
                continue;
            for (int y = 0; y < o->picture.height(); ++y)
                for (int x = 0; x < o->picture.width(); ++x) {
                    const int px = o->left + x, py = o->top + y;
                    if (px < 0 || px >= 500 || py < 0 || py >= 50)
                        continue;
                    // Rows are stored bottom-up: picture row py goes to raster row 49 - py, so a
                    // dark pixel at left 0, top 0 lands at byte 49 * 500 = 24500.
                    if (qGray(o->picture.pixel(x, y)) < 128)
                        raster[(49 - py) * 500 + px] = char(255);
                }
        }
        // The returned size stands for success; the date-glyph renderer below uses 0 and -3 for
        // its own non-strip outcomes.
        return int(kRasterSize);
    };
    // Returns 0 when the text has no date object and -3 when it has more than one; otherwise it
    // fills the strip, glyph table and 24-byte date record from the single date object.
    r.dateGlyphs = [](const PrintText &text, QByteArray &strip, GlyphTable &table, QByteArray &record) {
        const PrintObject *date = nullptr;
        int count = 0;
        for (const auto &o : text.objects())
            if (o->isDate()) {
                date = o.get();
                ++count;
            }
        if (count == 0)
            return 0;
        if (count > 1)
            return -3;
        strip = QByteArray(int(kGlyphStripSize), 0);
        // Dots every font.size columns over rows 10 to 29, so the strip, and with it its checksum,
        // changes with the font size: size 11 marks columns 0, 11, 22 and so on.
        for (int x = 0; x < 490; x += date->font.size)
            for (int row = 10; row < 30; ++row)
                strip[row * 490 + x] = char(255);
        // Entry k is 3602 + 63 * k; the first download test reads entry 1, 3602 + 63, at byte
        // offset 2 of the slot's glyph addresses.
        for (int k = 0; k < 12; ++k)
            table[std::size_t(k)] = static_cast<std::uint16_t>(3602 + 7 * 9 * k);
        // Bytes 0 to 2 carry format, change mode and offset; put stores each later value as a
        // little-endian word, low byte first. The first download test reads byte 0 and the word at
        // offset 10 (Left times 7) back from the slot's date settings.
        record = QByteArray(24, 0);
        auto put = [&](int off, int v) {
            record[off] = char(v & 0xFF);
            record[off + 1] = char((v >> 8) & 0xFF);
        };
        record[0] = char(date->dateFormat);
        record[1] = char(date->changeMode);
        record[2] = char(date->dateOffset);
        put(10, date->left * 7);
        put(12, date->top);
        put(14, 3);
        put(16, date->font.size);
        put(18, 2);
        put(20, 20);
        put(22, 99);
        return int(kGlyphStripSize);
    };
    return r;
}

// Deterministic 500 by 50 test picture: a pixel is black when (7x + 13y + seed) mod 11 is below 3,
// so x = 0, y = 0 with seed 1 gives 1 and is black; different seeds give different pictures, which
// lets uploads be compared against the exact pattern.
QImage widePattern(int seed)
{
    QImage img(500, 50, QImage::Format_RGB32);
    img.fill(Qt::white);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 500; ++x)
            if (((x * 7 + y * 13 + seed) % 11) < 3)
                img.setPixel(x, y, qRgb(0, 0, 0));
    return img;
}

// One raster object holding the seed's pattern, fixed print parameters, and orientation seed % 2,
// so odd seeds run at 180 degrees and even ones at 0.
PrintText makeText(int seed, bool withDate)
{
    PrintText t;
    t.insertRaster(widePattern(seed));
    PrintParameters p;
    p.copies = 2;
    p.printLength = 30;
    p.lead = 5;
    p.trail = 3;
    p.gap = 10;
    p.orientation = seed % 2;
    t.setParameters(p);
    if (withDate) {
        // The date is inserted after the raster, so it is objects().back(); its font size 10 +
        // seed makes each seed's glyph strip differ.
        PrintObject *d = t.insertObject(kKindDate, 40, 8);
        d->font.size = 10 + seed;
        d->dateFormat = 12;
    }
    return t;
}

// The printer is declared before the machine because the machine is constructed with a reference
// to it and members are initialised in declaration order.
struct Download {
    FakePrinter printer;
    DownloadMachine machine{printer, fakeRenderer(), [] { return kToday; }};
    // Print text number n goes to slot n - 1: send(text, 3) writes the slot at slotAddress(2).
    int send(const PrintText &text, int number = 1)
    {
        machine.start(text, number);
        return runToEnd(machine);
    }
};

// Reads the 16-bit word the fake printer holds at the given offset from the start of a slot.
std::uint16_t slotWord(const FakePrinter &p, int slot, int offset)
{
    return p.word(static_cast<std::uint16_t>(tamrix::slotAddress(slot) + offset));
}

} // namespace

TEST(DownloadMachine, WritesTheSlotAndChecksumsLast)
{
    Download d;
    const PrintText text = makeText(1, true);
    EXPECT_EQ(d.send(text, 3), kDownloadDone);
    // Progress is the machine's own count after a full write of parameters, raster and glyph
    // strip.
    EXPECT_EQ(d.machine.progress(), 3810);

    const SlotImage &img = d.machine.image();
    const SlotChecksums sums = img.checksums();
    const std::uint16_t s = tamrix::slotAddress(2);
    EXPECT_EQ(d.printer.word(s + link::kSlotParamChecksum), sums.parameters);
    EXPECT_EQ(d.printer.word(s + link::kSlotRasterChecksum), sums.raster);
    EXPECT_EQ(d.printer.word(s + link::kSlotDigitChecksum), sums.glyphStrip);
    // 0xFFFF is the value a slot without a glyph strip keeps, so a written strip must checksum to
    // something else.
    EXPECT_NE(sums.glyphStrip, 0xFFFF);
    const auto params = slotParameterBytes(headerParameters(img.header));
    EXPECT_TRUE(std::equal(params.begin(), params.end(), d.printer.memory.begin() + s + link::kSlotParameters));
    EXPECT_TRUE(std::equal(img.raster.begin(), img.raster.end(), d.printer.memory.begin() + s + link::kSlotRaster));
    EXPECT_TRUE(
        std::equal(img.glyphStrip.begin(), img.glyphStrip.end(), d.printer.memory.begin() + s + link::kSlotDigitStrip));
    // Entry 1 of the fake glyph table, 3602 + 7 * 9 * 1.
    EXPECT_EQ(d.printer.word(s + link::kSlotGlyphAddresses + 2), 3602 + 63);
    // Date settings from the date record: format 12, column Left x 7.
    EXPECT_EQ(d.printer.memory[s + link::kSlotDateSettings], 12);
    EXPECT_EQ(d.printer.word(s + link::kSlotDateSettings + 10), 40 * 7);

    // 3 invalidations, parameters and date, 170 + 167 chunks, 12 glyphs, 3 checksums.
    EXPECT_EQ(d.printer.writes, 3 + 2 + 170 + 167 + 12 + 3);
    const auto &w = d.printer.written;
    ASSERT_GE(w.size(), 3u);
    // The parameter checksum is both the first write (its invalidation) and the very last, so a
    // slot cut off anywhere in between never reads as valid.
    EXPECT_EQ(w[0].first, s + link::kSlotParamChecksum);
    EXPECT_EQ(w[w.size() - 1].first, s + link::kSlotParamChecksum);
    EXPECT_EQ(w[w.size() - 3].first, s + link::kSlotRasterChecksum);
    // Stopped before, stopped after.
    EXPECT_EQ(d.printer.statesSet, (std::vector<int>{5, 3}));
}

TEST(DownloadMachine, UnchangedTextIsNotWrittenAgainAndPrintingResumes)
{
    // A second send of the same text compares instead of writing: only three reads, no writes.
    Download d;
    const PrintText text = makeText(2, true);
    ASSERT_EQ(d.send(text), kDownloadDone);
    // The printer is found printing (4), so after the write-free send it is put back to 4 rather
    // than to stop.
    d.printer.state = 4;
    d.printer.clearCounters();
    EXPECT_EQ(d.send(text), kDownloadDone);
    EXPECT_EQ(d.printer.writes, 0);
    EXPECT_EQ(d.printer.reads, 3);
    EXPECT_EQ(d.printer.statesSet, (std::vector<int>{5, 4}));
}

TEST(DownloadMachine, ChangingCopiesRewritesParametersOnly)
{
    Download d;
    PrintText text = makeText(3, true);
    ASSERT_EQ(d.send(text), kDownloadDone);
    PrintParameters p = text.parameters();
    p.copies = 5;
    text.setParameters(p);
    d.printer.clearCounters();
    ASSERT_EQ(d.send(text), kDownloadDone);
    const std::uint16_t s = tamrix::slotAddress(0);
    // Copies live in the parameter bytes (offset 10 holds 5 afterwards); the raster and strip
    // areas are left untouched, giving 3 invalidations, 2 writes and 3 checksums.
    EXPECT_TRUE(d.printer.wroteInto(s + link::kSlotParameters, 11));
    EXPECT_TRUE(d.printer.wroteInto(s + link::kSlotDateSettings, 12));
    EXPECT_FALSE(d.printer.wroteInto(s + link::kSlotRaster, 3563));
    EXPECT_FALSE(d.printer.wroteInto(s + link::kSlotDigitStrip, 3493 + 24));
    EXPECT_EQ(d.printer.writes, 3 + 2 + 3);
    EXPECT_EQ(d.printer.memory[s + link::kSlotParameters + 10], 5);
}

TEST(DownloadMachine, WithoutDateObjectTheStripIsNotWritten)
{
    Download d;
    const PrintText text = makeText(4, false);
    ASSERT_EQ(d.send(text), kDownloadDone);
    const std::uint16_t s = tamrix::slotAddress(0);
    // Without a date object the digit checksum is left at 0xFFFF.
    EXPECT_EQ(d.printer.word(s + link::kSlotDigitChecksum), 0xFFFF);
    EXPECT_FALSE(d.printer.wroteInto(s + link::kSlotDigitStrip, 3493 + 24));
    EXPECT_EQ(d.printer.writes, 3 + 2 + 170 + 3);
    // The date bytes of the header are zero.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(d.printer.memory[s + link::kSlotDateSettings + i], 0);
}

TEST(DownloadMachine, DateDifferenceEndsBeforeAnything)
{
    Download d;
    // One day off is enough; the machine ends before any write and before touching the printer
    // state.
    d.printer.date = kToday.addDays(1);
    EXPECT_EQ(d.send(makeText(1, true)), kDownloadDateDiffers);
    EXPECT_EQ(d.printer.writes, 0);
    EXPECT_TRUE(d.printer.statesSet.empty());
    EXPECT_EQ(downloadMessage(kDownloadDateDiffers),
              QString::fromUtf8("Datum und Zeit von Computer und Drucker stimmen nicht überein."));
}

TEST(DownloadMachine, DateRangeOfThePrinter)
{
    struct Case {
        int offset, changeMode, maxOffset, result;
    };
    // With a printer limit of 28 days, offsets 30 and -29 and change modes 4 and 5 are refused;
    // with a limit of 125 the same offset 30 and mode 5 pass.
    const Case cases[] = {
        {30, 0, 28, kDownloadOffsetUnsupported},
        {-29, 0, 28, kDownloadOffsetUnsupported},
        {28, 3, 28, kDownloadDone},
        {0, 5, 28, kDownloadChangeModeUnsupported},
        {0, 4, 28, kDownloadChangeModeUnsupported},
        {30, 5, 125, kDownloadDone},
        {-125, 10, 125, kDownloadDone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " mode " << c.changeMode << " max " << c.maxOffset);
        Download d;
        // Found printing, so every case, refused or done, must end with state 4 again.
        d.printer.state = 4;
        d.printer.maxOffset = c.maxOffset;
        PrintText text = makeText(1, true);
        // objects().back() is the date object that makeText inserted last.
        text.objects().back()->dateOffset = static_cast<std::int8_t>(c.offset);
        text.objects().back()->changeMode = static_cast<std::uint8_t>(c.changeMode);
        EXPECT_EQ(d.send(text), c.result);
        EXPECT_EQ(d.printer.state, 4); // put back as it was
        if (c.result != kDownloadDone) {
            EXPECT_EQ(d.printer.writes, 0);
        }
    }
    EXPECT_EQ(downloadMessage(kDownloadOffsetUnsupported),
              QString::fromUtf8("Drucker unterstützt nur Datierung von -28..+28 Tagen."));
    EXPECT_EQ(downloadMessage(kDownloadChangeModeUnsupported),
              QString::fromUtf8("Drucker unterstützt den Datumswechselmodus nicht."));
}

TEST(DownloadMachine, PulledCableLeavesTheSlotEmptyAndTheNextSendRewritesIt)
{
    Download d;
    const PrintText first = makeText(5, true);
    ASSERT_EQ(d.send(first), kDownloadDone);
    const PrintText second = makeText(6, true);
    // Unplug after the checks and some raster chunks.
    d.printer.requestsUntilUnplug = 4 + 3 + 3 + 2 + 50;
    d.printer.clearCounters();
    d.machine.start(second, 1);
    int ticks = 0, r = kDownloadContinue;
    // The tick bound keeps a machine that never ends from hanging the test.
    while (r == kDownloadContinue && ticks < 10000) {
        r = d.machine.tick();
        ++ticks;
    }
    EXPECT_EQ(r, kDownloadFailed);
    EXPECT_EQ(downloadMessage(r), QStringLiteral("Download war nicht erfolgreich."));
    // The invalidation written first survives the cut, so the slot reads as empty.
    EXPECT_EQ(slotWord(d.printer, 0, link::kSlotParamChecksum), 0xFFFF);

    // An upload sees an empty slot.
    d.printer.requestsUntilUnplug = -1;
    UploadMachine up(d.printer, [] { return kToday; });
    up.start(0);
    EXPECT_EQ(runToEnd(up), kUploadDone);
    EXPECT_TRUE(up.contents().empty);

    // Plugged in again: the next send rewrites everything.
    d.printer.clearCounters();
    ASSERT_EQ(d.send(second), kDownloadDone);
    // After the cut both raster and strip are written again even though part of them was already
    // in place.
    EXPECT_TRUE(d.machine.writes().raster);
    EXPECT_TRUE(d.machine.writes().glyphStrip);
    EXPECT_EQ(slotWord(d.printer, 0, link::kSlotParamChecksum), d.machine.image().checksums().parameters);
}

TEST(DownloadMachine, RetryRules)
{
    {
        // No green indicator: the tenth tick fails.
        Download d;
        // Without the ready indicator nine ticks continue and the tenth ends in failure.
        d.printer.ready = false;
        const PrintText text = makeText(1, false); // lives as long as the machine
        d.machine.start(text, 1);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(d.machine.tick(), kDownloadContinue);
        EXPECT_EQ(d.machine.tick(), kDownloadFailed);
    }
    {
        // The printer never reaches state 5: reading repeats 1001 times,
        // the 1002nd repetition gives up.
        Download d;
        // The state read never shows 5, so once the machine reaches step 4 it repeats the read
        // 1001 times and gives up on the next tick.
        d.printer.stateFollows = false;
        const PrintText text = makeText(1, false); // lives as long as the machine
        d.machine.start(text, 1);
        while (d.machine.step() != 4)
            ASSERT_EQ(d.machine.tick(), kDownloadContinue);
        for (int i = 0; i < 1001; ++i)
            ASSERT_EQ(d.machine.tick(), kDownloadContinue) << i;
        EXPECT_EQ(d.machine.tick(), kDownloadGaveUp);
    }
    {
        // Setting the state fails: limit 200.
        Download d;
        // Setting the state keeps failing: three ticks for steps 0 to 2, then 201 repetitions
        // before the machine gives up.
        d.printer.failSetState = true;
        const PrintText text = makeText(1, false); // lives as long as the machine
        d.machine.start(text, 1);
        int ticks = 0;
        while (d.machine.tick() == kDownloadContinue)
            ++ticks;
        EXPECT_EQ(d.machine.result(), kDownloadGaveUp);
        EXPECT_EQ(ticks, 3 + 201); // steps 0..2, then 201 repetitions
    }
    {
        // Errors between repetitions do not add up.
        StepCounters c;
        using O = StepCounters::Outcome;
        // 450 errors in all over 50 rounds, and book still answers 0 each time, because each
        // Repeat interrupts the run of errors.
        for (int i = 0; i < 50; ++i) {
            for (int e = 0; e < 9; ++e)
                ASSERT_EQ(c.book(O::Error, 1000), 0);
            ASSERT_EQ(c.book(O::Repeat, 1000), 0);
        }
    }
}

TEST(UploadMachine, ReadsBackWhatWasSent)
{
    for (bool withDate : {false, true}) {
        for (int seed : {1, 2}) { // seed 1 at 180 degrees, 2 at 0
            SCOPED_TRACE(testing::Message() << "seed " << seed << " date " << withDate);
            Download d;
            const PrintText text = makeText(seed, withDate);
            // Sent as print text 8, so it is read back below from slot 7.
            ASSERT_EQ(d.send(text, 8), kDownloadDone);

            UploadMachine up(d.printer, [] { return kToday; });
            d.printer.state = 4;
            d.printer.clearCounters();
            up.start(7);
            EXPECT_EQ(runToEnd(up), kUploadDone);
            EXPECT_EQ(up.progress(), 1650);
            // One state read, two further reads and 155 data reads; the upload sets state 5 and
            // returns to the printing state 4 it found.
            EXPECT_EQ(d.printer.reads, 1 + 2 + 155);
            EXPECT_EQ(d.printer.statesSet, (std::vector<int>{5, 4}));
            EXPECT_FALSE(up.contents().empty);

            PrintText back;
            applyUpload(back, up.contents());
            ASSERT_EQ(back.objectCount(), 1);
            // An uploaded text comes back in mode 2 with a single picture object equal to the
            // pattern, parameters unchanged.
            EXPECT_EQ(back.mode(), 2);
            EXPECT_EQ(back.parameters(), text.parameters());
            EXPECT_EQ(back.objects()[0]->picture.convertToFormat(QImage::Format_RGB32), widePattern(seed));
            // The upload's date settings equal those in the header the download built.
            EXPECT_EQ(up.contents().date, headerDateSettings(d.machine.image().header));
        }
    }
}

TEST(UploadMachine, EmptySlotAndDateWarning)
{
    FakePrinter printer;
    // A printer one day behind gives a warning, not a failure; the empty slot needs only the
    // single read.
    printer.date = kToday.addDays(-1);
    UploadMachine up(printer, [] { return kToday; });
    up.start(2);
    EXPECT_EQ(runToEnd(up), kUploadDateWarning);
    EXPECT_TRUE(up.contents().empty);
    EXPECT_EQ(printer.reads, 1);
    EXPECT_EQ(uploadMessage(kUploadDateWarning), QStringLiteral("Upload erfolgreich beendet."));

    PrintText text = makeText(1, true);
    // Applying an empty upload clears the text: no objects and default parameters.
    applyUpload(text, up.contents());
    EXPECT_EQ(text.objectCount(), 0);
    EXPECT_EQ(text.parameters(), PrintParameters{});
}

TEST(GroupTransfer, StateKeptFromTheFirstTextAndDateCheckedOnce)
{
    FakePrinter printer;
    printer.state = 4;
    Group group;
    // Every third text carries a date object, so the group mixes texts with and without a strip.
    for (int n = 1; n <= 8; ++n)
        group.text(n) = makeText(n, n % 3 == 0);

    GroupDownload down(printer, fakeRenderer(), [] { return kToday; });
    std::vector<int> done;
    down.onTextDone = [&](int n) { done.push_back(n); };
    down.start(group);
    EXPECT_EQ(runToEnd(down), kDownloadDone);
    EXPECT_EQ(done, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(printer.statesSet, (std::vector<int>{5, 4}));
    // The state is read twice and set only once to 5 and once back to 4 for all eight texts, not
    // per text.
    EXPECT_EQ(printer.stateReads, 2);

    // Read back as a group: the date is compared with the last slot only.
    printer.clearCounters();
    // Three days ahead: the group upload still completes with the date warning.
    printer.date = kToday.addDays(3);
    GroupUpload up(printer, [] { return kToday; });
    up.start();
    EXPECT_EQ(runToEnd(up), kUploadDateWarning);
    EXPECT_EQ(printer.statesSet, (std::vector<int>{5, 4}));
    for (int n = 1; n <= 8; ++n) {
        PrintText back;
        applyUpload(back, up.contents()[std::size_t(n - 1)]);
        EXPECT_EQ(back.parameters(), group.text(n).parameters()) << n;
        EXPECT_EQ(back.objects()[0]->picture.convertToFormat(QImage::Format_RGB32), widePattern(n)) << n;
    }

    // A date difference stops the group before anything is written.
    printer.clearCounters();
    // The printer date is still three days off, so the next group download ends with the date
    // difference before any write.
    down.start(group);
    EXPECT_EQ(runToEnd(down), kDownloadDateDiffers);
    EXPECT_EQ(printer.writes, 0);
}

// A transfer that fails after setting 'PC' leaves the printer as it found it,
// as far as the printer still answers; a retry restores the state found by
// the first attempt, not the 'PC' that attempt left behind.
TEST(TransferState, FailureAndRetryRestoreTheStateFound)
{
    const PrintText text = makeText(1, false);
    // Run once with the printer found printing and once found stopped.
    for (const int found : {link::stateCode(link::PrinterState::Printing), link::stateCode(link::PrinterState::Stop)}) {
        SCOPED_TRACE(found);
        {
            Download d;
            d.printer.state = found;
            // Every memory request fails, but the printer still answers state requests, so the
            // state found can be restored.
            d.printer.failMemory = true;
            EXPECT_EQ(d.send(text), kDownloadFailed);
            EXPECT_EQ(d.printer.state, found);
        }
        {
            FakePrinter printer;
            printer.state = found;
            printer.failMemory = true;
            UploadMachine upload(printer, [] { return kToday; });
            upload.start(2);
            EXPECT_EQ(runToEnd(upload), kUploadFailed);
            EXPECT_EQ(printer.state, found);
        }
        {
            // The cable is pulled after 'PC' was set: nothing can be restored.
            Download d;
            d.printer.state = found;
            // Eight requests reach past setting PC, then the link is dead, so the printer stays in
            // PC.
            d.printer.requestsUntilUnplug = 8;
            EXPECT_EQ(d.send(text), kDownloadFailed);
            EXPECT_EQ(d.printer.state, link::stateCode(link::PrinterState::Pc));
            // keptState holds the state the first attempt found, not the PC it left.
            const int first = d.machine.keptState();
            // Plugged in again: the retry ends in the state found first.
            d.printer.requestsUntilUnplug = -1;
            DownloadMachine retry(d.printer, fakeRenderer(), [] { return kToday; });
            // Handing the found state to the retry makes it restore that state instead of the PC
            // it now finds.
            retry.carryFoundState(first);
            retry.start(text, 1);
            EXPECT_EQ(runToEnd(retry), kDownloadDone);
            EXPECT_EQ(d.printer.state, found);
        }
    }
}

TEST(TransferState, GroupDownloadFailingMidwayRestoresTheState)
{
    FakePrinter printer;
    printer.state = link::stateCode(link::PrinterState::Printing);
    GroupDownload download(printer, fakeRenderer(), [] { return kToday; });
    Group group;
    for (int n = 1; n <= 8; ++n)
        group.text(n) = makeText(n, false);
    // The failure starts once text 3 is done, so texts 4 to 8 fail; the group still restores the
    // printing state.
    download.onTextDone = [&](int number) {
        if (number == 3)
            printer.failMemory = true;
    };
    download.start(group);
    EXPECT_EQ(runToEnd(download), kDownloadFailed);
    EXPECT_EQ(printer.state, link::stateCode(link::PrinterState::Printing));
}

// What the printer cannot hold is refused before any request: two date
// objects, a total length beyond 16 bits of columns, a date font whose
// digits are wider than the 490-dot strip.
TEST(TransferRefusal, NothingIsSentForWhatCannotBeSent)
{
    struct Case {
        const char *name;
        std::function<void(PrintText &)> spoil;
        const char *reasonPart;
    };
    const std::vector<Case> cases = {
        {"two dates",
         [](PrintText &t) {
             // As a file written elsewhere can hold them; the editor never makes two.
             t.appendObject(std::make_unique<PrintObject>(kKindDate));
             t.appendObject(std::make_unique<PrintObject>(kKindDate));
         },
         "2 Datumsobjekte"},
        {"total beyond 16 bits",
         [](PrintText &t) { t.setParameters(PrintParameters{.copies = 50, .printLength = 42, .gap = 100}); },
         "Gesamtl"},
        {"date strip too wide",
         [](PrintText &t) { t.insertObject(kKindDate, 10, 5)->font.size = 200; },
         "zu breit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PrintText text = makeText(1, false);
        c.spoil(text);
        EXPECT_TRUE(transferRefusal(text).contains(QString::fromUtf8(c.reasonPart))) << transferRefusal(text).toStdString();

        Download d;
        d.printer.state = link::stateCode(link::PrinterState::Printing);
        EXPECT_EQ(d.send(text), kDownloadRefused);
        EXPECT_TRUE(d.machine.refusal().contains(QString::fromUtf8(c.reasonPart)));
        // The refusal comes before any request: no state read, no state set, no memory access.
        EXPECT_EQ(d.printer.stateReads, 0);
        EXPECT_TRUE(d.printer.statesSet.empty());
        EXPECT_EQ(d.printer.writes + d.printer.reads, 0);

        // In a group, a refused print text 5 stops the group before print text 1.
        FakePrinter printer;
        GroupDownload download(printer, fakeRenderer(), [] { return kToday; });
        Group group;
        for (int n = 1; n <= 8; ++n)
            group.text(n) = makeText(n, false);
        c.spoil(group.text(5));
        download.start(group);
        EXPECT_EQ(runToEnd(download), kDownloadRefused);
        // The group names the refused text by number, and texts 1 to 4 are not sent either.
        EXPECT_TRUE(download.refusal().startsWith(QStringLiteral("Drucktext 5: ")));
        EXPECT_EQ(printer.stateReads + printer.reads + printer.writes, 0);
    }
    EXPECT_TRUE(transferRefusal(makeText(2, true)).isEmpty());
    EXPECT_EQ(totalColumns(PrintParameters{.copies = 38, .printLength = 42, .gap = 100}), 38 * 500 + 37 * 1200);
}

// After a failed transfer the printer is put back into the state it was
// found in as soon as the link answers again, within a bound; its own error
// state is left alone.
TEST(PrinterRecovery, PutsThePrinterBackOnceTheLinkAnswers)
{
    struct Case {
        const char *name;
        int found;
        int stateNow;
        std::int64_t deadUntilMs; // the link answers nothing before
        int result;
        int stateAfter;
        int stateLeft;
    };
    // States: 3 stopped, 4 printing, 5 PC, 8 the printer's own error. A link dead for 12 s exceeds
    // the recovery's bound, so it gives up with the printer still in PC and stateLeft 0.
    const Case cases[] = {
        {"printing, link fine", 4, 5, 0, kRecoveryDone, 4, 4},
        {"stopped, link fine", 3, 5, 0, kRecoveryDone, 3, 3},
        {"found in PC goes to stop", 5, 5, 0, kRecoveryDone, 3, 3},
        {"link back after 1.2 s", 4, 5, 1200, kRecoveryDone, 4, 4},
        {"link back after 9 s", 4, 5, 9000, kRecoveryDone, 4, 4},
        {"link back after 12 s", 4, 5, 12000, kRecoveryGaveUp, 5, 0},
        {"the printer's own error", 4, 8, 0, kRecoveryDone, 8, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakePrinter printer;
        printer.state = c.stateNow;
        std::int64_t now = 0;
        PrinterRecovery recovery(printer, [&] { return now; });
        recovery.start(c.found);
        int r;
        int setsWhileDead = 0;
        // Starting at -1000 makes the first attempt count as a 1000 ms interval in longestPause.
        std::int64_t lastAttempt = -1000;
        std::int64_t longestPause = 0;
        for (;;) {
            const bool dead = now < c.deadUntilMs;
            // 0 makes every request fail at once; -1 never unplugs.
            printer.requestsUntilUnplug = dead ? 0 : -1;
            if ((r = recovery.tick()) != kRecoveryContinue)
                break;
            // A failed request costs its reception time-out, a pause its length.
            if (!recovery.waiting()) {
                longestPause = std::max(longestPause, now - lastAttempt);
                lastAttempt = now;
                setsWhileDead += dead;
            }
            // Simulated time: 10 ms per waiting tick, 110 ms for a request that times out, 2 ms
            // for an answered one.
            now += recovery.waiting() ? 10 : (dead ? 110 : 2);
            ASSERT_LT(now, 20000);
        }
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(printer.state, c.stateAfter);
        EXPECT_EQ(recovery.stateLeft(), c.stateLeft);
        // Attempts keep coming with pauses, but never more than a second apart.
        EXPECT_LE(longestPause, PrinterRecovery::kLongestPauseMs + 120);
        // Once the link answers the printer is restored within one longest pause plus 200 ms.
        if (c.deadUntilMs > 0 && c.result == kRecoveryDone)
            EXPECT_LT(now, c.deadUntilMs + PrinterRecovery::kLongestPauseMs + 200);
        // Over 9 s or more of dead link, fewer than 25 attempts, so attempts are spaced by pauses.
        if (c.deadUntilMs >= 9000)
            EXPECT_LT(setsWhileDead, 25); // pauses, not a request every 110 ms
    }
}

// A group download cut in print text 3: once the link is back, the printer
// prints again and the slots read as 1-2 new, 3 empty, 4-8 old.
TEST(PrinterRecovery, SaysWhatAGroupDownloadCutMidwayLeft)
{
    FakePrinter printer;
    Group oldGroup, newGroup;
    for (int n = 1; n <= 8; ++n) {
        // Even-numbered texts carry a date, so both groups mix texts with and without a strip.
        oldGroup.text(n) = makeText(n, n % 2 == 0);
        newGroup.text(n) = makeText(n + 20, n % 2 == 0);
    }
    {
        GroupDownload first(printer, fakeRenderer(), [] { return kToday; });
        first.start(oldGroup);
        ASSERT_EQ(runToEnd(first), kDownloadDone);
    }
    printer.state = link::stateCode(link::PrinterState::Printing);
    GroupDownload download(printer, fakeRenderer(), [] { return kToday; });
    download.onTextDone = [&](int number) {
        if (number == 2)
            printer.requestsUntilUnplug = 40; // in the raster of print text 3
    };
    download.start(newGroup);
    ASSERT_EQ(runToEnd(download), kDownloadFailed);
    EXPECT_TRUE(download.askedForPc());
    EXPECT_EQ(printer.state, link::stateCode(link::PrinterState::Pc)); // the line stands

    printer.requestsUntilUnplug = -1; // the link is back
    PrinterRecovery recovery(printer);
    // The expectations from the cut download let the recovery classify each slot as new, empty or
    // old.
    recovery.start(download.keptState(), download.expectations());
    EXPECT_EQ(runToEnd(recovery), kRecoveryDone);
    EXPECT_EQ(printer.state, link::stateCode(link::PrinterState::Printing));
    EXPECT_TRUE(recovery.restored());
    EXPECT_EQ(slotClassesText(recovery.slotClasses()), QStringLiteral("1-2 new, 3 empty, 4-8 old"));
}
