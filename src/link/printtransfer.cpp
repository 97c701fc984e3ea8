/*
 * Sends print texts to printer slots and reads them back, using state machines that run one step
 * against a TransferPrinter on each tick. DownloadMachine checks the text and the printer date,
 * switches the printer to PC state, then renders and encodes the text. It compares the slot's
 * stored checksums with the computed ones and writes only the parts that differ, with the
 * checksums written last. UploadMachine reads a slot's checksum, parameters, date settings and
 * raster. Both machines keep the printer's earlier state and restore it at the end or after a
 * failure, while StepCounters turns runs of errors or repeats into a final result. GroupDownload
 * and GroupUpload chain one machine over all texts or slots, carrying the kept state from one run
 * to the next.
 */
#include "link/printtransfer.h"

#include "lang/textregistry.h"
#include "link/transfercheck.h"

#include "model/render.h"

#include <algorithm>

namespace tamrix {

TransferPrinter::~TransferPrinter() = default;

namespace {

QDate systemToday()
{
    return QDate::currentDate();
}

// High byte first, the order of the printer memory: 0x1234 becomes {0x12, 0x34}.
std::array<std::uint8_t, 2> bigEndian(std::uint16_t v)
{
    return {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v & 0xFF)};
}

// Low byte first, the order of the rendered date record: the bytes {0x34, 0x12} give 0x1234. A
// record too short to hold the word gives 0.
std::uint16_t recordWord(const QByteArray &record, int offset)
{
    if (record.size() < offset + 2)
        return 0;
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(record[offset])
                                      | (static_cast<std::uint8_t>(record[offset + 1]) << 8));
}

std::uint8_t recordByte(const QByteArray &record, int offset)
{
    // Missing bytes read as 0, so a short or empty date record yields zeros instead of reading out
    // of range.
    return record.size() > offset ? static_cast<std::uint8_t>(record[offset]) : 0;
}

std::span<const std::uint8_t> bytesOf(const QByteArray &a)
{
    // A view of the array's bytes; it stays valid only while that QByteArray lives unchanged.
    return {reinterpret_cast<const std::uint8_t *>(a.constData()), static_cast<std::size_t>(a.size())};
}

// Offsets of the date record written by the date rendering.
namespace record {
constexpr int kFormat = 0;
constexpr int kChangeMode = 1;
constexpr int kOffset = 2;
constexpr int kColumn = 10;
constexpr int kTop = 12;
constexpr int kTopMargin = 14;
constexpr int kBottomMargin = 18;
constexpr int kTextHeight = 20;
} // namespace record

// The maximum day offset at which change modes from 4 upward are accepted; with any other reported
// maximum they are refused.
constexpr int kLongDateRange = 125;

} // namespace

QString printerMessageText(const char *name)
{
    // Builds the registry key of a printer-frame message box text from its middle part.
    return tx(QStringLiteral("Form_Main->Frame_Drucker->AnsiString_MessageBox_") + QLatin1String(name)
              + QStringLiteral("_Text"));
}

QString downloadMessage(int result)
{
    switch (result) {
    case kDownloadDone:
        return printerMessageText("DownloadErfolgreich");
    case kDownloadDateDiffers:
        return printerMessageText("DownloadDatumZeitUnterschied");
    case kDownloadOffsetUnsupported:
        return printerMessageText("DownloadDatierung");
    case kDownloadChangeModeUnsupported:
        return printerMessageText("DownloadDatumswechsel");
    case kDownloadRefused:
        // No language file names this refusal; its reason follows it.
        return QString::fromUtf8("Der Drucktext kann so nicht gesendet werden.");
    default:
        // Any other result gets the general failure message, including the counters' negative
        // results.
        return printerMessageText("DownloadNichtErfolgreich");
    }
}

QString uploadMessage(int result)
{
    switch (result) {
    case kUploadDone:
    // A date warning shares the success text.
    case kUploadDateWarning:
        return printerMessageText("UploadErfolgreich");
    default:
        return printerMessageText("UploadNichtErfolgreich");
    }
}

// --- StepCounters ------------------------------------------------------------

int StepCounters::book(Outcome outcome, int repeatLimit)
{
    // Returns 0 to keep going, -1 after too many errors and -2 after too many repeats; tick()
    // stores any non-zero answer as the machine's result.
    switch (outcome) {
    case Outcome::Success:
        m_errors = 0;
        m_repeats = 0;
        return 0;
    case Outcome::Repeat:
        m_errors = 0;
        // Gives up on the (limit + 2)nd consecutive repetition.
        if (++m_repeats > repeatLimit + 1)
            return -2;
        return 0;
    case Outcome::Error:
        // Counts consecutive errors; any Repeat or Success clears this count, and reaching
        // kMaxErrorTicks ends the run with -1.
        if (++m_errors >= kMaxErrorTicks)
            return -1;
        return 0;
    }
    return 0;
}

