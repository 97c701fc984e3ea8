#pragma once
// Fonts that turn into printer dots: the same pixels on every screen and
// platform, and text laid out on whole-dot glyph positions.
#include "model/printtext.h"

#include <QFont>
#include <QPoint>
#include <QString>

class QPainter;

namespace tamrix {

// Pixel size of a font of `points` points: points x 96 / 72, rounded, as on
// the 96-DPI screen the dots are designed on. Independent of the real screen.
int fontPixelSize(int points);

// The QFont for a font record: pixel size as above, no antialiasing, no
// hinting (the default hinting follows the screen's scale and DPI, which
// would change the dots), no kerning.
QFont printerFont(const FontSpec &fontSpec);

// Whether a face name counts as an installed screen font (objects in a face
// that is not installed are drawn on yellow). See renderfont.cpp for the
// rule and the metric-compatible faces.
bool isInstalledFace(const QString &face);

// Extent of a text in a font: the width is the sum of the glyphs' advances,
// each rounded to whole dots (so a string is exactly as wide as its
// characters one by one); the height is the font's cell height (ascent +
// descent).
struct TextExtent {
    int width = 0;
    int height = 0;
};
TextExtent textExtent(const QFont &font, const QString &text);
// Advance of each character of `text` in whole dots (one entry per
// character; characters outside the basic plane count once).
QList<int> characterWidths(const QFont &font, const QString &text);

// Draws `text` in black with its character cell's top-left corner at
// `topLeft`, glyph by glyph at the positions textExtent counts. The painter
// must paint on an RGB image; antialiasing is switched off here.
void drawPrinterText(QPainter &painter, const QFont &font, QPoint topLeft, const QString &text);

} // namespace tamrix
