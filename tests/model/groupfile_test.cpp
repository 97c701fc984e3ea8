/*
 * Checks how a group of eight print texts is written to and read from a group file and the member
 * files beside it. saveGroup writes a header line and eight FILE_PATH lines, names the members
 * through groupTextPath, and reports each member as it is saved. loadGroup needs at least nine
 * lines, but it takes the members from the paths beside the group file: it leaves a missing or
 * newer member empty and throws on a damaged one. loadWholeGroup refuses any member that does not
 * load. Groups come from numberedGroup, and edited files get their CRC rewritten with crc16 so
 * that only the intended fault remains.
 */
#include "base/crc16.h"
#include "model/groupfile.h"

#include "testutil.h"

#include <QDir>
#include <QtEndian>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;

namespace {

// A group whose print text N holds N text objects.
Group numberedGroup()
{
    // Member n holds n text objects, so a member loaded from the wrong file shows up as a wrong
    // object count.
    Group g;
    for (int n = 1; n <= Group::kSize; ++n)
        for (int i = 0; i < n; ++i)
            g.text(n).insertObject(kKindText, i, n, QStringLiteral("T%1").arg(n));
    return g;
}

} // namespace

TEST(GroupFile, SavingEierWritesNineLinesAndEightPrintTexts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Eier.tmg"));
    Group g = numberedGroup();
    std::vector<int> steps;
    // The first callback receives each member number as that member is saved, in the order 1 to 8.
    EXPECT_EQ(saveGroup(g, path, {[&](int n) { steps.push_back(n); }, {}}), 0);

    // The lines of the group file end in CRLF and name each member by its file name only, relative
    // to the group file.
    EXPECT_EQ(testutil::readFile(path),
              QByteArray("Tamrix-PrintText-GroupFile-Version: V01.00\r\n"
                         "FILE_PATH_01: Eier_01.tmx\r\nFILE_PATH_02: Eier_02.tmx\r\n"
                         "FILE_PATH_03: Eier_03.tmx\r\nFILE_PATH_04: Eier_04.tmx\r\n"
                         "FILE_PATH_05: Eier_05.tmx\r\nFILE_PATH_06: Eier_06.tmx\r\n"
                         "FILE_PATH_07: Eier_07.tmx\r\nFILE_PATH_08: Eier_08.tmx\r\n"));
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    for (int n = 1; n <= 8; ++n) {
        const QString textPath = dir.filePath(QStringLiteral("Eier_0%1.tmx").arg(n));
        EXPECT_EQ(g.text(n).filePath(), textPath);
        EXPECT_EQ(readPrintTextFile(textPath).objectCount(), n);
        EXPECT_EQ(g.text(n).checksum(), readPrintTextFile(textPath).checksum());
    }
    EXPECT_EQ(g.name(), QStringLiteral("Eier.tmg"));
    EXPECT_EQ(g.path(), path);
    EXPECT_FALSE(g.isChanged());
    // Exactly nine files remain: the group file and its eight members, with nothing left over from
    // writing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 9);
}

TEST(GroupFile, LoadingTakesThePrintTextsBesideTheGroupFile)
{
    QTemporaryDir dir;
    Group saved = numberedGroup();
    saveGroup(saved, dir.filePath(QStringLiteral("Eier.tmg")));
    // Nine lines of any content: the lines do not name the print texts.
    const QString path = dir.filePath(QStringLiteral("Eier.tmg"));
    // Split on CRLF, LF or CR alike, this makes exactly nine lines: x, an empty line, foo, bar,
    // baz, the FILE_PATH line, 7, 8 and 9. Their content is ignored, so the line naming other.tmx
    // does not redirect member 1.
    testutil::writeFile(path, "x\r\n\r\nfoo\nbar\rbaz\r\nFILE_PATH_01: other.tmx\r\n7\r\n8\r\n9");
    QFile::remove(dir.filePath(QStringLiteral("Eier_05.tmx")));

    Group g;
    // The object placed in member 5 beforehand must be gone after loading, because that member's
    // file is missing.
    g.text(5).insertObject(kKindText, 0, 0);
    ASSERT_EQ(loadGroup(g, path), 0);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(g.text(n).objectCount(), n == 5 ? 0 : n) << n;
        EXPECT_EQ(g.text(n).filePath(), dir.filePath(QStringLiteral("Eier_0%1.tmx").arg(n)));
    }
    EXPECT_EQ(g.text(3).checksum(), saved.text(3).checksum());
    EXPECT_EQ(g.name(), QStringLiteral("Eier.tmg"));
    EXPECT_FALSE(g.isChanged());
}

