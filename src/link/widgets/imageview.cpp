/*
 * Draws the ruler picture shown under the printer frame's print area, and provides a widget that
 * paints a stored image unscaled at its top-left corner. setImage keeps the picture and asks for a
 * repaint, and paintEvent then draws it.
 */
#include "link/widgets/imageview.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace tamrix {

QImage rulerImage(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor grey(128, 128, 128);
    QFont big(QStringLiteral("Arial"));
    big.setPointSize(8);
    big.setStyleStrategy(QFont::NoAntialias);
    QFont small(QStringLiteral("Arial"));
    small.setPointSize(6);
    small.setStyleStrategy(QFont::NoAntialias);
    // Each step of 12 pixels is one mm. At x = 120, mm is 10, so this is a cm mark: it reaches
    // half the height and is labelled "1cm". At x = 36, mm is 3, so the mark reaches a quarter of
    // the height and is labelled "3".
    for (int x = 0; x < width; x += 12) {
        const int mm = x / 12;
        const bool cm = mm % 10 == 0;
        const int mark = cm ? height / 2 : height / 4;
        // A dotted mark: a grey dot on every second pixel.
        for (int y = 0; y < mark; y += 2)
            img.setPixelColor(x, y, grey);
        // The zero column keeps its dotted mark but gets no label.
        if (x == 0)
            continue;
        p.setPen(Qt::black);
        if (cm) {
            p.setFont(big);
            p.drawText(QRect(x - 20, mark - 1, 40, height - mark + 1), Qt::AlignHCenter | Qt::AlignTop,
                       QStringLiteral("%1cm").arg(mm / 10));
        } else {
            p.setFont(small);
            p.drawText(QRect(x - 6, mark, 12, height - mark), Qt::AlignHCenter | Qt::AlignTop,
                       QString::number(mm % 10));
        }
    }
    return img;
}

void ImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

} // namespace tamrix
