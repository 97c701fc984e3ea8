#pragma once
// The start-up timer's step machine: each tick runs the current step; the
// timer is started again 10 ms after each step but the last.
#include <array>
#include <functional>

namespace tamrix {

class StartupSequence {
public:
    static constexpr int kStepCount = 4;
    static constexpr int kIntervalMs = 10;

    using Step = std::function<void()>;
    // 0: read and apply the settings file; 1: show the group view, make a new
    // group, restore the last state, play the start sound, become visible;
    // 2: start the printer search; 3: focus, start the date and status timers.
    explicit StartupSequence(std::array<Step, kStepCount> steps)
        : m_steps(std::move(steps))
    {
    }

    // Runs the current step. Answers whether another step follows (the
    // caller starts the timer again).
    bool tick()
    {
        if (m_step >= kStepCount)
            return false;
        const int current = m_step++;
        if (m_steps[static_cast<size_t>(current)])
            m_steps[static_cast<size_t>(current)]();
        return m_step < kStepCount;
    }
    int step() const { return m_step; }
    bool finished() const { return m_step >= kStepCount; }

private:
    std::array<Step, kStepCount> m_steps;
    int m_step = 0;
};

} // namespace tamrix