// --- The opening and ending both machines share ----------------------------------

namespace {

using Outcome = StepCounters::Outcome;

// What a transfer sets at its end: printing again if the printer was
// printing, else stopped.
link::PrinterState restoredState(int found)
{
    // Any state other than Printing, errors included, is restored as Stop.
    return found == link::stateCode(link::PrinterState::Printing) ? link::PrinterState::Printing : link::PrinterState::Stop;
}

// Before a machine touches a slot: keep the printer's state (stage 0; a state
// carried over from a failed first attempt wins over the one read now), set
// state PC (stage 1), then wait until the printer reports PC (stage 2).
// Success moves the caller on to the next stage.
Outcome pcOpeningStep(TransferPrinter &printer, int stage, int carriedState, int &keptState, bool &pcRequested,
                      bool &askedForPc, int &repeatLimit)
{
    int state = 0;
    switch (stage) {
    case 0:
        if (printer.readState(state) != 0)
            return Outcome::Repeat;
        // A non-zero carried state wins; 0 means no state was carried over.
        keptState = carriedState ? carriedState : state;
        return Outcome::Success;
    case 1:
        // Only the set request uses the short repeat limit; waiting in stage 2 keeps the long
        // limit that tick() sets before every step.
        repeatLimit = kRepeatLimitShort;
        // Both flags are set before the request is sent, so a set request that fails or gets no
        // answer is still followed by a restore after a failure.
        pcRequested = true;
        askedForPc = true;
        return printer.setState(link::PrinterState::Pc) == 0 ? Outcome::Success : Outcome::Repeat;
    default:
        // A read failure while waiting counts as an error and a wrong state as a repeat, so if PC
        // never arrives the wait ends through the repeat limit.
        if (printer.readState(state) != 0)
            return Outcome::Error;
        return state == link::stateCode(link::PrinterState::Pc) ? Outcome::Success : Outcome::Repeat;
    }
}

// At the end: the printer goes back to printing if it printed before, else
// to stop.
Outcome restoreKeptState(TransferPrinter &printer, int keptState, int &repeatLimit)
{
    repeatLimit = kRepeatLimitShort;
    return printer.setState(restoredState(keptState)) == 0 ? Outcome::Success : Outcome::Repeat;
}

// After a failure: one attempt, as far as the link still answers, so that a
// failed transfer does not leave a printing line stopped in 'PC'.
void leavePcAfterFailure(TransferPrinter &printer, int result, bool &pcRequested, int keptState)
{
    // The flag is cleared first so the restore is sent at most once, and its answer is not
    // checked.
    if (result < 0 && pcRequested) {
        pcRequested = false;
        printer.setState(restoredState(keptState));
    }
}

} // namespace

// --- DownloadMachine -----------------------------------------------------------

DownloadMachine::DownloadMachine(TransferPrinter &printer, TransferRenderer renderer, Today today)
    : m_printer(printer)
    , m_renderer(std::move(renderer))
    , m_today(today ? std::move(today) : Today(systemToday))
{
}

void DownloadMachine::start(const PrintText &text, int number, GroupPosition position)
{
    m_text = &text;
    // Numbers count from 1 here; values outside the range are pulled into 1 to kSlotCount.
    m_number = std::clamp(number, 1, link::kSlotCount);
    m_position = position;
    m_step = 0;
    m_progress = 0;
    m_result = kDownloadContinue;
    m_advanced = false;
    m_counters.reset();
    m_keptState = 0;
    // Later print texts of a group start on the printer that the first one set to 'PC'.
    m_pcRequested = position.inGroup && !position.first;
    m_askedForPc = m_pcRequested;
    m_computedValid = false;
    m_raster.clear();
    m_strip.clear();
    m_dateRecord.clear();
    m_dateAnswer = 0;
    m_rangeError = 0;
    // Results of the previous run are cleared here, so its images and checksums cannot carry into
    // this one.
    m_image = SlotImage{};
    m_computed = SlotChecksums{};
    m_stored = SlotChecksums{};
    m_chunk = 0;
    m_writes = DownloadWrites{};
    m_refusal.clear();
}

void DownloadMachine::go(DownloadStep step, int progress)
{
    m_step = int(step);
    // A negative progress keeps the current value, for steps that move on without setting a new
    // mark.
    if (progress >= 0)
        m_progress = progress;
}

