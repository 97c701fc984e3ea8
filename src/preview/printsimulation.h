#pragma once
// The simulated print run: the head moves over the strip one column per
// tick. Each tick blanks and then prints (as the chosen resolution allows)
// column c with row R1 (even dot rows) and column c - 9 with row R2 (odd dot
// rows), and marks the next positions of both rows in red. A run over a
// strip of W columns takes W + 9 ticks; afterwards the caller stops it,
// which puts the full strip back.
//
// The simulation keeps what each column shows (blank, red or printed) for
// the even and the odd rows; the picture comes from the strip on demand.
#include <QRgb>

#include <array>
#include <cstdint>
#include <vector>

namespace tamrix::preview {

class PrintSimulation {
public:
    enum class State {
        Stopped,
        Running,
        Paused
    };
    // What a column shows in its even or odd rows while a run is shown.
    enum class Dot : std::uint8_t {
        Blank,
        Red,
        Printed
    };

    static constexpr QRgb kHeadColour = 0xFFFF0000u; // red

    explicit PrintSimulation(int stripWidth = 0);

    // Stops and takes a strip of another width.
    void reset(int stripWidth);

    State state() const { return m_state; }
    int column() const { return m_column; } // c: R1's next column, 0 when stopped
    int stripWidth() const { return m_width; }
    // True from a play at column 0 until stop: the picture is the run's
    // partial strip, not the full strip.
    bool showsRun() const { return m_showsRun; }

    // Play: at column 0 every column becomes blank first; a paused run
    // continues where it stopped.
    void play();
    void pause();
    // Back to column 0 and the full strip.
    void stop();

    struct Step {
        std::array<int, 4> columns{}; // strip columns changed by the tick
        int changed = 0;
        bool finished = false; // the last column is printed: call stop()
    };
    // One tick at resolution `entry`. After the last tick the run stays
    // shown (finished) until stop().
    Step tick(int entry);

    // What dot (x, y) shows while showsRun().
    Dot dot(int x, int y) const;

private:
    void set(std::vector<Dot> &rows, int x, Dot d, Step &step);

    int m_width = 0;
    int m_column = 0;
    State m_state = State::Stopped;
    bool m_showsRun = false;
    std::vector<Dot> m_even; // per column: what the even rows show
    std::vector<Dot> m_odd;
};

// Where the view scrolls to follow the head at column c of a strip W dots
// wide shown w pixels wide, keeping the head at about 80 % of the visible
// width: c * w / W - client * 8 / 10, or -1 when that is negative (the view
// stays).
int followScrollPosition(int column, int shownWidth, int stripWidth, int clientWidth);

} // namespace tamrix::preview
