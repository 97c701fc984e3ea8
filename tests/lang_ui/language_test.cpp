// Choosing a language in the application: every window relabelled at once,
// Qt's own texts following, the path kept in Tamrix.ini.
#include "../app_ui/mainwindow_fixture.h"

#include "app/widgets/helpmenu.h"
#include "archive/widgets/archivecommands.h"
#include "edit/editlogic.h"
#include "edit/widgets/editframe.h"
#include "edit/widgets/editinstall.h"
#include "widgets/printelement.h"
#include "edit/widgets/fontdialog.h"
#include "edit/widgets/paintwindow.h"
#include "lang/languagekeys.h"
#include "lang/textregistry.h"
#include "lang/widgets/languagecontroller.h"
#include "link/printercommands.h"
#include "link/seriallink.h"
#include "link/widgets/printerframe.h"
#include "link/widgets/printerlinkui.h"
#include "link/widgets/readgroupwindow.h"
#include "preview/widgets/previewinstall.h"
#include "report/widgets/reportdialog.h"
#include "report/widgets/reportprinting.h"
#include "service/widgets/communicationdialog.h"
#include "service/widgets/controllerdialog.h"
#include "service/widgets/operatingmodedialog.h"
#include "service/widgets/printqualitydialog.h"
#include "service/widgets/serviceui.h"
#include "service/widgets/settingdialogs.h"
#include "update/widgets/updatecontrol.h"
#include "widgets/filedialog.h"
#include "testutil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QSet>
#include <QTimer>
#include <QToolButton>

