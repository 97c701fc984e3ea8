/*
 * Drives the search for the printer from its own thread: run() loops over attempt() while the
 * search is active and sleeps on a condition variable otherwise. Each attempt closes the current
 * port and picks the next place to look, either a wanted catalogue port or a configured network
 * printer. It opens and configures that place, then asks for the state and the version, with a
 * short pause after each step. The place in this rotation lives in m_lastTried and m_lastNetwork,
 * which attempt() updates and setNetworkPrinters() can reset. PrinterSearchThread only runs the
 * loop and ends it through requestStop() and a wait.
 */
#include "link/printersearch.h"

#include "link/printerstate.h"

namespace tamrix::link {

namespace {
// Pause after each link step, taken through m_clock rather than by sleeping directly.
constexpr int kStepPauseMs = 10;
} // namespace

// Without an explicit clock the link's own clock is used; only a reference to commands is kept, so
// it must outlive the search.
PrinterSearch::PrinterSearch(PrinterCommands &commands, LinkClock *clock, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
    , m_clock(clock ? clock : &commands.link().clock())
{
}

void PrinterSearch::setWantedKinds(bool cablePorts, bool bluetoothPorts)
{
    m_cable = cablePorts;
    m_bluetooth = bluetoothPorts;
}

void PrinterSearch::setNetworkPrinters(const QList<NetworkPrinter> &printers, bool wanted)
{
    std::lock_guard lock(m_networkMutex);
    m_networkPrinters = printers;
    m_network = wanted;
    // An index that no longer fits the new list is dropped. With a stored index of 2 and a new
    // list of two printers, the next attempt returns to the catalogue and continues after
    // m_lastTried.
    if (m_lastNetwork.load() >= printers.size())
        m_lastNetwork = -1;
}

QList<NetworkPrinter> PrinterSearch::networkPrinters() const
{
    std::lock_guard lock(m_networkMutex);
    return m_networkPrinters;
}

// Positive numbers come from the catalogue. For 0 the open device path is matched against the
// configured addresses, and the printer's name is added when it has one.
QString PrinterSearch::foundHint(int portNumber) const
{
    if (portNumber > 0)
        return portHint(portNumber);
    const QString device = m_commands.link().openDevicePath();
    for (const NetworkPrinter &p : networkPrinters())
        if (p.address == device)
            return p.name.isEmpty() ? device : QStringLiteral("%1 (%2)").arg(p.name, device);
    return device;
}

void PrinterSearch::setActive(bool active)
{
    {
        // The flag is written under the wake mutex so that run() cannot miss the change between
        // checking its predicate and going to sleep.
        std::lock_guard lock(m_wakeMutex);
        m_active = active;
    }
    m_wake.notify_all();
}

bool PrinterSearch::attempt()
{
    SerialLink &link = m_commands.link();
    link.closePort();
    m_clock->sleepMs(kStepPauseMs);

    // The next place to look: the wanted ports of the catalogue after the
    // last one tried; once they wrap around, the network printers in turn,
    // and after the last of them the catalogue from its start again.
    QList<NetworkPrinter> network;
    if (m_network.load())
        network = networkPrinters();
    const bool cable = m_cable.load(), bluetooth = m_bluetooth.load();
    int port = 0;
    QString address;
    // Example with two network printers: index 0 is followed by index 1, and after index 1 this
    // test fails, so the catalogue is searched again.
    if (const int last = m_lastNetwork.load(); last >= 0 && last + 1 < network.size()) {
        m_lastNetwork = last + 1;
        address = network.at(last + 1).address;
    } else {
        // After a network printer the catalogue restarts from 0; otherwise it continues after the
        // last port tried.
        const int previous = last >= 0 ? 0 : m_lastTried.load();
        port = link.nextPort(previous, cable, bluetooth);
        // A wrap is an answer of 0, or a port not after the previous one (previous 5, next 2).
        // With network printers configured, a wrap switches to the first of them, and m_lastTried
        // becomes 0.
        const bool wrapped = port == 0 || (previous > 0 && port <= previous);
        if (!network.isEmpty() && wrapped) {
            port = 0;
            m_lastNetwork = 0;
            address = network.front().address;
        } else {
            m_lastNetwork = -1;
        }
        m_lastTried = port;
    }
    // With neither a port nor an address nothing is opened, and the requests below run against a
    // closed link.
    if (!address.isEmpty() || port > 0) {
        bool opened = false;
        if (!address.isEmpty()) {
            emit tryingNetworkPrinter(address);
            opened = link.openDevice(address);
        } else {
            emit tryingPort(port);
            opened = link.openPort(port);
            if (!opened)
                emit openFailed(port, link.lastOpenErrorNumber());
        }
        m_clock->sleepMs(kStepPauseMs);
        if (!opened)
            return false;
        // Any non-zero answer from configurePort() counts as a failure.
        const bool configured = link.configurePort(kBaudRate) == 0;
        m_clock->sleepMs(kStepPauseMs);
        if (!configured)
            return false;
    }
    // Without a port the request fails at once (and the link quality drops to 0).
    if (m_commands.readState() != kResultOk) {
        m_clock->sleepMs(kStepPauseMs);
        return false;
    }
    m_clock->sleepMs(kStepPauseMs);
    QByteArray version;
    if (m_commands.readVersion(&version) != kResultOk) {
        m_clock->sleepMs(kStepPauseMs);
        return false;
    }
    m_clock->sleepMs(kStepPauseMs);
    if (!isControllerVersion(version))
        return false;
    // Stop searching before anybody shows the printer as found, so that no
    // later search step can take the link away again.
    m_active = false;
    emit found(link.openPortNumber());
    return true;
}

void PrinterSearch::run()
{
    // m_stop is checked before each attempt, so a stop request takes effect once the attempt in
    // progress has finished.
    while (!m_stop.load()) {
        if (!m_active.load()) {
            std::unique_lock lock(m_wakeMutex);
            // The predicate guards against spurious wakeups, and continue re-checks m_stop before
            // any attempt is made.
            m_wake.wait(lock, [this] { return m_active.load() || m_stop.load(); });
            continue;
        }
        attempt();
    }
    // Closing here also releases a port that a found printer left open.
    m_commands.link().closePort();
}

void PrinterSearch::requestStop()
{
    {
        std::lock_guard lock(m_wakeMutex);
        // Same locking as setActive(), so a sleeping loop wakes up and sees the stop.
        m_stop = true;
    }
    m_wake.notify_all();
}

PrinterSearchThread::PrinterSearchThread(PrinterSearch &search, QObject *parent)
    : QThread(parent)
    , m_search(search)
{
    setObjectName(QStringLiteral("ThreadDruckerSuche"));
}

PrinterSearchThread::~PrinterSearchThread()
{
    // Stopping here makes destruction block until run() has returned, so the thread has finished
    // before its object goes away.
    stop();
}

void PrinterSearchThread::stop()
{
    m_search.requestStop();
    // Blocks until the current attempt and the final closing of the port are done.
    wait();
}

void PrinterSearchThread::run()
{
    m_search.run();
}

} // namespace tamrix::link
