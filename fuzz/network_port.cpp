// Fuzz target for what a serial device server's side hands the program: the
// bytes a server sends over an RFC 2217 connection, a network address and the
// settings file's list of network printers. Whatever they hold, the decoder
// passes on at most the bytes it was given, its answers are whole telnet
// refusals, an address that parses writes itself back the same, and a list
// once written reads back as what was written.
#include "fuzzsupport.h"

#include "base/settingsfile.h"
#include "link/networkport.h"

#include <cstdlib>
#include <deque>

using namespace tamrix;
using namespace tamrix::link;

namespace {

void writeCorpus(const QDir &dir)
{
    fuzzsupport::writeSeed(dir, QStringLiteral("negotiation"),
                           QByteArray("\x02\xff\xff\x81\xff\xfd\x2c\xff\xfd\x01\xff\xfb\x01\xff\xf1"
                                      "\xff\xfa\x2c\x65\x00\x00\x4b\x00\xff\xf0\x03",
                                      26)
                               + QByteArray("\x01rfc2217://[fe80::1]:2217\x01tcp://10.0.4.21:4001=Line 1;;rfc2217://b:2=A=B"));
    fuzzsupport::writeSeed(dir, QStringLiteral("broken"),
                           QByteArray("\xff\xfa\x2c\x65\xff\xff\xff\xff\xff", 9) + QByteArray("\x01tcp://:0\x01=;=x;tcp://a"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (const auto dir = fuzzsupport::corpusFolder())
        writeCorpus(*dir);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, size_t size)
{
    // Three parts separated by 0x01 bytes: the server's bytes, an address,
    // a list of network printers.
    const QList<QByteArray> parts = fuzzsupport::bytesOf(data, size).split('\x01');
    const QByteArray server = parts.value(0);

    rfc2217::Decoder decoder;
    std::deque<std::uint8_t> received;
    QByteArray reply;
    // Fed in two pieces, as a connection may split it anywhere.
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(server.constData());
    const int half = static_cast<int>(server.size()) / 2;
    decoder.feed(bytes, half, received, reply);
    decoder.feed(bytes + half, static_cast<int>(server.size()) - half, received, reply);
    if (received.size() > static_cast<size_t>(server.size()) || reply.size() % 3 != 0)
        std::abort();
    for (qsizetype i = 0; i < reply.size(); i += 3)
        if (static_cast<std::uint8_t>(reply[i]) != rfc2217::kIac
            || (static_cast<std::uint8_t>(reply[i + 1]) != rfc2217::kWont
                && static_cast<std::uint8_t>(reply[i + 1]) != rfc2217::kDont))
            std::abort();
    if (decoder.confirmedBaudRate() < 0)
        std::abort();

    const QString addressText = QString::fromUtf8(parts.value(1));
    QString error;
    if (const auto address = parseNetworkAddress(addressText, &error)) {
        const auto again = parseNetworkAddress(address->text());
        if (!again || again->text() != address->text() || address->port == 0 || address->host.isEmpty())
            std::abort();
    } else if (error.isEmpty()) {
        std::abort();
    }

    const QList<NetworkPrinter> printers = parseNetworkPrinters(QString::fromUtf8(parts.value(2)));
    for (const NetworkPrinter &p : printers)
        if (p.address.isEmpty())
            std::abort();
    const QString written = networkPrintersText(printers);
    if (networkPrintersText(parseNetworkPrinters(written)) != written || written.contains(QLatin1Char('\n')))
        std::abort();
    return 0;
}