namespace tamrix::testing_ui {
namespace {

// Adjacent string literals join at compile time; the trailing slash lets a file name be appended
// directly, as in kShipped + "English.lng".
const QString kShipped = QStringLiteral(TAMRIX_SOURCE_DIR "/data/lang/");

// Builds on the main-window fixture and adds the language controller and the serial objects that
// startEverything needs.
class LanguageTest : public MainWindowTest {
protected:
    // TextRegistry is one instance shared by every test, so each test first defines the built-in
    // texts and resets them to their defaults; without this, a language loaded in one test would
    // still be in force in the next.
    void SetUp() override
    {
        MainWindowTest::SetUp();
        lang::defineBuiltInTexts(TextRegistry::instance());
        TextRegistry::instance().resetToDefaults();
    }
    // The controller pointer is dropped before the base teardown closes the window, so nothing
    // here holds it afterwards. The registry is reset again afterwards so that texts loaded by
    // this test do not reach the next one.
    void TearDown() override
    {
        controller = nullptr;
        MainWindowTest::TearDown();
        TextRegistry::instance().resetToDefaults();
    }
    // Replaces the real file dialog with a lambda that records each request in `requests` and
    // answers with `dialogAnswer`. A test therefore sets `dialogAnswer` before triggering the menu
    // and inspects `requests` afterwards.
    LanguageController *startWithLanguage()
    {
        start();
        controller = installLanguage(*window);
        controller->setFileDialog([this](const FileDialogRequest &r) {
            requests.push_back(r);
            return dialogAnswer;
        });
        return controller;
    }
    // The main window with every area of the program, as the program installs
    // them, and the dialogs that are otherwise made when first opened.
    void startEverything()
    {
        start();
        installEditFrame(*window);
        // The catalogue factory returns an empty port list, so the link finds no port to open.
        serial = std::make_unique<link::SerialLink>(
            [] { return link::PortCatalogue(QList<link::PortEntry>{}); });
        // The commands are built on `*serial`. Both are kept in fixture members, not locals, so
        // they live until the fixture's teardown.
        commands = std::make_unique<link::PrinterCommands>(*serial);
        PrinterLinkUi *link = installPrinterLink(*window, commands.get());
        installServiceFrame(*window, link);
        // Not stored. The object is made only for the window parts and texts it adds to the main
        // window.
        new UpdateControl(*window, UpdateServer{QStringLiteral("ftp://127.0.0.1:1/Tamrix"), {}, {}, {}},
                          tmp.filePath(QStringLiteral("UPDATE")));
        new FontDialog; // a child of the main window
        HelpMenu *help = installHelpMenu(*window);
        // Making the info window now brings its texts and widgets into being without the user
        // opening it.
        help->infoWindow();
        installArchiveCommands(*window);
        installPreviewWindow(*window);
        installReports(*window, link, help);
        // Both are given the main window as parent, so `findChildren` on the window reaches them.
        new PaintWindow(window.get());
        new ReportDialog(window.get());
    }
    // Every visible label, button and group box below `root` shows its text
    // whole (none is narrower than its text); outside German none keeps the
    // text it had in German (`german` remembers those, by widget).
    void expectTextsWhole(QWidget *root, const QString &where, bool isGerman, QHash<const QWidget *, QString> &german)
    {
        // Words that are the same in every language.
        static const QStringList sameEverywhere{
            QStringLiteral("OK"), QStringLiteral("RS232 + USB"), QStringLiteral("Bluetooth"),
            QStringLiteral("LAN + WAN"), QStringLiteral("Horizontal"), QStringLiteral("ABCDEFG abcdefg 0123456789"),
            QStringLiteral("Internet"), QStringLiteral("Shop"), QStringLiteral("Info"), QStringLiteral("Zoom"),
            QStringLiteral("Tamrix"), QStringLiteral("Service"), QStringLiteral("Dots"), QStringLiteral("PC"),
            QStringLiteral("Drava++"), QStringLiteral("Format:"), QStringLiteral("Proportional"),
            QStringLiteral("Horizontal:"), QStringLiteral("Rapport"), QStringLiteral("dd.mm.yy")};
        // Hidden widgets and empty texts are skipped. `at` names the place, the object and the
        // text for failure output. In the German pass each widget's text is recorded. In the other
        // passes, a text is compared only if it has three ASCII letters in a row and is not in
        // `sameEverywhere`. For example, "12 mm" is never compared, while "Drucker" must differ
        // from the German text recorded for that widget.
        auto check = [&](QWidget *w, const QString &text, int needed) {
            if (!w->isVisible() || text.isEmpty())
                return;
            const std::string at = where.toStdString() + " " + w->objectName().toStdString() + " \"" + text.toStdString() + '"';
            EXPECT_GE(w->width(), needed) << at;
            if (isGerman)
                german.insert(w, text);
            else if (text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))) && !sameEverywhere.contains(text))
                EXPECT_NE(text, german.value(w)) << at << " stays German";
        };
        // A word-wrapped label may break its text over several lines and a pixmap label shows a
        // picture, so neither one's width is compared with a single-line text width.
        for (QLabel *label : root->findChildren<QLabel *>()) {
            if (!label->wordWrap() && label->pixmap().isNull())
                check(label, label->text(), label->sizeHint().width());
        }
        // Ordinary buttons must be at least as wide as their size hint. A tool button only has to
        // hold the pixel advance of its text.
        for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
            // Tool buttons are small squares by design; their text must fit inside.
            const bool tool = qobject_cast<QToolButton *>(button);
            check(button, button->text(),
                  tool ? button->fontMetrics().horizontalAdvance(button->text()) : button->sizeHint().width());
        }
        // A group box's frame must be at least as wide as its title.
        for (QGroupBox *group : root->findChildren<QGroupBox *>())
            check(group, group->title(), group->fontMetrics().horizontalAdvance(group->title()));
    }

    // Set only by startWithLanguage; the other tests leave it null.
    LanguageController *controller = nullptr;
    // The fixture's TearDown closes the window before the link it uses.
    std::unique_ptr<link::SerialLink> serial;
    // Declared after `serial`, so it is destroyed first; members are destroyed in reverse order.
    std::unique_ptr<link::PrinterCommands> commands;
};

