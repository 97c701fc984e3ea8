/*
 * Builds the frame shared by the service dialogs, and a wrapping number field. ServiceDialog sets
 * up a fixed-size modal window holding one group box, whose grid layout subclasses fill through
 * group() and grid(), and a bottom panel whose OK accepts and whose optional Cancel rejects. Each
 * text is bound to a registry key that begins with the window key. WrappingField pairs a read-only
 * edit with up and down buttons that step the number held in the text and wrap between the minimum
 * and the maximum.
 */
#include "service/widgets/servicedialog.h"

#include "lang/textbinding.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tamrix {

ServiceDialog::ServiceDialog(const QString &windowKey, bool withCancel, QWidget *parent, const QString &buttonWindowKey)
    : BaseDialog(parent)
    , m_windowKey(windowKey)
{
    // With buttonWindowKey empty the buttons use the dialog's own keys: windowKey FormServiceZeit
    // gives FormServiceZeit->BitBtn_OK->Caption.
    const QString buttonKey = (buttonWindowKey.isEmpty() ? windowKey : buttonWindowKey) + QStringLiteral("->");
    setObjectName(windowKey);
    setModal(true);
    // The customize hint together with only the title hint leaves a title bar without close,
    // minimize or maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(QFont(QStringLiteral("Verdana"), 8));
    bind(this, "windowTitle", QStringLiteral("Caption"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // SetFixedSize sizes the window to its layout's hint and keeps the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto *body = new QWidget(this);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(8, 8, 8, 8);
    m_group = new QGroupBox(body);
    m_group->setObjectName(QStringLiteral("GroupBox"));
    m_grid = new QGridLayout(m_group);
    m_grid->setHorizontalSpacing(6);
    bodyLayout->addWidget(m_group);
    layout->addWidget(body);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel_Unten"));
    auto *buttons = new QHBoxLayout(panel);
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addStretch();
    m_ok = new QPushButton(panel);
    m_ok->setObjectName(QStringLiteral("BitBtn_OK"));
    // OK is the default button, so Enter accepts; Cancel has autoDefault off, so Enter still
    // triggers OK while Cancel has focus.
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    bindText(m_ok, "text", buttonKey + QStringLiteral("BitBtn_OK->Caption"));
    // accept is virtual, so this connection runs a subclass's override.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_ok);
    if (withCancel) {
        m_cancel = new QPushButton(panel);
        m_cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
        m_cancel->setAutoDefault(false);
        bindText(m_cancel, "text", buttonKey + QStringLiteral("BitBtn_Cancel->Caption"));
        connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(m_cancel);
    }
    layout->addWidget(panel);
    setBottomPanel(panel);
}

void ServiceDialog::bind(QObject *object, const char *property, const QString &rest)
{
    // key() puts the window key in front: rest Label_Modus->Caption becomes
    // windowKey->Label_Modus->Caption.
    bindText(object, property, key(rest));
}

WrappingField::WrappingField(const QString &editName, int minimum, int maximum, int digits, QWidget *parent)
    : QWidget(parent)
    , m_min(minimum)
    , m_max(maximum)
    , m_digits(digits)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(editName);
    m_edit->setReadOnly(true);
    // Three or more digits get the wider edit.
    m_edit->setFixedWidth(digits > 2 ? 48 : 32);
    m_edit->setAlignment(Qt::AlignRight);
    layout->addWidget(m_edit);
    auto *arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    m_up = new QToolButton(this);
    m_down = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("UpDown_Up"));
    m_down->setObjectName(QStringLiteral("UpDown_Down"));
    for (QToolButton *b : {m_up, m_down}) {
        b->setFixedSize(16, 11);
        // The arrows take no focus, so keyboard focus stays on the dialog's controls; with
        // auto-repeat a held arrow steps again and again.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        arrows->addWidget(b);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    layout->addLayout(arrows);
    connect(m_up, &QToolButton::clicked, this, [this] { step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(-1); });
    // Forwarded for every text change, whether it comes from setValue, setText or a step.
    connect(m_edit, &QLineEdit::textChanged, this, &WrappingField::textChanged);
    // The field starts at its minimum.
    setValue(minimum);
}

void WrappingField::setMaximum(int maximum)
{
    // The maximum never falls below the minimum, which the wrap in step relies on.
    m_max = std::max(m_min, maximum);
}

void WrappingField::setValue(int value)
{
    // Zero-padded to m_digits: 7 with two digits gives 07; no range check is made.
    m_edit->setText(QStringLiteral("%1").arg(value, m_digits, 10, QLatin1Char('0')));
}

QString WrappingField::text() const
{
    return m_edit->text();
}

void WrappingField::setText(const QString &text)
{
    m_edit->setText(text);
}

void WrappingField::setUpDownEnabled(bool enabled)
{
    m_up->setEnabled(enabled);
    m_down->setEnabled(enabled);
}

bool WrappingField::upDownEnabled() const
{
    // Both arrows are switched together, so the up arrow stands for both.
    return m_up->isEnabled();
}

void WrappingField::setBaseColour(const QColor &colour)
{
    QPalette pal = m_edit->palette();
    pal.setColor(QPalette::Base, colour);
    m_edit->setPalette(pal);
}

void WrappingField::step(int direction)
{
    bool ok = false;
    int v = m_edit->text().toInt(&ok);
    // A text that is not a number counts as the minimum before stepping: with range 0..59, "?"
    // stepped up gives 1, padded to the field's width.
    if (!ok)
        v = m_min;
    v += direction;
    // Any result above the maximum goes to the minimum and any below the minimum to the maximum:
    // in 0..59, 59 up gives 0, 0 down gives 59, and a text of 75 gives 0 in either direction.
    if (v > m_max)
        v = m_min;
    else if (v < m_min)
        v = m_max;
    setValue(v);
}

} // namespace tamrix
