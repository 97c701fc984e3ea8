// Operating modes: passwords and the rights of each access level.
#include "service/accesslevel.h"

#include <gtest/gtest.h>

using namespace tamrix::service;

TEST(AccessLevel, PasswordsOfTheModes)
{
    const struct {
        int mode;
        const char *typed;
        bool accepted;
    } cases[] = {
        {0, "", true},
        {0, "anything", true},
        {1, "plovik", true},
        {1, "Plovik", false},
        {1, "plovik ", false},
        {1, "", false},
        {2, "bruzo", true},
        {2, "plovik", false},
        {3, "fjordal Wemkip", true},
        {3, "fjordal wemkip", false},
        {4, "qorlam", true},
        {4, "QORLAM", false},
        {5, "qorlam", false},
        {-1, "", false},
    };
    // Passwords match exactly: case and a trailing space matter, mode 0 accepts any text including
    // an empty one, and modes 5 and -1 accept nothing.
    for (const auto &c : cases)
        EXPECT_EQ(passwordMatches(c.mode, QString::fromUtf8(c.typed)), c.accepted) << c.mode << " " << c.typed;
}

TEST(AccessLevel, RightsPerLevel)
{
    // level: old-text entries, setting OK, firmware start, console, language check, input comments
    const struct {
        int level;
        AccessRights rights;
    } cases[] = {
        {0, {false, false, false, false, false, false}},
        {5, {true, false, false, false, false, false}},
        {10, {false, true, false, false, false, true}},
        {20, {false, true, true, true, false, true}},
        {30, {true, true, true, true, true, true}},
        {7, {false, false, false, false, false, false}}, // unknown levels count as 0
        {99, {false, false, false, false, false, false}},
    };
    // Each level's six rights are compared as a whole struct, so any single wrong right fails the
    // case.
    for (const auto &c : cases)
        EXPECT_EQ(rightsForLevel(c.level), c.rights) << c.level;
    EXPECT_EQ(appliedLevel(7), 0);
    // Level 20 belongs to mode index 3, the mode whose password has two words.
    EXPECT_EQ(modeIndexOfLevel(20), 3);
}
