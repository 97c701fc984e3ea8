// The link against the simulated printer on a pseudo-terminal: the search
// finds it through its registration, tamrixctl shows its state, and the poll
// hands over to the search when it falls silent.
#include "testutil.h"

#include "link/printersearch.h"
#include "link/statuspoll.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix::link;

namespace {

// A running simulator with its own registry folder, controlled through stdin.
class Simulator {
public:
    // Starts the simulator binary with this test's registry folder in its environment, zero
    // startup delay and any extra arguments after that. The first stdout line it prints is kept as
    // its device path. If the process does not start within 10 s, m_device stays empty, and the
    // fixture's "/dev/" assertion then fails.
    explicit Simulator(const QString &registry, const QStringList &args = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only this variable changes from the parent environment. Each simulator therefore
        // registers its port in its own temporary folder, which SetUp then watches for a *.port
        // file.
        env.insert(QStringLiteral("TAMRIX_PORT_REGISTRY"), registry);
        m_process.setProcessEnvironment(env);
        // With separate channels, stderr stays out of the stdout stream that readLine parses, so
        // diagnostics cannot be taken for the device path or a JSON answer.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral(TAMRIX_SIM_PATH), QStringList{QStringLiteral("--startup-ms"), QStringLiteral("0")} + args);
        if (m_process.waitForStarted(10000))
            m_device = readLine();
    }
    // Asks the simulator to quit through stdin and waits up to 5 s before killing it. The wait
    // after kill collects the process so that QProcess is not destroyed while the child still
    // runs.
    ~Simulator()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    QString device() const { return m_device; }
    qint64 pid() const { return m_process.processId(); }
    // Sends a control command and returns its JSON answer line.
    QString control(const QString &line)
    {
        // The command gets its newline here. The answer is read synchronously, so a simulator that
        // never answers blocks the caller for about 10 s, and the caller then gets an empty
        // string.
        m_process.write(line.toUtf8() + '\n');
        return readLine();
    }

private:
    // Polls in 100 ms steps, at most 100 times (about 10 s), until a whole line is buffered. On
    // timeout it returns whatever partial data is there, trimmed, possibly empty. Callers
    // therefore see no error, only a string that fails their checks.
    QString readLine()
    {
        for (int i = 0; i < 100 && !m_process.canReadLine(); ++i)
            m_process.waitForReadyRead(100);
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QProcess m_process;
    QString m_device;
};

// Each test gets fresh registry and home folders. They are exported before the simulator starts,
// so PortCatalogue in this process, tamrixctl children and the simulator all use the same folders.
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_registry.isValid() && m_home.isValid());
        // The catalogue (here and in tamrixctl) reads the same folder.
        qputenv("TAMRIX_PORT_REGISTRY", m_registry.path().toLocal8Bit());
        // tamrixctl's base folder, without settings unless a test writes them.
        qputenv("TAMRIX_HOME", m_home.path().toLocal8Bit());
        m_sim = std::make_unique<Simulator>(m_registry.path());
        ASSERT_TRUE(m_sim->device().startsWith(QLatin1String("/dev/"))) << m_sim->device().toStdString();
        // Waits up to about 1 s (50 × 20 ms) for the registration file. If it never appears the
        // loop just ends, and the test fails later at the catalogue lookup or search.
        for (int i = 0; i < 50 && QDir(m_registry.path()).entryList({QStringLiteral("*.port")}).isEmpty(); ++i)
            QThread::msleep(20);
    }
    // The simulator is stopped first, while its registry folder still exists. The variables are
    // then cleared so the next test starts from its own folders.
    void TearDown() override
    {
        m_sim.reset();
        qunsetenv("TAMRIX_PORT_REGISTRY");
        qunsetenv("TAMRIX_HOME");
    }

    // Writes a [Kommunikation] section whose first two lines are the serial/USB and Bluetooth
    // flags. For example, (false, true) writes "0", "1", then "0" and an empty line. The search
    // test shows that these flags choose which port kinds are visited.
    void writeCommunicationSettings(bool serialUsb, bool bluetooth)
    {
        ASSERT_TRUE(QDir(m_home.path()).mkpath(QStringLiteral("CONFIG")));
        testutil::writeFile(m_home.filePath(QStringLiteral("CONFIG/Tamrix.ini")),
                            QByteArray("[Kommunikation]\n") + (serialUsb ? "1" : "0") + "\n" + (bluetooth ? "1" : "0")
                                + "\n0\n\n");
    }

    QTemporaryDir m_registry;
    QTemporaryDir m_home;
    std::unique_ptr<Simulator> m_sim;
};

} // namespace