TEST_F(LanguageTest, ChoosingAFileRelabelsEveryWindowAndKeepsThePath)
{
    startWithLanguage();
    // The settings file uses CRLF lines: a bracketed key line, then its values, then a blank line.
    // The path section sits between two unrelated sections, so the rewrite can be checked for
    // leaving its neighbours alone.
    const QByteArray ini = "[FormServiceMainUnit50->Edit_Drava20_X2_Kommentar->Text]\r\nTor 1\r\n\r\n"
                           "[Form_Sprachen->PfadFileName]\r\nC:\\Tamrix\\LANGUAGE\\Deutsch.lng\r\n\r\n"
                           "[Kommunikation]\r\n1\r\n0\r\n0\r\n\r\n";
    testutil::writeFile(configFile("Tamrix.ini"), ini);
    QToolButton *open = window->button(QStringLiteral("SpeedButton_LadenGruppe"));
    // Before any file is chosen, the button shows the registry's default text.
    EXPECT_EQ(open->text(), QStringLiteral("Öffnen"));

    // The answer is set before the menu is triggered, because the dialog lambda returns it at
    // once.
    dialogAnswer = {true, kShipped + QStringLiteral("English.lng")};
    window->action(QStringLiteral("PopupMenu_Service_Sprache"))->trigger();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Sprache einstellen"));
    EXPECT_EQ(requests[0].shownTypes, QStringList{QStringLiteral("lng")});
    EXPECT_EQ(requests[0].startFolder, window->folder(Folder::Language));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, MsgIcon::Information);
    // The four header values are the only unrecognised key lines.
    EXPECT_EQ(messages[0].caption, QStringLiteral("Tamrix - Verlano AG [355-4=351]"));
    // One load relabels both a tool button and a menu action.
    EXPECT_EQ(open->text(), QStringLiteral("Open"));
    EXPECT_EQ(window->action(QStringLiteral("PopupMenu_Hilfe_Info"))->text(), QStringLiteral("About"));

    // Only the kept path may change. For example, the section `[Kommunikation]` with its values 1,
    // 0, 0 must come back byte for byte, CRLFs included.
    QByteArray expected = ini;
    expected.replace("C:\\Tamrix\\LANGUAGE\\Deutsch.lng", (kShipped + QStringLiteral("English.lng")).toLatin1());
    EXPECT_EQ(testutil::readFile(configFile("Tamrix.ini")), expected) << "the other lines stay byte-equal";

    // The next dialog starts where the file in use is.
    window->action(QStringLiteral("PopupMenu_Service_Sprache"))->trigger();
    // The start folder is the chosen file's folder without the trailing slash, which is kShipped
    // with its final "/" removed.
    EXPECT_EQ(requests.back().startFolder, QFileInfo(kShipped + QStringLiteral("English.lng")).absolutePath());
}

TEST_F(LanguageTest, QtTextsFollowTheLanguage)
{
    startWithLanguage();
    // This is the lookup Qt itself uses for its standard Cancel button, so it shows which Qt
    // translation is installed.
    auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    EXPECT_EQ(cancel(), QStringLiteral("Abbrechen"));
    // The order French, English, German also checks that switching back drops the previous
    // language's Qt texts.
    ASSERT_EQ(controller->loadAndReport(kShipped + QStringLiteral("Francais.lng")), lang::kLoaded);
    EXPECT_EQ(cancel(), QStringLiteral("Annuler"));
    ASSERT_EQ(controller->loadAndReport(kShipped + QStringLiteral("English.lng")), lang::kLoaded);
    EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
    ASSERT_EQ(controller->loadAndReport(kShipped + QStringLiteral("Deutsch.lng")), lang::kLoaded);
    EXPECT_EQ(cancel(), QStringLiteral("Abbrechen"));
}