int DownloadMachine::tick()
{
    m_advanced = false;
    if (!m_text)
        return kDownloadFailed; // never started
    // A finished machine returns the same result on every later tick and does not touch the
    // printer again.
    if (m_result != kDownloadContinue)
        return m_result;
    int repeatLimit = kRepeatLimitLong;
    const Outcome outcome = runStep(repeatLimit);
    // A step that set m_result itself (refusal, date difference, range error, done) is not booked,
    // so its outcome cannot overwrite that result.
    if (m_result == kDownloadContinue) {
        m_advanced = outcome == Outcome::Success;
        const int end = m_counters.book(outcome, repeatLimit);
        if (end != 0)
            m_result = end;
    }
    // Runs on every tick, but acts only once the result is negative and PC has been requested.
    leavePcAfterFailure(m_printer, m_result, m_pcRequested, m_keptState);
    return m_result;
}

std::optional<SlotChecksums> DownloadMachine::sentChecksums() const
{
    // Empty until the ComputeChecksums step has run.
    return m_computedValid ? std::optional<SlotChecksums>(m_computed) : std::nullopt;
}

DownloadMachine::Outcome DownloadMachine::writeField(std::uint16_t offset, std::span<const std::uint8_t> data)
{
    ++m_writes.requests;
    // Offsets are relative to base(); every write request is counted, whether it succeeds or not.
    return m_printer.writeMemory(static_cast<std::uint16_t>(base() + offset), data) == 0 ? Outcome::Success
                                                                                         : Outcome::Error;
}

DownloadMachine::Outcome DownloadMachine::readChecksum(int offset, std::uint16_t &out)
{
    std::uint8_t b[2];
    if (m_printer.readMemory(static_cast<std::uint16_t>(base() + offset), 2, b) != 0)
        return Outcome::Error;
    // Stored checksums are read high byte first, matching bigEndian().
    out = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
    return Outcome::Success;
}

