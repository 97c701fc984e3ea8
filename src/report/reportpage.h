#pragma once
// The page of a report: its geometry on a printer page and the frame drawn
// on every page (header, footer, the two bars).
//
// A page is composed in page pixels at the page resolution R (the printer's
// horizontal resolution, at most 600 dots per inch) and mapped onto the
// printable rectangle of the printer page: 20 mm from the left, top and
// bottom edges and 15 mm from the right edge. Sizes are given for R = 300
// and scale linearly (scaled()).
#include <QDateTime>
#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;
class QPaintDevice;

namespace tamrix::report {

inline constexpr int kMaxPageResolution = 600;
inline constexpr int kBaseResolution = 300;

struct PageGeometry {
    int dpiX = 0;
    int dpiY = 0;
    QSize paper;  // physical page in printer dots
    int left = 0; // printable rectangle, printer dots
    int top = 0;
    int right = 0;
    int bottom = 0;
    int resolution = 0; // R
    QSize page;         // the page in page pixels

    // The geometry of a printer page of `paper` dots at dpiX x dpiY.
    static PageGeometry compute(int dpiX, int dpiY, QSize paper);
    // The geometry of a paint device whose coordinates cover the whole
    // paper (a QPdfWriter without margins, a QPrinter in full-page mode).
    static PageGeometry forDevice(const QPaintDevice &device);

    // v x R / 300, in whole pixels.
    int scaled(int v) const { return v * resolution / kBaseResolution; }
    // The thickness of the bars: R / 300, at least 1.
    int lineWidth() const;
    bool isEmpty() const { return page.width() <= 0 || page.height() <= 0; }
    // Where the page goes on the printer page (printer dots): the printable
    // rectangle (left, top, right - left + 1, bottom - top + 1).
    QRect target() const { return QRect(left, top, right - left + 1, bottom - top + 1); }
};

// Verdana at `size` (points on the 96-DPI screen, for R = 300), scaled to
// the page resolution. Sizes used: 30 header and footer, 40 numbers, 60
// titles.
QFont reportFont(const PageGeometry &geometry, int size, bool bold = false);

// Draws `text` with the top of its cell at y: left-aligned at x, centred on
// the page, or right-aligned at the page's right edge.
void drawTextAt(QPainter &painter, const QFont &font, int x, int y, const QString &text);
void drawCentred(QPainter &painter, const PageGeometry &geometry, const QFont &font, int y, const QString &text);
void drawRightAligned(QPainter &painter, const PageGeometry &geometry, const QFont &font, int y, const QString &text);

// What the frame of one page shows besides the fixed header texts.
struct PageFrame {
    QString heading;     // right-hand heading ("Daten", a window's heading, "?")
    QString pageNumber;  // "Seite 1 von 2"
    QDateTime printedAt; // the footer's date and time
};

// Header "Verlano AG" / "Tamrix" / heading with the bar under it, footer
// with date and time on the left and the page number on the right, with the
// bar above it.
void drawPageFrame(QPainter &painter, const PageGeometry &geometry, const PageFrame &frame);

// The footer's date and time: "dd.MM.yyyy hh:mm:ss".
QString footerDateTime(const QDateTime &when);

} // namespace tamrix::report
