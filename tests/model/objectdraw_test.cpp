/*
 * Checks how print objects become pictures. Fonts are set up in pixels at 96 dpi with no
 * antialiasing or hinting, and text is measured character by character. drawText cuts the blank
 * rows above and below the ink off the drawn cell and records them as margins. Date objects take
 * their margins and height from kDateSample, and they refuse any font in which that sample is
 * wider than 490 dots. The helpers draw an uncut sample on white and count rows holding pure black
 * pixels; other tests cover redrawing after load and the selected-object wrappers with their
 * return codes.
 */
#include "model/datetext.h"
#include "model/objectdraw.h"
#include "model/renderfont.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace tamrix;

namespace {

FontSpec plainFont(const char *face, int size)
{
    FontSpec f;
    f.face = QString::fromLatin1(face);
    f.size = size;
    return f;
}

// Only an exact opaque black pixel counts as ink. This relies on the printer font being drawn
// without antialiasing, as checked below, so no grey threshold is needed.
bool rowHasInk(const QImage &image, int y)
{
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == 0xFF000000u)
            return true;
    return false;
}

int inkRows(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += rowHasInk(image, y);
    return n;
}

// The sample drawn with its cell's top-left at (0, 0) on a 500 x 50 image.
QImage rawSample(const FontSpec &fontSpec, const QString &sample)
{
    // The image is large enough for the samples drawn here, so rows below the cell stay white.
    QImage image(500, 50, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    drawPrinterText(p, printerFont(fontSpec), QPoint(0, 0), sample);
    return image;
}

TEST(FontSetup, PointsBecomePixelsAt96Dpi)
{
    // The rule is points × 96 / 72, rounded to the nearest pixel: 72 gives exactly 96, and 9 gives
    // 12.
    EXPECT_EQ(fontPixelSize(20), 27); // 26.67
    EXPECT_EQ(fontPixelSize(8), 11);  // 10.67
    EXPECT_EQ(fontPixelSize(9), 12);
    EXPECT_EQ(fontPixelSize(72), 96);
    const QFont f = printerFont(plainFont("Arial", 20));
    EXPECT_EQ(f.pixelSize(), 27);
    // With antialiasing and hinting off, every pixel drawn is either ink or paper.
    EXPECT_TRUE(f.styleStrategy() & QFont::NoAntialias);
    EXPECT_EQ(f.hintingPreference(), QFont::PreferNoHinting);
}

TEST(FontSetup, InstalledFaces)
{
    EXPECT_TRUE(isInstalledFace(QStringLiteral("Liberation Sans")));
    // The face lookup ignores case.
    EXPECT_TRUE(isInstalledFace(QStringLiteral("liberation sans")));
    // The default face resolves to its metric twin and is not a warning.
    EXPECT_TRUE(isInstalledFace(QStringLiteral("Arial")));
    EXPECT_FALSE(isInstalledFace(QStringLiteral("No Such Face Here")));
    // An empty face name is not counted as installed.
    EXPECT_FALSE(isInstalledFace(QString()));
}

TEST(FontSetup, StringIsExactlyAsWideAsItsCharacters)
{
    for (int size : {8, 10, 12, 20, 24, 36}) {
        const QFont f = printerFont(plainFont("Arial", size));
        const QString s = QStringLiteral("0123456789.");
        int sum = 0;
        // The whole string's width must equal the sum of its per-character widths at every size,
        // with no pixel gained or lost between characters.
        for (int w : characterWidths(f, s))
            sum += w;
        EXPECT_EQ(characterWidths(f, s).size(), 11);
        EXPECT_EQ(textExtent(f, s).width, sum) << size;
    }
}

TEST(ObjectDraw, EmptyTextShowsAndStoresBrackets)
{
    PrintObject o(kKindText);
    setObjectText(o, QString());
    // An empty text is replaced by the brackets both in the stored text and in the drawing, so the
    // object still has ink and a size.
    EXPECT_EQ(o.text, QStringLiteral("[]"));
    const QFont f = printerFont(o.font);
    // The width is the cell width plus one column, as for the other drawn objects here.
    EXPECT_EQ(o.width, textExtent(f, QStringLiteral("[]")).width + 1);
    EXPECT_EQ(o.picture.size(), QSize(o.width, o.height));
    EXPECT_GT(inkRows(o.picture), 0);
}

TEST(ObjectDraw, MarginsAreCutOffThePicture)
{
    PrintObject o(kKindText);
    setObjectText(o, QStringLiteral("EH 42"));
    const TextExtent cell = textExtent(printerFont(o.font), o.text);
    // The uncut cell, compared with o.picture, shows exactly which rows were removed.
    const QImage raw = rawSample(o.font, o.text);
    // The top margin is the first ink row of the cell; the picture starts
    // with ink.
    EXPECT_FALSE(rowHasInk(raw, o.topMargin - 1));
    EXPECT_TRUE(rowHasInk(raw, o.topMargin));
    EXPECT_TRUE(rowHasInk(o.picture, 0));
    // The bottom margin is the cell's blank rows below the ink (a text
    // without descenders has some): the picture ends with ink.
    int lastInk = cell.height - 1;
    while (!rowHasInk(raw, lastInk))
        --lastInk;
    const int blankBelow = cell.height - 1 - lastInk;
    // With no blank rows below the ink, the bottom-margin check would not tell a cut picture from
    // an uncut one.
    ASSERT_GE(blankBelow, 2);
    EXPECT_EQ(o.bottomMargin, blankBelow);
    // Rows are removed only at the two ends; nothing is taken from the middle of the cell.
    EXPECT_EQ(o.height, cell.height - o.topMargin - o.bottomMargin);
    EXPECT_TRUE(rowHasInk(o.picture, o.height - 1));
    // The picture is the cell with those rows cut off, one column wider.
    EXPECT_EQ(o.width, cell.width + 1);
    // Every pixel of the picture equals the uncut cell shifted up by topMargin, including the
    // extra column at the right edge.
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x)
            ASSERT_EQ(o.picture.pixel(x, y), raw.pixel(x, y + o.topMargin)) << x << "," << y;
}

