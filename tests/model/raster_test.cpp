/*
 * Checks the conversion of a print text's objects into the 25000 bytes of a 500 by 50 dot area,
 * one byte per dot, where 255 is a printed dot and 0 a blank one. Objects are drawn in list order,
 * so a later object's white clears earlier dots, and anything outside the area is cut off. The
 * helpers that turn those bytes into an image and back, add them as one full-area graphic, and
 * build the glyph offset table are covered too.
 */
#include "model/render.h"

#include "renderhelpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace rendertest;

namespace {

TEST(Raster, EmptyPrintTextIsAllZeroAndWritesTheInspectionFile)
{
    QTemporaryDir temp;
    PrintText text;
    QByteArray bytes("stale");
    // The stale content is replaced, not appended to. The result is the byte count, and the image
    // is also written into the given folder.
    EXPECT_EQ(renderRaster(text, bytes, nullptr, temp.path()), 25000);
    EXPECT_EQ(bytes, QByteArray(25000, '\0'));
    const QImage written(QDir(temp.path()).filePath(QStringLiteral("DruckerHpData.bmp")));
    ASSERT_EQ(written.size(), QSize(500, 50));
}

TEST(Raster, UnwritableInspectionFolderIsAnError)
{
    PrintText text;
    QByteArray bytes;
    // A folder that cannot be written makes the whole call fail with -1.
    EXPECT_EQ(renderRaster(text, bytes, nullptr, QStringLiteral("/nonexistent/folder")), -1);
}

TEST(Raster, RowsRunFromTheBottomRowUp)
{
    PrintText text;
    addGraphic(text, 0, 0, picture({"#.", "..", ".#"}));       // (0,0) and (1,2)
    addGraphic(text, 497, 47, picture({"..#", "...", "#.."})); // (499,47) and (497,49)
    QByteArray bytes;
    ASSERT_EQ(renderRaster(text, bytes), 25000);
    QByteArray expected(25000, '\0');
    for (auto [x, y] : {std::pair{0, 0}, {1, 2}, {499, 47}, {497, 49}})
        expected[rasterIndex(x, y)] = char(255);
    EXPECT_EQ(bytes, expected);
    // rasterIndex(x, y) is (49 - y) * 500 + x, so (0, 0) lands at 49 * 500 = 24500 and (497, 49)
    // at 497.
    EXPECT_EQ(expected[24500], char(255)); // (0, 0): first byte of the last row
    EXPECT_EQ(expected[497], char(255));   // (497, 49): the bottom row comes first
}

TEST(Raster, LaterObjectsOverwriteEarlierOnesWithWhite)
{
    PrintText text;
    addGraphic(text, 10, 10, filled(6, 4, 0xFF000000u)); // black block 10..15 x 10..13
    addGraphic(text, 13, 12, filled(5, 5, 0xFFFFFFFFu)); // white block 13..17 x 12..16
    QByteArray bytes;
    QImage image;
    ASSERT_EQ(renderRaster(text, bytes, &image), 25000);
    int dots = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 500; ++x) {
            const bool dot = bytes[rasterIndex(x, y)] != 0;
            // The black block minus the corner that the white block covers, 13..15 by 12..13.
            const bool expected = x >= 10 && x <= 15 && y >= 10 && y <= 13 && !(x >= 13 && y >= 12);
            ASSERT_EQ(dot, expected) << x << "," << y;
            dots += dot;
        }
    // 24 black dots, less the 3 by 2 overlap that the white block clears, gives 18.
    EXPECT_EQ(dots, 6 * 4 - 3 * 2);
    // The optional image holds the drawn picture. (14, 13) lies in the overlap, so it is white.
    EXPECT_EQ(image.pixel(14, 13), 0xFFFFFFFFu);
}

TEST(Raster, ObjectsAreClippedToTheArea)
{
    PrintText text;
    // 4 x 3 black, starting 2 dots left of the area and 1 dot above it.
    addGraphic(text, -2, -1, filled(4, 3, 0xFF000000u));
    // Reaches past the right and bottom edges.
    addGraphic(text, 498, 48, filled(5, 5, 0xFF000000u));
    // Wholly outside.
    addGraphic(text, -20, 0, filled(5, 5, 0xFF000000u));
    // Row 60 is below the 50 rows of the area.
    addGraphic(text, 10, 60, filled(5, 5, 0xFF000000u));
    QByteArray bytes;
    ASSERT_EQ(renderRaster(text, bytes), 25000);
    QByteArray expected(25000, '\0');
    // The first object spans -2..1 by -1..1, so only 0..1 by 0..1 remains.
    for (int y = 0; y <= 1; ++y)
        for (int x = 0; x <= 1; ++x)
            expected[rasterIndex(x, y)] = char(255);
    // The second spans 498..502 by 48..52, clipped to the last two columns and rows.
    for (int y = 48; y <= 49; ++y)
        for (int x = 498; x <= 499; ++x)
            expected[rasterIndex(x, y)] = char(255);
    EXPECT_EQ(bytes, expected);
}

