/*
 * Draws text and date objects into RGB32 pictures with the printer font. Margins are measured on a
 * scratch image, and each picture's height is the text's cell height minus those margins. Size
 * limits are measured before anything is drawn: per object against kMaxObjectSide, and per print
 * text against kMaxDrawnDots. This lets the selected-object setters refuse a change with -12 and
 * leave the object as it was. Date objects get their text from printedDate and formatDate, and
 * their margins from kDateSample, so all date texts in one font sit at the same height.
 */
#include "model/objectdraw.h"

#include "model/datetext.h"
#include "model/renderfont.h"

#include <QFontMetrics>
#include <QPainter>

namespace tamrix {

namespace {

// Only exact opaque black counts as ink, so grey antialiasing pixels are ignored.
constexpr QRgb kInk = 0xFF000000;

bool rowHasInk(const QImage &image, int y)
{
    // Reading the scan line as QRgb relies on the image being Format_RGB32.
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
        if (line[x] == kInk)
            return true;
    return false;
}

int firstInkColumn(const QImage &image, int y)
{
    const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
        if (line[x] == kInk)
            return x;
    return -1;
}

void drawSample(QImage &scratch, const QFont &font, int y, const QString &sample)
{
    scratch.fill(Qt::white);
    QPainter painter(&scratch);
    drawPrinterText(painter, font, QPoint(0, y), sample);
}

QString sampleFor(const PrintObject &object)
{
    return object.isDate() ? QString::fromLatin1(kDateSample) : QString();
}

} // namespace

Margins measureMargins(const QFont &font, const QString &sample)
{
    QImage scratch(kScratchWidth, kScratchHeight, QImage::Format_RGB32);
    Margins m;

    // Top: the cell's top on row 0; the first row with ink. Rows outside the
    // image are not seen: no ink at all leaves 49.
    drawSample(scratch, font, 0, sample);
    m.top = kScratchHeight - 1;
    // The loop stops before row 49, so a sample without ink leaves 49.
    for (int y = 0; y < kScratchHeight - 1; ++y) {
        if (rowHasInk(scratch, y)) {
            m.top = y;
            break;
        }
    }

    // Bottom: the cell's bottom on row 48; k blank rows below the lowest
    // ink give k - 1 (no ink at all leaves 48).
    const int h = textExtent(font, sample).height;
    // The cell's top goes on row 49 - h, which puts its bottom on row 48.
    drawSample(scratch, font, kScratchHeight - 1 - h, sample);
    m.bottom = kScratchHeight - 2;
    // Rows are scanned upward from 49. Lowest ink on row 45 gives k = 4 and bottom 3, or 2 when
    // that row's first ink is in column 0. Ink on row 48 gives bottom 0.
    for (int y = kScratchHeight - 1; y >= 1; --y) {
        const int column = firstInkColumn(scratch, y);
        if (column < 0)
            continue;
        const int k = kScratchHeight - 1 - y;
        m.bottom = k <= 1 ? 0 : k - 1;
        if (column == 0 && m.bottom > 0)
            --m.bottom;
        break;
    }
    return m;
}

DrawnText drawText(const FontSpec &fontSpec, const QString &text, const QString &marginSample)
{
    DrawnText d;
    // The "[]" replacement is used for the size check, the margins and the picture alike.
    d.text = text.isEmpty() ? QString::fromLatin1(kEmptyTextReplacement) : text;
    // Measured before anything is drawn: a picture beyond what a file holds
    // would take minutes and gigabytes.
    if (const QString why = tooLargeToDraw(fontSpec, d.text); !why.isEmpty())
        throw PrintTextError(why.toStdString());
    const QFont font = printerFont(fontSpec);
    d.margins = measureMargins(font, marginSample.isEmpty() ? d.text : marginSample);

    const TextExtent extent = textExtent(font, d.text);
    // Example: a cell height of 40 with margins of 8 and 5 gives 27. A result of 5 or less becomes
    // 6.
    d.height = extent.height - d.margins.top - d.margins.bottom;
    if (d.height <= kMinObjectHeight - 1)
        d.height = kMinObjectHeight;
    d.width = extent.width + 1;

    d.picture = QImage(d.width, d.height, QImage::Format_RGB32);
    d.picture.fill(isInstalledFace(fontSpec.face) ? QColor(Qt::white) : QColor::fromRgb(kMissingFaceBackground));
    QPainter painter(&d.picture);
    // Drawing at -top pushes the top margin rows above the picture, and the picture's height cuts
    // off the bottom margin rows.
    drawPrinterText(painter, font, QPoint(0, -d.margins.top), d.text);
    return d;
}

void drawObject(PrintObject &object)
{
    if (object.isGraphic())
        return;
    DrawnText d = drawText(object.font, object.text, sampleFor(object));
    object.text = d.text;
    object.topMargin = d.margins.top;
    object.bottomMargin = d.margins.bottom;
    object.setPicture(d.picture);
}

void updateDateText(PrintObject &object)
{
    updateDateText(object, currentLocalDate());
}

void updateDateText(PrintObject &object, QDate today)
{
    if (!object.isDate())
        return;
    // The printed date is kept as the start of that day. An unknown format code gives "*Datum*".
    const QDate printed = printedDate(today, object.changeMode, object.dateOffset);
    object.printedDate = printed.startOfDay();
    object.text = formatDate(printed, object.dateFormat);
}

void setObjectText(PrintObject &object, const QString &text)
{
    object.text = text;
    drawObject(object);
}

QString tooLargeToDraw(const FontSpec &font, const QString &text)
{
    const QString shown = text.isEmpty() ? QString::fromLatin1(kEmptyTextReplacement) : text;
    const TextExtent extent = textExtent(printerFont(font), shown);
    // The width+1 matches the picture width drawText uses. The height is the full cell height
    // before margins, so it bounds the picture's height.
    if (extent.width + 1 <= kMaxObjectSide && extent.height <= kMaxObjectSide)
        return {};
    return QStringLiteral("a text of %1 x %2 dots is too large to draw (at most %3 dots a side)")
        .arg(extent.width + 1)
        .arg(extent.height)
        .arg(kMaxObjectSide);
}

qint64 drawnDots(const FontSpec &font, const QString &text)
{
    const QString shown = text.isEmpty() ? QString::fromLatin1(kEmptyTextReplacement) : text;
    const TextExtent extent = textExtent(printerFont(font), shown);
    // The height floor matches drawText's minimum of 6. Since margins are not subtracted, this is
    // never below the picture's area.
    return qint64(extent.width + 1) * std::max(extent.height, kMinObjectHeight);
}

QString tooManyDotsToDraw(qint64 dots)
{
    if (dots <= kMaxDrawnDots)
        return {};
    return QStringLiteral("the text objects would cover %1 dots when drawn (at most %2 in one print text)")
        .arg(dots)
        .arg(kMaxDrawnDots);
}

namespace {

// Dots the drawn text and date objects of a print text cover, but `except`.
qint64 drawnDotsBesides(const PrintText &text, const PrintObject *except)
{
    qint64 dots = 0;
    for (const auto &object : text.objects())
        if (object.get() != except && !object->isGraphic())
            dots += qint64(object->width) * object->height;
    return dots;
}

} // namespace

int dateSampleWidth(const FontSpec &font)
{
    return textExtent(printerFont(font), QString::fromLatin1(kDateSample)).width;
}

int applyFont(PrintObject &object, const FontSpec &font)
{
    // The date-font check comes first, so a too-wide date font answers -2 even when the text is
    // also too large.
    if (object.isDate() && dateSampleWidth(font) > kMaxDateSampleWidth)
        return -2;
    if (!object.isGraphic() && !tooLargeToDraw(font, object.text).isEmpty())
        return -12;
    object.font = font;
    drawObject(object);
    return 0;
}

int fontWidth(const FontSpec &font)
{
    return QFontMetrics(printerFont(font)).averageCharWidth();
}

void redrawAfterLoad(PrintText &text)
{
    // Measured before anything is drawn (see kMaxDrawnDots).
    qint64 dots = 0;
    // A date object's text is updated before it is measured, because the new date text is what
    // gets drawn.
    for (const auto &object : text.objects()) {
        if (object->isGraphic())
            continue;
        if (object->isDate())
            updateDateText(*object);
        dots += drawnDots(object->font, object->text);
    }
    // The total is checked before any drawing. On a throw, date objects have their new text but no
    // picture has changed.
    if (const QString why = tooManyDotsToDraw(dots); !why.isEmpty())
        throw PrintTextError(why.toStdString());
    for (const auto &object : text.objects())
        if (!object->isGraphic())
            drawObject(*object);
}

int setSelectedTextAndDraw(PrintText &text, const QString &value)
{
    PrintObject *o = text.selected();
    if (!o)
        return -11;
    // Graphic objects skip the size checks; setObjectText stores the value and drawObject leaves
    // their picture alone.
    if (!o->isGraphic()
        && (!tooLargeToDraw(o->font, value).isEmpty()
            || !tooManyDotsToDraw(drawnDotsBesides(text, o) + drawnDots(o->font, value)).isEmpty()))
        return -12;
    setObjectText(*o, value);
    return 0;
}

int setSelectedFontAndDraw(PrintText &text, const FontSpec &font)
{
    PrintObject *o = text.selected();
    if (!o)
        return -11;
    // The dots check is skipped for a date object whose font is too wide, so applyFont answers -2
    // for it rather than -12.
    if (!o->isGraphic() && (!o->isDate() || dateSampleWidth(font) <= kMaxDateSampleWidth)
        && !tooManyDotsToDraw(drawnDotsBesides(text, o) + drawnDots(font, o->text)).isEmpty())
        return -12;
    return applyFont(*o, font);
}

namespace {
// Answers 0 even when nothing or a non-date object is selected. The setters below have already
// stored the value by then.
int redrawSelectedDate(PrintText &text)
{
    PrintObject *o = text.selected();
    if (o && o->isDate()) {
        updateDateText(*o);
        drawObject(*o);
    }
    return 0;
}
} // namespace

int setSelectedDateFormatAndDraw(PrintText &text, int format)
{
    // The cast keeps only the low 8 bits, so 257 becomes 1.
    text.setSelectedDateFormat(static_cast<std::uint8_t>(format));
    return redrawSelectedDate(text);
}

int setSelectedChangeModeAndDraw(PrintText &text, int mode)
{
    text.setSelectedChangeMode(static_cast<std::uint8_t>(mode));
    return redrawSelectedDate(text);
}

int setSelectedDateOffsetAndDraw(PrintText &text, int offset)
{
    text.setSelectedDateOffset(static_cast<std::int8_t>(offset));
    return redrawSelectedDate(text);
}

} // namespace tamrix