DownloadMachine::Outcome DownloadMachine::runStep(int &repeatLimit)
{
    // Orientation 1 marks a rotated text; it steers the nozzle encoding of both the raster and the
    // date strip.
    const bool rotated = m_text->parameters().orientation == 1;
    switch (DownloadStep(m_step)) {
    case DownloadStep::CheckLink:
        // The refusal is computed once and kept; a refusal ends the run with kDownloadRefused
        // before the printer is asked anything.
        if (m_refusal.isEmpty())
            m_refusal = transferRefusal(*m_text);
        if (!m_refusal.isEmpty()) {
            m_result = kDownloadRefused;
            return Outcome::Success;
        }
        // An unready link counts as an error, so this step is retried until the error limit is
        // reached.
        if (!m_printer.linkReady())
            return Outcome::Error;
        // Later texts of a group skip the date check and the PC opening, which the group's first
        // text already carried out.
        go(m_position.inGroup && !m_position.first ? DownloadStep::MakeHeader : DownloadStep::CheckPrinterDate, 10);
        return Outcome::Success;

    case DownloadStep::CheckPrinterDate: {
        QDate printerDate;
        if (m_printer.readClockDate(printerDate) != 0)
            return Outcome::Error;
        // A different printer date ends the run before the printer is switched to PC, so there is
        // no state to restore.
        if (printerDate != m_today()) {
            m_result = kDownloadDateDiffers;
            return Outcome::Success;
        }
        go(DownloadStep::KeepState, 20);
        return Outcome::Success;
    }
    case DownloadStep::KeepState:
    case DownloadStep::SetPcState:
    case DownloadStep::WaitForPcState: {
        // The three steps are consecutive, so the stage is 0, 1 or 2, and progress becomes 30, 40
        // and 50.
        const int stage = m_step - int(DownloadStep::KeepState);
        const Outcome o = pcOpeningStep(m_printer, stage, m_carriedState, m_keptState, m_pcRequested, m_askedForPc, repeatLimit);
        if (o == Outcome::Success)
            go(stage == 2 ? DownloadStep::MakeHeader : DownloadStep(m_step + 1), 30 + 10 * stage);
        return o;
    }
    case DownloadStep::MakeHeader:
        // At this point the header holds only the parameters; EncodeDate rebuilds it with the date
        // settings.
        m_image.header = makeParameterHeader(slotParameters(m_text->parameters()));
        go(DownloadStep::RenderRaster, 60);
        return Outcome::Success;

    case DownloadStep::RenderRaster: {
        const int answer = m_renderer.raster ? m_renderer.raster(*m_text, m_raster) : -1;
        // The renderer must answer at least 1 and fill exactly kRasterSize bytes; a missing
        // renderer counts as an answer of -1, which is an error.
        if (answer < 1 || m_raster.size() != static_cast<qsizetype>(kRasterSize))
            return Outcome::Error;
        go(DownloadStep::EncodeRaster, 70);
        return Outcome::Success;
    }
    case DownloadStep::EncodeRaster:
        m_image.raster = encodeNozzles(bytesOf(m_raster), kRasterColumns, rotated);
        go(DownloadStep::RenderDateGlyphs, 80);
        return Outcome::Success;

    case DownloadStep::RenderDateGlyphs: {
        GlyphTable table{};
        const int answer =
            m_renderer.dateGlyphs ? m_renderer.dateGlyphs(*m_text, m_strip, table, m_dateRecord) : -1;
        // An answer of 0 means the text has no date, and then the strip size is not checked; a
        // positive answer requires a full glyph strip.
        if (answer < 0 || (answer > 0 && m_strip.size() != static_cast<qsizetype>(kGlyphStripSize)))
            return Outcome::Error;
        m_dateAnswer = answer;
        m_image.glyphTable = table;
        go(DownloadStep::EncodeDate, 90);
        return Outcome::Success;
    }
    case DownloadStep::EncodeDate: {
        DateSettings date;
        m_image.hasDate = m_dateAnswer > 0;
        if (m_image.hasDate) {
            m_image.glyphStrip = encodeNozzles(bytesOf(m_strip), kGlyphStripColumns, rotated);
            date.format = recordByte(m_dateRecord, record::kFormat);
            date.changeMode = recordByte(m_dateRecord, record::kChangeMode);
            // The offset byte is signed, so 0xFE becomes -2 days.
            date.dayOffset = static_cast<std::int8_t>(recordByte(m_dateRecord, record::kOffset));
            date.column = recordWord(m_dateRecord, record::kColumn);
            // Top, text height and margins are read as signed 16-bit values from the record before
            // the nozzle mask is built.
            date.nozzleMask = dateNozzleMask(static_cast<std::int16_t>(recordWord(m_dateRecord, record::kTop)),
                                             static_cast<std::int16_t>(recordWord(m_dateRecord, record::kTextHeight)),
                                             static_cast<std::int16_t>(recordWord(m_dateRecord, record::kTopMargin)),
                                             static_cast<std::int16_t>(recordWord(m_dateRecord, record::kBottomMargin)),
                                             rotated);
            m_dayOffset = date.dayOffset;
            m_changeMode = date.changeMode;
        } else {
            m_image.glyphStrip.clear();
        }
        // Without a date, the date settings keep their default-constructed values.
        m_image.header = makeParameterHeader(headerParameters(m_image.header), date);
        go(DownloadStep::CheckDateRange, 100);
        return Outcome::Success;
    }
    case DownloadStep::CheckDateRange: {
        if (!m_image.hasDate) {
            go(DownloadStep::ComputeChecksums);
            return Outcome::Success;
        }
        int maxOffset = 0;
        if (m_printer.readMaxDayOffset(maxOffset) != 0)
            return Outcome::Error;
        const int d = m_dayOffset;
        // Example with a reported maximum of 30: offsets 31 and -31 are refused, while 30 and -30
        // pass.
        if ((d > 0 && d > maxOffset) || (d < 0 && d < -maxOffset)) {
            m_rangeError = kDownloadOffsetUnsupported;
            go(DownloadStep::RefuseDateRange);
        } else if (maxOffset != kLongDateRange && m_changeMode >= 4) {
            m_rangeError = kDownloadChangeModeUnsupported;
            go(DownloadStep::RefuseDateRange);
        } else {
            go(DownloadStep::ComputeChecksums);
        }
        return Outcome::Success;
    }
    case DownloadStep::RefuseDateRange: {
        // The refusal is reported only after the printer is back in its kept state; a failed
        // restore repeats this step under the short limit.
        const Outcome o = restoreKeptState(m_printer, m_keptState, repeatLimit);
        if (o == Outcome::Success)
            m_result = m_rangeError;
        return o;
    }
    case DownloadStep::ComputeChecksums:
        // From here on sentChecksums() has a value, even if later writes fail.
        m_computed = m_image.checksums();
        m_computedValid = true;
        go(DownloadStep::ReadParameterChecksum, 110);
        return Outcome::Success;

    case DownloadStep::ReadParameterChecksum:
    case DownloadStep::ReadRasterChecksum:
    case DownloadStep::ReadGlyphStripChecksum: {
        static constexpr int offsets[] = {link::kSlotParamChecksum, link::kSlotRasterChecksum,
                                          link::kSlotDigitChecksum};
        std::uint16_t *targets[] = {&m_stored.parameters, &m_stored.raster, &m_stored.glyphStrip};
        const int i = m_step - int(DownloadStep::ReadParameterChecksum);
        // The steps map to indexes 0 to 2 in the order parameters, raster, glyph strip, with
        // progress 120, 130 and 140.
        const Outcome o = readChecksum(offsets[i], *targets[i]);
        if (o == Outcome::Success)
            go(DownloadStep(m_step + 1), 120 + 10 * i);
        return o;
    }
    case DownloadStep::CompareChecksums:
        // Equal checksums mean the slot already holds this text, so every write is skipped and
        // only Finish remains.
        if (m_stored == m_computed)
            go(DownloadStep::Finish);
        else
            go(DownloadStep::ClearParameterChecksum, 150);
        return Outcome::Success;

    case DownloadStep::ClearParameterChecksum:
    case DownloadStep::ClearRasterChecksum:
    case DownloadStep::ClearGlyphStripChecksum: {
        static constexpr int offsets[] = {link::kSlotParamChecksum, link::kSlotRasterChecksum,
                                          link::kSlotDigitChecksum};
        const int i = m_step - int(DownloadStep::ClearParameterChecksum);
        const auto empty = bigEndian(kEmptyChecksum);
        const Outcome o = writeField(static_cast<std::uint16_t>(offsets[i]), empty);
        if (o == Outcome::Success)
            go(i == 2 ? DownloadStep::CheckParameters : DownloadStep(m_step + 1), 160 + 10 * i);
        return o;
    }
    case DownloadStep::CheckParameters:
        // Parameters and date settings are rewritten only when the parameter checksum differs;
        // m_stored still holds the values read before they were cleared.
        go(m_stored.parameters == m_computed.parameters ? DownloadStep::CheckRaster : DownloadStep::WriteParameters);
        return Outcome::Success;

    case DownloadStep::WriteParameters: {
        const auto bytes = slotParameterBytes(headerParameters(m_image.header));
        const Outcome o = writeField(link::kSlotParameters, bytes);
        if (o == Outcome::Success) {
            m_writes.parameters = true;
            go(DownloadStep::WriteDateSettings, 200);
        }
        return o;
    }
    case DownloadStep::WriteDateSettings: {
        const auto bytes = slotDateBytes(headerDateSettings(m_image.header));
        const Outcome o = writeField(link::kSlotDateSettings, bytes);
        if (o == Outcome::Success)
            go(DownloadStep::CheckRaster, 210);
        return o;
    }
    case DownloadStep::CheckRaster:
        // The raster is rewritten when either the raster checksum or the glyph strip checksum
        // differs.
        if (m_stored.raster == m_computed.raster && m_stored.glyphStrip == m_computed.glyphStrip) {
            go(DownloadStep::CheckGlyphStrip);
        } else {
            m_chunk = 0;
            go(DownloadStep::WriteRaster);
        }
        return Outcome::Success;

    case DownloadStep::WriteRaster: {
        const int size = static_cast<int>(m_image.raster.size());
        // One chunk is written per tick, at most kMaxWriteChunk bytes, and the last chunk takes
        // whatever remains.
        const int n = std::min(kMaxWriteChunk, size - m_chunk);
        const Outcome o = writeField(static_cast<std::uint16_t>(link::kSlotRaster + m_chunk),
                                     std::span<const std::uint8_t>(m_image.raster).subspan(std::size_t(m_chunk), std::size_t(n)));
        if (o == Outcome::Success) {
            m_writes.raster = true;
            m_chunk += n;
            m_progress += 10;
            if (m_chunk >= size)
                go(DownloadStep::CheckGlyphStrip);
        }
        return o;
    }
    case DownloadStep::CheckGlyphStrip:
        // A text without a date writes neither a strip nor glyph addresses.
        if (m_stored.glyphStrip == m_computed.glyphStrip || !m_image.hasDate) {
            go(DownloadStep::WriteRasterChecksum);
        } else {
            m_chunk = 0;
            go(DownloadStep::WriteGlyphStrip, 1960);
        }
        return Outcome::Success;

    case DownloadStep::WriteGlyphStrip: {
        const int size = static_cast<int>(m_image.glyphStrip.size());
        const int n = std::min(kMaxWriteChunk, size - m_chunk);
        const Outcome o =
            writeField(static_cast<std::uint16_t>(link::kSlotDigitStrip + m_chunk),
                       std::span<const std::uint8_t>(m_image.glyphStrip).subspan(std::size_t(m_chunk), std::size_t(n)));
        if (o == Outcome::Success) {
            m_writes.glyphStrip = true;
            m_chunk += n;
            m_progress += 10;
            if (m_chunk >= size) {
                m_chunk = 0;
                go(DownloadStep::WriteGlyphAddresses, 3650);
            }
        }
        return o;
    }
    case DownloadStep::WriteGlyphAddresses: {
        // One glyph address is written per tick, two bytes at kSlotGlyphAddresses + 2 * index,
        // until all kGlyphCount addresses are sent.
        const auto bytes = bigEndian(m_image.glyphTable[std::size_t(m_chunk)]);
        const Outcome o = writeField(static_cast<std::uint16_t>(link::kSlotGlyphAddresses + 2 * m_chunk), bytes);
        if (o == Outcome::Success) {
            m_progress += 10;
            if (++m_chunk >= kGlyphCount)
                go(DownloadStep::WriteRasterChecksum);
        }
        return o;
    }
    case DownloadStep::WriteRasterChecksum:
    case DownloadStep::WriteGlyphStripChecksum:
    case DownloadStep::WriteParameterChecksum: {
        // Checksums last: the slot counts as empty until all three are in.
        static constexpr int offsets[] = {link::kSlotRasterChecksum, link::kSlotDigitChecksum,
                                          link::kSlotParamChecksum};
        // The order is raster, glyph strip, parameters, so the parameter checksum, which an upload
        // reads to recognise an empty slot, is written last.
        const std::uint16_t values[] = {m_computed.raster, m_computed.glyphStrip, m_computed.parameters};
        const int i = m_step - int(DownloadStep::WriteRasterChecksum);
        const Outcome o = writeField(static_cast<std::uint16_t>(offsets[i]), bigEndian(values[i]));
        if (o == Outcome::Success)
            go(i == 2 ? DownloadStep::Finish : DownloadStep(m_step + 1), 3780 + 10 * i);
        return o;
    }
    case DownloadStep::Finish: {
        // Inside a group only the last text restores the kept state; the other texts leave the
        // printer in PC for the next text.
        if (!m_position.inGroup || m_position.last) {
            const Outcome o = restoreKeptState(m_printer, m_keptState, repeatLimit);
            // A failed restore repeats Finish without setting a result.
            if (o != Outcome::Success)
                return o;
        }
        m_progress = kDownloadProgressEnd;
        m_result = kDownloadDone;
        return Outcome::Success;
    }
    default:
        return Outcome::Error;
    }
}

