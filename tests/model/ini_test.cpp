/*
 * Checks the two plain-text settings files. writeTopIni, readTopIni and the line-level topIniLines
 * and parseTopIni are tested for the exact CRLF layout, the version check, the fifteen-line rule
 * and the fallback for the current number. writeSettingsFile, settingsLines and applySettingsLines
 * are tested for their key, value and blank-line blocks, for how each value line is read back, and
 * for leaving the target untouched when the file is missing.
 */
#include "app/topini.h"
#include "service/settingsfile.h"

#include "testutil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;

TEST(TopIni, WritesFifteenLinesAndReadsThemBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Top.ini"));
    TopIniState state;
    // current, groupPath and the eight textPaths each get their own line, so the unset paths at
    // indices 1 to 6 come out as empty lines below.
    state.current = 3;
    state.groupPath = QStringLiteral("C:/Daten/Eier.tmg");
    state.textPaths[0] = QStringLiteral("C:/Daten/Eier_01.tmx");
    state.textPaths[7] = QStringLiteral("Grüße.tmx");
    ASSERT_TRUE(writeTopIni(path, state));
    // The fifteen lines, each ending in CRLF, are: version, separator, current number, separator,
    // group path, separator, eight text paths and a closing separator. The non-ASCII name is
    // written one byte per character.
    EXPECT_EQ(testutil::readFile(path),
              QByteArray("V02.00\r\n-\r\n3\r\n-\r\nC:/Daten/Eier.tmg\r\n-\r\nC:/Daten/Eier_01.tmx\r\n"
                         "\r\n\r\n\r\n\r\n\r\n\r\nGr\xfc\xdf" "e.tmx\r\n-\r\n"));
    const auto back = readTopIni(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->current, 3);
    EXPECT_EQ(back->groupPath, state.groupPath);
    EXPECT_EQ(back->textPaths, state.textPaths);
}

TEST(TopIni, ForeignOrShortFilesAreIgnored)
{
    QStringList lines = topIniLines(TopIniState());
    // A default state still yields fifteen lines. Parsing needs all fifteen, so dropping the last
    // line is enough to refuse the file.
    ASSERT_EQ(lines.size(), 15);
    EXPECT_TRUE(parseTopIni(lines));
    EXPECT_FALSE(parseTopIni(lines.mid(0, 14)));
    QStringList old = lines;
    // Only the version line differs, so the refusal comes from the version alone.
    old[0] = QStringLiteral("V01.00");
    EXPECT_FALSE(parseTopIni(old));
    EXPECT_FALSE(parseTopIni({}));

    QTemporaryDir dir;
    EXPECT_FALSE(readTopIni(dir.filePath(QStringLiteral("Top.ini"))));
    EXPECT_FALSE(writeTopIni(dir.filePath(QStringLiteral("no/such/Top.ini")), TopIniState()));
}

TEST(TopIni, CurrentNumberOutsideOneToEightGivesOne)
{
    // Each pair is the third line's text and the number expected back. 8 is kept, while 0, 9,
    // non-numeric, empty and negative text all give 1.
    for (const auto &[line, want] : {std::pair{"8", 8}, std::pair{"0", 1}, std::pair{"9", 1},
                                     std::pair{"x", 1}, std::pair{"", 1}, std::pair{"-2", 1}}) {
        QStringList lines = topIniLines(TopIniState());
        lines[2] = QString::fromLatin1(line);
        EXPECT_EQ(parseTopIni(lines)->current, want) << line;
    }
}

