/*
 * Emulates the printer's side of the serial protocol. feed() splits incoming bytes into frames,
 * and handleFrame() screens each one for silence, addressing and logging. handle() applies the
 * command to a byte memory addressed modulo 0x10000, the clock offset and the state machine.
 * handleFrame() then encodes the reply and applies the configured wrong-echo, checksum, garbage,
 * drop and delay settings. Time-driven changes are not scheduled; advance() applies them lazily
 * whenever a request or status query arrives, and m_identity.newFirmware selects older or newer
 * reply formats.
 */
#include "printersimulator.h"

#include "base/crc16.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QStringList>
#include <cmath>

namespace tamrix::sim {

using link::PrinterState;
using link::stateCode;

namespace {

// Speed and clock period of older firmware: speed × period = 5 000 000 / 59.
constexpr double kSpeedPeriodProduct = 84745.7627118644;

QString hex(const QByteArray &bytes)
{
    // Space-separated lowercase hex, used only for trace lines.
    return QString::fromLatin1(bytes.toHex(' '));
}

std::uint8_t u8(const QByteArray &data, int i)
{
    // Reads byte i as unsigned, so values above 0x7F do not sign-extend when shifted or compared.
    return static_cast<std::uint8_t>(data[i]);
}

// Quality codes of newer firmware as the older firmware reported them
// (the older codes 0, 1, 2, 3, 5 stand for 0, 1, 2, 6, 3).
std::uint8_t oldQualityCode(int code)
{
    switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 6: return 3;
    case 3: return 5;
    default: return 0;
    }
}

// Input bits as the older firmware packed them into one byte: input 0's
// values 1, 2, 4, 8 in bits 7..4, input 3's values 4, 8, 0x10, 0x20 in bits 3..0.
std::uint8_t oldInputsByte(const std::array<std::uint8_t, 4> &in)
{
    // Example: in[0] = 0x05 and in[3] = 0x14 set bits 7, 5, 3 and 1, giving 0xAA; all other input
    // bits are dropped.
    std::uint8_t b = 0;
    if (in[0] & 0x01)
        b |= 0x80;
    if (in[0] & 0x02)
        b |= 0x40;
    if (in[0] & 0x04)
        b |= 0x20;
    if (in[0] & 0x08)
        b |= 0x10;
    if (in[3] & 0x04)
        b |= 0x08;
    if (in[3] & 0x08)
        b |= 0x04;
    if (in[3] & 0x10)
        b |= 0x02;
    if (in[3] & 0x20)
        b |= 0x01;
    return b;
}

int slotOf(int address)
{
    // Returns -1 outside the slot area, otherwise the slot index; for example, kFirstSlot +
    // kSlotSize + 3 lies in slot 1.
    if (address < kFirstSlot || address >= kFirstSlot + kSlotCount * kSlotSize)
        return -1;
    return (address - kFirstSlot) / kSlotSize;
}

// Weekday as the printer counts it: 1 = Sunday ... 7 = Saturday.
int printerWeekday(const QDate &d)
{
    // Qt counts Monday = 1 ... Sunday = 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday gives 6 % 7
    // + 1 = 7.
    return d.dayOfWeek() % 7 + 1;
}

} // namespace

QByteArray formattedMemory()
{
    // Erased flash reads as 0xFF, so a blank image is all 0xFF bytes.
    return QByteArray(kMemorySize, char(0xFF));
}

QByteArray exchangeBytes(QByteArray bytes, std::uint8_t a, std::uint8_t b)
{
    // Swaps every occurrence of a with b and vice versa in one pass. Taking bytes by value leaves
    // the caller's array untouched, and with a == b nothing changes.
    for (char &c : bytes) {
        const auto v = static_cast<std::uint8_t>(c);
        if (v == a)
            c = char(b);
        else if (v == b)
            c = char(a);
    }
    return bytes;
}

PrinterSimulator::PrinterSimulator()
    : PrinterSimulator(Profile{}, Settings{})
{
}

PrinterSimulator::PrinterSimulator(const Profile &profile, const Settings &settings)
    : m_settings(settings)
{
    // The timer lives in a shared_ptr captured by the lambda, so every copy of m_monotonic reads
    // the same start point.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_monotonic = [timer] { return timer->elapsed(); };
    m_wall = [] { return QDateTime::currentDateTime(); };
    // Memory starts erased, matching formattedMemory().
    m_mem.fill(0xFF);
    setProfileLocked(profile);
    // The boot time is taken once the clocks exist, so advance() measures startupMs from
    // construction.
    m_bootMs = nowMs();
}

void PrinterSimulator::setClocks(MonotonicClock monotonic, WallClock wall)
{
    std::lock_guard lock(m_mutex);
    // A null function leaves the current clock in place, so either clock can be replaced alone.
    if (monotonic)
        m_monotonic = std::move(monotonic);
    if (wall)
        m_wall = std::move(wall);
    // The boot time is re-read from the possibly new monotonic clock, because readings from two
    // different clocks cannot be compared.
    m_bootMs = nowMs();
}

qint64 PrinterSimulator::nowMs() const
{
    return m_monotonic();
}

void PrinterSimulator::advance(qint64 now)
{
    // Due transitions are applied in order: end of installation (which restarts into StartingUp),
    // end of startup, end of a date update. An installation ending here therefore begins its own
    // startup period from its finish time.
    if (m_installEndMs >= 0 && now >= m_installEndMs)
        finishInstallation();
    // m_booting separates a real boot from StartingUp set through setState(); the latter stays
    // until changed.
    if (m_state == stateCode(PrinterState::StartingUp) && m_booting && now - m_bootMs >= m_settings.startupMs) {
        m_state = stateCode(PrinterState::Stop);
        m_booting = false;
    }
    if (m_state == stateCode(PrinterState::DateUpdate) && m_dateUpdateEndMs >= 0 && now >= m_dateUpdateEndMs) {
        // Returns to the state that was active when startDateUpdate() first entered DateUpdate.
        m_state = m_stateBeforeDateUpdate;
        m_dateUpdateEndMs = -1;
    }
}

