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
