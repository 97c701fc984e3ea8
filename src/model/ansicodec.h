#pragma once
// Texts in files are bytes of the Windows-1252 code page. The conversion
// keeps every byte: the five bytes that the code page leaves undefined map to
// the control characters of the same number and back.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace tamrix {

QString fromAnsi(QByteArrayView bytes);
// Characters the code page cannot hold become '?'.
QByteArray toAnsi(QStringView text);

} // namespace tamrix
