/*
 * Tests group archive export and import, the member-name, password and working-folder helpers, and
 * ArchiveUnzip. The fixture writes one group of nine files with distinct contents into folder F,
 * and gives each test an extraction folder and an archive path inside one temporary folder.
 * Damaged, hostile or oversized archives are built with writeZip through libzip or by patching
 * header bytes of a written archive. Steps reported through the callback and ArchiveResult::steps
 * show how far an export or import got before it stopped.
 */
#include "base/folders.h"
#include "archive/archive.h"
#include "archive/archiveunzip.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

#include <cstring>
#include <map>

using namespace tamrix;

namespace {

// Distinct contents for the nine files of a group, so that a mixed-up member
// shows.
std::map<QString, QByteArray> writeGroupFiles(const QString &folder, const QString &base)
{
    // Each print-text body is its number followed by 300 + 17 × i bytes of value i, so file 1 is
    // "1" plus 317 bytes of 0x01 and no two members match in size or content.
    std::map<QString, QByteArray> files;
    QByteArray group = "Tamrix-PrintText-GroupFile-Version: V01.00\r\n";
    // Lines FILE_PATH_01 to FILE_PATH_08 use two-digit numbers and CRLF ends, each naming
    // base_NN.tmx.
    for (int i = 1; i <= 8; ++i)
        group += QStringLiteral("FILE_PATH_%1: %2_%1.tmx\r\n").arg(i, 2, 10, QLatin1Char('0')).arg(base).toLatin1();
    files[base + ".tmg"] = group;
    for (int i = 1; i <= 8; ++i) {
        QByteArray body(300 + i * 17, char(i));
        body.prepend(QByteArray::number(i));
        files[QStringLiteral("%1_%2.tmx").arg(base).arg(i, 2, 10, QLatin1Char('0'))] = body;
    }
    for (const auto &[name, bytes] : files)
        testutil::writeFile(folder + "/" + name, bytes);
    // The map is sorted by name, "Eier.tmg" before "Eier_01.tmx" since '.' sorts before '_'; tests
    // compare that order with a name-sorted folder listing.
    return files;
}

QString sevenZip()
{
    // The first of the three 7-Zip command names found on PATH wins; an empty result makes the
    // caller skip.
    for (const char *name : {"7z", "7zz", "7za"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

// Writes a zip with the given raw member names (libzip, AES-256 under
// `password` unless empty); `links` are stored as symbolic links.
void writeZip(const QString &path, const std::map<QByteArray, QByteArray> &members, const QByteArray &password,
              const QList<QByteArray> &links = {})
{
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto &[name, bytes] : members) {
        zip_source_t *src = zip_source_buffer(za, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        // ZIP_FL_ENC_RAW stores the name bytes exactly as given, so tests can plant separators,
        // drive prefixes or names that are not UTF-8.
        const zip_int64_t idx = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(idx, 0) << name.constData();
        if (!password.isEmpty())
            zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx), ZIP_EM_AES_256, password.constData());
        // The upper 16 bits of Unix external attributes hold the file mode; 0120777 is a symbolic
        // link with all permissions, and the member's data is the link target.
        if (links.contains(name))
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX,
                                             (0120777u) << 16);
    }
    // Members are compressed, encrypted and written only at zip_close.
    ASSERT_EQ(zip_close(za), 0);
}

// Names in archive order; ZIP_FL_ENC_RAW gives the stored bytes undecoded. An archive that cannot
// be opened yields an empty list.
QStringList memberNames(const QString &archive, zip_flags_t flags = 0)
{
    QStringList names;
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    if (!za)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i)
        names << QString::fromLatin1(zip_get_name(za, static_cast<zip_uint64_t>(i), flags));
    zip_discard(za);
    return names;
}

// Hidden entries and links are listed too, so any stray or temporary file shows.
QStringList allEntries(const QString &folder)
{
    QStringList out;
    QDir dir(folder);
    for (const QFileInfo &e : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                QDir::Name))
        out << e.fileName();
    return out;
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Group files and extraction folder both sit inside tmp, so tests can check that nothing
        // lands beside them.
        groupDir = tmp.filePath("F");
        work = tmp.filePath("temp");
        QDir().mkpath(groupDir);
        QDir().mkpath(work);
        files = writeGroupFiles(groupDir, "Eier");
        groupFile = groupDir + "/Eier.tmg";
        archive = tmp.filePath("out.ztmg");
    }

    QTemporaryDir tmp;
    QString groupDir, work, groupFile, archive;
    std::map<QString, QByteArray> files;
};

} // namespace

