// The preview of the longest print run (50 copies, 500 mm lead, gaps and
// trail: 331 200 x 50 dots): time to build the strip, to draw one visible
// window of it at 1:1 and stretched, and per tick of a simulated run, and
// the memory the strip and the run keep.
#include "preview/previewstrip.h"
#include "preview/previewview.h"
#include "preview/printsimulation.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tamrix;
using namespace tamrix::preview;

namespace {

// Passes the run index to f so callers can move their window on each run. Sorts the times in
// microseconds and returns the middle one, which for 20 runs is index 10, the 11th smallest.
template <class F>
double medianMicroseconds(int runs, F &&f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f(i);
        times.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    PrintText text;
    PrintParameters p;
    p.copies = 50;
    p.lead = p.gap = p.trail = 500;
    p.printLength = 42;
    text.setParameters(p);
    auto o = std::make_unique<PrintObject>(kKindGraphic);
    // 0xFF000000 is opaque black in RGB32, so the graphic is one solid 504 x 50 block.
    QImage picture(504, 50, QImage::Format_RGB32);
    picture.fill(0xFF000000u);
    o->setPicture(picture);
    text.appendObject(std::move(o));

    PreviewStrip strip;
    // A fresh strip is assigned on each run, and the last one built is the strip every later step
    // draws and measures.
    const double build = medianMicroseconds(20, [&](int) { strip = PreviewStrip(text); });
    std::printf("strip %d x %d dots, built in %.0f us (median of 20)\n", strip.width(), strip.height(), build);

    PreviewLayers layers;
    layers.strip = &strip;
    // Mask entry 4 and the grid raster add those layers to the timed drawing, unlike the plain
    // layers further down that use mask entry 0.
    layers.maskEntry = 4;
    layers.raster = RasterKind::Grid;
    const QRect window(0, 0, 1000, 300);
    const double oneToOne = medianMicroseconds(50, [&](int i) {
        // The window moves 6000 dots per run. intersected keeps it inside the strip's width and
        // its 50 rows, so the 1000 x 300 window is drawn as 1000 x 50.
        renderShown(layers, {strip.width(), 50}, window.translated(i * 6000, 0).intersected(QRect(0, 0, strip.width(), 50)));
    });
    std::printf("visible 1000 x 50 at 1:1 with mask and grid: %.0f us\n", oneToOne);
    const ShownSize tall{strip.width() * 6, 300};
    // The shown size is six times the strip's width and 300 tall. Stepping 30000 per run spreads
    // the 50 windows over that stretched width.
    const double stretched = medianMicroseconds(50, [&](int i) { renderShown(layers, tall, window.translated(i * 30000, 0)); });
    std::printf("visible 1000 x 300 stretched 6 times: %.0f us\n", stretched);

    PrintSimulation sim(strip.width());
    sim.play();
    QElapsedTimer timer;
    timer.start();
    int ticks = 0;
    // The tick that reports finished ends the loop without being counted, so ticks is raised once
    // more below. perTick then divides the total time by every tick, including that last one.
    while (!sim.tick(0).finished)
        ++ticks;
    ++ticks;
    const double perTick = double(timer.nsecsElapsed()) / 1000.0 / ticks;
    std::printf("simulated run: %d ticks, %.3f us per tick (state only)\n", ticks, perTick);
    // Kept memory is the copy picture's bytes plus two bytes per strip column, counted as the run
    // state. For comparison, a 331 200 x 50 strip at 4 bytes per dot would be 66 240 000 bytes,
    // about 63.2 MiB.
    const double kept = double(strip.copyPicture().sizeInBytes() + 2 * strip.width()) / 1024.0;
    const double whole = double(strip.width()) * strip.height() * 4 / 1024.0 / 1024.0;
    std::printf("memory kept: %.0f KiB (copy picture and run state); one RGB32 picture of the strip would be %.1f MiB\n",
                kept, whole);

    // The whole strip as one picture, as `tamrixctl preview` draws and
    // encodes it: full RGB against the indexed picture.
    PreviewLayers plain;
    plain.strip = &strip;
    // These plain layers set only the strip and mask entry 0, so the whole-strip pictures below
    // skip the mask and grid of the timed window.
    plain.maskEntry = 0;
    const ShownSize natural{strip.width(), strip.height()};
    // Draws the whole strip once as RGB32 and once indexed. restart separates the draw time from
    // the time to encode PNG into the in-memory buffer, and both picture and PNG sizes are
    // printed.
    for (const bool indexed : {false, true}) {
        QElapsedTimer t;
        t.start();
        const QImage picture = indexed ? renderShownIndexed(plain, natural, strip.rect())
                                       : renderShown(plain, natural, strip.rect());
        const double drawMs = double(t.nsecsElapsed()) / 1e6;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        t.restart();
        picture.save(&buffer, "PNG");
        const double encodeMs = double(t.nsecsElapsed()) / 1e6;
        std::printf("whole strip as one %s picture: drawn in %.0f ms, PNG in %.0f ms, picture %.1f MiB, PNG %.0f KiB\n",
                    indexed ? "indexed" : "RGB32", drawMs, encodeMs, double(picture.sizeInBytes()) / 1024.0 / 1024.0,
                    double(png.size()) / 1024.0);
    }
    return 0;
}