void PrinterSimulator::finishInstallation()
{
    const qint64 now = nowMs();
    m_installEndMs = -1;
    // The application region is run through the configured byte exchange before checksumming. Both
    // the CRC and any identity read from the image therefore see the exchanged bytes.
    QByteArray image(reinterpret_cast<const char *>(m_mem.data()) + kAddrApplication, kApplicationSize);
    image = exchangeBytes(image, m_settings.exchangeA, m_settings.exchangeB);
    // The stored checksum is big-endian, with the high byte at kAddrFirmwareChecksum.
    const std::uint16_t stored = static_cast<std::uint16_t>((m_mem[kAddrFirmwareChecksum] << 8)
                                                            | m_mem[kAddrFirmwareChecksum + 1]);
    const std::uint16_t crc = crc16(image);
    // Checks run in order: the refuse switch, then that both loader regions were written since the
    // last format, then the checksum. Only the last branch succeeds.
    if (m_faults.installRefuse) {
        ++m_stats.installsFailed;
        m_lastInstall = QStringLiteral("refused: installations are switched off (install-refuse)");
    } else if (!m_bootLoaderWritten || !m_loaderWritten) {
        ++m_stats.installsFailed;
        m_lastInstall = QStringLiteral("refused: loader region 0x%1 never written since the last format")
                            .arg(m_bootLoaderWritten ? QStringLiteral("B000") : QStringLiteral("0000"));
    } else if (crc == stored) {
        // If no identity can be read from the image, the previous one is kept, yet the install
        // still counts as successful.
        if (auto id = identityFromImage(image, m_identity))
            m_identity = *id;
        m_lastInstall = QStringLiteral("installed %1 %2 (checksum 0x%3)")
                            .arg(QString::fromLatin1(m_identity.versionText),
                                 QString::fromLatin1(m_identity.deviceName))
                            .arg(crc, 4, 16, QLatin1Char('0'));
    } else {
        ++m_stats.installsFailed;
        m_lastInstall = QStringLiteral("refused: checksum 0x%1 stored, image gives 0x%2")
                            .arg(stored, 4, 16, QLatin1Char('0'))
                            .arg(crc, 4, 16, QLatin1Char('0'));
    }
    // The controller restarts either way.
    m_state = stateCode(PrinterState::StartingUp);
    m_booting = true;
    m_bootMs = now;
    // Restarting drops any pending Pc switch and any date update, so after StartingUp ends the
    // unit sits in Stop until Pc is requested again.
    m_pendingState = 0;
    m_dateUpdateEndMs = -1;
}

bool PrinterSimulator::busyAt(qint64 now) const
{
    // stayBusy forces busy regardless of time. Otherwise busy lasts until m_busyUntilMs, which is
    // set by writes and formats.
    return m_faults.stayBusy || now < m_busyUntilMs;
}

