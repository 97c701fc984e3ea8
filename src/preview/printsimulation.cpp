/*
 * Keeps a simulated run as one state per column for the even rows and one for the odd rows, and
 * moves the head one column per tick. play, pause and stop only change m_state, m_column and
 * m_showsRun. The caller drives tick at the chosen resolution and calls stop once a step reports
 * finished. Each step lists the columns it changed so the view can repaint just those.
 */
#include "preview/printsimulation.h"

#include "preview/printhead.h"

#include <algorithm>

namespace tamrix::preview {

PrintSimulation::PrintSimulation(int stripWidth)
{
    reset(stripWidth);
}

void PrintSimulation::reset(int stripWidth)
{
    m_width = std::max(0, stripWidth);
    m_even.assign(static_cast<size_t>(m_width), Dot::Blank);
    m_odd.assign(static_cast<size_t>(m_width), Dot::Blank);
    m_column = 0;
    m_state = State::Stopped;
    m_showsRun = false;
}

void PrintSimulation::play()
{
    // Only a fresh start clears the columns; a play after pause keeps what is already printed.
    if (m_column == 0) {
        std::fill(m_even.begin(), m_even.end(), Dot::Blank);
        std::fill(m_odd.begin(), m_odd.end(), Dot::Blank);
        m_showsRun = true;
    }
    m_state = State::Running;
}

void PrintSimulation::pause()
{
    if (m_state == State::Running)
        m_state = State::Paused;
}

void PrintSimulation::stop()
{
    m_state = State::Stopped;
    m_column = 0;
    m_showsRun = false;
}

// Each column is recorded once per step; four slots suffice because a tick writes at most four
// cells.
void PrintSimulation::set(std::vector<Dot> &rows, int x, Dot d, Step &step)
{
    rows[static_cast<size_t>(x)] = d;
    for (int i = 0; i < step.changed; ++i)
        if (step.columns[static_cast<size_t>(i)] == x)
            return;
    if (step.changed < static_cast<int>(step.columns.size()))
        step.columns[static_cast<size_t>(step.changed++)] = x;
}

PrintSimulation::Step PrintSimulation::tick(int entry)
{
    Step step;
    // A strip with no columns finishes on the first tick without touching the vectors.
    if (m_width == 0) {
        step.finished = true;
        return step;
    }
    const int c = m_column;
    const int r = c - kHeadRowOffset;
    // R1 prints the even rows of column c, R2 the odd rows of column r; a
    // column the resolution leaves out stays blank.
    if (c < m_width)
        set(m_even, c, headPrints(entry, 0, c) ? Dot::Printed : Dot::Blank, step);
    if (r >= 0 && r < m_width)
        set(m_odd, r, headPrints(entry, 1, r) ? Dot::Printed : Dot::Blank, step);
    // The rows' next positions.
    if (c + 1 < m_width)
        set(m_even, c + 1, Dot::Red, step);
    // c - 8 is r + 1, R2's next column. For example, at c 9 R1 prints column 9 and R2 column 0,
    // and red marks go to 10 and 1.
    if (c - 8 >= 0 && c - 8 < m_width)
        set(m_odd, c - 8, Dot::Red, step);
    // The last tick is at r = W - 1, that is c = W + 8, giving W + 9 ticks; after it m_column
    // stays put, so further ticks repeat the final step.
    if (r < m_width - 1)
        ++m_column;
    else
        step.finished = true;
    return step;
}

PrintSimulation::Dot PrintSimulation::dot(int x, int y) const
{
    if (x < 0 || x >= m_width)
        return Dot::Blank;
    return (y % 2 == 0 ? m_even : m_odd)[static_cast<size_t>(x)];
}

int followScrollPosition(int column, int shownWidth, int stripWidth, int clientWidth)
{
    if (stripWidth <= 0)
        return -1;
    // Example: column 600, shown 257, strip 610, client 200 gives 252 - 160 = 92; the product is
    // computed in 64 bits.
    const qint64 p = qint64(column) * shownWidth / stripWidth - qint64(clientWidth) * 8 / 10;
    return p >= 0 ? static_cast<int>(p) : -1;
}

} // namespace tamrix::preview
