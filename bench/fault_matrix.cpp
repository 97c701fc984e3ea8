// The link-fault matrix of tamrixctl against the simulated printer: send,
// group send, fetch, set and firmware install, each under a silence of
// 0.5, 1.2, 2 and 10 s, a pulled cable (15 s, longer than tamrixctl keeps
// trying), replies with a corrupt CRC or garbage in front, and a flash
// that stays busy for 3 s. The printer is found printing (state 4) every
// time.
//
// For each run it prints the exit code, the printer's state when tamrixctl
// ended, how long after the link came back the printer was printing again
// (after a pulled cable the next tamrixctl, 'status', puts it back; with
// faulty replies, that never take the link away, after tamrixctl ended), each
// slot's content (new, old, empty, or mixed: checksums that do not fit
// the content), and the journal's result and state left. A run passes
// when the printer prints again within 10 s of the link coming back and
// no slot is mixed.
//
//   bench_fault_matrix [OPERATION ...]     (send, group, fetch, set, firmware)
#include "printersimulator.h"
#include "ptyserver.h"

#include "link/transferjournal.h"
#include "service/firmwarecatalogue.h"
#include "service/firmwareinstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <zip.h>

#include <array>
#include <cstdio>
#include <functional>
#include <optional>

using namespace tamrix;

namespace {

constexpr int kPrinting = 4;
constexpr int kEntryKal = 8; // "Drava++ 24-2.0 V02.50-KAL-8"

QString ctlPath()
{
    return QStringLiteral(TAMRIX_CTL_PATH);
}

sim::Settings quickSettings()
{
    sim::Settings s;
    s.startupMs = 0;
    s.flashBusyMs = 0;
    s.installMs = 1000;
    return s;
}

// --- files ---------------------------------------------------------------------

// A print text description for 'compose': a picture that depends on `seed`.
QByteArray description(int seed)
{
    QByteArray rows;
    for (int y = 0; y < 30; ++y) {
        QByteArray row;
        for (int x = 0; x < 200; ++x)
            row += ((x * 5 + y * 3 + seed) % 7) < 2 ? '#' : '.';
        rows += (y ? "," : "") + ("\"" + row + "\"");
    }
    return "{\"parameters\":{\"copies\":" + QByteArray::number(1 + seed % 3)
           + ",\"lead\":2,\"orientation\":0,\"printLength\":30,\"gap\":5,\"trail\":3},"
             "\"objects\":[{\"kind\":2000,\"left\":"
           + QByteArray::number(seed % 40) + ",\"top\":5,\"picture\":[" + rows + "]}]}";
}

int runCtl(const QString &home, const QStringList &args, QString *err = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMRIX_HOME"), home);
    p.setProcessEnvironment(env);
    p.start(ctlPath(), args);
    p.waitForFinished(120000);
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
}

// Group NAME.tmg with its eight print texts from seeds offset+1 ... offset+8.
bool makeGroup(const QString &dir, const QString &name, int offset)
{
    const QString home = dir + QStringLiteral("/home");
    const QString g = dir + QLatin1Char('/') + name + QStringLiteral(".tmg");
    if (runCtl(home, {QStringLiteral("new"), g}) != 0)
        return false;
    for (int n = 1; n <= 8; ++n) {
        const QString desc = dir + QStringLiteral("/d.json");
        QFile f(desc);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(description(offset + n));
        f.close();
        const QString member = dir + QStringLiteral("/%1_%2.tmx").arg(name).arg(n, 2, 10, QLatin1Char('0'));
        if (runCtl(home, {QStringLiteral("compose"), desc, QStringLiteral("-o"), member, QStringLiteral("--force")}) != 0)
            return false;
    }
    return true;
}

bool writePackage(const QString &path, const char *member, const QByteArray &bytes)
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za)
        return false;
    zip_source_t *src = zip_source_buffer(za, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
    const zip_int64_t idx = zip_file_add(za, member, src, ZIP_FL_ENC_RAW);
    if (idx < 0
        || zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx), ZIP_EM_AES_256, service::kPackagePasswordDefault) != 0) {
        zip_discard(za);
        return false;
    }
    return zip_close(za) == 0;
}