// Expected margins and height for one face, size and sample, as drawText returns them.
struct MarginCase {
    const char *face;
    int size;
    const char *sample;
    int top;
    int bottom;
    int height;
};

// Values for Liberation Sans 2.1.5 (fonts-liberation2), the face "Arial"
// resolves to.
TEST(ObjectDraw, MarginTable)
{
    const MarginCase cases[] = {
        // One ink row: the height is raised to 6.
        {"Arial", 8, "-", 7, 3, 6},
        // No ink at all: 49 and 48.
        {"Arial", 20, " ", 49, 48, 6},
        // Lowest ink row starting in column 0: one blank row below it in
        // the cell, less one.
        {"Arial", 20, "_", 28, 0, 6},
        // Three blank rows, less one for column 0.
        {"Arial", 10, "Z", 3, 2, 10},
        // Descenders reach the cell's last row: no bottom margin.
        {"Arial", 20, "[Text Objekt]", 4, 0, 26},
    };
    for (const MarginCase &c : cases) {
        // Labels any failure with its sample so the failing row can be found.
        SCOPED_TRACE(c.sample);
        const DrawnText d = drawText(plainFont(c.face, c.size), QString::fromLatin1(c.sample));
        EXPECT_EQ(d.margins.top, c.top);
        EXPECT_EQ(d.margins.bottom, c.bottom);
        EXPECT_EQ(d.height, c.height);
    }
    // The one-row sample really has a single ink row.
    EXPECT_EQ(inkRows(rawSample(plainFont("Arial", 8), QStringLiteral("-"))), 1);
}

TEST(ObjectDraw, MissingFaceIsDrawnOnYellow)
{
    const DrawnText missing = drawText(plainFont("No Such Face Here", 20), QStringLiteral("Ab"));
    // The last column lies past the text, so it shows the background: yellow when the face is not
    // installed, white when it is.
    EXPECT_EQ(missing.picture.pixel(missing.width - 1, 0), 0xFFFFFF00u);
    const DrawnText installed = drawText(plainFont("Arial", 20), QStringLiteral("Ab"));
    EXPECT_EQ(installed.picture.pixel(installed.width - 1, 0), 0xFFFFFFFFu);
}

// Builds a date object with the given format number, narrowed to the 8-bit field.
PrintObject dateObject(int format = 1)
{
    PrintObject o(kKindDate);
    o.dateFormat = static_cast<std::uint8_t>(format);
    return o;
}

TEST(ObjectDraw, DateObjectsTakeTheMarginsOfTheDigitSample)
{
    // Fixes today's date so that updateDateText produces a known text.
    ScopedToday today(QDate(2024, 3, 5));
    PrintObject a = dateObject(1);
    PrintObject b = dateObject(4);
    for (PrintObject *o : {&a, &b}) {
        updateDateText(*o);
        drawObject(*o);
    }
    EXPECT_EQ(a.text, QStringLiteral("05.03.2024"));
    EXPECT_EQ(b.text, QStringLiteral("065"));
    EXPECT_EQ(a.printedDate.date(), QDate(2024, 3, 5));
    // Both objects are compared with kDateSample drawn in the same font. Margins and height come
    // from the sample whatever the date text is, while the width follows each object's own text
    // plus one column.
    const DrawnText sample = drawText(a.font, QString::fromLatin1(kDateSample));
    for (const PrintObject *o : {&a, &b}) {
        EXPECT_EQ(o->topMargin, sample.margins.top);
        EXPECT_EQ(o->bottomMargin, sample.margins.bottom);
        EXPECT_EQ(o->height, sample.height);
        EXPECT_EQ(o->width, textExtent(printerFont(o->font), o->text).width + 1);
    }
}

