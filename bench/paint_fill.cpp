// Paint editor figures on a 1000 x 1000 picture: the flood fill of the whole
// picture and of a serpentine corridor through every row, one snapshot of
// the undo ring, and the memory the 64 snapshots take.
#include "benchstats.h"
#include "edit/graphicpicture.h"
#include "edit/paintmodel.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tamrix;
using namespace tamrix::paint;

namespace {

// Calls setup before each run outside the timer, so every timed run starts from the state setup
// gives. Returns benchstats::median of the runs in milliseconds.
template <typename Setup, typename Run>
double timeIt(int runs, Setup setup, Run run)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer t;
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return benchstats::median(ms);
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    constexpr int kSide = 1000;
    PaintState state;
    PaintModel model(state);

    // Each of the nine fills first reloads an all-white picture, so no fill starts from the
    // previous fill's black.
    const double open = timeIt(
        9, [&] { model.load(graphic::whitePicture(kSide, kSide)); },
        [&] { model.floodFill({500, 500}, kBlack); });

    QImage maze = graphic::whitePicture(kSide, kSide);
    // Every odd row becomes a black wall with one gap, alternating ends. y = 1 gives gap 999, y =
    // 3 gives gap 0, and y = 5 gives gap 999 again. The white even rows therefore join into one
    // corridor that winds from (0, 0) through every row.
    for (int y = 1; y < kSide; y += 2) {
        const int gap = (y / 2) % 2 == 0 ? kSide - 1 : 0;
        for (int x = 0; x < kSide; ++x)
            if (x != gap)
                maze.scanLine(y)[x] = kBlack;
    }
    const double serpentine = timeIt(
        9, [&] { model.load(maze); }, [&] { model.floodFill({0, 0}, kBlack); });

    model.load(graphic::whitePicture(kSide, kSide));
    model.begin();
    // The setup is empty, so the 64 saves of the same picture run back to back into the ring.
    const double snapshot = timeIt(
        64, [] {}, [&] { model.undoRing().save(model.picture()); });

    std::printf("fill of an open 1000x1000 picture: %.2f ms (median of 9)\n", open);
    std::printf("fill of a 1000x1000 serpentine corridor: %.2f ms (median of 9)\n", serpentine);
    std::printf("one undo snapshot of 1000x1000: %.3f ms (median of 64)\n", snapshot);
    // The ring's memory is computed from the class's constants, bytesFor(1000, 1000) times kSize,
    // not measured, and is printed next to kMemoryBudget.
    std::printf("undo ring of 1000x1000: %lld bytes (budget %lld)\n",
                static_cast<long long>(UndoRing::bytesFor(kSide, kSide) * UndoRing::kSize),
                static_cast<long long>(UndoRing::kMemoryBudget));
    return 0;
}
