#pragma once
// The firmware installer window "Firmware Installer": the catalogue in
// ComboBox_Auswahl, the description in Memo_Info, the step text in
// Label_Status and ProgressBar_Status (0 ... 47104, green), "Starten"
// (BitBtn_OK) and "Abbrechen" (BitBtn_Abbrechen). The packages are looked
// for in the folder the technician chose (Edit_Paketordner, "Ordner...")
// and then in the program folder; Label_Paket tells where the selected
// entry's package was found. While an installation
// runs everything is locked: the buttons and the selection, the status poll
// and the service frame's reading (holdLink), and closing the window.
#include "widgets/basedialog.h"
#include "service/firmwareinstaller.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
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
    // The program folder, where packages are looked for after the chosen folder.
    QString programFolder;
    // The folder the technician chose (empty: none), kept in the settings.
    QString chosenFolder() const { return m_chosenFolder; }
    void setChosenFolder(const QString &folder);
    // Asks for a folder, starting in `start`; empty when cancelled (replaced in tests).
    std::function<QString(const QString &start)> askFolder;
    // Called after the technician chose another folder.
    std::function<void(const QString &folder)> onFolderChosen;
    // Where a package of that name is found: the chosen folder first, then
    // the program folder; empty when in neither.
    QString findPackage(const QString &fileName) const;
    // "Ordner...": choose the folder of the packages.
    void chooseFolder();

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
    QLabel *packageLabel() const { return m_package; }
    QPushButton *folderButton() const { return m_folderButton; }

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
    void showPackage();
    QString failureText(bool german) const;
    void setLocked(bool locked);
    void runInstallation();

    service::FirmwareInstaller m_installer;
    QComboBox *m_selection = nullptr;
    QPlainTextEdit *m_info = nullptr;
    QLabel *m_selectionLabel = nullptr;
    QLabel *m_infoLabel = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_folderLabel = nullptr;
    QLineEdit *m_folder = nullptr;
    QPushButton *m_folderButton = nullptr;
    QLabel *m_package = nullptr;
    QString m_chosenFolder;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_cancel = nullptr;
    QWidget *m_bottom = nullptr;
    int m_remembered = service::kDefaultFirmwareEntry;
    bool m_startAllowed = false;
    bool m_installing = false;
};

} // namespace tamrix
