/*
 * Lets the user pick an operating mode from a combo box and, for any mode past the first, type a
 * password; OK checks it with passwordMatches and, on a match, stores the mode's level and passes
 * it to onLevelChosen. A wrong password hides the dialog, shows an error message and shows the
 * dialog again. The hide ends the running modal loop, so exec repeats ServiceDialog::exec while
 * m_showAgain is set, and done clears the flag when the dialog really closes. showEvent uses the
 * same flag: a fresh showing refills the list and selects the mode of m_level, while a return
 * after the message only puts focus on the password.
 */
#include "service/widgets/operatingmodedialog.h"

#include "widgets/messages.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "service/accesslevel.h"
#include "service/servicetexts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tamrix {

using namespace service;

OperatingModeDialog::OperatingModeDialog(QWidget *parent)
    : ServiceDialog(QStringLiteral("FormServiceModusTamrix20"), true,
                    parent)
{
    auto *modeLabel = new QLabel(group());
    modeLabel->setObjectName(QStringLiteral("Label_Modus"));
    bind(modeLabel, "text", QStringLiteral("Label_Modus->Caption"));
    m_mode = new QComboBox(group());
    m_mode->setObjectName(QStringLiteral("ComboBox_Modus"));
    m_mode->setMinimumWidth(180);
    m_passwordLabel = new QLabel(group());
    m_passwordLabel->setObjectName(QStringLiteral("Label_Passwort"));
    bind(m_passwordLabel, "text", QStringLiteral("Label_Passwort->Caption"));
    m_password = new QLineEdit(group());
    m_password->setObjectName(QStringLiteral("Edit_Passwort"));
    m_password->setEchoMode(QLineEdit::Password);
    grid()->addWidget(modeLabel, 0, 0);
    grid()->addWidget(m_mode, 0, 1);
    grid()->addWidget(m_passwordLabel, 1, 0);
    grid()->addWidget(m_password, 1, 1);
    fillModes();
    // The mode names come from the text registry, so the list is rebuilt on a language change;
    // fillModes keeps the selection.
    onTextsChanged(this, [this] { fillModes(); });
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { modeChanged(); });
    // Sets the password row for the starting selection, since no index change has been signalled
    // yet.
    modeChanged();
}

void OperatingModeDialog::fillModes()
{
    const int index = m_mode->currentIndex();
    // Signals are blocked so that clearing and refilling never reach modeChanged, which would drop
    // a typed password and hide or show the row; on the first fill the saved index is -1 and the
    // box is left without a selection.
    m_mode->blockSignals(true);
    m_mode->clear();
    for (int i = 0; i < kModeCount; ++i)
        m_mode->addItem(modeName(i));
    m_mode->setCurrentIndex(index);
    m_mode->blockSignals(false);
}

bool OperatingModeDialog::passwordRowVisible() const
{
    // isHidden reports the row's own hidden flag, so the answer holds even while the dialog itself
    // is not shown, where isVisible would be false.
    return !m_password->isHidden();
}

void OperatingModeDialog::modeChanged()
{
    // Index 0 is the mode without a password; no selection (-1) also hides the row.
    const bool needsPassword = m_mode->currentIndex() > 0;
    m_passwordLabel->setVisible(needsPassword);
    m_password->setVisible(needsPassword);
    // Any change of mode drops what was typed.
    m_password->clear();
}

void OperatingModeDialog::setLevel(int level)
{
    m_level = appliedLevel(level);
    m_mode->setCurrentIndex(modeIndexOfLevel(m_level));
    // Called directly because setCurrentIndex signals only when the index actually changes.
    modeChanged();
}

int OperatingModeDialog::exec()
{
    int result = Rejected;
    do {
        // Reset before every run; only accept sets it, on a wrong password, after its hide has
        // ended the run in progress.
        m_showAgain = false;
        result = ServiceDialog::exec();
    } while (m_showAgain);
    return result;
}

void OperatingModeDialog::done(int result)
{
    // An OK with the right password or a Cancel ends the loop in exec.
    m_showAgain = false;
    ServiceDialog::done(result);
}

void OperatingModeDialog::showEvent(QShowEvent *event)
{
    if (m_showAgain) {
        // Back after the wrong-password message: the mode stays chosen.
        ServiceDialog::showEvent(event);
        m_password->setFocus();
        return;
    }
    // A fresh showing rebuilds the list, selects the mode of the level in force and resets the
    // password row.
    fillModes();
    m_mode->setCurrentIndex(modeIndexOfLevel(m_level));
    modeChanged();
    ServiceDialog::showEvent(event);
    // The dialog is built with Cancel, so cancelButton is not null here.
    cancelButton()->setFocus();
}

void OperatingModeDialog::accept()
{
    const int index = m_mode->currentIndex();
    // No selection never counts as a match.
    const bool matches = index >= 0 && passwordMatches(index, m_password->text());
    m_password->clear(); // never kept beyond the attempt
    if (!matches) {
        // The message stands alone; the dialog comes back after it.
        m_showAgain = true;
        hide();
        showMessage(parentWidget(), MsgIcon::Error, tx(key(QStringLiteral("AnsiString_MessageBox_PasswortFalsch_Text"))));
        show();
        return;
    }
    // index is at least 0 here, because matches required it.
    m_level = kModeLevels[static_cast<std::size_t>(index)];
    if (onLevelChosen)
        onLevelChosen(m_level);
    // Reaches done, which clears m_showAgain so exec returns.
    ServiceDialog::accept();
}

} // namespace tamrix
