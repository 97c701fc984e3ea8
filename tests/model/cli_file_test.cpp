/*
 * Runs the ctl tool through runCtl on print text and group files, and checks its exit codes, its
 * error text and the JSON that info prints. Files are built with the model's own save functions
 * and then damaged byte by byte. rewriteChecksum restores the leading checksum, so that a change
 * reaches the later version or structure checks instead of failing as a checksum mismatch. info is
 * expected to fail with the same code as check.
 */
#include "base/crc16.h"
#include "model/groupfile.h"
#include "model/printtextfile.h"

#include "testutil.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace tamrix;
using testutil::runCtl;

namespace {

// Runs info on path, expects the given exit code and parses stdout. Output that is not a JSON
// object yields an empty object, so the field lookups that follow simply mismatch.
QJsonObject infoJson(const QString &path, int code = 0)
{
    const auto r = runCtl({QStringLiteral("info"), path});
    EXPECT_EQ(r.exitCode, code) << r.err.constData();
    return QJsonDocument::fromJson(r.out).object();
}

// Recomputes the CRC-16 over every byte after the first two and stores it little-endian in those
// two bytes; the array must hold at least two bytes.
void rewriteChecksum(QByteArray &bytes)
{
    const auto *rest = reinterpret_cast<const std::uint8_t *>(bytes.constData()) + 2;
    qToLittleEndian<std::uint16_t>(crc16({rest, static_cast<size_t>(bytes.size() - 2)}),
                                   reinterpret_cast<uchar *>(bytes.data()));
}

} // namespace

TEST(CtlFile, NewThenInfoShowsTheDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.tmx"));
    const auto made = runCtl({QStringLiteral("new"), path});
    ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    // A print text with no objects takes 32 bytes.
    EXPECT_EQ(testutil::readFile(path).size(), 32);

    const QJsonObject j = infoJson(path);
    EXPECT_EQ(j[QStringLiteral("checksum")].toString(), QStringLiteral("0x1667"));
    EXPECT_EQ(j[QStringLiteral("version")].toString(), QStringLiteral("0x0200"));
    EXPECT_EQ(j[QStringLiteral("reserved")].toInt(), 0);
    EXPECT_TRUE(j[QStringLiteral("objects")].toArray().isEmpty());
    const QJsonObject p = j[QStringLiteral("parameters")].toObject();
    EXPECT_EQ(p[QStringLiteral("printLength")].toInt(), 42);
    EXPECT_EQ(p[QStringLiteral("copies")].toInt(), 1);
    EXPECT_EQ(p[QStringLiteral("gap")].toInt(), 10);
    EXPECT_EQ(p[QStringLiteral("lead")].toInt(), 0);
    EXPECT_EQ(p[QStringLiteral("trail")].toInt(), 0);
    EXPECT_EQ(p[QStringLiteral("orientation")].toInt(), 0);
    // With one copy and no lead or trail, the total equals the print length of 42.
    EXPECT_EQ(p[QStringLiteral("total")].toInt(), 42);
}

TEST(CtlFile, InfoShowsObjectsAsStored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("o.tmx"));
    PrintText t;
    PrintObject *text = t.insertObject(kKindText, -3, 4, QStringLiteral("Ei €"));
    text->font.italic = true;
    text->font.color = qRgb(0x12, 0x34, 0x56);
    PrintObject *date = t.insertObject(kKindDate, 10, 11);
    date->dateOffset = -5;
    date->dateFormat = 22;
    date->changeMode = 7;
    date->font.italic = true; // stored as style 255
    QImage picture(3, 2, QImage::Format_Grayscale8);
    picture.fill(255);
    picture.scanLine(0)[1] = 0;
    picture.scanLine(1)[2] = 0;
    t.insertObject(kKindGraphic, 0, 0)->setPicture(picture);
    savePrintText(t, path);

    const QJsonArray objects = infoJson(path)[QStringLiteral("objects")].toArray();
    ASSERT_EQ(objects.size(), 3);
    const QJsonObject o0 = objects[0].toObject();
    EXPECT_EQ(o0[QStringLiteral("kind")].toInt(), 1000);
    EXPECT_EQ(o0[QStringLiteral("left")].toInt(), -3);
    EXPECT_EQ(o0[QStringLiteral("text")].toString(), QStringLiteral("Ei €"));
    const QJsonObject f0 = o0[QStringLiteral("font")].toObject();
    EXPECT_EQ(f0[QStringLiteral("face")].toString(), QStringLiteral("Arial"));
    EXPECT_EQ(f0[QStringLiteral("size")].toInt(), 20);
    EXPECT_EQ(f0[QStringLiteral("charset")].toInt(), 1);
    EXPECT_EQ(f0[QStringLiteral("style")].toInt(), 1);
    // The colour is stored with its bytes reversed from qRgb: red 0x12 sits in the lowest byte,
    // blue 0x56 in the third, and the top byte is zero.
    EXPECT_EQ(f0[QStringLiteral("color")].toString(), QStringLiteral("0x00563412"));
    const QJsonObject o1 = objects[1].toObject();
    EXPECT_EQ(o1[QStringLiteral("offset")].toInt(), -5);
    EXPECT_EQ(o1[QStringLiteral("format")].toInt(), 22);
    EXPECT_EQ(o1[QStringLiteral("changeMode")].toInt(), 7);
    EXPECT_EQ(o1[QStringLiteral("font")].toObject()[QStringLiteral("style")].toInt(), 255);
    EXPECT_FALSE(o1.contains(QStringLiteral("text")));
    const QJsonObject o2 = objects[2].toObject();
    // Each row becomes one string, with '#' for the pixels set to 0 and '.' for those filled with
    // 255.
    EXPECT_EQ(o2[QStringLiteral("picture")].toArray(), (QJsonArray{QStringLiteral(".#."), QStringLiteral("..#")}));
    EXPECT_EQ(o2[QStringLiteral("width")].toInt(), 3);
}