bool makeFirmware(const QString &dir)
{
    const service::FirmwareEntry &e = service::firmwareCatalogue().at(kEntryKal);
    QByteArray app(service::kApplicationImageSize, char(0xFF));
    for (int i = 0; i < 64; ++i)
        app[i] = char(i);
    const QByteArray version = e.caption.toLatin1();
    app.replace(0x400, version.size() + 1, version + '\0');
    app[0x1FF0] = char(0x02);
    app[0x1FF1] = char(0x03);
    QByteArray loader(service::kLoaderImageSize, char(0xFF));
    for (int i = 0; i < 40; ++i)
        loader[0x0100 + i] = char(0x40 + i);
    for (int i = 0; i < 0x2000; i += 7)
        loader[0xB000 + i] = char(i & 0x7F);
    return writePackage(dir + QLatin1Char('/') + e.package, "AP_0250_KAL.BIN", app)
           && writePackage(dir + QLatin1Char('/') + QLatin1String(service::kLoaderPackageName), "FL.BIN", loader);
}

// --- the printer -----------------------------------------------------------------

struct Printer {
    Printer()
        : simulator(sim::Profile{}, quickSettings())
        , server(simulator)
    {
        server.start();
    }
    sim::PrinterSimulator simulator;
    sim::PtyServer server;
};

// What a slot holds: its three checksums, "empty", or "mixed".
QString signature(const sim::PrinterSimulator &s, int slot)
{
    const QJsonObject o = s.slotJson(slot);
    if (o.value(QStringLiteral("empty")).toBool())
        return QStringLiteral("empty");
    if (!o.value(QStringLiteral("parameterChecksumOk")).toBool() || !o.value(QStringLiteral("rasterChecksumOk")).toBool()
        || !o.value(QStringLiteral("digitStripChecksumOk")).toBool())
        return QStringLiteral("mixed");
    return o.value(QStringLiteral("parameterChecksum")).toString() + o.value(QStringLiteral("rasterChecksum")).toString();
}

struct Reference {
    QByteArray oldMemory;
    std::array<QString, 8> oldSlots, newSlots;
};

// --- the matrix ------------------------------------------------------------------

struct Operation {
    const char *name;
    QStringList args; // after --port DEV
    int requests = 0; // of a run without a fault (counted first)
};

struct Fault {
    const char *name;
    int silenceMs = 0; // a silence, starting a third into the operation
    int every = 0;     // corrupt CRC / garbage: every Nth reply
    bool garbage = false;
    int busyMs = 0;
};

struct Outcome {
    int exitCode = -1;
    int stateAtExit = 0;
    double restoredAfterS = -1; // after the link came back; -1: not within 15 s
    bool nextContact = false;   // put back by the next tamrixctl
    QString contents;
    QString journal;
    bool mixed = false;
};

QString slotText(const std::array<QString, 8> &classes)
{
    QStringList parts;
    for (int i = 0; i < 8;) {
        int j = i;
        while (j + 1 < 8 && classes[std::size_t(j + 1)] == classes[std::size_t(i)])
            ++j;
        parts << (i == j ? QString::number(i + 1) : QStringLiteral("%1-%2").arg(i + 1).arg(j + 1)) + QLatin1Char(' ')
                     + classes[std::size_t(i)];
        i = j + 1;
    }
    return parts.join(QStringLiteral(", "));
}

