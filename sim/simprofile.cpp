/*
 * Turns a profile text such as "kal2-old" into a Profile and back. It also derives the identity
 * the simulated controller reports, either from a profile or from the text found in a firmware
 * image. One table of device types supplies the typed names, the codes used in device names and
 * which types had the higher version prefix on older firmware. parseProfile, profileName and
 * identityFor read that table, while identityFromImage reads the type back out of a name with its
 * own ordered list. deviceNameReply lays an identity out as reply data, adding three bytes only
 * for newer firmware.
 */
#include "simprofile.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace tamrix::sim {

namespace {

struct TypeInfo {
    DeviceType type;
    const char *name;     // as the user types it
    const char *nameCode; // as it stands in the device name
    bool pultorOld;       // older firmware of this type came with the Pultor panel
};

constexpr std::array<TypeInfo, 6> kTypes{{
    {DeviceType::Tuma, "TUMA", "Tuma", false},
    {DeviceType::Vel1, "VEL1", "VEL1", true},
    {DeviceType::Zet, "ZET", "ZET", true},
    {DeviceType::Tiverno, "Tiverno", "TIVE", false},
    {DeviceType::Kal, "KAL", "KAL", true},
    {DeviceType::Kal2, "KAL2", "KAL2", true},
}};

// Does a linear look-up in kTypes. A value outside the table falls back to the KAL entry at index
// 4.
const TypeInfo &info(DeviceType t)
{
    for (const TypeInfo &i : kTypes)
        if (i.type == t)
            return i;
    return kTypes[4];
}

// Device type found in a device name, tested in this order because "KAL"
// is part of "KAL2".
std::optional<DeviceType> typeInName(const QByteArray &name)
{
    static const std::array<std::pair<const char *, DeviceType>, 6> order{{
        {"TIVE", DeviceType::Tiverno},
        {"VEL1", DeviceType::Vel1},
        {"Tuma", DeviceType::Tuma},
        {"KAL2", DeviceType::Kal2},
        {"KAL", DeviceType::Kal},
        {"ZET", DeviceType::Zet},
    }};
    // The first hit wins: "V02.50-KAL2-8" matches KAL2 before KAL can.
    for (const auto &[code, type] : order)
        if (name.contains(code))
            return type;
    return std::nullopt;
}

} // namespace

std::optional<Profile> parseProfile(const QString &text)
{
    QString t = text.trimmed();
    Profile p;
    // The suffix is checked case-insensitively and removed before the type is matched. "-new" only
    // keeps the default of newer firmware, and voltage always stays at its default.
    if (t.endsWith(QLatin1String("-old"), Qt::CaseInsensitive)) {
        p.newFirmware = false;
        t.chop(4);
    } else if (t.endsWith(QLatin1String("-new"), Qt::CaseInsensitive)) {
        t.chop(4);
    }
    // Either the typed name or the name code is accepted, so "Tiverno" and "tive" both give
    // Tiverno.
    for (const TypeInfo &i : kTypes) {
        if (t.compare(QLatin1String(i.name), Qt::CaseInsensitive) == 0
            || t.compare(QLatin1String(i.nameCode), Qt::CaseInsensitive) == 0) {
            p.type = i.type;
            return p;
        }
    }
    return std::nullopt;
}

QString profileName(const Profile &profile)
{
    // Always writes a suffix, so the result parses back to the same type and firmware.
    return QString::fromLatin1(info(profile.type).name)
           + (profile.newFirmware ? QStringLiteral("-new") : QStringLiteral("-old"));
}

QString profileTypeList()
{
    QStringList names;
    for (const TypeInfo &i : kTypes)
        names << QString::fromLatin1(i.name);
    return names.join(QStringLiteral(", "));
}

QByteArray Identity::deviceNameReply() const
{
    QByteArray out = deviceName;
    out.append('\0');
    // Older firmware ends the reply at the NUL. Newer firmware adds the flags byte (0x10 for the
    // long date range), then the type and generation bytes.
    if (newFirmware) {
        out.append(char(longDateRange ? 0x10 : 0x00));
        out.append(char(typeByte));
        out.append(char(generation));
    }
    return out;
}

Identity identityFor(const Profile &profile)
{
    const TypeInfo &i = info(profile.type);
    Identity id;
    // Any voltage other than 18 gets the 24-volt text.
    id.versionText = profile.voltage == 18 ? QByteArray("Drava++ 18-3.3") : QByteArray("Drava++ 24-2.0");
    id.newFirmware = profile.newFirmware;
    // The enum values are the type bytes, so the cast gives the byte that is sent.
    id.typeByte = static_cast<std::uint8_t>(profile.type);
    if (profile.newFirmware) {
        // Firmware code "08": the third character is no generation digit,
        // so the name is followed by the flags, type and generation bytes.
        id.deviceName = QByteArray("V08.00-") + i.nameCode + "-8";
        id.generation = 2;
        id.longDateRange = true;
    } else {
        // Types flagged pultorOld get the V02.50 prefix and generation 2, and the others get
        // V01.50 and generation 1.
        id.deviceName = QByteArray(i.pultorOld ? "V02.50-" : "V01.50-") + i.nameCode + "-8";
        id.generation = i.pultorOld ? 2 : 1;
        id.longDateRange = false;
    }
    return id;
}

std::optional<Identity> identityFromImage(const QByteArray &image, const Identity &current)
{
    const qsizetype at = image.indexOf("Drava");
    if (at < 0)
        return std::nullopt;
    // The text ends at the next NUL or at the end of the image, and at most 64 bytes of it are
    // taken.
    qsizetype end = image.indexOf('\0', at);
    if (end < 0)
        end = image.size();
    const QByteArray text = image.mid(at, std::min<qsizetype>(end - at, 64)).trimmed();
    Identity id = current;
    const qsizetype first = text.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : text.indexOf(' ', first + 1);
    // With fewer than two spaces there is no device name part, so only the version text changes.
    if (second < 0) {
        id.versionText = text.left(22);
        return id;
    }
    // Both answers must fit a reply frame (23 data bytes with the NUL and,
    // after the name, the three bytes of newer firmware).
    id.versionText = text.left(std::min<qsizetype>(second, 22));
    id.deviceName = text.mid(second + 1).trimmed().left(18);
    // The third character of the name is read as the generation: "V02.50-KAL-8" gives '2', meaning
    // older firmware of generation 2. A name shorter than three characters, or any other character
    // such as the '8' of "V08.00", gives newer firmware.
    const char gen = id.deviceName.size() > 2 ? id.deviceName[2] : '?';
    if (gen == '0' || gen == '1') {
        id.newFirmware = false;
        id.generation = 1;
        id.longDateRange = false;
    } else if (gen == '2' || gen == '3') {
        id.newFirmware = false;
        id.generation = 2;
        id.longDateRange = false;
    } else {
        id.newFirmware = true;
        id.generation = 2;
        id.longDateRange = true;
    }
    // A name that contains no known type code is taken as KAL.
    id.typeByte = static_cast<std::uint8_t>(typeInName(id.deviceName).value_or(DeviceType::Kal));
    return id;
}

} // namespace tamrix::sim
