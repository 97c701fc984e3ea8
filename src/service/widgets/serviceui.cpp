/*
 * Builds the service area and wires it together: the constructor creates the service frame, its
 * dialogs, the console panel and the firmware installer, then links them to each other and to the
 * main window's commands through callbacks and signal connections. The shared state is m_settings.
 * readSettings loads it and pushes it into the controller dialog, the installer, the communication
 * dialog, the frame and the printer link. writeSettings rereads the file, overlays the dialogs'
 * current values and writes it back. The access level always passes through applyAccessLevel,
 * which hands it to the main window, the mode dialog and the frame.
 */
#include "service/widgets/serviceui.h"

#include "base/folders.h"
#include "base/uilanguage.h"
#include "app/widgets/maintexts.h"
#include "edit/graphicpicture.h"
#include "lang/languagekeys.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "app/widgets/mainwindow.h"
#include "link/printercommands.h"
#include "link/seriallink.h"
#include "service/accesslevel.h"
#include "service/servicetables.h"
#include "service/widgets/communicationdialog.h"
#include "service/widgets/consolepanel.h"
#include "service/widgets/firmwareinstallerwindow.h"
#include "service/widgets/controllerdialog.h"
#include "service/widgets/operatingmodedialog.h"
#include "service/widgets/printqualitydialog.h"
#include "service/widgets/serviceframe.h"
#include "service/widgets/settingdialogs.h"
#include "widgets/printerlinkaccess.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>