TEST_F(ArchiveTest, ExportWritesNineEncryptedMembersInThirteenSteps)
{
    QList<int> steps;
    const ArchiveResult r = exportGroupArchive(groupFile, archive, [&](int s) { steps << s; });
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Thirteen steps for nine members; the failed export below stops at step 7 on the fifth print
    // text, which fits step 1 before any member, step 2 for the group file and steps 3 to 10 for
    // the print texts.
    EXPECT_EQ(steps, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    EXPECT_EQ(memberNames(archive), QStringList({"Eier.tmg", "Eier_01.tmx", "Eier_02.tmx", "Eier_03.tmx",
                                                 "Eier_04.tmx", "Eier_05.tmx", "Eier_06.tmx", "Eier_07.tmx",
                                                 "Eier_08.tmx"}));
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st), 0);
        // Every member must be AES-256 encrypted and deflated; with no password set, libzip opens
        // none of them.
        EXPECT_EQ(st.encryption_method, ZIP_EM_AES_256) << st.name;
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << st.name;
        // Without the password nothing can be read.
        EXPECT_EQ(zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0), nullptr) << st.name;
    }
    zip_discard(za);
}

TEST_F(ArchiveTest, SevenZipSeesAesAndNeedsThePassword)
{
    const QString seven = sevenZip();
    if (seven.isEmpty())
        GTEST_SKIP() << "7z (Debian package 7zip) is not installed";
    ASSERT_TRUE(exportGroupArchive(groupFile, archive).ok());

    const auto list = testutil::run(seven, {"l", "-slt", "-p" + QString::fromLatin1(kArchivePasswordDefault), archive});
    ASSERT_EQ(list.exitCode, 0) << list.err.constData();
    const QString listing = QString::fromUtf8(list.out);
    // With -slt, 7z prints a block per member; all nine must report AES-256 with Deflate.
    EXPECT_EQ(listing.count(QStringLiteral("Method = AES-256 Deflate")), 9) << listing.toStdString();
    EXPECT_EQ(listing.count(QStringLiteral("Encrypted = +")), 9);

    for (const auto &[name, bytes] : files) {
        const auto ok = testutil::run(seven, {"x", "-so", "-p" + QString::fromLatin1(kArchivePasswordDefault), archive, name});
        EXPECT_EQ(ok.exitCode, 0) << name.toStdString();
        EXPECT_EQ(ok.out, bytes) << name.toStdString();
    }
    const auto wrong = testutil::run(seven, {"x", "-so", "-pwrong", archive, "Eier.tmg"});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_NE(wrong.out, files["Eier.tmg"]);
    // Without a password 7z asks for one; an empty answer fails.
    const auto none = testutil::run(seven, {"x", "-so", archive, "Eier.tmg"}, "\n");
    EXPECT_NE(none.exitCode, 0);
    EXPECT_NE(none.out, files["Eier.tmg"]);
}

TEST_F(ArchiveTest, ExportReplacesAnExistingArchiveOnlyWhenComplete)
{
    // Over an older archive with other members and over a file that is no
    // archive at all: the result holds just the nine members.
    writeZip(archive, {{"old.txt", "old"}, {"Eier.tmg", "stale"}}, {});
    ASSERT_TRUE(exportGroupArchive(groupFile, archive).ok());
    // Old members are not carried over into the new archive.
    EXPECT_EQ(memberNames(archive).size(), 9);
    EXPECT_FALSE(memberNames(archive).contains("old.txt"));

    testutil::writeFile(archive, "not a zip at all");
    ASSERT_TRUE(exportGroupArchive(groupFile, archive).ok());
    EXPECT_EQ(memberNames(archive).size(), 9);

    // A missing print-text file stops at its step; the previous archive stays.
    const QByteArray before = testutil::readFile(archive);
    // Without the fifth print text the export fails after the group file and four print texts were
    // added.
    ASSERT_TRUE(QFile::remove(groupDir + "/Eier_05.tmx"));
    QList<int> steps;
    const ArchiveResult r = exportGroupArchive(groupFile, archive, [&](int s) { steps << s; });
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.steps, 7); // G.tmg and G_01 ... G_04 were added
    EXPECT_EQ(steps.last(), 7);
    EXPECT_TRUE(r.error.contains("Eier_05.tmx"));
    // The earlier archive is byte-for-byte unchanged, and the next check shows no partial file was
    // left in tmp.
    EXPECT_EQ(testutil::readFile(archive), before);
    EXPECT_EQ(allEntries(tmp.path()), QStringList({"F", "out.ztmg", "temp"})); // no temporary file left
}

