// The preview strip: zones, copies, orientation, clamped parameters.
#include "model/printtextfile.h"
#include "preview/previewstrip.h"
#include "preview/previewview.h"

#include "renderhelpers.h"
#include "testutil.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::preview;

namespace {

PrintParameters params(int lead, int length, int count, int gap, int trail, int orientation = 0)
{
    PrintParameters p;
    p.lead = static_cast<std::int16_t>(lead);
    p.printLength = static_cast<std::uint16_t>(length);
    p.copies = static_cast<std::uint8_t>(count);
    p.gap = static_cast<std::int16_t>(gap);
    p.trail = static_cast<std::int16_t>(trail);
    p.orientation = static_cast<std::uint8_t>(orientation);
    return p;
}

// Colour runs of row `y`: ("L" lime, "W" white or black, "F" fuchsia, "A" aqua) with lengths.
QString zones(const PreviewStrip &strip, int y = 0)
{
    QString out;
    QChar last;
    int run = 0;
    auto flush = [&] {
        if (run)
            out += QStringLiteral("%1%2 ").arg(last).arg(run);
    };
    for (int x = 0; x < strip.width(); ++x) {
        const QRgb c = strip.pixel(x, y);
        const QChar z = c == kLeadColour ? QLatin1Char('L') : c == kGapColour ? QLatin1Char('F')
                                                          : c == kTrailColour ? QLatin1Char('A')
                                                                              : QLatin1Char('W');
        if (z != last) {
            flush();
            last = z;
            run = 0;
        }
        ++run;
    }
    flush();
    return out.trimmed();
}

} // namespace

TEST(PreviewStrip, ZonesFollowTheParameters)
{
    struct Case {
        PrintParameters p;
        int width;
        const char *zones;
    } cases[] = {
        {params(10, 42, 1, 10, 0), 624, "L120 W504"},          // no gap zone with one copy
        {params(10, 42, 2, 5, 0), 1188, "L120 W504 F60 W504"}, // a gap of 60 dots between two copies
        {params(0, 10, 2, 5, 0), 300, "W120 F60 W120"},
        {params(1, 1, 3, 2, 4), 12 * (1 + 3 + 4 + 4), "L12 W12 F24 W12 F24 W12 A48"},
        {params(0, 5, 1, 0, 2), 84, "W60 A24"},
    };
    for (const Case &c : cases) {
        PrintText text;
        text.setParameters(c.p);
        const PreviewStrip strip(text);
        EXPECT_EQ(strip.width(), c.width);
        EXPECT_EQ(strip.height(), 50);
        for (int y = 0; y < 50; ++y)
            EXPECT_EQ(zones(strip, y), QString::fromLatin1(c.zones)) << "row " << y;
    }
}

TEST(PreviewStrip, ParametersOutsideTheEditorRangesAreClamped)
{
    // A count of 0, negative distances, a print length of 0 and an unknown
    // orientation, as a file may hold them: the strip still has a width and
    // fit width still has a height.
    PrintText text;
    text.setParameters(params(-30, 0, 0, -7, -5, 9));
    const PreviewStrip strip(text);
    EXPECT_EQ(strip.width(), 12);
    EXPECT_FALSE(strip.layout().turned);
    EXPECT_EQ(zones(strip), QStringLiteral("W12"));
    const ShownSize fit = shownSize(SizeMode::FitWidth, strip.width(), QSize(800, 300), QPoint(10, 10));
    EXPECT_EQ(fit, (ShownSize{778, 3241}));

    text.setParameters(params(900, 300, 200, 700, 32767));
    const StripLayout big = PreviewStrip(text).layout();
    EXPECT_EQ(big.count, 50);
    EXPECT_EQ(big.length, 504);
    EXPECT_EQ(big.width(), (500 + 50 * 42 + 49 * 500 + 500) * 12);
}

TEST(PreviewStrip, ObjectsAreCopiedInListOrderWithTheirWhiteBackgroundAndCut)
{
    PrintText text;
    text.setParameters(params(1, 1, 2, 1, 0)); // copies of 12 dots at 12 and 36
    rendertest::addGraphic(text, 2, 1, rendertest::filled(4, 3, 0xFF000000u));
    // A later all-white object covers part of the first.
    rendertest::addGraphic(text, 4, 2, rendertest::filled(3, 3, 0xFFFFFFFFu));
    // Partly outside on the left, the top and the right.
    rendertest::addGraphic(text, -1, -1, rendertest::picture({QStringLiteral("##"), QStringLiteral("##")}));
    rendertest::addGraphic(text, 11, 48, rendertest::picture({QStringLiteral("###"), QStringLiteral("###"), QStringLiteral("###")}));
    const PreviewStrip strip(text);
    const QImage copy = strip.copyPicture();
    ASSERT_EQ(copy.size(), QSize(12, 50));
    auto black = [&](int x, int y) { return copy.pixel(x, y) == kBlack; };
    EXPECT_TRUE(black(0, 0));
    EXPECT_FALSE(black(1, 0));
    EXPECT_TRUE(black(2, 1) && black(5, 1) && black(3, 2));
    EXPECT_FALSE(black(4, 2) || black(5, 3) || black(6, 1));
    EXPECT_TRUE(black(11, 48) && black(11, 49));
    EXPECT_FALSE(black(10, 49));
    // Both copies show the same picture.
    EXPECT_EQ(strip.region(QRect(12, 0, 12, 50)), copy);
    EXPECT_EQ(strip.region(QRect(36, 0, 12, 50)), copy);

    // Objects wholly beside the copy (right of a short print length, left of
    // it) leave it white; the one right of it was copied with a negative
    // length (found by the fuzz target of drawing print texts).
    PrintText beside;
    beside.setParameters(params(1, 1, 2, 1, 0));
    rendertest::addGraphic(beside, 300, 5, rendertest::filled(4, 3, 0xFF000000u));
    rendertest::addGraphic(beside, -40, 5, rendertest::filled(4, 3, 0xFF000000u));
    QImage white(12, 50, QImage::Format_RGB32);
    white.fill(kWhite);
    EXPECT_EQ(PreviewStrip(beside).copyPicture(), white);
}

TEST(PreviewStrip, OrientationOneTurnsEachCopyAsRenderDrawsIt)
{
    QTemporaryDir dir;
    const QString desc = dir.filePath(QStringLiteral("d.json"));
    const QString file = dir.filePath(QStringLiteral("t.tmx"));
    const QString png = dir.filePath(QStringLiteral("r.png"));
    testutil::writeFile(desc, R"({"parameters": {"copies": 2, "lead": 2, "printLength": 40, "gap": 3, "trail": 1, "orientation": 1},
      "objects": [{"kind": 1000, "left": 5, "top": 3, "text": "AbF 17", "font": {"face": "Arial", "size": 22}},
                  {"kind": 2000, "left": 300, "top": 30, "picture": ["##..", "#...", "...."]}]})");
    ASSERT_EQ(testutil::runCtl({QStringLiteral("compose"), desc, QStringLiteral("-o"), file}).exitCode, 0);
    const auto r = testutil::runCtl({QStringLiteral("render"), file, QStringLiteral("--png"), png});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage rendered = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(rendered.size(), QSize(480, 50));

    PrintText text;
    ASSERT_TRUE(loadPrintText(text, file));
    const PreviewStrip strip(text);
    const QImage turned = rendered.mirrored(true, true);
    EXPECT_EQ(strip.region(QRect(24, 0, 480, 50)), turned);
    EXPECT_EQ(strip.region(QRect(24 + 480 + 36, 0, 480, 50)), turned);
    EXPECT_NE(turned, rendered); // the fixture is not symmetric
}
