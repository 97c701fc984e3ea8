// The help menu, the info window and the busy message window.
#include "mainwindow_fixture.h"

#include "app/helplinks.h"
#include "app/shippedfiles.h"
#include "model/colors.h"
#include "app/widgets/busymessagewindow.h"
#include "app/widgets/helpmenu.h"
#include "app/widgets/infowindow.h"
#include "lang/languagekeys.h"
#include "lang/textregistry.h"

#include "testutil.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace tamrix::testing_ui {
namespace {

// Routes URL and desktop opening into vectors instead of the browser, and restores the static
// hooks and texts in TearDown so the next test starts clean.
class HelpTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Built-in texts are defined and reset so every test starts with the default language,
        // whose empty name gives German.
        lang::defineBuiltInTexts(TextRegistry::instance());
        TextRegistry::instance().resetToDefaults();
        // The URL opener is static and outlives the test, hence the reset in TearDown; returning
        // true reports that the page opened.
        HelpMenu::setUrlOpener([this](const QUrl &u) {
            urls.push_back(u);
            return true;
        });
        setDesktopOpener([this](const QString &p) { opened.push_back(p); });
    }
    void TearDown() override
    {
        HelpMenu::setUrlOpener({});
        setDesktopOpener({});
        help::InternetCheck::setLookup({});
        TextRegistry::instance().resetToDefaults();
        MainWindowTest::TearDown();
    }
    HelpMenu *startWithHelp()
    {
        start();
        HelpMenu *h = installHelpMenu(*window);
        // The help menu has its own file dialog hook, answered like the window's.
        h->setFileDialog([this](const FileDialogRequest &r) {
            requests.push_back(r);
            return dialogAnswer;
        });
        // A 2000 ms timeout stays under the tests' 3000 ms signal waits, so a failed lookup still
        // reports in time.
        h->setInternetTimeout(2000);
        return h;
    }
    static void setLanguageName(const QString &name)
    {
        TextRegistry::instance().setText(lang::languageNameKey(), name);
    }
    // Builds the expected query: machine ID, system, language code and the darker face colour as
    // six upper-case hex digits, each channel padded to two; RGB (10, 176, 5) gives "0AB005".
    QString params(const char *language) const
    {
        const QColor c = window->darkerFaceColour();
        return QStringLiteral("?ID=%1&System=Tamrix&Sprache=%2&FarbeHintergrund=%3")
            .arg(help::identifierText(help::machineIdentifier()), QLatin1String(language),
                 QStringLiteral("%1%2%3")
                     .arg(c.red(), 2, 16, QLatin1Char('0'))
                     .arg(c.green(), 2, 16, QLatin1Char('0'))
                     .arg(c.blue(), 2, 16, QLatin1Char('0'))
                     .toUpper());
    }

    std::vector<QUrl> urls;
    std::vector<QString> opened;
};

TEST_F(HelpTest, InfoWindowShowsVersionReleaseAndIdInEachLanguage)
{
    HelpMenu *h = startWithHelp();
    InfoWindow *info = h->infoWindow();
    // The info window has a fixed size.
    EXPECT_EQ(info->size(), QSize(458, 439));
    const struct {
        const char *name;
        const char *email;
        const char *cancel;
    } cases[] = {
        {"", "E-Mail", "Abbrechen"},
        {"English (EN)", "E-mail", "Cancel"},
        {"Français (FR)", "E-mail", "Annuler"},
    };
    for (const auto &c : cases) {
        setLanguageName(QString::fromUtf8(c.name));
        // Labels are re-read only on refreshTexts, so it follows each language change.
        info->refreshTexts();
        EXPECT_EQ(info->button(QStringLiteral("SpeedButtonEmail"))->text(), QLatin1String(c.email)) << c.name;
        // The Internet and Shop labels are the same in every language.
        EXPECT_EQ(info->button(QStringLiteral("SpeedButtonInternet"))->text(), QStringLiteral("Internet"));
        EXPECT_EQ(info->button(QStringLiteral("SpeedButtonShop"))->text(), QStringLiteral("Shop"));
        EXPECT_EQ(info->button(QStringLiteral("SpeedButtonAbbrechen"))->text(), QLatin1String(c.cancel)) << c.name;
    }
    const QStringList lines = info->memoText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 5);
    // The version and release of the build, the same that tamrixctl and the
    // package give.
    EXPECT_EQ(lines[0], QStringLiteral("Version: Tamrix " TAMRIX_VERSION));
    EXPECT_EQ(lines[1], QStringLiteral("Release: " TAMRIX_RELEASE_TEXT));
    EXPECT_EQ(lines[2], QStringLiteral("ID:      ") + help::identifierText(help::machineIdentifier()));
    // A blank line follows the ID.
    EXPECT_EQ(lines[3], QString());
}

TEST_F(HelpTest, PagesOpenWithTheExactParameters)
{
    HelpMenu *h = startWithHelp();
    // The speed button only reaches shopPage through this handler for the Shop command.
    window->setCommandHandler(MainCommand::Shop, [h] { h->shopPage(); });
    window->button(QStringLiteral("SpeedButton_Kaufen"))->click();
    ASSERT_EQ(urls.size(), 1u);
    // The default language sends DE.
    EXPECT_EQ(urls[0].toString(), help::makerAddresses().shopPage + params("DE"));

    setLanguageName(QStringLiteral("Français (FR)"));
    InfoWindow *info = h->infoWindow();
    // showInfo blocks in the info window's loop; this queued click presses E-Mail there, which
    // closes the window and opens the e-mail page with the current language, FR.
    QTimer::singleShot(0, info, [info] { info->button(QStringLiteral("SpeedButtonEmail"))->click(); });
    h->showInfo();
    EXPECT_FALSE(info->isVisible());
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[1].toString(), help::makerAddresses().emailPage + params("FR"));
    EXPECT_TRUE(urls[1].scheme() == QLatin1String("https"));
}

