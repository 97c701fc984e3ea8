/*
 * Replaces %1 to %9 with the matching values and %% with one percent sign, in a single
 * left-to-right pass; anything else, including a placeholder with no value, is copied as it
 * stands.
 */
#include "lang/textfill.h"

namespace tamrix {

QString fillText(const QString &pattern, const QStringList &values)
{
    QString result;
    result.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < pattern.size()) {
            const QChar next = pattern.at(i + 1);
            if (next == QLatin1Char('%')) {
                result.append(QLatin1Char('%'));
                ++i;
                continue;
            }
            const int n = next.digitValue();
            // With two values, "%3" fails this test and is kept as written, as is "%0".
            if (n >= 1 && n <= 9 && n <= values.size()) {
                result.append(values.at(n - 1));
                ++i;
                continue;
            }
        }
        result.append(c);
    }
    return result;
}

} // namespace tamrix
