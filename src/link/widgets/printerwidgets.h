#pragma once
// Small pieces shared by the printer frame and the group window: the 21 x 21
// view buttons with their glyphs, and the ruler under the printer frame's
// print area.
#include <QImage>
#include <QString>
#include <QWidget>

class QToolButton;

namespace tamrix {

enum class ViewGlyph { Parameters, Date, Preview };

// A checkable, auto-raised 21 x 21 button whose hint is the text of `hintKey`.
QToolButton *makeViewButton(QWidget *parent, const char *name, ViewGlyph glyph, const QString &hintKey,
                            const QString &defaultHint);

// The ruler picture: 12 pixels per mm, a grey dot on every second pixel of
// each 12th column, longer marks every 120 columns labelled "<n>cm", the last
// digit of the millimetre count in between.
QImage rulerImage(int width, int height);

// Shows a picture as it is (the ruler `Image_Raster`).
class ImageView : public QWidget {
    Q_OBJECT
public:
    explicit ImageView(QWidget *parent = nullptr) : QWidget(parent) {}
    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};

} // namespace tamrix
