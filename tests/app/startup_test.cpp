/*
 * Tests start-up pieces: the folder table made below a base folder, how that base folder is
 * chosen, and copying shipped files for an installed layout. Also covered are emptying the
 * temporary folder without following links, the single-instance guard, the tick-driven start-up
 * sequence and the screen DPI check. Each folder test builds its own tree inside a QTemporaryDir.
 */
#include "base/folders.h"
#include "app/shippedfiles.h"
#include "app/singleinstance.h"
#include "app/startupchecks.h"
#include "app/startupsequence.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;

TEST(Folders, TableIsMadeBelowTheBaseAndAFailedFolderKeepsTheStartFolder)
{
    QTemporaryDir tmp;
    const QString base = tmp.path() + QStringLiteral("/base");
    const QString start = base + QStringLiteral("/BIN");
    QDir().mkpath(start);
    // A file named LOG blocks that folder, so the Log entry must fall back to the start folder.
    testutil::writeFile(base + QStringLiteral("/LOG"), "a file where a folder belongs");

    const FolderTable t = FolderTable::create(start, base);
    // Table paths end with a slash: the start folder gets one appended, and the others are folders
    // such as CONFIG and HEX below the base.
    EXPECT_EQ(t.path(Folder::Start), start + QLatin1Char('/'));
    EXPECT_EQ(t.path(Folder::Config), base + QStringLiteral("/CONFIG/"));
    EXPECT_EQ(t.path(Folder::Hex), base + QStringLiteral("/HEX/"));
    EXPECT_EQ(t.path(Folder::Log), start + QLatin1Char('/'));
    EXPECT_TRUE(QFileInfo(base + QStringLiteral("/BMP/1")).isDir());
    // The loop starts at 1, checking every entry after the first for the trailing slash.
    for (int i = 1; i < kFolderCount; ++i)
        EXPECT_TRUE(t.path(static_cast<Folder>(i)).endsWith(QLatin1Char('/')));
}

TEST(Folders, BaseFolderIsTheParentOfTheProgramFolderUnlessOverridden)
{
    QTemporaryDir tmp;
    QDir().mkpath(tmp.path() + QStringLiteral("/app/bin"));
    // With an empty override the base is the program folder's parent, so app/bin gives app; a
    // given override is used as it stands.
    EXPECT_EQ(resolveBaseFolder(tmp.path() + QStringLiteral("/app/bin"), {}), tmp.path() + QStringLiteral("/app"));
    EXPECT_EQ(resolveBaseFolder(tmp.path() + QStringLiteral("/app/bin"), tmp.path() + QStringLiteral("/home")),
              tmp.path() + QStringLiteral("/home"));
}

