#pragma once
// The named colours of the windows and the two colours derived from the
// system's button face.
#include <QColor>

namespace tamrix::colors {

inline const QColor silver{192, 192, 192};
inline const QColor grey{128, 128, 128};
inline const QColor skyBlue{166, 202, 240};
inline const QColor moneyGreen{192, 220, 192};
inline const QColor lightYellow{255, 255, 153};
inline const QColor lightOrange{255, 204, 153};
inline const QColor yellow{255, 255, 0};
inline const QColor red{255, 0, 0};
inline const QColor progressGreen{0, 128, 0};
inline const QColor lime{0, 255, 0};
inline const QColor fuchsia{255, 0, 255};
inline const QColor aqua{0, 255, 255};
inline const QColor purple{128, 0, 128};

// Each 8-bit channel of `face` reduced by `amount`, never below 0.
inline QColor reduced(const QColor &face, int amount)
{
    auto ch = [amount](int v) { return v > amount ? v - amount : 0; };
    return QColor(ch(face.red()), ch(face.green()), ch(face.blue()));
}

// The main window's background: the button face, each channel less 27.
inline QColor darkerFace(const QColor &face)
{
    return reduced(face, 27);
}
// The bottom panels of the work frames and dialogs: each channel less 9.
inline QColor panelColour(const QColor &face)
{
    return reduced(face, 9);
}

} // namespace tamrix::colors
