// tamrixctl compose and render.
#include "model/datetext.h"
#include "model/printtextfile.h"
#include "model/render.h"

#include "renderhelpers.h"
#include "testutil.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;
using testutil::readFile;
using testutil::runCtl;
using testutil::writeFile;

namespace {

// The description used by two tests. It holds one object of each kind 1000, 3000 and 2000, plus a
// second text object with an empty text and a face that does not exist. The picture is given
// inline as equal-length rows of # and . characters, and the date object has format 1, change mode
// 1 and offset -5. No sizes or margins are given, so compose must work them out.
const QByteArray kDescription = R"({
  "reserved": 7,
  "parameters": {"copies": 2, "lead": 5, "printLength": 30, "gap": 10, "trail": 3, "orientation": 1},
  "objects": [
    {"kind": 1000, "left": 3, "top": 2, "text": "Tamrix \u00e4\u00f6", "font": {"face": "Arial", "size": 20, "style": 2}},
    {"kind": 3000, "left": 200, "top": 10, "format": 1, "changeMode": 1, "offset": -5,
     "font": {"face": "Arial", "size": 14}},
    {"kind": 2000, "left": -2, "top": 40, "picture": ["#.#.", ".#.#"]},
    {"kind": 1000, "left": 300, "top": 0, "text": "", "font": {"face": "No Such Face Here"}}
  ]
})";