TEST_F(LanguageTest, OutcomeMessages)
{
    startWithLanguage();
    const QString dir = tmp.path() + QStringLiteral("/");
    // Every test file is derived from the shipped English file, so each one differs from a
    // loadable file in exactly one respect.
    QByteArray good = testutil::readFile(kShipped + QStringLiteral("English.lng"));
    QByteArray withUnknown = good;
    // The two unknown key lines are inserted just after the CRLF that precedes the first bracketed
    // key. The file is then sealed, so only the unknown keys distinguish it.
    withUnknown.insert(withUnknown.indexOf("\r\n[") + 2, "[Nothing]\r\n[Nothing->Caption]\r\n");
    ASSERT_TRUE(lang::sealLanguageBytes(withUnknown, nullptr));
    // The counters of the same bytes give the expected count of examined lines in the caption.
    const lang::LanguageCounters n = lang::examineLanguageBytes(withUnknown).counters;
    QByteArray changed = good;
    // Replaces every "Open" and does not reseal, so the content no longer matches its seal and the
    // load reports a wrong check value.
    changed.replace("Open", "Opened");
    QByteArray notTamrix = good;
    // Only the line that reads exactly "Tamrix" is changed, which makes the file incompatible.
    notTamrix.replace("\r\nTamrix\r\n", "\r\nTamrax\r\n");
    testutil::writeFile(dir + QStringLiteral("unknown.lng"), withUnknown);
    testutil::writeFile(dir + QStringLiteral("changed.lng"), changed);
    testutil::writeFile(dir + QStringLiteral("other.lng"), notTamrix);
    // A two-line file reaches none of the named outcomes and is reported as an unknown error.
    testutil::writeFile(dir + QStringLiteral("short.lng"), "a\r\nb\r\n");
    // Adding kMaxLanguageFileSize bytes to a valid file guarantees it is over the cap whatever the
    // size of the shipped file. The expected message therefore uses the real size read back
    // afterwards.
    testutil::writeFile(dir + QStringLiteral("large.lng"), good + QByteArray(lang::kMaxLanguageFileSize, '/'));
    const qint64 largeSize = QFileInfo(dir + QStringLiteral("large.lng")).size();
    const struct {
        const char *file;
        int result;
        MsgIcon icon;
        QString text;
    } cases[] = {
        {"missing.lng", lang::kFileMissing, MsgIcon::Error,
         QStringLiteral("Sprache wurde nicht geladen.\n\nFile kann nicht geöffnet werden.")},
        {"other.lng", lang::kNotCompatible, MsgIcon::Error,
         QStringLiteral("Sprache wurde nicht geladen.\n\nFile ist nicht kompatibel mit Tamrix50.")},
        {"changed.lng", lang::kCheckValueWrong, MsgIcon::Error,
         QStringLiteral("Sprache wurde nicht geladen.\n\nFile ist fehlerhaft.")},
        {"short.lng", lang::kOtherFailure, MsgIcon::Error,
         QStringLiteral("Sprache wurde nicht geladen.\n\nFehler nicht bekannt.")},
        // The size cap is named, not an unknown error.
        {"large.lng", lang::kOtherFailure, MsgIcon::Error,
         QStringLiteral("Sprache wurde nicht geladen.\n\nDas File ist zu gross: %1 Bytes, erlaubt sind höchstens 1048576 Bytes.")
             .arg(largeSize)},
    };
    // Messages are cleared before each case, so every failed load must produce exactly one error
    // message of its own.
    for (const auto &c : cases) {
        messages.clear();
        EXPECT_EQ(controller->loadAndReport(dir + QLatin1String(c.file)), c.result) << c.file;
        ASSERT_EQ(messages.size(), 1u) << c.file;
        EXPECT_EQ(messages[0].icon, c.icon) << c.file;
        EXPECT_EQ(messages[0].text, c.text) << c.file;
    }
    // None of the rejected loads may create the settings file.
    EXPECT_FALSE(QFileInfo::exists(configFile("Tamrix.ini"))) << "a rejected file is not kept";

    messages.clear();
    ASSERT_EQ(controller->loadAndReport(dir + QStringLiteral("unknown.lng")), lang::kLoaded);
    ASSERT_EQ(messages.size(), 1u);
    // Every table key is loaded and none is missing; the two inserted lines are the unknown keys.
    EXPECT_EQ(messages[0].text, QStringLiteral("Language loaded.\n\n%1 texts loaded, 0 missing (they stay as they were), 2 keys unknown.")
                                    .arg(lang::languageKeys().size()));
    // The six subtracted lines are the four unrecognised header lines plus the two inserted
    // unknown keys.
    EXPECT_EQ(messages[0].caption, QStringLiteral("Tamrix - Verlano AG [%1-6=%2]").arg(n.examined).arg(n.examined - 6));

    // A file that names few keys says how many texts it leaves as they were.
    QByteArray few = good.left(good.indexOf("\r\n[") + 2) + "[Form_Main->SpeedButton_Hilfe->Caption]\r\nHelp!\r\n// end\r\n";
    ASSERT_TRUE(lang::sealLanguageBytes(few, nullptr));
    testutil::writeFile(dir + QStringLiteral("few.lng"), few);
    messages.clear();
    ASSERT_EQ(controller->loadAndReport(dir + QStringLiteral("few.lng")), lang::kLoaded);
    ASSERT_EQ(messages.size(), 1u);
    // Texts the file does not name stay unchanged and are counted as missing: every table key but
    // the one given.
    EXPECT_EQ(messages[0].text, QStringLiteral("Language loaded.\n\n1 texts loaded, %1 missing (they stay as they were), 0 keys unknown.")
                                    .arg(lang::languageKeys().size() - 1));
}

