/*
 * Tests the group archive path from file to loaded group. SetUp saves a sample group to disk, and
 * each test exports it to a zip archive with exportGroupArchive, unpacks it into a work folder
 * with importGroupArchive, and loads it into an existing Group through finishGroupImport. Each
 * failing case (wrong password, truncated archive, members in a sub-folder, a damaged print text)
 * checks that the target group keeps what otherGroup gave it, or at least keeps no path into the
 * work folder. Separate tests cover groupCanBeExported, the version and checksum checks of
 * importOldPrintText, and the 8-bit bitmap that saveSelectedPicture writes.
 */
#include "archive/archivegroup.h"
#include "base/crc16.h"
#include "model/printtextfile.h"
#include "testutil.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zip.h>

using namespace tamrix;

namespace {

// Colour index 0 (black) lands on every pixel whose x+y is a multiple of 3, such as (0,0), (1,2)
// and (2,1); all other pixels get index 1 (white).
QImage bars(int w, int h)
{
    QImage img(w, h, QImage::Format_Indexed8);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, (x + y) % 3 == 0 ? 0 : 1);
    return img;
}

// A saved group Eier.tmg whose print text n holds n graphic objects and
// copies n.
void saveSampleGroup(const QString &path)
{
    Group g;
    for (int n = 1; n <= Group::kSize; ++n) {
        PrintParameters p;
        // Each print text gets its own copy count, so after import the parameters show which text
        // came back where.
        p.copies = static_cast<std::uint8_t>(n);
        g.text(n).setParameters(p);
        // Text n gets n graphics at x = 0, 10, 20, ... with widths 5+i; text 3, for example, holds
        // pictures 5, 6 and 7 pixels wide.
        for (int i = 0; i < n; ++i)
            g.text(n).insertObject(kKindGraphic, 10 * i, i)->setPicture(bars(5 + i, 4));
    }
    ASSERT_EQ(saveGroup(g, path), 0);
}

// A group that is visibly not the imported one.
Group otherGroup(const QString &path)
{
    Group g;
    g.setPath(path);
    g.text(1).insertObject(kKindGraphic, 0, 0)->setPicture(bars(3, 3));
    g.text(1).setFilePath(QStringLiteral("/somewhere/Alt_01.tmx"));
    // The flag is cleared last, so the edits above do not leave the group marked as changed.
    g.setChanged(false);
    return g;
}

// Checks exactly the four traits otherGroup set, so any partial load by a failed import shows up
// as a changed path, flag, object count or file path.
void expectUntouched(const Group &g, const QString &path)
{
    EXPECT_EQ(g.path(), path);
    EXPECT_FALSE(g.isChanged());
    EXPECT_EQ(g.text(1).objectCount(), 1);
    EXPECT_EQ(g.text(1).filePath(), QStringLiteral("/somewhere/Alt_01.tmx"));
}

class GroupArchiveTest : public ::testing::Test {
protected:
    // F holds the saved group and temp is the folder the import unpacks into; the archive sits
    // beside both, inside neither.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        QDir().mkpath(tmp.filePath("F"));
        QDir().mkpath(tmp.filePath("temp"));
        groupFile = tmp.filePath("F/Eier.tmg");
        work = tmp.filePath("temp");
        archive = tmp.filePath("Eier.ztmg");
        saveSampleGroup(groupFile);
    }
    QTemporaryDir tmp;
    QString groupFile, work, archive;
};

} // namespace

TEST_F(GroupArchiveTest, ImportLoadsTheGroupWithoutPathsAndMarksItChanged)
{
    ASSERT_TRUE(exportGroupArchive(groupFile, archive).ok());
    Group g = otherGroup(tmp.filePath("Alt.tmg"));
    const ArchiveResult r = importGroupArchive(archive, work);
    // On success the name comes from the archived group file, but the path is cleared and the
    // group is marked changed.
    ASSERT_EQ(finishGroupImport(g, r, work), GroupImportEnd::Loaded);
    EXPECT_EQ(g.name(), QStringLiteral("Eier.tmg"));
    EXPECT_TRUE(g.path().isEmpty());
    EXPECT_TRUE(g.isChanged());
    for (int n = 1; n <= Group::kSize; ++n) {
        EXPECT_TRUE(g.text(n).filePath().isEmpty()) << n;
        EXPECT_EQ(g.text(n).objectCount(), n);
        EXPECT_EQ(g.text(n).parameters().copies, n);
    }
    // With an empty path and the changed flag set, the group cannot be exported until it is saved
    // under a path.
    EXPECT_FALSE(groupCanBeExported(g)); // must be saved first
}

