// Size modes, masks, raster, coordinates and the drawing of a part of the strip.
#include "model/printtextfile.h"
#include "preview/previewstrip.h"
#include "preview/previewview.h"
#include "preview/printhead.h"

#include "renderhelpers.h"
#include "testutil.h"

#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::preview;

namespace {

// One copy and no lead, gap or trail, so the strip is exactly lengthMm * 12 dots wide and entirely
// black.
PrintText blackText(int lengthMm)
{
    PrintText text;
    PrintParameters p;
    p.lead = 0;
    p.printLength = static_cast<std::uint16_t>(lengthMm);
    p.copies = 1;
    p.gap = 0;
    p.trail = 0;
    text.setParameters(p);
    rendertest::addGraphic(text, 0, 0, rendertest::filled(lengthMm * 12, 50, 0xFF000000u));
    return text;
}

} // namespace

TEST(PreviewView, SizeModes)
{
    const QSize client(800, 300);
    const QPoint offset(10, 10);
    struct Case {
        SizeMode mode;
        int stripWidth;
        ShownSize shown;
    } cases[] = {
        {SizeMode::OneToOne, 624, {624, 50}},
        {SizeMode::Percent100, 624, {263, 21}},  // 624 / 50 * 21 = 262.08, rounded up
        {SizeMode::FitWidth, 624, {778, 62}},    // 778 * 50 / 624 = 62.3, cut
        {SizeMode::FitHeight, 624, {3495, 280}}, // 624 / 50 * 280 = 3494.4, rounded up
        {SizeMode::FitWidth, 331200, {6624, 1}}, // height 0 becomes 1
        {SizeMode::None, 96, {96, 50}},
    };
    // Percent100 scales by 21/50 and rounds up. FitWidth fills the client width less 2 * 11 and
    // cuts the height. FitHeight fills 300 - 20 = 280 rows and rounds the width up.
    for (const Case &c : cases)
        EXPECT_EQ(shownSize(c.mode, c.stripWidth, client, offset), c.shown) << int(c.mode) << " " << c.stripWidth;
}

