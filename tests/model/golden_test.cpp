// Rasters of fixed print texts against the files in tests/data/render (see
// the README there for the fonts they were made with). Run with
// TAMRIX_UPDATE_GOLDENS=1 to write the files anew after a deliberate change.
#include "model/datetext.h"
#include "model/objectdraw.h"
#include "model/render.h"

#include "renderhelpers.h"

#include <QDir>
#include <QImage>
#include <functional>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace rendertest;

namespace {

// Golden pictures lie in the render folder of the test data path compiled in as TAMRIX_TEST_DATA,
// with one PNG per name.
QString goldenPath(const QString &name)
{
    return QDir(QStringLiteral(TAMRIX_TEST_DATA "/render")).filePath(name + QStringLiteral(".png"));
}

// Compares raster bytes (width x 50) with a golden picture; writes the
// picture instead when asked to.
void expectGolden(const QByteArray &bytes, int width, const QString &name)
{
    // The golden picture is turned back into bytes, so raster bytes are compared rather than PNG
    // files. A raster 500 dots wide takes 25000 bytes.
    const QImage actual = rasterToImage(bytes, width);
    ASSERT_FALSE(actual.isNull());
    const QString path = goldenPath(name);
    // Update mode writes a one-bit PNG and returns without comparing, so the test passes whatever
    // the bytes are.
    if (qEnvironmentVariableIntValue("TAMRIX_UPDATE_GOLDENS") == 1) {
        ASSERT_TRUE(actual.convertToFormat(QImage::Format_Mono).save(path, "PNG"));
        return;
    }
    const QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "missing golden " << path.toStdString();
    ASSERT_EQ(golden.size(), actual.size());
    const QByteArray expected = imageToRaster(golden);
    // On a difference, the actual picture is saved as name-actual.png in the system temp folder
    // before the test fails.
    if (expected != bytes) {
        const QString out = QDir::temp().filePath(name + QStringLiteral("-actual.png"));
        actual.save(out, "PNG");
        FAIL() << name.toStdString() << " differs from its golden; actual picture in " << out.toStdString();
    }
}

FontSpec font(const char *face, int size, bool bold = false, bool italic = false)
{
    FontSpec f;
    f.face = QString::fromLatin1(face);
    f.size = size;
    f.bold = bold;
    f.italic = italic;
    return f;
}

PrintObject *addText(PrintText &text, int left, int top, const QString &value, const FontSpec &f)
{
    auto o = std::make_unique<PrintObject>(kKindText);
    o->left = left;
    o->top = top;
    o->font = f;
    setObjectText(*o, value);
    return text.appendObject(std::move(o));
}

// The date text is set before drawing, so with ScopedToday in force the drawn object shows that
// day.
PrintObject *addDate(PrintText &text, int left, int top, int format, const FontSpec &f)
{
    auto o = std::make_unique<PrintObject>(kKindDate);
    o->left = left;
    o->top = top;
    o->dateFormat = static_cast<std::uint8_t>(format);
    o->font = f;
    updateDateText(*o);
    drawObject(*o);
    return text.appendObject(std::move(o));
}

PrintText textGolden()
{
    PrintText t;
    addText(t, 3, 2, QStringLiteral("Tamrix 20"), font("Arial", 20));
    addText(t, 150, 28, QStringLiteral("Egg-42 äöü"), font("Arial", 12, true));
    addText(t, 290, 4, QStringLiteral("Freiland"), font("Times New Roman", 16, false, true));
    addText(t, 420, 20, QStringLiteral("[]"), font("Courier New", 10));
    return t;
}

PrintText dateGolden()
{
    PrintText t;
    addText(t, 2, 0, QStringLiteral("MHD"), font("Arial", 10));
    addDate(t, 2, 16, 1, font("Arial", 16, true));
    addText(t, 200, 12, QStringLiteral("KW"), font("Arial", 14));
    return t;
}

PrintText graphicGolden()
{
    PrintText t;
    // A 40 by 40 checkerboard of 4-dot squares. Where x/4 + y/4 is odd the square is white, where
    // it is even it is black, so the top-left square is black.
    QImage checker(40, 40, QImage::Format_RGB32);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            checker.setPixel(x, y, ((x / 4 + y / 4) % 2) ? 0xFFFFFFFFu : 0xFF000000u);
    // At left -10 the first 10 columns fall outside the raster.
    addGraphic(t, -10, 5, checker);                               // cut on the left
    addText(t, 20, 10, QStringLiteral("Bio"), font("Arial", 24)); // white box over the checker
    // At (470, 30) the checker reaches column 510 and row 70, past the 500 by 50 raster, so 10
    // columns and 20 rows are cut.
    addGraphic(t, 470, 30, checker);                              // cut on the right and bottom
    return t;
}

struct Golden {
    const char *name;
    std::function<PrintText()> make;
};

TEST(Golden, Rasters)
{
    // The date golden depends on the day, so every golden is drawn with 5 March 2024 as today.
    ScopedToday today(QDate(2024, 3, 5));
    const Golden goldens[] = {
        {"text", textGolden},
        {"date", dateGolden},
        {"graphic", graphicGolden},
    };
    for (const Golden &g : goldens) {
        SCOPED_TRACE(g.name);
        QByteArray raster;
        ASSERT_EQ(renderRaster(g.make(), raster), 25000);
        expectGolden(raster, 500, QString::fromLatin1(g.name));
    }
}

TEST(Golden, DateStrip)
{
    ScopedToday today(QDate(2024, 3, 5));
    QByteArray strip;
    DateGlyphTable table{};
    QByteArray record;
    // The strip is 490 dots wide, which gives 24500 bytes.
    ASSERT_EQ(renderDateGlyphs(dateGolden(), strip, table, record), 24500);
    expectGolden(strip, 490, QStringLiteral("date-strip"));
}

// The same graphic print text, once with orientation 1 and once without, must give identical
// raster bytes.
TEST(Golden, OrientationIsNotPartOfTheRaster)
{
    PrintText upright = graphicGolden();
    PrintText turned = graphicGolden();
    PrintParameters p = turned.parameters();
    p.orientation = 1;
    turned.setParameters(p);
    QByteArray a;
    QByteArray b;
    ASSERT_EQ(renderRaster(upright, a), 25000);
    ASSERT_EQ(renderRaster(turned, b), 25000);
    EXPECT_EQ(a, b);
}

} // namespace
