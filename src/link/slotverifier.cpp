/*
 * Checks slots after a download by reading them back from the printer and comparing them byte for
 * byte with what was written. start() turns each slot image into regions, each an address, the
 * expected bytes and a label, and counts the read requests they need. tick() then reads one chunk
 * of the current region per call and compares the region once it is complete. Differences are
 * gathered per slot, and the check ends when the first slot that differs has been read through;
 * slot() and message() report on the state tick() left.
 */
#include "link/slotverifier.h"

#include <algorithm>

namespace tamrix {

namespace {

// The high byte goes first: 0x1234 becomes 0x12, 0x34.
void appendBigEndian(std::vector<std::uint8_t> &out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

int requestsFor(std::size_t bytes)
{
    // Rounds up: with a chunk size of 32, 70 bytes take 3 requests, 64 take 2 and an empty region
    // none.
    return static_cast<int>((bytes + kMaxReadChunk - 1) / kMaxReadChunk);
}

// The part of a slot a region at `offset` from the slot's start belongs to.
SlotPart partAt(int offset)
{
    // Any offset not listed, including the digit strip and the glyph address table, counts as date
    // digits.
    switch (offset) {
    case link::kSlotParamChecksum:
    case link::kSlotRasterChecksum:
    case link::kSlotDigitChecksum: return SlotPart::Checksums;
    case link::kSlotParameters: return SlotPart::Parameters;
    case link::kSlotDateSettings: return SlotPart::DateSettings;
    case link::kSlotRaster: return SlotPart::Raster;
    default: return SlotPart::DateDigits;
    }
}

} // namespace

SlotVerifier::SlotVerifier(TransferPrinter &printer)
    : m_printer(printer)
{
}

void SlotVerifier::start(std::vector<std::pair<int, SlotImage>> images)
{
    m_regions.clear();
    for (const auto &[number, image] : images) {
        // Slot numbers count from 1 and slotAddress takes a 0-based index, so slot 1 lies at
        // slotAddress(0).
        const std::uint16_t base = slotAddress(number - 1);
        auto at = [base](int offset) { return static_cast<std::uint16_t>(base + offset); };
        const SlotChecksums sums = image.checksums();
        const QString checksums = QStringLiteral("Prüfsummen");
        // Each checksum is its own two-byte region, but all three share one label, so differing
        // checksums are listed once.
        std::vector<std::uint8_t> word;
        appendBigEndian(word, sums.parameters);
        m_regions.push_back({number, at(link::kSlotParamChecksum), word, checksums});
        word.clear();
        appendBigEndian(word, sums.raster);
        m_regions.push_back({number, at(link::kSlotRasterChecksum), word, checksums});
        word.clear();
        appendBigEndian(word, sums.glyphStrip);
        m_regions.push_back({number, at(link::kSlotDigitChecksum), word, checksums});

        const SlotParameterBytes parameters = slotParameterBytes(headerParameters(image.header));
        m_regions.push_back({number, at(link::kSlotParameters), {parameters.begin(), parameters.end()}, QStringLiteral("Parameter")});
        const SlotDateBytes date = slotDateBytes(headerDateSettings(image.header));
        m_regions.push_back({number, at(link::kSlotDateSettings), {date.begin(), date.end()}, QStringLiteral("Datumseinstellungen")});
        m_regions.push_back({number, at(link::kSlotRaster), image.raster, QStringLiteral("Druckbild")});
        // Digit strip and glyph table exist only with a date; they share a label and so count as
        // one difference.
        if (image.hasDate) {
            m_regions.push_back({number, at(link::kSlotDigitStrip), image.glyphStrip, QStringLiteral("Datumsziffern")});
            std::vector<std::uint8_t> table;
            for (std::uint16_t address : image.glyphTable)
                appendBigEndian(table, address);
            m_regions.push_back({number, at(link::kSlotGlyphAddresses), table, QStringLiteral("Datumsziffern")});
        }
    }
    m_region = 0;
    m_read.clear();
    m_errors = 0;
    m_done = 0;
    m_total = 0;
    // Progress reaches maximum() only when every region is read; a mismatch ends it earlier.
    for (const Region &r : m_regions)
        m_total += requestsFor(r.expected.size());
    // Without regions the check is done at once and tick() never touches the printer.
    m_result = m_regions.empty() ? kVerifyDone : kVerifyContinue;
    m_badSlot = 0;
    m_differences.clear();
    m_parts.clear();
}

int SlotVerifier::slot() const
{
    // A differing slot is reported in place of the read position.
    if (m_badSlot)
        return m_badSlot;
    if (m_regions.empty())
        return 0;
    // Past the last region the last region's slot is reported.
    return m_region < m_regions.size() ? m_regions[m_region].slot : m_regions.back().slot;
}

int SlotVerifier::tick()
{
    if (m_result != kVerifyContinue)
        return m_result;
    const Region &region = m_regions[m_region];
    const std::size_t offset = m_read.size();
    // The rest of the region, capped at one chunk: 70 bytes in chunks of 32 are read as 32, 32, 6.
    const int count = static_cast<int>(std::min<std::size_t>(kMaxReadChunk, region.expected.size() - offset));
    std::uint8_t buffer[kMaxReadChunk];
    m_advanced = false;
    // A failed read keeps m_read unchanged, so the next tick retries the same address; m_errors is
    // reset on success, so only consecutive failures reach kMaxErrorTicks.
    if (m_printer.readMemory(static_cast<std::uint16_t>(region.address + offset), count, buffer) != 0) {
        if (++m_errors >= kMaxErrorTicks)
            m_result = kVerifyFailed;
        return m_result;
    }
    m_errors = 0;
    m_advanced = true;
    ++m_done;
    m_read.insert(m_read.end(), buffer, buffer + count);
    if (m_read.size() < region.expected.size())
        return m_result;

    // A label already recorded is skipped, so m_differences and m_parts stay parallel and hold
    // each part once.
    if (m_read != region.expected && !m_differences.contains(region.label)) {
        m_badSlot = region.slot;
        m_differences << region.label;
        // Subtracting the slot's base recovers the offset that partAt maps.
        m_parts.push_back(partAt(region.address - slotAddress(region.slot - 1)));
    }
    m_read.clear();
    ++m_region;
    // A slot ends: stop at the first that differs, with all it differs in.
    const bool slotEnds = m_region == m_regions.size() || m_regions[m_region].slot != region.slot;
    // A mismatch in the last slot wins over kVerifyDone.
    if (slotEnds && m_badSlot)
        m_result = kVerifyMismatch;
    else if (m_region == m_regions.size())
        m_result = kVerifyDone;
    return m_result;
}

QString SlotVerifier::message() const
{
    switch (m_result) {
    case kVerifyMismatch:
        return printerMessageText("DownloadPruefungAbweichung")
            .arg(m_badSlot)
            .arg(m_differences.join(QStringLiteral(", ")));
    case kVerifyFailed:
        return printerMessageText("DownloadPruefungNichtGelesen").arg(slot());
    default:
        return {};
    }
}

} // namespace tamrix
