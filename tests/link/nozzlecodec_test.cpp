#include "link/nozzlecodec.h"

#include <gtest/gtest.h>
#include <random>
#include <set>

using namespace tamrix;

namespace {

std::vector<std::uint8_t> blank(int columns)
{
    return std::vector<std::uint8_t>(std::size_t(columns) * kPrintRows, 0);
}

void setDot(std::vector<std::uint8_t> &pic, int columns, int x, int row)
{
    pic[std::size_t(row) * columns + x] = 255;
}

// Lists (column, byte, bit) of every cleared bit in encoded data.
std::vector<std::tuple<int, int, int>> clearedBits(const std::vector<std::uint8_t> &enc)
{
    std::vector<std::tuple<int, int, int>> out;
    for (std::size_t i = 0; i < enc.size(); ++i)
        for (int bit = 0; bit < 8; ++bit)
            if ((enc[i] & (1 << bit)) == 0)
                out.emplace_back(int(i / 7), int(i % 7), 1 << bit);
    return out;
}

} // namespace

TEST(NozzleCodec, SizesOfRasterAndStrip)
{
    EXPECT_EQ(kEncodedRasterSize, 3563u);
    EXPECT_EQ(kEncodedGlyphStripSize, 3493u);
    EXPECT_EQ(encodeNozzles(blank(500), 500, false).size(), 3563u);
    EXPECT_EQ(encodeNozzles(blank(490), 490, true).size(), 3493u);
    // Nothing printed: every byte is 0xFF.
    for (std::uint8_t b : encodeNozzles(blank(500), 500, false))
        ASSERT_EQ(b, 0xFF);
    // A picture of the wrong size is refused.
    EXPECT_TRUE(encodeNozzles(blank(490), 500, false).empty());
    EXPECT_TRUE(decodeNozzles(std::vector<std::uint8_t>(3562, 0xFF), 500, false).empty());
}

TEST(NozzleCodec, SingleDotExamples)
{
    struct Case {
        int row;
        bool rotated;
        int column, byte, bit;
    };
    const Case cases[] = {
        {0, false, 0, 0, 0x10},  // bottom row, 0 degrees: leading row
        {0, true, 0, 5, 0x04},   // bottom row at 180 degrees: flipped row 49, odd, leads
        {49, true, 9, 0, 0x10},  // top row at 180 degrees: flipped row 0, even, trails
        {1, false, 9, 0, 0x80},  // odd row at 0 degrees trails by nine columns
        {25, false, 9, 6, 0x80}, // byte 6 holds rows 24 and 25 only
        {49, false, 9, 5, 0x04},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << (c.rotated ? " 180" : " 0"));
        auto pic = blank(500);
        setDot(pic, 500, 0, c.row);
        const auto bits = clearedBits(encodeNozzles(pic, 500, c.rotated));
        ASSERT_EQ(bits.size(), 1u);
        EXPECT_EQ(bits[0], std::make_tuple(c.column, c.byte, c.bit));
    }
}

TEST(NozzleCodec, EveryRowHasItsOwnBit)
{
    std::set<std::pair<int, int>> seen;
    for (int r = 0; r < kPrintRows; ++r) {
        const NozzleBit nb = nozzleBitOfRow(r);
        EXPECT_TRUE(seen.insert({nb.byte, nb.bit}).second) << "row " << r;
        EXPECT_LT(nb.byte, 7);
    }
    // Byte 6 carries only rows 24 and 25.
    EXPECT_EQ(nozzleBitOfRow(24).byte, 6);
    EXPECT_EQ(nozzleBitOfRow(25).byte, 6);
    EXPECT_EQ(nozzleBitOfRow(26).byte, 0);
}

TEST(NozzleCodec, DecodeInvertsEncodeOnRandomPictures)
{
    std::mt19937 rng(4711);
    for (int columns : {500, 490}) {
        for (bool rotated : {false, true}) {
            for (int round = 0; round < 3; ++round) {
                auto pic = blank(columns);
                for (auto &b : pic)
                    b = (rng() & 1) ? 255 : 0;
                const auto enc = encodeNozzles(pic, columns, rotated);
                EXPECT_EQ(decodeNozzles(enc, columns, rotated), pic)
                    << columns << (rotated ? " 180" : " 0");
            }
        }
    }
}

TEST(NozzleCodec, DecodeIgnoresTrailingBytes)
{
    auto pic = blank(500);
    setDot(pic, 500, 499, 49);
    auto enc = encodeNozzles(pic, 500, false);
    enc.push_back(0x00);
    enc.push_back(0x00); // an upload reads two bytes past the raster
    EXPECT_EQ(decodeNozzles(enc, 500, false), pic);
}

TEST(NozzleCodec, DateNozzleMask)
{
    // Top 10, digits 20 high with margins 3 and 2: rows 25..39.
    EXPECT_EQ(dateNozzleMask(10, 20, 3, 2, false), (NozzleMask{0x66, 0x66, 0x66, 0x60, 0x00, 0x00, 0x80}));
    // At 180 degrees the same rows become 10..24.
    EXPECT_EQ(dateNozzleMask(10, 20, 3, 2, true), (NozzleMask{0x00, 0x00, 0x09, 0x99, 0x99, 0x99, 0x10}));
    // A date above the print area is clipped at row 49; one that reaches
    // below row 0 at row 0.
    EXPECT_EQ(dateNozzleMask(-5, 1, 0, 0, false), (NozzleMask{0, 0, 0, 0, 0, 0x04, 0}));
    EXPECT_EQ(dateNozzleMask(45, 40, 0, 0, false), (NozzleMask{0x99, 0x10, 0, 0, 0, 0, 0}));
}