// --- Upload --------------------------------------------------------------------

QByteArray SlotContents::raster() const
{
    // An empty decoded picture yields an empty array.
    const auto picture = decodeNozzles(encodedRaster, kRasterColumns, parameters.orientation == 1);
    if (picture.empty())
        return {};
    return QByteArray(reinterpret_cast<const char *>(picture.data()), static_cast<qsizetype>(picture.size()));
}

UploadMachine::UploadMachine(TransferPrinter &printer, Today today)
    : m_printer(printer)
    , m_today(today ? std::move(today) : Today(systemToday))
{
}

void UploadMachine::start(int slot, GroupPosition position)
{
    // Upload slots count from 0, unlike the download's numbers, which count from 1; values outside
    // the range are clamped to 0 to kSlotCount-1.
    m_slot = std::clamp(slot, 0, link::kSlotCount - 1);
    m_position = position;
    m_step = 0;
    m_progress = 0;
    m_result = kUploadContinue;
    m_advanced = false;
    m_counters.reset();
    m_keptState = 0;
    m_pcRequested = position.inGroup && !position.first;
    m_askedForPc = m_pcRequested;
    m_offset = 0;
    m_printerDate = QDate();
    m_contents = SlotContents{};
    m_receive.clear();
}

void UploadMachine::go(UploadStep step, int progress)
{
    m_step = int(step);
    if (progress >= 0)
        m_progress = progress;
}

