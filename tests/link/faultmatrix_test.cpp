// Every fault the simulated printer offers, against single and group
// download and upload. For each: no slot ends as a mixture of old and new,
// the result and its message tell the truth, uploads change nothing on the
// printer, and once the link is back the printer prints again.
#include "simprinter.h"
#include "testutil.h"

#include "link/printerrecovery.h"
#include "model/groupfile.h"
#include "model/render.h"

#include <QJsonObject>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace tamrix;
using namespace transfertest;

namespace {

enum class Operation {
    SendOne,
    SendGroup,
    FetchOne,
    FetchGroup
};
constexpr int kOneSlot = 3; // print text / slot number of the single transfers

const char *operationName(Operation op)
{
    switch (op) {
    case Operation::SendOne: return "single download";
    case Operation::SendGroup: return "group download";
    case Operation::FetchOne: return "single upload";
    case Operation::FetchGroup: return "group upload";
    }
    return "?";
}

struct Fault {
    const char *name;
    int atTick; // applied before this tick of the transfer (0: before it starts)
    // `every`: the N of the "every Nth reply" faults, fewer for the long
    // group transfers so that the table runs in reasonable time.
    std::function<void(sim::PrinterSimulator &, int every)> apply;
    bool changesState = false; // the printer itself leaves the state it was in
    // An upload that never reaches the printer repeats its first step up to
    // its repetition limit, about two minutes: too long for this table.
    bool downloadsOnly = false;
};

// Old and new contents: the same kinds of objects, other dots and values.
Group groupOf(int offset)
{
    Group g;
    for (int n = 1; n <= 8; ++n)
        g.text(n) = makeText(n + offset);
    return g;
}

// What a slot holds, as the printer sees it: empty, or the three checksums
// (each of which must fit the slot's content).
QString slotSignature(const sim::PrinterSimulator &sim, int slot)
{
    const QJsonObject o = sim.slotJson(slot);
    if (o.value(QStringLiteral("empty")).toBool())
        return QStringLiteral("empty");
    if (!o.value(QStringLiteral("parameterChecksumOk")).toBool() || !o.value(QStringLiteral("rasterChecksumOk")).toBool()
        || !o.value(QStringLiteral("digitStripChecksumOk")).toBool())
        return QStringLiteral("mixed");
    return o.value(QStringLiteral("parameterChecksum")).toString() + o.value(QStringLiteral("rasterChecksum")).toString()
           + o.value(QStringLiteral("digitStripChecksum")).toString();
}

struct Memories {
    QByteArray old;                  // the printer holding the old group
    std::array<QString, 8> oldSlots; // signatures
    std::array<QString, 8> newSlots;
};

// The printer's memory with the old group, and the signatures of the old
// and the new group as a fault-free transfer leaves them. Made once.
const Memories &memories()
{
    static const Memories m = [] {
        Memories mem;
        SimPrinter p;
        EXPECT_EQ(p.sendGroup(groupOf(0)), kDownloadDone);
        mem.old = p.simulator.memory();
        for (int n = 0; n < 8; ++n)
            mem.oldSlots[std::size_t(n)] = slotSignature(p.simulator, n);
        EXPECT_EQ(p.sendGroup(groupOf(8)), kDownloadDone);
        for (int n = 0; n < 8; ++n)
            mem.newSlots[std::size_t(n)] = slotSignature(p.simulator, n);
        return mem;
    }();
    return m;
}

struct Outcome {
    int result = 0;
    bool success = false;
    bool askedForPc = false; // the printer may stand in 'PC' after a failure
    int found = 0;           // the state the transfer found
    QString message;
    std::array<QByteArray, 8> rasters; // uploads: the rasters read
};

template <class Machine>
int runWithFault(Machine &machine, SimPrinter &p, const Fault &fault, int every)
{
    if (fault.atTick == 0)
        fault.apply(p.simulator, every);
    int ticks = 0;
    int r;
    while ((r = machine.tick()) == 1)
        if (++ticks == fault.atTick)
            fault.apply(p.simulator, every);
    return r;
}

Outcome run(Operation op, SimPrinter &p, const Fault &fault, const Group &newGroup)
{
    const int every = op == Operation::SendGroup || op == Operation::FetchGroup ? 60 : 9;
    Outcome o;
    switch (op) {
    case Operation::SendOne: {
        DownloadMachine m(p.printer, defaultTransferRenderer());
        m.start(newGroup.text(kOneSlot), kOneSlot);
        o.result = runWithFault(m, p, fault, every);
        o.success = o.result == kDownloadDone;
        o.message = downloadMessage(o.result);
        o.askedForPc = m.askedForPc();
        o.found = m.keptState();
        break;
    }
    case Operation::SendGroup: {
        GroupDownload m(p.printer, defaultTransferRenderer());
        m.start(newGroup);
        o.result = runWithFault(m, p, fault, every);
        o.success = o.result == kDownloadDone;
        o.message = downloadMessage(o.result);
        o.askedForPc = m.askedForPc();
        o.found = m.keptState();
        break;
    }
    case Operation::FetchOne: {
        UploadMachine m(p.printer);
        m.start(kOneSlot - 1);
        o.result = runWithFault(m, p, fault, every);
        o.success = o.result == kUploadDone || o.result == kUploadDateWarning;
        o.message = uploadMessage(o.result);
        if (o.success)
            o.rasters[kOneSlot - 1] = m.contents().raster();
        o.askedForPc = m.askedForPc();
        o.found = m.keptState();
        break;
    }
    case Operation::FetchGroup: {
        GroupUpload m(p.printer);
        m.start();
        o.result = runWithFault(m, p, fault, every);
        o.success = o.result == kUploadDone || o.result == kUploadDateWarning;
        o.message = uploadMessage(o.result);
        if (o.success)
            for (int n = 0; n < 8; ++n)
                o.rasters[std::size_t(n)] = m.contents()[std::size_t(n)].raster();
        o.askedForPc = m.askedForPc();
        o.found = m.keptState();
        break;
    }
    }
    return o;
}

bool isDownload(Operation op)
{
    return op == Operation::SendOne || op == Operation::SendGroup;
}

bool touches(Operation op, int slot)
{
    return op == Operation::SendGroup || op == Operation::FetchGroup || slot == kOneSlot - 1;
}

const std::vector<Fault> &faults()
{
    using Sim = sim::PrinterSimulator;
    static const std::vector<Fault> list = {
        {"no fault", 0, [](Sim &, int) {}},
        {"cable pulled before the start", 0, [](Sim &s, int) { s.silence(600000); }, false, true},
        {"cable pulled after the state change", 8, [](Sim &s, int) { s.silence(600000); }},
        {"cable pulled in the raster", 60, [](Sim &s, int) { s.silence(600000); }},
        {"cable pulled late in the group", 1500, [](Sim &s, int) { s.silence(600000); }},
        {"cable pulled for a moment", 40, [](Sim &s, int) { s.silence(300); }},
        {"every Nth reply dropped", 0, [](Sim &s, int n) { s.setFaults({.dropEvery = n}); }},
        {"every Nth reply with a CRC error", 0, [](Sim &s, int n) { s.setFaults({.corruptCrcEvery = n}); }},
        {"every Nth reply with a wrong echo", 0, [](Sim &s, int n) { s.setFaults({.wrongEchoEvery = n}); }},
        {"every Nth reply after garbage", 0,
         [](Sim &s, int n) { s.setFaults({.garbageEvery = n, .garbage = QByteArray("\x02\x21\xFF", 3)}); }},
        {"every reply too late", 0, [](Sim &s, int) { s.setFaults({.delayMs = 400}); }},
        {"flash busy all the time", 20, [](Sim &s, int) { s.setFaults({.stayBusy = true}); }},
        {"printer goes into an error state", 30, [](Sim &s, int) { s.setState(8); }, true},
        {"printer starts its date update", 30, [](Sim &s, int) { s.startDateUpdate(400); }},
    };
    return list;
}

class FaultMatrix : public testing::TestWithParam<Operation> { };

} // namespace

