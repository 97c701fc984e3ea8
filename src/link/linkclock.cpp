/*
 * Provides the real `LinkClock`: a single `SystemClock` that measures monotonic milliseconds from
 * its construction and sleeps the calling thread.
 */
#include "link/linkclock.h"

#include <chrono>
#include <thread>

namespace tamrix::link {

LinkClock::~LinkClock() = default;

namespace {

class SystemClock final : public LinkClock {
public:
    std::int64_t elapsedMs() const override
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
    }
    void sleepMs(int ms) override
    {
        // Zero or negative durations return at once without a system call.
        if (ms > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

private:
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

// Started when the program starts, not at the first use.
SystemClock &clockInstance()
{
    static SystemClock clock;
    return clock;
}
// The comma expression calls `clockInstance()` during static initialization of this file, so the
// clock's start point is set at load.
[[maybe_unused]] const bool startedAtLoad = (clockInstance(), true);

} // namespace

LinkClock &systemLinkClock()
{
    return clockInstance();
}

} // namespace tamrix::link
