/*
 * Tests the Top.ini round trip: writeTopIni stores a TopIniState as fifteen CRLF-terminated lines,
 * and readTopIni reads them back through parseTopIni, which turns down files of another version or
 * length and clamps the current number into one to eight.
 */
#include "app/topini.h"

#include "testutil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;

TEST(TopIni, WritesFifteenLinesAndReadsThemBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Top.ini"));
    TopIniState state;
    state.current = 3;
    state.groupPath = QStringLiteral("C:/Daten/Eier.tmg");
    state.textPaths[0] = QStringLiteral("C:/Daten/Eier_01.tmx");
    state.textPaths[7] = QStringLiteral("Grüße.tmx");
    ASSERT_TRUE(writeTopIni(path, state));
    // Expected layout: version header, "-", current number, "-", group path, "-", the eight text
    // paths (slots left unset become empty lines), then a closing "-"; ü and ß come out as one
    // byte each.
    EXPECT_EQ(testutil::readFile(path),
              QByteArray("V02.00\r\n-\r\n3\r\n-\r\nC:/Daten/Eier.tmg\r\n-\r\nC:/Daten/Eier_01.tmx\r\n"
                         "\r\n\r\n\r\n\r\n\r\n\r\nGr\xfc\xdf"
                         "e.tmx\r\n-\r\n"));
    const auto back = readTopIni(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->current, 3);
    EXPECT_EQ(back->groupPath, state.groupPath);
    EXPECT_EQ(back->textPaths, state.textPaths);
}

TEST(TopIni, ForeignOrShortFilesAreIgnored)
{
    QStringList lines = topIniLines(TopIniState());
    ASSERT_EQ(lines.size(), 15);
    EXPECT_TRUE(parseTopIni(lines));
    // Fourteen lines, one short of a full file, must fail.
    EXPECT_FALSE(parseTopIni(lines.mid(0, 14)));
    QStringList old = lines;
    old[0] = QStringLiteral("V01.00");
    EXPECT_FALSE(parseTopIni(old));
    EXPECT_FALSE(parseTopIni({}));

    QTemporaryDir dir;
    EXPECT_FALSE(readTopIni(dir.filePath(QStringLiteral("Top.ini"))));
    // The writer does not create missing folders, so writing into one fails.
    EXPECT_FALSE(writeTopIni(dir.filePath(QStringLiteral("no/such/Top.ini")), TopIniState()));
}

TEST(TopIni, CurrentNumberOutsideOneToEightGivesOne)
{
    for (const auto &[line, want] : {std::pair{"8", 8}, std::pair{"0", 1}, std::pair{"9", 1},
                                     std::pair{"x", 1}, std::pair{"", 1}, std::pair{"-2", 1}}) {
        QStringList lines = topIniLines(TopIniState());
        // Index 2 is the current-number line, after the version header and the first "-".
        lines[2] = QString::fromLatin1(line);
        EXPECT_EQ(parseTopIni(lines)->current, want) << line;
    }
}
