#pragma once
// The operating mode dialog "Bedienungsmodus einstellen": choose one of the
// five modes; every mode but "Benutzer Modus" needs its password. On OK the
// level is applied through the callback; a wrong password shows "Passwort
// ist nicht bekannt." with the dialog hidden and then shows the dialog again,
// with the mode still chosen. The password field is emptied after every
// attempt.
#include "service/widgets/servicedialog.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace tamrix {

class OperatingModeDialog : public ServiceDialog {
    Q_OBJECT
public:
    explicit OperatingModeDialog(QWidget *parent = nullptr);

    // The level in force (its mode is selected on every showing).
    void setLevel(int level);
    int level() const { return m_level; }
    // Called with the new level after a successful OK.
    std::function<void(int level)> onLevelChosen;

    QComboBox *modeBox() const { return m_mode; }
    QLineEdit *passwordEdit() const { return m_password; }
    bool passwordRowVisible() const;

    // Runs the dialog; hiding it for the wrong-password message ends one
    // modal loop, and the dialog is run on.
    int exec() override;

protected:
    void showEvent(QShowEvent *event) override;
    void accept() override;
    void done(int result) override;

private:
    void modeChanged();
    void fillModes();

    int m_level = 0;
    bool m_showAgain = false; // hidden for the wrong-password message
    QComboBox *m_mode;
    QLabel *m_passwordLabel;
    QLineEdit *m_password;
};

} // namespace tamrix