TEST(CtlFile, CheckTellsTheFailuresApart)
{
    QTemporaryDir dir;
    PrintText t;
    t.insertObject(kKindText, 0, 0, QStringLiteral("AB"));
    const QByteArray good = printTextFileBytes(t);

    QByteArray damaged = good;
    // This byte is changed without rewriting the checksum, so check stops at the mismatch; offset
    // 40 lies beyond the 32 bytes of an empty print text.
    damaged[40] = 'x';
    QByteArray newer = good;
    // Byte 2 is the low byte of the version, so 0x0200 becomes 0x0201. The checksum is then
    // rewritten so that the version check, not the checksum check, rejects the file.
    newer[2] = 0x01;
    rewriteChecksum(newer);
    // Dropping the last byte while keeping a valid checksum leaves a file that only the structure
    // check can refuse.
    QByteArray cut = good.left(good.size() - 1);
    rewriteChecksum(cut);

    struct Case {
        const char *name;
        QByteArray bytes; // empty: no file
        int exitCode;
        QString reason;
    };
    const Case cases[] = {
        {"good.tmx", good, 0, QString()},
        {"missing.tmx", QByteArray(), 3, QStringLiteral("cannot read (error 2)")},
        {"damaged.tmx", damaged, 6, QStringLiteral("checksum mismatch (error 6)")},
        {"newer.tmo", newer, 4, QStringLiteral("version 0x0201 not supported")},
        {"cut.tmx", cut, 5, QStringLiteral("malformed: ")},
    };
    for (const Case &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (!c.bytes.isEmpty())
            testutil::writeFile(path, c.bytes);
        const auto r = runCtl({QStringLiteral("check"), path});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        // The good case has no reason, so only its exit code is checked.
        if (!c.reason.isEmpty()) {
            EXPECT_TRUE(QString::fromUtf8(r.err).contains(c.reason)) << c.name << ": " << r.err.constData();
        }
        // info fails the same way.
        EXPECT_EQ(runCtl({QStringLiteral("info"), path}).exitCode, c.exitCode) << c.name;
    }
}

