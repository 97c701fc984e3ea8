// The simulator on a pseudo-terminal: in-process through PtyServer, and as
// the program tamrix-printer-sim with its registration and control channel.
#include "hostframes.h"
#include "printersimulator.h"
#include "ptyserver.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

using namespace tamrix::sim;
using simtest::bytes;
using simtest::decodeReply;
using simtest::request;

namespace {

// A host end of the terminal, opened and configured like a serial port.
class HostPort {
public:
    explicit HostPort(const QString &path)
    {
        // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and O_CLOEXEC
        // keeps the descriptor out of the simulator processes that SimProcess starts. If the open
        // fails, m_fd stays -1 and isOpen reports false.
        m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_fd >= 0) {
            // Raw mode turns off echo, line editing and character translation, so frame bytes such
            // as 0x03 reach the simulator unchanged, as they would on a serial port at 19200 baud.
            termios tio{};
            ::tcgetattr(m_fd, &tio);
            ::cfmakeraw(&tio);
            ::cfsetspeed(&tio, B19200);
            ::tcsetattr(m_fd, TCSANOW, &tio);
        }
    }
    // Only a descriptor that actually opened is closed.
    ~HostPort()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }

    // Sends a request and collects the bytes of one reply frame (or what
    // came within the time-out).
    QByteArray transact(const QByteArray &req, int timeoutMs = 1000)
    {
        ::tcflush(m_fd, TCIOFLUSH);
        // The flush drops bytes left over from an earlier exchange, such as a late reply after a
        // silence fault, so they cannot be read as this request's reply. A short write returns an
        // empty array, which decodes as invalid.
        if (::write(m_fd, req.constData(), static_cast<size_t>(req.size())) != req.size())
            return {};
        QByteArray got;
        for (;;) {
            // decodeReply sets consumed only once the whole frame is present, even when the CRC is
            // wrong. For example, a version reply with explicit length is start, control, command,
            // length, 15 data bytes, two CRC bytes and end, which is 22 bytes. That is enough to
            // stop waiting.
            const auto r = decodeReply(got);
            if (r.consumed > 0 && got.size() >= r.consumed)
                return got;
            pollfd p{m_fd, POLLIN, 0};
            // The time-out applies to each poll, not to the whole exchange. A reply that trickles
            // in can take longer in total, and a stall returns whatever partial bytes have
            // arrived.
            if (::poll(&p, 1, timeoutMs) <= 0)
                return got;
            char buf[64];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                return got;
            // Bytes past the end of the frame stay in got as well, because decodeReply reads only
            // from the start.
            got.append(buf, n);
        }
    }

private:
    // -1 marks a port that did not open.
    int m_fd = -1;
};

// Zero start-up and flash-busy delays let each request be answered at once, so the short time-outs
// below are enough.
Settings quick()
{
    Settings s;
    s.startupMs = 0;
    s.flashBusyMs = 0;
    return s;
}

// The server must keep one device path and one simulator across repeated opens and closes, like a
// host program reconnecting.
TEST(PtyServer, ServesAHostThatOpensAndClosesThePortRepeatedly)
{
    PrinterSimulator sim(Profile{}, quick());
    PtyServer server(sim);
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    ASSERT_TRUE(server.devicePath().startsWith(QLatin1String("/dev/")));

    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        HostPort port(server.devicePath());
        ASSERT_TRUE(port.isOpen());
        // The expected data is 15 bytes: the 14 visible characters plus the terminating zero that
        // QByteArray takes from the literal.
        const auto version = decodeReply(port.transact(request(CmdVersion)));
        ASSERT_TRUE(version.valid);
        EXPECT_EQ(version.data, QByteArray("Drava++ 24-2.0", 15));
        // What one session writes, the next one reads.
        if (round > 0) {
            // The three bytes are the address low byte first (0x2011), then the count. For
            // example, round 3 writes 3, and round 4 must read back 3, which shows memory lives in
            // the simulator and not in the session.
            const auto r = decodeReply(port.transact(request(CmdReadMemory, bytes({0x11, 0x20, 1}))));
            EXPECT_EQ(r.data, bytes({round - 1}));
        }
        EXPECT_TRUE(decodeReply(port.transact(request(CmdWriteMemory, bytes({0x11, 0x20, round})))).valid);
    }
    // Exactly eight version requests means every one of the eight sessions reached the same
    // simulator.
    EXPECT_EQ(sim.statistics().requests.at(CmdVersion), 8u);

    // A fault switched while serving shows at the next request.
    HostPort port(server.devicePath());
    sim.control(QStringLiteral("corrupt-crc 1"));
    const QByteArray bad = port.transact(request(CmdVersion));
    // The corrupted reply keeps its full 22 bytes, so transact still returns on a complete frame
    // and only the check fails.
    EXPECT_EQ(bad.size(), 22);
    EXPECT_FALSE(decodeReply(bad).valid);
    sim.control(QStringLiteral("silent 10"));
    // The 200 ms time-out keeps the test short. Nothing arriving in that time counts as silence.
    EXPECT_TRUE(port.transact(request(CmdVersion), 200).isEmpty());
    // Both the silence and the other faults are reset, so the next request must be answered
    // normally again.
    sim.silence(0);
    sim.clearFaults();
    EXPECT_TRUE(decodeReply(port.transact(request(CmdVersion))).valid);
    server.stop();
    EXPECT_FALSE(server.running());
}

