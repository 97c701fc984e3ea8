#pragma once
// The help menu of the main window and the shop button: the user manual,
// remote support, the e-mail and shop pages, the info window. Pages open in
// the desktop's browser; the opener can be replaced (tests).
#include "widgets/filedialog.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

namespace tamrix {

class InfoWindow;
class MainWindow;

class HelpMenu : public QObject {
    Q_OBJECT
public:
    using UrlOpener = std::function<bool(const QUrl &)>;
    using FileDialogFunction = std::function<FileDialogAnswer(const FileDialogRequest &)>;

    explicit HelpMenu(MainWindow &main);
    ~HelpMenu() override;

    // Opens an address in the desktop's browser (or the replaced opener).
    static bool openUrl(const QUrl &url);
    static void setUrlOpener(UrlOpener opener); // empty: the desktop

    void setFileDialog(FileDialogFunction f) { m_fileDialog = std::move(f); }
    void setInternetTimeout(int ms) { m_timeoutMs = ms; }

    FileDialogRequest manualRequest() const;
    // "Benutzerhandbuch" (F1): the file dialog on the help folder, the chosen
    // file opened by the desktop.
    void openManual();
    // "TeamViewer": the internet check, then the remote-support page.
    void remoteSupport();
    // "E-Mail" and "Shop": the maker's pages with the page parameters.
    void emailPage();
    void shopPage();
    // "Info": the info window, modal.
    void showInfo();
    // The info window's "Internet": the check, then the maker's web site.
    void openMakerSite();

    QString pageParameters() const;
    InfoWindow *infoWindow();

signals:
    // An internet check ended (tests wait for it).
    void internetChecked(bool connected);

private:
    // Runs the internet check; `then` runs when it passed, the message is
    // shown when it failed.
    void withInternet(std::function<void()> then);

    MainWindow &m_main;
    FileDialogFunction m_fileDialog;
    QPointer<InfoWindow> m_info;
    int m_timeoutMs = 5000;
};

// Creates the help menu's controller in the main window and gives it the
// commands of the help menu, the shop button and F1 of every dialog.
HelpMenu *installHelpMenu(MainWindow &main);

} // namespace tamrix