TEST_F(ArchiveTest, ImportExtractsTheGroupByMasks)
{
    ASSERT_TRUE(exportGroupArchive(groupFile, archive).ok());
    QList<int> steps;
    const ArchiveResult r = importGroupArchive(archive, work, [&](int s) { steps << s; });
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(steps.size(), kArchiveSteps);
    EXPECT_EQ(r.extracted.size(), 9);
    for (const auto &[name, bytes] : files)
        EXPECT_EQ(testutil::readFile(work + "/" + name), bytes) << name.toStdString();
    EXPECT_EQ(findGroupFile(work), work + "/Eier.tmg");
}

// Of an archive with thousands of members named like print texts of other
// groups, only the group file and its own eight are unpacked, read in one
// pass although they come last (the filler names sort before "Eier").
TEST_F(ArchiveTest, ImportUnpacksOnlyTheGroupOfManyMembers)
{
    std::map<QByteArray, QByteArray> members;
    for (const auto &[name, bytes] : files)
        members[name.toLatin1()] = bytes;
    // Fillers such as Abc0000_01.tmx are added until the map holds 3000 members, 2991 of them
    // beside the nine group files; i keeps each name distinct.
    for (int i = 0; members.size() < 3000; ++i)
        members[QStringLiteral("Abc%1_0%2.tmx").arg(i, 4, 10, QLatin1Char('0')).arg(1 + i % 8).toLatin1()] =
            QByteArray::number(i);
    // A second group, after Eier by name: neither its group file nor its
    // print texts are unpacked.
    members["Zzz.tmg"] = files["Eier.tmg"];
    // Zzz sorts after Eier, so taking any Zzz member would add a name and fail the listing check
    // below.
    members["Zzz_01.tmx"] = files["Eier_01.tmx"];
    writeZip(archive, members, {});
    // 3000 members plus the two of Zzz.
    ASSERT_EQ(memberNames(archive).size(), 3002);

    QList<int> steps;
    const ArchiveResult r = importGroupArchive(archive, work, [&](int s) { steps << s; });
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // Still thirteen steps: the 2993 other members add none.
    EXPECT_EQ(steps, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    QStringList expected;
    for (const auto &[name, bytes] : files) {
        expected << name;
        EXPECT_EQ(testutil::readFile(work + "/" + name), bytes) << name.toStdString();
    }
    ASSERT_EQ(allEntries(work).size(), 9);
    EXPECT_EQ(allEntries(work), expected);
}

// A 2 MB archive whose members named like print texts unpack to 16 MiB
// each, about 2 GB in all: the folder gets the group's nine files and
// nothing more.
TEST_F(ArchiveTest, ImportOfASmallArchiveStaysWithinTheGroup)
{
    // One member of zeros, deflated once and copied into the archive as it is.
    const QString seed = tmp.filePath("seed.zip");
    // 16 << 20 is 16 MiB of zeros, which deflates to a small member.
    writeZip(seed, {{"z", QByteArray(16 << 20, '\0')}}, {});
    int err = 0;
    zip_t *source = zip_open(QFile::encodeName(seed).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(source, nullptr);
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (int i = 0; i < 120; ++i) {
        // Odd i gives Big names, sorting before Eier, even i gives Zig names after it; for example
        // i = 5 gives Big005_06.tmx.
        const QByteArray name = QStringLiteral("%1%2_0%3.tmx")
                                    .arg(i % 2 ? "Big" : "Zig")
                                    .arg(i, 3, 10, QLatin1Char('0'))
                                    .arg(1 + i % 8)
                                    .toLatin1();
        // Each of the 120 members is taken from the seed's member, so together they would unpack
        // to 1920 MiB.
        ASSERT_GE(zip_file_add(za, name.constData(), zip_source_zip(za, source, 0, 0, 0, -1), 0), 0);
    }
    for (const auto &[name, bytes] : files) {
        const QByteArray n = name.toLatin1();
        ASSERT_GE(zip_file_add(za, n.constData(),
                               zip_source_buffer(za, bytes.constData(), zip_uint64_t(bytes.size()), 0), 0),
                  0);
    }
    ASSERT_EQ(zip_close(za), 0);
    zip_discard(source);
    // 3 << 20 is 3 MiB; staying below it shows the large members are stored compressed.
    ASSERT_LT(QFileInfo(archive).size(), 3 << 20);

    const ArchiveResult r = importGroupArchive(archive, work);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.extracted.size(), 9);
    QStringList expected;
    for (const auto &[name, bytes] : files) {
        expected << name;
        EXPECT_EQ(testutil::readFile(work + "/" + name), bytes) << name.toStdString();
    }
    ASSERT_EQ(allEntries(work).size(), 9);
    EXPECT_EQ(allEntries(work), expected);
}

TEST_F(ArchiveTest, ImportSkipsMembersThatAreNotPlainNames)
{
    // Members are encrypted under the current password so they could be read; only their names
    // must keep them out.
    const QByteArray pw = archivePassword();
    // A folder beside the extraction folder and a file an absolute name points at.
    const QString outside = tmp.filePath("temp/../escaped.tmg");
    const QString absolute = tmp.filePath("abs.tmg");
    // Covered: folder prefixes, parent references with either separator, an absolute path, a
    // drive-letter prefix, a bare "..", and a link member pointing at the absolute path.
    writeZip(archive,
             {{"sub/Eier.tmg", "x"},
              {"sub/Eier_01.tmx", "x"},
              {"../escaped.tmg", "x"},
              {"..\\escaped_01.tmx", "x"},
              {QFile::encodeName(absolute), "x"},
              {"C:Eier.tmg", "x"},
              {"..", "x"},
              {"link.tmg", QFile::encodeName(absolute)}},
             pw, {"link.tmg"});

    const ArchiveResult r = importGroupArchive(archive, work);
    EXPECT_TRUE(r.ok()) << r.error.toStdString(); // nothing matched: not an error
    EXPECT_TRUE(r.extracted.isEmpty());
    EXPECT_TRUE(allEntries(work).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(absolute));
    // tmp holds only what SetUp made plus the archive.
    EXPECT_EQ(allEntries(tmp.path()), QStringList({"F", "out.ztmg", "temp"}));
    EXPECT_TRUE(findGroupFile(work).isEmpty());
}

TEST_F(ArchiveTest, ImportDoesNotFollowALinkInTheFolder)
{
    ASSERT_TRUE(exportGroupArchive(groupFile, archive).ok());
    const QString victim = tmp.filePath("victim.txt");
    testutil::writeFile(victim, "keep");
    // Before the import, Eier.tmg in the extraction folder is a symbolic link to victim.txt.
    ASSERT_TRUE(QFile::link(victim, work + "/Eier.tmg"));
    ASSERT_TRUE(importGroupArchive(archive, work).ok());
    // The import replaced the link with a regular file instead of writing through it.
    EXPECT_EQ(testutil::readFile(victim), "keep");
    EXPECT_FALSE(QFileInfo(work + "/Eier.tmg").isSymLink());
    EXPECT_EQ(testutil::readFile(work + "/Eier.tmg"), files["Eier.tmg"]);
}

TEST_F(ArchiveTest, WrongPasswordOrDamagedArchiveFails)
{
    // Written under "other", then imported under the current password, which does not match.
    ASSERT_TRUE(exportGroupArchive(groupFile, archive, {}, "other").ok());
    ArchiveResult r = importGroupArchive(archive, work);
    EXPECT_FALSE(r.ok());
    // Step 2: the archive opens, and the first member fails.
    EXPECT_EQ(r.steps, 2);
    EXPECT_FALSE(r.error.contains(QString::fromLatin1(kArchivePasswordDefault)));
    EXPECT_FALSE(r.error.contains(QStringLiteral("other")));
    EXPECT_FALSE(QFileInfo::exists(work + "/Eier.tmg"));

    // Damaged: the central directory cut off, and a flipped byte in a member.
    ASSERT_TRUE(exportGroupArchive(groupFile, archive).ok());
    QByteArray bytes = testutil::readFile(archive);
    // Dropping the last 30 bytes removes the end-of-central-directory record (at least 22 bytes),
    // so the archive cannot even be opened.
    testutil::writeFile(archive, bytes.left(bytes.size() - 30));
    EXPECT_EQ(importGroupArchive(archive, work).steps, 1);

    bytes[60] = char(bytes[60] ^ 0x55); // inside the first member's data
    testutil::writeFile(archive, bytes);
    emptyFolder(work);
    r = importGroupArchive(archive, work);
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(QFileInfo::exists(work + "/Eier.tmg"));

    EXPECT_EQ(importGroupArchive(tmp.filePath("missing.ztmg"), work).steps, 1);

    // A member whose encryption or compression this build cannot undo (the
    // "strong encryption" flag; method 97) is refused, nothing is written.
    struct Unsupported {
        int flagsOr, method;
        const char *says;
    };
    // The first case ORs 0x41 into the general-purpose flags, setting bit 0 (encrypted) and bit 6;
    // the second puts 97 into the method field.
    for (const Unsupported &c : {Unsupported{0x41, -1, ""}, Unsupported{0, 97, "compression method"}}) {
        writeZip(archive, {{"Eier.tmg", files["Eier.tmg"]}}, {});
        bytes = testutil::readFile(archive);
        // Local header and central directory entry are patched alike; flags are at offset 6 in the
        // first and 8 in the second, and in both the method follows two bytes later.
        for (const QByteArray &signature : {QByteArray("PK\x03\x04", 4), QByteArray("PK\x01\x02", 4)}) {
            const qsizetype at = bytes.indexOf(signature);
            ASSERT_GE(at, 0);
            const qsizetype flags = at + (signature[2] == 3 ? 6 : 8);
            bytes[flags] = char(bytes[flags] | c.flagsOr);
            if (c.method >= 0)
                bytes[flags + 2] = char(c.method);
        }
        testutil::writeFile(archive, bytes);
        emptyFolder(work);
        r = importGroupArchive(archive, work);
        EXPECT_FALSE(r.ok());
        // Refused at the first member, step 2, with nothing written.
        EXPECT_EQ(r.steps, 2);
        EXPECT_TRUE(r.error.contains(QString::fromLatin1(c.says), Qt::CaseInsensitive)) << r.error.toStdString();
        EXPECT_TRUE(allEntries(work).isEmpty());
    }
}

// A small archive must not unpack without bound: a member is refused once it
// unpacks beyond the largest file of its kind, also when the archive states
// a smaller size, and nothing of it is written.
TEST_F(ArchiveTest, MemberUnpackingBeyondItsKindIsRefused)
{
    struct Case {
        const char *member;
        qint64 limit;
        int stepsReached;
        bool understated; // the stored sizes claim 100 bytes
    };
    for (const Case &c : {Case{"Eier.tmg", kMaxTextLinesFileSize, 2, false},
                          Case{"Eier_01.tmx", kMaxPrintTextFileSize, 3, false},
                          Case{"Eier_01.tmx", kMaxPrintTextFileSize, 3, true}}) {
        std::map<QByteArray, QByteArray> members{{"Eier.tmg", files["Eier.tmg"]}};
        // Each member is 1 MiB of zeros beyond its kind's limit.
        members[c.member] = QByteArray(c.limit + (1 << 20), '\0');
        // The understated case is written unencrypted so its size fields can be patched below; the
        // others are encrypted under the current password.
        writeZip(archive, members, c.understated ? QByteArray() : archivePassword());
        // The archive is under a hundredth of the limit, so its own size gives no hint.
        EXPECT_LT(QFileInfo(archive).size(), c.limit / 100) << c.member;
        if (c.understated) {
            QByteArray bytes = testutil::readFile(archive);
            const QByteArray name(c.member);
            for (const QByteArray &signature : {QByteArray("PK\x03\x04", 4), QByteArray("PK\x01\x02", 4)}) {
                qsizetype at = -1;
                // Starting at -1 makes the first search begin at offset 0; each search continues
                // after the previous hit, so every header of the member is visited.
                while ((at = bytes.indexOf(signature, at + 1)) >= 0) {
                    // The name follows the fixed part of the header, at offset 30 in a local
                    // header and 46 in a central entry; headers of other members are skipped.
                    const int nameAt = signature[2] == 3 ? 30 : 46;
                    if (bytes.mid(at + nameAt, name.size()) != name)
                        continue;
                    // The uncompressed size is at offset 22 in a local header and 24 in a central
                    // entry; it becomes 100, stored little-endian as 100, 0, 0, 0.
                    const int sizeAt = at + (signature[2] == 3 ? 22 : 24);
                    bytes[sizeAt] = char(100);
                    bytes[sizeAt + 1] = bytes[sizeAt + 2] = bytes[sizeAt + 3] = 0;
                }
            }
            testutil::writeFile(archive, bytes);
        }
        emptyFolder(work);
        const ArchiveResult r = importGroupArchive(archive, work);
        EXPECT_FALSE(r.ok()) << c.member;
        EXPECT_EQ(r.steps, c.stepsReached) << c.member;
        EXPECT_TRUE(r.error.contains(QStringLiteral("%1: unpacks to more than %2 bytes").arg(c.member).arg(c.limit)))
            << r.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(work + "/" + c.member)) << c.member;
        // That leaves no file for Eier.tmg and one, the group file, for Eier_01.tmx.
        EXPECT_EQ(allEntries(work).size(), c.stepsReached - 2) << c.member; // only the group file before it
    }
}

