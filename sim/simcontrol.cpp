// The control channel of the simulated printer: one command line in, one JSON
// object out.
#include "printersimulator.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace tamrix::sim {

namespace {

// Thrown by the argument parsers and command branches below and caught once at the end of
// control(), which turns its message into the JSON error reply; every argument of a command is
// parsed before its setter is called, so a bad argument leaves the simulator unchanged.
struct ControlError {
    QString message;
};

// Base 0 follows the C prefix convention, so "0x1F" is read as hex, a leading "0" as octal and
// anything else as decimal; "010" therefore gives 8, not 10.
std::optional<qint64> toNumber(const QString &text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 0);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Word i is read as an integer in the inclusive range lo..hi; the error names the command as typed
// (w[0], not lowercased), e.g. "state 300" gives "state: 300 is not a number in 0..255".
qint64 number(const QStringList &w, int i, qint64 lo, qint64 hi)
{
    if (i >= w.size())
        throw ControlError{QStringLiteral("%1 needs a number").arg(w[0])};
    const auto v = toNumber(w[i]);
    if (!v || *v < lo || *v > hi)
        throw ControlError{QStringLiteral("%1: %2 is not a number in %3..%4").arg(w[0], w[i]).arg(lo).arg(hi)};
    return *v;
}

// A duration: "250ms", "2s", "1.5s", or a plain number in `plainUnitMs`.
qint64 duration(const QStringList &w, int i, qint64 plainUnitMs)
{
    // Returns whole milliseconds; the value is capped at one day (86,400,000 ms), so callers may
    // narrow it to int.
    if (i >= w.size())
        throw ControlError{QStringLiteral("%1 needs a duration").arg(w[0])};
    QString t = w[i];
    double unit = double(plainUnitMs);
    // "ms" must be tested before "s", because "250ms" also ends in 's' and would otherwise be
    // chopped to "250m" and rejected.
    if (t.endsWith(QLatin1String("ms"))) {
        unit = 1;
        t.chop(2);
    } else if (t.endsWith(QLatin1Char('s'))) {
        unit = 1000;
        t.chop(1);
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || v < 0 || v * unit > 24.0 * 3600 * 1000)
        throw ControlError{QStringLiteral("%1: %2 is not a duration").arg(w[0], w[i])};
    // Rounds to the nearest millisecond: "1.5s" gives 1.5 * 1000 = 1500, "0.0004s" gives 0.4 +
    // 0.5, truncated to 0.
    return static_cast<qint64>(v * unit + 0.5);
}

// Takes every word from i to the end, so the bytes may be spread over several words.
QByteArray hexBytes(const QStringList &w, int i)
{
    if (i >= w.size())
        throw ControlError{QStringLiteral("%1 needs hex bytes").arg(w[0])};
    // Words are joined and colons dropped, so "AA BB", "AA:BB" and "AABB" all yield the two bytes
    // 0xAA 0xBB.
    const QString joined = w.mid(i).join(QString()).remove(QLatin1Char(':'));
    // Requires a non-empty, even count of hex digits and nothing else; "ABC" or "AG" is refused
    // rather than half-decoded.
    static const QRegularExpression re(QStringLiteral("^([0-9A-Fa-f]{2})+$"));
    if (!re.match(joined).hasMatch())
        throw ControlError{QStringLiteral("%1: not hex bytes").arg(w[0])};
    return QByteArray::fromHex(joined.toLatin1());
}

// Lowercase hex padded to at least four digits: 255 gives "0x00ff"; values above 0xFFFF simply get
// more digits.
QString hex4(int v)
{
    return QStringLiteral("0x%1").arg(v, 4, 16, QLatin1Char('0'));
}

QJsonObject ok()
{
    return QJsonObject{{QStringLiteral("ok"), true}};
}

// The first word is the command, optionally followed by a state word.
bool onOff(const QStringList &w, int i)
{
    if (i >= w.size())
        throw ControlError{QStringLiteral("%1 needs on or off").arg(w[0])};
    // Unlike the command word, the state word is compared case-sensitively, so "ON" is rejected.
    if (w[i] == QLatin1String("on") || w[i] == QLatin1String("1"))
        return true;
    if (w[i] == QLatin1String("off") || w[i] == QLatin1String("0"))
        return false;
    throw ControlError{QStringLiteral("%1 needs on or off").arg(w[0])};
}

// Snapshot of the fault settings for the status and faults replies; silentMs is the remaining
// silence, already clamped by the caller.
QJsonObject faultsJson(const Faults &f, qint64 silentMs)
{
    return QJsonObject{
        {QStringLiteral("drop"), f.dropEvery},
        {QStringLiteral("corruptCrc"), f.corruptCrcEvery},
        {QStringLiteral("wrongEcho"), f.wrongEchoEvery},
        {QStringLiteral("garbage"), f.garbageEvery},
        {QStringLiteral("garbageBytes"), QString::fromLatin1(f.garbage.toHex(' '))},
        {QStringLiteral("delay"), f.delayMs},
        {QStringLiteral("busy"), f.stayBusy},
        {QStringLiteral("badCell"), f.badCell < 0 ? QJsonValue(QStringLiteral("off"))
                                                  : QJsonValue(QStringLiteral("0x%1").arg(f.badCell, 4, 16, QLatin1Char('0')))},
        {QStringLiteral("installRefuse"), f.installRefuse},
        {QStringLiteral("silentMs"), double(silentMs)},
    };
}

} // namespace

