/*
 * Builds and runs the controller dialog: a grid of input rows, each a label, a read-only state
 * field and a comment field, plus a separate supply group placed under it. The reading cycle
 * pushes readouts into showValues, which colours the state fields and writes the voltages. A field
 * keeps its last text when the readout state is neither NoLink nor Read. Comment editing is driven
 * by mouse events on the row labels, caught in eventFilter. A double click unlocks one row if the
 * access level's rights allow it. A single click, or closing the dialog, locks all rows and calls
 * onCommentsChanged once, but only if a row was open.
 */
#include "service/widgets/controllerdialog.h"

#include "model/colors.h"
#include "service/accesslevel.h"
#include "service/servicetables.h"
#include "base/settingsfile.h"

#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamrix {

namespace {

// Sets a state field's text and its Base palette colour in one call, so each value is shown with
// its colour.
void setField(QLineEdit *field, const QString &text, const QColor &base)
{
    field->setText(text);
    QPalette pal = field->palette();
    pal.setColor(QPalette::Base, base);
    field->setPalette(pal);
}

} // namespace

ControllerDialog::ControllerDialog(QWidget *parent)
    : ServiceDialog(QStringLiteral("FormServiceDrava20"), false, parent)
{
    group()->setObjectName(QStringLiteral("GroupBox_IO"));
    bind(group(), "title", QStringLiteral("GroupBox_IO->Caption"));
    for (int row = 0; row < kRows; ++row) {
        const auto r = static_cast<std::size_t>(row);
        const QString name = service::inputRowLabel(row);
        m_labels[r] = new QLabel(name, group());
        m_labels[r]->setObjectName(QStringLiteral("Label_Drava20_") + name);
        // The filter sends this label's presses and double clicks to the comment editing in
        // eventFilter.
        m_labels[r]->installEventFilter(this);
        m_states[r] = new QLineEdit(group());
        m_states[r]->setObjectName(QStringLiteral("Edit_Drava20_%1").arg(name));
        m_states[r]->setReadOnly(true);
        m_states[r]->setFixedWidth(28);
        // Every comment starts as the default text and is limited to 26 characters; setComments
        // later replaces the text.
        m_comments[r] = new QLineEdit(QString::fromLatin1(kDefaultInputComment), group());
        m_comments[r]->setObjectName(QStringLiteral("Edit_Drava20_%1_Kommentar").arg(name));
        m_comments[r]->setMaxLength(26);
        m_comments[r]->setMinimumWidth(200);
        // All rows start locked; only rowLabelDoubleClicked unlocks a row.
        setCommentEditable(row, false);
        grid()->addWidget(m_labels[r], row, 0);
        grid()->addWidget(m_states[r], row, 1);
        grid()->addWidget(m_comments[r], row, 2);
    }

    // The supply group is placed beside GroupBox_IO in the same parent widget, not inside it.
    auto *power = new QGroupBox(group()->parentWidget());
    power->setObjectName(QStringLiteral("GroupBox_Stromversorgung"));
    bind(power, "title", QStringLiteral("GroupBox_Stromversorgung->Caption"));
    auto *powerGrid = new QGridLayout(power);
    auto *head = new QLabel(power);
    head->setObjectName(QStringLiteral("Label_PowerHead"));
    bind(head, "text", QStringLiteral("Label_PowerHead->Caption"));
    auto *logic = new QLabel(power);
    logic->setObjectName(QStringLiteral("Label_PowerLogik"));
    bind(logic, "text", QStringLiteral("Label_PowerLogik->Caption"));
    m_headPower = new QLineEdit(power);
    m_headPower->setObjectName(QStringLiteral("Edit_PowerHead"));
    m_logicPower = new QLineEdit(power);
    m_logicPower->setObjectName(QStringLiteral("Edit_PowerLogik"));
    for (QLineEdit *e : {m_headPower, m_logicPower}) {
        e->setReadOnly(true);
        e->setFixedWidth(90);
        e->setText(QStringLiteral("-"));
    }
    powerGrid->addWidget(head, 0, 0);
    powerGrid->addWidget(m_headPower, 0, 1);
    powerGrid->addWidget(logic, 1, 0);
    powerGrid->addWidget(m_logicPower, 1, 1);
    powerGrid->setColumnStretch(2, 1);
    // Relies on that parent's layout being a QVBoxLayout; static_cast does not check this.
    static_cast<QVBoxLayout *>(group()->parentWidget()->layout())->addWidget(power);
}

