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
// Index of the first character of `text` the code page cannot hold (a
// surrogate pair counts as the index of its first half), or -1.
qsizetype firstUnencodable(QStringView text);
// "U+20AC '€'": a character for messages.
QString describeCharacter(QStringView text, qsizetype index);

} // namespace tamrix
