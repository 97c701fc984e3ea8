/*
 * Draws a verb's progress on stderr. On a terminal this is one line rewritten with "\r", and
 * finish closes it with a newline. Otherwise it writes whole lines, one per label or one per
 * tenth, as Lines chooses. update skips any output that would repeat what was last shown, and the
 * destructor calls finish.
 */
#include "progressbar.h"

#include "command.h"

#include <algorithm>

#include <unistd.h>

namespace tamrixctl {

namespace {
constexpr int kBarWidth = 30;
}

ProgressBar::ProgressBar(Lines lines, int labelWidth)
    : m_lines(lines)
    , m_labelWidth(labelWidth)
    , m_tty(::isatty(STDERR_FILENO) == 1)
{
}

ProgressBar::~ProgressBar()
{
    finish();
}

void ProgressBar::update(const QString &label, int value, int maximum)
{
    // For example, value 7 of maximum 20 gives 35%; a maximum of 0 or below gives 0 instead of
    // dividing by zero.
    const int percent = maximum > 0 ? std::clamp(value * 100 / maximum, 0, 100) : 0;
    if (m_tty) {
        if (label == m_label && percent == m_percent)
            return;
        // For example, 35% fills 35 * 30 / 100 = 10 of the 30 places.
        const int filled = percent * kBarWidth / 100;
        err(QStringLiteral("\r%1 [%2%3] %4%")
                .arg(label.leftJustified(m_labelWidth), QString(filled, QLatin1Char('#')),
                     QString(kBarWidth - filled, QLatin1Char(' ')))
                .arg(percent, 3));
        m_open = true;
    } else if (m_lines == Lines::PerLabel) {
        if (label == m_label)
            return;
        err(QStringLiteral("%1 %2%\n").arg(label).arg(percent));
    } else {
        const int tenth = percent / 10;
        // For example, 38% after 31% prints nothing, while 40% prints "LABEL: 40%".
        if (label == m_label && tenth == m_percent / 10)
            return;
        err(QStringLiteral("%1: %2%\n").arg(label).arg(tenth * 10));
    }
    m_label = label;
    m_percent = percent;
}

void ProgressBar::finish()
{
    if (m_open)
        err(QStringLiteral("\n"));
    m_open = false;
    m_label.clear();
    // The cleared label together with -1 makes the next update print afresh.
    m_percent = -1;
}

} // namespace tamrixctl
