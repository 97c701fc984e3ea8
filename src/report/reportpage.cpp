/*
 * Turns a printer's resolution and paper size into the geometry reports are laid out in, and draws
 * text and the page frame in that geometry. compute fixes the printable rectangle from the
 * millimetre margins, picks the page resolution from the capped horizontal DPI, and stores the
 * rectangle rescaled into page pixels. reportFont and the text helpers all work in those page
 * pixels, so a geometry must be computed before any font is made or text placed. drawPageFrame
 * combines the helpers to put the header, the footer and the two bars on one page.
 */
#include "report/reportpage.h"

#include "model/renderfont.h"
#include "report/reporttexts.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tamrix::report {

namespace {
// Millimetres as inches for the margins: 20 mm and 15 mm.
constexpr double kInch20mm = 0.7874015748;
// The factors are millimetres over 25.4, so multiplying by a DPI gives dots: at 600 DPI the 20 mm
// margin is 472.44, rounded to 472 dots.
constexpr double kInch15mm = 0.5905511811;

// Rounds to the nearest dot, halves away from zero, instead of truncating, so no margin ends up a
// dot short.
int roundedDots(double v)
{
    return static_cast<int>(std::lround(v));
}
} // namespace

PageGeometry PageGeometry::compute(int dpiX, int dpiY, QSize paper)
{
    PageGeometry g;
    g.dpiX = dpiX;
    g.dpiY = dpiY;
    g.paper = paper;
    // With a zero or negative resolution, margins and page stay zero: isEmpty() is then true, and
    // the DPI divisions below are never reached.
    if (dpiX <= 0 || dpiY <= 0)
        return g;
    g.left = roundedDots(kInch20mm * dpiX);
    g.top = roundedDots(kInch20mm * dpiY);
    // Right and bottom are measured back from the paper's far edges, so the right margin keeps 15
    // mm and the other three keep 20 mm.
    g.right = roundedDots(paper.width() - kInch15mm * dpiX);
    g.bottom = roundedDots(paper.height() - kInch20mm * dpiY);
    // R follows only the horizontal DPI, capped at 600; a 1200 x 1200 printer gets R = 600 while
    // the rectangle stays in 1200-dot units.
    g.resolution = std::min(dpiX, kMaxPageResolution);
    // Rescales the rectangle from printer dots to page pixels, with a 64-bit product so width
    // times R cannot overflow. At 600 DPI and 4960 dots of paper width: left 472, right
    // lround(4960 - 354.33) = 4606, width 4134, unchanged at R = 600.
    const qint64 w = qint64(g.right - g.left) * g.resolution / dpiX;
    const qint64 h = qint64(g.bottom - g.top) * g.resolution / dpiY;
    // Clamped at zero, so paper smaller than its margins gives an empty page and never a negative
    // size.
    g.page = QSize(static_cast<int>(std::max<qint64>(w, 0)), static_cast<int>(std::max<qint64>(h, 0)));
    return g;
}

PageGeometry PageGeometry::forDevice(const QPaintDevice &device)
{
    // Uses logical DPI and the device's full width and height, which fit the margins only when the
    // device's coordinates span the whole paper.
    return compute(device.logicalDpiX(), device.logicalDpiY(), QSize(device.width(), device.height()));
}

int PageGeometry::lineWidth() const
{
    // Integer division: R = 600 gives 2 dots and R = 300 gives 1, while any R below 300 would give
    // 0 and is lifted to 1.
    return std::max(1, resolution / kBaseResolution);
}

QFont reportFont(const PageGeometry &geometry, int size, bool bold)
{
    QFont font(QStringLiteral("Verdana"));
    // The size is turned into pixels for R = 300 and then scaled to R; the floor of 1 keeps an
    // empty geometry from setting a zero pixel size.
    font.setPixelSize(std::max(1, geometry.scaled(fontPixelSize(size))));
    font.setBold(bold);
    return font;
}

void drawTextAt(QPainter &painter, const QFont &font, int x, int y, const QString &text)
{
    painter.setFont(font);
    painter.setPen(Qt::black);
    // The baseline is placed one ascent below y, so y marks the top of the text cell.
    painter.drawText(QPointF(x, y + QFontMetricsF(font).ascent()), text);
}

void drawCentred(QPainter &painter, const PageGeometry &geometry, const QFont &font, int y, const QString &text)
{
    const int width = qRound(QFontMetricsF(font).horizontalAdvance(text));
    // Centres by halving the free width; integer division drops an odd pixel to the left.
    drawTextAt(painter, font, (geometry.page.width() - width) / 2, y, text);
}

void drawRightAligned(QPainter &painter, const PageGeometry &geometry, const QFont &font, int y, const QString &text)
{
    const int width = qRound(QFontMetricsF(font).horizontalAdvance(text));
    drawTextAt(painter, font, geometry.page.width() - width, y, text);
}

QString footerDateTime(const QDateTime &when)
{
    return when.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

void drawPageFrame(QPainter &painter, const PageGeometry &geometry, const PageFrame &frame)
{
    const QFont font = reportFont(geometry, 30);
    // h, the line height of the size-30 font, places everything: with h = 100 the header bar lies
    // at y = 107, the footer text at height - 100, and the footer bar directly above it at height
    // - 99 - line.
    const int h = QFontMetrics(font).height();
    const int width = geometry.page.width();
    const int height = geometry.page.height();
    const int line = geometry.lineWidth();

    drawTextAt(painter, font, 0, 0, QString::fromLatin1(kHeaderMaker));
    drawCentred(painter, geometry, font, 0, QString::fromLatin1(kHeaderProduct));
    drawRightAligned(painter, geometry, font, 0, frame.heading);
    painter.fillRect(QRect(0, h + h / 14, width, line), Qt::black);

    drawTextAt(painter, font, 0, height - h, footerDateTime(frame.printedAt));
    drawRightAligned(painter, geometry, font, height - h, frame.pageNumber);
    painter.fillRect(QRect(0, height + h / 56 - h - line, width, line), Qt::black);
}

} // namespace tamrix::report
