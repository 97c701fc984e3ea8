// Groups and archives from other machines: file names in any letter case,
// archives under the built-in password after the setting changed, archives
// written by 7-Zip.
#include "archive/archive.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;

namespace {

// A saved group whose print text N holds N objects, its nine files renamed
// to upper case as a Windows machine writes them.
QString upperCaseGroup(const QString &folder)
{
    Group g;
    for (int n = 1; n <= Group::kSize; ++n)
        for (int i = 0; i < n; ++i)
            g.text(n).insertObject(kKindText, i * 10, n, QStringLiteral("T%1").arg(n));
    saveGroup(g, folder + QStringLiteral("/Eier.tmg"));
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files))
        EXPECT_TRUE(QFile::rename(dir.filePath(name), dir.filePath(name.toUpper())));
    return dir.filePath(QStringLiteral("EIER.TMG"));
}

void expectNumberedTexts(const QString &groupPath)
{
    Group g;
    ASSERT_EQ(loadGroup(g, groupPath), 0);
    for (int n = 1; n <= Group::kSize; ++n)
        EXPECT_EQ(g.text(n).objectCount(), n) << n;
}

} // namespace

TEST(ArchiveCase, UpperCaseGroupsLoadExportAndImport)
{
    QTemporaryDir source, target;
    const QString group = upperCaseGroup(source.path());
    expectNumberedTexts(group);

    const QString archive = source.filePath(QStringLiteral("EIER.ZTMG"));
    const ArchiveResult exported = exportGroupArchive(group, archive);
    ASSERT_TRUE(exported.ok()) << exported.error.toStdString();

    const ArchiveResult imported = importGroupArchive(archive, target.path());
    ASSERT_TRUE(imported.ok()) << imported.error.toStdString();
    expectNumberedTexts(findGroupFile(target.path()));

    // An archive whose members are in upper case imports whole too.
    QTemporaryDir upper;
    const QString folder = upper.path();
    for (const QString &name : QDir(target.path()).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(target.filePath(name), folder + QLatin1Char('/') + name.toUpper()));
    const QString upperArchive = upper.filePath(QStringLiteral("U.ZTMG"));
    ASSERT_TRUE(exportGroupArchive(upper.filePath(QStringLiteral("EIER.TMG")), upperArchive).ok());
    QTemporaryDir again;
    ASSERT_TRUE(importGroupArchive(upperArchive, again.path()).ok());
    expectNumberedTexts(findGroupFile(again.path()));
}

// With the password setting changed, archives written under the built-in
// password still import; archives under the setting's password need it.
TEST(ArchiveCase, SettingPasswordFirstThenTheBuiltInOne)
{
    QTemporaryDir source;
    const QString group = upperCaseGroup(source.path());
    const QString builtIn = source.filePath(QStringLiteral("a.ztmg"));
    const QString own = source.filePath(QStringLiteral("b.ztmg"));
    ASSERT_TRUE(exportGroupArchive(group, builtIn, {}, QByteArray(kArchivePasswordDefault)).ok());
    ASSERT_TRUE(exportGroupArchive(group, own, {}, "site password").ok());

    QTemporaryDir one, two, three;
    QList<int> steps;
    const ArchiveResult fallback =
        importGroupArchive(
            builtIn, one.path(), [&steps](int step) { steps << step; }, "site password");
    EXPECT_TRUE(fallback.ok()) << fallback.error.toStdString();
    // The steps of both tries, each once and in order, as one try reports them.
    QList<int> oneTry;
    QTemporaryDir direct;
    importGroupArchive(
        builtIn, direct.path(), [&oneTry](int step) { oneTry << step; },
        QByteArray(kArchivePasswordDefault));
    EXPECT_EQ(steps, oneTry);
    EXPECT_TRUE(importGroupArchive(own, two.path(), {}, "site password").ok());
    const ArchiveResult wrong = importGroupArchive(own, three.path(), {}, "another password");
    EXPECT_FALSE(wrong.ok());
    EXPECT_FALSE(wrong.error.contains(QStringLiteral("another password")));
}

// 7-Zip writes WinZip AES entries in the AE-2 form (a CRC of 0, checked by
// their authentication code alone); they import, and a wrong password is
// reported as such with nothing written.
TEST(ArchiveCase, SevenZipAesArchivesImport)
{
    const QString sevenZip = QStandardPaths::findExecutable(QStringLiteral("7zz"));
    if (sevenZip.isEmpty())
        GTEST_SKIP() << "7zz (Debian package 7zip) is not installed";
    QTemporaryDir source;
    const QString group = upperCaseGroup(source.path());
    const QString archive = source.filePath(QStringLiteral("Eier.zip"));
    QStringList args{QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-mem=AES256"),
                     QStringLiteral("-pPASSWORD"), archive};
    for (const QString &name : groupMemberNames(group))
        args << source.filePath(name.toUpper());
    const auto made = testutil::run(sevenZip, args);
    ASSERT_EQ(made.exitCode, 0) << made.out.constData() << made.err.constData();
    const auto listing = testutil::run(sevenZip, {QStringLiteral("l"), QStringLiteral("-slt"),
                                                  QStringLiteral("-pPASSWORD"), archive});
    EXPECT_EQ(QString::fromUtf8(listing.out).count(QStringLiteral("Method = AES-256")), 9);

    QTemporaryDir target;
    QList<int> steps;
    const ArchiveResult imported = importGroupArchive(
        archive, target.path(), [&](int s) { steps << s; }, "PASSWORD");
    ASSERT_TRUE(imported.ok()) << imported.error.toStdString();
    EXPECT_EQ(steps, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(imported.extracted.size(), 9);
    for (const QString &name : imported.extracted)
        EXPECT_EQ(testutil::readFile(target.filePath(name)), testutil::readFile(source.filePath(name))) << name.toStdString();
    expectNumberedTexts(findGroupFile(target.path()));

    QTemporaryDir wrongTarget;
    const ArchiveResult wrong = importGroupArchive(archive, wrongTarget.path(), {}, "passwort");
    EXPECT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.steps, 2);
    EXPECT_TRUE(wrong.error.contains(QStringLiteral("wrong password"))) << wrong.error.toStdString();
    EXPECT_FALSE(wrong.error.contains(QStringLiteral("passwort")));
    EXPECT_TRUE(QDir(wrongTarget.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}