TEST_F(ArchiveTest, NamesAreStoredInTheOemCodePage)
{
    // A second group with a non-ASCII name is written beside Eier in the same folder.
    writeGroupFiles(groupDir, QStringLiteral("Größe"));
    ASSERT_TRUE(exportGroupArchive(groupDir + QStringLiteral("/Größe.tmg"), archive).ok());
    const QStringList raw = memberNames(archive, ZIP_FL_ENC_RAW);
    ASSERT_FALSE(raw.isEmpty());
    EXPECT_EQ(raw.first().toLatin1(), QByteArray("Gr\x94\xE1"
                                                 "e.tmg"));

    // Import turns the stored bytes back into the original name.
    ASSERT_TRUE(importGroupArchive(archive, work).ok());
    EXPECT_EQ(findGroupFile(work), work + QStringLiteral("/Größe.tmg"));
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/Größe_08.tmx")));

    // oem starts true so the check shows encodeMemberName cleared it: the euro sign is not in the
    // code page, and the name falls back to UTF-8.
    bool oem = true;
    EXPECT_EQ(encodeMemberName(QStringLiteral("Eier€"), &oem), QStringLiteral("Eier€").toUtf8());
    EXPECT_FALSE(oem);
}

TEST(ArchiveNames, MasksAndSafeNames)
{
    struct MaskCase {
        const char *name, *mask;
        bool match;
    };
    // Matching ignores letter case and spans the whole name; * may match nothing ("_01.tmx") and ?
    // matches exactly one character.
    for (const MaskCase &c : {MaskCase{"Eier.tmg", "*.tmg", true}, MaskCase{"EIER.TMG", "*.tmg", true},
                              MaskCase{"Eier.tmg.bak", "*.tmg", false}, MaskCase{"Eier_01.tmx", "*_01.tmx", true},
                              MaskCase{"Eier_010.tmx", "*_01.tmx", false}, MaskCase{"A_01_01.tmx", "*_01.tmx", true},
                              MaskCase{"_01.tmx", "*_01.tmx", true}, MaskCase{"Eier_02.tmx", "*_01.tmx", false},
                              MaskCase{"ab", "a?", true}, MaskCase{"a", "a?", false}})
        EXPECT_EQ(matchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.match) << c.name << " " << c.mask;

    // Rejected: empty and dot names, either separator, a drive prefix and a control character; a
    // name that merely starts with two dots passes.
    for (const char *bad : {"", ".", "..", "a/b.tmg", "/abs.tmg", "..\\x.tmg", "C:x.tmg", "a\tb"})
        EXPECT_FALSE(isSafeMemberName(QString::fromUtf8(bad))) << bad;
    for (const char *good : {"Eier.tmg", "..Eier.tmg", "Größe_01.tmx"})
        EXPECT_TRUE(isSafeMemberName(QString::fromUtf8(good))) << good;
}

