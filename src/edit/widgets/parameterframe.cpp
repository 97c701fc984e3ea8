/*
 * Builds the parameter page of the edit frame and keeps it in step with one TPrintFrame. It is
 * laid out like ParameterEditor. The label, unit and orientation bindings carry fallback texts,
 * and the total-length word gets a registry default. load copies the frame's parameters into
 * m_params and the controls, then enables and shows the page. Accepted edits and Lage clicks then
 * update m_params, rebuild the group title and write back to the frame. The handlers return while
 * the page is disabled, which covers the time load is filling the controls.
 */
#include "edit/widgets/parameterframe.h"

#include "edit/parameterlogic.h"
#include "edit/widgets/livenumberedit.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "model/rendercaptions.h"
#include "model/widgets/printframe.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace tamrix {

namespace {
const QString kKey = QStringLiteral("Form_Main->Frame_Bearbeiten->Frame_BearbeitenParameter->");
const QString kTotalWordKey = QStringLiteral("Form_Main->Frame_Bearbeiten->Output_Gesamtlaenge");
} // namespace

TFrame_BearbeitenParameter::TFrame_BearbeitenParameter(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Frame_BearbeitenParameter"));
    // The total word is given a default before the tx lookup below and every later rebuildCaption
    // read it.
    TextRegistry::instance().define(kTotalWordKey, defaultTotalLengthWord());

    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("GroupBox_Parameter"));
    m_group->setGeometry(8, 4, 330, 196);
    m_group->setTitle(edit::initialParameterGroupCaption(tx(kTotalWordKey)));

    for (size_t i = 0; i < edit::kParamFields.size(); ++i) {
        const edit::ParamFieldInfo &info = edit::kParamFields[i];
        const QString name = QString::fromLatin1(info.name);
        // Rows are 32 pixels apart from y = 26: row 0 at 26, row 4 at 154.
        const int y = 26 + static_cast<int>(i) * 32;
        auto *label = new QLabel(m_group);
        label->setObjectName(QStringLiteral("Label_") + name);
        label->setGeometry(12, y, 110, 21);
        // The kParamFields label is the fallback caption for the bound text.
        bindText(label, "text", kKey + QStringLiteral("Label_") + name + QStringLiteral("->Caption"),
                 QString::fromUtf8(info.label));
        auto *e = new LiveNumberEdit(info.minimum, info.maximum, m_group);
        e->setObjectName(QStringLiteral("Edit_") + name);
        e->setGeometry(126, y, 90, 21);
        // This value is shown only until the first load: 1 for DrucktextLaenge and Anzahl, 0 for
        // the others.
        e->load(info.field == edit::ParamField::DrucktextLaenge || info.field == edit::ParamField::Anzahl ? 1 : 0);
        auto *unit = new QLabel(m_group);
        unit->setObjectName(QStringLiteral("Label_") + name + QStringLiteral("Einheit"));
        unit->setGeometry(224, y, 60, 21);
        bindText(unit, "text", kKey + QStringLiteral("Label_") + name + QStringLiteral("Einheit->Caption"),
                 QString::fromUtf8(info.unit));
        const int index = static_cast<int>(i);
        // m_edits has five slots, so kParamFields must not have more entries than that.
        connect(e, &LiveNumberEdit::accepted, this, [this, index](int v) { fieldChanged(index, v); });
        m_edits[i] = e;
    }

    m_lageGroup = new QGroupBox(this);
    m_lageGroup->setObjectName(QStringLiteral("RadioGroup_Lage"));
    m_lageGroup->setGeometry(350, 4, 150, 90);
    bindText(m_lageGroup, "title", kKey + QStringLiteral("RadioGroup_Lage->Caption"), QStringLiteral("Lage"));
    m_lage0 = new QRadioButton(m_lageGroup);
    m_lage0->setObjectName(QStringLiteral("RadioButton_Lage0"));
    m_lage0->setGeometry(14, 26, 120, 21);
    m_lage180 = new QRadioButton(m_lageGroup);
    m_lage180->setObjectName(QStringLiteral("RadioButton_Lage180"));
    m_lage180->setGeometry(14, 54, 120, 21);
    m_lage0->setChecked(true);
    // The fallback holds both captions on two lines; a missing second line leaves m_lage180 with
    // an empty text.
    bindText(this, kKey + QStringLiteral("RadioGroup_Lage->Items"), QStringLiteral("0°\n180°"),
             [this](const QString &items) {
                 const QStringList list = items.split(QLatin1Char('\n'));
                 m_lage0->setText(list.value(0));
                 m_lage180->setText(list.value(1));
             });
    connect(m_lage0, &QRadioButton::clicked, this, &TFrame_BearbeitenParameter::RadioGroup_LageClick);
    connect(m_lage180, &QRadioButton::clicked, this, &TFrame_BearbeitenParameter::RadioGroup_LageClick);

    // The title holds the initial caption until a load, so text changes only rebuild it once
    // loaded.
    onTextsChanged(this, [this] {
        if (m_loaded)
            rebuildCaption();
    });
    setEnabled(false);
    hide();
}

void TFrame_BearbeitenParameter::load(TPrintFrame *frame)
{
    // The page is disabled before filling, so the handlers ignore anything the edits report
    // meanwhile.
    setEnabled(false);
    hide();
    m_frame = frame;
    // A null frame gives default parameters, and applyToFrame then writes nothing.
    m_params = frame ? frame->GetParameters() : PrintParameters{};
    for (size_t i = 0; i < edit::kParamFields.size(); ++i)
        m_edits[i]->load(edit::paramValue(m_params, edit::kParamFields[i].field));
    (m_params.Lage == 1 ? m_lage180 : m_lage0)->setChecked(true);
    m_loaded = true;
    rebuildCaption();
    setEnabled(true);
    show();
    m_edits[0]->setFocus();
}

void TFrame_BearbeitenParameter::fieldChanged(int fieldIndex, int value)
{
    if (!isEnabled())
        return;
    edit::setParamValue(m_params, edit::kParamFields.at(static_cast<size_t>(fieldIndex)).field, value);
    rebuildCaption();
    applyToFrame();
}

void TFrame_BearbeitenParameter::RadioGroup_LageClick()
{
    if (!isEnabled())
        return;
    // Lage is stored as 1 for the 180 button and 0 otherwise.
    m_params.Lage = m_lage180->isChecked() ? 1 : 0;
    rebuildCaption();
    applyToFrame();
}

void TFrame_BearbeitenParameter::rebuildCaption()
{
    // Only the title text is set here; its colour is never changed.
    m_group->setTitle(edit::parameterGroupCaption(m_params, tx(kTotalWordKey)));
}

void TFrame_BearbeitenParameter::applyToFrame()
{
    if (!m_frame)
        return;
    m_frame->SetParameters(m_params);
    m_frame->refreshDateCaptions();
}

} // namespace tamrix
