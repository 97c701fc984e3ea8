/*
 * Paints the strip widget from the layers and shown size that setLayers and setShownSize store.
 * Each setter schedules a repaint, and updateColumn narrows a repaint to the pixel span that one
 * strip column maps to. paintEvent renders only the exposed rectangle through renderShown, and
 * mouse moves are passed on as a signal in widget coordinates.
 */
#include "preview/widgets/stripimage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace tamrix::preview {

StripImage::StripImage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Image_Show"));
    // paintEvent fills every exposed pixel, white when no strip is set, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking makes mouseMoveEvent fire without a button held, which the coordinate display
    // depends on.
    setMouseTracking(true);
}

void StripImage::setLayers(const PreviewLayers &layers)
{
    m_layers = layers;
    update();
}

void StripImage::setShownSize(ShownSize shown)
{
    m_shown = shown;
    resize(shown.width, shown.height);
    update();
}

void StripImage::updateColumn(int x)
{
    // Without a strip there is no width to map the column through.
    if (!m_layers.strip)
        return;
    const auto [first, last] = dotToPixels(x, m_shown.width, m_layers.strip->width());
    if (last >= first)
        update(QRect(first, 0, last - first + 1, m_shown.height));
}

QImage StripImage::picture(const QRect &area) const
{
    return renderShown(m_layers, m_shown, area);
}

void StripImage::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!m_layers.strip) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    // The exposed rectangle is clipped to the widget, so renderShown is never asked for pixels
    // outside the shown size.
    const QRect area = event->rect().intersected(rect());
    painter.drawImage(area.topLeft(), renderShown(m_layers, m_shown, area));
}

void StripImage::mouseMoveEvent(QMouseEvent *event)
{
    emit mouseMoved(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

} // namespace tamrix::preview
