#pragma once
// A printer memory behind the transfer's printer interface, with counters
// and failure injection, for testing the step machines step by step.
#include "link/printtransfer.h"

#include <QImage>

#include <vector>

namespace transfertest {

class FakePrinter : public tamrix::TransferPrinter {
public:
    FakePrinter()
        : memory(0x10000, 0xFF)
    {
    }

    std::vector<std::uint8_t> memory;
    int state = 3;
    bool stateFollows = true; // set state takes effect
    QDate date = QDate(2026, 12, 13);
    int maxOffset = 28;
    bool ready = true;
    bool failReadState = false;
    bool failSetState = false;
    bool failMemory = false; // memory reads and writes fail, the state commands still answer
    // Every request after this many more fails (the cable is pulled); -1 never.
    int requestsUntilUnplug = -1;

    int reads = 0;
    int writes = 0;
    int stateReads = 0;
    std::vector<int> statesSet;
    // Address ranges written since the counters were cleared.
    std::vector<std::pair<std::uint16_t, int>> written;

    void clearCounters()
    {
        reads = writes = stateReads = 0;
        statesSet.clear();
        written.clear();
    }
    bool wroteInto(std::uint16_t from, int size) const
    {
        for (const auto &[a, n] : written)
            if (a < from + size && a + n > from)
                return true;
        return false;
    }

    bool linkReady() override { return ready && requestsUntilUnplug != 0; }
    int readState(int &s) override
    {
        ++stateReads;
        if (!request() || failReadState)
            return 1;
        s = state;
        return 0;
    }
    int setState(tamrix::link::PrinterState s) override
    {
        if (!request() || failSetState)
            return 1;
        statesSet.push_back(tamrix::link::stateCode(s));
        if (stateFollows)
            state = tamrix::link::stateCode(s);
        return 0;
    }
    int readClockDate(QDate &d) override
    {
        if (!request())
            return 1;
        d = date;
        return 0;
    }
    int readMaxDayOffset(int &m) override
    {
        if (!request())
            return 1;
        m = maxOffset;
        return 0;
    }
    int readMemory(std::uint16_t address, int count, std::uint8_t *out) override
    {
        if (!request() || failMemory || count < 1 || count > 23)
            return 1;
        ++reads;
        for (int i = 0; i < count; ++i)
            out[i] = memory[std::size_t((address + i) & 0xFFFF)];
        return 0;
    }
    int writeMemory(std::uint16_t address, std::span<const std::uint8_t> data) override
    {
        if (!request() || failMemory || data.empty() || data.size() > 21)
            return 1;
        ++writes;
        for (std::size_t i = 0; i < data.size(); ++i)
            memory[(address + i) & 0xFFFF] = data[i];
        written.emplace_back(address, int(data.size()));
        return 0;
    }

    std::uint16_t word(std::uint16_t address) const
    {
        return static_cast<std::uint16_t>((memory[address] << 8) | memory[address + 1u]);
    }

private:
    bool request()
    {
        if (requestsUntilUnplug == 0)
            return false;
        if (requestsUntilUnplug > 0)
            --requestsUntilUnplug;
        return true;
    }
};

// Runs a machine to its end; at most `limit` ticks.
template <class Machine>
int runToEnd(Machine &m, int limit = 100000)
{
    int r = m.tick();
    while (r == 1 && --limit > 0)
        r = m.tick();
    return r;
}

} // namespace transfertest
