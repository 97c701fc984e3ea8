// The simulated print run.
#include "preview/previewstrip.h"
#include "preview/previewview.h"
#include "preview/printhead.h"
#include "preview/printsimulation.h"

#include "renderhelpers.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::preview;

namespace {

// Lead 10, length 42, count 1: 624 dots, a pattern in the copy.
PreviewStrip strip624()
{
    PrintText text;
    PrintParameters p;
    p.lead = 10;
    p.printLength = 42;
    p.copies = 1;
    p.gap = 10;
    p.trail = 0;
    text.setParameters(p);
    // 504 by 50 black fills the whole copy. The later white 50 by 20 block cuts a hole into it, so
    // the finished run has something to compare.
    rendertest::addGraphic(text, 0, 0, rendertest::filled(504, 50, 0xFF000000u));
    rendertest::addGraphic(text, 100, 10, rendertest::filled(50, 20, 0xFFFFFFFFu));
    return PreviewStrip(text);
}

// Draws the strip at 1:1, optionally with a running simulation over it or with one resolution
// mask.
QImage shown(const PreviewStrip &strip, const PrintSimulation *sim, int maskEntry = -1)
{
    PreviewLayers layers;
    layers.strip = &strip;
    layers.simulation = sim;
    layers.maskEntry = maskEntry;
    return renderShown(layers, {strip.width(), 50}, strip.rect());
}

} // namespace

TEST(PrintSimulation, RunEndsAfterWidthPlusNineTicksWithTheResolutionsDots)
{
    const PreviewStrip strip = strip624();
    const QImage start = shown(strip, nullptr);
    // Every resolution entry must end after the same number of ticks, whichever dots it prints.
    for (int entry : {0, 1, 4, 5, 6}) {
        PrintSimulation sim(strip.width());
        sim.play();
        int ticks = 0;
        int mostChanged = 0;
        PrintSimulation::Step step;
        do {
            step = sim.tick(entry);
            ++ticks;
            mostChanged = std::max(mostChanged, step.changed);
        } while (!step.finished && ticks < 10000);
        // The 624 columns plus 9 ticks of row lag, after which the last row has reached the last
        // column.
        EXPECT_EQ(ticks, 633) << entry;
        // No tick changes more than 4 dots.
        EXPECT_LE(mostChanged, 4);
        // Before the stop the run shows exactly the dots of the resolution.
        EXPECT_EQ(shown(strip, &sim), shown(strip, nullptr, entry)) << entry;
        sim.stop();
        // Stopping sets the column back to 0 and restores the untouched strip picture.
        EXPECT_EQ(sim.column(), 0);
        EXPECT_EQ(shown(strip, &sim), start);
    }
}

TEST(PrintSimulation, HeadPositionsAndRowLag)
{
    const PreviewStrip strip = strip624();
    PrintSimulation sim(strip.width());
    sim.play();
    EXPECT_EQ(shown(strip, &sim).pixel(0, 0), kWhite); // play blanks the strip
    sim.tick(0);                                       // c = 0: R1 prints column 0, R1's head stands at column 1
    EXPECT_EQ(sim.dot(0, 0), PrintSimulation::Dot::Printed);
    EXPECT_EQ(sim.dot(0, 1), PrintSimulation::Dot::Blank);
    EXPECT_EQ(sim.dot(1, 0), PrintSimulation::Dot::Red);
    // Nine more ticks, so that c runs to 9.
    for (int i = 1; i <= 9; ++i)
        sim.tick(0);
    // c = 9 done: R2 printed column 0 and stands at column 1.
    EXPECT_EQ(sim.column(), 10);
    EXPECT_EQ(sim.dot(0, 1), PrintSimulation::Dot::Printed);
    EXPECT_EQ(sim.dot(1, 1), PrintSimulation::Dot::Red);
    // R1's head, a row ahead, stands at column 10.
    EXPECT_EQ(sim.dot(10, 0), PrintSimulation::Dot::Red);
    // Row 48 shows the head colour at column 10 in the drawn picture.
    EXPECT_EQ(shown(strip, &sim).pixel(10, 48), PrintSimulation::kHeadColour);
    // At 150 DPI the odd columns stay blank.
    sim.tick(3);
    sim.tick(3);
    // Two ticks with entry 3: column 10 is printed and column 11 stays blank.
    EXPECT_EQ(sim.dot(10, 0), PrintSimulation::Dot::Printed);
    EXPECT_EQ(sim.dot(11, 0), PrintSimulation::Dot::Blank);
}

TEST(PrintSimulation, PauseKeepsTheColumnAndStopStartsOverFromABlankStrip)
{
    const PreviewStrip strip = strip624();
    PrintSimulation sim(strip.width());
    sim.play();
    for (int i = 0; i < 20; ++i)
        sim.tick(0);
    sim.pause();
    EXPECT_EQ(sim.state(), PrintSimulation::State::Paused);
    EXPECT_EQ(sim.column(), 20);
    EXPECT_TRUE(sim.showsRun());
    // Play after a pause resumes at the same column and keeps the printed dots.
    sim.play(); // continues
    EXPECT_EQ(sim.column(), 20);
    EXPECT_EQ(sim.dot(5, 0), PrintSimulation::Dot::Printed);
    sim.pause();
    sim.stop();
    EXPECT_FALSE(sim.showsRun());
    // Play after a stop starts again at column 0 with every dot blank.
    sim.play();
    EXPECT_EQ(sim.column(), 0);
    EXPECT_EQ(sim.dot(5, 0), PrintSimulation::Dot::Blank);
}

TEST(PrintSimulation, ViewFollowsTheHead)
{
    // The results fit the first argument times the second over the third, less four fifths of the
    // fourth: 600 - 400 = 200, and 331000 * 6624 / 331200 - 560 = 6620 - 560. At 100 this would be
    // negative, and the result is -1.
    EXPECT_EQ(followScrollPosition(600, 624, 624, 500), 200);
    EXPECT_EQ(followScrollPosition(100, 624, 624, 500), -1);
    EXPECT_EQ(followScrollPosition(331000, 6624, 331200, 700), 6620 - 560);
}
