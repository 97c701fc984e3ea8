// Fuzz target for the nozzle decoder: any bytes read back from a printer
// slot decode into a picture of the asked size (or nothing when they are
// too short), and decoding is stable under encoding again.
#include "fuzzsupport.h"

#include "link/nozzlecodec.h"

#include <cstdlib>
#include <span>

using namespace tamrix;

namespace {

void writeCorpus(const QDir &dir)
{
    std::vector<std::uint8_t> picture(kRasterSize, 0);
    for (size_t i = 0; i < picture.size(); i += 7)
        picture[i] = 255;
    const std::vector<std::uint8_t> raster = encodeNozzles(picture, kRasterColumns, false);
    QByteArray seed(2, 0);
    seed[0] = char(0xF4); // 500 columns: 0x1F4
    seed[1] = char(0x01);
    seed.append(reinterpret_cast<const char *>(raster.data()), qsizetype(raster.size()));
    fuzzsupport::writeSeed(dir, QStringLiteral("raster"), seed);
    seed[1] = char(0x81); // rotated
    fuzzsupport::writeSeed(dir, QStringLiteral("rotated"), seed);
    fuzzsupport::writeSeed(dir, QStringLiteral("short"), QByteArray("\x05\x00\xff\xff\xff", 5));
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
    if (size < 2)
        return 0;
    // Two bytes: the column count (0 ... 1023) and the orientation bit.
    const int columns = (data[0] | ((data[1] & 0x03) << 8));
    const bool rotated = (data[1] & 0x80) != 0;
    const std::span<const std::uint8_t> encoded(data + 2, size - 2);

    const std::vector<std::uint8_t> picture = decodeNozzles(encoded, columns, rotated);
    if (columns == 0 || encoded.size() < encodedSize(columns)) { // nothing to decode
        if (!picture.empty())
            std::abort();
        return 0;
    }
    if (picture.size() != std::size_t(columns) * kPrintRows)
        std::abort();
    for (std::uint8_t dot : picture)
        if (dot != 0 && dot != 255)
            std::abort();
    const std::vector<std::uint8_t> again = encodeNozzles(picture, columns, rotated);
    if (again.size() != encodedSize(columns) || decodeNozzles(again, columns, rotated) != picture)
        std::abort();

    const int top = static_cast<std::int8_t>(data[0]);
    (void)dateNozzleMask(top, data[1] % 64, data[1] >> 6, data[0] >> 6, rotated);
    return 0;
}
