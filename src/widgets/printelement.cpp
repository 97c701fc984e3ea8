#include "widgets/printelement.h"

#include "model/printtext.h"

#include <QPainter>

namespace tamrix {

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
    const int w = m_object->picture.isNull() ? m_object->width : m_object->picture.width();
    const int h = m_object->picture.isNull() ? m_object->height : m_object->picture.height();
    setGeometry(m_object->left, m_object->top, w, h);
    update();
}

void PrintElement::setClickMode(int mode)
{
    m_clickMode = mode;
    const bool passive = mode <= 1;
    setEnabled(!passive);
    setAttribute(Qt::WA_TransparentForMouseEvents, passive);
}

void PrintElement::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_pixmap);
}

} // namespace tamrix