std::vector<Response> PrinterSimulator::feed(const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    // Bytes are stamped with the monotonic time. Complete frames are handled in arrival order, and
    // all their responses are returned together, possibly none.
    m_reader.push(bytes, nowMs());
    std::vector<Response> out;
    while (auto frame = m_reader.next()) {
        auto r = handleFrame(*frame);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

std::vector<Response> PrinterSimulator::handleFrame(const Frame &frame)
{
    // When called from feed() the mutex is already held, so it is entered a second time on that
    // path; direct callers take it here.
    std::lock_guard lock(m_mutex);
    const qint64 now = nowMs();
    // Due transitions are applied before the frame is judged, so an installation or startup that
    // ended meanwhile is already visible to this request.
    advance(now);
    if (m_trace)
        m_trace(QStringLiteral("<- %1").arg(hex(encodeFrame(frame.control, frame.command, frame.data))));
    // The countdown ticks on every frame, addressed or not. With afterRequests = 2, the first two
    // frames pass and the third starts silence at its own arrival, making it the first one
    // ignored. max() keeps a longer silence, such as an installation's, in place.
    if (m_silenceCountdown >= 0 && m_silenceCountdown-- == 0)
        m_silentUntilMs = std::max(m_silentUntilMs, now + m_silenceArmedMs);
    if (now < m_silentUntilMs) {
        ++m_stats.ignoredSilent;
        return {};
    }
    // Both bits must be set; a frame missing either is dropped without statistics or a log entry.
    if ((frame.control & (kFromPc | kAddress)) != (kFromPc | kAddress))
        return {}; // not addressed to this unit, or a printer's frame
    ++m_stats.requests[frame.command];
    // When the log reaches kRequestLogLimit, the oldest tenth is erased in one step rather than
    // one entry per request.
    if (m_log.size() >= static_cast<std::size_t>(kRequestLogLimit))
        m_log.erase(m_log.begin(), m_log.begin() + kRequestLogLimit / 10);
    m_log.push_back(LoggedRequest{frame.command, frame.data, m_state, true});
    const std::size_t logIndex = m_log.size() - 1;
    // handle() sets m_lastRefused only through writeRefused(). Clearing it first makes commands
    // that never ask report applied = true.
    m_lastRefused = false;
    const std::optional<Reply> reply = handle(frame, now);
    m_log[logIndex].applied = !m_lastRefused;
    if (!reply)
        return {};

    ++m_replyCount;
    // m_replyCount counts every reply, dropped ones included, so with every = 3 the third, sixth
    // and ninth replies are hit. Several settings can hit the same reply, and a value of 0 or
    // below disables that setting.
    auto hit = [this](int every) { return every > 0 && m_replyCount % static_cast<quint64>(every) == 0; };
    std::uint8_t echo = frame.command;
    if (hit(m_faults.wrongEchoEvery)) {
        // The echoed command byte becomes command + 1, with 0xFF wrapping to 0x00.
        echo = static_cast<std::uint8_t>(echo + 1);
        ++m_stats.wrongEchoes;
    }
    QByteArray bytes = encodeFrame(reply->control, echo, reply->data);
    if (hit(m_faults.corruptCrcEvery)) {
        // XOR with 0x5A changes the byte third from the end of the already encoded frame, so
        // nothing recomputes it afterwards.
        bytes[bytes.size() - 3] = char(bytes[bytes.size() - 3] ^ 0x5A);
        ++m_stats.corrupted;
    }
    if (hit(m_faults.garbageEvery) && !m_faults.garbage.isEmpty()) {
        // Garbage goes in front of the encoded frame, so the host has to skip it to reach the real
        // reply.
        bytes.prepend(m_faults.garbage);
        ++m_stats.garbageSent;
    }
    // Dropping is checked last, so a dropped reply has still counted towards the echo, checksum
    // and garbage statistics.
    if (hit(m_faults.dropEvery)) {
        ++m_stats.dropped;
        if (m_trace)
            m_trace(QStringLiteral("-> (reply dropped)"));
        return {};
    }
    if (m_faults.delayMs > 0)
        ++m_stats.delayed;
    ++m_stats.repliesSent;
    if (m_trace)
        m_trace(QStringLiteral("-> %1").arg(hex(bytes)));
    // The delay travels with the bytes to the caller; nothing waits here.
    return {Response{bytes, m_faults.delayMs}};
}

PrinterSimulator::Reply PrinterSimulator::explicitReply(QByteArray data) const
{
    return Reply{replyControl(LengthMode::Explicit), std::move(data)};
}

PrinterSimulator::Reply PrinterSimulator::emptyReply() const
{
    // Newer firmware answers with an explicit zero length, older firmware with no length field.
    return m_identity.newFirmware ? explicitReply({}) : Reply{replyControl(LengthMode::None), {}};
}

PrinterSimulator::Reply PrinterSimulator::stateReply(qint64 now) const
{
    const bool busy = busyAt(now);
    const auto state = static_cast<std::uint8_t>(m_state);
    // Flag bits: kFlagPcMode while in Pc state, 0x02 while flash is busy.
    const std::uint8_t flags = static_cast<std::uint8_t>((m_state == stateCode(PrinterState::Pc) ? link::kFlagPcMode : 0) | (busy ? 0x02 : 0));
    QByteArray d;
    d.append(char(flags));
    d.append(char(m_sfcf));
    d.append(char(m_sfst));
    d.append(char(state));
    // Newer firmware appends a separate busy byte and uses an explicit length; older firmware
    // sends the four bytes in fixed-length form.
    if (m_identity.newFirmware) {
        d.append(char(busy ? 1 : 0));
        return explicitReply(d);
    }
    return Reply{replyControl(LengthMode::Four), d};
}

void PrinterSimulator::noteWrite(int address, int count, qint64 now)
{
    // Counting happens before any refusal check, so refused writes also appear in the statistics.
    ++m_stats.writeRequests;
    if (busyAt(now))
        ++m_stats.writesWhileBusy;
    if (m_state != stateCode(PrinterState::Pc))
        ++m_stats.writesOutsidePc;
    // The request count goes only to the slot of the first address, while byte counts go to the
    // slot of each byte. A write across a slot boundary therefore adds bytes to two slots but a
    // request to one.
    const int first = slotOf(address & 0xFFFF);
    if (first >= 0)
        ++m_stats.slotWriteRequests[static_cast<std::size_t>(first)];
    for (int i = 0; i < count; ++i) {
        const int s = slotOf((address + i) & 0xFFFF);
        if (s >= 0)
            ++m_stats.slotBytesWritten[static_cast<std::size_t>(s)];
        else
            ++m_stats.otherBytesWritten;
    }
    // Every write attempt, refused or not, sets busy to end flashBusyMs from now; this replaces an
    // earlier end rather than adding to it.
    m_busyUntilMs = now + m_settings.flashBusyMs;
}

void PrinterSimulator::writeLocked(int address, const QByteArray &bytes)
{
    for (int i = 0; i < bytes.size(); ++i) {
        // Addresses wrap at 0x10000, so a write starting at 0xFFFF continues at 0x0000.
        const int a = (address + i) & 0xFFFF;
        m_mem[static_cast<std::size_t>(a)] = static_cast<std::uint8_t>(bytes[i]);
        // These flags record any byte written into each loader region. finishInstallation() needs
        // both set, and formatting clears them.
        if (a >= kAddrBootLoader && a < kAddrBootLoader + kBootLoaderSize)
            m_bootLoaderWritten = true;
        if (a >= kAddrLoader && a < kAddrLoader + kLoaderSize)
            m_loaderWritten = true;
    }
    // The revision grows by one per call, not per byte, which lets memoryRevision() show that
    // memory changed.
    ++m_revision;
}

std::optional<PrinterSimulator::Reply> PrinterSimulator::handle(const Frame &frame, qint64 now)
{
    const QByteArray &d = frame.data;
    // Malformed requests, like unknown commands, get no reply at all, only a counter.
    auto malformed = [this]() -> std::optional<Reply> {
        ++m_stats.malformed;
        return std::nullopt;
    };
    switch (frame.command) {
    case CmdStartInstallation: {
        if (d.size() != 1 || u8(d, 0) != 0x80)
            return malformed();
        ++m_stats.installs;
        // The install completes lazily in advance(). Until then every frame is ignored, because
        // silence is extended to the install end.
        m_installEndMs = now + std::max(0, m_settings.installMs);
        m_silentUntilMs = std::max(m_silentUntilMs, m_installEndMs);
        m_lastInstall = QStringLiteral("installing");
        return emptyReply();
    }
    case CmdState: {
        if (d.size() != 2)
            return malformed();
        m_hostFlags = u8(d, 0);
        const int requested = u8(d, 1);
        // Requested state 0 is a poll: it reports the state and counts down a delayed Pc switch.
        // Example with pcDelayPolls = 2: the set request and the first two polls still report the
        // old state, and the third poll applies Pc and reports it.
        if (requested == 0) {
            if (m_pendingState != 0) {
                if (m_pendingPolls > 0) {
                    --m_pendingPolls;
                } else {
                    m_state = m_pendingState;
                    m_pendingState = 0;
                }
            }
            return stateReply(now);
        }
        ++m_stats.stateSets;
        // A change is accepted only when both the current and the requested state lie in Stop..Pc.
        // Any other request is ignored but still answered with the current state.
        const bool fromOk = m_state >= stateCode(PrinterState::Stop) && m_state <= stateCode(PrinterState::Pc);
        const bool toOk = requested >= stateCode(PrinterState::Stop) && requested <= stateCode(PrinterState::Pc);
        if (fromOk && toOk) {
            // Entering Pc from another state is delayed when pcDelayPolls > 0. Any other accepted
            // change, including leaving Pc, applies at once and cancels a pending switch.
            if (requested == stateCode(PrinterState::Pc) && m_state != stateCode(PrinterState::Pc) && m_settings.pcDelayPolls > 0) {
                m_pendingState = stateCode(PrinterState::Pc);
                m_pendingPolls = m_settings.pcDelayPolls;
            } else {
                m_state = requested;
                m_pendingState = 0;
            }
        }
        return stateReply(now);
    }
    case CmdVersion: {
        if (!d.isEmpty())
            return malformed();
        // The version text is sent with a terminating zero byte.
        return explicitReply(m_identity.versionText + QByteArray(1, '\0'));
    }
    case CmdDeviceName: {
        if (!d.isEmpty())
            return malformed();
        return explicitReply(m_identity.deviceNameReply());
    }
    case CmdReadMemory: {
        if (d.size() != 3)
            return malformed();
        const int count = u8(d, 2);
        // The three data bytes are address low, address high and count. A count of 0 or above
        // kMaxData is rejected.
        if (count < 1 || count > kMaxData)
            return malformed();
        const int address = u8(d, 0) | (u8(d, 1) << 8);
        QByteArray bytes = readMemory(address, count);
        // A worn cell: its reads come back with every bit turned.
        if (m_faults.badCell >= 0) {
            // The 16-bit wrap makes this one test. Reading from 0x1000 with count 8 gives offset 5
            // for badCell 0x1005, which is inverted; reading from 0x1006 gives 0xFFFF, which is
            // left alone.
            const int offset = (m_faults.badCell - address) & 0xFFFF;
            if (offset < count)
                bytes[offset] = char(~static_cast<unsigned char>(bytes[offset]));
        }
        return explicitReply(bytes);
    }
    case CmdWriteMemory: {
        // Two address bytes (low first) followed by 1 to 21 data bytes.
        if (d.size() < 3 || d.size() > 2 + 21)
            return malformed();
        const int address = u8(d, 0) | (u8(d, 1) << 8);
        // Statistics and the busy window are updated before the refusal check, so a refused write
        // still makes the unit busy.
        noteWrite(address, static_cast<int>(d.size()) - 2, now);
        // A refused write is still acknowledged with an empty reply; only the log entry shows it
        // was not applied.
        if (writeRefused())
            return emptyReply();
        QByteArray data = d.mid(2);
        if (!m_identity.newFirmware) {
            // Older firmware keeps only the clock period: its speed field
            // (the last two bytes of the speed setting) stays erased.
            for (int i = 0; i < data.size(); ++i) {
                const int a = (address + i) & 0xFFFF;
                // These two bytes are replaced by the current memory contents, so an
                // older-firmware write over the speed setting leaves them unchanged.
                if (a == kAddrSpeed + 3 || a == kAddrSpeed + 4)
                    data[i] = char(m_mem[static_cast<std::size_t>(a)]);
            }
        }
        writeLocked(address, data);
        // Setting the infeed filter strength marks the filter as set.
        const int filterOffset = (kAddrInfeedFilter - address) & 0xFFFF;
        if (filterOffset < data.size() && m_mem[kAddrFilterMarker] == 0xFF)
            m_mem[kAddrFilterMarker] = 0x00;
        return emptyReply();
    }
    case CmdMemoryOperation: {
        if (d.size() != 4)
            return malformed();
        const int address = u8(d, 0) | (u8(d, 1) << 8);
        const std::uint8_t value = u8(d, 2);
        const std::uint8_t op = u8(d, 3);
        if (op == kOpFormat) {
            // A format needs address 0 and the configured confirmation value. Anything else is
            // counted and still acknowledged.
            if (address == 0 && value == m_settings.formatConfirmation) {
                ++m_stats.formats;
                m_mem.fill(0xFF);
                m_bootLoaderWritten = m_loaderWritten = false;
                ++m_revision;
                m_busyUntilMs = now + m_settings.flashBusyMs;
            } else {
                ++m_stats.formatsRefused;
            }
        } else if (op == kOpWriteByte) {
            // A single-byte write is counted and refused like CmdWriteMemory, but without the
            // older-firmware speed handling.
            noteWrite(address, 1, now);
            if (!writeRefused()) {
                writeLocked(address, QByteArray(1, char(value)));
                if (address == kAddrInfeedFilter && m_mem[kAddrFilterMarker] == 0xFF)
                    m_mem[kAddrFilterMarker] = 0x00;
            }
        } else {
            return malformed();
        }
        return emptyReply();
    }
    case CmdInputs: {
        if (!d.isEmpty())
            return malformed();
        // Older firmware packs the inputs into one byte; newer firmware sends a zero byte followed
        // by the four input bytes.
        if (!m_identity.newFirmware)
            return Reply{replyControl(LengthMode::One), QByteArray(1, char(oldInputsByte(m_inputs)))};
        QByteArray r(1, '\0');
        for (std::uint8_t v : m_inputs)
            r.append(char(v));
        return explicitReply(r);
    }
    case CmdActualSpeed: {
        if (!d.isEmpty())
            return malformed();
        if (!m_identity.newFirmware) {
            // Older firmware reports a clock period. For example, 120 mm/s gives 84745.76 / 120 =
            // 706, speed 0 gives 0, and speed 1 would exceed 65535, so it is capped.
            const int period = m_actualSpeed > 0
                                   ? std::min(65535, static_cast<int>(kSpeedPeriodProduct / m_actualSpeed))
                                   : 0;
            QByteArray r;
            // The period goes low byte first, padded with two zero bytes to the fixed four.
            r.append(char(period & 0xFF));
            r.append(char(period >> 8));
            r.append(2, '\0');
            return Reply{replyControl(LengthMode::Four), r};
        }
        QByteArray r;
        // Newer firmware reports the speed itself, low byte first.
        r.append(char(m_actualSpeed & 0xFF));
        r.append(char((m_actualSpeed >> 8) & 0xFF));
        return explicitReply(r);
    }
    case CmdPrintQuality: {
        if (!d.isEmpty())
            return malformed();
        // Older firmware gets the quality mapped by oldQualityCode(); codes it does not know
        // become 0.
        if (!m_identity.newFirmware)
            return Reply{replyControl(LengthMode::One), QByteArray(1, char(oldQualityCode(m_quality)))};
        return explicitReply(QByteArray(1, char(m_quality)));
    }
    case CmdPanelCode: {
        if (!d.isEmpty())
            return malformed();
        if (!m_identity.newFirmware)
            return Reply{replyControl(LengthMode::One), QByteArray(1, char(m_panel))};
        return explicitReply(QByteArray(1, char(m_panel)));
    }
    case CmdReadTime: {
        if (!d.isEmpty())
            return malformed();
        // Time and date are the PC wall clock plus m_clockOffset, so setting them only changes the
        // offset.
        const QTime t = printerTime().time();
        QByteArray r;
        r.append(char(t.hour()));
        r.append(char(t.minute()));
        r.append(char(t.second()));
        return explicitReply(r);
    }
    case CmdReadDate: {
        if (!d.isEmpty())
            return malformed();
        const QDate date = printerTime().date();
        QByteArray r;
        // The year is sent as years since 2000, clamped to one byte.
        r.append(char(std::clamp(date.year() - 2000, 0, 255)));
        r.append(char(date.month()));
        r.append(char(printerWeekday(date)));
        r.append(char(date.day()));
        return explicitReply(r);
    }
    case CmdSetTime: {
        if (d.size() != 3)
            return malformed();
        // The bytes are hour, minute and second; QTime rejects out-of-range values such as
        // 24:00:00.
        const QTime t(u8(d, 0), u8(d, 1), u8(d, 2));
        if (!t.isValid())
            return malformed();
        // Clock writes count as outside-Pc writes but, unlike memory writes, leave the busy window
        // and write counters alone.
        if (m_state != stateCode(PrinterState::Pc))
            ++m_stats.writesOutsidePc;
        if (writeRefused())
            return emptyReply();
        const QDateTime pc = m_wall();
        // Keeps the printer's current date and replaces its time. Example: with offset 0, PC time
        // 10:00:00 and a request for 12:30:00, the offset becomes 9000 s.
        const QDateTime target(pc.addSecs(m_clockOffset).date(), t);
        m_clockOffset = pc.secsTo(target);
        return emptyReply();
    }
    case CmdSetDate: {
        if (d.size() != 4)
            return malformed();
        // Byte order is year since 2000, month, weekday, day. The weekday byte is only checked,
        // never used to build the date.
        const QDate date(2000 + u8(d, 0), u8(d, 1), u8(d, 3));
        if (!date.isValid())
            return malformed();
        // 1 = Sunday ... 7 = Saturday.
        if (u8(d, 2) != date.dayOfWeek() % 7 + 1)
            ++m_stats.wrongWeekdays;
        if (m_state != stateCode(PrinterState::Pc))
            ++m_stats.writesOutsidePc;
        if (writeRefused())
            return emptyReply();
        const QDateTime pc = m_wall();
        // Keeps the printer's current time of day and replaces its date, so the offset then
        // includes the whole difference in days.
        const QDateTime target(date, pc.addSecs(m_clockOffset).time());
        m_clockOffset = pc.secsTo(target);
        return emptyReply();
    }
    default:
        ++m_stats.unknown;
        return std::nullopt;
    }
}

bool PrinterSimulator::writeRefused()
{
    // Strict mode refuses writes outside Pc state, and write protection refuses all writes. The
    // result is also kept for the request log.
    m_lastRefused = (m_settings.strict && m_state != stateCode(PrinterState::Pc)) || m_settings.writeProtect;
    return m_lastRefused;
}

// ---- memory ---------------------------------------------------------------

QByteArray PrinterSimulator::memory() const
{
    std::lock_guard lock(m_mutex);
    return QByteArray(reinterpret_cast<const char *>(m_mem.data()), kMemorySize);
}

QByteArray PrinterSimulator::readMemory(int address, int count) const
{
    std::lock_guard lock(m_mutex);
    QByteArray out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(char(m_mem[static_cast<std::size_t>((address + i) & 0xFFFF)]));
    return out;
}

void PrinterSimulator::writeMemory(int address, const QByteArray &bytes)
{
    std::lock_guard lock(m_mutex);
    writeLocked(address, bytes);
}

bool PrinterSimulator::loadMemory(const QByteArray &image)
{
    // Only a full-size image is accepted; the loader-written flags keep their values.
    if (image.size() != kMemorySize)
        return false;
    std::lock_guard lock(m_mutex);
    std::copy(image.begin(), image.end(), reinterpret_cast<char *>(m_mem.data()));
    ++m_revision;
    return true;
}

void PrinterSimulator::format()
{
    std::lock_guard lock(m_mutex);
    // Unlike the format command, this neither counts statistics nor starts the busy window.
    m_mem.fill(0xFF);
    m_bootLoaderWritten = m_loaderWritten = false;
    ++m_revision;
}

QByteArray PrinterSimulator::slot(int n) const
{
    return readMemory(slotAddress(n), kSlotSize);
}

quint64 PrinterSimulator::memoryRevision() const
{
    std::lock_guard lock(m_mutex);
    return m_revision;
}

// ---- identity, state, clock, inputs ----------------------------------------

void PrinterSimulator::setProfileLocked(const Profile &profile)
{
    m_profile = profile;
    // Switching profile replaces the whole identity, discarding changes made by setIdentity() or
    // setGeneration().
    m_identity = identityFor(profile);
}

void PrinterSimulator::setProfile(const Profile &profile)
{
    std::lock_guard lock(m_mutex);
    setProfileLocked(profile);
}

void PrinterSimulator::setIdentity(const Identity &identity)
{
    std::lock_guard lock(m_mutex);
    m_identity = identity;
}

Identity PrinterSimulator::identity() const
{
    std::lock_guard lock(m_mutex);
    return m_identity;
}

int PrinterSimulator::state() const
{
    std::lock_guard lock(m_mutex);
    // Reading the state applies due transitions first; the const_cast allows that inside a const
    // accessor.
    const_cast<PrinterSimulator *>(this)->advance(nowMs());
    return m_state;
}

void PrinterSimulator::setState(int state)
{
    std::lock_guard lock(m_mutex);
    // Any byte value is accepted. Clearing m_booting keeps a manually set StartingUp from
    // expiring.
    m_state = state & 0xFF;
    m_booting = false;
    m_pendingState = 0;
    m_dateUpdateEndMs = -1;
}

void PrinterSimulator::startDateUpdate(int ms)
{
    std::lock_guard lock(m_mutex);
    advance(nowMs());
    // A second call while already in DateUpdate keeps the original state to return to and only
    // moves the end time.
    if (m_state != stateCode(PrinterState::DateUpdate))
        m_stateBeforeDateUpdate = m_state;
    m_state = stateCode(PrinterState::DateUpdate);
    m_booting = false;
    m_pendingState = 0;
    // A negative duration becomes 0, so the update ends at the next advance().
    m_dateUpdateEndMs = nowMs() + std::max(0, ms);
}

bool PrinterSimulator::flashBusy() const
{
    std::lock_guard lock(m_mutex);
    return busyAt(nowMs());
}

void PrinterSimulator::setClockOffsetSeconds(qint64 seconds)
{
    std::lock_guard lock(m_mutex);
    m_clockOffset = seconds;
}

qint64 PrinterSimulator::clockOffsetSeconds() const
{
    std::lock_guard lock(m_mutex);
    return m_clockOffset;
}

QDateTime PrinterSimulator::printerTime() const
{
    std::lock_guard lock(m_mutex);
    return m_wall().addSecs(m_clockOffset);
}

void PrinterSimulator::setInputs(std::array<std::uint8_t, 4> inputs)
{
    std::lock_guard lock(m_mutex);
    m_inputs = inputs;
}

void PrinterSimulator::setActualSpeed(int mmPerSecond)
{
    std::lock_guard lock(m_mutex);
    m_actualSpeed = std::clamp(mmPerSecond, 0, 65535);
}

void PrinterSimulator::setPrintQuality(int code)
{
    std::lock_guard lock(m_mutex);
    m_quality = code & 0xFF;
}

void PrinterSimulator::setPanelCode(int code)
{
    std::lock_guard lock(m_mutex);
    m_panel = code & 0xFF;
}

void PrinterSimulator::setDiagnostics(std::uint8_t sfcf, std::uint8_t sfst)
{
    // These two bytes appear unchanged in every state reply.
    std::lock_guard lock(m_mutex);
    m_sfcf = sfcf;
    m_sfst = sfst;
}

void PrinterSimulator::setGeneration(int generation)
{
    std::lock_guard lock(m_mutex);
    m_identity.generation = static_cast<std::uint8_t>(generation & 0xFF);
}

QStringList PrinterSimulator::presetNames()
{
    return {QStringLiteral("configured")};
}

bool PrinterSimulator::applyPreset(const QString &name)
{
    if (name != QLatin1String("configured"))
        return false;
    std::lock_guard lock(m_mutex);
    // Example: 120 mm/s gives a clock period of 706 (0x02C2), stored here high byte first, unlike
    // the little-endian period in CmdActualSpeed replies.
    constexpr int speed = 120;
    const int period = static_cast<int>(kSpeedPeriodProduct / speed);
    writeLocked(kAddrDirection, QByteArray(1, '\0')); // -->
    QByteArray speedBytes;
    speedBytes.append('\0'); // internal clock
    speedBytes.append(char(period >> 8));
    speedBytes.append(char(period & 0xFF));
    // Newer firmware also stores the speed itself (0x0078) after the period; older firmware leaves
    // those two bytes untouched.
    if (m_identity.newFirmware) {
        speedBytes.append(char(speed >> 8));
        speedBytes.append(char(speed & 0xFF));
    }
    writeLocked(kAddrSpeed, speedBytes);
    writeLocked(kAddrInfeed, QByteArray::fromHex("0100ff1e")); // positive, filter 30
    writeLocked(kAddrBeltDelay, QByteArray::fromHex("01f4"));  // 500 ms
    m_actualSpeed = speed;
    m_quality = 0;
    m_panel = 3;
    m_inputs = {0x05, 0x00, 0x00, 0x14};
    return true;
}

std::vector<LoggedRequest> PrinterSimulator::requestLog() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

QJsonArray PrinterSimulator::requestLogJson() const
{
    std::lock_guard lock(m_mutex);
    QJsonArray list;
    for (const LoggedRequest &r : m_log)
        list.append(QJsonObject{{QStringLiteral("command"), QStringLiteral("0x%1").arg(r.command, 2, 16, QLatin1Char('0'))},
                                {QStringLiteral("data"), QString::fromLatin1(r.data.toHex(' '))},
                                {QStringLiteral("state"), r.state},
                                {QStringLiteral("applied"), r.applied}});
    return list;
}

void PrinterSimulator::clearRequestLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
}

// ---- faults, settings, statistics -------------------------------------------

Faults PrinterSimulator::faults() const
{
    std::lock_guard lock(m_mutex);
    return m_faults;
}

void PrinterSimulator::setFaults(const Faults &faults)
{
    std::lock_guard lock(m_mutex);
    m_faults = faults;
    // Resetting the reply counter restarts every every-N pattern from the next reply.
    m_replyCount = 0;
}

void PrinterSimulator::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults = Faults{};
    // Silence that covers a running installation is kept; any other silence ends, and an armed
    // silence countdown is cancelled.
    m_silentUntilMs = m_installEndMs >= 0 ? m_installEndMs : 0;
    m_silenceCountdown = -1;
    m_replyCount = 0;
}