TEST(CtlFile, GroupInfoAndCheck)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Eier.tmg"));
    Group g;
    // Text number 2 of the group is saved as Eier_02.tmx and is listed at index 1 of info's texts.
    // Saving writes all eight texts beside the group file, so one of them is removed to test a
    // missing text.
    g.text(2).insertObject(kKindText, 0, 0);
    saveGroup(g, path);
    QFile::remove(dir.filePath(QStringLiteral("Eier_07.tmx")));

    // info shows what it read, and answers as check does for the missing text.
    const QJsonObject j = infoJson(path, 3);
    EXPECT_EQ(j[QStringLiteral("group")].toString(), path);
    EXPECT_FALSE(j[QStringLiteral("loads")].toBool(true));
    const QJsonArray texts = j[QStringLiteral("texts")].toArray();
    ASSERT_EQ(texts.size(), 8);
    EXPECT_EQ(texts[1].toObject()[QStringLiteral("path")].toString(), dir.filePath(QStringLiteral("Eier_02.tmx")));
    EXPECT_EQ(texts[1].toObject()[QStringLiteral("objects")].toInt(), 1);
    EXPECT_FALSE(texts[6].toObject()[QStringLiteral("exists")].toBool());
    // A missing text still loads for info, while check refuses it with code 3.
    EXPECT_TRUE(texts[6].toObject()[QStringLiteral("loads")].toBool());
    // check needs all eight print texts, as export does.
    const auto incomplete = runCtl({QStringLiteral("check"), path});
    EXPECT_EQ(incomplete.exitCode, 3);
    EXPECT_TRUE(incomplete.err.contains("Eier_07.tmx: no such file")) << incomplete.err.constData();

    // A damaged print text makes the group fail with its code and name.
    const QString third = dir.filePath(QStringLiteral("Eier_03.tmx"));
    QByteArray bytes = testutil::readFile(third);
    // Byte 20 lies inside the range covered by the checksum, so the group fails with code 6 and
    // names Eier_03.tmx.
    bytes[20] = 9;
    testutil::writeFile(third, bytes);
    const auto r = runCtl({QStringLiteral("check"), path});
    EXPECT_EQ(r.exitCode, 6);
    EXPECT_TRUE(r.err.contains("Eier_03.tmx: checksum 0x")) << r.err.constData();
    EXPECT_TRUE(r.err.contains("computed: checksum mismatch (error 6)\n")) << r.err.constData();
    const auto info = runCtl({QStringLiteral("info"), path});
    EXPECT_EQ(info.exitCode, 6);
    const QJsonObject third3 = QJsonDocument::fromJson(info.out).object()[QStringLiteral("texts")].toArray()[2].toObject();
    EXPECT_FALSE(third3[QStringLiteral("loads")].toBool());
    EXPECT_TRUE(third3[QStringLiteral("exists")].toBool());

    // Eight lines are refused.
    testutil::writeFile(path, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n");
    EXPECT_EQ(runCtl({QStringLiteral("check"), path}).exitCode, 5);

    // So is a binary file of that name, however many line breaks it holds,
    // also with all eight print texts beside it.
    saveGroup(g, path);
    // A PNG signature followed by twelve line feeds holds plenty of line breaks, yet loadGroup
    // rejects it as too short, and check, info and report all exit with 5, with report writing no
    // PDF.
    testutil::writeFile(path, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR") + QByteArray(12, '\n'));
    for (const char *verb : {"check", "info"}) {
        const auto binary = runCtl({QString::fromLatin1(verb), path});
        EXPECT_EQ(binary.exitCode, 5) << verb;
        EXPECT_TRUE(binary.err.contains("Eier.tmg")) << binary.err.constData();
        EXPECT_TRUE(binary.err.contains("not a group file")) << binary.err.constData();
    }
    Group loaded;
    EXPECT_EQ(loadGroup(loaded, path), kGroupTooShort);
    const auto report = runCtl({QStringLiteral("report"), path, QStringLiteral("--pdf"), dir.filePath(QStringLiteral("r.pdf"))});
    EXPECT_EQ(report.exitCode, 5) << report.err.constData();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("r.pdf"))));
}

TEST(CtlFile, UsageErrors)
{
    // A missing path, an extra argument, a missing path after new and an unknown option each give
    // code 2 with the usage text.
    for (const QStringList &args : {QStringList{QStringLiteral("check")},
                                    QStringList{QStringLiteral("info"), QStringLiteral("a"), QStringLiteral("b")},
                                    QStringList{QStringLiteral("new")},
                                    QStringList{QStringLiteral("new"), QStringLiteral("--bogus"), QStringLiteral("x.tmx")}}) {
        const auto r = runCtl(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(r.err.contains("usage:"));
    }
    QTemporaryDir dir;
    // A path inside a directory that does not exist makes new fail with 8.
    EXPECT_EQ(runCtl({QStringLiteral("new"), dir.filePath(QStringLiteral("no/such/x.tmx"))}).exitCode, 8);
}

TEST(CtlFile, HelpShowsOneTableOfExitCodes)
{
    const auto help = runCtl({QStringLiteral("--help")}).out;
    // One code, one meaning in every verb: each code is in the table once.
    for (int code = 0; code <= 15; ++code)
        EXPECT_EQ(help.count(QStringLiteral("\n  %1  ").arg(code, 2).toUtf8()), 1) << code;
    EXPECT_TRUE(help.contains("\n   9  no printer found, or the port cannot be opened or is in use"));
}