// Overwrites every row, including one being edited, and leaves unchanged which rows are editable.
void ControllerDialog::setComments(const std::array<QString, kRows> &comments)
{
    for (std::size_t r = 0; r < m_comments.size(); ++r)
        m_comments[r]->setText(comments[r]);
}

std::array<QString, ControllerDialog::kRows> ControllerDialog::comments() const
{
    std::array<QString, kRows> out;
    for (std::size_t r = 0; r < m_comments.size(); ++r)
        out[r] = m_comments[r]->text();
    return out;
}

// Read-only and enabled always change together, and anyCommentEditable tests only isEnabled, so
// the enabled flag marks an open row. Open rows get a white base, locked ones the application's
// button colour.
void ControllerDialog::setCommentEditable(int row, bool editable)
{
    QLineEdit *c = m_comments[static_cast<std::size_t>(row)];
    c->setReadOnly(!editable);
    c->setEnabled(editable);
    QPalette pal = c->palette();
    pal.setColor(QPalette::Base, editable ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
    c->setPalette(pal);
}

bool ControllerDialog::anyCommentEditable() const
{
    for (QLineEdit *c : m_comments)
        if (c->isEnabled())
            return true;
    return false;
}

// Does nothing when no row is open, so plain clicks trigger no save. Otherwise it locks every row
// and calls onCommentsChanged once.
void ControllerDialog::rowLabelClicked()
{
    if (!anyCommentEditable())
        return;
    for (int row = 0; row < kRows; ++row)
        setCommentEditable(row, false);
    if (onCommentsChanged)
        onCommentsChanged();
}

void ControllerDialog::rowLabelDoubleClicked(int row)
{
    // Rows stay locked below the level whose rights grant inputComments.
    if (!service::rightsForLevel(m_level).inputComments)
        return;
    setCommentEditable(row, true);
    m_comments[static_cast<std::size_t>(row)]->setFocus();
}

bool ControllerDialog::eventFilter(QObject *watched, QEvent *event)
{
    for (int row = 0; row < kRows; ++row) {
        if (watched != m_labels[static_cast<std::size_t>(row)])
            continue;
        // Qt delivers a press before each double click. A double click therefore first locks and
        // saves any open row, then opens this one.
        if (event->type() == QEvent::MouseButtonPress)
            rowLabelClicked();
        else if (event->type() == QEvent::MouseButtonDblClick)
            rowLabelDoubleClicked(row);
    }
    // The event is never consumed here; it always goes on to ServiceDialog's filter.
    return ServiceDialog::eventFilter(watched, event);
}

void ControllerDialog::showEvent(QShowEvent *event)
{
    // Until a Read readout arrives, each state shows a yellow " ?".
    for (QLineEdit *s : m_states)
        setField(s, QStringLiteral(" ?"), colors::yellow);
    ServiceDialog::showEvent(event);
    okButton()->setFocus();
}

void ControllerDialog::done(int result)
{
    // Comments being edited are kept when the dialog closes.
    rowLabelClicked();
    ServiceDialog::done(result);
}

void ControllerDialog::showValues(const service::ServiceReadout &r, bool linkReady)
{
    // No link, whether from the flag or from the readout, turns every state grey with " -".
    if (!linkReady || r.inputsState == service::FieldState::NoLink) {
        for (QLineEdit *s : m_states)
            setField(s, QStringLiteral(" -"), colors::silver);
    } else if (r.inputsState == service::FieldState::Read) {
        // Each set input shows a green " 1" and each clear one a white " 0".
        const auto states = service::inputStates(r.inputs);
        for (std::size_t i = 0; i < m_states.size(); ++i)
            setField(m_states[i], states[i] ? QStringLiteral(" 1") : QStringLiteral(" 0"),
                     states[i] ? colors::progressGreen : QColor(Qt::white));
    }
    if (!linkReady || r.versionState == service::FieldState::NoLink) {
        m_headPower->setText(QStringLiteral("-"));
        m_logicPower->setText(QStringLiteral("-"));
    } else if (r.versionState == service::FieldState::Read) {
        // The head voltage gets ".00" appended, so 24 gives "24.00 Volt". The logic supply is
        // written as a fixed 5.00 Volt whenever the version was read.
        m_headPower->setText(QStringLiteral("%1.00 Volt").arg(r.headVoltage));
        m_logicPower->setText(QStringLiteral("5.00 Volt"));
    }
}

} // namespace tamrix