namespace tamrix {

namespace {
constexpr const char *kObjectName = "ServiceUi";
}

ServiceUi::ServiceUi(MainWindow &main, PrinterLinkAccess *link, LanguageAccess *language)
    : QObject(&main)
    , m_main(main)
    , m_link(link)
{
    setObjectName(QLatin1String(kObjectName));
    // Without a printer link, the process's command set is used, so the frame, the console and the
    // installer share one command set either way.
    link::PrinterCommands &commands = m_link ? m_link->commands() : link::PrinterCommands::process();
    // This is evaluated on each call, so the frame and the console see the indicator as it is at
    // that moment, and false whenever no link was given.
    auto linkReady = [this] { return m_link && m_link->linkIndicatorGreen(); };
    m_frame = new ServiceFrame(main, commands, linkReady);
    main.installWorkFrame(WorkFrameKind::Service, m_frame, QLatin1String(ServiceFrame::kTitleKey));

    m_modeDialog = new OperatingModeDialog(&main);
    m_communication = new CommunicationDialog(&main);
    m_controller = new ControllerDialog(&main);
    m_quality = new PrintQualityDialog(&main);
    // The array positions are the indices that settingDialog(kind) reads, so this order decides
    // which dialog each kind gets.
    m_settingDialogs = {new DirectionDialog(&main), new InfeedDialog(&main), new SpeedDialog(&main),
                        new TimeDialog(&main), new DateDialog(&main)};
    m_frame->setDialogs(m_settingDialogs, m_controller, m_quality);

    // The console page and the firmware installer behind the "Firmware" button.
    m_console = installConsolePanel(*m_frame, commands, linkReady);
    m_installer = new FirmwareInstallerWindow(commands, &main);
    m_installer->programFolder = main.folder(Folder::Start);
    m_installer->onFolderChosen = [this](const QString &) { writeSettings(); };
    m_installer->languageName = [this] { return m_frame->languageField()->text(); };
    // While the installer holds the link, the frame's step timer ticks do nothing and the link is
    // marked busy, so no other step talks to the printer meanwhile.
    m_installer->holdLink = [this](bool held) {
        m_frame->hold(held);
        if (m_link)
            m_link->setInstallerBusy(held);
    };
    m_frame->firmwareInstaller = [this] {
        // The start right is taken from the level in force each time the button is pressed, so a
        // level changed after construction is honoured.
        m_installer->setStartAllowed(service::rightsForLevel(m_level).firmwareStart);
        // After an accepted install the machine reads again, so the fields show what the printer
        // now reports.
        if (m_installer->exec() == QDialog::Accepted)
            m_frame->machine().readAgain();
    };

    m_modeDialog->onLevelChosen = [this](int level) { applyAccessLevel(level); };
    m_controller->onCommentsChanged = [this] { writeSettings(); };
    m_communication->portList = [this] {
        // The port list uses German wording only when the language field names German; any other
        // language gets the other wording.
        const bool german = uiLanguageOfName(m_frame->languageField()->text()) == UiLanguage::German;
        link::SerialLink &serial = m_link ? m_link->commands().link() : link::SerialLink::process();
        // Port number 0 is passed when there is no link or its indicator is not green.
        const int used = m_link && m_link->linkIndicatorGreen() ? serial.openPortNumber() : 0;
        // A network printer is named as the indicator's hint names it.
        const QString network = m_link && used == 0 ? m_link->foundPrinterText() : QString();
        return service::portListText(serial.catalogue(), german, used, network);
    };
    m_frame->manageLibrary = [this](int library) { manageLibrary(library); };
    connect(m_frame, &ServiceFrame::closeRequested, this, &ServiceUi::closeFrame);
    connect(m_frame, &ServiceFrame::communicationRequested, this, &ServiceUi::chooseCommunication);
    // The setting is written at once; the next download reads it.
    connect(m_frame->verifyBox(), &QCheckBox::clicked, this, [this] { writeSettings(); });

    main.setCommandHandler(MainCommand::ServiceFrame, [this] { openFrame(); });
    main.setCommandHandler(MainCommand::OperatingMode, [this] { chooseOperatingMode(); });
    main.setCommandHandler(MainCommand::ReadSettings, [this] { readSettings(); });
    // Level 0 and the communication flags of the still unread m_settings are applied, so the frame
    // and dialogs agree before readSettings runs.
    applyAccessLevel(0);
    applyCommunication();

    // The language field shows the name of the language in force.
    bindText(m_frame->languageField(), "text", lang::languageNameKey());
    attachLanguage(language);
}

ServiceUi::~ServiceUi() = default;

QString ServiceUi::settingsPath() const
{
    return QDir(m_main.folder(Folder::Config)).filePath(QLatin1String(kSettingsFileName));
}

void ServiceUi::readSettings()
{
    // readSettingsFile fills m_settings in place; the comments, the firmware folder and then the
    // communication flags are taken from it.
    readSettingsFile(settingsPath(), m_settings);
    m_controller->setComments(m_settings.inputComments);
    m_installer->setChosenFolder(m_settings.firmwareFolder);
    applyCommunication();
    // This is emitted last, so the language loader connected in attachLanguage runs only after
    // everything above has been applied.
    emit settingsRead(m_settings);
}

void ServiceUi::writeSettings()
{
    // Other parts keep their own lines in the file: start from what it holds.
    readSettingsFile(settingsPath(), m_settings);
    m_settings.inputComments = m_controller->comments();
    m_settings.serialUsb = m_communication->serialUsb();
    m_settings.bluetooth = m_communication->bluetooth();
    m_settings.network = m_communication->network();
    // As the file holds them (a ';' in a name would start another printer).
    m_settings.networkPrinters = parseNetworkPrinters(networkPrintersText(m_communication->networkPrinters()));
    m_settings.verifyAfterDownload = m_frame->verifyBox()->isChecked();
    m_settings.firmwareFolder = m_installer->chosenFolder();
    // A file that cannot be written is ignored.
    writeSettingsFile(settingsPath(), m_settings);
}

void ServiceUi::applyCommunication()
{
    m_communication->setFlags(m_settings.serialUsb, m_settings.bluetooth, m_settings.network);
    m_frame->verifyBox()->setChecked(m_settings.verifyAfterDownload);
    m_frame->communicationField()->setText(
        service::communicationSummary(m_settings.serialUsb, m_settings.bluetooth, m_settings.network));
    m_communication->setNetworkPrinters(m_settings.networkPrinters);
    if (m_link) {
        m_link->setWantedPortKinds(m_settings.serialUsb, m_settings.bluetooth);
        m_link->setNetworkPrinters(m_settings.networkPrinters, m_settings.network);
    }
}

void ServiceUi::applyAccessLevel(int level)
{
    // The level is normalised first, e.g. applyAccessLevel(7) stores 0 while 20 stays 20, and only
    // the stored value is handed on.
    m_level = service::appliedLevel(level);
    const service::AccessRights rights = service::rightsForLevel(m_level);
    m_main.setOldTextEntriesVisible(rights.oldTextEntriesVisible);
    m_modeDialog->setLevel(m_level);
    m_frame->setAccessLevel(m_level);
    m_main.rewriteHeading();
    emit accessLevelChanged(m_level);
}

void ServiceUi::openFrame()
{
    m_main.openWorkFrame(WorkFrameKind::Service);
    m_frame->open();
}

void ServiceUi::closeFrame()
{
    if (m_frame->machine().writing())
        return; // the printer is put back into state 3 first
    // The frame closes only when no write is running; otherwise the close request is dropped.
    m_frame->close();
    m_main.closeWorkFrame(WorkFrameKind::Service);
}

void ServiceUi::chooseOperatingMode()
{
    m_modeDialog->exec();
}

void ServiceUi::chooseCommunication()
{
    // The dialog is reloaded from m_settings on each opening, so a cancelled edit leaves no trace
    // the next time.
    m_communication->setFlags(m_settings.serialUsb, m_settings.bluetooth, m_settings.network);
    m_communication->setNetworkPrinters(m_settings.networkPrinters);
    if (m_communication->exec() != QDialog::Accepted)
        return;
    // The file is written first, so applyCommunication then pushes exactly the values that were
    // saved to the dialog, the frame and the link.
    writeSettings();
    applyCommunication();
    // The status poll finds the port closed and hands the link to the
    // search, which looks for the printer on the chosen kinds of ports.
    if (m_link)
        m_link->commands().link().closePort();
}

// For example, library 1 gives a "bmp" dialog on the Bmp folder with the readable graphic types;
// any other value, 0 included, gives the groups dialog.
FileDialogRequest ServiceUi::libraryRequest(int library) const
{
    using mainkeys::k;
    FileDialogRequest r;
    r.manage = true;
    r.save = false;
    if (library == 1) {
        r.title = tx(k("AnsiString_FileDialog_VerwaltenGrafiken"));
        r.defaultExtension = QStringLiteral("bmp");
        r.places = {{tx(k("AnsiString_FileDialog_OrtTamrix")), m_main.folder(Folder::Bmp)}};
        r.shownTypes = graphic::readableExtensions();
        r.workFolder = m_main.folder(Folder::Tmp) + QStringLiteral("BMP");
    } else {
        r.title = tx(k("AnsiString_FileDialog_VerwaltenGruppen"));
        r.defaultExtension = QStringLiteral("tmg");
        // QList::value(0) gives an empty folder when there is no old version folder.
        r.places = {{tx(k("AnsiString_FileDialog_OrtTamrix")), m_main.folder(Folder::Data)},
                    {QStringLiteral("-"), QString()},
                    {tx(k("AnsiString_FileDialog_OrtTamrix20")), m_main.oldVersionFolders().value(0)},
                    {QString(), QString()}};
        // Groups first; their print-text files as the second type.
        r.shownTypes = {QStringLiteral("tmg"), QStringLiteral("tmx")};
        r.workFolder = m_main.folder(Folder::Tmp) + QStringLiteral("TMG");
    }
    return r;
}

void ServiceUi::manageLibrary(int library)
{
    m_main.runFileDialog(libraryRequest(library));
}

void ServiceUi::attachLanguage(LanguageAccess *language)
{
    // A null controller, or one that is already attached, returns early, so the notification and
    // the connection are made only once per controller.
    if (!language || language == m_language)
        return;
    m_language = language;
    auto showCheckValue = [this] { m_frame->languageCheckField()->setText(m_language->lastCheckValue()); };
    // The current check value is shown at once instead of waiting for the first notification.
    showCheckValue();
    language->notify(this, showCheckValue, [this](const QString &path) {
        m_frame->languageField()->setToolTip(path);
        // Reapplying the stored level sends its rights again to the main window, the mode dialog
        // and the frame.
        applyAccessLevel(m_level);
    });
    // The language file named in the settings file is loaded with them.
    // (The connection ends with the controller.)
    auto *languageObject = dynamic_cast<QObject *>(language);
    // When the controller is no QObject, this object serves as the context, so the connection then
    // lasts as long as ServiceUi.
    connect(this, &ServiceUi::settingsRead, languageObject ? languageObject : this,
            [language] { language->loadAtStartup(); });
}

ServiceUi *installServiceFrame(MainWindow &main, PrinterLinkAccess *link, LanguageAccess *language)
{
    // The object's parent is the main window (see the constructor), so the main window owns and
    // deletes it.
    return new ServiceUi(main, link, language);
}

} // namespace tamrix