TEST(ArchivePassword, EnvironmentReplacesTheDefault)
{
    qunsetenv(kArchivePasswordEnv);
    EXPECT_EQ(archivePassword(), QByteArray(kArchivePasswordDefault));
    // An empty variable counts as unset.
    qputenv(kArchivePasswordEnv, "");
    EXPECT_EQ(archivePassword(), QByteArray(kArchivePasswordDefault));
    qputenv(kArchivePasswordEnv, "site");
    EXPECT_EQ(archivePassword(), QByteArray("site"));
    // Unset again so later tests get the default.
    qunsetenv(kArchivePasswordEnv);
}

TEST(ArchiveUnzip, WorkingFolderRules)
{
    QTemporaryDir tmp;
    testutil::writeFile(tmp.filePath("file"), "x");
    ArchiveUnzip z;
    EXPECT_EQ(z.workingFolder(), ArchiveUnzip::defaultWorkingFolder());
    struct Case {
        QString path;
        int answer;
    };
    // Empty gives -1, a root with either separator -2, a path below a plain file -3, and a new
    // nested path 0, with the folder created.
    for (const Case &c : {Case{"", -1}, Case{"/", -2}, Case{"\\", -2}, Case{tmp.filePath("file/sub"), -3},
                          Case{tmp.filePath("a/b/BPP"), 0}})
        EXPECT_EQ(z.setWorkingFolder(c.path), c.answer) << c.path.toStdString();
    EXPECT_TRUE(QFileInfo(tmp.filePath("a/b/BPP")).isDir());
    EXPECT_EQ(z.workingFolder(), tmp.filePath("a/b/BPP"));
    // A failed call keeps the previous working folder.
    EXPECT_EQ(z.setWorkingFolder(tmp.filePath("file")), -3); // a file, not a folder
    EXPECT_EQ(z.workingFolder(), tmp.filePath("a/b/BPP"));
}

