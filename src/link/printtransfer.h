#pragma once
// Sending print texts to the printer's slots ("download") and reading them
// back ("upload"): step machines advanced one step per tick(), each step at
// most a few transactions. They know nothing of windows or timers; the
// caller ticks them (the printer frame every 10 ms, tamrixctl in a loop).
#include "link/printtransferdata.h"
#include "link/protocol.h"
#include "model/group.h"
#include "model/printtext.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace tamrix {

// What the transfer asks of the printer: one command each, answering the
// transaction result (0 success, anything else failure).
class TransferPrinter {
public:
    virtual ~TransferPrinter();
    // The link indicator is green: the printer was found and answers.
    virtual bool linkReady() = 0;
    virtual int readState(int &state) = 0;
    virtual int setState(link::PrinterState state) = 0;
    // Year, month and day of the printer's clock.
    virtual int readClockDate(QDate &date) = 0;
    // Largest day offset the printer dates (28 or 125), from its device name.
    virtual int readMaxDayOffset(int &maxOffset) = 0;
    // count 1..23 bytes from address into out.
    virtual int readMemory(std::uint16_t address, int count, std::uint8_t *out) = 0;
    // 1..21 bytes.
    virtual int writeMemory(std::uint16_t address, std::span<const std::uint8_t> data) = 0;
};

// Rendering of a print text into the printer raster (25 000 bytes) and, for
// its date object, the digit strip (24 500 bytes), glyph table and 24-byte
// date record. Answers as the print frame's rendering: the raster answers
// the dots written or a value below 1 on error; the strip 0 without a date
// object, a negative value on error, else the dots written.
struct TransferRenderer {
    std::function<int(const PrintText &, QByteArray &raster)> raster;
    std::function<int(const PrintText &, QByteArray &strip, GlyphTable &table, QByteArray &dateRecord)> dateGlyphs;
};

// Outcome of a download, and the message shown for it.
enum DownloadResult : int {
    kDownloadDone = 0,
    kDownloadContinue = 1,
    kDownloadFailed = -1,
    kDownloadGaveUp = -2,
    kDownloadDateDiffers = -3,
    kDownloadOffsetUnsupported = -4,
    kDownloadChangeModeUnsupported = -5,
    kDownloadRefused = -6, // the print text cannot be sent (transferRefusal); the printer was not touched
};
enum UploadResult : int {
    kUploadDone = 0,
    kUploadContinue = 1,
    kUploadDateWarning = 2,
    kUploadFailed = -1,
    kUploadGaveUp = -2,
};
// The print frame's message text `name` ("DownloadErfolgreich": the key
// "Form_Main->Frame_Drucker->AnsiString_MessageBox_DownloadErfolgreich_Text")
// in the language in force.
QString printerMessageText(const char *name);
QString downloadMessage(int result);
QString uploadMessage(int result);

// The progress bar ends.
inline constexpr int kDownloadProgressEnd = 3810;
inline constexpr int kUploadProgressEnd = 1650;

// Retry limits of the waiting steps.
inline constexpr int kMaxErrorTicks = 10;
inline constexpr int kRepeatLimitLong = 1000;
inline constexpr int kRepeatLimitShort = 200;

// Error and repeat counting shared by both machines.
class StepCounters {
public:
    enum class Outcome {
        Success,
        Repeat,
        Error
    };
    // Books one tick; answers 0 to go on, or the giving-up result (-1 after
    // the tenth consecutive error, -2 after too many repetitions).
    int book(Outcome outcome, int repeatLimit);
    void reset()
    {
        m_errors = 0;
        m_repeats = 0;
    }
    int errors() const { return m_errors; }
    int repeats() const { return m_repeats; }

private:
    int m_errors = 0;
    int m_repeats = 0;
};

// The steps of a download. The numbers are the machine's step numbers (the
// hundreds group the phases; step() answers them).
enum class DownloadStep : int {
    CheckLink = 0,
    CheckPrinterDate = 1,
    KeepState = 2,      // the shared opening: keep the state,
    SetPcState = 3,     // set PC,
    WaitForPcState = 4, // and wait until the printer reports PC
    MakeHeader = 100,
    RenderRaster = 200,
    EncodeRaster = 201,
    RenderDateGlyphs = 300,
    EncodeDate = 301,
    CheckDateRange = 302,
    RefuseDateRange = 303, // restores the state, then ends with the range error
    ComputeChecksums = 400,
    ReadParameterChecksum = 500,
    ReadRasterChecksum = 501,
    ReadGlyphStripChecksum = 502,
    CompareChecksums = 503,
    ClearParameterChecksum = 600,
    ClearRasterChecksum = 601,
    ClearGlyphStripChecksum = 602,
    CheckParameters = 700,
    WriteParameters = 701,
    WriteDateSettings = 702,
    CheckRaster = 800,
    WriteRaster = 801,
    CheckGlyphStrip = 900,
    WriteGlyphStrip = 901,
    WriteGlyphAddresses = 902,
    WriteRasterChecksum = 1000,
    WriteGlyphStripChecksum = 1001,
    WriteParameterChecksum = 1002,
    Finish = 1100, // restores the state (unless more texts follow)
};

