/*
 * Places and draws the page that copies a window. fitWindowCopy works out a whole-number
 * enlargement and from it the purple frame and the image rectangle inside it, centred below the
 * title. The two draw functions take such a fit and draw the title and the frame. Then either a
 * callback paints the window in its own pixels through a mapped painter, or a finished picture is
 * put into the image rectangle. drawInfoLines paints text lines in an area of kInfoWindowWidth by
 * kInfoWindowHeight pixels of its own.
 */
#include "report/windowcopy.h"

#include "model/renderfont.h"
#include "report/groupreport.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>

namespace tamrix::report {

namespace {
const QColor kWindowFramePurple(128, 0, 128);
constexpr int kTitleTop = 250;
constexpr int kCopyTop = 450;
constexpr int kBorder = 8;    // screen pixels left, right and below the image
constexpr int kTitleBar = 32; // screen pixels above it
constexpr int kMaxDown = 19;

// n screen pixels in page pixels at the factors of a fit.
int toPage(const PageGeometry &g, int n, int up, int down)
{
    // The product is taken in 64 bits so that n times the resolution cannot overflow before the
    // division. Each step truncates: with n 540, resolution 600, dpiY 600, up 6 and down 1 the
    // result is 3240, and with up 1 and down 3 it is 180.
    return static_cast<int>(qint64(n) * g.resolution / g.dpiY * up / down);
}
} // namespace

WindowCopyFit fitWindowCopy(const PageGeometry &geometry, QSize windowSize, int screenDpiX)
{
    WindowCopyFit fit;
    fit.window = windowSize;
    // Without a usable page the fit keeps up and down at 1 and empty rectangles, so drawing it
    // shows only the title.
    if (geometry.isEmpty() || geometry.dpiY <= 0)
        return fit;
    // A printer at 600 dpi and a 96 dpi screen give up 6, since 600 / 96 truncates; a screen
    // resolution of 0 is treated as 1.
    fit.up = std::max(1, geometry.dpiX / std::max(1, screenDpiX));
    fit.down = 1;
    const int top = geometry.scaled(kCopyTop);
    for (;;) {
        const int width = toPage(geometry, windowSize.width() + kBorder, fit.up, fit.down);
        const int height = toPage(geometry, windowSize.height() + kTitleBar, fit.up, fit.down);
        const int x0 = (geometry.page.width() - width) / 2;
        fit.frame = QRect(x0, top, width, height);
        const int border = toPage(geometry, kBorder, fit.up, fit.down);
        const int titleBar = toPage(geometry, kTitleBar, fit.up, fit.down);
        fit.image = QRect(x0 + border, top + titleBar, std::max(0, width - 2 * border),
                          std::max(0, height - titleBar - border));
        // The copy fits when the centred frame does not start left of the page and its bottom
        // leaves at least half of the top offset free at the foot of the page.
        if (x0 >= 0 && top + height <= geometry.page.height() - top / 2)
            return fit;
        // Enlargement is given up first, one step of up at a time down to 1, and only then does
        // down grow. The check before each increment stops the loop once down has reached 20 with
        // the copy still too big, keeping the rectangles of that last try.
        if (fit.up >= 2) {
            --fit.up;
        } else if (fit.down > kMaxDown) {
            fit.tooLarge = true;
            return fit;
        } else {
            ++fit.down;
        }
    }
}

void drawWindowCopyPage(QPainter &painter, const PageGeometry &geometry, const QString &title,
                        const WindowCopyFit &fit, const std::function<void(QPainter &)> &content)
{
    drawCentred(painter, geometry, reportFont(geometry, 60, true), geometry.scaled(kTitleTop), title);
    painter.fillRect(fit.frame, kWindowFramePurple);
    if (fit.image.isEmpty() || fit.window.isEmpty() || !content)
        return;
    painter.save();
    painter.setClipRect(fit.image);
    painter.translate(fit.image.topLeft());
    // Clip, offset and scale let the callback draw in window pixels: a point at the window's width
    // lands on the image rectangle's right edge, and anything outside it stays hidden.
    painter.scale(double(fit.image.width()) / fit.window.width(), double(fit.image.height()) / fit.window.height());
    content(painter);
    painter.restore();
}

void drawWindowImagePage(QPainter &painter, const PageGeometry &geometry, const QString &title,
                         const WindowCopyFit &fit, const QImage &image)
{
    // Passing no callback draws only the title and the frame; the picture is then made at the
    // image size and placed at its top-left corner.
    drawWindowCopyPage(painter, geometry, title, fit, {});
    if (!fit.image.isEmpty() && !image.isNull())
        painter.drawImage(fit.image.topLeft(), pagePicture(image, fit.image.size()));
}

void drawInfoLines(QPainter &painter, const QStringList &lines)
{
    // The white area has the fixed info window size. Lines start 12 pixels in and 12 pixels plus
    // the ascent down, one line spacing apart, without wrapping.
    painter.fillRect(QRect(0, 0, kInfoWindowWidth, kInfoWindowHeight), Qt::white);
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(fontPixelSize(10));
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font);
    qreal y = 12 + metrics.ascent();
    for (const QString &line : lines) {
        painter.drawText(QPointF(12, y), line);
        y += metrics.lineSpacing();
    }
}

} // namespace tamrix::report