TEST(PtyServer, PacedServerStillAnswersWholeFrames)
{
    PrinterSimulator sim(Profile{}, quick());
    PtyServer server(sim);
    server.setBaud(19200);
    ASSERT_TRUE(server.start());
    HostPort port(server.devicePath());
    // 23 data bytes is the largest explicit length decodeReply accepts. Unwritten memory reads as
    // 0xFF. The reply is 4 header bytes, 23 data bytes and 3 trailer bytes, which is 30 wire
    // bytes.
    QByteArray req = bytes({0x80, 0x20, 23});
    const auto r = decodeReply(port.transact(request(CmdReadMemory, req)));
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.data, QByteArray(23, char(0xFF)));
    // The host may read the last byte before the server's thread has counted
    // it: give the counter a moment to catch up.
    for (int i = 0; i < 100 && server.bytesSent() < 30u; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // All 30 bytes of the one reply are counted, so pacing neither splits off nor resends any
    // bytes.
    EXPECT_EQ(server.bytesSent(), 30u);
}

// tamrix-printer-sim as a process, with stdin as its control channel.
class SimProcess {
public:
    // The registry variable is set only when a path is given. Otherwise the child inherits the
    // test's own environment unchanged.
    explicit SimProcess(const QStringList &args, const QString &registry = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!registry.isEmpty())
            env.insert(QStringLiteral("TAMRIX_PORT_REGISTRY"), registry);
        m_proc.setProcessEnvironment(env);
        m_proc.start(QStringLiteral(TAMRIX_SIM_PATH), args);
    }
    ~SimProcess()
    {
        // A process still running at the end of a test is killed, so a failed assertion does not
        // leave a simulator behind.
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }
    QProcess &process() { return m_proc; }

    // The call blocks until a whole line has arrived and returns it without its newline. It
    // returns an empty array if no data comes within the time-out.
    QByteArray line(int timeoutMs = 5000)
    {
        while (!m_proc.canReadLine()) {
            if (!m_proc.waitForReadyRead(timeoutMs))
                return {};
        }
        return m_proc.readLine().trimmed();
    }

    // A missing or unparsable answer gives an empty object, so lookups on it yield false, 0 or an
    // empty string and the expectations fail.
    QJsonObject command(const QByteArray &cmd)
    {
        m_proc.write(cmd + '\n');
        return QJsonDocument::fromJson(line()).object();
    }

private:
    QProcess m_proc;
};