TEST(Folders, AnInstalledProgramKeepsItsFoldersInTheUsersDataFolderAndFindsItsShippedFiles)
{
    // As the Debian package lays it out: PREFIX/bin and PREFIX/share/tamrix.
    QTemporaryDir tmp;
    const QString prefix = tmp.path() + QStringLiteral("/usr");
    const QString bin = prefix + QStringLiteral("/bin");
    QDir().mkpath(bin);
    // A share/tamrix tree beside bin, holding one language file and one manual, the two files
    // copyShippedFiles is expected to copy.
    QDir().mkpath(prefix + QStringLiteral("/share/tamrix/LANGUAGE"));
    QDir().mkpath(prefix + QStringLiteral("/share/tamrix/HELP"));
    testutil::writeFile(prefix + QStringLiteral("/share/tamrix/LANGUAGE/English.lng"), "lng");
    testutil::writeFile(prefix + QStringLiteral("/share/tamrix/HELP/User_Manual.pdf"), "%PDF-");

    // Never the prefix, even where it could be written.
    EXPECT_TRUE(isInstalledProgramFolder(bin));
    // For such a folder the base is Tamrix under the user's generic data location, unless an
    // override is given.
    EXPECT_EQ(resolveBaseFolder(bin, {}),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tamrix"));
    EXPECT_EQ(resolveBaseFolder(bin, tmp.path() + QStringLiteral("/home")), tmp.path() + QStringLiteral("/home"));

    const FolderTable folders = FolderTable::create(bin, tmp.path() + QStringLiteral("/home"));
    // copyShippedFiles answers how many files it copied into the Language and Help folders.
    EXPECT_EQ(copyShippedFiles(bin, folders), 2);
    EXPECT_EQ(testutil::readFile(folders.path(Folder::Language) + QStringLiteral("English.lng")), QByteArray("lng"));
    EXPECT_TRUE(QFileInfo(folders.path(Folder::Help) + QStringLiteral("User_Manual.pdf")).isFile());
    EXPECT_EQ(copyShippedFiles(bin, folders), 0) << "files there are kept";
}

TEST(Folders, EmptyingTheTemporaryFolderNeverFollowsALinkOutOfIt)
{
    QTemporaryDir tmp;
    const QString outside = tmp.path() + QStringLiteral("/outside");
    const QString tmpFolder = tmp.path() + QStringLiteral("/TMP");
    QDir().mkpath(outside + QStringLiteral("/sub"));
    QDir().mkpath(tmpFolder + QStringLiteral("/TMG/deeper"));
    testutil::writeFile(outside + QStringLiteral("/keep.txt"), "keep");
    testutil::writeFile(outside + QStringLiteral("/sub/keep2.txt"), "keep");
    testutil::writeFile(tmpFolder + QStringLiteral("/Kopie.tmx"), "x");
    testutil::writeFile(tmpFolder + QStringLiteral("/.hidden"), "x");
    testutil::writeFile(tmpFolder + QStringLiteral("/TMG/deeper/a.tmx"), "x");
    // Three links inside TMP: to an outside folder, to an outside file one level down, and to
    // nothing. Emptying must remove the links themselves and leave the outside files.
    QFile::link(outside, tmpFolder + QStringLiteral("/link-to-folder"));
    QFile::link(outside + QStringLiteral("/keep.txt"), tmpFolder + QStringLiteral("/TMG/link-to-file"));
    QFile::link(tmp.path() + QStringLiteral("/nowhere"), tmpFolder + QStringLiteral("/dangling"));

    EXPECT_TRUE(emptyFolder(tmpFolder));
    // Hidden and system entries count too, so the .hidden file must be gone.
    EXPECT_TRUE(QDir(tmpFolder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/sub/keep2.txt")));

    // A temporary folder that is itself a link is not emptied.
    const QString linkedTmp = tmp.path() + QStringLiteral("/TMP2");
    QFile::link(outside, linkedTmp);
    EXPECT_FALSE(emptyFolder(linkedTmp));
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep.txt")));
}

TEST(SingleInstance, SecondGuardIsRefusedUntilTheFirstIsReleased)
{
    QTemporaryDir tmp;
    SingleInstance first(tmp.path());
    ASSERT_TRUE(first.acquire());
    {
        // The refused guard goes out of scope here, and its destruction must not end the first
        // copy's hold.
        SingleInstance second(tmp.path());
        EXPECT_FALSE(second.acquire());
    }
    EXPECT_TRUE(first.isHeld()); // the refused copy does not disturb the first
    first.release();
    SingleInstance third(tmp.path());
    // Once the first guard is released, a new guard on the same folder gets it.
    EXPECT_TRUE(third.acquire());
}

TEST(StartupSequence, RunsFourStepsOneTickEachAndStops)
{
    std::vector<int> ran;
    StartupSequence seq({[&] { ran.push_back(0); }, [&] { ran.push_back(1); }, [&] { ran.push_back(2); },
                         [&] { ran.push_back(3); }});
    // tick answers whether more ticks are due: true after steps 0 to 2 and false after step 3. A
    // later tick runs nothing, as ran shows.
    EXPECT_TRUE(seq.tick());
    EXPECT_TRUE(seq.tick());
    EXPECT_TRUE(seq.tick());
    EXPECT_FALSE(seq.tick()); // step 3 leaves the timer stopped
    EXPECT_FALSE(seq.tick());
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));
}

TEST(StartupChecks, OnlyA96DpiScreenIsAccepted)
{
    EXPECT_TRUE(isSupportedScreenDpi(96.0));
    // A value near 96, such as 96.4, passes, while 120 and 72 are refused.
    EXPECT_TRUE(isSupportedScreenDpi(96.4));
    EXPECT_FALSE(isSupportedScreenDpi(120.0));
    EXPECT_FALSE(isSupportedScreenDpi(72.0));
}
