#pragma once
// The service frame "Einstellungen und Diagnose": four pages (printer,
// controller board, PC, console) that show the printer's settings and
// identity, read over and over by the step machine of servicemachine.h on
// the step timer Timer_Upload, and the buttons that open the dialogs which
// change them. Field colours: sky blue where a dialog can change the value,
// silver where it cannot, yellow "?" while not read, silver "-" without a
// printer.
//
// Places for other parts of the program: consolePage() (the console fills
// it; consoleEntry asks before it is shown), firmwareInstaller (the button
// "Firmware"), languageField() and languageCheckField() (the language
// loader), and hold() while the installer or a screen print owns the link.
#include "service/servicemachine.h"
#include "widgets/servicepages.h"
#include "widgets/versionfields.h"

#include <QWidget>

#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace tamrix {

class MainWindow;
class ControllerDialog;
class PrintQualityDialog;
class SettingDialog;

class ServiceFrame : public QWidget, public ServicePages, public VersionFields {
    Q_OBJECT
public:
    enum Page {
        PrinterPage = 0,
        ControllerPage = 1,
        PcPage = 2,
        ConsolePage = 3,
        NoPage = -1
    };
    static constexpr const char *kTitleKey = "Form_Main->Frame_Service->AnsiString_ObenElse";

    ServiceFrame(MainWindow &main, link::PrinterCommands &commands, std::function<bool()> linkReady,
                 QWidget *parent = nullptr);
    ~ServiceFrame() override;

    // Open and close (the main window's work-frame protocol is run by the caller).
    void open();
    void close();

    void setPage(int page);
    int page() const { return m_page; }
    QStackedWidget *pages() const { return m_pages; }
    QToolButton *tabButton(int page) const { return m_tabs[static_cast<std::size_t>(page)]; }
    QWidget *consolePage() const;
    // Asked when the console page is chosen; false goes back to the printer page.
    std::function<bool()> consoleEntry;
    std::function<void()> firmwareInstaller;
    // The library management of the file dialog: 0 groups, 1 graphics.
    std::function<void(int library)> manageLibrary;

    service::ServiceMachine &machine() { return m_machine; }
    QTimer *stepTimer() const { return m_timer; }
    // One tick of the step timer (tests call it directly).
    void stepTimerTick();
    // While held, the step timer's ticks do nothing (screen print, installer).
    void hold(bool held) override { m_machine.setHeld(held); }

    // --- for a service report -------------------------------------------------
    QList<int> reportPages() const override { return {PrinterPage, ControllerPage, PcPage}; }
    int currentPage() const override;
    void showPageOnly(int page) override;
    QString pageCaption(int page) const override;

    // --- for the program update -------------------------------------------------
    QList<QWidget *> updateFields() const override;
    void showUpdateColour(const QColor &colour) override;
    bool leaveAsByOk() override;

    void setAccessLevel(int level);
    int accessLevel() const { return m_level; }

    // The dialogs the frame opens.
    void setDialogs(std::array<SettingDialog *, 5> settingDialogs, ControllerDialog *controller,
                    PrintQualityDialog *quality);
    SettingDialog *settingDialog(service::SettingKind kind) const;
    // The button's action: the transfer guard, the dialog, and on OK the write.
    void openSettingDialog(service::SettingKind kind);

    // Fields and buttons by objectName.
    QLineEdit *field(const QString &name) const;
    QToolButton *button(const QString &name) const;
    QLineEdit *languageField() const { return field(QStringLiteral("Edit_Sprache")); }
    QLineEdit *languageCheckField() const { return field(QStringLiteral("Edit_SpracheCRC")); }
    QLineEdit *communicationField() const { return field(QStringLiteral("Edit_Kommunikation")); }
    QComboBox *libraryBox() const { return m_library; }
    // Whether a download is read back and compared (the setting of Tamrix.ini).
    QCheckBox *verifyBox() const { return m_verify; }

    // Refreshes every field from the machine's readout.
    void showReadout();

signals:
    // The communication button was pressed (the frame's owner runs the dialog).
    void communicationRequested();
    // The frame's close button.
    void closeRequested();

private:
    QWidget *buildPrinterPage();
    QWidget *buildControllerPage();
    QWidget *buildPcPage();
    QGroupBox *group(QWidget *page, const QString &name, const QString &captionRest);
    QLineEdit *addField(QGroupBox *box, int row, const QString &labelName, const QString &editName, int width = 160);
    QToolButton *addButton(QGroupBox *box, int row, const QString &name);
    void setField(const QString &name, service::FieldState state, const QString &text, bool settable);
    void setButton(const QString &name, bool enabled);
    void updateProgress();
    void writeEnded();
    void openDialogFromButton(const QString &name);

    MainWindow &m_main;
    std::function<bool()> m_linkReady;
    service::ServiceMachine m_machine;
    QTimer *m_timer;
    int m_page = NoPage;
    int m_level = 0;
    int m_writesSeen = 0;
    bool m_progressShown = false;
    service::SettingKind m_writeKind = service::SettingKind::Direction;
    QStackedWidget *m_pages = nullptr;
    std::array<QToolButton *, 4> m_tabs{};
    QButtonGroup *m_tabGroup = nullptr;
    QGroupBox *m_qualityGroup = nullptr;
    QString m_qualitySuffix; // " (100 %)" once the quality was read
    QComboBox *m_library = nullptr;
    QCheckBox *m_verify = nullptr;
    std::array<SettingDialog *, 5> m_settingDialogs{};
    ControllerDialog *m_controller = nullptr;
    PrintQualityDialog *m_quality = nullptr;
};

} // namespace tamrix
