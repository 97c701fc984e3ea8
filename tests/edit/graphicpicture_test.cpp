#include "edit/graphicpicture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "testutil.h"

using namespace tamrix;
using namespace tamrix::graphic;

namespace {
bool black(const QImage &image, int x, int y)
{
    return image.constScanLine(y)[x] == 0;
}
} // namespace

TEST(GraphicBlackAndWhite, HardThresholdWithoutGrey)
{
    struct Case {
        QRgb colour;
        bool black;
    };
    const Case cases[] = {
        {qRgb(0, 0, 0), true},
        {qRgb(255, 255, 255), false},
        {qRgb(128, 128, 128), false},
        {qRgb(127, 255, 255), true},
        {qRgb(255, 127, 255), true},
        {qRgb(255, 255, 127), true},
        {qRgb(200, 130, 140), false},
    };
    QImage image(int(std::size(cases)) + 1, 1, QImage::Format_ARGB32);
    for (int i = 0; i < int(std::size(cases)); ++i)
        image.setPixel(i, 0, cases[i].colour);
    image.setPixel(int(std::size(cases)), 0, qRgba(0, 0, 0, 0)); // transparent lies on white
    const QImage bw = toBlackAndWhite(image);
    ASSERT_EQ(bw.format(), QImage::Format_Grayscale8);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(black(bw, i, 0), cases[i].black) << i;
    EXPECT_FALSE(black(bw, int(std::size(cases)), 0));
    for (int i = 0; i < bw.width(); ++i)
        EXPECT_TRUE(bw.constScanLine(0)[i] == 0 || bw.constScanLine(0)[i] == 255);
}

TEST(GraphicProportions, EdgeCasesOfTheSizeEdits)
{
    EXPECT_DOUBLE_EQ(proportionRatio(true, 200, 100), 2.0);
    EXPECT_DOUBLE_EQ(proportionRatio(false, 200, 100), 1.0);
    EXPECT_DOUBLE_EQ(proportionRatio(true, 200, 0), 1.0);

    // height 30 at 2.0 gives width 60; height 600 would need 1200: 1000 x 500.
    EXPECT_EQ(heightChanged(30, true, 2.0, 200), (SizePair{60, 30}));
    EXPECT_EQ(heightChanged(600, true, 2.0, 200), (SizePair{1000, 500}));
    // width 2500 is clamped by the edit to 1000 and gives height 500.
    EXPECT_EQ(widthChanged(1000, true, 2.0, 100), (SizePair{1000, 500}));
    EXPECT_EQ(widthChanged(2, true, 0.3, 100), (SizePair{2, 6}));
    EXPECT_EQ(widthChanged(2, true, 3.0, 100), (SizePair{2, 1}));
    EXPECT_EQ(heightChanged(1, true, 0.1, 5), (SizePair{1, 1}));
    // Height over 1000 from the width: the width follows 1000 x ratio.
    EXPECT_EQ(widthChanged(900, true, 0.5, 10), (SizePair{500, 1000}));
    // Unticked: the other side stays.
    EXPECT_EQ(heightChanged(30, false, 1.0, 200), (SizePair{200, 30}));
    EXPECT_EQ(widthChanged(30, false, 1.0, 77), (SizePair{30, 77}));
}

