#pragma once
// Reading slots back after a download and comparing them with what was
// written: the three checksums, the parameters, the date settings, the dots
// and, with a date object, the date digits and their table. A step machine
// like the transfers: one read request per tick().
#include "link/printtransfer.h"
#include "link/printtransferdata.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace tamrix {

inline constexpr int kVerifyDone = 0; // every slot holds what was sent
inline constexpr int kVerifyContinue = 1;
inline constexpr int kVerifyFailed = -7;   // the printer did not answer the reads
inline constexpr int kVerifyMismatch = -6; // a slot holds something else

// The parts of a slot the check compares.
enum class SlotPart {
    Checksums,
    Parameters,
    DateSettings,
    Raster,
    DateDigits
};

class SlotVerifier {
public:
    explicit SlotVerifier(TransferPrinter &printer);

    // Slot numbers 1 ... 8 with the images a download wrote into them.
    void start(std::vector<std::pair<int, SlotImage>> images);
    // kVerifyContinue while reading, else the end result (repeated by
    // further ticks). A read that keeps failing ends with kVerifyFailed.
    int tick();
    int result() const { return m_result; }
    // Whether the last tick read something (a failed read waits a period).
    bool advancedOnLastTick() const { return m_advanced; }

    // Progress in read requests, of maximum().
    int progress() const { return m_done; }
    int maximum() const { return m_total; }
    // The slot being read (1 ... 8), or the first that differs.
    int slot() const;
    // What differs in that slot: "Prüfsummen", "Parameter",
    // "Datumseinstellungen", "Druckbild", "Datumsziffern".
    const QStringList &differences() const { return m_differences; }
    // The same as parts, for callers with texts of their own.
    const std::vector<SlotPart> &differingParts() const { return m_parts; }
    // The message for the end result: empty for kVerifyDone.
    QString message() const;

private:
    struct Region {
        int slot; // 1 ... 8
        std::uint16_t address;
        std::vector<std::uint8_t> expected;
        QString label;
    };
    TransferPrinter &m_printer;
    std::vector<Region> m_regions;
    std::size_t m_region = 0;
    std::vector<std::uint8_t> m_read;
    int m_errors = 0;
    bool m_advanced = false;
    int m_done = 0;
    int m_total = 0;
    int m_result = kVerifyContinue;
    int m_badSlot = 0;
    QStringList m_differences;
    std::vector<SlotPart> m_parts;
};

} // namespace tamrix