TEST(SettingsFile, RoundTripAndLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamrix.ini"));
    Settings s;
    s.languageFile = QStringLiteral("../LANGUAGE/Français.lng");
    s.inputComments[0] = QStringLiteral("Lichtschranke");
    s.inputComments[7] = QStringLiteral("two\nlines");
    s.serialUsb = false;
    s.bluetooth = true;
    s.updateServer = QStringLiteral("ftps://updates.example:2121/Tamrix");
    s.updatePassword = QStringLiteral("geheim");
    ASSERT_TRUE(writeSettingsFile(path, s));

    const QStringList lines = settingsLines(s);
    // The 44 lines are a three-line language block, eight three-line comment blocks, a five-line
    // communication block (key, three flags, blank) and four three-line update blocks.
    ASSERT_EQ(lines.size(), 3 + 8 * 3 + 5 + 4 * 3);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("[Form_Sprachen->PfadFileName]"), s.languageFile, QString()}));
    EXPECT_EQ(lines.at(3), QStringLiteral("[FormServiceMainUnit50->Edit_Drava20_X2_Kommentar->Text]"));
    // Comment slot 0 is written under the X2 key and slot 7 under the X9 key, at 3 + 7 × 3 = 24.
    EXPECT_EQ(lines.at(24), QStringLiteral("[FormServiceMainUnit50->Edit_Drava20_X9_Kommentar->Text]"));
    // The flags are written in the order serialUsb, bluetooth, network as 0 or 1, so false, true,
    // false gives 0, 1, 0.
    EXPECT_EQ(lines.mid(27, 5), (QStringList{QStringLiteral("[Kommunikation]"), QStringLiteral("0"), QStringLiteral("1"),
                                          QStringLiteral("0"), QString()}));
    EXPECT_EQ(lines.mid(32, 3), (QStringList{QStringLiteral("[Update->Server]"), s.updateServer, QString()}));
    EXPECT_EQ(lines.at(35), QStringLiteral("[Update->Benutzer]"));
    // The user line is written as tamrix even though this test sets no user.
    EXPECT_EQ(lines.at(36), QStringLiteral("tamrix"));

    Settings back;
    ASSERT_TRUE(readSettingsFile(path, back));
    // The line count above stays 44, and the line break inside the comment is read back as a
    // space.
    s.inputComments[7] = QStringLiteral("two lines");
    EXPECT_EQ(back, s);
}

TEST(SettingsFile, ReadingRules)
{
    struct Case {
        QStringList lines;
        bool serialUsb, bluetooth, network;
    };
    const QString key = QStringLiteral("[Kommunikation]");
    // Each case gives the lines and the three flags expected back. Integers other than 0 (2, −1,
    // 7) set a flag and 0 clears it. Text that is not a number leaves the flag as it was:
    // serialUsb keeps its default true, and bluetooth keeps the false set below.
    const Case cases[] = {
        {{key, QStringLiteral("x"), QStringLiteral("2"), QStringLiteral("0")}, true, true, false},
        {{key, QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("x")}, false, false, false},
        {{key, QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("7")}, true, false, true},
        {{QStringLiteral("a"), key}, true, false, false},                 // key on the last line: not read
        {{key, QStringLiteral("0")}, false, false, false},                // only the lines that are there
    };
    for (const Case &c : cases) {
        Settings s;
        // Starting bluetooth at false makes a kept value distinguishable from one that was read as
        // 1.
        s.bluetooth = false;
        applySettingsLines(c.lines, s);
        EXPECT_EQ(s.serialUsb, c.serialUsb) << c.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(s.bluetooth, c.bluetooth) << c.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(s.network, c.network) << c.lines.join(QLatin1Char('|')).toStdString();
    }

    Settings s;
    // The X5 key fills slot 3, counting X2 as slot 0. The language key sits on the last line with
    // no value after it, so languageFile stays empty.
    applySettingsLines({QStringLiteral("[FormServiceMainUnit50->Edit_Drava20_X5_Kommentar->Text]"), QStringLiteral("Tür"),
                        QString(), QStringLiteral("[Form_Sprachen->PfadFileName]")},
                       s);
    EXPECT_EQ(s.inputComments[3], QStringLiteral("Tür"));
    EXPECT_EQ(s.inputComments[0], QStringLiteral(".........................."));
    EXPECT_TRUE(s.languageFile.isEmpty());

    QTemporaryDir dir;
    Settings untouched;
    EXPECT_FALSE(readSettingsFile(dir.filePath(QStringLiteral("Tamrix.ini")), untouched));
    // A failed read leaves every field of the target at its default.
    EXPECT_EQ(untouched, Settings());
}

TEST(SettingsFile, DownloadCheckIsWrittenOnlyWhenSet)
{
    Settings s;
    // The verify-download block is left out while the flag is false and written once it is true.
    EXPECT_FALSE(settingsLines(s).contains(QString::fromLatin1(kVerifyDownloadKey)));
    s.verifyAfterDownload = true;
    const QStringList lines = settingsLines(s);
    ASSERT_TRUE(lines.contains(QString::fromLatin1(kVerifyDownloadKey)));
    Settings back;
    applySettingsLines(lines, back);
    EXPECT_EQ(back, s);
    // A 0 under the key turns the flag off again, so reading can clear the flag as well as set it.
    applySettingsLines({QString::fromLatin1(kVerifyDownloadKey), QStringLiteral("0")}, back);
    EXPECT_FALSE(back.verifyAfterDownload);
}
