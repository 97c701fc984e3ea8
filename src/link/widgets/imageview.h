#pragma once
// Small pieces of the printer frame and the group window: the ruler under the
// printer frame's print area. (The view buttons are in widgets/viewbuttons.h.)
#include "widgets/viewbuttons.h"

#include <QImage>
#include <QString>
#include <QWidget>

namespace tamrix {

// The ruler picture: 12 pixels per mm, a grey dot on every second pixel of
// each 12th column, longer marks every 120 columns labelled "<n>cm", the last
// digit of the millimetre count in between.
QImage rulerImage(int width, int height);

// Shows a picture as it is (the ruler `Image_Raster`).
class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget *parent = nullptr)
        : QWidget(parent)
    {
    }
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

} // namespace tamrix
