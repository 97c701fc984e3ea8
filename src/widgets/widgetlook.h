#pragma once

// Small pieces of window set-up shared by every window: colours of a
// palette role, a label placed by object name, the
// heading font.

#include "widgets/basedialog.h" // fillBackground

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace tamrix {

inline void setPaletteColour(QWidget *w, QPalette::ColorRole role, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(role, c);
    w->setPalette(pal);
}

inline QLabel *placeLabel(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(geometry);
    return l;
}

// The Verdana face the windows use for their headings and panels.
inline QFont verdanaFont(int points, bool bold = false)
{
    QFont f(QStringLiteral("Verdana"), points);
    f.setBold(bold);
    return f;
}

} // namespace tamrix
