/*
 * Runs the command-line tool through testutil::runCtl against a group saved in SetUp, in which
 * only print text 2 holds a picture, and checks exit codes, error text and the files left behind.
 * An export followed by an import must reproduce every group member byte for byte. An import
 * refuses to overwrite an existing member unless --force is given. Each failure leaves earlier
 * files as they were or creates no target folder.
 */
#include "archive/archive.h"
#include "model/groupfile.h"
#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;

namespace {

class CliArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir().mkpath(tmp.filePath("F"));
        group = tmp.filePath("F/Eier.tmg");
        Group g;
        // Only text 2 holds an object; the empty texts are still saved as group members.
        g.text(2).insertObject(kKindGraphic, 3, 4)->setPicture(QImage(4, 4, QImage::Format_Indexed8));
        ASSERT_EQ(saveGroup(g, group), 0);
        archive = tmp.filePath("Eier.ztmg");
        target = tmp.filePath("out");
    }
    QTemporaryDir tmp;
    QString group, archive, target;
};

} // namespace

TEST_F(CliArchiveTest, ExportAndImportRoundTrip)
{
    auto r = testutil::runCtl({"export", group, archive});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    r = testutil::runCtl({"import", archive, target});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    for (const QString &name : groupMemberNames(group))
        EXPECT_EQ(testutil::readFile(target + "/" + name), testutil::readFile(tmp.filePath("F/" + name)))
            << name.toStdString();
    // The default archive password must never appear in the tool's normal output.
    EXPECT_FALSE(r.out.contains(kArchivePasswordDefault));
}

TEST_F(CliArchiveTest, ImportRefusesToOverwriteWithoutForce)
{
    ASSERT_EQ(testutil::runCtl({"export", group, archive}).exitCode, 0);
    QDir().mkpath(target);
    // A member file already exists in the target with foreign content.
    testutil::writeFile(target + "/Eier_05.tmx", "mine");
    auto r = testutil::runCtl({"import", archive, target});
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_TRUE(r.err.contains("--force"));
    EXPECT_EQ(testutil::readFile(target + "/Eier_05.tmx"), "mine");
    // A refused import writes no member at all, not even the group file.
    EXPECT_FALSE(QFileInfo::exists(target + "/Eier.tmg")); // nothing written

    r = testutil::runCtl({"import", "--force", archive, target});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_EQ(testutil::readFile(target + "/Eier_05.tmx"), testutil::readFile(tmp.filePath("F/Eier_05.tmx")));
}

TEST_F(CliArchiveTest, FailuresWriteNothing)
{
    // A missing print text stops the export; the old archive stays.
    testutil::writeFile(archive, "old");
    // With member 8 gone the export fails with exit code 1 and names the file, even with --force,
    // and the old archive keeps its content.
    ASSERT_TRUE(QFile::remove(tmp.filePath("F/Eier_08.tmx")));
    auto r = testutil::runCtl({"export", group, archive, "--force"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("Eier_08.tmx"));
    EXPECT_EQ(testutil::readFile(archive), "old");

    // An archive of another password, a damaged one and a missing one.
    testutil::writeFile(tmp.filePath("F/Eier_08.tmx"), testutil::readFile(tmp.filePath("F/Eier_07.tmx")));
    ASSERT_TRUE(exportGroupArchive(group, archive, {}, "other").ok());
    EXPECT_EQ(testutil::runCtl({"import", archive, target}).exitCode, 1);
    // A short file that is not a readable archive.
    testutil::writeFile(tmp.filePath("junk.ztmg"), "PK\x05\x06 junk");
    EXPECT_EQ(testutil::runCtl({"import", tmp.filePath("junk.ztmg"), target}).exitCode, 1);
    EXPECT_EQ(testutil::runCtl({"import", tmp.filePath("none.ztmg"), target}).exitCode, 3);
    // None of the failed imports created the target folder.
    EXPECT_FALSE(QFileInfo::exists(target));

    // A missing destination argument gives exit code 2 for both commands.
    EXPECT_EQ(testutil::runCtl({"import", archive}).exitCode, 2);
    EXPECT_EQ(testutil::runCtl({"export", group}).exitCode, 2);
}