// Entry 0 prints every dot and entry 6 none. The others keep even or odd rows, even columns, or
// both.
TEST(PreviewView, EachResolutionMasksItsDots)
{
    // A black print text through the command-line tool: the dots the
    // resolution leaves out are white.
    const std::function<bool(int, int)> printed[kResolutionCount] = {
        [](int, int) { return true; },
        [](int, int y) { return y % 2 == 0; },
        [](int, int y) { return y % 2 == 1; },
        [](int x, int) { return x % 2 == 0; },
        [](int x, int y) { return x % 2 == 0 && y % 2 == 0; },
        [](int x, int y) { return x % 2 == 0 && y % 2 == 1; },
        [](int, int) { return false; },
    };
    QTemporaryDir dir;
    PrintText text = blackText(2);
    const QString file = dir.filePath(QStringLiteral("b.tmx"));
    savePrintText(text, file);
    for (int entry = 0; entry < kResolutionCount; ++entry) {
        const QString png = dir.filePath(QStringLiteral("p%1.png").arg(entry));
        const auto r = testutil::runCtl({QStringLiteral("preview"), file, QStringLiteral("--png"), png,
                                         QStringLiteral("--resolution"), QString::number(entry)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage image(png);
        // 2 mm * 12 = 24 dots wide.
        ASSERT_EQ(image.size(), QSize(24, 50));
        int wrong = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 24; ++x)
                wrong += (image.pixel(x, y) == kBlack) != printed[entry](x, y);
        EXPECT_EQ(wrong, 0) << "entry " << entry << " " << resolutionText(entry).toStdString();
    }
}

TEST(PreviewView, CommandLinePictureIsTheShownStrip)
{
    QTemporaryDir dir;
    PrintText text = blackText(3);
    PrintParameters p = text.parameters();
    p.lead = 1;
    p.copies = 2;
    p.gap = 1;
    p.trail = 2;
    text.setParameters(p);
    // A white square on the black copy, so the mask and the copies have content to compare.
    rendertest::addGraphic(text, 4, 4, rendertest::filled(10, 10, 0xFFFFFFFFu));
    const QString file = dir.filePath(QStringLiteral("t.tmx"));
    savePrintText(text, file);
    const QString png = dir.filePath(QStringLiteral("t.png"));
    const auto r = testutil::runCtl({QStringLiteral("preview"), file, QStringLiteral("--png"), png,
                                     QStringLiteral("--resolution"), QStringLiteral("3"), QStringLiteral("--scale"), QStringLiteral("3")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    const PreviewStrip strip(text);
    PreviewLayers layers;
    layers.strip = &strip;
    layers.maskEntry = 3;
    // Scale 3 stretches both directions, 50 * 3 = 150 rows.
    const ShownSize shown{strip.width() * 3, 150};
    // The command-line picture must equal, pixel for pixel, what the view draws for the same mask
    // and scale.
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), renderShown(layers, shown, QRect(0, 0, shown.width, shown.height)));
    // Lead 1, two copies of 3, gap 1 and trail 2 millimetres, times 12 dots: 120.
    EXPECT_EQ(strip.width(), (1 + 3 + 1 + 3 + 2) * 12);
}

TEST(PreviewView, CommandLineErrors)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("o.png"));
    // A missing input file gives exit code 3.
    EXPECT_EQ(testutil::runCtl({QStringLiteral("preview"), dir.filePath(QStringLiteral("none.tmx")), QStringLiteral("--png"), png}).exitCode, 3);
    const QString file = dir.filePath(QStringLiteral("t.tmx"));
    PrintText text = blackText(1);
    savePrintText(text, file);
    // Entry 7 is past the last resolution, so it is rejected with exit code 2, as is a call with
    // no --png.
    EXPECT_EQ(testutil::runCtl({QStringLiteral("preview"), file, QStringLiteral("--png"), png, QStringLiteral("--resolution"), QStringLiteral("7")}).exitCode, 2);
    EXPECT_EQ(testutil::runCtl({QStringLiteral("preview"), file}).exitCode, 2);
    // The longest strip at a large scale is refused rather than allocated.
    PrintParameters p;
    p.copies = 50;
    // 50 copies with the largest distances, stretched 16 times, would need a huge picture. The
    // tool refuses it with exit code 15.
    p.lead = p.gap = p.trail = 500;
    text.setParameters(p);
    savePrintText(text, file);
    const auto r = testutil::runCtl({QStringLiteral("preview"), file, QStringLiteral("--png"), png, QStringLiteral("--scale"), QStringLiteral("16")});
    EXPECT_EQ(r.exitCode, 15);
    EXPECT_TRUE(r.err.contains("too large")) << r.err.toStdString();
}

TEST(PreviewView, OnlyTheAskedPartIsDrawnAndStretched)
{
    PrintText text = blackText(1);
    PrintParameters p = text.parameters();
    p.copies = 50;
    p.lead = p.gap = p.trail = 500;
    text.setParameters(p);
    const PreviewStrip strip(text);
    // 500 + 50 + 49 * 500 + 500 = 25550 mm, or 306600 dots: the 331200-dot strip of 42 mm copies,
    // less 41 mm in each of 50 copies.
    ASSERT_EQ(strip.width(), 331200 - 41 * 12 * 50);
    PreviewLayers layers;
    layers.strip = &strip;
    // The end of the strip at 1:1: trail.
    const QImage end = renderShown(layers, {strip.width(), 50}, QRect(strip.width() - 40, 0, 100, 50));
    ASSERT_EQ(end.size(), QSize(40, 50));
    EXPECT_EQ(end.pixel(39, 49), kTrailColour);
    // Stretched three times: pixel X shows dot X / 3, with the raster on top.
    layers.raster = RasterKind::Grid;
    layers.rasterStep = 3;
    // At 3x the part starts at pixel 18000, which is dot 6000.
    const QImage zoomed = renderShown(layers, {strip.width() * 3, 150}, QRect(6000 * 3, 0, 12, 12));
    for (int X = 0; X < 12; ++X)
        for (int Y = 0; Y < 12; ++Y)
            EXPECT_EQ(zoomed.pixel(X, Y), layeredDot(layers, 6000 + X / 3, Y / 3)) << X << "," << Y;
    // 15 pixels for 5 dots is 3 per dot, so dot 4 covers pixels 12..14. At 2 pixels for 8 dots,
    // dot 4 falls on pixel 1. The reverse maps 14 * 5 / 15 and 1 * 8 / 2 back to 4.
    EXPECT_EQ(dotToPixels(4, 15, 5), qMakePair(12, 14));
    EXPECT_EQ(dotToPixels(4, 2, 8), qMakePair(1, 1));
    EXPECT_EQ(pixelToDot(14, 15, 5), 4);
    EXPECT_EQ(pixelToDot(1, 2, 8), 4);
}

