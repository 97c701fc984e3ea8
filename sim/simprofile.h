#pragma once
// Identity of the simulated controller: version text, device name and the
// firmware generation that decides the reply formats.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace tamrix::sim {

// Device types as the device name reports them (the numbers are the type
// byte that newer firmware sends after the name).
enum class DeviceType : std::uint8_t {
    Tuma = 0,
    Vel1 = 1,
    Zet = 2,
    Tiverno = 3,
    Kal = 4,
    Kal2 = 5
};

struct Profile {
    DeviceType type = DeviceType::Kal;
    bool newFirmware = true; // newer reply formats, long date range
    int voltage = 24;        // print head supply, 24 or 18
};

// "KAL", "kal2-old", "Tiverno-new", "TUMA" ... (type, optionally "-old" or
// "-new"). Nothing for an unknown text.
std::optional<Profile> parseProfile(const QString &text);
QString profileName(const Profile &profile);
// The type names accepted by parseProfile, for help texts.
QString profileTypeList();

struct Identity {
    QByteArray versionText;  // e.g. "Drava++ 24-2.0"
    QByteArray deviceName;   // e.g. "V08.00-KAL-8"
    bool newFirmware = true; // reply formats; three bytes after the name
    std::uint8_t typeByte = 4;
    std::uint8_t generation = 2;
    bool longDateRange = true; // day offsets up to 125 instead of 28

    // Reply data of the read-device-name request.
    QByteArray deviceNameReply() const;
};

Identity identityFor(const Profile &profile);

// The identity a firmware image announces: the first NUL-terminated text in
// the image that begins with "Drava". "Drava++ 24-2.0 V02.50-KAL-8" gives the
// version "Drava++ 24-2.0" and the device name "V02.50-KAL-8"; a text without
// a device name part keeps `current`'s name. Nothing when no such text is in
// the image.
std::optional<Identity> identityFromImage(const QByteArray &image, const Identity &current);

} // namespace tamrix::sim