int UploadMachine::tick()
{
    m_advanced = false;
    if (m_result != kUploadContinue)
        return m_result;
    int repeatLimit = kRepeatLimitLong;
    const Outcome outcome = runStep(repeatLimit);
    if (m_result == kUploadContinue) {
        m_advanced = outcome == Outcome::Success;
        const int end = m_counters.book(outcome, repeatLimit);
        if (end != 0)
            m_result = end;
    }
    leavePcAfterFailure(m_printer, m_result, m_pcRequested, m_keptState);
    return m_result;
}

UploadMachine::Outcome UploadMachine::runStep(int &repeatLimit)
{
    switch (UploadStep(m_step)) {
    case UploadStep::CheckLink:
        if (!m_printer.linkReady())
            return Outcome::Error;
        // Later slots of a group are read at once, because the first slot already switched the
        // printer to PC.
        go(m_position.inGroup && !m_position.first ? UploadStep::ReadParameterChecksum : UploadStep::KeepState, 10);
        return Outcome::Success;

    case UploadStep::KeepState:
    case UploadStep::SetPcState:
    case UploadStep::WaitForPcState: {
        const int stage = m_step - int(UploadStep::KeepState);
        const Outcome o = pcOpeningStep(m_printer, stage, m_carriedState, m_keptState, m_pcRequested, m_askedForPc, repeatLimit);
        if (o == Outcome::Success)
            go(stage == 2 ? UploadStep::ReadParameterChecksum : UploadStep(m_step + 1), 20 + 10 * stage);
        return o;
    }
    case UploadStep::ReadParameterChecksum: {
        std::uint8_t b[2];
        if (m_printer.readMemory(static_cast<std::uint16_t>(base() + link::kSlotParamChecksum), 2, b) != 0)
            return Outcome::Error;
        const std::uint16_t sum = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
        // A checksum equal to kEmptyChecksum marks an empty slot; then parameters and raster are
        // skipped and only the printer date is read.
        m_contents.empty = sum == kEmptyChecksum;
        go(m_contents.empty ? UploadStep::ReadPrinterDate : UploadStep::ReadParameters, 50);
        return Outcome::Success;
    }
    case UploadStep::ReadParameters: {
        std::array<std::uint8_t, link::kSlotParametersSize> b{};
        if (m_printer.readMemory(static_cast<std::uint16_t>(base() + link::kSlotParameters), int(b.size()), b.data())
            != 0)
            return Outcome::Error;
        m_contents.parameters = parseSlotParameters(b);
        go(UploadStep::ReadDateSettings, 60);
        return Outcome::Success;
    }
    case UploadStep::ReadDateSettings: {
        std::array<std::uint8_t, link::kSlotDateSettingsSize> b{};
        if (m_printer.readMemory(static_cast<std::uint16_t>(base() + link::kSlotDateSettings), int(b.size()),
                                 b.data())
            != 0)
            return Outcome::Error;
        m_contents.date = parseSlotDateSettings(b);
        go(UploadStep::PrepareRaster, 70);
        return Outcome::Success;
    }
    case UploadStep::PrepareRaster:
        m_offset = 0;
        // The buffer is sized in whole read chunks, since every read fills a full chunk, even past
        // the end of the raster.
        m_receive.assign(std::size_t(155 * kMaxReadChunk), 0);
        go(UploadStep::ReadRaster, 80);
        return Outcome::Success;

    case UploadStep::ReadRaster: {
        // 155 reads of 23 bytes; the last one reaches two bytes past the
        // raster, which are ignored.
        if (m_printer.readMemory(static_cast<std::uint16_t>(base() + link::kSlotRaster + m_offset), kMaxReadChunk,
                                 m_receive.data() + m_offset)
            != 0)
            return Outcome::Error;
        m_offset += kMaxReadChunk;
        m_progress += 10;
        // Only the first kEncodedRasterSize bytes are kept as the raster.
        if (m_offset >= static_cast<int>(kEncodedRasterSize)) {
            m_contents.encodedRaster.assign(m_receive.begin(), m_receive.begin() + kEncodedRasterSize);
            go(UploadStep::ReadPrinterDate);
        }
        return Outcome::Success;
    }
    case UploadStep::ReadPrinterDate:
        if (m_printer.readClockDate(m_printerDate) != 0)
            return Outcome::Error;
        go(UploadStep::Finish, 1640);
        return Outcome::Success;

    case UploadStep::Finish:
        // Inside a group only the last slot restores the state and compares the date; earlier
        // slots end as done without that comparison.
        if (m_position.inGroup && !m_position.last) {
            m_progress = kUploadProgressEnd;
            m_result = kUploadDone;
            return Outcome::Success;
        } else {
            const Outcome o = restoreKeptState(m_printer, m_keptState, repeatLimit);
            if (o != Outcome::Success)
                return o;
            m_progress = kUploadProgressEnd;
            // A printer date other than today turns success into a date warning.
            m_result = m_printerDate == m_today() ? kUploadDone : kUploadDateWarning;
            return Outcome::Success;
        }
    default:
        return Outcome::Error;
    }
}