TEST_F(LanguageTest, StartUpLoadsTheKeptFileSilently)
{
    // The window is built by hand here instead of with start(), so the settings file can be in
    // place before start-up reads it.
    QDir().mkpath(base + QStringLiteral("/CONFIG"));
    testutil::writeFile(configFile("Tamrix.ini"),
                        "[Form_Sprachen->PfadFileName]\r\n" + (kShipped + QStringLiteral("Francais.lng")).toUtf8() + "\r\n\r\n");
    MainWindowOptions o;
    o.startFolder = base + QStringLiteral("/BIN");
    o.baseFolder = base;
    // Timers are kept off so that only runStartup does the work.
    o.startTimers = false;
    window = std::make_unique<MainWindow>(o);
    installLanguage(*window);
    window->runStartup();
    // A load at start-up shows no message at all, yet the French texts are in force.
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(window->button(QStringLiteral("SpeedButton_LadenGruppe"))->text(), QStringLiteral("Ouvrir"));
}

// The program's file dialog takes its labels and buttons from the language
// file's [Form_FileDialog] group.
TEST_F(LanguageTest, FileDialogTakesTheTextsOfTheLanguageFile)
{
    // Loads straight into the registry, with no controller and no message.
    lang::LanguageLoader loader;
    ASSERT_EQ(loader.load(kShipped + QStringLiteral("Francais.lng"), TextRegistry::instance()), lang::kLoaded);
    FileDialogRequest request;
    request.title = QStringLiteral("Enregistrer le groupe");
    request.save = true;
    request.places = {{QStringLiteral("Tamrix"), tmp.path()}};
    request.shownTypes = {QStringLiteral("tmg")};
    QStringList labels;
    // A zero-delay timer fires only once control returns to an event loop, which here is the modal
    // loop of the dialog that execute opens. The lambda reads the five labels and rejects the
    // dialog so that execute returns. If no QFileDialog is the active modal widget, `labels` stays
    // empty and the comparison below fails.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        for (QFileDialog::DialogLabel l : {QFileDialog::LookIn, QFileDialog::FileName, QFileDialog::FileType,
                                           QFileDialog::Accept, QFileDialog::Reject})
            labels << dialog->labelText(l);
        dialog->reject();
    });
    FileDialog::execute(request);
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Enregistrer dans :"), QStringLiteral("Nom du fichier :"),
                                   QStringLiteral("Type de fichier :"), QStringLiteral("Enregistrer"),
                                   QStringLiteral("Annuler")}));
}

// A replaced text is data: a placeholder in it is never filled.
TEST_F(LanguageTest, PlaceholdersInReplacedTextsStayText)
{
    start();
    link::SerialLink serial([] { return link::PortCatalogue(QList<link::PortEntry>{}); });
    link::PrinterCommands commands(serial);
    PrinterLinkUi *ui = installPrinterLink(*window, &commands);
    // Every field of the printer frame is given the value "0" before the text is replaced.
    for (QLineEdit *e : ui->frame()->findChildren<QLineEdit *>())
        e->setText(QStringLiteral("0"));
    // The replacement text contains both a Qt placeholder and a printf-style one.
    TextRegistry::instance().setText(QStringLiteral("Form_Main->Frame_Drucker->Output_Gesamtlaenge"), QStringLiteral("Total %1 %s"));
    auto *group = ui->frame()->findChild<QGroupBox *>(QStringLiteral("GroupBox_Parameter"));
    ASSERT_NE(group, nullptr);
    // The title must show the replacement text character for character, followed by a space, so
    // neither placeholder has been filled.
    EXPECT_TRUE(group->title().startsWith(QStringLiteral("X (Total %1 %s "))) << qPrintable(group->title());
    // The window is destroyed before the local serial link and commands, which are destroyed only
    // when the test body ends.
    window.reset(); // before the link it uses
}

