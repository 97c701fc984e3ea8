/*
 * Builds the communication dialog on top of ServiceDialog. It has three check boxes for the
 * interface kinds and, below them, a two-column table of network printers (address, name) with add
 * and remove buttons. The table is usable only while the third box is ticked. Captions come from
 * language keys through bind and tx, and the table headers are set again when the texts change.
 * accept keeps the dialog open while a non-empty address fails link::parseNetworkAddress. A double
 * click on the group box, caught by an event filter, or on the dialog itself shows whatever the
 * portList callback returns.
 */
#include "service/widgets/communicationdialog.h"

#include "widgets/messages.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "link/networkport.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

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
        // Example: a caption "Kommunikation:" becomes the frame title "Kommunikation".
        QString title = text.trimmed();
        if (title.endsWith(QLatin1Char(':')))
            title = title.chopped(1).trimmed();
        box->setTitle(title);
    });
    group()->setObjectName(QStringLiteral("GroupBox_Schnittstelle"));
    for (int i = 0; i < 3; ++i) {
        // Index 0 is RS232 + USB, 1 is Bluetooth and 2 is the network interface. They fill grid
        // rows 0..2, and the printer table goes into row 3.
        m_boxes[i] = new QCheckBox(group());
        m_boxes[i]->setObjectName(QLatin1String(kBoxNames[i]));
        const QString rest = QLatin1String(kBoxNames[i]) + QStringLiteral("->Caption");
        bind(m_boxes[i], "text", rest);
        grid()->addWidget(m_boxes[i], i, 0);
    }
    // The starting state is serial on and the others off, until the caller sets its own flags.
    setFlags(true, false, false);
    // Lets eventFilter catch double clicks on the group box.
    group()->installEventFilter(this);
    group()->setMinimumWidth(220);

    // The network printers, below the check boxes: address and name.
    m_networkGroup = new QGroupBox(group());
    m_networkGroup->setObjectName(QStringLiteral("GroupBox_Netzwerkdrucker"));
    bind(m_networkGroup, "title", QStringLiteral("GroupBox_Netzwerkdrucker->Caption"));
    auto *column = new QVBoxLayout(m_networkGroup);
    m_table = new QTableWidget(0, 2, m_networkGroup);
    m_table->setObjectName(QStringLiteral("StringGrid_Netzwerkdrucker"));
    m_table->verticalHeader()->hide();
    // Row height is the font height plus 8 pixels.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 8);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setColumnWidth(0, 220);
    m_table->setMinimumSize(400, 110);
    column->addWidget(m_table);
    auto *buttons = new QHBoxLayout;
    m_add = new QToolButton(m_networkGroup);
    m_add->setObjectName(QStringLiteral("SpeedButton_NetzwerkdruckerNeu"));
    bind(m_add, "text", QStringLiteral("SpeedButton_NetzwerkdruckerNeu->Caption"));
    m_remove = new QToolButton(m_networkGroup);
    m_remove->setObjectName(QStringLiteral("SpeedButton_NetzwerkdruckerEntfernen"));
    bind(m_remove, "text", QStringLiteral("SpeedButton_NetzwerkdruckerEntfernen->Caption"));
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    column->addLayout(buttons);
    grid()->addWidget(m_networkGroup, 3, 0);
    connect(m_add, &QToolButton::clicked, this, &CommunicationDialog::addNetworkPrinter);
    connect(m_remove, &QToolButton::clicked, this, &CommunicationDialog::removeNetworkPrinters);
    // The list is for the "LAN + WAN" interface: usable while it is ticked.
    connect(m_boxes[2], &QCheckBox::toggled, m_networkGroup, &QWidget::setEnabled);
    // toggled fires only on a change, so the starting disabled state has to be set here to match
    // the unticked box.
    m_networkGroup->setEnabled(false);
    applyTableTexts();
    // Header labels are plain table texts and are not bound, so they are set again on every
    // language change.
    onTextsChanged(this, [this] { applyTableTexts(); });
}

void CommunicationDialog::applyTableTexts()
{
    m_table->setHorizontalHeaderLabels({tx(key(QStringLiteral("Output_SpalteAdresse"))),
                                        tx(key(QStringLiteral("Output_SpalteName")))});
}

void CommunicationDialog::setNetworkPrinters(const QList<NetworkPrinter> &printers)
{
    // The rows are rebuilt from scratch and the entries are taken as given. Empty addresses are
    // only dropped when networkPrinters reads the table.
    m_table->setRowCount(0);
    for (const NetworkPrinter &p : printers) {
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        m_table->setItem(row, 0, new QTableWidgetItem(p.address));
        m_table->setItem(row, 1, new QTableWidgetItem(p.name));
    }
}

QList<NetworkPrinter> CommunicationDialog::networkPrinters() const
{
    QList<NetworkPrinter> printers;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *address = m_table->item(row, 0);
        const QTableWidgetItem *name = m_table->item(row, 1);
        // A missing cell reads as empty, and both cells are trimmed.
        NetworkPrinter p{address ? address->text().trimmed() : QString(), name ? name->text().trimmed() : QString()};
        if (!p.address.isEmpty())
            printers.append(p);
    }
    return printers;
}

void CommunicationDialog::addNetworkPrinter()
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, 0, new QTableWidgetItem(QStringLiteral("tcp://")));
    m_table->setItem(row, 1, new QTableWidgetItem);
    m_table->setCurrentCell(row, 0);
    m_table->editItem(m_table->item(row, 0));
}

void CommunicationDialog::removeNetworkPrinters()
{
    QList<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.append(index.row());
    // With no selected row, the current row is removed instead.
    if (rows.isEmpty() && m_table->currentRow() >= 0)
        rows.append(m_table->currentRow());
    // Rows are removed from the highest down so the lower row numbers stay valid. For example,
    // with rows {2, 5}, removing 2 first would move the old row 5 to 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows)
        m_table->removeRow(row);
}

QString CommunicationDialog::invalidAddress() const
{
    // Checks in table order and returns the address as trimmed. Empty addresses are skipped
    // because networkPrinters drops them.
    for (const NetworkPrinter &p : networkPrinters())
        if (!link::parseNetworkAddress(p.address))
            return p.address;
    return {};
}

void CommunicationDialog::accept()
{
    if (const QString bad = invalidAddress(); !bad.isEmpty()) {
        // The message text's %1 is replaced by the rejected address.
        showMessage(this, MsgIcon::Error, tx(key(QStringLiteral("AnsiString_AdresseUngueltig"))).arg(bad));
        return;
    }
    ServiceDialog::accept();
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
    // Without a callback set, a double click does nothing.
    if (portList)
        showMessage(this, MsgIcon::Information, portList());
}

bool CommunicationDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == group() && event->type() == QEvent::MouseButtonDblClick) {
        showPortList();
        // The double click is consumed, so the group box does not handle it any further.
        return true;
    }
    return ServiceDialog::eventFilter(watched, event);
}

void CommunicationDialog::mouseDoubleClickEvent(QMouseEvent *event)
{
    (void)event;
    // Covers double clicks on the dialog's free area outside the group box.
    showPortList();
}

} // namespace tamrix