// The %1 placeholder in the profile line is filled with the list of known device types.
QString PrinterSimulator::controlHelp()
{
    return QStringLiteral(
               "Control commands (one per line; each answers one JSON line):\n"
               "  help                     this list\n"
               "  status                   state, identity, clock, inputs, faults\n"
               "  stats                    statistics (requests per command, bytes per slot, ...)\n"
               "  reset-stats              set all statistics to zero\n"
               "  dump SLOT                print-text slot 0..7: hex, and decoded with checksum checks\n"
               "  peek ADDR COUNT          memory bytes as hex (ADDR decimal or 0x...)\n"
               "  poke ADDR HEX            write bytes into memory\n"
               "  format                   erase the memory (every byte 0xFF)\n"
               "  state N                  force printer state N (1..12; 6..12 are errors)\n"
               "  date-update SECONDS      state 2 for that long, then the state before\n"
               "  profile NAME             identity of a device type: %1,\n"
               "                           each optionally with -old or -new (firmware)\n"
               "  voltage 24|18            print head voltage in the version text\n"
               "  version-text TEXT        answer to the version request\n"
               "  device-name TEXT         answer to the device-name request\n"
               "  clock-offset [SECONDS]   printer clock = PC clock + offset (show without value)\n"
               "  inputs I0 I1 I2 I3       input ports (bytes)\n"
               "  speed MM_PER_S           actual belt speed\n"
               "  quality CODE             print quality code\n"
               "  panel CODE               operator panel code\n"
               "  diag SFCF SFST           the two diagnostic bytes of the state reply\n"
               "  generation N             hardware generation (newer firmware): 0 no panel,\n"
               "                           1 switch panel (its code: panel), 2 Pultor, 3 Pultor+Buzzer\n"
               "  preset configured        settings of a printer at work (direction, speed, infeed...)\n"
               "  log [clear]              the requests since the last clear (command, data, state)\n"
               "  strict on|off            writes outside state 5 are counted and not carried out\n"
               "  write-protect on|off     writes are answered but not carried out\n"
               "Faults (0 switches a fault off; 'faults' shows them, 'faults off' clears all):\n"
               "  drop N                   leave every Nth reply unsent\n"
               "  corrupt-crc N            every Nth reply with a wrong CRC\n"
               "  wrong-echo N             every Nth reply echoes another command code\n"
               "  garbage N [HEX]          every Nth reply preceded by bytes (default FF)\n"
               "  delay MS                 write every reply MS milliseconds late\n"
               "  silent SECONDS [after N] answer nothing for that long (pulled cable), starting\n"
               "                           now or after N more requests; 0 ends it\n"
               "  busy on|off              report flash busy all the time\n"
               "  bad-cell ADDR|off        reads of that address come back with every bit turned\n"
               "  install-refuse on|off    refuse every installation, keeping the old firmware\n"
               "Timing:\n"
               "  pc-delay N               polls before a requested state 5 shows\n"
               "  flash-busy MS            flash busy after each memory write\n"
               "  install-time MS          silence after start installation\n"
               "  format-key VALUE         confirmation value of the format operation (0x.. or decimal)\n"
               "  exchange A B             byte pair exchanged at 0xE000..0xFFFF\n"
               "Durations also take a unit: 250ms, 1.5s.\n")
        .arg(profileTypeList());
}

