/*
 * Implements the printer's commands over a SerialLink. Each method builds a request Frame, passes
 * it to transact, and decodes the reply data into caller-supplied outputs, any of which may be
 * null. Free helpers convert between byte pairs and words, decode version and device-name texts,
 * convert speed and period, and pack the slot parameter record. All memory access goes through
 * readInto and writeFrom, which first wait until the controller reports its flash idle; the fixed
 * settings and slot fields are thin wrappers that add an address. m_cache carries state between
 * calls: the flags byte sent with every state request, and the last state, flash-busy and
 * diagnostic values read.
 */
#include "link/printercommands.h"

#include <algorithm>

namespace tamrix::link {

namespace {

// lo and hi split a value into bytes: 0x1234 gives hi 0x12 and lo 0x34. Bits above 16 are dropped.
std::uint8_t lo(unsigned v)
{
    return static_cast<std::uint8_t>(v & 0xFF);
}
std::uint8_t hi(unsigned v)
{
    return static_cast<std::uint8_t>((v >> 8) & 0xFF);
}
// Joins a pair given high byte first: (0x12, 0x34) gives 4660. Memory words in this file use this
// order.
int word(std::uint8_t high, std::uint8_t low)
{
    return high * 256 + low;
}

// The NUL-terminated text at the start of a reply's data.
QByteArray replyText(const Frame &reply)
{
    const auto *begin = reply.data.data();
    // The length is clamped to kMaxData, so a reply that claims more is never read past its
    // buffer. Text without a NUL takes every byte up to the clamp.
    const auto *end = begin + std::min<int>(reply.length, kMaxData);
    const auto *nul = std::find(begin, end, std::uint8_t{0});
    return QByteArray(reinterpret_cast<const char *>(begin), static_cast<qsizetype>(nul - begin));
}

int digit(char c)
{
    // Converts an ASCII digit to its value, '7' to 7. Other characters are not checked here.
    return static_cast<std::uint8_t>(c - '0');
}

// The digits of a version text laid out like "…xx-y.y" starting at `at`.
VersionNumbers versionDigits(const QByteArray &t, int at)
{
    VersionNumbers v;
    // `at` is the index of the first x. With "12-3.4" starting there, supplyVoltage is 12 and
    // second is 10 * 3 + 4 = 34, skipping the '-' and the '.'.
    v.supplyVoltage = static_cast<std::uint8_t>(10 * digit(t[at]) + digit(t[at + 1]));
    v.second = static_cast<std::uint8_t>(10 * digit(t[at + 3]) + digit(t[at + 5]));
    return v;
}

} // namespace

VersionNumbers decodeVersionText(const QByteArray &t)
{
    // The three fixed texts return a default VersionNumbers, the same as an unknown text.
    for (const char *fixed : {"Drava V01.00", "Drava++ V01.00", "Drava++ T01.00"})
        if (t.startsWith(fixed))
            return {};
    // sizeof of a literal minus one is its length, so each pattern matches only texts of exactly
    // that length. A text with a T after the longer prefix is one character longer than the second
    // pattern, fails that test and reaches the third, which reads its digits from index 9.
    if (t.startsWith("Drava ") && t.size() == qsizetype(sizeof("Drava xx-y.y") - 1))
        return versionDigits(t, 6);
    if (t.startsWith("Drava++ ") && t.size() == qsizetype(sizeof("Drava++ xx-y.y") - 1))
        return versionDigits(t, 8);
    if (t.startsWith("Drava++ T") && t.size() == qsizetype(sizeof("Drava++ Txx-y.y") - 1))
        return versionDigits(t, 9);
    return {};
}

bool isControllerVersion(const QByteArray &text)
{
    // Checks only the prefix, so it also accepts texts that decodeVersionText leaves at zero.
    return text.startsWith("Drava ") || text.startsWith("Drava++");
}

DeviceInfo decodeDeviceName(std::span<const std::uint8_t> data)
{
    DeviceInfo info;
    const auto nul = std::find(data.begin(), data.end(), std::uint8_t{0});
    info.text = QByteArray(reinterpret_cast<const char *>(data.data()), static_cast<qsizetype>(nul - data.begin()));

    // 4 is the type when no code matches. The table order matters: "KAL" is a substring of "KAL2",
    // so "KAL2" must come first to give 5 rather than 4.
    info.deviceType = 4;
    static const std::pair<const char *, int> types[] = {{"TIVE", 3}, {"VEL1", 1}, {"Tuma", 0}, {"KAL2", 5}, {"KAL", 4}, {"ZET", 2}};
    for (const auto &[code, type] : types) {
        if (info.text.contains(code)) {
            info.deviceType = type;
            break;
        }
    }

    bool longRange = false;
    // The third character picks the generation: '0' or '1' gives 1, '2' or '3' gives 2. Anything
    // else, including a text shorter than three characters, is read as the newer layout.
    const char c = info.text.size() > 2 ? info.text[2] : '\0';
    if (c == '0' || c == '1') {
        info.generation = 1;
    } else if (c == '2' || c == '3') {
        info.generation = 2;
    } else {
        // Newer firmware: three bytes after the text's NUL (missing ones read 0).
        std::array<std::uint8_t, 3> extra{};
        if (nul != data.end()) {
            // `after` is the index just past the NUL. Without a NUL, or with a short reply, the
            // missing extra bytes stay 0, giving deviceType 0 and generation 0.
            const auto after = static_cast<std::size_t>(nul - data.begin()) + 1;
            for (std::size_t i = 0; i < extra.size() && after + i < data.size(); ++i)
                extra[i] = data[after + i];
        }
        longRange = (extra[0] & 0x10) != 0;
        // In the newer layout the extra bytes override the type that the table search chose.
        info.deviceType = extra[1];
        info.generation = extra[2];
    }
    // Only the newer layout can set bit 0x10 of the first extra byte and get 125; generations 1
    // and 2 always get 28.
    info.maxDayOffset = longRange ? 125 : 28;
    return info;
}

int speedFromPeriod(unsigned period)
{
    // A period of 0 returns 0xFFFF instead of dividing by zero.
    if (period == 0)
        return 0xFFFF;
    return static_cast<int>(kSpeedPeriodProduct / period);
}

int periodFromSpeed(int speed)
{
    // Speeds of zero or less count as 1. The result is capped at 65535 so that it fits the two
    // bytes setClockSourceAndSpeed writes. Because of integer division,
    // speedFromPeriod(periodFromSpeed(s)) need not equal s.
    if (speed <= 0)
        speed = 1;
    return std::min(65535, static_cast<int>(kSpeedPeriodProduct / speed));
}

std::uint16_t slotAddress(int slot)
{
    // Any slot outside 0..kSlotCount-1 addresses slot 0.
    if (slot < 0 || slot >= kSlotCount)
        slot = 0;
    return static_cast<std::uint16_t>(kSlotBase + slot * kSlotSize);
}

std::array<std::uint8_t, kSlotParametersSize> encodeSlotParameters(const SlotParameters &p)
{
    // The total is masked to 16 bits. Example: copies 2, length 100, lead 10, gap 5 and trail 20
    // give 200 + 10 + 5 + 20 = 235. The length is stored with 9 added, so 100 is stored as 109.
    const unsigned total = static_cast<unsigned>(p.copies * p.length + p.lead + (p.copies - 1) * p.gap + p.trail) & 0xFFFF;
    const unsigned length = static_cast<unsigned>(p.length + 9) & 0xFFFF;
    // The layout is total, length, then lead as high-first words, then orientation, a 0 byte, gap
    // as a word and copies. Trail is not stored; it is folded into the total.
    return {hi(total), lo(total), hi(length), lo(length), hi(static_cast<unsigned>(p.lead)), lo(static_cast<unsigned>(p.lead)),
            static_cast<std::uint8_t>(p.orientation), 0, hi(static_cast<unsigned>(p.gap)), lo(static_cast<unsigned>(p.gap)),
            static_cast<std::uint8_t>(p.copies)};
}

SlotParameters decodeSlotParameters(std::span<const std::uint8_t, kSlotParametersSize> d)
{
    SlotParameters p;
    const int total = word(d[0], d[1]);
    // Trail is recovered from the total: with the example above, 235 - 10 - 200 - 5 = 20. Byte 7
    // is ignored.
    p.length = word(d[2], d[3]) - 9;
    p.lead = word(d[4], d[5]);
    p.orientation = d[6];
    p.gap = word(d[8], d[9]);
    p.copies = d[10];
    p.trail = total - p.lead - p.copies * p.length - (p.copies - 1) * p.gap;
    return p;
}

// --- PrinterCommands ---------------------------------------------------------

PrinterCommands::PrinterCommands(SerialLink &link, LinkClock *clock)
    : m_link(link)
    , m_clock(clock ? clock : &link.clock())
{
}

PrinterCommands &PrinterCommands::process()
{
    // Built on first use around the SerialLink::process() link. Every caller gets this one object,
    // and with it the same m_cache.
    static PrinterCommands commands(SerialLink::process());
    return commands;
}

int PrinterCommands::readState(int *state, int *flashBusy, int *third)
{
    // The cached flags go out as the first data byte, with 0 as the second. On failure the cache
    // is zeroed, so the next request sends zero flags.
    Frame req = Frame::request(kCmdState, {m_cache.flags, 0});
    Frame rep;
    const int rc = transact(req, rep);
    if (rc != kResultOk) {
        m_cache.state = 0;
        m_cache.flags = 0;
        return rc;
    }
    // In the newer format, data[3] serves as both state and flags and data[4] is flash busy. In
    // the older format, data[0] holds the flags: its PC-mode bit selects the state and its bit 1
    // is flash busy.
    if (rep.isNewerFormat(5)) {
        m_cache.state = rep.data[3];
        m_cache.flags = rep.data[3];
        m_cache.flashBusy = rep.data[4];
    } else {
        m_cache.flags = rep.data[0];
        m_cache.state = stateCode((rep.data[0] & kFlagPcMode) ? PrinterState::Pc : PrinterState::Printing);
        m_cache.flashBusy = (rep.data[0] >> 1) & 1;
    }
    m_cache.diagnostic1 = rep.data[1];
    m_cache.diagnostic2 = rep.data[2];
    if (state)
        *state = m_cache.state;
    if (flashBusy)
        *flashBusy = m_cache.flashBusy;
    // The third output is always 0.
    if (third)
        *third = 0;
    return kResultOk;
}

int PrinterCommands::waitIdle()
{
    // Reads the state at most kBusyPolls times and sleeps kBusyPauseMs between reads, not after
    // the last one. It returns kResultBusy when the flash is still busy on the final read. A
    // failed read is returned at once.
    for (int poll = 1;; ++poll) {
        int busy = 0;
        const int rc = readState(nullptr, &busy);
        if (rc != kResultOk)
            return rc;
        if (busy == 0)
            return kResultOk;
        if (poll >= kBusyPolls)
            return kResultBusy;
        m_clock->sleepMs(kBusyPauseMs);
    }
}

int PrinterCommands::setState(PrinterState state)
{
    // Any nonzero result from waitIdle is returned without sending anything.
    if (const int rc = waitIdle())
        return rc;
    // The PC-mode bit is changed only in the cached flags, which go out together with the state
    // code. The reply's flags then replace the cache.
    if (state == PrinterState::Pc)
        m_cache.flags |= kFlagPcMode;
    else
        m_cache.flags &= static_cast<std::uint8_t>(~kFlagPcMode);
    Frame req = Frame::request(kCmdState, {m_cache.flags, static_cast<std::uint8_t>(stateCode(state))});
    Frame rep;
    const int rc = transact(req, rep);
    if (rc != kResultOk)
        return rc;
    m_cache.flags = rep.isNewerFormat(5) ? rep.data[3] : rep.data[0];
    return kResultOk;
}

int PrinterCommands::readStatusDiagnostics(int *flashBusy, int *diagnostic1, int *diagnostic2)
{
    // Refreshes m_cache; the outputs are then copied from it.
    const int rc = readState();
    if (rc != kResultOk)
        return rc;
    if (flashBusy)
        *flashBusy = m_cache.flashBusy;
    if (diagnostic1)
        *diagnostic1 = m_cache.diagnostic1;
    if (diagnostic2)
        *diagnostic2 = m_cache.diagnostic2;
    return kResultOk;
}

int PrinterCommands::startInstallation()
{
    if (const int rc = waitIdle())
        return rc;
    Frame req = Frame::request(kCmdStartInstallation, {kStartInstallationData});
    Frame rep;
    const int rc = transact(req, rep);
    // The controller restarts into its installer and forgets its flags.
    m_cache.flags = 0;
    // The flags are cleared whatever transact returned.
    return rc;
}

int PrinterCommands::readVersion(QByteArray *text, int *supplyVoltage, int *second)
{
    Frame req = Frame::request(kCmdVersion);
    Frame rep;
    const int rc = transact(req, rep);
    if (rc != kResultOk)
        return rc;
    const QByteArray t = replyText(rep);
    // An unrecognised text still gives kResultOk, with zero numbers.
    const VersionNumbers v = decodeVersionText(t);
    if (text)
        *text = t;
    if (supplyVoltage)
        *supplyVoltage = v.supplyVoltage;
    if (second)
        *second = v.second;
    return kResultOk;
}

int PrinterCommands::readDeviceName(DeviceInfo *info)
{
    Frame req = Frame::request(kCmdDeviceName);
    Frame rep;
    const int rc = transact(req, rep);
    if (rc != kResultOk)
        return rc;
    if (info)
        *info = decodeDeviceName(std::span<const std::uint8_t>(rep.data.data(), std::min<std::size_t>(rep.length, kMaxData)));
    return kResultOk;
}

int PrinterCommands::readInto(std::uint16_t address, int count, std::uint8_t *out, bool exchanged)
{
    if (count < 0 || count > kMaxData)
        return kMaxData;
    // Every memory read waits for the flash to be idle first. The request gives the address low
    // byte first, then the count.
    if (const int rc = waitIdle())
        return rc;
    Frame req = Frame::request(kCmdReadMemory, {lo(address), hi(address), static_cast<std::uint8_t>(count)});
    Frame rep;
    const int rc = transact(req, rep);
    if (rc != kResultOk)
        return rc;
    // A reply with fewer data bytes than asked for is a failed read: the
    // missing bytes are never made up.
    if (rep.length < count)
        return kResultFailed;
    // A null `out` copies nothing, but the reply's length is still checked. With `exchanged`, each
    // byte passes through installerExchange.
    for (int i = 0; i < count && out; ++i) {
        const std::uint8_t b = rep.data[static_cast<std::size_t>(i)];
        out[i] = exchanged ? installerExchange(b) : b;
    }
    return kResultOk;
}

int PrinterCommands::writeFrom(std::uint16_t address, std::span<const std::uint8_t> bytes, bool exchanged)
{
    if (bytes.size() > static_cast<std::size_t>(kMaxWriteData))
        return kMaxWriteData;
    if (const int rc = waitIdle())
        return rc;
    // The address goes low byte first, and the data bytes follow it, each exchanged when asked.
    Frame req = Frame::request(kCmdWriteMemory, {lo(address), hi(address)});
    for (std::uint8_t b : bytes)
        req.append(exchanged ? installerExchange(b) : b);
    Frame rep;
    return transact(req, rep);
}

int PrinterCommands::readMemory(std::uint16_t address, int count, QByteArray *out)
{
    std::array<std::uint8_t, kMaxData> buf{};
    const int rc = readInto(address, count, buf.data(), false);
    // Exactly `count` bytes of the buffer are copied out, and only on success.
    if (rc == kResultOk && out)
        *out = QByteArray(reinterpret_cast<const char *>(buf.data()), count);
    return rc;
}

int PrinterCommands::writeMemory(std::uint16_t address, std::span<const std::uint8_t> bytes)
{
    return writeFrom(address, bytes, false);
}

int PrinterCommands::readMemoryExchanged(std::uint16_t address, int count, QByteArray *out)
{
    std::array<std::uint8_t, kMaxData> buf{};
    const int rc = readInto(address, count, buf.data(), true);
    if (rc == kResultOk && out)
        *out = QByteArray(reinterpret_cast<const char *>(buf.data()), count);
    return rc;
}

int PrinterCommands::writeMemoryExchanged(std::uint16_t address, std::span<const std::uint8_t> bytes)
{
    return writeFrom(address, bytes, true);
}

int PrinterCommands::memoryOperation(std::uint16_t address, std::uint8_t value, std::uint8_t operation)
{
    if (const int rc = waitIdle())
        return rc;
    Frame req = Frame::request(kCmdMemoryOperation, {lo(address), hi(address), value, operation});
    Frame rep;
    return transact(req, rep);
}

int PrinterCommands::formatMemory()
{
    // Formatting passes kFormatConfirmation as the value at address 0, together with the format
    // operation.
    return memoryOperation(0, kFormatConfirmation, kMemOpFormat);
}

int PrinterCommands::writeMemoryByte(std::uint16_t address, std::uint8_t value)
{
    return memoryOperation(address, value, kMemOpWriteByte);
}

int PrinterCommands::readInputs(std::array<std::uint8_t, 4> *inputs)
{
    Frame req = Frame::request(kCmdInputs);
    Frame rep;
    const int rc = transact(req, rep);
    if (rc != kResultOk)
        return rc;
    std::array<std::uint8_t, 4> in{};
    // The newer format gives four input bytes in data[1..4]. The older one packs them into
    // data[0]: bits 7..4 become bits 0..3 of input 0, and bits 3..0 become bits 2..5 of input 3;
    // inputs 1 and 2 stay 0. Example: 0x81 gives input 0 = 1 and input 3 = 0x20.
    if (rep.isNewerFormat(5)) {
        in = {rep.data[1], rep.data[2], rep.data[3], rep.data[4]};
    } else {
        const std::uint8_t d = rep.data[0];
        static constexpr std::uint8_t in0[] = {1, 2, 4, 8};       // bits 7, 6, 5, 4
        static constexpr std::uint8_t in3[] = {4, 8, 0x10, 0x20}; // bits 3, 2, 1, 0
        for (int i = 0; i < 4; ++i) {
            if (d & (0x80 >> i))
                in[0] |= in0[i];
            if (d & (0x08 >> i))
                in[3] |= in3[i];
        }
    }
    if (inputs)
        *inputs = in;
    return kResultOk;
}

int PrinterCommands::readActualSpeed(int *speed)
{
    Frame req = Frame::request(kCmdActualSpeed);
    Frame rep;
    const int rc = transact(req, rep);
    if (rc != kResultOk)
        return rc;
    // This reply puts its low byte first, unlike the memory words. The newer format sends the
    // speed itself. The older one sends a period, converted as in speedFromPeriod except that 0
    // gives 0.
    const unsigned v = rep.data[0] + 256u * rep.data[1];
    const int s = rep.isNewerFormat(2) ? static_cast<int>(v) : (v == 0 ? 0 : static_cast<int>(kSpeedPeriodProduct / v));
    if (speed)
        *speed = s;
    return kResultOk;
}

int PrinterCommands::readPrintQuality(int *qualityCode, int *panelCode)
{
    Frame req = Frame::request(kCmdPrintQuality);
    Frame rep;
    int rc = transact(req, rep);
    if (rc != kResultOk)
        return rc;
    int quality = rep.data[0];
    if (!rep.isNewerFormat(1)) {
        // Older quality codes 0..5 are remapped through the table (3 gives 6, 4 gives 1), and
        // codes of 6 or more give 0.
        static constexpr int older[] = {0, 1, 2, 6, 1, 3};
        quality = quality < 6 ? older[quality] : 0;
    }
    // The outputs are written only when both requests succeed.
    Frame req2 = Frame::request(kCmdPanelCode);
    Frame rep2;
    rc = transact(req2, rep2);
    if (rc != kResultOk)
        return rc;
    if (qualityCode)
        *qualityCode = quality;
    if (panelCode)
        *panelCode = rep2.data[0];
    return kResultOk;
}

int PrinterCommands::readClock(PrinterClock *clock)
{
    Frame req = Frame::request(kCmdClockTime);
    Frame rep;
    int rc = transact(req, rep);
    if (rc != kResultOk)
        return rc;
    Frame req2 = Frame::request(kCmdClockDate);
    Frame rep2;
    rc = transact(req2, rep2);
    if (rc != kResultOk)
        return rc;
    if (clock) {
        // The time comes from the first reply and the date from the second. The year byte n means
        // 2000 + n.
        clock->hour = rep.data[0];
        clock->minute = rep.data[1];
        clock->second = rep.data[2];
        clock->year = 2000 + rep2.data[0];
        clock->month = rep2.data[1];
        clock->weekday = rep2.data[2];
        clock->day = rep2.data[3];
    }
    return kResultOk;
}

int PrinterCommands::setTime(int hour, int minute, int second)
{
    Frame req = Frame::request(kCmdSetTime, {static_cast<std::uint8_t>(hour), static_cast<std::uint8_t>(minute),
                                             static_cast<std::uint8_t>(second)});
    Frame rep;
    return transact(req, rep);
}

int PrinterCommands::setDate(int year, int month, int weekday, int day)
{
    // The year is stored as an offset from 2000, truncated to a byte, in the order readClock reads
    // it back.
    Frame req = Frame::request(kCmdSetDate, {static_cast<std::uint8_t>(year - 2000), static_cast<std::uint8_t>(month),
                                             static_cast<std::uint8_t>(weekday), static_cast<std::uint8_t>(day)});
    Frame rep;
    return transact(req, rep);
}

// --- Fixed-address settings ----------------------------------------------------

int PrinterCommands::readWord(std::uint16_t address, std::uint16_t *value)
{
    std::array<std::uint8_t, 2> d{};
    const int rc = readInto(address, 2, d.data(), false);
    // High byte first, matching writeWord.
    if (rc == kResultOk && value)
        *value = static_cast<std::uint16_t>(word(d[0], d[1]));
    return rc;
}

int PrinterCommands::writeWord(std::uint16_t address, std::uint16_t value)
{
    const std::array<std::uint8_t, 2> d{hi(value), lo(value)};
    return writeFrom(address, d, false);
}

int PrinterCommands::readPrintDirection(int *direction)
{
    std::uint8_t d = 0;
    const int rc = readInto(kAddrPrintDirection, 1, &d, false);
    if (rc == kResultOk && direction)
        *direction = d;
    return rc;
}

int PrinterCommands::setPrintDirection(int direction)
{
    const std::uint8_t d = static_cast<std::uint8_t>(direction);
    return writeFrom(kAddrPrintDirection, {&d, 1}, false);
}

int PrinterCommands::readSpeedSetting(int *clockSource, int *speed)
{
    std::array<std::uint8_t, 5> d{};
    const int rc = readInto(kAddrSpeedSetting, 5, d.data(), false);
    if (rc != kResultOk)
        return rc;
    int s;
    // Older firmware leaves 0xFF 0xFF in bytes 3..4. The speed is then derived from the period
    // word in bytes 1..2, with 0xFFFF, meaning unset, replaced by 420.
    if (d[3] == 0xFF && d[4] == 0xFF) {
        // Older firmware keeps only the clock period.
        unsigned period = static_cast<unsigned>(word(d[1], d[2]));
        if (period == 0xFFFF)
            period = 420;
        s = speedFromPeriod(period);
    } else {
        s = word(d[3], d[4]);
    }
    if (clockSource)
        *clockSource = d[0];
    if (speed)
        *speed = s;
    return kResultOk;
}

int PrinterCommands::setClockSourceAndSpeed(int clockSource, int speed)
{
    // Both the period and the speed are written, so firmware of either kind finds its value.
    if (speed == 0)
        speed = 1;
    const unsigned period = static_cast<unsigned>(periodFromSpeed(speed));
    const unsigned s = static_cast<unsigned>(speed);
    const std::array<std::uint8_t, 5> d{static_cast<std::uint8_t>(clockSource), hi(period), lo(period), hi(s), lo(s)};
    return writeFrom(kAddrSpeedSetting, d, false);
}

int PrinterCommands::readInfeedSetting(int *mode, int *filterStrength)
{
    std::array<std::uint8_t, 4> d{};
    const int rc = readInto(kAddrInfeed, 4, d.data(), false);
    if (rc != kResultOk)
        return rc;
    if (mode)
        *mode = d[0];
    // The strength is 0 when byte 1 is 0xFF; otherwise it is byte 3.
    if (filterStrength)
        *filterStrength = d[1] == 0xFF ? 0 : d[3];
    return kResultOk;
}

int PrinterCommands::setInfeedDetection(int mode)
{
    const std::uint8_t d = static_cast<std::uint8_t>(mode);
    return writeFrom(kAddrInfeed, {&d, 1}, false);
}

int PrinterCommands::setInfeedFilter(int strength)
{
    const std::uint8_t d = static_cast<std::uint8_t>(strength);
    // The filter has its own address; setInfeedDetection writes only the mode byte.
    return writeFrom(kAddrInfeedFilter, {&d, 1}, false);
}

int PrinterCommands::readBeltDelay(int *delayMs)
{
    std::uint16_t v = 0;
    const int rc = readWord(kAddrBeltDelay, &v);
    if (rc == kResultOk && delayMs)
        *delayMs = v;
    return rc;
}

int PrinterCommands::setBeltDelay(int delayMs)
{
    // The delay is truncated to 16 bits.
    return writeWord(kAddrBeltDelay, static_cast<std::uint16_t>(delayMs));
}

int PrinterCommands::writeFirmwareChecksum(std::uint16_t checksum)
{
    return writeWord(kAddrFirmwareChecksum, checksum);
}

// --- Slots ---------------------------------------------------------------------

int PrinterCommands::readParameterChecksum(int slot, std::uint16_t *checksum)
{
    // Each slot field sits at slotAddress(slot) plus a fixed offset, so an out-of-range slot reads
    // and writes slot 0's fields.
    return readWord(static_cast<std::uint16_t>(slotAddress(slot) + kSlotParamChecksum), checksum);
}

int PrinterCommands::writeParameterChecksum(int slot, std::uint16_t checksum)
{
    return writeWord(static_cast<std::uint16_t>(slotAddress(slot) + kSlotParamChecksum), checksum);
}

int PrinterCommands::readParameters(int slot, SlotParameters *params)
{
    std::array<std::uint8_t, kSlotParametersSize> d{};
    const int rc = readInto(static_cast<std::uint16_t>(slotAddress(slot) + kSlotParameters), kSlotParametersSize, d.data(), false);
    if (rc == kResultOk && params)
        *params = decodeSlotParameters(d);
    return rc;
}

int PrinterCommands::writeParameters(int slot, const SlotParameters &params)
{
    const auto d = encodeSlotParameters(params);
    return writeFrom(static_cast<std::uint16_t>(slotAddress(slot) + kSlotParameters), d, false);
}

int PrinterCommands::readDateSettings(int slot, SlotDateSettings *settings)
{
    std::array<std::uint8_t, kSlotDateSettingsSize> d{};
    const int rc = readInto(static_cast<std::uint16_t>(slotAddress(slot) + kSlotDateSettings), kSlotDateSettingsSize, d.data(), false);
    if (rc != kResultOk)
        return rc;
    if (settings) {
        settings->format = d[0];
        settings->changeMode = d[1];
        // The day offset is a signed byte: 0xFF reads as -1. Bytes 3..9 hold the seven-byte nozzle
        // mask, and bytes 10..11 the column address, high byte first.
        settings->dayOffset = static_cast<std::int8_t>(d[2]);
        std::copy(d.begin() + 3, d.begin() + 10, settings->nozzleMask.begin());
        settings->columnAddress = static_cast<std::uint16_t>(word(d[10], d[11]));
    }
    return kResultOk;
}

int PrinterCommands::writeDateSettings(int slot, const SlotDateSettings &s)
{
    std::array<std::uint8_t, kSlotDateSettingsSize> d{};
    d[0] = s.format;
    d[1] = s.changeMode;
    d[2] = static_cast<std::uint8_t>(s.dayOffset);
    std::copy(s.nozzleMask.begin(), s.nozzleMask.end(), d.begin() + 3);
    d[10] = hi(s.columnAddress);
    d[11] = lo(s.columnAddress);
    return writeFrom(static_cast<std::uint16_t>(slotAddress(slot) + kSlotDateSettings), d, false);
}

int PrinterCommands::readRasterChecksum(int slot, std::uint16_t *checksum)
{
    return readWord(static_cast<std::uint16_t>(slotAddress(slot) + kSlotRasterChecksum), checksum);
}

int PrinterCommands::writeRasterChecksum(int slot, std::uint16_t checksum)
{
    return writeWord(static_cast<std::uint16_t>(slotAddress(slot) + kSlotRasterChecksum), checksum);
}

int PrinterCommands::readRasterBytes(int slot, int offset, QByteArray *bytes)
{
    // Always reads kMaxData bytes starting `offset` bytes into the slot's raster; callers step the
    // offset to read more.
    return readMemory(static_cast<std::uint16_t>(slotAddress(slot) + kSlotRaster + offset), kMaxData, bytes);
}

int PrinterCommands::writeGlyphAddress(int slot, int glyph, std::uint16_t address)
{
    // Each glyph address takes two bytes, so glyph 3 is written at kSlotGlyphAddresses + 6.
    return writeWord(static_cast<std::uint16_t>(slotAddress(slot) + kSlotGlyphAddresses + 2 * glyph), address);
}

int PrinterCommands::readDigitStripChecksum(int slot, std::uint16_t *checksum)
{
    return readWord(static_cast<std::uint16_t>(slotAddress(slot) + kSlotDigitChecksum), checksum);
}

int PrinterCommands::writeDigitStripChecksum(int slot, std::uint16_t checksum)
{
    return writeWord(static_cast<std::uint16_t>(slotAddress(slot) + kSlotDigitChecksum), checksum);
}

} // namespace tamrix::link
