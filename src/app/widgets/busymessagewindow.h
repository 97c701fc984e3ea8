#pragma once
// The busy message window (objectName "FormMessage"): a text on a coloured
// panel with the hourglass cursor, shown while reports are printed. It stays
// on top and disables the preview window, or else the main window, while it
// shows. The OK bar and the Yes/No bar are hidden when it is shown; a caller
// may show one of them.
#include "widgets/basedialog.h"
#include "widgets/messages.h"

#include <QColor>
#include <QPointer>
#include <functional>

class QLabel;
class QFrame;
class QPushButton;

namespace tamrix {

class BusyMessageWindow : public BaseDialog {
    Q_OBJECT
public:
    explicit BusyMessageWindow(QWidget *parent = nullptr);

    // Shows the window. A modal call closes a showing window first and
    // answers QDialog::Accepted for "Ja"/"OK", Rejected for "Nein"; a
    // non-modal call answers -1 at once.
    int showMessage(const QString &caption, const QString &text, bool modal, const QColor &colour);
    void showOkBar();
    void showYesNoBar();
    bool isShowing() const { return m_showing; }

    // The window disabled while this one shows: the preview when visible.
    static void setPreviewWindow(QWidget *preview);
    // Replaces the beep (tests record the kinds).
    static void setBeeper(std::function<void(BeepKind)> beeper);

    QLabel *textPanel() const { return m_text; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *yesButton() const { return m_yes; }
    QPushButton *noButton() const { return m_no; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void ended();

    QLabel *m_text = nullptr;
    QLabel *m_label1 = nullptr;
    QLabel *m_label2 = nullptr;
    QFrame *m_okBar = nullptr;
    QFrame *m_yesNoBar = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_yes = nullptr;
    QPushButton *m_no = nullptr;
    QPointer<QWidget> m_disabled;
    bool m_showing = false;
};

} // namespace tamrix