Outcome runOne(const Operation &op, const Fault &fault, const Reference &ref, const QString &work)
{
    QTemporaryDir homeDir;
    const QString home = homeDir.path();
    Printer p;
    p.simulator.loadMemory(ref.oldMemory);
    p.simulator.setState(kPrinting);
    p.simulator.resetStatistics();
    const int at = std::max(5, op.requests / 3);
    if (fault.silenceMs)
        p.simulator.silence(fault.silenceMs, at);
    if (fault.every) {
        sim::Faults f;
        if (fault.garbage) {
            f.garbageEvery = fault.every;
            f.garbage = QByteArray("\x02\x21\xFF", 3);
        } else {
            f.corruptCrcEvery = fault.every;
        }
        p.simulator.setFaults(f);
    }

    QProcess ctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMRIX_HOME"), home);
    ctl.setProcessEnvironment(env);
    ctl.setWorkingDirectory(work);
    ctl.start(ctlPath(), QStringList{QStringLiteral("--port"), p.server.devicePath()} + op.args);
    ctl.waitForStarted();

    QElapsedTimer clock;
    clock.start();
    qint64 linkBack = -1;
    bool busyOn = false;
    while (!ctl.waitForFinished(5)) {
        const sim::Statistics st = p.simulator.statistics();
        if (fault.silenceMs && linkBack < 0 && st.ignoredSilent > 0)
            linkBack = clock.elapsed() + fault.silenceMs - 110; // the first ignored request came a reception time-out in
        quint64 total = 0;
        for (const auto &[code, n] : st.requests)
            total += n;
        if (fault.busyMs && !busyOn && total >= quint64(at)) {
            busyOn = true;
            p.simulator.control(QStringLiteral("busy on"));
            linkBack = clock.elapsed() + fault.busyMs;
        }
        if (busyOn && linkBack >= 0 && clock.elapsed() >= linkBack && p.simulator.faults().stayBusy)
            p.simulator.control(QStringLiteral("busy off"));
        if (clock.elapsed() > 300000)
            ctl.kill();
    }
    Outcome o;
    o.exitCode = ctl.exitCode();
    o.stateAtExit = p.simulator.state();
    const qint64 exitAt = clock.elapsed();
    if (linkBack < 0 || fault.every)
        linkBack = exitAt; // the fault never took the link away: the state when tamrixctl ends counts
    if (busyOn && p.simulator.faults().stayBusy) {
        while (clock.elapsed() < linkBack)
            QThread::msleep(10);
        p.simulator.control(QStringLiteral("busy off"));
    }
    p.simulator.clearFaults();
    // Wait for the printer to print again; after a pulled cable the next
    // contact puts it back once the cable is in again.
    qint64 restored = -1;
    while (clock.elapsed() < std::max(exitAt, linkBack) + 15000) {
        if (p.simulator.state() == kPrinting && clock.elapsed() >= linkBack) {
            restored = clock.elapsed();
            break;
        }
        if (!o.nextContact && clock.elapsed() >= linkBack && p.simulator.state() == 5) {
            o.nextContact = true;
            runCtl(home, {QStringLiteral("--port"), p.server.devicePath(), QStringLiteral("status")});
            continue;
        }
        QThread::msleep(10);
    }
    if (restored >= 0)
        o.restoredAfterS = std::max<qint64>(0, restored - std::max(linkBack, qint64(0))) / 1000.0;

    std::array<QString, 8> classes;
    for (int n = 0; n < 8; ++n) {
        const QString s = signature(p.simulator, n);
        QString &c = classes[std::size_t(n)];
        c = s == QLatin1String("empty")         ? QStringLiteral("empty")
            : s == QLatin1String("mixed")       ? QStringLiteral("MIXED")
            : s == ref.newSlots[std::size_t(n)] ? QStringLiteral("new")
            : s == ref.oldSlots[std::size_t(n)] ? QStringLiteral("old")
                                                : QStringLiteral("other");
        o.mixed |= s == QLatin1String("mixed");
    }
    o.contents = slotText(classes);

    const QList<JournalRecord> records = TransferJournal(TransferJournal::pathIn(home)).read();
    QStringList j;
    for (const JournalRecord &r : records)
        j << QStringLiteral("%1 %2 left %3").arg(r.operation, r.result).arg(r.stateLeft);
    o.journal = j.join(QStringLiteral("; "));
    return o;
}