TEST(SimProgram, RegistersPrintsItsDeviceAndTakesControlCommands)
{
    QTemporaryDir tmp;
    const QString registry = tmp.filePath(QStringLiteral("ports"));
    SimProcess sim({QStringLiteral("--startup-ms"), QStringLiteral("0")}, registry);
    // The program prints its device path as the first line on stdout.
    const QString device = QString::fromLocal8Bit(sim.line());
    ASSERT_TRUE(device.startsWith(QLatin1String("/dev/"))) << device.toStdString();

    // The port file is named after the simulator's process id inside the registry folder.
    const QString portFile = registry + QStringLiteral("/%1.port").arg(sim.process().processId());
    struct stat st { };
    ASSERT_EQ(::stat(registry.toLocal8Bit().constData(), &st), 0);
    // Only the owner may use the registry folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The file holds two lines: the device path, then the port's description.
    EXPECT_EQ(testutil::readFile(portFile), (device + QStringLiteral("\nTamrix Printer Simulator VCP\n")).toUtf8());

    HostPort port(device);
    ASSERT_TRUE(decodeReply(port.transact(request(CmdState, bytes({0, 0})))).valid);
    EXPECT_EQ(sim.command("device")[QStringLiteral("device")].toString(), device);
    const QJsonObject stats = sim.command("stats")[QStringLiteral("stats")].toObject();
    // The stats key is the command code in hex, and the one state request sent above shows up
    // there.
    EXPECT_EQ(stats[QStringLiteral("requests")][QStringLiteral("0x01")].toInt(), 1);
    EXPECT_TRUE(sim.command("drop 1")[QStringLiteral("ok")].toBool());
    // After drop 1, the next request gets no reply within 300 ms.
    EXPECT_TRUE(port.transact(request(CmdVersion), 300).isEmpty());
    EXPECT_FALSE(sim.command("nonsense")[QStringLiteral("ok")].toBool());
    // baud takes a number and refuses a word.
    EXPECT_TRUE(sim.command("baud 19200")[QStringLiteral("ok")].toBool());
    EXPECT_FALSE(sim.command("baud fast")[QStringLiteral("ok")].toBool());

    // terminate sends SIGTERM. A zero exit code and the missing port file show the shutdown was
    // orderly.
    sim.process().terminate();
    ASSERT_TRUE(sim.process().waitForFinished(5000));
    EXPECT_EQ(sim.process().exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(portFile));
}

// Sends command lines over the control socket and returns the answer lines.
QList<QByteArray> askSocket(const QString &path, const QByteArray &lines, int answers)
{
    // All lines go out in one write. Reading stops once as many newlines as expected answers have
    // arrived, after 5 s without data, or at end of stream. If connecting fails, an empty list is
    // returned.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray native = path.toLocal8Bit();
    // The path is copied without its terminating zero. The zero-initialised addr supplies that
    // zero.
    std::memcpy(addr.sun_path, native.constData(), static_cast<size_t>(native.size()));
    QList<QByteArray> out;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::write(fd, lines.constData(), static_cast<size_t>(lines.size())) == lines.size()) {
        QByteArray got;
        while (got.count('\n') < answers) {
            pollfd p{fd, POLLIN, 0};
            char buf[4096];
            if (::poll(&p, 1, 5000) <= 0)
                break;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, n);
        }
        out = got.trimmed().split('\n');
    }
    ::close(fd);
    return out;
}