TEST_F(HelpTest, RemoteSupportAndSiteNeedTheInternet)
{
    HelpMenu *h = startWithHelp();
    // The internet check reports through this signal, so each call waits for it before checking
    // results.
    QSignalSpy checked(h, &HelpMenu::internetChecked);
    // With no connection, no page opens and a single information message appears instead.
    help::InternetCheck::setLookup([](const QString &) { return false; });
    h->remoteSupport();
    ASSERT_TRUE(checked.wait(3000));
    EXPECT_TRUE(urls.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Es besteht keine Verbindung zum Internet... \n\n"));
    EXPECT_EQ(messages[0].icon, MsgIcon::Information);

    help::InternetCheck::setLookup([](const QString &) { return true; });
    h->remoteSupport();
    ASSERT_TRUE(checked.wait(3000));
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], help::makerAddresses().remoteSupportPage);

    // An English language name leads to siteOther.
    setLanguageName(QStringLiteral("English (EN)"));
    h->openMakerSite();
    ASSERT_TRUE(checked.wait(3000));
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[1], help::makerAddresses().siteOther);
}

TEST_F(HelpTest, F1OpensTheShippedManual)
{
    start();
    // The manuals are built beside the programs; the start copies them.
    const QString programFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/..");
    // copyShippedFiles returns how many files it copied: at least two the first time, none the
    // second, since files already present are kept.
    EXPECT_GE(copyShippedFiles(programFolder, window->folders()), 2);
    const QString manual = window->folder(Folder::Help) + QStringLiteral("Benutzerhandbuch.pdf");
    ASSERT_TRUE(QFileInfo(manual).isFile());
    // A real PDF starts with "%PDF-".
    EXPECT_EQ(testutil::readFile(manual).left(5), QByteArray("%PDF-"));
    EXPECT_EQ(copyShippedFiles(programFolder, window->folders()), 0) << "files there are kept";

    HelpMenu *h = installHelpMenu(*window);
    h->setFileDialog([this](const FileDialogRequest &r) {
        requests.push_back(r);
        return dialogAnswer;
    });
    // F1 asks for the manual through the help menu's file dialog and opens the chosen file through
    // the desktop opener.
    dialogAnswer = {true, manual};
    window->show();
    // The window is shown first so the key event reaches it.
    QTest::keyClick(window.get(), Qt::Key_F1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Öffnen Benutzerhandbuch"));
    EXPECT_EQ(requests[0].defaultExtension, QStringLiteral("pdf"));
    EXPECT_EQ(requests[0].startFolder, window->folder(Folder::Help));
    EXPECT_FALSE(requests[0].save);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], manual);
}

TEST_F(HelpTest, BusyWindowBeepsOnItsFirstShowingAndDisablesTheMainWindow)
{
    start();
    window->show();
    std::vector<BeepKind> beeps;
    BusyMessageWindow::setBeeper([&beeps](BeepKind k) { beeps.push_back(k); });
    BusyMessageWindow busy;
    busy.showMessage(QStringLiteral("  Rapport  "), QStringLiteral("Seite 1"), false, colors::red);
    // The surrounding spaces of the given title end up as one leading space.
    EXPECT_EQ(busy.windowTitle(), QStringLiteral(" Rapport"));
    // While the busy window shows, the main window is disabled, and the busy window stays usable.
    EXPECT_FALSE(window->isEnabled());
    EXPECT_TRUE(busy.isEnabled());
    busy.showMessage(QStringLiteral("Rapport"), QStringLiteral("Seite 2"), false, colors::yellow);
    EXPECT_EQ(busy.textPanel()->text(), QStringLiteral("Seite 2"));
    // Showing again while visible only swaps the text, so only the first, red showing beeped, with
    // Error.
    EXPECT_EQ(beeps, std::vector<BeepKind>{BeepKind::Error}) << "no beep while it shows";
    // Closing it enables the main window again.
    busy.close();
    EXPECT_TRUE(window->isEnabled());
    busy.showMessage(QStringLiteral("Rapport"), QStringLiteral("x"), false, colors::silver);
    // Silver gives the application's button colour and, on a fresh showing, a Warning beep.
    EXPECT_EQ(busy.textPanel()->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(beeps, (std::vector<BeepKind>{BeepKind::Error, BeepKind::Warning}));

    // Keys: without a bar nothing; Enter is "Ja" and Esc "Nein" on the Yes/No bar.
    QTest::keyClick(&busy, Qt::Key_Escape);
    // Without a button bar, Escape leaves the window open.
    EXPECT_TRUE(busy.isVisible());
    // With true, showMessage runs modally, so this queued call runs inside it: Escape on the
    // Yes/No bar rejects.
    QTimer::singleShot(0, &busy, [&busy] {
        busy.showYesNoBar();
        QTest::keyClick(&busy, Qt::Key_Escape);
    });
    EXPECT_EQ(busy.showMessage(QStringLiteral("Rapport"), QStringLiteral("?"), true, colors::yellow), QDialog::Rejected);
    QTimer::singleShot(0, &busy, [&busy] {
        // Return on the OK bar accepts.
        busy.showOkBar();
        QTest::keyClick(&busy, Qt::Key_Return);
    });
    EXPECT_EQ(busy.showMessage(QStringLiteral("Rapport"), QStringLiteral("!"), true, colors::yellow), QDialog::Accepted);
    // After the modal showing ends, the main window is enabled again.
    EXPECT_TRUE(window->isEnabled());
    BusyMessageWindow::setBeeper({});
}

} // namespace
} // namespace tamrix::testing_ui