TEST(GroupFile, MissingOrShortGroupFileChangesNothing)
{
    QTemporaryDir dir;
    Group g;
    g.text(1).insertObject(kKindText, 0, 0);
    // A missing group file gives -1, and a group file with fewer than nine lines gives -2,
    // including an empty one. In each case the group keeps its members, its default name and its
    // changed flag.
    EXPECT_EQ(loadGroup(g, dir.filePath(QStringLiteral("none.tmg"))), -1);

    const QString eight = dir.filePath(QStringLiteral("acht.tmg"));
    testutil::writeFile(eight, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
    EXPECT_EQ(loadGroup(g, eight), -2);
    testutil::writeFile(eight, QByteArray());
    EXPECT_EQ(loadGroup(g, eight), -2);
    EXPECT_EQ(g.text(1).objectCount(), 1);
    EXPECT_EQ(g.name(), QStringLiteral("Tamrix"));
    EXPECT_TRUE(g.isChanged());
}

TEST(GroupFile, DamagedPrintTextStopsTheLoadingThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("G.tmg"));
    Group saved = numberedGroup();
    saveGroup(saved, path);
    const QString third = dir.filePath(QStringLiteral("G_03.tmx"));
    QByteArray bytes = testutil::readFile(third);
    // Overwriting byte 10 damages member 3, so loading it throws with number 6.
    bytes[10] = 'x';
    testutil::writeFile(third, bytes);

    Group g;
    g.text(4).insertObject(kKindGraphic, 0, 0);
    try {
        loadGroup(g, path);
        FAIL() << "damaged print text loaded";
    } catch (const PrintTextFileError &e) {
        EXPECT_EQ(e.number(), 6);
    }
    // Members before the damaged one are loaded and the damaged one is left empty. Members after
    // it keep their old contents. The group already carries the new name, yet it stays changed.
    EXPECT_EQ(g.text(1).objectCount(), 1);
    EXPECT_EQ(g.text(2).objectCount(), 2);
    EXPECT_EQ(g.text(3).objectCount(), 0);
    EXPECT_EQ(g.text(4).objectCount(), 1); // not reached
    EXPECT_EQ(g.name(), QStringLiteral("G.tmg"));
    EXPECT_TRUE(g.isChanged());
}

TEST(GroupFile, NewerPrintTextStaysEmptyAndLoadingGoesOn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("G.tmg"));
    Group saved = numberedGroup();
    saveGroup(saved, path);
    const QString second = dir.filePath(QStringLiteral("G_02.tmx"));
    QByteArray bytes = testutil::readFile(second);
    // After the version byte is raised, the checksum in the first two bytes is recomputed over the
    // rest of the file and stored low byte first. The member then fails only on its version.
    bytes[2] = 0x01; // version 0x0201
    const auto *rest = reinterpret_cast<const std::uint8_t *>(bytes.constData()) + 2;
    const std::uint16_t crc = crc16({rest, static_cast<size_t>(bytes.size() - 2)});
    bytes[0] = static_cast<char>(crc & 0xFF);
    bytes[1] = static_cast<char>(crc >> 8);
    testutil::writeFile(second, bytes);

    Group g;
    std::vector<int> refused;
    // The second callback hears of each member refused for its version, together with the error.
    // Loading still returns 0 and goes on to member 8.
    ASSERT_EQ(loadGroup(g, path, {{}, [&](int n, const PrintTextFileError &e) {
                                      refused.push_back(n);
                                      EXPECT_EQ(e.version(), 0x0201);
                                  }}),
              0);
    EXPECT_EQ(refused, std::vector<int>{2});
    EXPECT_EQ(g.text(2).objectCount(), 0);
    EXPECT_EQ(g.text(8).objectCount(), 8);
}

