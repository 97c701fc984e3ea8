#pragma once
// The communication dialog "Kommunikation einstellen": which kinds of serial
// ports the printer search visits ("RS232 + USB", "Bluetooth"; "LAN + WAN" is
// always disabled). A double click on the group box or the free area shows
// the list of every serial port of the computer and the one in use.
#include "service/widgets/servicedialog.h"

#include <functional>

class QCheckBox;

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

    // The port list text (the frame supplies the catalogue, the language and
    // the port in use).
    std::function<QString()> portList;
    void showPortList();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QCheckBox *m_boxes[3] = {};
};

} // namespace tamrix
