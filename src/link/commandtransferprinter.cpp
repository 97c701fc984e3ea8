/*
 * Adapts the transfer's printer interface to the printer command set. Each method forwards one
 * request to the `PrinterCommands` object and passes its int result back unchanged; 0 means
 * success. Output parameters are written only when the command returns 0, so on failure the
 * caller's values stay as they were. The readiness check can be replaced by a callback given to
 * the constructor.
 */
#include "link/commandtransferprinter.h"

#include <cstring>

namespace tamrix {

CommandTransferPrinter::CommandTransferPrinter(link::PrinterCommands &commands, std::function<bool()> ready)
    : m_commands(commands)
    , m_ready(std::move(ready))
{
}

bool CommandTransferPrinter::linkReady()
{
    // A callback given to the constructor decides on its own; the port and the link quality are
    // then not consulted.
    if (m_ready)
        return m_ready();
    const link::SerialLink &l = m_commands.link();
    // Both must hold: an open port whose quality has dropped to 0 counts as not ready.
    return l.isOpen() && l.linkQuality() > 0;
}

int CommandTransferPrinter::readState(int &state)
{
    return m_commands.readState(&state);
}

int CommandTransferPrinter::setState(link::PrinterState state)
{
    return m_commands.setState(state);
}

int CommandTransferPrinter::readClockDate(QDate &date)
{
    link::PrinterClock clock;
    const int r = m_commands.readClock(&clock);
    // The clock's year, month and day become the date; its time of day is dropped.
    if (r == 0)
        date = QDate(clock.year, clock.month, clock.day);
    return r;
}

int CommandTransferPrinter::readMaxDayOffset(int &maxOffset)
{
    link::DeviceInfo info;
    // The device name reply is the command that carries the maximum day offset.
    const int r = m_commands.readDeviceName(&info);
    if (r == 0)
        maxOffset = info.maxDayOffset;
    return r;
}

int CommandTransferPrinter::readMemory(std::uint16_t address, int count, std::uint8_t *out)
{
    QByteArray bytes;
    const int r = m_commands.readMemory(address, count, &bytes);
    if (r != 0)
        return r;
    // A reply longer than `count` is cut to `count` bytes by the copy below.
    if (bytes.size() < count)
        return 1; // a short reply would leave the caller's buffer half filled
    std::memcpy(out, bytes.constData(), static_cast<std::size_t>(count));
    return 0;
}

int CommandTransferPrinter::writeMemory(std::uint16_t address, std::span<const std::uint8_t> data)
{
    return m_commands.writeMemory(address, data);
}

} // namespace tamrix