TEST_F(GroupArchiveTest, FailedImportsLeaveTheGroupAsItWas)
{
    const QString altPath = tmp.filePath("Alt.tmg");

    // Wrong password.
    ASSERT_TRUE(exportGroupArchive(groupFile, archive, {}, "not-ours").ok());
    // One group serves all three cases, so each expectUntouched also confirms that earlier
    // failures left nothing behind.
    Group g = otherGroup(altPath);
    // The archive was written with "not-ours" while the import uses the default password, so
    // unpacking fails.
    EXPECT_EQ(finishGroupImport(g, importGroupArchive(archive, work), work), GroupImportEnd::ArchiveFailed);
    expectUntouched(g, altPath);

    // Damaged archive.
    ASSERT_TRUE(exportGroupArchive(groupFile, archive).ok());
    QByteArray bytes = testutil::readFile(archive);
    // A zip keeps its central directory at the end, so cutting the file in half leaves an archive
    // that cannot be read.
    bytes.truncate(bytes.size() / 2);
    testutil::writeFile(archive, bytes);
    // The work folder is emptied between cases, so files left by one attempt cannot satisfy the
    // next.
    ASSERT_TRUE(QDir(work).removeRecursively() && QDir().mkpath(work));
    EXPECT_EQ(finishGroupImport(g, importGroupArchive(archive, work), work), GroupImportEnd::ArchiveFailed);
    expectUntouched(g, altPath);

    // Members in a sub-folder are not found.
    ASSERT_TRUE(QDir(work).removeRecursively() && QDir().mkpath(work));
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("pack/sub")));
    const QString sub = tmp.filePath("pack/sub/Eier.tmg");
    ASSERT_TRUE(QFile::copy(groupFile, sub));
    for (int n = 1; n <= Group::kSize; ++n)
        ASSERT_TRUE(QFile::copy(groupTextPath(groupFile, n), groupTextPath(sub, n)));
    // Store them as "sub/..." by exporting a group whose base name holds the folder.
    {
        int err = 0;
        // The archive is built directly with libzip, replacing the old one, so that every entry is
        // stored under "sub/".
        zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(za, nullptr);
        for (const QString &name : groupMemberNames(sub)) {
            const QByteArray path = QFile::encodeName(tmp.filePath("pack/sub/" + name));
            zip_source_t *src = zip_source_file(za, path.constData(), 0, -1);
            ASSERT_GE(zip_file_add(za, ("sub/" + name).toUtf8().constData(), src, 0), 0);
        }
        ASSERT_EQ(zip_close(za), 0);
    }
    const ArchiveResult r = importGroupArchive(archive, work);
    // Unpacking itself succeeds; only finishGroupImport fails, because no group file lies at the
    // top of the work folder.
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(finishGroupImport(g, r, work), GroupImportEnd::NoGroupFile);
    expectUntouched(g, altPath);
    // Even when no group file is found, the unpacked files do not stay in the work folder.
    EXPECT_TRUE(QDir(work).isEmpty());
}

TEST_F(GroupArchiveTest, DamagedPrintTextStopsTheLoadingButDropsThePaths)
{
    // Flips the lowest bit of the last byte of print text 3 on disk, so the archive carries a
    // member that cannot be loaded.
    QByteArray text = testutil::readFile(groupTextPath(groupFile, 3));
    text[text.size() - 1] = char(text.back() ^ 1);
    testutil::writeFile(groupTextPath(groupFile, 3), text);
    ASSERT_TRUE(exportGroupArchive(groupFile, archive).ok());
    Group g = otherGroup(tmp.filePath("Alt.tmg"));
    EXPECT_EQ(finishGroupImport(g, importGroupArchive(archive, work), work), GroupImportEnd::LoadFailed);
    // Texts 1 and 2 load before loading stops at text 3.
    EXPECT_EQ(g.text(2).objectCount(), 2); // loaded before the damaged one
    EXPECT_TRUE(g.path().isEmpty());       // never the temporary folder
    for (const PrintText &t : g.texts)
        EXPECT_FALSE(t.filePath().startsWith(work));
    EXPECT_TRUE(g.isChanged());
}

TEST(GroupExport, OnlyASavedUnchangedGroup)
{
    QTemporaryDir tmp;
    // A fresh group has no path, so it cannot be exported; saving makes it exportable, and marking
    // it changed refuses it again.
    Group g; // "Neue Gruppe"
    EXPECT_FALSE(groupCanBeExported(g));
    ASSERT_EQ(saveGroup(g, tmp.filePath("G.tmg")), 0);
    EXPECT_TRUE(groupCanBeExported(g));
    g.setChanged(true);
    EXPECT_FALSE(groupCanBeExported(g));
}

