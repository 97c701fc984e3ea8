// Any small file is handled in bounded time and memory: a text object too
// large to draw is refused by checking and by loading alike.
#include "model/objectdraw.h"
#include "model/printtextfile.h"

#include "testutil.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace tamrix;

TEST(Bounded, TextTooLargeToDrawIsRefusedEverywhere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.tmx"));
    {
        PrintText t;
        auto o = std::make_unique<PrintObject>(kKindText);
        o->text = QString(1000, QLatin1Char('W'));
        o->font.size = 255;
        t.appendObject(std::move(o));
        savePrintText(t, path);
    }
    EXPECT_LT(QFileInfo(path).size(), 2000);
    try {
        readPrintTextFile(path);
        ADD_FAILURE() << "read";
    } catch (const PrintTextFileError &e) {
        EXPECT_EQ(e.kind(), PrintTextFileError::Kind::Malformed);
        EXPECT_TRUE(e.message(path).contains(QStringLiteral("too large to draw"))) << e.message(path).toStdString();
    }
    PrintText loaded;
    EXPECT_THROW(loadPrintText(loaded, path), PrintTextFileError);
    EXPECT_EQ(testutil::runCtl({QStringLiteral("check"), path}).exitCode, 5);
    EXPECT_EQ(testutil::runCtl({QStringLiteral("render"), path, QStringLiteral("--png"), dir.filePath(QStringLiteral("h.png"))})
                  .exitCode,
              5);
    // info shows what the file holds, and answers as check does.
    const auto info = testutil::runCtl({QStringLiteral("info"), path});
    EXPECT_EQ(info.exitCode, 5);
    EXPECT_TRUE(info.err.contains("too large to draw")) << info.err.constData();
    EXPECT_TRUE(info.out.contains("\"objects\"")) << info.out.constData();

    // Typing that would make an object too large is refused; it keeps its text.
    PrintText t;
    PrintObject *o = t.insertObject(kKindText, 0, 0, QStringLiteral("W"));
    o->font.size = 255;
    t.selectObject(o);
    EXPECT_EQ(setSelectedTextAndDraw(t, QString(1000, QLatin1Char('W'))), -12);
    EXPECT_EQ(o->text, QStringLiteral("W"));
}