TEST_P(FaultMatrix, EveryFaultEndsTruthfullyWithoutAMixedSlot)
{
    const Operation op = GetParam();
    const Memories &mem = memories();
    const Group oldGroup = groupOf(0), newGroup = groupOf(8);
    for (const Fault &fault : faults()) {
        if (fault.downloadsOnly && !isDownload(op))
            continue;
        SCOPED_TRACE(std::string(operationName(op)) + ", " + fault.name);
        // The group exists in files; the transfer must leave them as they are.
        QTemporaryDir dir;
        Group files = newGroup;
        const QString groupPath = dir.filePath(QStringLiteral("Neu.tmg"));
        ASSERT_EQ(saveGroup(files, groupPath), 0);
        const QByteArray fileBefore = testutil::readFile(groupTextPath(groupPath, 2));

        SimPrinter p;
        ASSERT_TRUE(p.simulator.loadMemory(mem.old));
        p.simulator.setState(link::stateCode(link::PrinterState::Printing)); // found printing
        p.simulator.resetStatistics();

        QElapsedTimer clock;
        clock.start();
        const Outcome o = run(op, p, fault, newGroup);
        const qint64 ms = clock.elapsed();
        p.simulator.clearFaults();
        p.simulator.silence(0);
        QThread::msleep(500); // late replies still on their way arrive and are purged
        // Once the link is back (a slow printer's late replies have all
        // arrived), the printer is put back into the state it was found in,
        // as tamrixctl does after every transfer: a printer busy with its
        // date update when the transfer ended, or one a failure left in 'PC'.
        for (int i = 0; i < 100 && p.commands.readState() != 0; ++i)
            QThread::msleep(200);
        if (o.askedForPc) {
            // The simulator answers a backlog of late replies for a while
            // after the delay is switched off: a longer bound than tamrixctl's.
            PrinterRecovery recovery(p.printer);
            recovery.start(o.found, {}, 60000);
            while (recovery.tick() == kRecoveryContinue)
                if (recovery.waiting())
                    QThread::msleep(10);
        }

        // The result and its message agree.
        if (isDownload(op))
            EXPECT_EQ(o.message == QStringLiteral("Download erfolgreich beendet."), o.success) << o.message.toStdString();
        else
            EXPECT_EQ(o.message.startsWith(QStringLiteral("Upload erfolgreich beendet.")), o.success)
                << o.message.toStdString();

        for (int n = 0; n < 8; ++n) {
            SCOPED_TRACE(n + 1);
            const QString now = slotSignature(p.simulator, n);
            const QString &before = mem.oldSlots[std::size_t(n)];
            const QString &after = mem.newSlots[std::size_t(n)];
            if (!isDownload(op) || !touches(op, n)) {
                EXPECT_EQ(now, before); // nothing else is written
            } else if (o.success) {
                EXPECT_EQ(now, after); // success means the new print text is there
            } else {
                EXPECT_TRUE(now == before || now == after || now == QStringLiteral("empty")) << now.toStdString();
            }
            if (!isDownload(op) && o.success && touches(op, n)) {
                QByteArray expected;
                renderRaster(oldGroup.text(n + 1), expected);
                EXPECT_EQ(o.rasters[std::size_t(n)], expected); // success means what was read is the slot
            }
        }
        if (!o.success) {
            EXPECT_EQ(o.message, isDownload(op) ? QStringLiteral("Download war nicht erfolgreich.")
                                                : QStringLiteral("Upload war nicht erfolgreich."))
                << o.result;
        }
        if (!isDownload(op)) {
            EXPECT_EQ(p.simulator.statistics().writeRequests, 0u); // an upload writes nothing at all
        }

        EXPECT_EQ(testutil::readFile(groupTextPath(groupPath, 2)), fileBefore);

        // The printer's state as found, as far as the printer answers.
        if (!fault.changesState) {
            int state = 0;
            while (p.simulator.state() == 2) // a date update runs out by itself
                QThread::msleep(20);
            int rc = 1; // late replies of a slow printer may still be on their way
            for (int i = 0; i < 100 && rc != 0; ++i)
                if ((rc = p.commands.readState(&state)) != 0)
                    QThread::msleep(200);
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(state, link::stateCode(link::PrinterState::Printing));
        }
        std::cout << operationName(op) << ", " << fault.name << ": result " << o.result << " in " << ms << " ms\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, FaultMatrix,
                         testing::Values(Operation::SendOne, Operation::SendGroup, Operation::FetchOne,
                                         Operation::FetchGroup),
                         [](const testing::TestParamInfo<Operation> &info) {
                             switch (info.param) {
                             case Operation::SendOne: return std::string("SingleDownload");
                             case Operation::SendGroup: return std::string("GroupDownload");
                             case Operation::FetchOne: return std::string("SingleUpload");
                             case Operation::FetchGroup: return std::string("GroupUpload");
                             }
                             return std::string("?");
                         });
