#pragma once
// The operating modes and the access levels they give: 0 "Benutzer Modus",
// 5 "Master Modus", 10 "Administrator Modus", 20 "Service Modus",
// 30 "Entwicklungs Modus", and what each level may see and do.
//
// The passwords of the modes are not kept: each mode holds a random salt and
// the salted, iterated SHA-256 of its password, and a typed password is
// checked by hashing it the same way. Comparison is exact (case included).
#include <QByteArray>
#include <QString>

#include <array>

namespace tamrix::service {

inline constexpr int kModeCount = 5;
// Access level of mode index 0..4.
inline constexpr std::array<int, kModeCount> kModeLevels{0, 5, 10, 20, 30};

// The mode index of a level; a level that is none of 0, 5, 10, 20, 30 is
// applied as level 0 (index 0).
int modeIndexOfLevel(int level);
// The level that is applied for `level` (0 for the unknown ones).
int appliedLevel(int level);

// What a level may see and do.
struct AccessRights {
    // Main window: "Importieren Drucktext von alten Tamrix-Versionen" and
    // "Speichern Drucktext auf Drucker" visible.
    bool oldTextEntriesVisible = false;
    // OK of the direction, speed, infeed, time and date dialogs.
    bool settingDialogsOk = false;
    // "Starten" of the firmware installer.
    bool firmwareStart = false;
    // The console page of the service frame.
    bool consolePage = false;
    // The language check value field of the service frame.
    bool languageCheckField = false;
    // The comments of the controller inputs may be edited.
    bool inputComments = false;

    friend bool operator==(const AccessRights &, const AccessRights &) = default;
};
AccessRights rightsForLevel(int level);

// A salted password hash: hex salt and hex hash.
struct PasswordHash {
    QByteArray salt; // hex
    QByteArray hash; // hex
};
QByteArray hashPassword(const QString &password, const QByteArray &saltHex);

// True when `typed` is the password of mode `modeIndex` (always for mode 0,
// never for an index outside 0..4).
bool passwordMatches(int modeIndex, const QString &typed);

} // namespace tamrix::service