TEST(ObjectDraw, DateFontWiderThan490DotsIsRefused)
{
    PrintObject date = dateObject();
    updateDateText(date, QDate(2024, 3, 5));
    // applyFont answers 0 when the font is taken.
    ASSERT_EQ(applyFont(date, plainFont("Arial", 20)), 0);
    const QImage before = date.picture;

    const FontSpec huge = plainFont("Arial", 80);
    // Makes sure size 80 really exceeds the limit before the refusal is tested.
    ASSERT_GT(textExtent(printerFont(huge), QString::fromLatin1(kDateSample)).width, 490);
    // -2 marks the refusal, and the font and picture keep their previous values.
    EXPECT_EQ(applyFont(date, huge), -2);
    EXPECT_EQ(date.font, plainFont("Arial", 20));
    EXPECT_EQ(date.picture, before);

    // The largest size that still fits is taken; text objects take any size.
    int fits = 20;
    // Walks up from 20 to the largest size whose sample is at most 490 dots wide. The two calls
    // below then pin the limit to the exact size at which the sample passes 490.
    while (textExtent(printerFont(plainFont("Arial", fits + 1)), QString::fromLatin1(kDateSample)).width <= 490)
        ++fits;
    EXPECT_EQ(applyFont(date, plainFont("Arial", fits)), 0);
    EXPECT_EQ(applyFont(date, plainFont("Arial", fits + 1)), -2);
    PrintObject text(kKindText);
    text.text = QStringLiteral("0123456789.");
    // Text objects are not measured against the date sample, so the huge font is accepted.
    EXPECT_EQ(applyFont(text, huge), 0);
    EXPECT_EQ(text.font, huge);
}

TEST(ObjectDraw, RedrawAfterLoadReplacesStoredSizes)
{
    ScopedToday today(QDate(2030, 2, 1));
    PrintText text;
    auto t = std::make_unique<PrintObject>(kKindText);
    t->text = QStringLiteral("AB");
    // The stored sizes are deliberately wrong so that the redraw visibly replaces them.
    t->width = 999;
    t->height = 3;
    t->topMargin = 40;
    auto d = std::make_unique<PrintObject>(kKindDate);
    d->dateFormat = 22;
    d->width = 1;
    d->height = 1;
    auto g = std::make_unique<PrintObject>(kKindGraphic);
    g->setPicture(QImage(7, 3, QImage::Format_RGB32));
    auto legacy = std::make_unique<PrintObject>(0); // kind 0 reads as text
    legacy->text = QString();
    text.appendObject(std::move(t));
    text.appendObject(std::move(d));
    text.appendObject(std::move(g));
    text.appendObject(std::move(legacy));

    redrawAfterLoad(text);

    // The expected values come from drawing "AB" in the default font, which is the font the text
    // object has.
    const DrawnText ab = drawText(FontSpec(), QStringLiteral("AB"));
    EXPECT_EQ(text.object(0)->width, ab.width);
    EXPECT_EQ(text.object(0)->height, ab.height);
    EXPECT_EQ(text.object(0)->topMargin, ab.margins.top);
    EXPECT_EQ(text.object(1)->text, QStringLiteral("30.02.01"));
    EXPECT_EQ(text.object(1)->picture.size(), QSize(text.object(1)->width, text.object(1)->height));
    EXPECT_GT(text.object(1)->width, 1);
    // A graphic keeps the size of its own picture and is not remeasured.
    EXPECT_EQ(text.object(2)->picture.size(), QSize(7, 3));
    // Kind 0 with an empty text is redrawn as text and gets the bracket placeholder.
    EXPECT_EQ(text.object(3)->text, QStringLiteral("[]"));
}

TEST(ObjectDraw, SelectedObjectOperations)
{
    ScopedToday today(QDate(2024, 3, 5));
    PrintText text;
    // With nothing selected, the text and font setters answer -11, while setting a date format
    // answers 0.
    EXPECT_EQ(setSelectedTextAndDraw(text, QStringLiteral("x")), -11);
    EXPECT_EQ(setSelectedFontAndDraw(text, FontSpec()), -11);
    EXPECT_EQ(setSelectedDateFormatAndDraw(text, 1), 0);

    PrintObject *date = text.insertObject(kKindDate, 0, 0);
    text.selectObject(date);
    EXPECT_EQ(setSelectedChangeModeAndDraw(text, 1), 0);
    EXPECT_EQ(setSelectedDateFormatAndDraw(text, 1), 0);
    EXPECT_EQ(date->text, QStringLiteral("04.03.2024"));
    EXPECT_EQ(setSelectedDateOffsetAndDraw(text, 2), 0);
    EXPECT_EQ(date->text, QStringLiteral("07.03.2024"));
    EXPECT_EQ(date->picture.size(), QSize(date->width, date->height));
    // The 490-dot limit also holds through the selected-object wrapper, which answers -2.
    EXPECT_EQ(setSelectedFontAndDraw(text, plainFont("Arial", 80)), -2);
}

} // namespace
