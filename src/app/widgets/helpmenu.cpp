/*
 * Runs the help menu's commands for the main window. The controller is parented to the main
 * window. It builds the manual's file-dialog request and hands the chosen file to the desktop. The
 * page commands join a maker address with the page parameters and open the result through openUrl.
 * openUrl uses a process-wide replaceable opener, or QDesktopServices when none is set. Remote
 * support and the maker's site first run an asynchronous internet check. installHelpMenu registers
 * these commands as the main window's handlers and gives AppServices the manual opener.
 */
#include "app/widgets/helpmenu.h"

#include "app/helplinks.h"
#include "widgets/appservices.h"
#include "app/widgets/infowindow.h"
#include "app/widgets/maintexts.h"
#include "app/widgets/mainwindow.h"
#include "widgets/messages.h"
#include "lang/languagechoice.h"
#include "lang/textregistry.h"

#include <QDesktopServices>
#include <QDir>

namespace tamrix {
namespace {

// Shared by every HelpMenu in the process, so setUrlOpener also affects menus created earlier;
// while it is empty, openUrl falls back to QDesktopServices.
HelpMenu::UrlOpener g_opener;

} // namespace

// The QObject parent is the main window, so Qt deletes the menu together with the window that
// holds the handlers capturing it.
HelpMenu::HelpMenu(MainWindow &main)
    : QObject(&main)
    , m_main(main)
{
    setObjectName(QStringLiteral("HelpMenu"));
}

HelpMenu::~HelpMenu() = default;

bool HelpMenu::openUrl(const QUrl &url)
{
    // An empty std::function tests false, so setUrlOpener with an empty opener returns to the
    // desktop's browser.
    return g_opener ? g_opener(url) : QDesktopServices::openUrl(url);
}

void HelpMenu::setUrlOpener(UrlOpener opener)
{
    g_opener = std::move(opener);
}

FileDialogRequest HelpMenu::manualRequest() const
{
    FileDialogRequest r;
    r.title = tx(mainkeys::k("OpenDialog_Manual->Title"));
    r.defaultExtension = QStringLiteral("pdf");
    r.save = false;
    // The help folder is both the dialog's single place and its start folder.
    const QString help = m_main.folder(Folder::Help);
    r.places = {FileDialogPlace{tx(mainkeys::k("PopupMenu_Hilfe_Benutzerhandbuch->Caption")), help}};
    r.shownTypes = {QStringLiteral("pdf")};
    r.showAllFiles = true;
    r.startFolder = help;
    r.workFolder = QDir(m_main.folder(Folder::Tmp)).filePath(QStringLiteral("HELP"));
    return r;
}

void HelpMenu::openManual()
{
    const FileDialogRequest request = manualRequest();
    // A function given to setFileDialog takes the place of the real dialog, so a path can be
    // chosen without showing one.
    const FileDialogAnswer answer =
        m_fileDialog ? m_fileDialog(request) : FileDialog::execute(request, &m_main);
    // A cancelled dialog or an empty path opens nothing.
    if (answer.ok && !answer.path.isEmpty())
        openWithDesktop(answer.path); // errors of the viewer are its own
}

void HelpMenu::withInternet(std::function<void()> then)
{
    // Each call creates its own check, parented to the menu, so an unfinished check is still
    // deleted with the menu.
    auto *check = new help::InternetCheck(this);
    connect(check, &help::InternetCheck::finished, this, [this, check, then = std::move(then)](bool connected) {
        // deleteLater rather than delete, because the check is still emitting the signal that runs
        // this lambda.
        check->deleteLater();
        if (connected)
            then();
        else
            showMessage(&m_main, MsgIcon::Information, help::noInternetMessage(currentUiLanguage()));
        // Emitted in both outcomes, after `then` or the message.
        emit internetChecked(connected);
    });
    // m_timeoutMs bounds the wait: 5000 ms unless setInternetTimeout changed it.
    check->start(help::makerAddresses().checkHosts, m_timeoutMs);
}

void HelpMenu::remoteSupport()
{
    // The lambda runs only after a passed check; a failed open gives an error beep, not a message.
    withInternet([] {
        // The quick-support program is a Windows program: here the maker's
        // remote-support page takes its place.
        if (!openUrl(help::makerAddresses().remoteSupportPage))
            beep(BeepKind::Error);
    });
}

QString HelpMenu::pageParameters() const
{
    // emailPage and shopPage append these parameters to their pages, so both carry the machine
    // identifier, the interface language and the window's face colour.
    return help::pageParameters(help::machineIdentifier(), currentUiLanguage(), m_main.darkerFaceColour());
}

void HelpMenu::emailPage()
{
    // Unlike remote support, the e-mail and shop pages open without the internet check.
    if (!openUrl(help::pageUrl(help::makerAddresses().emailPage, pageParameters())))
        beep(BeepKind::Error);
}

void HelpMenu::shopPage()
{
    if (!openUrl(help::pageUrl(help::makerAddresses().shopPage, pageParameters())))
        beep(BeepKind::Error);
}

void HelpMenu::openMakerSite()
{
    withInternet([] {
        const help::MakerAddresses &a = help::makerAddresses();
        // The German interface gets the German site; every other language gets the other site.
        if (!openUrl(currentUiLanguage() == UiLanguage::German ? a.siteGerman : a.siteOther))
            beep(BeepKind::Error);
    });
}

InfoWindow *HelpMenu::infoWindow()
{
    // Built on first use. m_info is a QPointer and becomes null if the window is destroyed, so a
    // later call builds a new window. Its three actions call back into this menu.
    if (!m_info)
        m_info = new InfoWindow({[this] { emailPage(); }, [this] { shopPage(); }, [this] { openMakerSite(); }},
                                &m_main);
    return m_info;
}

void HelpMenu::showInfo()
{
    // exec blocks until the window closes; its action buttons run their action first and then
    // accept.
    infoWindow()->exec();
}

HelpMenu *installHelpMenu(MainWindow &main)
{
    auto *menu = new HelpMenu(main);
    main.setCommandHandler(MainCommand::Manual, [menu] { menu->openManual(); });
    main.setCommandHandler(MainCommand::TeamViewer, [menu] { menu->remoteSupport(); });
    main.setCommandHandler(MainCommand::Email, [menu] { menu->emailPage(); });
    main.setCommandHandler(MainCommand::Shop, [menu] { menu->shopPage(); });
    main.setCommandHandler(MainCommand::Info, [menu] { menu->showInfo(); });
    // The manual opener is also handed to AppServices, so F1 outside the main window's own key
    // handling reaches the same command.
    AppServices::setManualOpener([menu] { menu->openManual(); });
    return menu;
}

} // namespace tamrix
