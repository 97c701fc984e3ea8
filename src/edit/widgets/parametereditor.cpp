/*
 * Builds the parameter page and keeps it in step with one print frame. The constructor lays out a
 * group box with one row (caption, number edit, unit) per entry of edit::kParamFields, plus a
 * two-button orientation group, and leaves the page disabled and hidden. load copies the frame's
 * parameters into m_params and into the controls, then enables and shows the page. After that,
 * each accepted edit or orientation click updates m_params, rebuilds the group title and writes
 * the parameters back to the frame. The handlers return while the page is disabled, which covers
 * the time load is filling the controls.
 */
#include "edit/widgets/parametereditor.h"

#include "edit/parameterlogic.h"
#include "edit/widgets/livenumberedit.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "model/rendercaptions.h"
#include "widgets/printframe.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace tamrix {

namespace {
const QString kParameterEditorKey = QStringLiteral("Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->");
const QString kTotalWordKey = QStringLiteral("Form_Main->Frame_Bearbeiten->Output_Gesamtlaenge");
} // namespace

ParameterEditor::ParameterEditor(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Frame_BearbeitenParameter"));

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("GroupBox_Parameter"));
    m_group->setGeometry(8, 4, 330, 196);
    m_group->setTitle(edit::initialParameterGroupCaption(tx(kTotalWordKey)));

    for (size_t i = 0; i < edit::kParamFields.size(); ++i) {
        const edit::ParamFieldInfo &info = edit::kParamFields[i];
        const QString name = QString::fromLatin1(info.name);
        // Rows are 32 pixels apart from y = 26, so row 0 sits at 26 and row 4 at 154, inside the
        // 196-high group.
        const int y = 26 + static_cast<int>(i) * 32;
        auto *label = new QLabel(m_group);
        label->setObjectName(QStringLiteral("Label_") + name);
        label->setGeometry(12, y, 140, 21); // room for "Longueur d'impression :"
        bindText(label, "text", kParameterEditorKey + QStringLiteral("Label_") + name + QStringLiteral("->Caption"));
        auto *e = new LiveNumberEdit(info.minimum, info.maximum, m_group);
        e->setObjectName(QStringLiteral("Edit_") + name);
        e->setGeometry(156, y, 90, 21);
        // This value is shown only until the first load: 1 for print length and copies, 0 for
        // every other field.
        e->load(info.field == edit::ParamField::PrintLength || info.field == edit::ParamField::Copies ? 1 : 0);
        auto *unit = new QLabel(m_group);
        unit->setObjectName(QStringLiteral("Label_") + name + QStringLiteral("Einheit"));
        unit->setGeometry(254, y, 60, 21);
        bindText(unit, "text", kParameterEditorKey + QStringLiteral("Label_") + name + QStringLiteral("Einheit->Caption"));
        const int index = static_cast<int>(i);
        // The index is captured by value, so each edit reports its own row; fieldChanged maps it
        // back to a field through kParamFields.
        connect(e, &LiveNumberEdit::accepted, this, [this, index](int v) { fieldChanged(index, v); });
        // m_edits has five slots, so kParamFields must not have more entries than that.
        m_edits[i] = e;
    }

    m_orientationGroup = new QGroupBox(this);
    m_orientationGroup->setObjectName(QStringLiteral("RadioGroup_Lage"));
    m_orientationGroup->setGeometry(350, 4, 150, 90);
    bindText(m_orientationGroup, "title", kParameterEditorKey + QStringLiteral("RadioGroup_Lage->Caption"));
    m_orientation0 = new QRadioButton(m_orientationGroup);
    m_orientation0->setObjectName(QStringLiteral("RadioButton_Lage0"));
    m_orientation0->setGeometry(14, 26, 120, 21);
    m_orientation180 = new QRadioButton(m_orientationGroup);
    m_orientation180->setObjectName(QStringLiteral("RadioButton_Lage180"));
    m_orientation180->setGeometry(14, 54, 120, 21);
    m_orientation0->setChecked(true);
    // The Items text carries both button captions, split at a newline. QStringList::value gives an
    // empty string for a missing part, so a one-line text leaves the second button blank.
    bindText(this, kParameterEditorKey + QStringLiteral("RadioGroup_Lage->Items"),
             [this](const QString &items) {
                 const QStringList list = items.split(QLatin1Char('\n'));
                 m_orientation0->setText(list.value(0));
                 m_orientation180->setText(list.value(1));
             });
    connect(m_orientation0, &QRadioButton::clicked, this, &ParameterEditor::applyOrientation);
    connect(m_orientation180, &QRadioButton::clicked, this, &ParameterEditor::applyOrientation);

    // Before the first load the title still holds the initial caption, so a text change only
    // rebuilds it once parameters are loaded.
    onTextsChanged(this, [this] {
        if (m_loaded)
            rebuildCaption();
    });
    setEnabled(false);
    hide();
}

void ParameterEditor::load(PrintFrame *frame)
{
    // The page is disabled first so that filling the edits below cannot reach fieldChanged or
    // applyToFrame.
    setEnabled(false);
    hide();
    m_frame = frame;
    // A null frame loads default parameters, and applyToFrame then does nothing.
    m_params = frame ? frame->parameters() : PrintParameters{};
    for (size_t i = 0; i < edit::kParamFields.size(); ++i)
        m_edits[i]->load(edit::paramValue(m_params, edit::kParamFields[i].field));
    (m_params.orientation == 1 ? m_orientation180 : m_orientation0)->setChecked(true);
    m_loaded = true;
    rebuildCaption();
    setEnabled(true);
    show();
    m_edits[0]->setFocus();
}

void ParameterEditor::fieldChanged(int fieldIndex, int value)
{
    if (!isEnabled())
        return;
    edit::setParamValue(m_params, edit::kParamFields.at(static_cast<size_t>(fieldIndex)).field, value);
    rebuildCaption();
    applyToFrame();
}

void ParameterEditor::applyOrientation()
{
    if (!isEnabled())
        return;
    m_params.orientation = m_orientation180->isChecked() ? 1 : 0;
    rebuildCaption();
    applyToFrame();
}

void ParameterEditor::rebuildCaption()
{
    // The title is rebuilt from the current m_params and the translated total word, so it also
    // follows language changes.
    m_group->setTitle(edit::parameterGroupCaption(m_params, tx(kTotalWordKey)));
    // A total the printer cannot count is shown in red (OK refuses it).
    // The colour of an enabled title, whatever state the editor is in now
    // (it is disabled while it loads); a disabled editor keeps its grey.
    const char *normalKey = "normalTitleColor";
    // The colour is saved on the first call only, because later calls would read back the red
    // already written into the palette.
    if (!m_group->property(normalKey).isValid())
        m_group->setProperty(normalKey, m_group->palette().color(QPalette::Active, QPalette::WindowText));
    // An empty refusal text means the total is accepted and the saved normal colour is used.
    const QColor title = m_params.totalLengthRefusal().isEmpty() ? m_group->property(normalKey).value<QColor>()
                                                                 : QColor(255, 0, 0);
    QPalette palette = m_group->palette();
    // Active and Inactive are both set, so the colour holds whether or not the window has focus.
    palette.setColor(QPalette::Active, QPalette::WindowText, title);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, title);
    m_group->setPalette(palette);
}

void ParameterEditor::applyToFrame()
{
    // Without a frame, changes stay in m_params only.
    if (!m_frame)
        return;
    m_frame->setParameters(m_params);
    m_frame->refreshDateCaptions();
}

} // namespace tamrix
