#pragma once
// The communication dialog "Kommunikation einstellen": which kinds of serial
// ports the printer search visits ("RS232 + USB", "Bluetooth", and with
// "LAN + WAN" the printers behind serial device servers of the list below
// the check boxes, each an address tcp://HOST:PORT or rfc2217://HOST:PORT
// and a name). A double click on the group box or the free area shows the
// list of every serial port of the computer and the one in use.
#include "base/settingsfile.h"
#include "service/widgets/servicedialog.h"

#include <QList>

#include <functional>

class QCheckBox;
class QGroupBox;
class QTableWidget;
class QToolButton;

namespace tamrix {

class CommunicationDialog : public ServiceDialog {
    Q_OBJECT
public:
    explicit CommunicationDialog(QWidget *parent = nullptr);

    void setFlags(bool serialUsb, bool bluetooth, bool network);
    bool serialUsb() const;
    bool bluetooth() const;
    bool network() const;
    QCheckBox *box(int i) const { return m_boxes[i]; }

    // The network printers: rows of the table, without the empty ones.
    void setNetworkPrinters(const QList<NetworkPrinter> &printers);
    QList<NetworkPrinter> networkPrinters() const;
    QTableWidget *networkTable() const { return m_table; }
    // Adds an empty row and starts editing its address; removes the
    // selected rows.
    void addNetworkPrinter();
    void removeNetworkPrinters();
    // The first address of the table that is no network address, or empty.
    QString invalidAddress() const;

    // OK keeps the dialog open, with a message, while an address is invalid.
    void accept() override;

    // The port list text (the frame supplies the catalogue, the language and
    // the port in use).
    std::function<QString()> portList;
    void showPortList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void applyTableTexts();

    QCheckBox *m_boxes[3] = {};
    QGroupBox *m_networkGroup = nullptr;
    QTableWidget *m_table = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_remove = nullptr;
};

} // namespace tamrix
