/*
 * Checks renderDateGlyphs, which turns the single date object of a print text into three results:
 * a 490 by 50 strip of the kDateSample characters, a table of where each character starts, and a
 * 24-byte record of the object's place and size. It returns 24500 on success, 0 when there is no
 * date object, -3 when there is more than one, and -1 when the folder for the inspection bitmap
 * cannot be written. The last check ties the strip to renderRaster: each printed date character
 * must match its glyph in the strip, dot for dot.
 */
#include "model/datetext.h"
#include "model/objectdraw.h"
#include "model/render.h"
#include "model/renderfont.h"

#include "renderhelpers.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace rendertest;

namespace {

// Computes the date text and draws the object before adding it. Callers that change the offset or
// change mode afterwards therefore keep the text of the base day.
PrintObject *addDate(PrintText &text, int left, int top, int format = 1)
{
    auto o = std::make_unique<PrintObject>(kKindDate);
    o->left = left;
    o->top = top;
    o->dateFormat = static_cast<std::uint8_t>(format);
    updateDateText(*o);
    drawObject(*o);
    return text.appendObject(std::move(o));
}

// Reads the little-endian 16-bit word of the record at a byte offset.
int word(const QByteArray &record, int offset)
{
    return qFromLittleEndian<quint16>(record.constData() + offset);
}

TEST(DateGlyphs, NoneOrSeveralDateObjects)
{
    ScopedToday today(QDate(2024, 3, 5));
    QByteArray strip;
    DateGlyphTable table{};
    QByteArray record;
    PrintText text;
    addGraphic(text, 0, 0, filled(3, 3, 0xFF000000u));
    EXPECT_EQ(renderDateGlyphs(text, strip, table, record), 0);
    addDate(text, 10, 5);
    addDate(text, 200, 5);
    EXPECT_EQ(renderDateGlyphs(text, strip, table, record), -3);
}

TEST(DateGlyphs, StripTableAndRecordMatchThePrintedDate)
{
    ScopedToday today(QDate(2024, 3, 5));
    QTemporaryDir temp;
    PrintText text;
    addGraphic(text, 0, 0, filled(5, 50, 0xFF000000u));
    PrintObject *date = addDate(text, 37, 9);
    // These are set after the text was computed, so the text stays 05.03.2024, but the record must
    // still carry the new values.
    date->dateOffset = -5;
    date->changeMode = 2;
    ASSERT_EQ(date->text, QStringLiteral("05.03.2024"));

    QByteArray strip;
    DateGlyphTable table{};
    QByteArray record;
    QImage image;
    ASSERT_EQ(renderDateGlyphs(text, strip, table, record, &image, temp.path()), 24500);
    ASSERT_EQ(strip.size(), 24500);
    EXPECT_EQ(QImage(QDir(temp.path()).filePath(QStringLiteral("DruckerCharData.bmp"))).size(), QSize(490, 50));
    EXPECT_EQ(imageToRaster(image), strip);

    // The date record.
    const QFont font = printerFont(date->font);
    const TextExtent sample = textExtent(font, QString::fromLatin1(kDateSample));
    ASSERT_EQ(record.size(), 24);
    // The first three bytes are format 1, change mode 2 and offset -5, stored as the byte 0xFB;
    // seven zero bytes follow.
    EXPECT_EQ(record[0], char(1));
    EXPECT_EQ(record[1], char(2));
    EXPECT_EQ(record[2], char(0xFB));
    EXPECT_EQ(record.mid(3, 7), QByteArray(7, '\0'));
    // The left edge is counted in sevenths of a dot, so 37 dots give 259.
    EXPECT_EQ(word(record, 10), 37 * 7);
    EXPECT_EQ(word(record, 12), 9);
    EXPECT_EQ(word(record, 14), date->topMargin);
    EXPECT_EQ(word(record, 16), 20);
    EXPECT_EQ(word(record, 18), date->bottomMargin);
    EXPECT_EQ(word(record, 20), sample.height);
    EXPECT_EQ(word(record, 22), sample.width);

    // The glyph table counts sevenths of a dot from 3602.
    const QList<int> widths = characterWidths(font, QString::fromLatin1(kDateSample));
    EXPECT_EQ(table[0], 3602);
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(table[k + 1] - table[k], 7 * widths[k]);
    EXPECT_EQ(table[11] - table[0], 7 * sample.width);

    // Every character of the printed date equals its glyph in the strip,
    // row for row: the printer composes the same dots.
    QByteArray raster;
    ASSERT_EQ(renderRaster(text, raster), 25000);
    const QString sampleText = QString::fromLatin1(kDateSample);
    int x = date->left;
    int inkCompared = 0;
    for (QChar c : date->text) {
        const int k = sampleText.indexOf(c);
        ASSERT_GE(k, 0);
        // Turns a table entry back into a strip column, for example table[0] = 3602 gives column
        // 0.
        const int start = (table[k] - 3602) / 7;
        for (int y = 0; y < 50; ++y)
            for (int dx = 0; dx < widths[k]; ++dx) {
                const char printed = raster[rasterIndex(x + dx, y)];
                ASSERT_EQ(printed, strip[rasterIndex(start + dx, y, 490)])
                    << "character " << c.toLatin1() << " column " << dx << " row " << y;
                // Counts inked dots, so that the match is more than blank dots equal to blank
                // dots.
                inkCompared += printed != 0;
            }
        x += widths[k];
    }
    EXPECT_GT(inkCompared, 50);
}

TEST(DateGlyphs, UnwritableInspectionFolderIsAnError)
{
    ScopedToday today(QDate(2024, 3, 5));
    PrintText text;
    addDate(text, 0, 0);
    QByteArray strip;
    DateGlyphTable table{};
    QByteArray record;
    EXPECT_EQ(renderDateGlyphs(text, strip, table, record, nullptr, QStringLiteral("/nonexistent/folder")), -1);
}

} // namespace
