#include "link/printersearch.h"

namespace tamrix::link {

namespace {
constexpr int kStepPauseMs = 10;
constexpr int kIdlePauseMs = 200;
} // namespace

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

void PrinterSearch::setActive(bool active)
{
    m_active = active;
}

bool PrinterSearch::attempt()
{
    SerialLink &link = m_commands.link();
    link.closePort();
    m_clock->sleepMs(kStepPauseMs);

    const int port = link.nextPort(m_lastTried.load(), m_cable.load(), m_bluetooth.load());
    m_lastTried = port;
    if (port > 0) {
        emit tryingPort(port);
        if (!link.openPort(port)) {
            emit openFailed(port, link.lastOpenErrorNumber());
            m_clock->sleepMs(kStepPauseMs);
            return false;
        }
        m_clock->sleepMs(kStepPauseMs);
        if (link.configurePort(kBaudRate) != 0) {
            m_clock->sleepMs(kStepPauseMs);
            return false;
        }
        m_clock->sleepMs(kStepPauseMs);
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
    while (!m_stop.load()) {
        if (!m_active.load()) {
            m_clock->sleepMs(kIdlePauseMs);
            continue;
        }
        attempt();
    }
    m_commands.link().closePort();
}

PrinterSearchThread::PrinterSearchThread(PrinterSearch &search, QObject *parent)
    : QThread(parent)
    , m_search(search)
{
    setObjectName(QStringLiteral("ThreadDruckerSuche"));
}

PrinterSearchThread::~PrinterSearchThread()
{
    stop();
}

void PrinterSearchThread::stop()
{
    m_search.requestStop();
    wait();
}

void PrinterSearchThread::run()
{
    m_search.run();
}

} // namespace tamrix::link
