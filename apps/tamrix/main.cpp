// The tamrix application: checks at the start, then the main window.
#include "base/folders.h"
#include "base/qtmessages.h"
#include "app/documenttarget.h"
#include "app/shippedfiles.h"
#include "app/singleinstance.h"
#include "app/startupchecks.h"
#include "app/widgets/documentopener.h"
#include "app/widgets/helpmenu.h"
#include "app/widgets/maintexts.h"
#include "app/widgets/mainwindow.h"
#include "archive/widgets/archivecommands.h"
#include "edit/widgets/editinstall.h"
#include "lang/textregistry.h"
#include "lang/widgets/languagecontroller.h"
#include "link/widgets/printerlinkui.h"
#include "preview/widgets/previewinstall.h"
#include "service/widgets/serviceui.h"
#include "report/widgets/reportprinting.h"
#include "update/widgets/updatecontrol.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <cstdio>

using namespace tamrix;

namespace {
constexpr int kRefused = kStartRefused;

void refuse(const QString &key)
{
    showMessage(nullptr, MsgIcon::Error, tx(key));
}
} // namespace

int main(int argc, char **argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tamrix: print texts for the Tamrix20/Tamrix50 egg-marking printers."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption homeOption(QStringLiteral("home"),
                                        QStringLiteral("Base folder of the program's folders (default: $TAMRIX_HOME; "
                                                       "without it ~/.local/share/Tamrix for an installed program, "
                                                       "else the folder above the program's when it is writable)."),
                                        QStringLiteral("DIR"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("After start-up, save a picture of the main window as PNG and exit."),
                                              QStringLiteral("FILE"));
    const QCommandLineOption quitOption(QStringLiteral("quit-after-startup"),
                                        QStringLiteral("Print the times (ms since the epoch) when the window became visible and when the start-up ended, then exit."));
    parser.addOption(homeOption);
    parser.addOption(screenshotOption);
    parser.addOption(quitOption);
    parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("A group (.tmg) to open, a group archive (.ztmg) to import, or a print "
                                                "text (.tmx) whose group is opened. A running Tamrix takes the file "
                                                "instead of a new copy."),
                                 QStringLiteral("[FILE...]"));

    // The help and the version need no display: they are answered before the
    // window system is asked for. (Qt's own options, such as -platform, are
    // known only to the application object below.)
    QStringList arguments;
    bool helpOrVersion = false;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
        helpOrVersion |= i > 0
                         && QStringList{QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("-?"),
                                        QStringLiteral("--help-all"), QStringLiteral("-v"), QStringLiteral("--version")}
                                .contains(arguments.last());
    }
    const bool parsed = !helpOrVersion || parser.parse(arguments);
    if (helpOrVersion) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("tamrix"));
        QCoreApplication::setApplicationVersion(QStringLiteral(TAMRIX_VERSION));
        if (!parsed) {
            std::fprintf(stderr, "tamrix: %s\nTry 'tamrix --help'.\n", qPrintable(parser.errorText()));
            return 2;
        }
        QString text = parser.isSet(helpOption) ? parser.helpText() : QStringLiteral("tamrix " TAMRIX_VERSION "\n");
        // The usage line names the program, not the path it was started by.
        text.replace(QRegularExpression(QStringLiteral("^Usage: \\S+")), QStringLiteral("Usage: tamrix"));
        std::fputs(qPrintable(text), stdout);
        return 0;
    }

    quietenQtSetupNotes();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tamrix"));
    QApplication::setOrganizationName(QStringLiteral("Verlano AG"));
    // The desktop entry (tamrix.desktop) and the icon of the installed theme.
    QGuiApplication::setDesktopFileName(QStringLiteral("tamrix"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("tamrix")));
    // No display name: Qt would append it to every window's caption, and the
    // captions already name the program.
    // The registry holds the key table's German texts from the start; the
    // main window's other texts are needed by the start-up checks.
    mainkeys::defineMainWindowTexts();
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "tamrix: %s\nTry 'tamrix --help'.\n", qPrintable(parser.errorText()));
        return 2;
    }

    // The files to open, checked before anything starts.
    QStringList files;
    for (const QString &given : parser.positionalArguments()) {
        const DocumentTarget target = documentTarget(given);
        if (const QString error = documentTargetError(target, given); !error.isEmpty()) {
            std::fprintf(stderr, "tamrix: %s\n", qPrintable(error));
            return 2;
        }
        files << QFileInfo(given).absoluteFilePath();
    }

    // Only one copy runs per session.
    SingleInstance instance;
    if (!instance.acquire()) {
        // The running copy opens the files.
        if (!files.isEmpty() && instance.handOver(files))
            return 0;
        refuse(mainkeys::k("AnsiString_Start_BereitsAusgefuehrt"));
        return kRefused;
    }
    // All layouts count one screen pixel as one printer dot.
    if (QScreen *screen = QGuiApplication::primaryScreen();
        screen && !isSupportedScreenDpi(screen->logicalDotsPerInch())) {
        refuse(mainkeys::k("AnsiString_Start_96DPI"));
        return kRefused;
    }
    hideProgramRootFolder();

    QString home = parser.value(homeOption);
    if (home.isEmpty())
        home = qEnvironmentVariable("TAMRIX_HOME");
    MainWindowOptions options;
    options.startFolder = QCoreApplication::applicationDirPath();
    options.baseFolder = resolveBaseFolder(options.startFolder, home);

    MainWindow mainWindow(options);
    // Language files and manuals that came with the program.
    copyShippedFiles(options.startFolder, mainWindow.folders());
    // Help menu, shop and info window; the language file and Qt's own texts.
    HelpMenu *help = installHelpMenu(mainWindow);
    LanguageController *language = installLanguage(mainWindow);
    // The printer search thread, status poll, printer frame and group window.
    PrinterLinkUi *link = installPrinterLink(mainWindow);
    // The edit frame with its editors.
    installEditFrame(mainWindow);
    // Group export and import, old print texts, object pictures.
    installArchiveCommands(mainWindow);
    // The program update: its thread, state, question and installer.
    UpdateControl *update = installUpdate(mainWindow);
    // The preview window behind the preview button.
    installPreviewWindow(mainWindow);
    // The service frame, its dialogs and the operating modes.
    installServiceFrame(mainWindow, link, language);
    // Group and service reports, copies of windows.
    installReports(mainWindow, link, help);
    // Files of the command line and those later copies hand over.
    auto *opener = new DocumentOpener(mainWindow);
    opener->setArchiveImport([&mainWindow](const QString &path, bool ask) { runGroupImportOf(mainWindow, path, ask); });
    QObject::connect(&instance, &SingleInstance::filesReceived, opener, &DocumentOpener::open);
    QObject::connect(&mainWindow, &MainWindow::startupFinished, opener, &DocumentOpener::ready);
    opener->open(files);
    mainWindow.show();

    const QString screenshot = parser.value(screenshotOption);
    const bool quit = parser.isSet(quitOption);
    if (quit) {
        // Times for measurements, in milliseconds since the epoch.
        QObject::connect(&mainWindow, &MainWindow::becameVisible, [] {
            std::printf("visible-ms %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stdout);
        });
    }
    if (!screenshot.isEmpty() || quit) {
        QObject::connect(&mainWindow, &MainWindow::startupFinished, &mainWindow, [&, quit] {
            if (quit) {
                std::printf("startup-finished-ms %lld\n", static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
                std::fflush(stdout);
            }
            // Let the window paint once more before the picture is taken.
            QTimer::singleShot(50, &mainWindow, [&] {
                if (!screenshot.isEmpty())
                    mainWindow.grab().save(screenshot, "PNG");
                QApplication::exit(0);
            });
        });
    }
    const int code = app.exec();
    // The main window has closed: the installer the user agreed to starts now.
    update->finish();
    return code;
}
