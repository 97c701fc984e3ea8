/*
 * Builds the modal report dialog: four checkboxes in a group box and OK and Cancel on a bottom
 * panel, each caption bound to a language key under the FormRapport prefix. options() reads three
 * of the boxes into GroupReportOptions. The print-text box is disabled and ticked again on every
 * show, so it never takes part in the options. Because the dialog object may be shown repeatedly,
 * the other ticks carry over from one showing to the next.
 */
#include "report/widgets/reportdialog.h"

#include "lang/textbinding.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamrix {

namespace {
const QString kReportDialogKey = QStringLiteral("FormRapport->");
}

ReportDialog::ReportDialog(QWidget *parent)
    : BaseDialog(parent)
{
    setObjectName(QStringLiteral("FormRapport"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    bindText(this, "windowTitle", kReportDialogKey + QStringLiteral("Caption"));

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox_Inhalt"));
    bindText(group, "title", kReportDialogKey + QStringLiteral("GroupBox_Inhalt->Caption"));
    // Each box takes its object name from the key part and starts ticked, so a first report holds
    // every section until the user clears one.
    auto box = [group](const char *name) {
        auto *b = new QCheckBox(group);
        b->setObjectName(QLatin1String(name));
        bindText(b, "text", kReportDialogKey + QLatin1String(name) + QStringLiteral("->Caption"));
        b->setChecked(true);
        return b;
    };
    m_texts = box("CheckBox_Drucktext");
    // Disabling keeps the user from clearing the box.
    m_texts->setEnabled(false); // print texts are always printed
    m_parameters = box("CheckBox_Parameter");
    m_date = box("CheckBox_Datum");
    m_info = box("CheckBox_Info");
    auto *boxes = new QVBoxLayout(group);
    for (QCheckBox *b : {m_texts, m_parameters, m_date, m_info})
        boxes->addWidget(b);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel_Unten"));
    m_ok = new QPushButton(bottom);
    m_ok->setObjectName(QStringLiteral("BitBtn_OK"));
    bindText(m_ok, "text", kReportDialogKey + QStringLiteral("BitBtn_OK->Caption"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(bottom);
    m_cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    bindText(m_cancel, "text", kReportDialogKey + QStringLiteral("BitBtn_Cancel->Caption"));
    setBottomPanel(bottom);
    auto *buttons = new QHBoxLayout(bottom);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(12, 12, 12, 12);
    content->addWidget(group);
    layout->addLayout(content);
    layout->addWidget(bottom);
    // SetFixedSize fixes the dialog at its layout's size hint, so it cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

report::GroupReportOptions ReportDialog::options() const
{
    // The three ticks go into GroupReportOptions by position, in the order parameters, date, info;
    // the print-text box is not read.
    return {m_parameters->isChecked(), m_date->isChecked(), m_info->isChecked()};
}

void ReportDialog::showEvent(QShowEvent *event)
{
    m_texts->setChecked(true);
    // Only the print-text box is reset here, so the other ticks stay as last left, and Cancel
    // receives the focus each time the dialog opens.
    m_cancel->setFocus();
    BaseDialog::showEvent(event);
}

} // namespace tamrix