TEST(OldPrintText, ImportsOlderVersionsAndRefusesNewerOnes)
{
    QTemporaryDir tmp;
    PrintText source;
    source.insertObject(kKindGraphic, 4, 5)->setPicture(bars(7, 3));
    const QString current = tmp.filePath("current.tmo");
    savePrintText(source, current);
    // The same file with another version number (and its checksum).
    auto withVersion = [&](std::uint16_t version) {
        QByteArray bytes = testutil::readFile(current);
        qToLittleEndian<quint16>(version, bytes.data() + 2);
        qToLittleEndian<quint16>(crc16(bytes.mid(2)), bytes.data());
        const QString path = tmp.filePath(QStringLiteral("v%1.tmo").arg(version, 4, 16, QLatin1Char('0')));
        testutil::writeFile(path, bytes);
        return path;
    };

    // The target starts with two objects and its own path, so a load is seen to replace both.
    PrintText target;
    target.insertObject(kKindGraphic, 0, 0)->setPicture(bars(2, 2));
    target.insertObject(kKindGraphic, 9, 9)->setPicture(bars(2, 2));
    target.setFilePath(QStringLiteral("before.tmx"));

    const QString v100 = withVersion(0x0100);
    // Version 0x0100 is accepted. Its single object replaces both old ones, and the text takes the
    // imported file's path.
    ASSERT_EQ(importOldPrintText(target, v100), OldTextImport::Loaded);
    EXPECT_EQ(target.objectCount(), 1);
    EXPECT_EQ(target.object(0)->left, 4);
    EXPECT_EQ(target.filePath(), v100);

    QByteArray corrupt = testutil::readFile(current);
    // The checksum is left as it is, so this file is refused as damaged.
    corrupt[40] = char(corrupt[40] ^ 0x10);
    testutil::writeFile(tmp.filePath("bad.tmo"), corrupt);
    struct Case {
        QString path;
        OldTextImport answer;
    };
    // In each case (a newer version, a damaged file, a missing file) the answer differs, and the
    // target must keep the state from the v0100 load.
    for (const Case &c : {Case{withVersion(0x0201), OldTextImport::VersionRefused},
                          Case{tmp.filePath("bad.tmo"), OldTextImport::Failed},
                          Case{tmp.filePath("missing.tmo"), OldTextImport::Missing}}) {
        EXPECT_EQ(importOldPrintText(target, c.path), c.answer) << c.path.toStdString();
        EXPECT_EQ(target.objectCount(), 1); // as it was
        EXPECT_EQ(target.filePath(), v100);
    }
}

TEST(ObjectPicture, SavedAsAnEightBitBitmap)
{
    QTemporaryDir tmp;
    PrintText text;
    // One picture is indexed and one is RGB32 with a single black pixel at (1,1), so both source
    // formats go through the conversion.
    PrintObject *indexed = text.insertObject(kKindGraphic, 0, 0);
    indexed->setPicture(bars(10, 3));
    QImage rgb(6, 2, QImage::Format_RGB32);
    rgb.fill(Qt::white);
    rgb.setPixel(1, 1, qRgb(0, 0, 0));
    PrintObject *colour = text.insertObject(kKindGraphic, 20, 0);
    colour->setPicture(rgb);

    // No object is selected yet, so saving answers -1 and writes nothing.
    EXPECT_EQ(saveSelectedPicture(text, tmp.filePath("none.bmp")), -1);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("none.bmp")));

    for (PrintObject *o : {indexed, colour}) {
        text.selectObject(o);
        const QString path = tmp.filePath("pic.png"); // a bitmap whatever the extension
        ASSERT_EQ(saveSelectedPicture(text, path), 0);
        const QByteArray bytes = testutil::readFile(path);
        // 54 bytes is the 14-byte BMP file header plus the 40-byte info header; offset 28 below is
        // the info header's bit-count field.
        ASSERT_GE(bytes.size(), 54);
        EXPECT_TRUE(bytes.startsWith("BM"));
        EXPECT_EQ(qFromLittleEndian<quint16>(bytes.constData() + 28), 8); // bits per pixel
        const QImage back(path, "BMP");
        ASSERT_EQ(back.size(), o->picture.size());
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x)
                EXPECT_EQ(qGray(back.pixel(x, y)) == 0, qGray(o->picture.pixel(x, y)) == 0) << x << "," << y;
    }
    // A path whose folder does not exist also answers -1.
    EXPECT_EQ(saveSelectedPicture(text, tmp.filePath("no/such/folder/x.bmp")), -1);
}