// The steps of an upload.
enum class UploadStep : int {
    CheckLink = 0,
    KeepState = 1, // the shared opening, as in a download
    SetPcState = 2,
    WaitForPcState = 3,
    ReadParameterChecksum = 100,
    ReadParameters = 200,
    ReadDateSettings = 201,
    PrepareRaster = 300,
    ReadRaster = 301,
    ReadPrinterDate = 400,
    Finish = 401, // restores the state (unless more slots follow)
};

// A slot a transfer went to (1..8), and the checksums of the print text
// that was to go there if they were computed.
struct SlotExpectation {
    int slot = 1;
    std::optional<SlotChecksums> sent;
};

// Where a single transfer stands in a group transfer.
struct GroupPosition {
    bool inGroup = false;
    bool first = true; // print text 1 / slot 0
    bool last = true;  // print text 8 / slot 7
};

// Counts of what a download wrote (for the caller's report and the tests).
struct DownloadWrites {
    bool parameters = false;
    bool raster = false;
    bool glyphStrip = false;
    int requests = 0;
};

// Single download of one print text into slot number - 1.
class DownloadMachine {
public:
    using Today = std::function<QDate()>;

    DownloadMachine(TransferPrinter &printer, TransferRenderer renderer, Today today = {});

    // Starts again from step 0 for this print text (number 1..8). The print
    // text must live until the machine ends.
    void start(const PrintText &text, int number, GroupPosition position = {});
    // The machine keeps a reference: a temporary would be gone at the next tick.
    void start(const PrintText &&, int, GroupPosition = {}) = delete;
    // One step: kDownloadContinue while running, else the end result (which
    // further ticks repeat).
    int tick();

    int result() const { return m_result; }
    int step() const { return m_step; }
    int progress() const { return m_progress; }
    bool advancedOnLastTick() const { return m_advanced; }
    // The state kept before the transfer changed it; in a group download the
    // state found for print text 1 is handed on to the others.
    int keptState() const { return m_keptState; }
    void setKeptState(int state) { m_keptState = state; }
    // A retry starts on a printer that the failed attempt may have left in
    // 'PC': the state found by the first attempt is handed in here (0 for
    // none) and restored at the end instead of the one read then. It holds
    // across start() until changed.
    void carryFoundState(int state) { m_carriedState = state; }
    const SlotImage &image() const { return m_image; }
    const DownloadWrites &writes() const { return m_writes; }
    // The checksums of what goes into the slot, once they are computed.
    std::optional<SlotChecksums> sentChecksums() const;
    // The printer was asked for 'PC' by this transfer (or by the print texts
    // before it in a group): after a failure it may still stand there.
    bool askedForPc() const { return m_askedForPc; }
    // Why the print text was refused (result kDownloadRefused).
    QString refusal() const { return m_refusal; }

private:
    using Outcome = StepCounters::Outcome;
    Outcome runStep(int &repeatLimit);
    Outcome writeField(std::uint16_t offset, std::span<const std::uint8_t> data);
    Outcome readChecksum(int offset, std::uint16_t &out);
    void go(DownloadStep step, int progress = -1);
    std::uint16_t base() const { return slotAddress(m_number - 1); }

    TransferPrinter &m_printer;
    TransferRenderer m_renderer;
    Today m_today;

    const PrintText *m_text = nullptr;
    int m_number = 1;
    GroupPosition m_position;
    int m_step = 0;
    int m_progress = 0;
    int m_result = kDownloadContinue;
    bool m_advanced = false;
    StepCounters m_counters;

    int m_keptState = 0;
    int m_carriedState = 0;
    bool m_pcRequested = false; // the printer may be in 'PC' because of this transfer
    bool m_askedForPc = false;
    bool m_computedValid = false;
    QByteArray m_raster;
    QByteArray m_strip;
    QByteArray m_dateRecord;
    int m_dateAnswer = 0;
    int m_dayOffset = 0;
    int m_changeMode = 0;
    int m_rangeError = 0;
    SlotImage m_image;
    SlotChecksums m_computed;
    SlotChecksums m_stored;
    int m_chunk = 0;
    DownloadWrites m_writes;
    QString m_refusal;
};

