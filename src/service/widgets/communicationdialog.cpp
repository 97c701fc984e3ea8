#include "service/widgets/communicationdialog.h"

#include "widgets/messages.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>

namespace tamrix {

namespace {
// Caption and the three check boxes; a language file relabels them as the
// group "Service Fenster Kommunikation".
const char *const kBoxNames[] = {"CheckBox_RS232USB", "CheckBox_Bluetooth", "CheckBox_LANWAN"};
} // namespace

CommunicationDialog::CommunicationDialog(QWidget *parent)
    : ServiceDialog(QStringLiteral("FormServiceKommunikation"), true, parent, QStringLiteral("FormServiceModusTamrix20"))
{
    // The language files give this dialog only its caption and check boxes:
    // its frame takes the service frame's word for the interface (without
    // the colon) and its buttons those of the operating mode dialog.
    bindText(group(), QStringLiteral("Form_Main->Frame_Service->Label_Kommunikation->Caption"), [box = group()](const QString &text) {
        QString title = text.trimmed();
        if (title.endsWith(QLatin1Char(':')))
            title = title.chopped(1).trimmed();
        box->setTitle(title);
    });
    group()->setObjectName(QStringLiteral("GroupBox_Schnittstelle"));
    for (int i = 0; i < 3; ++i) {
        m_boxes[i] = new QCheckBox(group());
        m_boxes[i]->setObjectName(QLatin1String(kBoxNames[i]));
        const QString rest = QLatin1String(kBoxNames[i]) + QStringLiteral("->Caption");
        bind(m_boxes[i], "text", rest);
        grid()->addWidget(m_boxes[i], i, 0);
    }
    m_boxes[2]->setEnabled(false);
    setFlags(true, false, false);
    group()->installEventFilter(this);
    group()->setMinimumWidth(220);
}

void CommunicationDialog::setFlags(bool serialUsb, bool bluetooth, bool network)
{
    m_boxes[0]->setChecked(serialUsb);
    m_boxes[1]->setChecked(bluetooth);
    m_boxes[2]->setChecked(network);
}

bool CommunicationDialog::serialUsb() const
{
    return m_boxes[0]->isChecked();
}
bool CommunicationDialog::bluetooth() const
{
    return m_boxes[1]->isChecked();
}
bool CommunicationDialog::network() const
{
    return m_boxes[2]->isChecked();
}

void CommunicationDialog::showPortList()
{
    if (portList)
        showMessage(this, MsgIcon::Information, portList());
}

bool CommunicationDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == group() && event->type() == QEvent::MouseButtonDblClick) {
        showPortList();
        return true;
    }
    return ServiceDialog::eventFilter(watched, event);
}

void CommunicationDialog::mouseDoubleClickEvent(QMouseEvent *event)
{
    (void)event;
    showPortList();
}

} // namespace tamrix