// The expected number is 193 + pid % 64. A pid of 4100 gives 4100 % 64 = 4, so port 197, fixed for
// the life of the process. tamrixctl ports must print that number, the kind, the name and the
// path, separated by tabs.
TEST_F(SimulatorTest, RegisteredAsUsbPortWithAStableNumber)
{
    const PortCatalogue catalogue = PortCatalogue::scan();
    const PortEntry *entry = catalogue.findPath(m_sim->device());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->number, 193 + m_sim->pid() % 64);
    EXPECT_EQ(entry->deviceName, "Tamrix Printer Simulator VCP");
    EXPECT_EQ(classifyDeviceName(entry->deviceName), kPortUsb);

    const auto r = testutil::runCtl({QStringLiteral("ports")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("%1\tUSB\tTamrix Printer Simulator VCP\t%2\n")
                                   .arg(entry->number)
                                   .arg(m_sim->device())
                                   .toUtf8()))
        << r.out.toStdString();
}

TEST_F(SimulatorTest, TamrixctlSearchesAndShowsTheState)
{
    // A 20 s timeout leaves the search time to reach the simulator. Later, a 0.5 s search is
    // expected to end with exit code 9 when no port of the wanted kind answers.
    auto r = testutil::runCtl({QStringLiteral("search"), QStringLiteral("--timeout"), QStringLiteral("20")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(m_sim->device().toUtf8())) << r.out.toStdString();

    m_sim->control(QStringLiteral("state 6"));
    r = testutil::runCtl({QStringLiteral("status"), QStringLiteral("--timeout"), QStringLiteral("20")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    EXPECT_TRUE(out.contains(QStringLiteral("state: 6 (showing error E53)\n"))) << r.out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("flash busy: no\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("version: Drava")));

    m_sim->control(QStringLiteral("state 3"));
    // Giving --port skips the search and talks to the device path directly.
    r = testutil::runCtl({QStringLiteral("--port"), m_sim->device(), QStringLiteral("status")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("state: 3 (stopped)\n")) << r.out.toStdString();

    // Bluetooth ports only: the simulator's USB port is not visited.
    r = testutil::runCtl({QStringLiteral("search"), QStringLiteral("--bluetooth"), QStringLiteral("--timeout"), QStringLiteral("0.5")});
    EXPECT_EQ(r.exitCode, 9);
}

// With only Bluetooth enabled in the file, a short search exits with 9. Adding --usb overrides the
// file, and enabling serial/USB in the file alone is then enough to find the device.
TEST_F(SimulatorTest, SearchTakesTheWantedKindsFromTheSettingsFile)
{
    const QStringList shortSearch{QStringLiteral("search"), QStringLiteral("--timeout"), QStringLiteral("0.5")};
    const QStringList search{QStringLiteral("search"), QStringLiteral("--timeout"), QStringLiteral("20")};
    writeCommunicationSettings(false, true);
    EXPECT_EQ(testutil::runCtl(shortSearch).exitCode, 9);
    // The options win over the file.
    EXPECT_EQ(testutil::runCtl(search + QStringList{QStringLiteral("--usb")}).exitCode, 0);
    writeCommunicationSettings(true, false);
    const auto r = testutil::runCtl(search);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(m_sim->device().toUtf8()));
}

// The search is attempted until it turns inactive (at most 50 tries), which leaves the link open
// on the simulator. The first tick then gives full quality, 30.
TEST_F(SimulatorTest, PollFallsBackToTheSearchWhenThePrinterFallsSilent)
{
    SerialLink link;
    PrinterCommands commands(link);
    PrinterSearch search(commands);
    StatusPoll poll(commands, &search);
    search.setActive(true);
    for (int i = 0; i < 50 && search.isActive(); ++i)
        search.attempt();
    ASSERT_FALSE(search.isActive());
    ASSERT_EQ(link.openDevicePath(), m_sim->device());

    ASSERT_TRUE(poll.tick());
    EXPECT_EQ(poll.caption(), "Tamrix - Verlano AG    [Drucker im Zustand 'Stop']");
    EXPECT_EQ(link.linkQuality(), 30);

    m_sim->control(QStringLiteral("silent 60"));
    int failures = 0;
    // The bound of 40 only stops an endless loop. The test expects exactly 30 failing ticks before
    // the search takes over, matching the quality counting down one per failure from 30 to 0.
    while (!search.isActive() && failures < 40) {
        ASSERT_TRUE(poll.tick());
        ++failures;
    }
    EXPECT_EQ(failures, 30);
    EXPECT_EQ(link.linkQuality(), 0);
    EXPECT_EQ(poll.caption(), "Tamrix - Verlano AG    [Drucker im Zustand 'Stop']");
    // Once the search is active, tick returns false instead of using the link. The caption still
    // shows the last known state.
    EXPECT_FALSE(poll.tick()); // the search owns the link now

    // Plugged in again: the search finds it and the poll goes on.
    m_sim->control(QStringLiteral("silent 0"));
    // After "silent 0" the search reopens the device, and the next tick succeeds with quality 30
    // again.
    for (int i = 0; i < 50 && search.isActive(); ++i)
        search.attempt();
    ASSERT_FALSE(search.isActive());
    ASSERT_TRUE(poll.tick());
    EXPECT_EQ(link.linkQuality(), 30);
}

// Opens the device by path with no search, then checks that each write command's value reads back
// from the simulator's memory.
TEST_F(SimulatorTest, CommandsRoundTripThroughTheSimulatorMemory)
{
    SerialLink link;
    PrinterCommands commands(link);
    ASSERT_TRUE(link.openDevice(m_sim->device()));
    ASSERT_EQ(link.configurePort(kBaudRate), 0);

    ASSERT_EQ(commands.setClockSourceAndSpeed(0, 100), kResultOk);
    int source = -1, speed = -1;
    ASSERT_EQ(commands.readSpeedSetting(&source, &speed), kResultOk);
    EXPECT_EQ(speed, 100);
    ASSERT_EQ(commands.writeParameters(9, tamrix::link::SlotParameters{2, 480, 0, 60, 120, 0}), kResultOk);
    tamrix::link::SlotParameters p;
    // The parameters are written with 9 but read back with 0. The test pins this pairing through
    // the length and trail fields and a raw peek of the memory.
    ASSERT_EQ(commands.readParameters(0, &p), kResultOk);
    EXPECT_EQ(p.length, 480);
    EXPECT_EQ(p.trail, 60);
    EXPECT_TRUE(m_sim->control(QStringLiteral("peek 0x2082 4")).contains(QLatin1String("\"hex\":\"047401e9\"")));

    // The installer's exchange: written exchanged, read back as written.
    const std::array<std::uint8_t, 3> image{0x02, 0x03, 0x55};
    ASSERT_EQ(commands.writeMemoryExchanged(0xE000, image), kResultOk);
    QByteArray back;
    // The exchanged write and read together must return the original bytes unchanged.
    ASSERT_EQ(commands.readMemoryExchanged(0xE000, 3, &back), kResultOk);
    EXPECT_EQ(back, QByteArray("\x02\x03\x55", 3));

    ASSERT_EQ(commands.setState(PrinterState::Pc), kResultOk);
    int state = 0;
    // Up to five reads allow the new state to appear after a delay instead of on the first read.
    for (int i = 0; i < 5 && state != stateCode(PrinterState::Pc); ++i)
        ASSERT_EQ(commands.readState(&state), kResultOk);
    EXPECT_EQ(state, stateCode(PrinterState::Pc));
}
