#pragma once
// What a print text becomes in a printer slot, and back: the 35-byte
// parameter header, the slot fields built from it, the three slot checksums,
// and the slot memory map.
#include "link/nozzlecodec.h"
#include "link/protocol.h"
#include "model/printtext.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tamrix {

inline constexpr int kMaxPrintColumns = 500; // the length field is capped here
inline constexpr int kLengthFieldExtra = 9;  // the printer stores length + 9
inline constexpr int kGlyphCount = 12;       // "0123456789." start positions and the end
inline constexpr std::uint16_t kEmptyChecksum = 0xFFFF;

// Base address of slot n (0..7); any other number means slot 0.
std::uint16_t slotAddress(int n);

// Memory command limits.
inline constexpr int kMaxWriteChunk = link::kMaxWriteData; // 21
inline constexpr int kMaxReadChunk = link::kMaxData;       // 23

// Print parameters in printer columns (1/12 mm), as the slot holds them.
struct SlotParameters {
    std::uint16_t trail = 0;
    std::uint16_t length = 0; // one copy, at most 500 when sent
    std::uint16_t lead = 0;
    std::uint8_t orientation = 0; // 1 = 180 degrees
    std::uint16_t gap = 0;
    std::uint8_t copies = 1;
    bool operator==(const SlotParameters &) const = default;
};

// Converts print parameters held in millimetres: every length x 12, the
// print length capped at 500 columns, orientation 1 only for 180 degrees.
SlotParameters slotParametersFromMm(int copies, int trailMm, int leadMm, int orientation, int lengthMm, int gapMm);

// The inverse used for uploads: columns / 12 (integer division), a print
// length of 500 columns or more gives 42 mm.
struct MmParameters {
    int copies = 1;
    int trail = 0;
    int lead = 0;
    int orientation = 0;
    int length = 42;
    int gap = 0;
    bool operator==(const MmParameters &) const = default;
};
MmParameters mmParametersFromSlot(const SlotParameters &p);

SlotParameters slotParameters(const PrintParameters &p);
// Parameters of a print text read back from a slot.
PrintParameters printParametersFromSlot(const SlotParameters &p);

// Date settings of a slot (all zero without a date object).
struct DateSettings {
    std::uint8_t format = 0;
    std::uint8_t changeMode = 0;
    std::int8_t dayOffset = 0;
    NozzleMask nozzleMask{};
    std::uint16_t column = 0; // Left of the date object x 7
    bool operator==(const DateSettings &) const = default;
};

// The parameter header: 16-bit values little-endian.
//   0 trail, 2 length, 4 lead, 6 orientation, 7 0, 8 gap, 10 copies,
//   11 date format, 12 change mode, 13 day offset, 14..20 nozzle mask,
//   21 date column, 23..34 0.
inline constexpr std::size_t kParameterHeaderSize = 35;
using ParameterHeader = std::array<std::uint8_t, kParameterHeaderSize>;

ParameterHeader makeParameterHeader(const SlotParameters &p, const DateSettings &date = {});
SlotParameters headerParameters(const ParameterHeader &h);
DateSettings headerDateSettings(const ParameterHeader &h);

// Slot fields (big-endian). The parameter field carries the total length
// copies x length + lead + (copies - 1) x gap + trail instead of the trail,
// and length + 9.
using SlotParameterBytes = std::array<std::uint8_t, link::kSlotParametersSize>;
using SlotDateBytes = std::array<std::uint8_t, link::kSlotDateSettingsSize>;
SlotParameterBytes slotParameterBytes(const SlotParameters &p);
SlotParameters parseSlotParameters(std::span<const std::uint8_t, link::kSlotParametersSize> bytes);
SlotDateBytes slotDateBytes(const DateSettings &d);
DateSettings parseSlotDateSettings(std::span<const std::uint8_t, link::kSlotDateSettingsSize> bytes);

using GlyphTable = std::array<std::uint16_t, kGlyphCount>;

// The three checksums (CRC-16 from 0xFFFF).
std::uint16_t parameterChecksum(const ParameterHeader &h);
std::uint16_t rasterChecksum(std::span<const std::uint8_t> encodedRaster);
// Over the encoded strip followed by glyph-table entries 0..10 in
// little-endian order (3515 bytes for a full strip).
std::uint16_t glyphStripChecksum(std::span<const std::uint8_t> encodedStrip, const GlyphTable &table);

struct SlotChecksums {
    std::uint16_t parameters = kEmptyChecksum;
    std::uint16_t raster = kEmptyChecksum;
    std::uint16_t glyphStrip = kEmptyChecksum;
    bool operator==(const SlotChecksums &) const = default;
};

// Everything a download writes into one slot.
struct SlotImage {
    ParameterHeader header{};
    std::vector<std::uint8_t> raster; // kEncodedRasterSize bytes
    bool hasDate = false;
    std::vector<std::uint8_t> glyphStrip; // kEncodedGlyphStripSize bytes when hasDate
    GlyphTable glyphTable{};
    SlotChecksums checksums() const;
};

} // namespace tamrix
