// Files the user owns are replaced as a whole and never through a link; a
// group is put in place only when all nine of its files are written.
#include "base/atomicfile.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace tamrix;

namespace {

Group groupWithTexts(const QString &word)
{
    Group g;
    for (int n = 1; n <= Group::kSize; ++n)
        g.text(n).insertObject(kKindText, 0, n, word + QString::number(n));
    return g;
}

QStringList hiddenLeftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// Each way of saving replaces the link's own name and leaves the file the
// link points to as it was.
TEST(AtomicFile, SavingOverALinkReplacesTheLinkNotItsTarget)
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.txt"));
    struct Case {
        const char *name;
        QString linkName;
        std::function<void(const QString &)> save;
    };
    const std::vector<Case> cases = {
        {"print text", QStringLiteral("a.tmx"),
         [](const QString &p) {
             PrintText t;
             savePrintText(t, p);
         }},
        {"text lines", QStringLiteral("lines.tmg"), [](const QString &p) { writeTextLines(p, {QStringLiteral("x")}); }},
        {"bytes", QStringLiteral("b.bin"), [](const QString &p) { ASSERT_TRUE(writeFileAtomically(p, "new")); }},
        {"group member", QStringLiteral("G_03.tmx"),
         [&](const QString &p) {
             Group g = groupWithTexts(QStringLiteral("g"));
             saveGroup(g, QFileInfo(p).absolutePath() + QStringLiteral("/G.tmg"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testutil::writeFile(elsewhere, "precious");
        const QString link = dir.filePath(c.linkName);
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(elsewhere, link));
        c.save(link);
        EXPECT_EQ(testutil::readFile(elsewhere), "precious");
        EXPECT_FALSE(QFileInfo(link).isSymLink());
        EXPECT_TRUE(QFileInfo(link).isFile());
    }
    EXPECT_TRUE(hiddenLeftovers(dir.path()).isEmpty()) << hiddenLeftovers(dir.path()).join(' ').toStdString();
}

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.tmx"));
    testutil::writeFile(path, "old");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(writeFileAtomically(path, "new"));
    EXPECT_EQ(testutil::readFile(path), "new");
    const QFile::Permissions unixBits = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                        | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                        | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFileInfo(path).permissions() & unixBits, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

// A save that fails part-way (print text 6 cannot be written) leaves all
// nine old files; a temporary file left by an interrupted save is removed
// by the next one.
TEST(AtomicFile, GroupIsReplacedAsAWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("G.tmg"));
    Group old = groupWithTexts(QStringLiteral("old"));
    saveGroup(old, path);
    QList<QByteArray> before;
    for (int n = 1; n <= Group::kSize; ++n)
        before << testutil::readFile(groupTextPath(path, n));
    before << testutil::readFile(path);

    // Print text 6's name is taken by a folder: it cannot be put in place,
    // and the failure shows before anything was.
    const QString blocked = groupTextPath(path, 6);
    ASSERT_TRUE(QFile::remove(blocked));
    ASSERT_TRUE(QDir().mkdir(blocked));
    Group fresh = groupWithTexts(QStringLiteral("new"));
    EXPECT_THROW(saveGroup(fresh, path), PrintTextFileError);
    for (int n = 1; n <= Group::kSize; ++n) {
        if (n != 6) {
            EXPECT_EQ(testutil::readFile(groupTextPath(path, n)), before[n - 1]) << n;
        }
    }
    EXPECT_EQ(testutil::readFile(path), before[8]);
    EXPECT_TRUE(fresh.isChanged());

    ASSERT_TRUE(QDir().rmdir(blocked));
    testutil::writeFile(dir.filePath(QStringLiteral(".G_02.tmx.AbC123")), "left by a killed save");
    saveGroup(fresh, path);
    EXPECT_FALSE(fresh.isChanged());
    EXPECT_TRUE(hiddenLeftovers(dir.path()).isEmpty()) << hiddenLeftovers(dir.path()).join(' ').toStdString();
    Group back;
    ASSERT_EQ(loadGroup(back, path), 0);
    EXPECT_EQ(back.text(8).objects().front()->text, QStringLiteral("new8"));
}

// Names that lead to a device or a pipe are refused instead of read.
TEST(AtomicFile, TextLineReadersReadOnlyRegularFiles)
{
    EXPECT_THROW(readTextLines(QStringLiteral("/dev/zero")), PrintTextFileError);
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.tmg"));
    testutil::writeFile(big, QByteArray(kMaxTextLinesFileSize + 1, 'x'));
    EXPECT_THROW(readTextLines(big), PrintTextFileError);
    Group g;
    EXPECT_THROW(loadGroup(g, QStringLiteral("/dev/zero")), PrintTextFileError);
}
