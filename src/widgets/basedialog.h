#pragma once
// The base of every dialog window: centred on the main window when shown, its
// bottom panel in the main window's panel colour, Ctrl+P prints a copy of the
// window and F1 opens the user manual.
#include <QDialog>

namespace tamrix {

class BaseDialog : public QDialog {
    Q_OBJECT
public:
    explicit BaseDialog(QWidget *parent = nullptr);

    // Gives `panel` the panel colour (filled background).
    void setBottomPanel(QWidget *panel);
    QWidget *bottomPanel() const { return m_bottomPanel; }

    // Moves the window so that its centre is the main window's centre (the
    // screen's centre without a main window), then wholly into the screen's
    // available area where it would reach beyond it.
    void centreOnMainWindow();

protected:
    // Brings every layout of the dialog up to date with its texts.
    void settleLayouts();
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_bottomPanel = nullptr;
};

// Gives a widget a filled background of one colour.
void fillBackground(QWidget *widget, const QColor &colour);

} // namespace tamrix