int countRequests(const Operation &op, const Reference &ref, const QString &work)
{
    QTemporaryDir home;
    Printer p;
    p.simulator.loadMemory(ref.oldMemory);
    p.simulator.setState(kPrinting);
    p.simulator.resetStatistics();
    QProcess ctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAMRIX_HOME"), home.path());
    ctl.setProcessEnvironment(env);
    ctl.setWorkingDirectory(work);
    ctl.start(ctlPath(), QStringList{QStringLiteral("--port"), p.server.devicePath()} + op.args);
    ctl.waitForFinished(120000);
    quint64 total = 0;
    for (const auto &[code, n] : p.simulator.statistics().requests)
        total += n;
    return int(total);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString work = dir.path();
    std::printf("preparing the groups and firmware packages...\n");
    std::fflush(stdout);
    if (!makeGroup(work, QStringLiteral("Alt"), 0) || !makeGroup(work, QStringLiteral("Neu"), 20) || !makeFirmware(work)) {
        std::printf("cannot prepare the files\n");
        return 1;
    }

    // The slots as a fault-free send of each group leaves them.
    Reference ref;
    {
        Printer p;
        const QString home = work + QStringLiteral("/home");
        runCtl(home, {QStringLiteral("--port"), p.server.devicePath(), QStringLiteral("send"), work + QStringLiteral("/Alt.tmg")});
        ref.oldMemory = p.simulator.memory();
        for (int n = 0; n < 8; ++n)
            ref.oldSlots[std::size_t(n)] = signature(p.simulator, n);
        runCtl(home, {QStringLiteral("--port"), p.server.devicePath(), QStringLiteral("send"), work + QStringLiteral("/Neu.tmg")});
        for (int n = 0; n < 8; ++n)
            ref.newSlots[std::size_t(n)] = signature(p.simulator, n);
    }

    const service::FirmwareEntry &entry = service::firmwareCatalogue().at(kEntryKal);
    std::vector<Operation> operations = {
        {"send", {QStringLiteral("send"), work + QStringLiteral("/Neu_03.tmx"), QStringLiteral("--slot"), QStringLiteral("3")}},
        {"group", {QStringLiteral("send"), work + QStringLiteral("/Neu.tmg")}},
        {"fetch", {QStringLiteral("fetch"), QStringLiteral("-o"), work + QStringLiteral("/Zurueck.tmg"), QStringLiteral("--force")}},
        {"set", {QStringLiteral("set"), QStringLiteral("speed"), QStringLiteral("100")}},
        {"firmware",
         {QStringLiteral("firmware"), QStringLiteral("install"), work + QLatin1Char('/') + entry.package,
          QStringLiteral("--entry"), QString::number(kEntryKal)}},
    };
    QStringList wanted;
    for (int i = 1; i < argc; ++i)
        wanted << QString::fromLocal8Bit(argv[i]);
    const std::vector<Fault> faults = {
        {"silent 0.5 s", 500},
        {"silent 1.2 s", 1200},
        {"silent 2 s", 2000},
        {"silent 10 s", 10000},
        {"pulled cable (15 s)", 15000},
        {"corrupt CRC every 7th", 0, 7},
        {"garbage every 7th", 0, 7, true},
        {"busy for 3 s", 0, 0, false, 3000},
    };

    int runs = 0, passed = 0;
    std::printf("%-9s %-22s %4s %5s %9s  %-36s %s\n", "operation", "fault", "exit", "state", "restored", "slots",
                "journal");
    for (Operation &op : operations) {
        if (!wanted.isEmpty() && !wanted.contains(QLatin1String(op.name)))
            continue;
        op.requests = countRequests(op, ref, work);
        for (const Fault &fault : faults) {
            QElapsedTimer t;
            t.start();
            const Outcome o = runOne(op, fault, ref, work);
            const bool ok = o.restoredAfterS >= 0 && o.restoredAfterS <= 10.0 && !o.mixed;
            ++runs;
            passed += ok;
            const QString restored = o.restoredAfterS < 0 ? QStringLiteral("never")
                                                          : QStringLiteral("%1 s%2").arg(o.restoredAfterS, 0, 'f', 1).arg(o.nextContact ? QStringLiteral("*") : QString());
            std::printf("%-9s %-22s %4d %5d %9s  %-36s %s%s\n", op.name, fault.name, o.exitCode, o.stateAtExit,
                        qPrintable(restored), qPrintable(o.contents), qPrintable(o.journal), ok ? "" : "   <-- FAILS");
            std::fflush(stdout);
        }
    }
    std::printf("\n%d of %d runs ended printing within 10 s of the link coming back, no slot mixed "
                "(* put back by the next contact)\n",
                passed, runs);
    return passed == runs ? 0 : 1;
}
