/*
 * Turns a print object's picture into a pixmap and places it at the object's left and top inside
 * the print area. sync() recomputes all of it from the object: transparency, pixmap, whether a
 * graphic is blank, and the geometry, which grows for a placeholder to fit the object's text. The
 * owning frame sets the click mode and editing state; setEditing re-syncs because the placeholder
 * changes the size.
 */
#include "widgets/printelement.h"

#include "model/printtext.h"

#include <QPainter>

#include <algorithm>

namespace tamrix {

namespace {

bool hasBlackDot(const QImage &picture)
{
    // Converted to RGB32 so every pixel reads as one 32-bit value; the mask ignores alpha, so any
    // pixel not pure white counts as a dot.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFF) != 0x00FFFFFF)
                return true;
    }
    return false;
}

} // namespace

PrintElement::PrintElement(PrintObject *object, QWidget *printArea)
    : QWidget(printArea)
    , m_object(object)
{
    setObjectName(QStringLiteral("PrintElement"));
    setAttribute(Qt::WA_NoSystemBackground);
    setClickMode(0);
    sync();
}

void PrintElement::sync()
{
    // Only date objects are shown opaque.
    m_transparent = !m_object->isDate();
    QImage image = m_object->picture.convertToFormat(QImage::Format_ARGB32);
    if (m_transparent) {
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == 0x00FFFFFF)
                    line[x] = 0;
        }
    }
    m_pixmap = QPixmap::fromImage(image);
    m_blankGraphic = m_object->isGraphic() && !hasBlackDot(m_object->picture);
    // A null picture falls back to the object's stored width and height.
    int w = m_object->picture.isNull() ? m_object->width : m_object->picture.width();
    int h = m_object->picture.isNull() ? m_object->height : m_object->picture.height();
    if (showsPlaceholder()) {
        // A new graphic object has no picture yet: the placeholder gets the
        // room it needs on screen, the object keeps its size.
        const QSize text = fontMetrics().size(0, m_object->text);
        // Six pixels of width and four of height leave a margin around the placeholder text.
        w = std::max(w, text.width() + 6);
        h = std::max(h, text.height() + 4);
    }
    setGeometry(m_object->left, m_object->top, w, h);
    update();
}

void PrintElement::setEditing(bool editing)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    sync();
}

void PrintElement::setClickMode(int mode)
{
    m_clickMode = mode;
    // Modes 0 and 1 disable the element and let the mouse through to the print area; modes 2 and
    // up take clicks.
    const bool passive = mode <= 1;
    setEnabled(!passive);
    setAttribute(Qt::WA_TransparentForMouseEvents, passive);
}

void PrintElement::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_pixmap);
    if (!showsPlaceholder())
        return;
    p.setPen(QPen(Qt::darkGray, 1, Qt::DotLine));
    // Shrunk by one pixel so the right and bottom lines fall inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::darkGray);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWrapAnywhere, m_object->text);
}

} // namespace tamrix