TEST(GraphicStretch, DownAndUpFromTheSourceGivesTheSourceBack)
{
    // Fine detail: one-dot stripes that a 10 x 5 copy cannot hold.
    QImage source = whitePicture(200, 100);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if ((x + 3 * y) % 7 == 0)
                source.scanLine(y)[x] = 0;
    const QImage small = stretched(source, 10, 5);
    ASSERT_EQ(small.size(), QSize(10, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_TRUE(small.constScanLine(y)[x] == 0 || small.constScanLine(y)[x] == 255);
    EXPECT_NE(stretched(small, 200, 100), source);  // the detail is gone from the small copy
    EXPECT_EQ(stretched(source, 200, 100), source); // scaling starts from the source

    // Shrinking keeps thin black lines: a one-dot frame stays a frame.
    QImage framed = whitePicture(200, 100);
    for (int x = 0; x < 200; ++x)
        framed.scanLine(0)[x] = framed.scanLine(99)[x] = 0;
    for (int y = 0; y < 100; ++y)
        framed.scanLine(y)[0] = framed.scanLine(y)[199] = 0;
    const QImage frame = stretched(framed, 80, 40);
    for (int x = 0; x < 80; ++x)
        EXPECT_TRUE(black(frame, x, 0) && black(frame, x, 39)) << x;
    for (int y = 0; y < 40; ++y)
        EXPECT_TRUE(black(frame, 0, y) && black(frame, 79, y)) << y;
    EXPECT_FALSE(black(frame, 40, 20));

    // Enlarging repeats pixels.
    QImage two = whitePicture(2, 1);
    two.scanLine(0)[0] = 0;
    const QImage four = stretched(two, 4, 2);
    EXPECT_TRUE(black(four, 0, 1) && black(four, 1, 1));
    EXPECT_FALSE(black(four, 2, 0) || black(four, 3, 1));
    EXPECT_TRUE(stretched(two, 0, 3).isNull());
}

TEST(GraphicFiles, ReadableTypesAndRefusedFiles)
{
    const QStringList types = readableExtensions();
    EXPECT_EQ(types.value(0), "bmp");
    for (const char *t : {"dib", "jpg", "jpeg", "jpe", "jfif", "png", "ico"})
        EXPECT_TRUE(types.contains(QLatin1String(t))) << t;
    for (const char *t : {"emf", "emz", "wmf", "wmz"})
        EXPECT_FALSE(isReadableExtension(QLatin1String(t))) << t;

    QTemporaryDir dir;
    // A colour picture is read and made black and white.
    QImage colour(3, 2, QImage::Format_RGB32);
    colour.fill(qRgb(127, 255, 255));
    colour.setPixel(1, 1, qRgb(128, 128, 128));
    const QString png = dir.filePath("p.png");
    ASSERT_TRUE(colour.save(png));
    LoadedPicture ok = loadPictureFile(png);
    ASSERT_TRUE(ok.ok()) << ok.error.toStdString();
    EXPECT_TRUE(black(ok.picture, 0, 0));
    EXPECT_FALSE(black(ok.picture, 1, 1));
    // "dib" is a bitmap.
    const QString dib = dir.filePath("p.dib");
    ASSERT_TRUE(colour.save(dib, "BMP"));
    EXPECT_TRUE(loadPictureFile(dib).ok());

    // A type that cannot be read, a file that is no picture.
    testutil::writeFile(dir.filePath("a.emf"), QByteArray(64, '\1'));
    LoadedPicture emf = loadPictureFile(dir.filePath("a.emf"));
    EXPECT_FALSE(emf.ok());
    EXPECT_TRUE(emf.error.contains("a.emf"));
    testutil::writeFile(dir.filePath("b.bmp"), "BMnot really a bitmap");
    EXPECT_FALSE(loadPictureFile(dir.filePath("b.bmp")).ok());

    // A bitmap 70000 dots wide is refused from its header, before it is read.
    QByteArray bmp(54, '\0');
    auto put32 = [&bmp](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54 + 4 * 70000);
    put32(10, 54);
    put32(14, 40);
    put32(18, 70000);
    put32(22, 1);
    bmp[26] = 1;
    bmp[28] = 32;
    const QString wide = dir.filePath("wide.bmp");
    testutil::writeFile(wide, bmp + QByteArray(4 * 70000, '\0'));
    LoadedPicture refused = loadPictureFile(wide);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error.contains("70000")) << refused.error.toStdString();

    // So is one of 8000 x 8000 dots, far more than a print text holds: the
    // header alone tells (its pixels are not even in the file).
    put32(2, 54 + 8000 * 8000 * 4);
    put32(18, 8000);
    put32(22, 8000);
    const QString poster = dir.filePath("poster.bmp");
    testutil::writeFile(poster, bmp);
    LoadedPicture huge = loadPictureFile(poster);
    EXPECT_FALSE(huge.ok());
    EXPECT_TRUE(huge.error.contains("poster.bmp")) << huge.error.toStdString();
    EXPECT_TRUE(huge.error.contains("8000 x 8000")) << huge.error.toStdString();
}