class Cli : public testing::Test {
protected:
    QString path(const char *name) const { return QDir(m_dir.path()).filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

TEST_F(Cli, ComposeOfInfoGivesTheSameFile)
{
    writeFile(path("d.json"), kDescription);
    // The day is fixed, so the date object's text, and with it its drawn size, does not depend on
    // the clock.
    auto r = runCtl({QStringLiteral("compose"), path("d.json"), QStringLiteral("-o"), path("a.tmx"),
                     QStringLiteral("--date"), QStringLiteral("2024-03-05")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // Sizes and margins come from drawing: the file loads unchanged.
    PrintText loaded;
    {
        // Loading under the same day as --date gives the date object the same text, so its drawn
        // width can be compared with the stored one.
        ScopedToday today(QDate(2024, 3, 5));
        ASSERT_TRUE(loadPrintText(loaded, path("a.tmx")));
    }
    // The file's stored fields are compared with those of the loaded print text, object by object.
    const PrintText stored = readPrintTextFile(path("a.tmx"));
    ASSERT_EQ(stored.objectCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stored.object(i)->width, loaded.object(i)->width) << i;
        EXPECT_EQ(stored.object(i)->height, loaded.object(i)->height) << i;
        EXPECT_EQ(stored.object(i)->topMargin, loaded.object(i)->topMargin) << i;
    }
    // The empty text of the fourth object is stored as [].
    EXPECT_EQ(stored.object(3)->text, QStringLiteral("[]"));
    EXPECT_EQ(stored.parameters().trail, 3);
    EXPECT_EQ(stored.reservedWord(), 7);

    // This is a round trip: the JSON that info prints is itself a valid description, and composing
    // it again must give a byte-identical file. The second compose uses the --date=value spelling.
    r = runCtl({QStringLiteral("info"), path("a.tmx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    writeFile(path("a.json"), r.out);
    r = runCtl({QStringLiteral("compose"), path("a.json"), QStringLiteral("-o"), path("b.tmx"),
                QStringLiteral("--date=2024-03-05")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(readFile(path("b.tmx")), readFile(path("a.tmx")));

    // info shows the date text of the day given (05.03.2024 - 5 days is a
    // Thursday, kept by change mode 1).
    r = runCtl({QStringLiteral("info"), path("a.tmx"), QStringLiteral("--date"), QStringLiteral("2024-03-05")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray objects = QJsonDocument::fromJson(r.out).object().value(QStringLiteral("objects")).toArray();
    EXPECT_EQ(objects[1].toObject().value(QStringLiteral("dateText")).toString(), QStringLiteral("29.02.2024"));
    // Only the date object gets a dateText key.
    EXPECT_FALSE(objects[0].toObject().contains(QStringLiteral("dateText")));
}

TEST_F(Cli, ComposeReadsPictureFilesInBlackAndWhite)
{
    // A row of four pixels that probes the black and white cut. Only (128,128,128) stays white,
    // while 127 in one channel or 0 in blue turns a pixel black. Each stored dot is one byte, 0xff
    // for white and 0x00 for black, hence ff 00 00 00.
    QImage image(4, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(128, 128, 128)); // white
    image.setPixel(1, 0, qRgb(127, 255, 255)); // black
    image.setPixel(2, 0, qRgb(0, 0, 0));
    image.setPixel(3, 0, qRgb(255, 255, 0)); // blue 0: black
    ASSERT_TRUE(image.save(path("pic.png")));
    // Here the picture is given as a file name instead of inline rows.
    writeFile(path("d.json"), R"({"objects": [{"kind": 2000, "left": 1, "top": 1, "picture": "pic.png"}]})");
    auto r = runCtl({QStringLiteral("compose"), path("d.json"), QStringLiteral("-o"), path("g.tmx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const StoredPrintText file = readStoredPrintText(path("g.tmx"));
    ASSERT_EQ(file.objects.size(), 1u);
    EXPECT_EQ(file.objects[0].picture, QByteArray::fromHex("ff000000"));
}

TEST_F(Cli, ComposeRefusesBadDescriptions)
{
    // Each description is paired with the exit code compose must give. Every one is refused with
    // 5, except the missing picture file, which gives 3 like any missing input.
    struct Case {
        const char *json;
        int code;
    };
    const Case cases[] = {
        {"{", 5},
        {"[]", 5},
        {R"({"objects": [{"kind": 2000, "picture": ["##", "#"]}]})", 5},
        {R"({"objects": [{"kind": 2000, "picture": ["#x"]}]})", 5},
        {R"({"objects": [{"kind": 2000, "picture": "missing.png"}]})", 3},
        {R"({"objects": [{"kind": 1000, "left": 40000}]})", 5},
        {R"({"objects": [{"kind": 1000, "font": {"size": "big"}}]})", 5},
        {R"({"parameters": {"copies": 300}})", 5},
        // Only what the program itself writes: Windows-1252 text, one date
        // object, the parameter editor's ranges, date digits within 490 dots.
        {R"({"objects": [{"kind": 1000, "text": "A\u03a9"}]})", 5},
        {R"({"objects": [{"kind": 1000, "text": "x", "font": {"face": "\u4e2d"}}]})", 5},
        {R"({"objects": [{"kind": 3000}, {"kind": 3000}]})", 5},
        {R"({"objects": [{"kind": 3000, "font": {"size": 200}}]})", 5},
        {R"({"parameters": {"copies": 0}})", 5},
        {R"({"parameters": {"lead": -1}})", 5},
        {R"({"parameters": {"printLength": 43}})", 5},
        {R"({"parameters": {"orientation": 2}})", 5},
    };
    // For every case the error text must not be empty and no output file may be left behind, so a
    // refused compose never leaves a partial x.tmx.
    for (const Case &c : cases) {
        writeFile(path("bad.json"), c.json);
        const auto r = runCtl({QStringLiteral("compose"), path("bad.json"), QStringLiteral("-o"), path("x.tmx")});
        EXPECT_EQ(r.exitCode, c.code) << c.json << ": " << r.err.toStdString();
        EXPECT_FALSE(r.err.isEmpty()) << c.json;
        EXPECT_FALSE(QFile::exists(path("x.tmx"))) << c.json;
    }
    // The error for text outside Windows-1252 names the offending character by its code point.
    writeFile(path("bad.json"), R"({"objects": [{"kind": 1000, "text": "A\u03a9"}]})");
    EXPECT_TRUE(runCtl({QStringLiteral("compose"), path("bad.json"), QStringLiteral("-o"), path("x.tmx")})
                    .err.contains("U+03A9"));
    // A missing description gives 3, and leaving out -o is a usage error that gives 2.
    const auto missing = runCtl({QStringLiteral("compose"), path("none.json"), QStringLiteral("-o"), path("x.tmx")});
    EXPECT_EQ(missing.exitCode, 3);
    const auto usage = runCtl({QStringLiteral("compose"), path("none.json")});
    EXPECT_EQ(usage.exitCode, 2);
}

// An existing file is replaced only when asked.
TEST_F(Cli, ComposeAndNewKeepExistingFiles)
{
    writeFile(path("d.json"), R"({"objects": [{"kind": 1000, "text": "new"}]})");
    writeFile(path("a.tmx"), "mine");
    // Runs the same compose call each time; extra arguments such as --force are appended after -o.
    auto compose = [&](QStringList extra) {
        return runCtl(QStringList{QStringLiteral("compose"), path("d.json"), QStringLiteral("-o"), path("a.tmx")}
                      + extra);
    };
    // Exit code 7 means the output exists, and its bytes stay as they were; --force replaces them.
    EXPECT_EQ(compose({}).exitCode, 7);
    EXPECT_EQ(readFile(path("a.tmx")), "mine");
    EXPECT_EQ(compose({QStringLiteral("--force")}).exitCode, 0);
    EXPECT_NE(readFile(path("a.tmx")), "mine");

    // new follows the same rule, and with --force it writes a print text with no objects.
    EXPECT_EQ(runCtl({QStringLiteral("new"), path("a.tmx")}).exitCode, 7);
    EXPECT_EQ(runCtl({QStringLiteral("new"), path("a.tmx"), QStringLiteral("--force")}).exitCode, 0);
    EXPECT_EQ(readPrintTextFile(path("a.tmx")).objectCount(), 0);

    // A new group: the group file and eight cleared print texts, refused
    // when any of them exists.
    writeFile(path("G_05.tmx"), "mine");
    // The whole group is checked before anything is written. One existing member file is enough to
    // refuse, the error names that file, and not even G.tmg appears.
    const auto refused = runCtl({QStringLiteral("new"), path("G.tmg")});
    EXPECT_EQ(refused.exitCode, 7);
    EXPECT_TRUE(refused.err.contains("G_05.tmx")) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(path("G.tmg")));
    QFile::remove(path("G_05.tmx"));
    ASSERT_EQ(runCtl({QStringLiteral("new"), path("G.tmg")}).exitCode, 0);
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(readPrintTextFile(path("G.tmg").replace(QStringLiteral(".tmg"), QStringLiteral("_0%1.tmx").arg(n))).objectCount(), 0);
    EXPECT_EQ(runCtl({QStringLiteral("check"), path("G.tmg")}).exitCode, 0);
}

// Qt's own note about a missing runtime folder never reaches the user.
TEST_F(Cli, NoQtNotesOnStderr)
{
    // Starts the binary directly rather than through runCtl so that its environment can be
    // changed. Without XDG_RUNTIME_DIR, stderr must still be empty, and the 30-second wait turns a
    // hang into a failure.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAMRIX_CTL_PATH), {QStringLiteral("version")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError(), QByteArray());
}

TEST_F(Cli, RenderWritesWhatThePrinterGets)
{
    writeFile(path("d.json"), kDescription);
    ASSERT_EQ(runCtl({QStringLiteral("compose"), path("d.json"), QStringLiteral("-o"), path("a.tmx")}).exitCode, 0);
    const auto r = runCtl({QStringLiteral("render"), path("a.tmx"), QStringLiteral("--png"), path("a.png"),
                           QStringLiteral("--raster"), path("a.bin"), QStringLiteral("--glyphs"), path("g.bin"),
                           QStringLiteral("--date"), QStringLiteral("2024-03-05")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // Render output must equal what the library gives for the same file and day: a raster of 25000
    // bytes (500 by 50 dots) and a glyph strip of 24500 bytes (490 by 50).
    PrintText text;
    // The fixed day stays in force until the end of the test, so loading gives the date object the
    // same text that render got from --date.
    ScopedToday today(QDate(2024, 3, 5));
    ASSERT_TRUE(loadPrintText(text, path("a.tmx")));
    QByteArray raster;
    ASSERT_EQ(renderRaster(text, raster), 25000);
    EXPECT_EQ(readFile(path("a.bin")), raster);
    QByteArray strip;
    DateGlyphTable table{};
    QByteArray record;
    ASSERT_EQ(renderDateGlyphs(text, strip, table, record), 24500);
    EXPECT_EQ(readFile(path("g.bin")), strip);
    // The date text of that day is in the raster: 29.02.2024 differs from
    // the 05.03.2024 of another day.
    const QImage png(path("a.png"));
    // The PNG is only as wide as the print length, so it is compared with the left 360 columns of
    // the raster.
    ASSERT_EQ(png.size(), QSize(30 * 12, 50)); // print length 30 mm
    EXPECT_EQ(imageToRaster(png), imageToRaster(rasterToImage(raster).copy(0, 0, 360, 50)));
}

TEST_F(Cli, RenderWithoutDateObjectAndOnErrors)
{
    // A single one-dot picture and no date object.
    writeFile(path("d.json"), R"({"objects": [{"kind": 2000, "picture": ["#"]}]})");
    ASSERT_EQ(runCtl({QStringLiteral("compose"), path("d.json"), QStringLiteral("-o"), path("a.tmx")}).exitCode, 0);
    auto r = runCtl({QStringLiteral("render"), path("a.tmx"), QStringLiteral("--png"), path("a.png"),
                     QStringLiteral("--glyphs"), path("g.bin")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Without a date object the glyph output is skipped with a note on stderr and exit code 0, and
    // g.bin is not written.
    EXPECT_TRUE(r.err.contains("no date object"));
    EXPECT_FALSE(QFile::exists(path("g.bin")));
    EXPECT_EQ(QImage(path("a.png")).size(), QSize(500, 50)); // 42 mm = 504 dots, cut to the raster

    QByteArray bytes = readFile(path("a.tmx"));
    // Flipping one bit of byte 40 makes the file fail to load, giving exit code 6 and no PNG.
    bytes[40] = char(bytes[40] ^ 1);
    writeFile(path("bad.tmx"), bytes);
    r = runCtl({QStringLiteral("render"), path("bad.tmx"), QStringLiteral("--png"), path("b.png")});
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_FALSE(QFile::exists(path("b.png")));
    // A missing input gives 3. A date written as 5.3.2024 instead of 2024-03-05 and a render call
    // with no output option are both usage errors that give 2.
    EXPECT_EQ(runCtl({QStringLiteral("render"), path("none.tmx"), QStringLiteral("--png"), path("b.png")}).exitCode, 3);
    EXPECT_EQ(runCtl({QStringLiteral("render"), path("a.tmx"), QStringLiteral("--png"), path("b.png"),
                      QStringLiteral("--date"), QStringLiteral("5.3.2024")})
                  .exitCode,
              2);
    EXPECT_EQ(runCtl({QStringLiteral("render"), path("a.tmx")}).exitCode, 2);
}

} // namespace
