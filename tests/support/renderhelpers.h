#pragma once
// Small builders for the rendering tests.
#include "model/printtext.h"

#include <QImage>
#include <QStringList>
#include <memory>

namespace rendertest {

// A picture from rows of '#' (black) and '.' (white).
inline QImage picture(const QStringList &rows)
{
    QImage image(rows.isEmpty() ? 0 : int(rows[0].size()), int(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            image.setPixel(x, y, rows[y][x] == QLatin1Char('#') ? 0xFF000000u : 0xFFFFFFFFu);
    return image;
}

// A picture of w x h in one colour.
inline QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

inline tamrix::PrintObject *addGraphic(tamrix::PrintText &text, int left, int top, const QImage &image)
{
    auto o = std::make_unique<tamrix::PrintObject>(tamrix::kKindGraphic);
    o->left = left;
    o->top = top;
    o->setPicture(image);
    return text.appendObject(std::move(o));
}

// Byte of the raster (bottom row first) for the dot at (x, y).
inline int rasterIndex(int x, int y, int width = 500)
{
    return (49 - y) * width + x;
}

} // namespace rendertest
