/*
 * Draws the fixed 16 x 16 glyphs of the view buttons, builds those buttons, paints the millimetre
 * ruler into an image and shows any image unscaled in a plain widget. makeViewButton takes its
 * icon from glyphIcon, and ImageView only holds and paints the picture that rulerImage or any
 * other caller hands it.
 */
#include "link/widgets/printerwidgets.h"

#include "lang/textbinding.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace tamrix {

namespace {
// Antialiasing is off so that each line and dot falls on whole pixels of the small pixmap; the
// transparent fill lets the button face show around the strokes.
QIcon glyphIcon(ViewGlyph kind)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (kind) {
    case ViewGlyph::Parameters:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    case ViewGlyph::Date:
        p.setPen(Qt::black);
        p.drawRect(1, 2, 13, 12);
        p.fillRect(2, 3, 12, 3, QColor(255, 0, 0));
        // Two rows (y 8 and 11) of four 2 x 2 dots (x 3, 6, 9, 12) make the calendar grid below
        // the red band.
        for (int y = 8; y < 14; y += 3)
            for (int x = 3; x < 14; x += 3)
                p.fillRect(x, y, 2, 2, Qt::black);
        break;
    case ViewGlyph::Preview:
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(2, 2, 8, 8);
        p.drawLine(9, 9, 14, 14);
        break;
    }
    return QIcon(pm);
}
} // namespace

QToolButton *makeViewButton(QWidget *parent, const char *name, ViewGlyph glyph, const QString &hintKey,
                            const QString &defaultHint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->resize(21, 21);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setIcon(glyphIcon(glyph));
    bindText(b, "toolTip", hintKey, defaultHint);
    return b;
}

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
    // One step per millimetre. For x = 120, mm is 10, a centimetre: the mark is half the height
    // and labelled "1cm"; for x = 36, mm is 3: a quarter-height mark labelled "3".
    for (int x = 0; x < width; x += 12) {
        const int mm = x / 12;
        const bool cm = mm % 10 == 0;
        const int mark = cm ? height / 2 : height / 4;
        // A dotted mark: a grey dot on every second pixel.
        for (int y = 0; y < mark; y += 2)
            img.setPixelColor(x, y, grey);
        // Column 0 keeps its mark but gets no label; its centred label box would start left of the
        // image.
        if (x == 0)
            continue;
        p.setPen(Qt::black);
        if (cm) {
            p.setFont(big);
            // The label box is centred on the mark and starts just below it, 40 pixels wide for
            // centimetre labels and 12 for single digits.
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
    // update() only schedules a repaint; the new picture appears on the next paint event.
    m_image = image;
    update();
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Drawn at the top-left corner at its own size, with no scaling to the widget.
    p.drawImage(0, 0, m_image);
}

} // namespace tamrix