TEST(Raster, OnlyBlackIsADot)
{
    struct Case {
        QImage picture;
        bool dot;
    };
    QImage indexed(1, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    indexed.setPixel(0, 0, 0);
    QImage indexedWhite = indexed;
    indexedWhite.setPixel(0, 0, 1);
    QImage transparent(1, 1, QImage::Format_ARGB32);
    transparent.fill(Qt::transparent);
    // Only fully opaque pure black counts as a dot. An indexed pixel is judged by its colour table
    // entry, and a transparent pixel never counts.
    const Case cases[] = {
        {filled(1, 1, 0xFF000000u), true},
        {filled(1, 1, 0xFFFFFF00u), false}, // yellow
        {filled(1, 1, 0xFF808080u), false}, // grey
        {filled(1, 1, 0xFF000001u), false}, // almost black
        {indexed, true},
        {indexedWhite, false},
        {transparent, false},
    };
    for (const Case &c : cases) {
        PrintText text;
        addGraphic(text, 5, 5, c.picture);
        QByteArray bytes;
        ASSERT_EQ(renderRaster(text, bytes), 25000);
        // The rendered byte and isDotPixel must agree on every case.
        EXPECT_EQ(bytes[rasterIndex(5, 5)] != 0, c.dot) << std::hex << c.picture.pixel(0, 0);
        EXPECT_EQ(isDotPixel(c.picture, 0, 0), c.dot);
    }
}

TEST(Raster, RasterBytesAndImageRoundTrip)
{
    QByteArray bytes(25000, '\0');
    // Index 0 is the first byte of the bottom row, y = 49.
    bytes[0] = char(255);     // (0, 49)
    // 24999 = 49 * 500 + 499, so this is the last byte of row 0.
    bytes[24999] = char(255); // (499, 0)
    const QImage image = rasterToImage(bytes);
    ASSERT_EQ(image.size(), QSize(500, 50));
    EXPECT_TRUE(isDotPixel(image, 0, 49));
    EXPECT_TRUE(isDotPixel(image, 499, 0));
    EXPECT_FALSE(isDotPixel(image, 0, 0));
    EXPECT_EQ(imageToRaster(image), bytes);
    // A byte array one short of 25000 gives a null image instead of a partial one.
    EXPECT_TRUE(rasterToImage(QByteArray(24999, '\0')).isNull());
}

TEST(Raster, InsertRasterAddsAFullAreaGraphic)
{
    PrintText text;
    addGraphic(text, 3, 3, filled(2, 2, 0xFF000000u));
    QByteArray bytes(25000, '\0');
    bytes[rasterIndex(7, 20)] = char(255);
    PrintObject *o = insertRaster(text, bytes);
    EXPECT_EQ(text.objectCount(), 2);
    EXPECT_TRUE(o->isGraphic());
    EXPECT_EQ(QRect(o->left, o->top, o->width, o->height), QRect(0, 0, 500, 50));
    // The full-area object's white covers the earlier graphic.
    QByteArray rendered;
    ASSERT_EQ(renderRaster(text, rendered), 25000);
    EXPECT_EQ(rendered, bytes);
    // Bytes of the wrong size throw rather than add an object.
    EXPECT_THROW(insertRaster(text, QByteArray(100, '\0')), PrintTextError);
}

TEST(GlyphTable, FromWidths)
{
    const DateGlyphTable t = glyphTableFromWidths({8, 6, 8, 8, 8, 8, 8, 8, 8, 8, 4});
    EXPECT_EQ(t[0], 3602);
    EXPECT_EQ(t[1], 3658);
    EXPECT_EQ(t[2], 3700);
    // Each entry adds 7 times the width before it: 3602 + 7 * 8 = 3658 and 3658 + 7 * 6 = 3700.
    // Entry 11 adds the sum of all eleven widths, 82.
    EXPECT_EQ(t[11], 3602 + 7 * (8 * 9 + 6 + 4));
}

} // namespace
