#pragma once
// Filling the placeholders of replaceable texts. A text from a language file
// is data, never a format: only "%1" ... "%9" are replaced, in one pass, so
// that a placeholder inside an inserted value stays as it is and stray
// "%s" or "%d" are shown literally. "%%" gives one "%".
#include <QString>
#include <QStringList>

namespace tamrix {

QString fillText(const QString &pattern, const QStringList &values);

template <typename... Values>
QString fillText(const QString &pattern, const Values &...values)
{
    return fillText(pattern, QStringList{QString(values)...});
}

} // namespace tamrix
