#pragma once
// Drawing of text and date objects into their pictures: margins, size and
// picture from the text and the font, the date text of date objects, and
// the font and text changes that draw an object again.
#include "model/printtext.h"

#include <QDate>
#include <QFont>
#include <QImage>
#include <QString>

namespace tamrix {

// Sample whose ink gives the margins of every date object (so that all date
// texts of one font stand at the same height), and whose width decides
// whether a font fits the printer's date strip.
inline constexpr const char *kDateSample = "0123456789.";
// Widest date sample the printer's date strip takes, in dots.
inline constexpr int kMaxDateSampleWidth = 490;
// Shown and stored instead of an empty text.
inline constexpr const char *kEmptyTextReplacement = "[]";
// Smallest object height; a computed height of 5 or less becomes this.
inline constexpr int kMinObjectHeight = 6;

// Background of an object whose face is not an installed font.
inline constexpr QRgb kMissingFaceBackground = 0xFFFFFF00; // yellow

// Size of the scratch image the margins are measured on.
inline constexpr int kScratchWidth = 500;
inline constexpr int kScratchHeight = 50;

struct Margins {
    int top = 0;
    int bottom = 0;
};

// Measures the blank rows above and below the ink of `sample` drawn in
// `font` on a 500 x 50 scratch image: the top margin is the first row with
// ink when the cell's top lies on row 0; the bottom margin is the number of
// blank rows below the ink, less one, when the cell's bottom lies on row 48
// (one less again when the lowest ink row starts in column 0). A sample
// without ink gives 49 and 48.
Margins measureMargins(const QFont &font, const QString &sample);

// A text or date object drawn from plain values.
struct DrawnText {
    QString text;   // the text kept by the object ("[]" for an empty one)
    QImage picture; // RGB32; white (or yellow) background, black ink
    int width = 0;
    int height = 0;
    Margins margins;
};

// Draws `text` in `font`: margins of `marginSample` (the text itself when
// empty), height = cell height - margins (at least 6), width = text width
// + 1, background white or yellow for a face that is not installed.
DrawnText drawText(const FontSpec &font, const QString &text, const QString &marginSample = {});

// Draws a text or date object again from its text and font (a date object
// from its current date text, with the margins of "0123456789."). Graphic
// objects are left as they are.
void drawObject(PrintObject &object);

// Works out the date text of a date object from today's date of the clock
// (datetext.h) or from `today`, and keeps the printed date. Does not draw.
void updateDateText(PrintObject &object);
void updateDateText(PrintObject &object, QDate today);

// Gives an object a new text and draws it (an empty text becomes "[]").
void setObjectText(PrintObject &object, const QString &text);

// Gives a text or date object a new font and draws it. A date object refuses
// a font in which "0123456789." is wider than 490 dots: it keeps its font
// and the answer is -2; otherwise 0.
int applyFont(PrintObject &object, const FontSpec &font);

// Largest width or height of an object's picture: what a print-text file holds.
inline constexpr int kMaxObjectSide = 0xFFFF;

// Why a text or date object with this font and text cannot be drawn (its
// picture would be larger than a print-text file holds), or an empty string.
// Measures only; nothing is drawn.
QString tooLargeToDraw(const FontSpec &font, const QString &text);

// Most dots the text and date objects of one print text may cover together
// when drawn: drawing takes time and memory in proportion, and a small file
// can ask for any amount. Far more than the print area shows (255 objects of
// 500 x 50 dots fit).
inline constexpr qint64 kMaxDrawnDots = qint64(1) << 23;

// Dots a text or date object with this font and text covers when drawn (the
// area of its picture at most). Measures only; nothing is drawn.
qint64 drawnDots(const FontSpec &font, const QString &text);

// Why text and date objects covering `dots` together cannot be drawn, or an
// empty string.
QString tooManyDotsToDraw(qint64 dots);

// Width in dots of "0123456789." in a font: a date object takes the font
// only while this is at most kMaxDateSampleWidth.
int dateSampleWidth(const FontSpec &font);

// Width of a font as the font editors show it: the average character width
// in dots.
int fontWidth(const FontSpec &font);

// Draws every text and date object of a print text that was just read from a
// file again, so that pictures, sizes and margins follow the fonts here; date
// objects work out their date text anew from today's date.
void redrawAfterLoad(PrintText &text);

// Operations on the selected object that draw it again.
// Text and font answer -11 when nothing is selected, -12 when the object
// would be too large to draw (tooLargeToDraw) or the print text's text
// objects would cover more than kMaxDrawnDots; it is unchanged then.
int setSelectedTextAndDraw(PrintText &text, const QString &value); // 0
int setSelectedFontAndDraw(PrintText &text, const FontSpec &font); // 0 or -2
// Date values of the selected object: the value is set, a date object works
// out its date text anew and is drawn. Answers 0, also without effect when
// nothing is selected.
int setSelectedDateFormatAndDraw(PrintText &text, int format);
int setSelectedChangeModeAndDraw(PrintText &text, int mode);
int setSelectedDateOffsetAndDraw(PrintText &text, int offset);

} // namespace tamrix
