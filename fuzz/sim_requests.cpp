// Fuzz target for the simulated printer's request parser: any bytes from a
// host, in pieces of any size, are read into request frames within their
// bounds, and every answer the printer gives is one whole reply frame.
#include "fuzzsupport.h"

#include "printersimulator.h"
#include "simframe.h"

#include <QCoreApplication>

#include <cstdlib>

using namespace tamrix;

namespace {

QByteArray request(std::uint8_t command, const QByteArray &data)
{
    const std::uint8_t control = std::uint8_t(0xC0 | sim::kFromPc | sim::kAddress);
    return sim::encodeFrame(control, command, data);
}

void writeCorpus(const QDir &dir)
{
    // A read of memory, a write of memory, a state change, garbage between.
    fuzzsupport::writeSeed(dir, QStringLiteral("requests"),
                           QByteArray(1, 3) + request(0x01, QByteArray("\x30\x20\x04", 3)) + "xx"
                               + request(0x02, QByteArray("\x00\x00\x11\x22\x33", 5))
                               + request(0x05, QByteArray(1, 5)));
    fuzzsupport::writeSeed(dir, QStringLiteral("cut"), QByteArray(1, 1) + request(0x01, QByteArray(3, '\0')).left(5));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "fuzz_sim_requests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (const auto dir = fuzzsupport::corpusFolder())
        writeCorpus(*dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    // The first byte is the size of the pieces the host writes in.
    if (size == 0)
        return 0;
    const int piece = 1 + data[0] % 32;
    const QByteArray bytes = fuzzsupport::bytesOf(data + 1, size - 1);

    // The frames read are within their bounds.
    sim::FrameReader reader;
    qint64 now = 0;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        reader.push(bytes.mid(at, piece), now);
        now += 10;
        while (const auto frame = reader.next())
            if (frame->data.size() > sim::kMaxData)
                std::abort();
    }

    // The printer answers with whole reply frames.
    qint64 clock = 0;
    sim::PrinterSimulator printer;
    printer.setClocks([&clock] { return clock; },
                      [&clock] { return QDateTime(QDate(2026, 3, 1), QTime(6, 0)).addMSecs(clock); });
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        for (const sim::Response &r : printer.feed(bytes.mid(at, piece))) {
            if (r.bytes.isEmpty())
                continue;
            if (std::uint8_t(r.bytes.front()) != sim::kStx || std::uint8_t(r.bytes.back()) != sim::kEtx
                || r.bytes.size() < 6)
                std::abort();
        }
        clock += 10;
    }
    return 0;
}