void applyUpload(PrintText &text, const SlotContents &contents)
{
    // The text is always cleared first, so an empty slot leaves an empty text.
    text.clear();
    if (contents.empty)
        return;
    insertRaster(text, contents.raster());
    text.setMode(2);
    text.setParameters(printParametersFromSlot(contents.parameters));
}

// --- Group download ------------------------------------------------------------

GroupDownload::GroupDownload(TransferPrinter &printer, TransferRenderer renderer, DownloadMachine::Today today)
    : m_machine(printer, std::move(renderer), std::move(today))
{
}

void GroupDownload::start(const Group &group)
{
    m_group = &group;
    m_index = 0;
    m_result = kDownloadContinue;
    m_writes = DownloadWrites{};
    m_refusal.clear();
    m_sent = {};
    // The first text starts as the group's first; last is false because more texts follow.
    m_machine.start(group.text(1), 1, GroupPosition{true, true, false});
    // Every print text is checked before the first one touches the printer.
    for (int n = 1; n <= Group::kSize && m_refusal.isEmpty(); ++n)
        if (const QString why = transferRefusal(group.text(n)); !why.isEmpty())
            m_refusal = QStringLiteral("Drucktext %1: %2").arg(n).arg(why);
    // A refusal sets the final result before any tick, so no text of the group reaches the
    // printer.
    if (!m_refusal.isEmpty())
        m_result = kDownloadRefused;
}

