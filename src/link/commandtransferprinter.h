#pragma once
// The transfer's printer interface on the printer command set.
#include "link/printercommands.h"
#include "link/printtransfer.h"

#include <functional>

namespace tamrix {

class CommandTransferPrinter : public TransferPrinter {
public:
    // `ready` tells whether the link indicator is green; by default the
    // link counts as ready while a port is open and the last transactions
    // did not run the link quality down to 0.
    explicit CommandTransferPrinter(link::PrinterCommands &commands, std::function<bool()> ready = {});

    bool linkReady() override;
    int readState(int &state) override;
    int setState(link::PrinterState state) override;
    int readClockDate(QDate &date) override;
    int readMaxDayOffset(int &maxOffset) override;
    int readMemory(std::uint16_t address, int count, std::uint8_t *out) override;
    int writeMemory(std::uint16_t address, std::span<const std::uint8_t> data) override;

private:
    link::PrinterCommands &m_commands;
    std::function<bool()> m_ready;
};

} // namespace tamrix
