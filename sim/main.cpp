// tamrix-printer-sim: a simulated printer controller on a pseudo-terminal.
#include "portregistration.h"
#include "printersimulator.h"
#include "ptyserver.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <cstdio>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tamrix::sim;

namespace {

// Self-pipe that carries signals into the event loop: onSignal writes to end 1 and a notifier in
// main reads end 0. It stays {-1, -1} if pipe2 fails, and then no handler is installed, so
// onSignal never writes to -1.
int g_signalPipe[2] = {-1, -1};

// Does nothing but write one byte. write is async-signal-safe, while calling Qt from a handler is
// not. The byte's value is never looked at, and because the pipe is non-blocking a full pipe drops
// the byte instead of stalling the handler.
void onSignal(int)
{
    const char c = 's';
    [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// Writes the raw bytes and a newline, then flushes at once. A reader on a pipe therefore sees the
// device-path line and each JSON answer as soon as it is printed, not when the stdio buffer fills.
void printLine(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Exit code 2 is the usage error the help text promises. Being noreturn lets intOption and the
// option checks in main carry on without a return after the call.
[[noreturn]] void usageError(const QString &message)
{
    std::fprintf(stderr, "tamrix-printer-sim: %s\nTry 'tamrix-printer-sim --help'.\n", qPrintable(message));
    std::exit(2);
}

// "90", "90s", "-2d", "3h", "15m" as seconds.
std::optional<qint64> parseSeconds(QString text)
{
    // A d, h or m suffix chooses the multiplier and anything else counts as seconds. Example
    // "15m": unit 60, chopped to "15", giving 900.
    qint64 unit = 1;
    if (text.endsWith(QLatin1Char('d')))
        unit = 86400;
    else if (text.endsWith(QLatin1Char('h')))
        unit = 3600;
    else if (text.endsWith(QLatin1Char('m')))
        unit = 60;
    // With d/h/m the unit is no longer 1, so the letter is chopped. A plain "s" is chopped as well
    // with unit 1. "90" has no suffix and stays whole.
    if (unit != 1 || text.endsWith(QLatin1Char('s')))
        text.chop(1);
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    // The bound is about 100 years of 366 days, expressed in the unit and checked before
    // multiplying, so v * unit cannot overflow. For days the limit is 36600, and "-2d" gives
    // -172800. An empty number, such as "d" alone, fails toLongLong and gives nullopt.
    if (!ok || v > 100LL * 366 * 86400 / unit || v < -100LL * 366 * 86400 / unit)
        return std::nullopt;
    return v * unit;
}

// Links the simulator, the pty server and the optional memory file to two control channels, stdin
// and an optional local socket. Each command from either channel goes through answer().
class Program {
public:
    Program(PrinterSimulator &sim, PtyServer &server, QString memoryFile)
        : m_sim(sim)
        , m_server(server)
        , m_memoryFile(std::move(memoryFile))
    {
    }

    bool loadMemory(QString *error)
    {
        // Without --memory there is nothing to load, and the simulator keeps its freshly formatted
        // memory.
        if (m_memoryFile.isEmpty())
            return true;
        QFile f(m_memoryFile);
        if (!f.exists()) {
            // Starts formatted; written now so that a path that cannot be
            // written is reported at once rather than at the end.
            *error = saveMemory(true);
            return error->isEmpty();
        }
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read %1: %2").arg(m_memoryFile, f.errorString());
            return false;
        }
        // Asks for one byte more than kMemorySize, so an overlong file reaches m_sim.loadMemory
        // with a size other than kMemorySize instead of being cut to fit.
        const QByteArray image = f.read(kMemorySize + 1);
        if (!m_sim.loadMemory(image)) {
            *error = QStringLiteral("%1 is not a memory image (%2 bytes, expected exactly %3)")
                         .arg(m_memoryFile)
                         .arg(image.size())
                         .arg(kMemorySize);
            return false;
        }
        // Marks the loaded image as already saved, so the first timer save does not rewrite an
        // unchanged file.
        m_savedRevision = m_sim.memoryRevision();
        return true;
    }

    // Writes the memory file when the memory changed since the last save.
    QString saveMemory(bool force = false)
    {
        if (m_memoryFile.isEmpty())
            return QStringLiteral("no memory file (start with --memory FILE)");
        // The revision is taken before writing. A change that lands during the write is then still
        // newer than m_savedRevision and is saved on the next call.
        const quint64 rev = m_sim.memoryRevision();
        // An unforced save is skipped only if nothing changed and the file is still there. A
        // memory file deleted while running is written again.
        if (!force && rev == m_savedRevision && QFileInfo::exists(m_memoryFile))
            return {};
        // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
        // or short write leaves the previous image in place.
        QSaveFile out(m_memoryFile);
        if (!out.open(QIODevice::WriteOnly) || out.write(m_sim.memory()) != kMemorySize || !out.commit())
            return QStringLiteral("cannot write %1: %2").arg(m_memoryFile, out.errorString());
        // Updated only after a successful commit, so a failed save is retried on the next timer
        // tick.
        m_savedRevision = rev;
        return {};
    }

    // One control command; returns its JSON answer line. `quit` is set when
    // the command ends the simulator.
    QByteArray answer(const QString &line, bool *quit)
    {
        // Only the first space-separated word, lowercased, picks the command. The arguments are
        // read from the line again where they are needed.
        const QString cmd = line.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
        QJsonObject o;
        if (cmd == QLatin1String("quit") || cmd == QLatin1String("exit")) {
            // quit only sets the flag. takeLines ends the event loop after the answer has been
            // sent, so the client still receives {"ok":true}.
            o = QJsonObject{{QStringLiteral("ok"), true}};
            *quit = true;
        } else if (cmd == QLatin1String("save")) {
            const QString err = saveMemory(true);
            o = err.isEmpty() ? QJsonObject{{QStringLiteral("ok"), true}}
                              : QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), err}};
        } else if (cmd == QLatin1String("baud")) {
            bool ok = false;
            // Takes the second word, skipping empty sections, so "baud   19200" gives 19200. A
            // missing or non-numeric rate leaves ok false.
            const int baud = line.trimmed().section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty).toInt(&ok);
            if (ok && baud >= 0 && baud <= 4000000) {
                m_server.setBaud(baud);
                o = QJsonObject{{QStringLiteral("ok"), true}};
            } else {
                o = QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("baud needs a rate 0..4000000 (0: no pacing)")}};
            }
        } else if (cmd == QLatin1String("device")) {
            o = QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("device"), m_server.devicePath()}};
        } else {
            // Any other word, help included, goes to the simulator's own control. For help, the
            // commands handled here are appended to the help text it returns.
            o = m_sim.control(line);
            if (cmd == QLatin1String("help"))
                o.insert(QStringLiteral("help"),
                         o.value(QStringLiteral("help")).toString()
                             + QStringLiteral("  baud RATE                pace at RATE baud (0: answer at once)\n"
                                              "  device                   the device path\n"
                                              "  save                     write the memory file now\n"
                                              "  quit                     end the simulator\n"));
        }
        // Compact JSON has no line breaks, so each answer is exactly one line for the caller to
        // terminate.
        return QJsonDocument(o).toJson(QJsonDocument::Compact);
    }

    // Splits `pending` into lines and answers each through `reply`.
    void takeLines(QByteArray &pending, const std::function<void(const QByteArray &)> &reply)
    {
        // Only complete lines are taken, and a tail without a newline stays in pending for the
        // next read. Trimming also strips the '\r' of CRLF senders. Empty lines get no answer at
        // all.
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            if (line.isEmpty())
                continue;
            bool quit = false;
            reply(answer(line, &quit));
            if (quit)
                QCoreApplication::quit();
        }
        // Caps an unterminated tail so a sender without newlines cannot grow the buffer without
        // end. After the clear, the next newline ends a line that begins in the middle of a
        // command.
        if (pending.size() > 65536)
            pending.clear(); // no command is that long
    }

    void readStdin()
    {
        char buf[4096];
        // One read per notifier activation. 0 means end of input and a negative value an error,
        // and both are handled alike.
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            // End of input: keep running without this control channel.
            if (m_stdin)
                m_stdin->setEnabled(false);
            return;
        }
        // m_pending survives between calls, so a command split across two reads is answered once
        // its newline arrives.
        m_pending.append(buf, static_cast<qsizetype>(n));
        takeLines(m_pending, [](const QByteArray &line) { printLine(line); });
    }

    void listenStdin()
    {
        // Parented to the application so that it lives until exit. The pointer is kept only so
        // that readStdin can disable it.
        m_stdin = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(m_stdin, &QSocketNotifier::activated, [this] { readStdin(); });
    }

    // A second control channel: a local (Unix domain) socket that any number
    // of clients may connect to, one command per line, one JSON line back.
    bool listenSocket(const QString &path, QString *error)
    {
        const QByteArray native = QFile::encodeName(path);
        sockaddr_un addr{};
        // sun_path must hold the name plus its terminating NUL. addr is zero-filled, so copying
        // only the name leaves that NUL in place. An empty path is refused as well.
        if (native.isEmpty() || static_cast<size_t>(native.size()) >= sizeof addr.sun_path) {
            *error = QStringLiteral("socket path too long: %1").arg(path);
            return false;
        }
        // exists() follows symbolic links, so a dangling link would pass unnoticed without the
        // isSymLink check.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
            *error = QStringLiteral("%1 exists already (another simulator, or left over: remove it)").arg(path);
            return false;
        }
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, native.constData(), static_cast<size_t>(native.size()));
        // SOCK_CLOEXEC keeps the listening descriptor out of any process started from here.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            *error = QStringLiteral("socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
        // The mask applies to the socket file that bind creates, which gives mode 0600. It is
        // restored straight after so later files are unaffected.
        const mode_t old = ::umask(077); // only the owner may connect
        const int rc = ::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
        ::umask(old);
        // Up to 8 connections may wait to be accepted.
        if (rc != 0 || ::listen(fd, 8) != 0) {
            *error = QStringLiteral("cannot listen on %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            ::close(fd);
            return false;
        }
        // Set only on success, so closeSocket removes only a socket file this process created.
        m_socketPath = path;
        m_listenFd = fd;
        auto *n = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(n, &QSocketNotifier::activated, [this] { acceptClient(); });
        return true;
    }

    void closeSocket()
    {
        // Guarded by the descriptor, so a call without a socket, or a second call, does nothing.
        // Descriptors of connected clients are not closed here.
        if (m_listenFd >= 0) {
            ::close(m_listenFd);
            m_listenFd = -1;
            QFile::remove(m_socketPath);
        }
    }