// Only regular files of a sensible size are read as print texts: a device,
// a pipe or a huge file is refused at once instead of being read without end.
TEST(Bounded, PrintTextFilesAreRegularAndOfBoundedSize)
{
    QTemporaryDir dir;
    const QString huge = dir.filePath(QStringLiteral("huge.tmx"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(kMaxPrintTextFileSize + 1)); // sparse: nothing is written
    }
    const QString zero = dir.filePath(QStringLiteral("zero.tmx"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString fifo = dir.filePath(QStringLiteral("fifo.tmx"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        QString path;
        QString says;
    };
    for (const Case &c : {Case{huge, QStringLiteral("larger than %1 bytes").arg(kMaxPrintTextFileSize)},
                          Case{zero, QStringLiteral("not")}, Case{fifo, QStringLiteral("not")}}) {
        try {
            PrintTextFile file(c.path, PrintTextFile::Mode::Read);
            ADD_FAILURE() << c.path.toStdString();
        } catch (const PrintTextFileError &e) {
            EXPECT_EQ(e.kind(), PrintTextFileError::Kind::CannotRead);
            EXPECT_TRUE(e.message(c.path).contains(c.says)) << e.message(c.path).toStdString();
        }
        PrintText text;
        EXPECT_THROW(loadPrintText(text, c.path), PrintTextFileError) << c.path.toStdString();
    }
}

// Text objects that together would take minutes and gigabytes to draw are
// refused as the file is read, with their dots named; one that would push a
// print text beyond the bound in editing is refused and keeps its text.
TEST(Bounded, TextObjectsTogetherAreDrawnWithinABound)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("many.tmx"));
    {
        PrintText t;
        for (int i = 0; i < 40; ++i) {
            auto o = std::make_unique<PrintObject>(kKindText);
            o->text = QString(100, QLatin1Char('W'));
            o->font.size = 255;
            t.appendObject(std::move(o));
        }
        savePrintText(t, path);
    }
    EXPECT_LT(QFileInfo(path).size(), 6000);
    try {
        readPrintTextFile(path);
        ADD_FAILURE() << "read";
    } catch (const PrintTextFileError &e) {
        EXPECT_EQ(e.kind(), PrintTextFileError::Kind::Malformed);
        EXPECT_TRUE(e.message(path).contains(QStringLiteral("dots when drawn"))) << e.message(path).toStdString();
    }
    PrintText loaded;
    EXPECT_THROW(loadPrintText(loaded, path), PrintTextFileError);
    EXPECT_EQ(testutil::runCtl({QStringLiteral("check"), path}).exitCode, 5);

    // Editing: another object already covers nearly all the dots allowed.
    PrintText t;
    PrintObject *big = t.insertObject(kKindText, 0, 0, QStringLiteral("W"));
    big->width = 1000;
    big->height = int((kMaxDrawnDots - 5000) / 1000);
    PrintObject *o = t.insertObject(kKindText, 0, 0, QStringLiteral("A"));
    t.selectObject(o);
    EXPECT_EQ(setSelectedTextAndDraw(t, QString(40, QLatin1Char('W'))), -12);
    EXPECT_EQ(o->text, QStringLiteral("A"));
    FontSpec large = o->font;
    large.size = 200;
    EXPECT_EQ(setSelectedFontAndDraw(t, large), -12);
    EXPECT_NE(o->font.size, 200);
    EXPECT_EQ(setSelectedTextAndDraw(t, QStringLiteral("AB")), 0);
}

// compose refuses such a description likewise, naming it, and writes nothing.
TEST(Bounded, ComposeRefusesTextObjectsBeyondTheBound)
{
    QTemporaryDir dir;
    const QString description = dir.filePath(QStringLiteral("big.json"));
    QByteArray object = "{\"kind\": 1000, \"text\": \"" + QByteArray(25, 'W')
                        + "\", \"font\": {\"face\": \"Arial\", \"size\": 255}, \"left\": 0, \"top\": 0}";
    testutil::writeFile(description, "{\"objects\": [" + object + ", " + object + ", " + object + "]}");
    const QString out = dir.filePath(QStringLiteral("big.tmx"));
    const auto composed = testutil::runCtl({QStringLiteral("compose"), description, QStringLiteral("-o"), out});
    EXPECT_EQ(composed.exitCode, 5);
    EXPECT_TRUE(composed.err.contains("big.json: the text objects would cover")) << composed.err.constData();
    EXPECT_FALSE(QFileInfo::exists(out));
}

// A graphic far beyond the print area (a valid file of 7 MB here; 64 MB are
// allowed) is refused by its record's size before its picture is decoded,
// naming the file, wherever a print text is read; nothing writes one.
TEST(Bounded, PicturesBeyondWhatPrintsAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("poster.tmx"));
    const int side = 2600; // 6.76 M dots, beyond kMaxGraphicDots
    ASSERT_GT(qint64(side) * side, kMaxGraphicDots);
    {
        PrintTextFile access(path, PrintTextFile::Mode::Write);
        PrintTextHeader header;
        header.objectCount = 1;
        access.writeHeader(header);
        PrintTextObjectRecord r;
        r.kind = kKindGraphic;
        r.width = side;
        r.height = side;
        r.pictureBytes = std::uint32_t(side) * side;
        access.writeObjectRecord(r);
        access.writeBytes(QByteArray(qsizetype(side) * side, '\xff'));
        access.commit();
    }
    for (const QStringList &args :
         {QStringList{QStringLiteral("info"), path}, QStringList{QStringLiteral("check"), path},
          QStringList{QStringLiteral("render"), path, QStringLiteral("--raster"), dir.filePath(QStringLiteral("r.bin"))},
          QStringList{QStringLiteral("preview"), path, QStringLiteral("--png"), dir.filePath(QStringLiteral("p.png"))}}) {
        const auto r = testutil::runCtl(args);
        EXPECT_EQ(r.exitCode, 5) << args.first().toStdString() << ": " << r.err.constData();
        EXPECT_TRUE(r.err.contains("poster.tmx")) << r.err.constData();
        EXPECT_TRUE(r.err.contains("2600 x 2600")) << r.err.constData();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("r.bin"))));

    PrintText big;
    big.insertObject(kKindGraphic, 0, 0)->setPicture(QImage(side, side, QImage::Format_Grayscale8));
    EXPECT_THROW(printTextFileBytes(big), PrintTextFileError);
    // The largest that is held still goes both ways.
    PrintText held;
    const int heldSide = 2500;
    ASSERT_LE(qint64(heldSide) * heldSide, kMaxGraphicDots);
    QImage picture(heldSide, heldSide, QImage::Format_Grayscale8);
    picture.fill(255);
    held.insertObject(kKindGraphic, 0, 0)->setPicture(picture);
    EXPECT_EQ(toPrintText(parseStoredPrintText(printTextFileBytes(held))).object(0)->picture.size(),
              QSize(heldSide, heldSide));

    // A picture file for compose: refused by its header's size.
    const QString png = dir.filePath(QStringLiteral("poster.png"));
    {
        QImage white(side, side, QImage::Format_Mono);
        white.fill(1);
        ASSERT_TRUE(white.save(png));
    }
    testutil::writeFile(dir.filePath(QStringLiteral("d.json")),
                        R"({"objects": [{"kind": 2000, "left": 0, "top": 0, "picture": "poster.png"}]})");
    const auto composed = testutil::runCtl({QStringLiteral("compose"), dir.filePath(QStringLiteral("d.json")),
                                            QStringLiteral("-o"), dir.filePath(QStringLiteral("c.tmx"))});
    EXPECT_EQ(composed.exitCode, 5);
    EXPECT_TRUE(composed.err.contains("poster.png")) << composed.err.constData();
}