// The windows define their texts themselves; they must agree with the
// table the language files and the template are made from.
TEST_F(LanguageTest, WindowsUseTheGermanTextsOfTheKeyTable)
{
    startEverything();
    TextRegistry &reg = TextRegistry::instance();
    // Every text of a window is in the table, so that a language file can
    // replace it, except names, numbers and units, message titles (the boxes
    // carry the program's caption), the start-up checks shown before any
    // language file is read, and the console's texts, which are in English
    // and German already.
    QSet<QString> inTable;
    // A group key's member keys count as part of the table as well.
    for (const lang::LanguageKey &k : lang::languageKeys()) {
        inTable.insert(k.key);
        for (const QString &m : k.members)
            inTable.insert(m);
    }
    // Only whole keys are matched, because of the ^( … )$ anchors. For example,
    // "Form_Paint->Caption" is left out, but "Form_Paint->Caption2" is not.
    const QRegularExpression leftOut(QStringLiteral(
        "^(Application->Title|Form_DruckerUploadGruppe->BitBtn_OK->Caption|.*_Title"
        "|.*AnsiString_FileDialog_OrtTamrix(20|50)?|Form_Main->AnsiString_Start_.*"
        "|Form_Main->Label_(Gruppenname|LinksOben|XCOM)->Caption|.*_Zeiteinheit"
        "|Form_Main->Frame_Drucker->Output_GruppeFortschritt|Form_Paint->Caption"
        "|Form_Main->Frame_Service->(AnsiString_CLI.*|SpeedButton_SendCmdCLI->Caption)"
        "|Form_Vorschau->(ComboBox_DPI->Items\\d|KoordinatenEinheitC?M+->Caption|RasterSize\\d+mm->Caption"
        "|SpeedButton_Size100->Hint))$"));
    // Every key that a window registered must be in the table or among the exceptions.
    for (const QString &key : reg.keys())
        EXPECT_TRUE(inTable.contains(key) || leftOut.match(key).hasMatch()) << "not in the table: " << qPrintable(key);
    for (const lang::LanguageKey &k : lang::languageKeys()) {
        if (k.form == lang::ValueForm::Group) {
            // A group must list the same members in the same order as the table.
            const QStringList members = reg.groupMembers(k.key);
            EXPECT_EQ(members, k.members) << qPrintable(k.key);
            // Bounded by both sizes so that a length mismatch is reported by the list comparison
            // above, not by an index out of range.
            for (qsizetype i = 0; i < members.size() && i < k.german.size(); ++i)
                EXPECT_EQ(reg.defaultText(members[i]), k.german[i]) << qPrintable(members[i]);
        } else if (k.form != lang::ValueForm::Ignored) {
            // Single-text keys are compared through registryText, which turns the table's German
            // entry into the form the registry holds.
            EXPECT_EQ(reg.defaultText(k.key), lang::registryText(k, k.german)) << qPrintable(k.key);
        }
    }
}

// The windows bind their texts by key and take the German texts from the
// registry: a key missing from the table (a misspelt one, or a new text not
// added to it) would leave its control empty, and binding it warns.
QStringList unknownKeyWarnings;
// A Qt message handler is a plain function pointer with no captures, so the collected warnings and
// the earlier handler live at namespace scope.
QtMessageHandler previousHandler = nullptr;

// Warnings about keys without a German text are collected. Any other message goes to the earlier
// handler, or is dropped if there is none.
void collectUnknownKeyWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.startsWith(QStringLiteral("Text key without a German text")))
        unknownKeyWarnings << message;
    else if (previousHandler)
        previousHandler(type, context, message);
}

TEST_F(LanguageTest, WindowsBindOnlyKeysTheRegistryHasATextFor)
{
    unknownKeyWarnings.clear();
    // The handler is installed only while the windows are built and is restored straight after, so
    // later output is handled as before.
    previousHandler = qInstallMessageHandler(collectUnknownKeyWarnings);
    startEverything();
    qInstallMessageHandler(previousHandler);
    EXPECT_TRUE(unknownKeyWarnings.isEmpty()) << qPrintable(unknownKeyWarnings.join(QLatin1Char('\n')));
}