private:
    // State of one connected client. pending holds its incomplete line, kept apart from stdin's
    // and from other clients'.
    struct Client {
        int fd;
        QByteArray pending;
        QSocketNotifier *notifier;
    };

    void acceptClient()
    {
        // A failed accept, for example a client that already hung up, is ignored and the listener
        // keeps running.
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        timeval tv{1, 0}; // a client that does not read its answers cannot stall the simulator
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        // The lambda below holds the only shared_ptr. When the notifier is deleted its connection
        // goes too, and with it the Client.
        auto client = std::make_shared<Client>(Client{fd, {}, nullptr});
        client->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(client->notifier, &QSocketNotifier::activated, [this, client] {
            char buf[4096];
            const ssize_t n = ::recv(client->fd, buf, sizeof buf, 0);
            if (n <= 0) {
                // Disabled before deleteLater so that no further activation arrives before the
                // notifier is actually deleted.
                client->notifier->setEnabled(false);
                client->notifier->deleteLater();
                ::close(client->fd);
                return;
            }
            client->pending.append(buf, static_cast<qsizetype>(n));
            // Each answer goes back to this client alone. MSG_NOSIGNAL stops a vanished peer from
            // raising SIGPIPE, and the send result is ignored. A quit sent here ends the whole
            // simulator.
            takeLines(client->pending, [&client](const QByteArray &line) {
                const QByteArray out = line + '\n';
                [[maybe_unused]] auto sent = ::send(client->fd, out.constData(), static_cast<size_t>(out.size()), MSG_NOSIGNAL);
            });
        });
    }

    PrinterSimulator &m_sim;
    PtyServer &m_server;
    QString m_memoryFile;
    // All ones stands for "not saved yet", so the first unforced save normally writes the file.
    quint64 m_savedRevision = ~0ULL;
    QSocketNotifier *m_stdin = nullptr;
    // Incomplete stdin line, filled by readStdin.
    QByteArray m_pending;
    int m_listenFd = -1;
    QString m_socketPath;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamrix-printer-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMRIX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulated Tamrix printer controller on a pseudo-terminal.\n\n"
        "Opens a pseudo-terminal, serves the printer's side of the serial protocol on it\n"
        "and registers the port so that Tamrix and 'tamrixctl search' find it. The first\n"
        "line on stdout is the device path (e.g. /dev/pts/5). Afterwards the simulator\n"
        "reads control commands from stdin, one per line, and answers each with one JSON\n"
        "line on stdout ('help' lists them). It runs until SIGINT/SIGTERM or 'quit';\n"
        "the end of stdin does not end it.\n\n"
        "Durations: MS in milliseconds, SECONDS in seconds (clock offsets also take a\n"
        "unit: 90s, 15m, 3h, -2d).\n\n"
        "Example: tamrix-printer-sim --profile KAL2-old --memory printer.mem --baud 19200\n\n"
        "Exit codes: 0 normal end, 1 the pseudo-terminal, the memory file or the control\n"
        "socket cannot be used, 2 usage error. More in\n"
        "/usr/share/doc/tamrix/tamrix-printer-sim.md.gz (sim/README.md of the sources)."));
    // Help, version and usage errors are handled before anything is opened, so they never create a
    // pseudo-terminal or a registration.
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption profile(QStringLiteral("profile"),
                                     QStringLiteral("Device type (%1) with -new (default) or -old firmware; older firmware "
                                                    "answers in the older reply formats, dates only -28..+28 days and sends no "
                                                    "bytes after the device name. Default KAL-new.")
                                         .arg(profileTypeList()),
                                     QStringLiteral("NAME"), QStringLiteral("KAL-new"));
    const QCommandLineOption voltage(QStringLiteral("voltage"),
                                     QStringLiteral("Print head voltage in the version text: 24 (default) or 18."), QStringLiteral("V"), QStringLiteral("24"));
    const QCommandLineOption versionText(QStringLiteral("version-text"),
                                         QStringLiteral("Answer to the version request instead of the profile's."), QStringLiteral("TEXT"));
    const QCommandLineOption deviceName(QStringLiteral("device-name"),
                                        QStringLiteral("Answer to the device-name request instead of the profile's."), QStringLiteral("TEXT"));
    const QCommandLineOption bluetooth(QStringLiteral("bluetooth"),
                                       QStringLiteral("Register as a Bluetooth serial port (\"%1\") instead of a USB virtual COM port (\"%2\").")
                                           .arg(QLatin1String(kDeviceNameBluetooth), QLatin1String(kDeviceNameVcp)));
    const QCommandLineOption noRegister(QStringLiteral("no-register"),
                                        QStringLiteral("Do not write the registration file <pid>.port into the registry folder "
                                                       "($TAMRIX_PORT_REGISTRY, else <runtime folder>/tamrix-ports)."));
    const QCommandLineOption memory(QStringLiteral("memory"),
                                    QStringLiteral("Keep the controller memory (64 KiB) in FILE across runs; it is replaced atomically "
                                                   "after changes and at exit. Without it the memory starts freshly formatted."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption baud(QStringLiteral("baud"),
                                  QStringLiteral("Pace reading and writing at the wire speed of this baud rate (e.g. 19200); "
                                                 "default 0 answers at once."),
                                  QStringLiteral("RATE"), QStringLiteral("0"));
    const QCommandLineOption clockOffset(QStringLiteral("clock-offset"),
                                         QStringLiteral("Printer clock = PC clock + OFFSET (seconds, or with unit s, m, h, d)."), QStringLiteral("OFFSET"));
    const QCommandLineOption startup(QStringLiteral("startup-ms"),
                                     QStringLiteral("Time in state 1 (starting up) before state 3; default 500."), QStringLiteral("MS"));
    const QCommandLineOption pcDelay(QStringLiteral("pc-delay"),
                                     QStringLiteral("Read-state polls before a requested state 5 (PC) shows; default 2."), QStringLiteral("N"));
    const QCommandLineOption flashBusy(QStringLiteral("flash-busy"),
                                       QStringLiteral("Flash busy reported for MS after each memory write; default 5."), QStringLiteral("MS"));
    const QCommandLineOption installTime(QStringLiteral("install-time"),
                                         QStringLiteral("Silence after the start-installation request; default 3000."), QStringLiteral("MS"));
    const QCommandLineOption formatKey(QStringLiteral("format-key"),
                                       QStringLiteral("Confirmation value of the format operation (default 0x%1).")
                                           .arg(kDefaultFormatConfirmation, 2, 16, QLatin1Char('0')),
                                       QStringLiteral("VALUE"));
    const QCommandLineOption exchange(QStringLiteral("exchange"),
                                      QStringLiteral("Byte pair exchanged on the way to and from 0xE000..0xFFFF (default 0x%1,0x%2).")
                                          .arg(kDefaultExchangeA, 2, 16, QLatin1Char('0'))
                                          .arg(kDefaultExchangeB, 2, 16, QLatin1Char('0')),
                                      QStringLiteral("A,B"));
    const QCommandLineOption drop(QStringLiteral("drop"), QStringLiteral("Fault: leave every Nth reply unsent."), QStringLiteral("N"));
    const QCommandLineOption corruptCrc(QStringLiteral("corrupt-crc"), QStringLiteral("Fault: every Nth reply with a wrong CRC."), QStringLiteral("N"));
    const QCommandLineOption wrongEcho(QStringLiteral("wrong-echo"), QStringLiteral("Fault: every Nth reply echoes another command code."), QStringLiteral("N"));
    const QCommandLineOption garbage(QStringLiteral("garbage"), QStringLiteral("Fault: every Nth reply preceded by a byte 0xFF."), QStringLiteral("N"));
    const QCommandLineOption delay(QStringLiteral("delay"), QStringLiteral("Fault: every reply MS milliseconds late."), QStringLiteral("MS"));
    const QCommandLineOption silent(QStringLiteral("silent"), QStringLiteral("Fault: answer nothing for the first SECONDS (a pulled cable)."), QStringLiteral("SECONDS"));
    const QCommandLineOption busy(QStringLiteral("busy"), QStringLiteral("Fault: report flash busy all the time."));
    const QCommandLineOption set(QStringLiteral("set"),
                                 QStringLiteral("Run a control command at start (repeatable), e.g. --set \"inputs 1 0 0 4\"."), QStringLiteral("COMMAND"));
    const QCommandLineOption controlSocket(QStringLiteral("control-socket"),
                                           QStringLiteral("Also take control commands on a local socket at PATH (mode 0600), for a simulator "
                                                          "that runs in the background; e.g. socat - UNIX-CONNECT:PATH."),
                                           QStringLiteral("PATH"));
    const QCommandLineOption trace(QStringLiteral("trace"), QStringLiteral("Print every request and reply (hex) on stderr."));
    const QCommandLineOption preset(QStringLiteral("preset"),
                                    QStringLiteral("Start with the settings of a printer at work: 'configured' (direction -->, internal "
                                                   "clock at 120 mm/s, infeed positive with filter 30, belt delay 500 ms, operator panel "
                                                   "code 3, some inputs set). Applied after --memory is loaded."),
                                    QStringLiteral("NAME"));
    const QCommandLineOption strict(QStringLiteral("strict"),
                                    QStringLiteral("Writes that arrive outside state 5 (PC) are counted and not carried out."));
    parser.addOptions({preset, strict, profile, voltage, versionText, deviceName, bluetooth, noRegister, memory, baud, clockOffset,
                       startup, pcDelay, flashBusy, installTime, formatKey, exchange, drop, corruptCrc, wrongEcho,
                       garbage, delay, silent, busy, set, controlSocket, trace});
    // A wrong option is a usage error (2), as every other.
    if (!parser.parse(QCoreApplication::arguments()))
        usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        // The usage line names the program, not the path it was started by.
        QString text = parser.helpText();
        // Anchored at the start, so only the program name in the first "Usage:" line is replaced.
        text.replace(QRegularExpression(QStringLiteral("^Usage: \\S+")), QStringLiteral("Usage: tamrix-printer-sim"));
        std::fputs(qPrintable(text), stdout);
        return 0;
    }
    if (parser.isSet(versionOption)) {
        std::printf("tamrix-printer-sim %s\n", TAMRIX_VERSION);
        return 0;
    }
    if (!parser.positionalArguments().isEmpty())
        usageError(QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));

    // Base 0 accepts "0x10" as 16 and a leading 0 as octal. Any value outside lo..hi, or text that
    // is not a number, exits with code 2 and names the option.
    auto intOption = [&](const QCommandLineOption &o, qint64 lo, qint64 hi) -> qint64 {
        bool ok = false;
        const qint64 v = parser.value(o).toLongLong(&ok, 0);
        if (!ok || v < lo || v > hi)
            usageError(QStringLiteral("--%1 needs a number in %2..%3").arg(o.names().first()).arg(lo).arg(hi));
        return v;
    };

    auto prof = parseProfile(parser.value(profile));
    if (!prof)
        usageError(QStringLiteral("unknown profile %1 (types: %2)").arg(parser.value(profile), profileTypeList()));
    // The range check first rejects non-numbers, then only the two listed values pass. 20 is in
    // range but rejected below.
    prof->voltage = static_cast<int>(intOption(voltage, 18, 24));
    if (prof->voltage != 18 && prof->voltage != 24)
        usageError(QStringLiteral("--voltage is 24 or 18"));

    Settings settings;
    settings.strict = parser.isSet(strict);
    // The preset name is checked here so that a wrong one exits with 2 before anything is opened.
    // It is applied only after the memory is loaded.
    if (parser.isSet(preset) && !PrinterSimulator::presetNames().contains(parser.value(preset)))
        usageError(QStringLiteral("unknown preset %1 (presets: %2)")
                       .arg(parser.value(preset), PrinterSimulator::presetNames().join(QStringLiteral(", "))));
    if (parser.isSet(startup))
        settings.startupMs = static_cast<int>(intOption(startup, 0, 3600000));
    if (parser.isSet(pcDelay))
        settings.pcDelayPolls = static_cast<int>(intOption(pcDelay, 0, 100000));
    if (parser.isSet(flashBusy))
        settings.flashBusyMs = static_cast<int>(intOption(flashBusy, 0, 3600000));
    if (parser.isSet(installTime))
        settings.installMs = static_cast<int>(intOption(installTime, 0, 3600000));
    if (parser.isSet(formatKey))
        settings.formatConfirmation = static_cast<std::uint8_t>(intOption(formatKey, 0, 255));
    if (parser.isSet(exchange)) {
        const QStringList pair = parser.value(exchange).split(QLatin1Char(','));
        bool okA = false, okB = false;
        // A missing second part is an empty string, so its ok stays false. Both values also take
        // hex.
        const int a = pair.value(0).toInt(&okA, 0), b = pair.value(1).toInt(&okB, 0);
        // A pair of equal bytes is refused.
        if (pair.size() != 2 || !okA || !okB || a < 0 || a > 255 || b < 0 || b > 255 || a == b)
            usageError(QStringLiteral("--exchange needs two different byte values A,B"));
        settings.exchangeA = static_cast<std::uint8_t>(a);
        settings.exchangeB = static_cast<std::uint8_t>(b);
    }

    // Settings are fixed at construction. Identity, clock offset, faults, silence and --set
    // commands are applied to the built simulator afterwards.
    PrinterSimulator sim(*prof, settings);
    if (parser.isSet(versionText) || parser.isSet(deviceName)) {
        Identity id = sim.identity();
        if (parser.isSet(versionText))
            id.versionText = parser.value(versionText).toLatin1().left(21);
        if (parser.isSet(deviceName))
            id.deviceName = parser.value(deviceName).toLatin1().left(18);
        sim.setIdentity(id);
    }
    if (parser.isSet(clockOffset)) {
        const auto s = parseSeconds(parser.value(clockOffset));
        if (!s)
            usageError(QStringLiteral("--clock-offset needs seconds, optionally with a unit (90s, 15m, 3h, -2d)"));
        sim.setClockOffsetSeconds(*s);
    }
    Faults faults;
    if (parser.isSet(drop))
        faults.dropEvery = static_cast<int>(intOption(drop, 0, 1000000));
    if (parser.isSet(corruptCrc))
        faults.corruptCrcEvery = static_cast<int>(intOption(corruptCrc, 0, 1000000));
    if (parser.isSet(wrongEcho))
        faults.wrongEchoEvery = static_cast<int>(intOption(wrongEcho, 0, 1000000));
    if (parser.isSet(garbage))
        faults.garbageEvery = static_cast<int>(intOption(garbage, 0, 1000000));
    if (parser.isSet(delay))
        faults.delayMs = static_cast<int>(intOption(delay, 0, 3600000));
    faults.stayBusy = parser.isSet(busy);
    sim.setFaults(faults);
    if (parser.isSet(silent))
        sim.silence(static_cast<int>(intOption(silent, 0, 86400) * 1000));
    // --set commands run in the order given, on top of everything set above. The first one the
    // simulator rejects ends the program with its error text and code 2.
    for (const QString &command : parser.values(set)) {
        const QJsonObject r = sim.control(command);
        if (!r.value(QStringLiteral("ok")).toBool())
            usageError(QStringLiteral("--set \"%1\": %2").arg(command, r.value(QStringLiteral("error")).toString()));
    }
    if (parser.isSet(trace))
        sim.setTrace([](const QString &line) {
            std::fprintf(stderr, "%s\n", qPrintable(line));
            std::fflush(stderr);
        });

    PtyServer server(sim);
    // Always set, since the option has the default "0".
    server.setBaud(static_cast<int>(intOption(baud, 0, 4000000)));
    Program program(sim, server, parser.value(memory));
    QString error;
    // The memory is loaded before the preset and before the pseudo-terminal opens, so a host never
    // sees memory that is about to be replaced. A memory file that cannot be used exits with 1.
    if (!program.loadMemory(&error)) {
        std::fprintf(stderr, "tamrix-printer-sim: %s\n", qPrintable(error));
        return 1;
    }
    if (parser.isSet(preset))
        sim.applyPreset(parser.value(preset));
    if (!server.start(&error)) {
        std::fprintf(stderr, "tamrix-printer-sim: cannot open a pseudo-terminal: %s\n", qPrintable(error));
        return 1;
    }

    // Both ends are non-blocking: the handler's write never blocks, and the drain loop below stops
    // once the pipe is empty. If pipe2 fails, the signals keep their default action and end the
    // process without the final save.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        struct sigaction sa { };
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
        auto *notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
            char c;
            // Drains every pending byte, so several signals arriving together lead to one quit.
            while (::read(g_signalPipe[0], &c, 1) > 0) {
            }
            QCoreApplication::quit();
        });
    }
    // A write to a closed socket or pipe then fails with an error instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Opened before registration and before the device path is printed, so a socket failure exits
    // with 1 without leaving a registration behind.
    if (parser.isSet(controlSocket) && !program.listenSocket(parser.value(controlSocket), &error)) {
        std::fprintf(stderr, "tamrix-printer-sim: %s\n", qPrintable(error));
        return 1;
    }

    // Registered before the device path is printed, so that whoever reads
    // the first line finds the registration in place.
    PortRegistration registration;
    if (!parser.isSet(noRegister)) {
        const QString name = QLatin1String(parser.isSet(bluetooth) ? kDeviceNameBluetooth : kDeviceNameVcp);
        if (!registration.add(server.devicePath(), name, &error))
            std::fprintf(stderr, "tamrix-printer-sim: not registered: %s\n", qPrintable(error));
    }
    // This is the first stdout line. All JSON answers from stdin come after it.
    printLine(server.devicePath().toLocal8Bit());

    // While running, the memory file is saved every 500 ms, but only when the memory has changed.
    // A failed save is reported on stderr and the simulator keeps running.
    QTimer saver;
    if (parser.isSet(memory)) {
        QObject::connect(&saver, &QTimer::timeout, [&program] {
            const QString err = program.saveMemory();
            if (!err.isEmpty())
                std::fprintf(stderr, "tamrix-printer-sim: %s\n", qPrintable(err));
        });
        saver.start(500);
    }
    // stdin is watched only after the device path is printed, so no answer can come before it.
    program.listenStdin();

    const int rc = app.exec();
    // The socket file is removed, the pseudo-terminal stopped and the registration withdrawn
    // before the last save.
    program.closeSocket();
    server.stop();
    registration.remove();
    if (parser.isSet(memory)) {
        // A last unforced save writes any change made since the final timer tick. If it fails the
        // exit code is 1, whatever the event loop returned.
        const QString err = program.saveMemory();
        if (!err.isEmpty()) {
            std::fprintf(stderr, "tamrix-printer-sim: %s\n", qPrintable(err));
            return 1;
        }
    }
    return rc;
}
