/*
 * Checks and orders version strings written the Debian way. split cuts a version at its first ':'
 * and last '-' into views of the epoch, upstream and revision parts, without copying text.
 * isValidVersion checks the characters and sizes of each part. compareVersions compares the epochs
 * as integers, then passes the upstream parts and then the revisions to comparePart. comparePart
 * walks both strings in turns: a run of non-digits, each character weighed by order, then a run of
 * digits compared as a number.
 */
#include "base/programversion.h"

#include <algorithm>

namespace tamrix {

namespace {

// Only ASCII digits count, so other Unicode digits fail validation and sort as non-digits.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool allOf(QStringView text, QStringView extra)
{
    for (QChar c : text)
        if (!isDigit(c) && !isLetter(c) && !extra.contains(c))
            return false;
    return true;
}

// The parts of a version: epoch (empty for 0), upstream, revision.
struct VersionParts {
    QStringView epoch;
    QStringView upstream;
    QStringView revision;
};

// Example: "1:2.0-3-4" gives epoch "1", upstream "2.0-3" and revision "4". With no colon the epoch
// is empty, and with no dash the revision is empty.
VersionParts split(QStringView version)
{
    VersionParts parts;
    const qsizetype colon = version.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        parts.epoch = version.first(colon);
        version = version.sliced(colon + 1);
    }
    const qsizetype dash = version.lastIndexOf(QLatin1Char('-'));
    if (dash >= 0) {
        parts.revision = version.sliced(dash + 1);
        version = version.first(dash);
    }
    parts.upstream = version;
    return parts;
}

// The weight of a character in a non-digit run; 0 for the end and digits.
int order(QStringView s, qsizetype i)
{
    // Weights are letters by code, '~' as -1, and other characters above 256, so letters sort
    // before punctuation. End and digits weigh 0, so "1.0~rc1" sorts before "1.0" because -1 < 0.
    if (i >= s.size() || isDigit(s[i]))
        return 0;
    const QChar c = s[i];
    if (isLetter(c))
        return c.unicode();
    if (c == QLatin1Char('~'))
        return -1;
    return c.unicode() + 256;
}

int comparePart(QStringView a, QStringView b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    const auto digitAt = [](QStringView s, qsizetype k) { return k < s.size() && isDigit(s[k]); };
    while (i < a.size() || j < b.size()) {
        // Both indices advance together. A side past its end or on a digit weighs 0, and any
        // non-digit weighs something other than 0, so an unequal run returns at once.
        while ((i < a.size() && !isDigit(a[i])) || (j < b.size() && !isDigit(b[j]))) {
            const int ac = order(a, i);
            const int bc = order(b, j);
            if (ac != bc)
                return ac - bc;
            ++i;
            ++j;
        }
        // Leading zeros are skipped, so "007" and "7" compare equal.
        while (i < a.size() && a[i] == QLatin1Char('0'))
            ++i;
        while (j < b.size() && b[j] == QLatin1Char('0'))
            ++j;
        int firstDifference = 0;
        // Example: "10" against "9" records '1'-'9' = -8, but a still has a digit left, so it
        // returns 1. The longer number wins before the first difference is used.
        while (digitAt(a, i) && digitAt(b, j)) {
            if (firstDifference == 0)
                firstDifference = a[i].unicode() - b[j].unicode();
            ++i;
            ++j;
        }
        if (digitAt(a, i))
            return 1;
        if (digitAt(b, j))
            return -1;
        if (firstDifference != 0)
            return firstDifference;
    }
    return 0;
}

} // namespace

bool isValidVersion(QStringView version)
{
    if (version.isEmpty() || version.size() > 100)
        return false;
    const VersionParts parts = split(version);
    if (version.contains(QLatin1Char(':'))
        && (parts.epoch.isEmpty() || !std::all_of(parts.epoch.begin(), parts.epoch.end(), isDigit)))
        return false;
    // At most nine digits keeps the epoch's toInt within int in compareVersions.
    if (parts.epoch.size() > 9)
        return false;
    if (version.contains(QLatin1Char('-')) && (parts.revision.isEmpty() || !allOf(parts.revision, u".+~")))
        return false;
    return !parts.upstream.isEmpty() && isDigit(parts.upstream.front())
           && allOf(parts.upstream, parts.epoch.isEmpty() ? u".+~-" : u".+~-:");
}

int compareVersions(QStringView a, QStringView b)
{
    const VersionParts pa = split(a);
    const VersionParts pb = split(b);
    const int ea = pa.epoch.isEmpty() ? 0 : pa.epoch.toInt();
    const int eb = pb.epoch.isEmpty() ? 0 : pb.epoch.toInt();
    if (ea != eb)
        return ea < eb ? -1 : 1;
    if (const int c = comparePart(pa.upstream, pb.upstream); c != 0)
        return c;
    return comparePart(pa.revision, pb.revision);
}

} // namespace tamrix