// Every dialog of the program in each language: shown at its final size, no
// label, check box, button or frame narrower than its text, and no German
// word left in English or French.
TEST_F(LanguageTest, DialogsShowTheirTextsWholeInEveryLanguage)
{
    startEverything();
    QList<QDialog *> dialogs;
    // Dialogs without an object name are skipped, since the name labels failures and screenshots.
    for (QDialog *dialog : window->findChildren<QDialog *>())
        if (!dialog->objectName().isEmpty())
            dialogs << dialog;
    QHash<const QWidget *, QString> german;
    const QString shots = testutil::screenshotDir();
    // German comes first: its pass fills `german`, which the English and French passes compare
    // against.
    for (const char *file : {"Deutsch.lng", "English.lng", "Francais.lng"}) {
        SCOPED_TRACE(file);
        const bool isGerman = QLatin1String(file) == QLatin1String("Deutsch.lng");
        lang::LanguageLoader loader;
        ASSERT_EQ(loader.load(kShipped + QLatin1String(file), TextRegistry::instance()), lang::kLoaded);
        for (QDialog *dialog : dialogs) {
            ASSERT_TRUE(dialog);
            dialog->show();
            // The size is taken at show() and again after pending events have run. A dialog that a
            // deferred layout grows or shrinks fails here.
            const QSize shown = dialog->size();
            QCoreApplication::processEvents();
            EXPECT_EQ(dialog->size(), shown) << qPrintable(dialog->objectName()) << " is shown at its final size";
            expectTextsWhole(dialog, dialog->objectName(), isGerman, german);
            // Screenshots are saved only when a screenshot folder is configured. The file is named
            // after the dialog and the first two letters of the language file, such as "De", "En"
            // or "Fr".
            if (!shots.isEmpty())
                dialog->grab().save(QStringLiteral("%1/%2-%3.png")
                                        .arg(shots, dialog->objectName(), QLatin1String(file).left(2)));
            dialog->hide();
        }
    }
}

// The work frames as the operator meets them, in each language: the group
// view with both overlays, every page of the edit frame with each editor,
// the printer and service frames; texts whole and none left German.
TEST_F(LanguageTest, WorkFramesShowTheirTextsWholeInEveryLanguage)
{
    startEverything();
    window->show();
    PrintFrame *first = window->printFrame(1);
    PrintText &text = first->text();
    // The first print frame gets a text, a date and a 40×20 black picture, so that the editor
    // pages and the overlays have content to show.
    edit::insertObjectAt(text, kKindText, 10, 5, QStringLiteral("ABC"));
    edit::insertObjectAt(text, kKindDate, 120, 5, QString());
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::black);
    text.insertObject(kKindGraphic, 300, 10)->setPicture(picture);
    // Every date object is given change mode 1.
    for (int i = 0; i < text.objectCount(); ++i)
        if (text.object(i)->isDate())
            text.object(i)->changeMode = 1;
    // Pushes the objects added to the text into the frame.
    first->syncFromText();
    window->setCurrentPrintFrame(1);
    auto *edit = dynamic_cast<EditFrame *>(window->workFrame(WorkFrameKind::Edit));
    ASSERT_TRUE(edit);

    QHash<const QWidget *, QString> german;
    const QString shots = testutil::screenshotDir();
    auto look = [&](QWidget *root, const QString &where, bool isGerman, const char *file) {
        QCoreApplication::processEvents();
        expectTextsWhole(root, where, isGerman, german);
        if (!shots.isEmpty())
            root->grab().save(QStringLiteral("%1/%2-%3.png").arg(shots, where, QLatin1String(file).left(2)));
    };
    for (const char *file : {"Deutsch.lng", "English.lng", "Francais.lng"}) {
        SCOPED_TRACE(file);
        const bool isGerman = QLatin1String(file) == QLatin1String("Deutsch.lng");
        lang::LanguageLoader loader;
        ASSERT_EQ(loader.load(kShipped + QLatin1String(file), TextRegistry::instance()), lang::kLoaded);
        // Each overlay is switched on, checked and switched off again. mid(16) drops
        // "SpeedButton_Show" (16 characters), which gives "group-ParameterX" and "group-Datum".
        for (const char *view : {"SpeedButton_ShowParameterX", "SpeedButton_ShowDatum"}) {
            window->button(QLatin1String(view))->click();
            look(window.get(), QStringLiteral("group-") + QLatin1String(view).mid(16), isGerman, file);
            window->button(QLatin1String(view))->click();
        }

        bool previewShown = false;
        // The preview is modal, so this timer fires inside the preview's own loop. It opens both
        // panels, checks the texts and closes the preview. If no modal widget appears,
        // `previewShown` stays false.
        QTimer::singleShot(0, [&] {
            if (QWidget *preview = QApplication::activeModalWidget()) {
                for (const char *panel : {"SpeedButton_ShowParameter", "SpeedButton_ShowDatum"})
                    if (auto *button = preview->findChild<QToolButton *>(QLatin1String(panel)))
                        button->click();
                look(preview, QStringLiteral("preview"), isGerman, file);
                previewShown = true;
                preview->close();
            }
        });
        window->button(QStringLiteral("SpeedButton_ShowVorschau"))->click();
        EXPECT_TRUE(previewShown);

        window->openWorkFrame(WorkFrameKind::Edit);
        edit->beginEdit(first);
        ASSERT_TRUE(edit->isEditing());
        // Every page of the editor is visited while the first frame is being edited.
        for (int page = 0; page < edit::kPageCount; ++page) {
            edit->setPage(page);
            look(window.get(), QStringLiteral("edit-page%1").arg(page), isGerman, file);
        }
        edit->setPage(edit::kPageEdit);
        PrintText &work = edit->workingFrame()->text();
        for (int i = 0; i < work.objectCount(); ++i) {
            // Clicking each object's element two pixels inside its corner selects it and brings up
            // its editor.
            QTest::mouseClick(edit->elementOf(work.object(i)), Qt::LeftButton, {}, QPoint(2, 2));
            look(window.get(), QStringLiteral("edit-object%1").arg(i), isGerman, file);
        }
        // Editing is cancelled so that the next language starts outside edit mode.
        edit->cancel();
        ASSERT_FALSE(edit->isEditing());

        // The printer and service frames are opened one at a time and closed again after their
        // check.
        for (const auto &[kind, name] : {std::pair{WorkFrameKind::Printer, "printer"}, std::pair{WorkFrameKind::Service, "service"}}) {
            window->openWorkFrame(kind);
            look(window.get(), QLatin1String(name), isGerman, file);
            window->closeWorkFrame(kind);
        }
    }
}