int GroupDownload::tick()
{
    // Before start() there is no group, and m_result is returned unchanged.
    if (m_result != kDownloadContinue || !m_group)
        return m_result;
    const int r = m_machine.tick();
    if (r == kDownloadContinue)
        return r;
    // Any result other than done from a single text ends the whole group with that result.
    if (r != kDownloadDone) {
        m_result = r;
        return r;
    }
    const DownloadWrites &w = m_machine.writes();
    m_writes.parameters |= w.parameters;
    m_writes.raster |= w.raster;
    m_writes.glyphStrip |= w.glyphStrip;
    m_writes.requests += w.requests;
    // m_sent is indexed from 0, while onTextDone receives the text number counting from 1.
    m_sent[std::size_t(m_index)] = m_machine.sentChecksums();
    if (onTextDone)
        onTextDone(m_index + 1);
    if (m_index == Group::kSize - 1) {
        m_result = kDownloadDone;
        return m_result;
    }
    // start() resets the kept state, so it is read before the restart and set again after it; this
    // keeps the first text's state for the final restore.
    const int kept = m_machine.keptState();
    ++m_index;
    m_machine.start(m_group->text(m_index + 1), m_index + 1,
                    GroupPosition{true, false, m_index == Group::kSize - 1});
    m_machine.setKeptState(kept);
    return kDownloadContinue;
}

QList<SlotExpectation> GroupDownload::expectations() const
{
    QList<SlotExpectation> list;
    for (int n = 0; n < Group::kSize; ++n)
        list.append({n + 1, n == m_index && !m_sent[std::size_t(n)] ? m_machine.sentChecksums() : m_sent[std::size_t(n)]});
    return list;
}

// --- Group upload --------------------------------------------------------------

GroupUpload::GroupUpload(TransferPrinter &printer, UploadMachine::Today today)
    : m_machine(printer, std::move(today))
{
}

void GroupUpload::start()
{
    m_index = 0;
    m_result = kUploadContinue;
    m_dateWarning = false;
    m_contents = {};
    // Slot 0 comes first and is marked as the first of the group.
    m_machine.start(0, GroupPosition{true, true, false});
}

int GroupUpload::tick()
{
    if (m_result != kUploadContinue)
        return m_result;
    const int r = m_machine.tick();
    if (r == kUploadContinue)
        return r;
    if (r != kUploadDone && r != kUploadDateWarning) {
        m_result = r;
        return r;
    }
    // A date warning from any single slot makes the whole group end with a warning.
    m_dateWarning |= r == kUploadDateWarning;
    m_contents[std::size_t(m_index)] = m_machine.contents();
    if (onSlotDone)
        onSlotDone(m_index, m_contents[std::size_t(m_index)]);
    if (m_index == link::kSlotCount - 1) {
        m_result = m_dateWarning ? kUploadDateWarning : kUploadDone;
        return m_result;
    }
    // The kept state is carried over the restart in the same way as in GroupDownload::tick().
    const int kept = m_machine.keptState();
    ++m_index;
    m_machine.start(m_index, GroupPosition{true, false, m_index == link::kSlotCount - 1});
    m_machine.setKeptState(kept);
    return kUploadContinue;
}

} // namespace tamrix
