#pragma once
// The page with a copy of a window: its title above the window's image in a
// purple frame, as large as it fits.
#include "report/reportpage.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

class QPainter;

namespace tamrix::report {

// Where the copy goes on the page. The window image is enlarged by
// R / dpiY x up / down (whole-number arithmetic in this order): `up` starts
// at the printer's resolution over the screen's (at least 1), so that the
// window keeps its size on paper, and goes down, then `down` goes up until
// the framed image fits between the title and the footer.
struct WindowCopyFit {
    QRect frame;  // the purple frame: the image with its border
    QRect image;  // the window image inside it
    QSize window; // the window's size in screen pixels
    int up = 1;
    int down = 1;
    bool tooLarge = false; // did not fit even at 1/20; the last size is used
};

// The screen resolution the windows are designed for.
inline constexpr int kScreenDpi = 96;

WindowCopyFit fitWindowCopy(const PageGeometry &geometry, QSize windowSize, int screenDpiX = kScreenDpi);

// Draws the title centred at y = 250 and the purple frame of the fit, and
// then the window: `content` paints it in its own pixels (0, 0, width,
// height), the painter mapped onto the fit's image rectangle.
void drawWindowCopyPage(QPainter &painter, const PageGeometry &geometry, const QString &title,
                        const WindowCopyFit &fit, const std::function<void(QPainter &)> &content);

// The same with a window's image, embedded as a picture at the page
// resolution (one screen pixel to whole blocks of page pixels).
void drawWindowImagePage(QPainter &painter, const PageGeometry &geometry, const QString &title,
                         const WindowCopyFit &fit, const QImage &image);

// The text page that stands for the info window where no window can be
// copied (the command-line tool): its lines in a monospaced font on white.
inline constexpr int kInfoWindowWidth = 458;
inline constexpr int kInfoWindowHeight = 439;
void drawInfoLines(QPainter &painter, const QStringList &lines);

} // namespace tamrix::report