TEST(SimProgram, ControlSocketTakesCommandsBesideStdin)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath(QStringLiteral("ctl"));
    SimProcess sim({QStringLiteral("--no-register"), QStringLiteral("--control-socket"), path});
    ASSERT_FALSE(sim.line().isEmpty());
    struct stat st { };
    ASSERT_EQ(::stat(path.toLocal8Bit().constData(), &st), 0);
    // Group and others get no access to the control socket.
    EXPECT_EQ(st.st_mode & 0077, 0u);

    // Three commands in one write get three answers in order: ok, an error for the unknown word,
    // and a status showing the state just set.
    const auto answers = askSocket(path, "state 12\nbogus\nstatus\n", 3);
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers[0], "{\"ok\":true}");
    EXPECT_TRUE(answers[1].startsWith("{\"error\""));
    EXPECT_EQ(QJsonDocument::fromJson(answers[2])[QStringLiteral("status")][QStringLiteral("state")].toInt(), 12);
    // Stdin sees the state set over the socket, so both channels drive one simulator.
    EXPECT_EQ(sim.command("status")[QStringLiteral("status")][QStringLiteral("state")].toInt(), 12);

    // A second simulator may not take over the same socket.
    const auto second = testutil::run(QStringLiteral(TAMRIX_SIM_PATH),
                                      {QStringLiteral("--no-register"), QStringLiteral("--control-socket"), path});
    // The second program exits with 1 and leaves the socket alone, since the first still answers
    // quit below.
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.err.contains("exists"));

    EXPECT_EQ(askSocket(path, "quit\n", 1).value(0), "{\"ok\":true}");
    ASSERT_TRUE(sim.process().waitForFinished(5000));
    // quit ends the process, and the socket file is removed on the way out.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(SimProgram, BluetoothNameAndNoRegistration)
{
    QTemporaryDir tmp;
    {
        // The inner block ends the first process before the second starts in the same folder.
        SimProcess sim({QStringLiteral("--bluetooth")}, tmp.path());
        const QByteArray device = sim.line();
        ASSERT_FALSE(device.isEmpty());
        const QString portFile = tmp.filePath(QStringLiteral("%1.port").arg(sim.process().processId()));
        // With --bluetooth, only the description line differs from the VCP case.
        EXPECT_EQ(testutil::readFile(portFile), device + "\nTamrix Printer Simulator BthModem\n");
        EXPECT_TRUE(sim.command("quit")[QStringLiteral("ok")].toBool());
        ASSERT_TRUE(sim.process().waitForFinished(5000));
        EXPECT_FALSE(QFileInfo::exists(portFile));
    }
    SimProcess sim({QStringLiteral("--no-register")}, tmp.path());
    ASSERT_FALSE(sim.line().isEmpty());
    // The first process removed its port file on quit, so an empty folder shows that --no-register
    // wrote nothing.
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

TEST(SimProgram, MemoryFileSurvivesARestartAndABadFileIsRefused)
{
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("printer.mem"));
    {
        SimProcess sim({QStringLiteral("--no-register"), QStringLiteral("--memory"), file});
        ASSERT_FALSE(sim.line().isEmpty());
        // 1234 is taken as hex digit pairs, giving bytes 0x12 and 0x34 at 0x2080. The next byte
        // keeps its unwritten 0xFF.
        EXPECT_TRUE(sim.command("poke 0x2080 1234")[QStringLiteral("ok")].toBool());
        sim.process().terminate();
        ASSERT_TRUE(sim.process().waitForFinished(5000));
        EXPECT_EQ(sim.process().exitCode(), 0);
    }
    const QByteArray image = testutil::readFile(file);
    // The image is written on a normal exit and is exactly the full memory size.
    ASSERT_EQ(image.size(), kMemorySize);
    EXPECT_EQ(image.mid(0x2080, 3), bytes({0x12, 0x34, 0xFF}));
    {
        SimProcess sim({QStringLiteral("--no-register"), QStringLiteral("--memory"), file});
        ASSERT_FALSE(sim.line().isEmpty());
        EXPECT_EQ(sim.command("peek 0x2080 2")[QStringLiteral("hex")].toString(), QStringLiteral("1234"));
    }

    // A memory path whose folder does not exist is refused at start with exit code 1.
    const auto unwritable = testutil::run(QStringLiteral(TAMRIX_SIM_PATH),
                                          {QStringLiteral("--no-register"), QStringLiteral("--memory"),
                                           tmp.filePath(QStringLiteral("no/such/folder/printer.mem"))});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.err.contains("cannot write")) << unwritable.err.toStdString();

    // A 100-byte file is not a full image. It is refused, and its contents are left as they were,
    // not overwritten.
    testutil::writeFile(file, QByteArray(100, 'x'));
    const auto r = testutil::run(QStringLiteral(TAMRIX_SIM_PATH),
                                 {QStringLiteral("--no-register"), QStringLiteral("--memory"), file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("not a memory image")) << r.err.toStdString();
    EXPECT_EQ(testutil::readFile(file), QByteArray(100, 'x'));
}

TEST(SimProgram, HelpAndUsageErrors)
{
    const auto help = testutil::run(QStringLiteral(TAMRIX_SIM_PATH), {QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    // Help must name each listed option.
    for (const char *option : {"--profile", "--memory", "--baud", "--bluetooth", "--no-register", "--drop", "--silent"})
        EXPECT_TRUE(help.out.contains(option)) << option;
    const auto bad = testutil::run(QStringLiteral(TAMRIX_SIM_PATH), {QStringLiteral("--profile"), QStringLiteral("XYZ")});
    // Usage errors exit with 2, which keeps them apart from the runtime failures above that exit
    // with 1.
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("unknown profile"));
    // An option it does not know is a usage error too, and the help names
    // the program, not the path it was started by.
    EXPECT_EQ(testutil::run(QStringLiteral(TAMRIX_SIM_PATH), {QStringLiteral("--no-such-option")}).exitCode, 2);
    EXPECT_TRUE(help.out.startsWith("Usage: tamrix-printer-sim [options]\n")) << help.out.left(80).toStdString();
}

} // namespace