void PrinterSimulator::silence(int ms, int afterRequests)
{
    std::lock_guard lock(m_mutex);
    const qint64 now = nowMs();
    m_silenceCountdown = -1;
    // With both values positive, silence is only armed and starts after afterRequests more frames.
    // Otherwise ms > 0 silences from now, and ms <= 0 lifts silence except during a running
    // installation.
    if (ms > 0 && afterRequests > 0) {
        m_silenceCountdown = afterRequests;
        m_silenceArmedMs = ms;
        return;
    }
    m_silentUntilMs = ms > 0 ? now + ms : (m_installEndMs >= 0 ? m_installEndMs : 0);
}

Settings PrinterSimulator::settings() const
{
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void PrinterSimulator::setSettings(const Settings &settings)
{
    std::lock_guard lock(m_mutex);
    m_settings = settings;
}

Statistics PrinterSimulator::statistics() const
{
    std::lock_guard lock(m_mutex);
    Statistics s = m_stats;
    // The frame reader's counters never reset, so they are reported relative to the baseline taken
    // in resetStatistics().
    s.badFrames = m_reader.badFrames() - m_badFramesBase;
    s.skippedBytes = m_reader.skippedBytes() - m_skippedBase;
    return s;
}

void PrinterSimulator::resetStatistics()
{
    std::lock_guard lock(m_mutex);
    m_stats = Statistics{};
    m_badFramesBase = m_reader.badFrames();
    m_skippedBase = m_reader.skippedBytes();
}

void PrinterSimulator::setTrace(std::function<void(const QString &)> trace)
{
    std::lock_guard lock(m_mutex);
    m_trace = std::move(trace);
}

QJsonObject PrinterSimulator::statisticsJson() const
{
    // statistics() takes the lock itself, so this method needs none of its own.
    const Statistics s = statistics();
    QJsonObject requests;
    for (const auto &[cmd, n] : s.requests)
        requests.insert(QStringLiteral("0x%1").arg(cmd, 2, 16, QLatin1Char('0')), double(n));
    QJsonArray slotBytes, slotRequests;
    for (int i = 0; i < kSlotCount; ++i) {
        slotBytes.append(double(s.slotBytesWritten[static_cast<std::size_t>(i)]));
        slotRequests.append(double(s.slotWriteRequests[static_cast<std::size_t>(i)]));
    }
    QJsonObject o;
    o.insert(QStringLiteral("requests"), requests);
    o.insert(QStringLiteral("stateSets"), double(s.stateSets));
    o.insert(QStringLiteral("slotBytesWritten"), slotBytes);
    o.insert(QStringLiteral("slotWriteRequests"), slotRequests);
    o.insert(QStringLiteral("otherBytesWritten"), double(s.otherBytesWritten));
    o.insert(QStringLiteral("writeRequests"), double(s.writeRequests));
    o.insert(QStringLiteral("writesWhileBusy"), double(s.writesWhileBusy));
    o.insert(QStringLiteral("writesOutsidePc"), double(s.writesOutsidePc));
    o.insert(QStringLiteral("malformed"), double(s.malformed));
    o.insert(QStringLiteral("unknown"), double(s.unknown));
    o.insert(QStringLiteral("badFrames"), double(s.badFrames));
    o.insert(QStringLiteral("skippedBytes"), double(s.skippedBytes));
    o.insert(QStringLiteral("ignoredSilent"), double(s.ignoredSilent));
    o.insert(QStringLiteral("dropped"), double(s.dropped));
    o.insert(QStringLiteral("corrupted"), double(s.corrupted));
    o.insert(QStringLiteral("wrongEchoes"), double(s.wrongEchoes));
    o.insert(QStringLiteral("garbageSent"), double(s.garbageSent));
    o.insert(QStringLiteral("delayed"), double(s.delayed));
    o.insert(QStringLiteral("formats"), double(s.formats));
    o.insert(QStringLiteral("formatsRefused"), double(s.formatsRefused));
    o.insert(QStringLiteral("installs"), double(s.installs));
    o.insert(QStringLiteral("installsFailed"), double(s.installsFailed));
    o.insert(QStringLiteral("wrongWeekdays"), double(s.wrongWeekdays));
    o.insert(QStringLiteral("repliesSent"), double(s.repliesSent));
    return o;
}

QJsonObject PrinterSimulator::statusJson() const
{
    std::lock_guard lock(m_mutex);
    const qint64 now = nowMs();
    const_cast<PrinterSimulator *>(this)->advance(now);
    QJsonObject o;
    o.insert(QStringLiteral("state"), m_state);
    o.insert(QStringLiteral("pendingState"), m_pendingState);
    o.insert(QStringLiteral("flashBusy"), busyAt(now));
    o.insert(QStringLiteral("silentMs"), double(std::max<qint64>(0, m_silentUntilMs - now)));
    o.insert(QStringLiteral("installing"), m_installEndMs >= 0);
    o.insert(QStringLiteral("lastInstall"), m_lastInstall);
    o.insert(QStringLiteral("profile"), profileName(m_profile));
    o.insert(QStringLiteral("version"), QString::fromLatin1(m_identity.versionText));
    o.insert(QStringLiteral("deviceName"), QString::fromLatin1(m_identity.deviceName));
    o.insert(QStringLiteral("newFirmware"), m_identity.newFirmware);
    o.insert(QStringLiteral("maxDayOffset"), m_identity.longDateRange ? 125 : 28);
    o.insert(QStringLiteral("printerTime"), m_wall().addSecs(m_clockOffset).toString(Qt::ISODate));
    o.insert(QStringLiteral("clockOffset"), double(m_clockOffset));
    QJsonArray inputs;
    for (std::uint8_t v : m_inputs)
        inputs.append(v);
    o.insert(QStringLiteral("inputs"), inputs);
    o.insert(QStringLiteral("actualSpeed"), m_actualSpeed);
    o.insert(QStringLiteral("quality"), m_quality);
    o.insert(QStringLiteral("panel"), m_panel);
    o.insert(QStringLiteral("hostFlags"), m_hostFlags);
    QJsonArray empty;
    for (int n = 0; n < kSlotCount; ++n) {
        const auto a = static_cast<std::size_t>(slotAddress(n));
        // A slot counts as empty when its first two bytes, the stored parameter checksum, are
        // still erased.
        empty.append(m_mem[a] == 0xFF && m_mem[a + 1] == 0xFF);
    }
    o.insert(QStringLiteral("slotEmpty"), empty);
    return o;
}

QJsonObject PrinterSimulator::slotJson(int n) const
{
    // Offsets within a slot.
    constexpr int kParams = 2, kDate = 13, kRasterCrc = 37, kRaster = 39, kRasterSize = 3563;
    constexpr int kStrip = 3602, kStripSize = 3493, kGlyphs = 7095, kStripCrc = 7119;
    const QByteArray s = slot(n);
    auto b = [&s](int i) { return static_cast<unsigned>(static_cast<std::uint8_t>(s[i])); };
    auto be = [&b](int i) { return (b(i) << 8) | b(i + 1); };
    auto hexWord = [](unsigned v) { return QStringLiteral("0x%1").arg(v, 4, 16, QLatin1Char('0')); };

    // Slot fields are big-endian and are read with be().
    const unsigned total = be(kParams), lengthField = be(kParams + 2), lead = be(kParams + 4);
    const unsigned orientation = b(kParams + 6), gap = be(kParams + 8), copies = b(kParams + 10);
    // The length is the field minus 9; the 16-bit mask keeps the result in range when the field is
    // erased or smaller than 9.
    const unsigned length = (lengthField - 9) & 0xFFFF;
    // The trail is what remains of the total after the lead, all copies and the gaps between them.
    // Example: total 1000, lead 100 and 2 copies of 300 with gap 50 leave 1000 - 100 - 600 - 50 =
    // 250.
    const unsigned trail = (total - lead - copies * length - (copies - 1) * gap) & 0xFFFF;
    const unsigned column = be(kDate + 10);

    // The 35-byte parameter header the checksum is formed over (16-bit
    // values little-endian there).
    QByteArray header;
    // The header is rebuilt from the decoded values in little-endian order: 2+2+2+1+1+2+1
    // parameter bytes, 10 date bytes, the 2-byte column and 12 zero bytes make 35.
    auto le = [&header](unsigned v) {
        header.append(char(v & 0xFF));
        header.append(char((v >> 8) & 0xFF));
    };
    le(trail);
    le(length);
    le(lead);
    header.append(char(orientation));
    header.append('\0');
    le(gap);
    header.append(char(copies));
    header.append(s.mid(kDate, 10));
    le(column);
    header.append(QByteArray(12, '\0'));

    // Digit strip followed by the first eleven glyph addresses as the host
    // holds them (little-endian).
    QByteArray strip = s.mid(kStrip, kStripSize);
    QJsonArray glyphs;
    // All twelve addresses are reported, but only the first eleven enter the checksummed strip.
    for (int k = 0; k < 12; ++k) {
        const unsigned v = be(kGlyphs + 2 * k);
        glyphs.append(int(v));
        if (k < 11) {
            strip.append(char(v & 0xFF));
            strip.append(char(v >> 8));
        }
    }

    const unsigned paramCrc = be(0), rasterCrc = be(kRasterCrc), stripCrc = be(kStripCrc);
    QJsonObject o;
    o.insert(QStringLiteral("slot"), n);
    o.insert(QStringLiteral("empty"), paramCrc == 0xFFFF);
    o.insert(QStringLiteral("parameterChecksum"), hexWord(paramCrc));
    o.insert(QStringLiteral("parameterChecksumOk"), paramCrc == crc16(header));
    o.insert(QStringLiteral("rasterChecksum"), hexWord(rasterCrc));
    // The raster checksum covers kRasterSize bytes starting at kRaster, exactly as stored.
    o.insert(QStringLiteral("rasterChecksumOk"), rasterCrc == crc16(s.mid(kRaster, kRasterSize)));
    o.insert(QStringLiteral("digitStripChecksum"), hexWord(stripCrc));
    // 0xFFFF: a print text without a date object, strip and table unused.
    o.insert(QStringLiteral("digitStripChecksumOk"), stripCrc == 0xFFFF || stripCrc == crc16(strip));
    o.insert(QStringLiteral("parameters"),
             QJsonObject{{QStringLiteral("total"), int(total)},
                         {QStringLiteral("length"), int(length)},
                         {QStringLiteral("lead"), int(lead)},
                         {QStringLiteral("trail"), int(trail)},
                         {QStringLiteral("orientation"), int(orientation)},
                         {QStringLiteral("gap"), int(gap)},
                         {QStringLiteral("copies"), int(copies)}});
    o.insert(QStringLiteral("date"),
             QJsonObject{{QStringLiteral("format"), int(b(kDate))},
                         {QStringLiteral("changeMode"), int(b(kDate + 1))},
                         {QStringLiteral("dayOffset"), int(static_cast<std::int8_t>(b(kDate + 2)))},
                         {QStringLiteral("nozzleMask"), QString::fromLatin1(s.mid(kDate + 3, 7).toHex())},
                         {QStringLiteral("column"), int(column)}});
    o.insert(QStringLiteral("glyphAddresses"), glyphs);
    return o;
}

} // namespace tamrix::sim
