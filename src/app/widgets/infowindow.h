#pragma once
// The info window (objectName "FormInfo"): program version, release, the
// machine identifier and the maker's contact, with buttons to the e-mail
// page, the maker's web site and the shop. Its texts are built in German,
// English and French and follow the language in force.
#include "base/programversion.h"
#include "widgets/basedialog.h"

#include <functional>

class QPlainTextEdit;
class QPushButton;

namespace tamrix {

class InfoWindow : public BaseDialog {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> email;
        std::function<void()> shop;
        std::function<void()> internet; // the internet check and the maker's site
    };
    explicit InfoWindow(Actions actions, QWidget *parent = nullptr);

    // Fills the memo and the button captions in the language in force.
    void refreshTexts();
    QString memoText() const;
    QPushButton *button(const QString &objectName) const;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Actions m_actions;
    QPlainTextEdit *m_memo = nullptr;
    QPushButton *m_email = nullptr;
    QPushButton *m_internet = nullptr;
    QPushButton *m_shop = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace tamrix