// Parses one control line and answers with exactly one JSON object, "ok": true plus any data, or
// "ok": false with "error"; it never lets a ControlError escape.
QJsonObject PrinterSimulator::control(const QString &line)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Splitting on any run of whitespace after trimming, with empty parts skipped, so extra spaces
    // or tabs between arguments do no harm.
    const QStringList w = line.trimmed().split(space, Qt::SkipEmptyParts);
    if (w.isEmpty())
        return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("empty command")}};
    // Only the command word is lowercased; arguments keep their case.
    const QString cmd = w[0].toLower();
    try {
        // The mutex is held for the whole command, so the reads and setters of one command are not
        // interleaved with other holders of m_mutex; it is released when a throw leaves the try
        // block, before the catch builds the reply.
        std::lock_guard lock(m_mutex);
        if (cmd == QLatin1String("help")) {
            QJsonObject o = ok();
            o.insert(QStringLiteral("help"), controlHelp());
            return o;
        }
        if (cmd == QLatin1String("status")) {
            QJsonObject o = ok();
            o.insert(QStringLiteral("status"), statusJson());
            // The silence deadline may lie in the past, so the remaining time is clamped at 0
            // rather than shown negative.
            o.insert(QStringLiteral("faults"), faultsJson(m_faults, std::max<qint64>(0, m_silentUntilMs - nowMs())));
            return o;
        }
        if (cmd == QLatin1String("stats")) {
            QJsonObject o = ok();
            o.insert(QStringLiteral("stats"), statisticsJson());
            return o;
        }
        if (cmd == QLatin1String("reset-stats")) {
            resetStatistics();
            return ok();
        }
        if (cmd == QLatin1String("dump")) {
            // Slot numbers run 0..kSlotCount-1; the reply carries the slot's address, raw hex and
            // a decoded description.
            const int n = static_cast<int>(number(w, 1, 0, kSlotCount - 1));
            QJsonObject o = ok();
            o.insert(QStringLiteral("slot"), n);
            o.insert(QStringLiteral("address"), hex4(slotAddress(n)));
            o.insert(QStringLiteral("size"), kSlotSize);
            o.insert(QStringLiteral("hex"), QString::fromLatin1(slot(n).toHex()));
            o.insert(QStringLiteral("info"), slotJson(n));
            return o;
        }
        if (cmd == QLatin1String("peek")) {
            const int a = static_cast<int>(number(w, 1, 0, 0xFFFF));
            // The count must be at least 1 and at most the whole memory size.
            const int n = static_cast<int>(number(w, 2, 1, kMemorySize));
            QJsonObject o = ok();
            o.insert(QStringLiteral("address"), hex4(a));
            o.insert(QStringLiteral("hex"), QString::fromLatin1(readMemory(a, n).toHex()));
            return o;
        }
        if (cmd == QLatin1String("poke")) {
            const int a = static_cast<int>(number(w, 1, 0, 0xFFFF));
            writeMemory(a, hexBytes(w, 2));
            return ok();
        }
        if (cmd == QLatin1String("format")) {
            format();
            return ok();
        }
        if (cmd == QLatin1String("state")) {
            setState(static_cast<int>(number(w, 1, 0, 255)));
            return ok();
        }
        if (cmd == QLatin1String("date-update")) {
            // A plain number here is in seconds: "date-update 5" gives 5000 ms, "date-update
            // 250ms" gives 250.
            startDateUpdate(static_cast<int>(duration(w, 1, 1000)));
            return ok();
        }
        if (cmd == QLatin1String("profile")) {
            if (w.size() < 2)
                throw ControlError{QStringLiteral("profile needs a name")};
            auto p = parseProfile(w[1]);
            if (!p)
                throw ControlError{QStringLiteral("unknown profile %1 (types: %2)").arg(w[1], profileTypeList())};
            // A profile change keeps the current head voltage, so "voltage 18" survives a later
            // "profile" command.
            p->voltage = m_profile.voltage;
            setProfile(*p);
            return ok();
        }
        if (cmd == QLatin1String("voltage")) {
            const int v = static_cast<int>(number(w, 1, 18, 24));
            // The range check alone would let 19..23 through; only the two exact values are
            // accepted.
            if (v != 18 && v != 24)
                throw ControlError{QStringLiteral("voltage is 24 or 18")};
            Profile p = m_profile;
            p.voltage = v;
            setProfile(p);
            return ok();
        }
        if (cmd == QLatin1String("version-text") || cmd == QLatin1String("device-name")) {
            // The text is cut from the raw line, not the split words, so inner spacing is kept:
            // "device-name  My  Unit" stores "My  Unit"; the 21-character limit is checked on the
            // Latin-1 bytes.
            const QByteArray text = line.trimmed().mid(w[0].size()).trimmed().toLatin1();
            if (text.isEmpty() || text.size() > 21)
                throw ControlError{QStringLiteral("%1 needs a text of 1..21 characters").arg(cmd)};
            (cmd == QLatin1String("version-text") ? m_identity.versionText : m_identity.deviceName) = text;
            return ok();
        }
        if (cmd == QLatin1String("clock-offset")) {
            // Without a value the offset is only reported; with one it is bounded to about ±100
            // years (±3,162,240,000 s).
            if (w.size() > 1)
                setClockOffsetSeconds(number(w, 1, -100LL * 366 * 86400, 100LL * 366 * 86400));
            QJsonObject o = ok();
            o.insert(QStringLiteral("clockOffset"), double(m_clockOffset));
            o.insert(QStringLiteral("printerTime"), printerTime().toString(Qt::ISODate));
            return o;
        }
        if (cmd == QLatin1String("inputs")) {
            std::array<std::uint8_t, 4> in{};
            // All four input bytes must be present; a missing one throws before setInputs runs, so
            // no partial update happens.
            for (int i = 0; i < 4; ++i)
                in[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(number(w, i + 1, 0, 255));
            setInputs(in);
            return ok();
        }
        if (cmd == QLatin1String("speed")) {
            setActualSpeed(static_cast<int>(number(w, 1, 0, 65535)));
            return ok();
        }
        if (cmd == QLatin1String("quality")) {
            setPrintQuality(static_cast<int>(number(w, 1, 0, 255)));
            return ok();
        }
        if (cmd == QLatin1String("panel")) {
            setPanelCode(static_cast<int>(number(w, 1, 0, 255)));
            return ok();
        }
        if (cmd == QLatin1String("diag")) {
            setDiagnostics(static_cast<std::uint8_t>(number(w, 1, 0, 255)),
                           static_cast<std::uint8_t>(number(w, 2, 0, 255)));
            return ok();
        }
        if (cmd == QLatin1String("generation")) {
            setGeneration(static_cast<int>(number(w, 1, 0, 255)));
            return ok();
        }
        if (cmd == QLatin1String("preset")) {
            // An unknown preset name and a missing name both give the same message listing the
            // valid presets.
            if (w.size() < 2 || !applyPreset(w[1]))
                throw ControlError{QStringLiteral("preset needs one of: %1").arg(presetNames().join(QStringLiteral(", ")))};
            return ok();
        }
        if (cmd == QLatin1String("log")) {
            if (w.size() > 1) {
                // "log" alone lists the requests; "log clear" empties the list and returns only
                // ok.
                if (w[1] != QLatin1String("clear"))
                    throw ControlError{QStringLiteral("log takes no value but clear")};
                clearRequestLog();
                return ok();
            }
            QJsonObject o = ok();
            o.insert(QStringLiteral("log"), requestLogJson());
            return o;
        }
        if (cmd == QLatin1String("strict") || cmd == QLatin1String("write-protect")) {
            // Both flags share one branch: copy the settings, change the one flag named by the
            // command, and store the copy.
            Settings s = m_settings;
            (cmd == QLatin1String("strict") ? s.strict : s.writeProtect) = onOff(w, 1);
            setSettings(s);
            return ok();
        }
        if (cmd == QLatin1String("faults")) {
            if (w.size() > 1) {
                if (w[1] != QLatin1String("off"))
                    throw ControlError{QStringLiteral("faults takes no value but off")};
                clearFaults();
            }
            QJsonObject o = ok();
            // After "faults off" the reply shows the cleared state, so the caller sees the result
            // at once.
            o.insert(QStringLiteral("faults"), faultsJson(m_faults, std::max<qint64>(0, m_silentUntilMs - nowMs())));
            return o;
        }
        // The fault branches below each edit one field of this copy and fall through to setFaults
        // at the end; the silent and timing branches return early and never call setFaults.
        Faults f = m_faults;
        if (cmd == QLatin1String("drop")) {
            f.dropEvery = static_cast<int>(number(w, 1, 0, 1000000));
        } else if (cmd == QLatin1String("corrupt-crc")) {
            f.corruptCrcEvery = static_cast<int>(number(w, 1, 0, 1000000));
        } else if (cmd == QLatin1String("wrong-echo")) {
            f.wrongEchoEvery = static_cast<int>(number(w, 1, 0, 1000000));
        } else if (cmd == QLatin1String("garbage")) {
            f.garbageEvery = static_cast<int>(number(w, 1, 0, 1000000));
            // Without a HEX argument the garbage bytes stay as they were, so "garbage 5" changes
            // only the rate.
            if (w.size() > 2)
                f.garbage = hexBytes(w, 2);
        } else if (cmd == QLatin1String("delay")) {
            f.delayMs = static_cast<int>(duration(w, 1, 1));
        } else if (cmd == QLatin1String("busy")) {
            f.stayBusy = onOff(w, 1);
        } else if (cmd == QLatin1String("bad-cell")) {
            // "off" stores -1, which faultsJson shows as "off"; any other word must be an address
            // 0..0xFFFF.
            f.badCell = w.size() > 1 && w[1] == QLatin1String("off") ? -1 : static_cast<int>(number(w, 1, 0, 0xFFFF));
        } else if (cmd == QLatin1String("install-refuse")) {
            f.installRefuse = onOff(w, 1);
        } else if (cmd == QLatin1String("silent")) {
            // A plain number is seconds, so "silent 2" gives 2000 ms; "silent 0" passes 0 ms,
            // which the help describes as ending the silence.
            const int ms = static_cast<int>(duration(w, 1, 1000));
            int after = 0;
            if (w.size() > 2) {
                // Beyond the duration exactly "after N" must follow: "silent 2s after 3" gives ms
                // 2000 and after 3, while "silent 2s 3" is refused.
                if (w.size() != 4 || w[2] != QLatin1String("after"))
                    throw ControlError{QStringLiteral("silent SECONDS [after N]")};
                after = static_cast<int>(number(w, 3, 1, 100000000));
            }
            silence(ms, after);
            return ok();
        } else {
            // Timing commands edit a copy of the settings; a command matching none of them ends in
            // the "unknown command" error before setSettings, so nothing changes.
            Settings s = m_settings;
            if (cmd == QLatin1String("pc-delay"))
                s.pcDelayPolls = static_cast<int>(number(w, 1, 0, 100000));
            else if (cmd == QLatin1String("flash-busy"))
                s.flashBusyMs = static_cast<int>(duration(w, 1, 1));
            else if (cmd == QLatin1String("install-time"))
                s.installMs = static_cast<int>(duration(w, 1, 1));
            else if (cmd == QLatin1String("format-key"))
                s.formatConfirmation = static_cast<std::uint8_t>(number(w, 1, 0, 255));
            else if (cmd == QLatin1String("exchange")) {
                // Both bytes are parsed before either is stored, so a bad second byte leaves the
                // first unchanged too.
                s.exchangeA = static_cast<std::uint8_t>(number(w, 1, 0, 255));
                s.exchangeB = static_cast<std::uint8_t>(number(w, 2, 0, 255));
            } else
                throw ControlError{QStringLiteral("unknown command %1 (try help)").arg(w[0])};
            setSettings(s);
            return ok();
        }
        setFaults(f);
        return ok();
    } catch (const ControlError &e) {
        // Every ControlError becomes the same error shape as the empty-command reply above.
        return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), e.message}};
    }
}

} // namespace tamrix::sim