TEST(GroupFile, SaveErrorKeepsTheChangedState)
{
    QTemporaryDir dir;
    Group g = numberedGroup();
    // The third print text's file name is taken by a folder: nothing is
    // put in place, not even the print texts before it.
    QDir(dir.path()).mkdir(QStringLiteral("G_03.tmx"));
    const QString before = g.name();
    EXPECT_THROW(saveGroup(g, dir.filePath(QStringLiteral("G.tmg"))), PrintTextFileError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("G_02.tmx"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("G.tmg"))));
    EXPECT_TRUE(g.isChanged());
    // It keeps its name: a group named after a file never written would be
    // saved there again and remembered as the last group.
    EXPECT_EQ(g.name(), before);
}

TEST(GroupFile, TextPathsDropOnlyTheLastExtension)
{
    // Only the last suffix of the file name is replaced. A dot in a folder name, or an earlier dot
    // in the name, stays as it is, and a name without an extension simply gets _NN.tmx.
    EXPECT_EQ(groupTextPath(QStringLiteral("a.b/Eier.tmg"), 1), QStringLiteral("a.b/Eier_01.tmx"));
    EXPECT_EQ(groupTextPath(QStringLiteral("a.b/Eier"), 8), QStringLiteral("a.b/Eier_08.tmx"));
    EXPECT_EQ(groupTextPath(QStringLiteral("x/Eier.alt.tmg"), 2), QStringLiteral("x/Eier.alt_02.tmx"));
}

// For sending and printing a group loads whole or not at all: a missing
// print text or one of a newer version is an error naming the file, not an
// empty print text.
TEST(GroupFile, WholeGroupRefusesMembersThatDoNotLoad)
{
    QTemporaryDir dir;
    Group g = numberedGroup();
    const QString path = dir.filePath(QStringLiteral("G.tmg"));
    ASSERT_EQ(saveGroup(g, path), 0);
    Group loaded;
    // A freshly saved group loads whole and returns 0.
    EXPECT_EQ(loadWholeGroup(loaded, path), 0);

    QByteArray newer = testutil::readFile(groupTextPath(path, 5));
    // Bytes 2 and 3 are set to version 0x0201. The CRC in bytes 0 and 1 is then rewritten
    // little-endian, so only the version is wrong.
    newer[2] = 0x01;
    newer[3] = 0x02; // version 0x0201
    const auto *rest = reinterpret_cast<const std::uint8_t *>(newer.constData()) + 2;
    qToLittleEndian<std::uint16_t>(crc16({rest, static_cast<size_t>(newer.size() - 2)}),
                                   reinterpret_cast<uchar *>(newer.data()));
    testutil::writeFile(groupTextPath(path, 5), newer);
    try {
        loadWholeGroup(loaded, path);
        FAIL() << "a newer print text was loaded";
    } catch (const PrintTextFileError &e) {
        EXPECT_EQ(e.kind(), PrintTextFileError::Kind::UnsupportedVersion);
    }
    // loadGroup still opens the group and marks member 5 as NewerVersion. Saving resets that mark
    // to Loaded, which is checked on a copy so that loaded keeps its own state for the next call.
    EXPECT_EQ(loadGroup(loaded, path), 0) << "the window still opens what it can";
    // What it could not open says so, until the group is saved again.
    EXPECT_EQ(loaded.text(5).fileLoad(), PrintText::FileLoad::NewerVersion);
    EXPECT_EQ(loaded.text(4).fileLoad(), PrintText::FileLoad::Loaded);
    Group saved = loaded;
    ASSERT_EQ(saveGroup(saved, dir.filePath(QStringLiteral("H.tmg"))), 0);
    EXPECT_EQ(saved.text(5).fileLoad(), PrintText::FileLoad::Loaded);

    // With member 2 deleted, loadWholeGroup throws CannotRead, and its message, given the group
    // path, names G_02.tmx.
    ASSERT_TRUE(QFile::remove(groupTextPath(path, 2)));
    try {
        loadWholeGroup(loaded, path);
        FAIL() << "a group without its second print text was loaded";
    } catch (const PrintTextFileError &e) {
        EXPECT_EQ(e.kind(), PrintTextFileError::Kind::CannotRead);
        EXPECT_TRUE(e.message(path).contains(QStringLiteral("G_02.tmx"))) << e.message(path).toStdString();
    }
}
