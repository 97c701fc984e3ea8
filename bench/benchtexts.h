#pragma once
// Print texts the transfer benchmarks send: as much as a print text holds,
// different in each slot.
#include "model/printtext.h"

#include <QImage>

#include <cstdint>

namespace tamrix::benchtexts {

// A 500 x 50 graphic of diagonal lines shifted by `n`, a date object and
// `n` copies: every slot of a group differs from the others.
inline PrintText fullPrintText(int n)
{
    PrintText t;
    QImage picture(500, 50, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 500; ++x)
            if ((x + y + n) % 3 == 0)
                picture.setPixel(x, y, qRgb(0, 0, 0));
    PrintObject *g = t.insertObject(kKindGraphic, 0, 0);
    g->setPicture(picture);
    PrintObject *d = t.insertObject(kKindDate, 20 * n, 10);
    d->font.size = 12;
    d->dateOffset = static_cast<std::int8_t>(n);
    PrintParameters p;
    p.copies = static_cast<std::uint8_t>(n);
    t.setParameters(p);
    return t;
}

} // namespace tamrix::benchtexts