// The indexed picture of the command line holds the very dots of the RGB
// picture, for masks, raster, stretching and parts of the strip.
TEST(PreviewView, IndexedPictureHasTheSameDots)
{
    PrintText text = blackText(2);
    PrintParameters p = text.parameters();
    p.copies = 3;
    p.lead = 1;
    p.gap = 2;
    p.trail = 1;
    p.orientation = 1;
    text.setParameters(p);
    rendertest::addGraphic(text, 3, 5, rendertest::filled(7, 9, 0xFFFFFFFFu));
    // Turned copies and a white hole, so that orientation and masks affect the comparison.
    const PreviewStrip strip(text);

    struct Case {
        const PreviewStrip *strip;
        int mask, scale;
        RasterKind raster;
        QRect part; // empty: the whole strip
    } cases[] = {
        {&strip, -1, 1, RasterKind::None, {}},
        {&strip, 0, 1, RasterKind::None, {}},
        {&strip, 2, 1, RasterKind::None, {}},
        {&strip, 4, 3, RasterKind::Grid, {}},
        {&strip, 5, 2, RasterKind::Dots, QRect(30, 7, 90, 60)},
        {&strip, 1, 1, RasterKind::None, QRect(10, 0, 1, 50)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask << " scale " << c.scale << " width " << c.part.width());
        PreviewLayers layers;
        layers.strip = c.strip;
        layers.maskEntry = c.mask;
        layers.raster = c.raster;
        layers.rasterStep = 6;
        const ShownSize shown{c.strip->width() * c.scale, 50 * c.scale};
        // The whole stretched strip, or only the listed part.
        const QRect part = c.part.isEmpty() ? QRect(0, 0, shown.width, shown.height) : c.part;
        const QImage indexed = renderShownIndexed(layers, shown, part);
        const QImage rgb = renderShown(layers, shown, part);
        EXPECT_EQ(indexed.format(), QImage::Format_Indexed8);
        // Converting the indexed picture to RGB must give exactly the RGB rendering.
        EXPECT_EQ(indexed.convertToFormat(QImage::Format_RGB32), rgb);
    }
}

TEST(PreviewView, Raster)
{
    struct Case {
        RasterKind kind;
        int step, x, y;
        bool on;
    } cases[] = {
        {RasterKind::Dots, 12, 0, 0, true},
        {RasterKind::Dots, 12, 24, 36, true},
        {RasterKind::Dots, 12, 12, 5, false},
        {RasterKind::Grid, 12, 12, 5, true},
        {RasterKind::Grid, 6, 5, 7, false},
        {RasterKind::Grid, 120, 121, 0, true},
        {RasterKind::None, 3, 0, 0, false},
    };
    // Dots marks a point only where x and y are both multiples of the step. Grid marks it where
    // either is: (12, 5) and (121, 0) yes, (5, 7) at step 6 no. None marks nothing.
    for (const Case &c : cases)
        EXPECT_EQ(isRasterDot(c.kind, c.step, c.x, c.y), c.on) << c.step << " " << c.x << "," << c.y;
}

TEST(PreviewView, CoordinateTexts)
{
    // A point 12 dots from the left edge at 1:1.
    const QPointF mm = pointInMm(QPoint(12, 0), {624, 50}, 624);
    EXPECT_EQ(coordinateText(mm, CoordinateUnit::Cm), QStringLiteral(" x = 0.10 cm / y = 0.00 cm "));
    EXPECT_EQ(coordinateText(QPointF(), CoordinateUnit::Mm), QStringLiteral(" x = 0.0 mm / y = 0.0 mm "));
    // Stretched: 300 pixels showing 624 dots; 36 pixels down of 100 show 18 dots.
    EXPECT_EQ(coordinateText(pointInMm(QPoint(150, 36), {300, 100}, 624), CoordinateUnit::Mm, QLatin1Char(',')),
              QStringLiteral(" x = 26,0 mm / y = 1,5 mm "));
    // In metres, 4 mm is 0.004 m, with three decimals.
    EXPECT_EQ(coordinateText(QPointF(1234.5, 4), CoordinateUnit::M), QStringLiteral(" x = 1.234 m / y = 0.004 m "));
}