TEST(ArchiveUnzip, UnpacksTheBinMemberIntoABoundedBuffer)
{
    QTemporaryDir tmp;
    const QString pkg = tmp.filePath("FW0203.BPP");
    QByteArray image(5000, '\0');
    // i × 7 wrapped to a byte gives a varied pattern, so a shifted or cut copy shows.
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    writeZip(pkg, {{"FW0203.BIN", image}, {"readme.txt", "r"}}, "pkgpw");

    ArchiveUnzip z;
    // The 0xEE fill marks bytes the call must not touch.
    QByteArray buffer(200, char(0xEE));
    qint64 got = -1;
    // The byte count caps the copy at 100 of the 5000 image bytes, and got reports 100.
    EXPECT_EQ(z.unpackToBuffer(pkg, buffer.data(), "pkgpw", 100, &got), 0);
    EXPECT_EQ(got, 100);
    EXPECT_EQ(buffer.left(100), image.left(100));
    EXPECT_EQ(buffer.mid(100), QByteArray(100, char(0xEE))); // nothing beyond the byte count

    QByteArray whole(8000, '\0');
    // With room for 8000 bytes, the whole 5000-byte member is copied.
    EXPECT_EQ(z.unpackToBuffer(pkg, whole.data(), "pkgpw", whole.size(), &got), 0);
    EXPECT_EQ(got, image.size());
    EXPECT_EQ(whole.left(image.size()), image);

    // The member name follows the archive name, letter case ignored.
    const QString lower = tmp.filePath("fw0203.bpp");
    ASSERT_TRUE(QFile::copy(pkg, lower));
    EXPECT_EQ(z.unpackToBuffer(lower, buffer.data(), "pkgpw", 10), 0);

    const QString other = tmp.filePath("FW9999.BPP");
    ASSERT_TRUE(QFile::copy(pkg, other));
    // Starts with the local-header signature, then nothing valid.
    testutil::writeFile(tmp.filePath("junk.BPP"), "PK\x03\x04 broken");
    struct Case {
        QString path;
        QByteArray password;
        int answer;
    };
    // Empty path -1; missing file or folder -2; broken archive -20; wrong password, and FW9999
    // whose name matches no member, both -21.
    for (const Case &c : {Case{"", "pkgpw", -1}, Case{tmp.filePath("missing.BPP"), "pkgpw", -2},
                          Case{tmp.path(), "pkgpw", -2}, Case{tmp.filePath("junk.BPP"), "pkgpw", -20},
                          Case{pkg, "wrong", -21}, Case{other, "pkgpw", -21}})
        EXPECT_EQ(z.unpackToBuffer(c.path, buffer.data(), c.password, 10), c.answer) << c.path.toStdString();
}
