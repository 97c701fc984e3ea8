// Fuzz target for the service console's command line: any lines typed into
// it, run against a simulated printer in this process, succeed or say why
// they failed, and the guarded commands leave the printer out of state PC.
#include "fuzzsupport.h"

#include "link/linkclock.h"
#include "link/printercommands.h"
#include "link/protocol.h"
#include "link/seriallink.h"
#include "link/serialport.h"
#include "printersimulator.h"
#include "service/serviceconsole.h"

#include <QCoreApplication>

#include <cstdlib>
#include <deque>

using namespace tamrix;

namespace {

// Time that passes only when the link, the console or the printer waits,
// so that no run sleeps.
class VirtualClock final : public link::LinkClock {
public:
    std::int64_t elapsedMs() const override { return m_now; }
    void sleepMs(int ms) override { m_now += ms > 0 ? ms : 0; }

private:
    std::int64_t m_now = 0;
};

// A serial port whose other end is the simulated printer: what is written
// goes to the printer at once, its replies are read back byte by byte; a
// read finds nothing when the printer did not answer, and the time asked
// for passes.
class SimulatorPort final : public link::SerialPort {
public:
    SimulatorPort(sim::PrinterSimulator &printer, VirtualClock &clock)
        : m_printer(printer)
        , m_clock(clock)
    {
    }
    bool open(const QString &) override { return m_open = true; }
    bool isOpen() const override { return m_open; }
    int configure(int) override { return 0; }
    bool purge() override
    {
        m_replies.clear();
        return true;
    }
    bool clearErrors() override { return true; }
    int writeSome(const std::uint8_t *data, int size, int) override
    {
        for (const sim::Response &r : m_printer.feed(QByteArray(reinterpret_cast<const char *>(data), size)))
            m_replies.insert(m_replies.end(), r.bytes.begin(), r.bytes.end());
        return size;
    }
    bool flush() override { return true; }
    bool readByte(std::uint8_t &byte, int timeoutMs) override
    {
        if (m_replies.empty()) {
            m_clock.sleepMs(timeoutMs);
            return false;
        }
        byte = std::uint8_t(m_replies.front());
        m_replies.pop_front();
        return true;
    }
    int close() override
    {
        m_open = false;
        return 0;
    }
    QString errorString() const override { return {}; }

private:
    sim::PrinterSimulator &m_printer;
    VirtualClock &m_clock;
    std::deque<char> m_replies;
    bool m_open = false;
};

void writeCorpus(const QDir &dir)
{
    fuzzsupport::writeSeed(dir, QStringLiteral("status"), "STATUS\nIO\nINFO\n?");
    fuzzsupport::writeSeed(dir, QStringLiteral("filter"), "EINLAUF.FILTER 30\neinlauf.filter -5\nEINLAUF.FILTER 99999999999999999999");
    fuzzsupport::writeSeed(dir, QStringLiteral("belt"), "BAND.ZEILE2ANFAHREN 1500\n  band.zeile2anfahren  +60000  \nFMC");
    fuzzsupport::writeSeed(dir, QStringLiteral("format"), "\x01"
                                                          "FORMAT\nCLI.CLS 1\nCLS\nHELP");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_service_console";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (const auto dir = fuzzsupport::corpusFolder())
        writeCorpus(*dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    // The first byte answers the FORMAT question (bit 0), the rest are lines.
    if (size == 0)
        return 0;
    const bool confirm = data[0] & 1;
    const QStringList lines = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1))
                                  .split(QLatin1Char('\n'));
    if (lines.size() > 16)
        return 0; // a few commands show what many would

    VirtualClock clock;
    sim::PrinterSimulator printer;
    printer.setClocks([&clock] { return clock.elapsedMs(); },
                      [&clock] { return QDateTime(QDate(2026, 3, 1), QTime(6, 0)).addMSecs(clock.elapsedMs()); });
    link::SerialLink serial([] { return link::PortCatalogue(); },
                            [&] { return std::make_unique<SimulatorPort>(printer, clock); }, &clock);
    if (!serial.openDevice(QStringLiteral("simulated")))
        std::abort();
    link::PrinterCommands commands(serial, &clock);
    service::ServiceConsole console(
        commands, [] { return true; }, [&clock](int ms) { clock.sleepMs(ms); });
    console.confirmFormat = [confirm] { return confirm; };
    for (const QString &line : lines) {
        const service::ConsoleOutput out = console.execute(line);
        // A failure always says why.
        if (!out.success && out.lines.isEmpty())
            std::abort();
        // A guarded command always puts the printer back to stop.
        if (service::ServiceConsole::isGuarded(line) && printer.state() == link::stateCode(link::PrinterState::Pc))
            std::abort();
    }
    return 0;
}
