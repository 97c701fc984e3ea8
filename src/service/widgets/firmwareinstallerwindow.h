#pragma once
// The firmware installer window "Firmware Installer": the catalogue in
// ComboBox_Auswahl, the description in Memo_Info, the step text in
// Label_Status and ProgressBar_Status (0 ... 47104, green), "Starten"
// (BitBtn_OK) and "Abbrechen" (BitBtn_Abbrechen). While an installation
// runs everything is locked: the buttons and the selection, the status poll
// and the service frame's reading (holdLink), and closing the window.
#include "widgets/basedialog.h"
#include "service/firmwareinstaller.h"

#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tamrix {

class FirmwareInstallerWindow : public BaseDialog {
    Q_OBJECT
public:
    FirmwareInstallerWindow(link::PrinterCommands &commands, QWidget *parent = nullptr);

    // The language name shown in the service frame (decides German or English).
    std::function<QString()> languageName;
    // Holds the link for the installation (true) and gives it back (false).
    std::function<void(bool held)> holdLink;
    // The folder the packages lie in.
    QString packageFolder;

    // "Starten" is allowed (access level 20 and above).
    void setStartAllowed(bool allowed);
    // The entry selected at the next showing.
    int rememberedEntry() const { return m_remembered; }

    // "Starten": the question, then the installation.
    void start();
    bool installing() const { return m_installing; }
    service::FirmwareInstaller &installer() { return m_installer; }

    QComboBox *selection() const { return m_selection; }
    QPlainTextEdit *description() const { return m_info; }
    QLabel *statusLabel() const { return m_status; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *cancelButton() const { return m_cancel; }

    static QString confirmationQuestion(bool german);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool german() const;
    void applyTexts();
    void showDescription();
    void setLocked(bool locked);
    void runInstallation();

    service::FirmwareInstaller m_installer;
    QComboBox *m_selection = nullptr;
    QPlainTextEdit *m_info = nullptr;
    QLabel *m_selectionLabel = nullptr;
    QLabel *m_infoLabel = nullptr;
    QLabel *m_status = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_bottom = nullptr;
    int m_remembered = service::kDefaultFirmwareEntry;
    bool m_startAllowed = false;
    bool m_installing = false;
};

} // namespace tamrix
