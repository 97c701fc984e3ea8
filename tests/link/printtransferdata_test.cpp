/*
 * Checks the byte layouts that carry a print slot to the printer: slot addresses, the
 * little-endian parameter header with its date settings, the big-endian slot parameter and date
 * fields, and the CRC-16 checksums over the header and the glyph strip. It also checks the
 * conversion between millimetres and columns, at 12 columns per millimetre with a 500-column cap.
 * Most tests encode a value, compare it with hand-built bytes and parse it back, so both
 * directions of each conversion are fixed.
 */
#include "link/printtransferdata.h"
#include "base/crc16.h"

#include <gtest/gtest.h>

using namespace tamrix;

TEST(TransferData, SlotAddresses)
{
    const std::uint16_t expected[] = {0x2080, 0x3C51, 0x5822, 0x73F3, 0x8FC4, 0xAB95, 0xC766, 0xE337};
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(slotAddress(n), expected[n]);
    // The out-of-range numbers 9 and -1 both fall back to slot 0's address.
    EXPECT_EQ(slotAddress(9), 0x2080);
    EXPECT_EQ(slotAddress(-1), 0x2080);
}

TEST(TransferData, ParameterHeaderBytes)
{
    // 3 copies of 20 mm, trail 7, lead 10, gap 5, 180 degrees, with a date.
    const SlotParameters p = slotParametersFromMm(3, 7, 10, 1, 20, 5);
    DateSettings d;
    d.format = 12;
    d.changeMode = 3;
    // A negative day offset is stored as a two's-complement byte: -2 becomes 0xFE.
    d.dayOffset = -2;
    d.nozzleMask = {1, 2, 3, 4, 5, 6, 7};
    d.column = 7 * 100;
    // The header scales millimetres by 12 into columns and writes each as a 16-bit pair, low byte
    // first.
    const ParameterHeader h = makeParameterHeader(p, d);
    const ParameterHeader expected = {
        84, 0,  // trail 7 x 12
        240, 0, // length 20 x 12
        120, 0, // lead 10 x 12
        1, 0,   // 180 degrees
        60, 0,  // gap 5 x 12
        3,      // copies
        12, 3, 0xFE, 1, 2, 3, 4, 5, 6, 7,
        0xBC, 0x02, // 700 little-endian
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(h, expected);
    EXPECT_EQ(headerParameters(h), p);
    EXPECT_EQ(headerDateSettings(h), d);
    EXPECT_EQ(parameterChecksum(h), crc16(std::span<const std::uint8_t>(expected)));
}

TEST(TransferData, FullLengthIsCappedAt500Columns)
{
    // 42 mm are 504 columns; the printer gets 500, its length field 509.
    const SlotParameters p = slotParametersFromMm(1, 0, 0, 0, 42, 10);
    // 42 mm × 12 = 504 columns, so slotParametersFromMm already applies the 500-column cap.
    EXPECT_EQ(p.length, 500);
    const ParameterHeader h = makeParameterHeader(p);
    EXPECT_EQ(h[2], 0xF4);
    EXPECT_EQ(h[3], 0x01);
    // Unlike the header, the slot field is big-endian and holds the length plus 9, so 500 becomes
    // 509.
    const SlotParameterBytes b = slotParameterBytes(p);
    EXPECT_EQ((b[2] << 8) | b[3], 509);
    // Read back, 500 columns mean 42 mm again.
    EXPECT_EQ(mmParametersFromSlot(parseSlotParameters(b)).length, 42);
}

TEST(TransferData, SlotParameterFieldRoundTrip)
{
    // copies 2, length 480, lead 0, gap 120, trail 60 (columns).
    SlotParameters p;
    p.copies = 2;
    p.length = 480;
    p.lead = 0;
    p.gap = 120;
    p.trail = 60;
    p.orientation = 1;
    const SlotParameterBytes b = slotParameterBytes(p);
    // Bytes 0-1 hold the total 1140 (0x0474) and bytes 2-3 the length field 489 (0x01E9 = 480 +
    // 9), both high byte first.
    const SlotParameterBytes expected = {0x04, 0x74, 0x01, 0xE9, 0x00, 0x00, 0x01, 0x00, 0x00, 0x78, 0x02};
    EXPECT_EQ(b, expected); // total 1140, length field 489
    EXPECT_EQ(parseSlotParameters(b), p);
}

TEST(TransferData, MillimetresFromSlot)
{
    SlotParameters p;
    p.copies = 4;
    p.length = 239; // just under 20 mm
    p.lead = 131;
    p.gap = 12;
    p.trail = 6000;
    p.orientation = 1;
    // The way back divides by 12 and truncates: length 239 gives 19, lead 131 gives 10, gap 12
    // gives 1 and trail 6000 gives 500.
    EXPECT_EQ(mmParametersFromSlot(p), (MmParameters{4, 500, 10, 1, 19, 1}));
    p.length = 499;
    EXPECT_EQ(mmParametersFromSlot(p).length, 41);
    // 0xFFF8 is what a field of 1 yields after subtracting 9 in 16 bits, so it must map to 42 mm
    // rather than to a huge length.
    p.length = 0xFFF8; // field below 9 on a foreign printer: treated as full length
    EXPECT_EQ(mmParametersFromSlot(p).length, 42);
}

TEST(TransferData, DateSettingsFieldIsBigEndian)
{
    DateSettings d;
    d.format = 21;
    d.changeMode = 10;
    d.dayOffset = -28;
    d.nozzleMask = {0x66, 0x66, 0x66, 0x60, 0, 0, 0x80};
    d.column = 0x1234;
    // The date field puts the column high byte first, 0x1234 as 0x12 0x34, and stores -28 as 0xE4.
    const SlotDateBytes b = slotDateBytes(d);
    const SlotDateBytes expected = {21, 10, 0xE4, 0x66, 0x66, 0x66, 0x60, 0, 0, 0x80, 0x12, 0x34};
    EXPECT_EQ(b, expected);
    EXPECT_EQ(parseSlotDateSettings(b), d);
}

TEST(TransferData, GlyphStripChecksumCoversElevenLittleEndianEntries)
{
    std::vector<std::uint8_t> strip(kEncodedGlyphStripSize, 0xFF);
    strip[100] = 0x5A;
    GlyphTable table{};
    for (int k = 0; k < kGlyphCount; ++k)
        table[std::size_t(k)] = static_cast<std::uint16_t>(3602 + 56 * k);

    // This is the reference memory: the strip, then table entries 0 to 10 with the low byte first.
    // A total of 3515 bytes means that the strip is 3493 bytes long.
    std::vector<std::uint8_t> memory(strip);
    for (int k = 0; k < 11; ++k) {
        memory.push_back(static_cast<std::uint8_t>(table[std::size_t(k)] & 0xFF));
        memory.push_back(static_cast<std::uint8_t>(table[std::size_t(k)] >> 8));
    }
    ASSERT_EQ(memory.size(), 3515u);
    const std::uint16_t sum = glyphStripChecksum(strip, table);
    EXPECT_EQ(sum, crc16(memory));
    table[11] = 1; // the end entry does not count
    EXPECT_EQ(glyphStripChecksum(strip, table), sum);
    // Changing the high byte of entry 10 must change the sum, which shows that the last counted
    // entry is included.
    table[10] ^= 0x0100;
    EXPECT_NE(glyphStripChecksum(strip, table), sum);

    SlotImage image;
    image.raster.assign(kEncodedRasterSize, 0xFF);
    // An image without a date object reports 0xFFFF for the glyph strip, but its raster checksum
    // is still the CRC-16 of the raster bytes.
    EXPECT_EQ(image.checksums().glyphStrip, 0xFFFF); // no date object
    EXPECT_EQ(image.checksums().raster, crc16(image.raster));
}
