#pragma once
// The strip image of the preview: shows the strip (or the simulated run)
// with the resolution mask and the raster, stretched to its own size. It
// draws only the part that is exposed, so a strip of any length costs no
// more than the visible pixels.
#include "preview/previewview.h"

#include <QWidget>

namespace tamrix::preview {

class StripImage : public QWidget {
    Q_OBJECT
public:
    explicit StripImage(QWidget *parent = nullptr);

    void setLayers(const PreviewLayers &layers);
    const PreviewLayers &layers() const { return m_layers; }
    // The shown size w x h (also the widget's size).
    void setShownSize(ShownSize shown);
    ShownSize shownSize() const { return m_shown; }
    // Repaints the pixels that show strip column x.
    void updateColumn(int x);
    // The shown picture as it is painted (tests, screen copies).
    QImage picture(const QRect &area) const;

signals:
    void mouseMoved(QPoint position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    PreviewLayers m_layers;
    ShownSize m_shown{1, 1};
};

} // namespace tamrix::preview
