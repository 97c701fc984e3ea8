/*
 * Converts print parameters and date settings between millimetre values, the slot structs and the
 * byte layouts stored in a printer slot, and computes the CRC-16 checksums over them. Millimetres
 * become dots on the way out and are divided back on the way in. The parameter header packs trail,
 * length, lead, orientation, gap, copies and the date settings into one array, and its CRC is the
 * parameter checksum. The slot date bytes hold the same date fields but store the column word
 * big-endian. SlotImage::checksums gathers the parameter, raster and glyph strip checksums of one
 * slot.
 */
#include "link/printtransferdata.h"

#include "link/printercommands.h"
#include "base/crc16.h"

namespace tamrix {

namespace {

// Little-endian 16-bit store, used for the parameter header and the glyph table entries; the slot
// date bytes use the big-endian pair below.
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
// Keeps only the low 16 bits, so a negative millimetre result becomes its two's-complement word,
// e.g. -1 gives 0xFFFF.
std::uint16_t u16(int v)
{
    return static_cast<std::uint16_t>(v & 0xFFFF);
}

} // namespace

std::uint16_t slotAddress(int n)
{
    return link::slotAddress(n);
}

// Millimetres become dots through kDotsPerMm. Length is capped at kMaxPrintColumns, any
// orientation other than 1 becomes 0, and copies keep only their low byte.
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

// The division truncates toward zero, so dots short of a whole millimetre are dropped. A length at
// or above kMaxPrintColumns reads back as 42 instead of the divided value.
MmParameters mmParametersFromSlot(const SlotParameters &p)
{
    MmParameters m;
    m.copies = p.copies;
    // The int16_t casts undo u16's wrap, so an offset stored as 0xFFFF comes back as -1 before the
    // division.
    m.trail = static_cast<std::int16_t>(p.trail) / kDotsPerMm;
    m.lead = static_cast<std::int16_t>(p.lead) / kDotsPerMm;
    m.gap = static_cast<std::int16_t>(p.gap) / kDotsPerMm;
    m.orientation = p.orientation;
    m.length = p.length < kMaxPrintColumns ? p.length / kDotsPerMm : 42;
    return m;
}

SlotParameters slotParameters(const PrintParameters &p)
{
    return slotParametersFromMm(p.copies, p.trail, p.lead, p.orientation, p.printLength, p.gap);
}

PrintParameters printParametersFromSlot(const SlotParameters &s)
{
    const MmParameters m = mmParametersFromSlot(s);
    PrintParameters p;
    p.copies = static_cast<std::uint8_t>(m.copies);
    p.trail = static_cast<std::int16_t>(m.trail);
    p.lead = static_cast<std::int16_t>(m.lead);
    p.orientation = static_cast<std::uint8_t>(m.orientation);
    p.printLength = static_cast<std::uint16_t>(m.length);
    p.gap = static_cast<std::int16_t>(m.gap);
    return p;
}

// Trail, length and lead are little-endian words at 0, 2 and 4. Orientation is at 6, byte 7 is
// zero, gap is at 8 and copies at 10. Format, change mode and day offset follow, the nozzle mask
// starts at 14, and the column word sits at 21.
ParameterHeader makeParameterHeader(const SlotParameters &p, const DateSettings &date)
{
    ParameterHeader h{};
    putLe(&h[0], p.trail);
    // The length is capped again here, so a header built from unclamped parameters never holds
    // more than kMaxPrintColumns.
    putLe(&h[2], p.length > kMaxPrintColumns ? u16(kMaxPrintColumns) : p.length);
    putLe(&h[4], p.lead);
    h[6] = p.orientation == 1 ? 1 : 0;
    h[7] = 0;
    putLe(&h[8], p.gap);
    h[10] = p.copies;
    h[11] = date.format;
    h[12] = date.changeMode;
    // A negative day offset is stored as its two's-complement byte, and headerDateSettings reads
    // it back through int8_t.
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
    return link::encodeSlotParameters({.copies = p.copies,
                                       .length = p.length,
                                       .lead = p.lead,
                                       .trail = p.trail,
                                       .gap = p.gap,
                                       .orientation = p.orientation});
}

SlotParameters parseSlotParameters(std::span<const std::uint8_t, link::kSlotParametersSize> b)
{
    // Out-of-range fields of a damaged slot wrap like the 16-bit words they are.
    const link::SlotParameters d = link::decodeSlotParameters(b);
    SlotParameters p;
    p.trail = u16(d.trail);
    p.length = u16(d.length);
    p.lead = u16(d.lead);
    p.orientation = static_cast<std::uint8_t>(d.orientation);
    p.gap = u16(d.gap);
    p.copies = static_cast<std::uint8_t>(d.copies);
    return p;
}

// This holds the same fields as the date part of the header, but the column word is big-endian at
// bytes 10 and 11, so the two layouts cannot be swapped.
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

// The table entries continue the running CRC of the strip as little-endian pairs, in table order.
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
    // Without a date object, the glyph strip checksum is the fixed kEmptyChecksum instead of a CRC
    // over the strip.
    c.glyphStrip = hasDate ? glyphStripChecksum(glyphStrip, glyphTable) : kEmptyChecksum;
    return c;
}

} // namespace tamrix
