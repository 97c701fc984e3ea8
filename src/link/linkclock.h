#pragma once
// Time source and sleep of the printer link, replaceable in tests so that
// the search, the poll and the waits of the command set run without real
// pauses.
#include <cstdint>

namespace tamrix::link {

class LinkClock {
public:
    virtual ~LinkClock();
    // Milliseconds since the program started (monotonic).
    virtual std::int64_t elapsedMs() const = 0;
    virtual void sleepMs(int ms) = 0;
};

// The real clock: a steady clock started with the program, thread sleeps.
LinkClock &systemLinkClock();

} // namespace tamrix::link