// What an upload read from a slot.
struct SlotContents {
    bool empty = true;
    SlotParameters parameters;
    DateSettings date;
    std::vector<std::uint8_t> encodedRaster; // kEncodedRasterSize bytes
    // The 500 x 50 printer raster decoded from encodedRaster.
    QByteArray raster() const;
};

// Single upload of slot 0..7.
class UploadMachine {
public:
    using Today = std::function<QDate()>;

    explicit UploadMachine(TransferPrinter &printer, Today today = {});

    void start(int slot, GroupPosition position = {});
    int tick();

    int result() const { return m_result; }
    int step() const { return m_step; }
    int progress() const { return m_progress; }
    bool advancedOnLastTick() const { return m_advanced; }
    int keptState() const { return m_keptState; }
    void setKeptState(int state) { m_keptState = state; }
    // As DownloadMachine::carryFoundState.
    void carryFoundState(int state) { m_carriedState = state; }
    const SlotContents &contents() const { return m_contents; }
    bool askedForPc() const { return m_askedForPc; }

private:
    using Outcome = StepCounters::Outcome;
    Outcome runStep(int &repeatLimit);
    void go(UploadStep step, int progress = -1);
    std::uint16_t base() const { return slotAddress(m_slot); }

    TransferPrinter &m_printer;
    Today m_today;
    int m_slot = 0;
    GroupPosition m_position;
    int m_step = 0;
    int m_progress = 0;
    int m_result = kUploadContinue;
    bool m_advanced = false;
    StepCounters m_counters;
    int m_keptState = 0;
    int m_carriedState = 0;
    bool m_pcRequested = false;
    bool m_askedForPc = false;
    int m_offset = 0;
    QDate m_printerDate;
    SlotContents m_contents;
    std::vector<std::uint8_t> m_receive;
};

// Puts what an upload read into a print text: cleared, then (unless the
// slot was empty) the decoded raster as one graphic object at (0, 0), frame
// mode 2 and the parameters read back.
void applyUpload(PrintText &text, const SlotContents &contents);

// Group download: print texts 1..8 of the group into slots 0..7, the date
// check only for print text 1, the printer state kept from print text 1 and
// restored after print text 8.
class GroupDownload {
public:
    GroupDownload(TransferPrinter &printer, TransferRenderer renderer, DownloadMachine::Today today = {});

    void start(const Group &group);
    void start(const Group &&) = delete;
    // kDownloadContinue while running, else the end result.
    int tick();
    int result() const { return m_result; }
    // Print text being sent (1..8), and its progress 0..3810.
    int number() const { return m_index + 1; }
    int progress() const { return m_machine.progress(); }
    bool advancedOnLastTick() const { return m_machine.advancedOnLastTick(); }
    const DownloadMachine &machine() const { return m_machine; }
    // The state found before a first, failed attempt (see DownloadMachine).
    void carryFoundState(int state) { m_machine.carryFoundState(state); }
    int keptState() const { return m_machine.keptState(); }
    // Called after each print text that was sent (number 1..8).
    std::function<void(int number)> onTextDone;
    // Writes made by the whole group.
    DownloadWrites writes() const { return m_writes; }
    // Why the group was refused (result kDownloadRefused), naming the print text.
    QString refusal() const { return m_refusal; }
    // Slots 1..8 with the checksums of what was (or was to be) sent where
    // they are known: for the print texts done and the one being sent.
    QList<SlotExpectation> expectations() const;
    bool askedForPc() const { return m_machine.askedForPc(); }

private:
    DownloadMachine m_machine;
    const Group *m_group = nullptr;
    int m_index = 0;
    int m_result = kDownloadContinue;
    DownloadWrites m_writes;
    QString m_refusal;
    std::array<std::optional<SlotChecksums>, 8> m_sent{};
};

// Group upload: slots 0..7 in turn. The result is 2 if the printer's date
// differs (checked with the last slot), else 0.
class GroupUpload {
public:
    explicit GroupUpload(TransferPrinter &printer, UploadMachine::Today today = {});

    void start();
    int tick();
    int result() const { return m_result; }
    int slot() const { return m_index; }
    int progress() const { return m_machine.progress(); }
    bool advancedOnLastTick() const { return m_machine.advancedOnLastTick(); }
    // What each slot held (valid once the slot was read).
    const std::array<SlotContents, 8> &contents() const { return m_contents; }
    void carryFoundState(int state) { m_machine.carryFoundState(state); }
    int keptState() const { return m_machine.keptState(); }
    bool askedForPc() const { return m_machine.askedForPc(); }
    std::function<void(int slot, const SlotContents &)> onSlotDone;

private:
    UploadMachine m_machine;
    int m_index = 0;
    int m_result = kUploadContinue;
    bool m_dateWarning = false;
    std::array<SlotContents, 8> m_contents;
};

} // namespace tamrix
