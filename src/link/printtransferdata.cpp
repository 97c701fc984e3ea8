#include "link/printtransferdata.h"

#include "model/crc16.h"

namespace tamrix {

namespace {

void putLe(std::uint8_t *p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v & 0xFF);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint16_t getLe(const std::uint8_t *p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
void putBe(std::uint8_t *p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v & 0xFF);
}
std::uint16_t getBe(const std::uint8_t *p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
std::uint16_t u16(int v)
{
    return static_cast<std::uint16_t>(v & 0xFFFF);
}

} // namespace

std::uint16_t slotAddress(int n)
{
    if (n < 0 || n >= link::kSlotCount)
        n = 0;
    return static_cast<std::uint16_t>(link::kSlotBase + n * link::kSlotSize);
}

SlotParameters slotParametersFromMm(int copies, int trailMm, int leadMm, int orientation, int lengthMm, int gapMm)
{
    SlotParameters p;
    p.trail = u16(trailMm * kDotsPerMm);
    const int length = lengthMm * kDotsPerMm;
    p.length = u16(length > kMaxPrintColumns ? kMaxPrintColumns : length);
    p.lead = u16(leadMm * kDotsPerMm);
    p.orientation = orientation == 1 ? 1 : 0;
    p.gap = u16(gapMm * kDotsPerMm);
    p.copies = static_cast<std::uint8_t>(copies & 0xFF);
    return p;
}

MmParameters mmParametersFromSlot(const SlotParameters &p)
{
    MmParameters m;
    m.copies = p.copies;
    m.trail = static_cast<std::int16_t>(p.trail) / kDotsPerMm;
    m.lead = static_cast<std::int16_t>(p.lead) / kDotsPerMm;
    m.gap = static_cast<std::int16_t>(p.gap) / kDotsPerMm;
    m.orientation = p.orientation;
    m.length = p.length < kMaxPrintColumns ? p.length / kDotsPerMm : 42;
    return m;
}

SlotParameters slotParameters(const PrintParameters &p)
{
    return slotParametersFromMm(p.Anzahl, p.Nachlauf, p.Vorlauf, p.Lage, p.DrucktextLaenge, p.Abstand);
}

PrintParameters printParametersFromSlot(const SlotParameters &s)
{
    const MmParameters m = mmParametersFromSlot(s);
    PrintParameters p;
    p.Anzahl = static_cast<std::uint8_t>(m.copies);
    p.Nachlauf = static_cast<std::int16_t>(m.trail);
    p.Vorlauf = static_cast<std::int16_t>(m.lead);
    p.Lage = static_cast<std::uint8_t>(m.orientation);
    p.DrucktextLaenge = static_cast<std::uint16_t>(m.length);
    p.Abstand = static_cast<std::int16_t>(m.gap);
    return p;
}

ParameterHeader makeParameterHeader(const SlotParameters &p, const DateSettings &date)
{
    ParameterHeader h{};
    putLe(&h[0], p.trail);
    putLe(&h[2], p.length > kMaxPrintColumns ? u16(kMaxPrintColumns) : p.length);
    putLe(&h[4], p.lead);
    h[6] = p.orientation == 1 ? 1 : 0;
    h[7] = 0;
    putLe(&h[8], p.gap);
    h[10] = p.copies;
    h[11] = date.format;
    h[12] = date.changeMode;
    h[13] = static_cast<std::uint8_t>(date.dayOffset);
    for (std::size_t i = 0; i < date.nozzleMask.size(); ++i)
        h[14 + i] = date.nozzleMask[i];
    putLe(&h[21], date.column);
    return h;
}

SlotParameters headerParameters(const ParameterHeader &h)
{
    SlotParameters p;
    p.trail = getLe(&h[0]);
    p.length = getLe(&h[2]);
    p.lead = getLe(&h[4]);
    p.orientation = h[6];
    p.gap = getLe(&h[8]);
    p.copies = h[10];
    return p;
}

DateSettings headerDateSettings(const ParameterHeader &h)
{
    DateSettings d;
    d.format = h[11];
    d.changeMode = h[12];
    d.dayOffset = static_cast<std::int8_t>(h[13]);
    for (std::size_t i = 0; i < d.nozzleMask.size(); ++i)
        d.nozzleMask[i] = h[14 + i];
    d.column = getLe(&h[21]);
    return d;
}

SlotParameterBytes slotParameterBytes(const SlotParameters &p)
{
    const int n = p.copies;
    const std::uint16_t total =
        u16(n * p.length + p.lead + (n - 1) * p.gap + p.trail);
    SlotParameterBytes b{};
    putBe(&b[0], total);
    putBe(&b[2], u16(p.length + kLengthFieldExtra));
    putBe(&b[4], p.lead);
    b[6] = p.orientation;
    b[7] = 0;
    putBe(&b[8], p.gap);
    b[10] = p.copies;
    return b;
}

SlotParameters parseSlotParameters(std::span<const std::uint8_t, link::kSlotParametersSize> b)
{
    SlotParameters p;
    const std::uint16_t total = getBe(&b[0]);
    p.length = u16(getBe(&b[2]) - kLengthFieldExtra);
    p.lead = getBe(&b[4]);
    p.orientation = b[6];
    p.gap = getBe(&b[8]);
    p.copies = b[10];
    const int n = p.copies;
    p.trail = u16(total - p.lead - n * p.length - (n - 1) * p.gap);
    return p;
}

SlotDateBytes slotDateBytes(const DateSettings &d)
{
    SlotDateBytes b{};
    b[0] = d.format;
    b[1] = d.changeMode;
    b[2] = static_cast<std::uint8_t>(d.dayOffset);
    for (std::size_t i = 0; i < d.nozzleMask.size(); ++i)
        b[3 + i] = d.nozzleMask[i];
    putBe(&b[10], d.column);
    return b;
}

DateSettings parseSlotDateSettings(std::span<const std::uint8_t, link::kSlotDateSettingsSize> b)
{
    DateSettings d;
    d.format = b[0];
    d.changeMode = b[1];
    d.dayOffset = static_cast<std::int8_t>(b[2]);
    for (std::size_t i = 0; i < d.nozzleMask.size(); ++i)
        d.nozzleMask[i] = b[3 + i];
    d.column = getBe(&b[10]);
    return d;
}

std::uint16_t parameterChecksum(const ParameterHeader &h)
{
    return crc16(std::span<const std::uint8_t>(h));
}

std::uint16_t rasterChecksum(std::span<const std::uint8_t> encodedRaster)
{
    return crc16(encodedRaster);
}

std::uint16_t glyphStripChecksum(std::span<const std::uint8_t> encodedStrip, const GlyphTable &table)
{
    std::uint16_t crc = crc16(encodedStrip);
    // Only the eleven start positions count, not the end entry.
    for (int k = 0; k < kGlyphCount - 1; ++k) {
        std::uint8_t le[2];
        putLe(le, table[std::size_t(k)]);
        crc = crc16Update(crc, std::span<const std::uint8_t>(le, 2));
    }
    return crc;
}

SlotChecksums SlotImage::checksums() const
{
    SlotChecksums c;
    c.parameters = parameterChecksum(header);
    c.raster = rasterChecksum(raster);
    c.glyphStrip = hasDate ? glyphStripChecksum(glyphStrip, glyphTable) : kEmptyChecksum;
    return c;
}

} // namespace tamrix
