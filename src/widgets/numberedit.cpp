/*
 * Builds the numeric field from a line edit and two tool buttons, laid out by hand in resizeEvent.
 * Text and m_position meet only in commit(), which trims, parses, clamps and writes back. Stepping
 * commits first, so a typed but unconfirmed number is the base of the step. The edit's event
 * filter turns the Up and Down keys into the same steps as the buttons.
 */
#include "widgets/numberedit.h"

#include "model/colors.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace tamrix {

NumberEdit::NumberEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    m_edit->setObjectName(QStringLiteral("Edit"));
    m_up->setObjectName(QStringLiteral("UpDown_Up"));
    m_down->setObjectName(QStringLiteral("UpDown_Down"));
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    for (QToolButton *b : {m_up, m_down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
    }
    // Focusing the widget focuses the edit.
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { updateColour(); });
    connect(m_edit, &QLineEdit::editingFinished, this, [this] {
        // Only a commit that found a number emits; leaving an empty field only turns it red.
        if (auto v = commit())
            emit valueChanged(*v);
    });
    // Starts as text 0 in the default range 0 to 99.
    setValue(0);
    resize(60, 21);
}

void NumberEdit::setRange(int minimum, int maximum)
{
    m_min = minimum;
    // A maximum below the minimum collapses the range: setRange(10, 3) gives 10 to 10. The
    // position is then clamped and its text rewritten.
    m_max = std::max(minimum, maximum);
    setValue(m_position);
}

void NumberEdit::setValue(int value)
{
    m_position = std::clamp(value, m_min, m_max);
    m_edit->setText(QString::number(m_position));
}

bool NumberEdit::isEmptyText() const
{
    return m_edit->text().trimmed().isEmpty();
}

QString NumberEdit::text() const
{
    return m_edit->text();
}

void NumberEdit::setText(const QString &text)
{
    m_edit->setText(text);
}

std::optional<int> NumberEdit::commit()
{
    const QString trimmed = m_edit->text().trimmed();
    // Rewriting only when the text differs avoids an extra textChanged.
    if (trimmed != m_edit->text())
        m_edit->setText(trimmed);
    if (trimmed.isEmpty()) {
        updateColour();
        return std::nullopt;
    }
    bool ok = false;
    // Read as 64-bit, so a long digit string still clamps: 99999999999 in the range 0 to 99 gives
    // 99. A text that does not parse, such as 12a, keeps the previous position.
    const qlonglong read = trimmed.toLongLong(&ok);
    const qlonglong number = ok ? read : m_position;
    m_position = static_cast<int>(std::clamp<qlonglong>(number, m_min, m_max));
    const QString back = QString::number(m_position);
    if (m_edit->text() != back)
        m_edit->setText(back);
    return m_position;
}

int NumberEdit::value()
{
    // Commits, so calling it may rewrite the text and move the position.
    return commit().value_or(m_position);
}

void NumberEdit::stepBy(int steps)
{
    const int base = commit().value_or(m_position);
    // valueChanged fires even when clamping leaves the position unchanged: at 99 in the range 0 to
    // 99, a step up still emits 99.
    setValue(base + steps);
    emit valueChanged(m_position);
}

void NumberEdit::updateColour()
{
    const bool red = isEmptyText();
    // The palette changes only when the empty state flips.
    if (red == m_red)
        return;
    m_red = red;
    if (red) {
        QPalette pal = m_edit->palette();
        pal.setColor(QPalette::Base, colors::red);
        m_edit->setPalette(pal);
    } else {
        m_edit->setPalette(QPalette());
    }
}

bool NumberEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            stepBy(key->key() == Qt::Key_Up ? 1 : -1);
            // The key is consumed so the edit never sees it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NumberEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The buttons share a 16-pixel column split by height: a height of 21 gives the up button 10
    // pixels and the down button 11.
    const int bw = 16;
    const int h = height();
    m_edit->setGeometry(0, 0, std::max(0, width() - bw), h);
    m_up->setGeometry(width() - bw, 0, bw, h / 2);
    m_down->setGeometry(width() - bw, h / 2, bw, h - h / 2);
}

} // namespace tamrix
