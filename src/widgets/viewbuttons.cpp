/*
 * Draws the three view-button glyphs by hand into 16 x 16 pixmaps, and builds the checkable,
 * auto-raised 21 x 21 tool buttons that show them, each with its tooltip bound to a text key.
 */
#include "widgets/viewbuttons.h"

#include "lang/textbinding.h"

#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace tamrix {

QIcon viewGlyph(ViewGlyph kind)
{
    QPixmap pm(16, 16);
    // Transparent, so only the drawn strokes show on the button.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (kind) {
    case ViewGlyph::Parameters: // "X"
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    case ViewGlyph::Date: // a calendar leaf
        p.setPen(Qt::black);
        p.drawRect(1, 2, 13, 12);
        p.fillRect(2, 3, 12, 3, QColor(255, 0, 0));
        // Two rows of four 2 x 2 dots: y is 8 and 11, x is 3, 6, 9 and 12.
        for (int y = 8; y < 14; y += 3)
            for (int x = 3; x < 14; x += 3)
                p.fillRect(x, y, 2, 2, Qt::black);
        break;
    case ViewGlyph::Preview: // a magnifier
        p.setPen(QPen(Qt::black, 2));
        p.drawEllipse(2, 2, 8, 8);
        p.drawLine(9, 9, 14, 14);
        break;
    }
    return QIcon(pm);
}

QToolButton *makeViewButton(QWidget *parent, const char *name, ViewGlyph glyph, const QString &hintKey)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->resize(21, 21);
    b->setCheckable(true);
    b->setAutoRaise(true);
    b->setIcon(viewGlyph(glyph));
    bindText(b, "toolTip", hintKey);
    return b;
}

} // namespace tamrix
