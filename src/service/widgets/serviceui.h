#pragma once
// The service area in the main window: the service frame with its dialogs,
// the operating mode with its access level, and the settings file. It
// answers the main window's commands "Einstellungen und Diagnose",
// "Bedienungsmodus" and the reading of the settings file at start-up.
//
// installServiceFrame() creates it as a child of the main window, with the
// printer link (whose command set and search it uses).
#include "base/settingsfile.h"
#include "widgets/filedialog.h"
#include "widgets/languageaccess.h"

#include <QObject>

#include <array>

namespace tamrix {

class MainWindow;
class ServiceFrame;
class OperatingModeDialog;
class CommunicationDialog;
class ControllerDialog;
class PrintQualityDialog;
class SettingDialog;
class PrinterLinkAccess;
class ConsolePanel;
class FirmwareInstallerWindow;

class ServiceUi : public QObject, public LanguageListener {
    Q_OBJECT
public:
    // Without a printer link, the frame talks through the process's command
    // set and no search follows the communication setting. `language`, the
    // language controller when it was installed before, is attached.
    ServiceUi(MainWindow &main, PrinterLinkAccess *link, LanguageAccess *language);
    ~ServiceUi() override;

    ServiceFrame *frame() const { return m_frame; }
    OperatingModeDialog *modeDialog() const { return m_modeDialog; }
    CommunicationDialog *communicationDialog() const { return m_communication; }
    ControllerDialog *controllerDialog() const { return m_controller; }
    PrintQualityDialog *qualityDialog() const { return m_quality; }
    ConsolePanel *consolePanel() const { return m_console; }
    FirmwareInstallerWindow *installerWindow() const { return m_installer; }
    SettingDialog *settingDialog(int kind) const { return m_settingDialogs[static_cast<std::size_t>(kind)]; }

    // The access level in force (0 at start) and applying another one
    // (levels other than 5, 10, 20, 30 apply as 0).
    int accessLevel() const { return m_level; }
    void applyAccessLevel(int level);

    // The settings of Tamrix.ini as last read or written.
    const Settings &settings() const { return m_settings; }
    QString settingsPath() const;
    // Reads the file and applies comments and communication flags.
    void readSettings();
    // Writes the file from the current comments and flags (errors ignored).
    void writeSettings();

    // The frame: open ("Einstellungen und Diagnose") and close (its OK).
    void openFrame();
    void closeFrame();
    // The operating mode dialog.
    void chooseOperatingMode();
    // The communication dialog; on OK the settings are written, the summary
    // refreshed and the port closed so that the search starts again.
    void chooseCommunication();
    // The file dialog that manages a library of the PC page: 0 the groups
    // (group and print-text files), 1 the graphics.
    FileDialogRequest libraryRequest(int library) const;
    void manageLibrary(int library);

    // The language loader: the language field shows the name of the file in
    // force (its path as hint) and the check value of the file last looked
    // at; after a file was loaded the access level is applied again.
    void attachLanguage(LanguageAccess *language) override;
    LanguageAccess *language() const { return m_language; }

signals:
    void accessLevelChanged(int level);
    // The settings file was read at start-up (the language loader takes the
    // language file named there).
    void settingsRead(const Settings &settings);

private:
    void applyCommunication();

    MainWindow &m_main;
    PrinterLinkAccess *m_link = nullptr;
    int m_level = 0;
    Settings m_settings;
    ServiceFrame *m_frame = nullptr;
    OperatingModeDialog *m_modeDialog = nullptr;
    CommunicationDialog *m_communication = nullptr;
    ControllerDialog *m_controller = nullptr;
    PrintQualityDialog *m_quality = nullptr;
    std::array<SettingDialog *, 5> m_settingDialogs{};
    ConsolePanel *m_console = nullptr;
    FirmwareInstallerWindow *m_installer = nullptr;
    LanguageAccess *m_language = nullptr;
};

ServiceUi *installServiceFrame(MainWindow &main, PrinterLinkAccess *link = nullptr, LanguageAccess *language = nullptr);

} // namespace tamrix