// Longer words of other languages are not cut: the printer frame's
// parameter labels end before their fields, and its group window takes the
// main window's heading.
TEST_F(LanguageTest, PrinterFrameLabelsFitInEveryLanguage)
{
    // Builds only the printer frame, on a link with no ports.
    start();
    link::SerialLink serial([] { return link::PortCatalogue(QList<link::PortEntry>{}); });
    link::PrinterCommands commands(serial);
    PrinterLinkUi *printer = installPrinterLink(*window, &commands);
    const struct {
        const char *file;
        const char *printerCaption;
    } languages[] = {{"Deutsch.lng", "Drucker"}, {"English.lng", "Printer"}, {"Francais.lng", "Imprimante"}};
    for (const auto &l : languages) {
        SCOPED_TRACE(l.file);
        lang::LanguageLoader loader;
        ASSERT_EQ(loader.load(kShipped + QLatin1String(l.file), TextRegistry::instance()), lang::kLoaded);
        QGroupBox *group = printer->frame()->parameterGroup();
        for (const char *name : {"Vorlauf", "DrucktextLaenge", "Abstand", "Anzahl", "Nachlauf"}) {
            auto *label = group->findChild<QLabel *>(QStringLiteral("Label_") + QLatin1String(name));
            auto *edit = group->findChild<QLineEdit *>(QStringLiteral("Edit_") + QLatin1String(name));
            auto *unit = group->findChild<QLabel *>(QStringLiteral("Label_%1Einheit").arg(QLatin1String(name)));
            ASSERT_TRUE(label && edit && unit) << name;
            // The label's right edge, its x plus its text advance, may not pass the start of its
            // field. For example, a label at x=4 with 60 pixels of text ends at 64, so the field
            // must start at 64 or later.
            EXPECT_LE(label->x() + label->fontMetrics().horizontalAdvance(label->text()), edit->x()) << name;
            // The unit label must end inside the group box.
            EXPECT_LE(unit->x() + unit->fontMetrics().horizontalAdvance(unit->text()), group->width()) << name;
        }
        bool found = false;
        // Passes if any label in the group window shows the language's word for printer.
        for (QLabel *label : printer->groupWindow()->findChildren<QLabel *>())
            found = found || label->text() == QString::fromUtf8(l.printerCaption);
        EXPECT_TRUE(found) << "the group window's heading";
    }
    // The window is destroyed before the local link and commands.
    window.reset(); // before the link it uses
}

} // namespace
} // namespace tamrix::testing_ui
