/*
 * Turns a stored access level into a mode index and a set of rights, and checks a typed password
 * against the salted hash kept for each mode.
 */
#include "service/accesslevel.h"

#include <QCryptographicHash>

namespace tamrix::service {

namespace {

constexpr int kRounds = 10000;

// Salt and hash of modes 1..4.
const PasswordHash kHashes[kModeCount] = {
    {},
    {"8a80f8fbe8faffc003a0317b00e4fe35", "69e529285134a9e29dd29540ed2427e4f77752528f4161eaa7d4183bc3711ae5"},
    {"fafe600ab2543bf1ad7fffee739d620f", "b5b7f879dbe00690cfa9aa97619b0ce8a3b234ea5a0a555c7fd2d91f2ead8294"},
    {"27f982fde7acf568b29da139f99676c7", "66e4dd535cdaaf9cbade6e8f0ed11eb9295d6a66260654c414ffcf35aa3b92f0"},
    {"2bfbc759c54c3d5c340a5b2777789564", "e09a03573c803737de303248cdca39bc1c7517ce569fdd3c461a86edf6f1d1ea"},
};

} // namespace

// A linear search of kModeLevels. Any level not in it, such as 15 or -5, yields index 0, so
// appliedLevel(15) is 0 and rightsForLevel grants nothing.
int modeIndexOfLevel(int level)
{
    for (int i = 0; i < kModeCount; ++i)
        if (kModeLevels[static_cast<std::size_t>(i)] == level)
            return i;
    return 0;
}

int appliedLevel(int level)
{
    return kModeLevels[static_cast<std::size_t>(modeIndexOfLevel(level))];
}

AccessRights rightsForLevel(int level)
{
    const int l = appliedLevel(level);
    AccessRights r;
    // This right is tied to levels 5 and 30 only, so levels 10 and 20 do not get it; the other
    // rights grow with the level.
    r.oldTextEntriesVisible = l == 5 || l == 30;
    r.settingDialogsOk = l >= 10;
    r.firmwareStart = l >= 20;
    r.consolePage = l >= 20;
    r.languageCheckField = l >= 30;
    r.inputComments = l >= 10;
    return r;
}

// The hex salt is decoded first. Round one hashes the salt followed by the UTF-8 password, and
// each of the other 9999 rounds hashes the previous digest followed by the salt. toHex gives
// lowercase, so a stored hash must be lowercase to compare equal.
QByteArray hashPassword(const QString &password, const QByteArray &saltHex)
{
    const QByteArray salt = QByteArray::fromHex(saltHex);
    QByteArray key = QCryptographicHash::hash(salt + password.toUtf8(), QCryptographicHash::Sha256);
    for (int i = 1; i < kRounds; ++i)
        key = QCryptographicHash::hash(key + salt, QCryptographicHash::Sha256);
    return key.toHex();
}

bool passwordMatches(int modeIndex, const QString &typed)
{
    // Mode 0 is tested before the range check so that it needs no password; its table entry is
    // empty and never read.
    if (modeIndex == 0)
        return true;
    if (modeIndex < 0 || modeIndex >= kModeCount)
        return false;
    const PasswordHash &h = kHashes[modeIndex];
    return hashPassword(typed, h.salt) == h.hash;
}

} // namespace tamrix::service
