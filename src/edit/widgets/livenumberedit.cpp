/*
 * Makes a NumberEdit report each text change as an accepted value. m_busy stops the edit's own
 * writes from starting another round, whether they come from load() or from commit() writing the
 * corrected text back.
 */
#include "edit/widgets/livenumberedit.h"

#include "model/colors.h"

#include <QLineEdit>
#include <QMenu>

namespace tamrix {

LiveNumberEdit::LiveNumberEdit(int minimum, int maximum, QWidget *parent)
    : NumberEdit(parent)
{
    setRange(minimum, maximum);
    setValue(minimum);
    // Editable edits are money green; the edit inherits it while not red.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, colors::moneyGreen);
    setPalette(pal);
    // No system edit menu.
    lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    connect(lineEdit(), &QLineEdit::textChanged, this, &LiveNumberEdit::onTextChanged);
}

void LiveNumberEdit::load(int value)
{
    m_busy = true;
    setValue(value);
    m_busy = false;
}

void LiveNumberEdit::onTextChanged()
{
    if (m_busy)
        return;
    const QString trimmed = text().trimmed();
    // A lone sign is left for the next key, so commit() does not replace it while a number is
    // still being typed.
    if (trimmed == QLatin1String("-") || trimmed == QLatin1String("+"))
        return;
    m_busy = true;
    const std::optional<int> v = commit();
    m_busy = false;
    if (v)
        emit accepted(*v);
}

} // namespace tamrix
