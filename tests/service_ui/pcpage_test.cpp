// The PC page of the service frame: the language field with its check value,
// the access level applied again after a language file was loaded, and the
// library management behind "Verwalten".
#include "service_fixture.h"

#include "lang/languagefile.h"
#include "lang/languagekeys.h"
#include "lang/textregistry.h"
#include "lang/widgets/languagecontroller.h"
#include "service/widgets/operatingmodedialog.h"
#include "service/widgets/settingdialogs.h"
#include "testutil.h"
#include "widgets/filedialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace tamrix::service_ui {
namespace {

// The language files that come with the program, taken from the source tree.
const QString kShippedLanguages = QStringLiteral(TAMRIX_SOURCE_DIR "/data/lang/");

class PcPageTest : public ServiceUiTest {
protected:
    void SetUp() override
    {
        // The built-in texts are registered and reset before each test. TearDown resets them again
        // so a loaded language cannot carry over into later tests.
        ServiceUiTest::SetUp();
        lang::defineBuiltInTexts(TextRegistry::instance());
        TextRegistry::instance().resetToDefaults();
    }
    void TearDown() override
    {
        ServiceUiTest::TearDown();
        TextRegistry::instance().resetToDefaults();
    }
    // The heading line of the main window, which follows the loaded language.
    QString heading() const { return window->findChild<QLabel *>(QStringLiteral("Label_ObenElse"))->text(); }
    QString checkValueOf(const QString &path) const
    {
        // Computes the check value the same way the page does: read the file, split it into lines,
        // compute the value, format it as text.
        return lang::checkValueText(lang::languageCheckValue(lang::splitLanguageLines(testutil::readFile(path))));
    }
};

TEST_F(PcPageTest, LanguageFieldCheckValueAndLevelAfterLoading)
{
    const QString english = kShippedLanguages + QStringLiteral("English.lng");
    // The settings file, with CRLF line ends, names the English language file and also carries
    // other sections. Those sections must survive a rewrite.
    const QByteArray ini = "[Kommunikation]\r\n1\r\n1\r\n0\r\n\r\n[Form_Sprachen->PfadFileName]\r\n" + english.toLocal8Bit()
                           + "\r\n\r\n[FormServiceMainUnit50->Edit_Drava20_X2_Kommentar->Text]\r\nTor\r\n\r\n";
    // Creates the CONFIG folder, which must exist before the file can be written into it.
    QDir().mkpath(PrinterUiTest::base + QStringLiteral("/CONFIG"));
    testutil::writeFile(PrinterUiTest::base + QStringLiteral("/CONFIG/Tamrix.ini"), ini);
    startService();
    LanguageController *language = installLanguage(*window, service);
    ASSERT_EQ(service->language(), language);
    // Start-up step 0: the settings file, and the language file it names, silently.
    service->readSettings();
    EXPECT_TRUE(messages.empty());
    QLineEdit *name = frame().languageField();
    EXPECT_EQ(name->text(), QStringLiteral("English (EN)"));
    EXPECT_EQ(name->toolTip(), english);
    EXPECT_EQ(frame().languageCheckField()->text(), checkValueOf(english));
    EXPECT_TRUE(frame().languageCheckField()->isHidden()) << "shown in Entwicklungs Modus only";
    // The page's texts are those of the group "Service PC", member by member.
    EXPECT_EQ(frame().findChild<QGroupBox *>(QStringLiteral("GroupBox_Verwalten"))->title(), QStringLiteral("Manage"));
    EXPECT_EQ(button("SpeedButton_Kommunikation")->toolTip(), QStringLiteral("Set communication"));
    EXPECT_EQ(frame().libraryBox()->itemText(1), QStringLiteral("Graphics"));
    EXPECT_EQ(frame().findChild<QPushButton *>(QStringLiteral("BitBtn_Rapport"))->text(), QStringLiteral("Report"));

    service->openFrame();
    EXPECT_EQ(heading(), QStringLiteral("Settings and diagnosis"));
    // At level 30 the check field is shown.
    service->applyAccessLevel(30);
    EXPECT_FALSE(frame().languageCheckField()->isHidden());

    // Choosing another file relabels the heading line of the open frame and
    // keeps what the level gates.
    const QString french = kShippedLanguages + QStringLiteral("Francais.lng");
    // The file dialog hook hands back the French file. Loading it relabels the open frame, and the
    // level's gating stays.
    window->setFileDialog([&](const FileDialogRequest &) { return FileDialogAnswer{true, french}; });
    button("SpeedButton_Sprache")->click();
    EXPECT_EQ(heading(), QString::fromUtf8("Réglages et diagnostic"));
    EXPECT_EQ(name->text(), QString::fromUtf8("Français (FR)"));
    EXPECT_EQ(frame().languageCheckField()->text(), checkValueOf(french));
    EXPECT_FALSE(frame().languageCheckField()->isHidden());
    EXPECT_FALSE(frame().tabButton(ServiceFrame::ConsolePage)->isHidden());
    EXPECT_EQ(service->modeDialog()->modeBox()->itemText(4), QString::fromUtf8("Mode développement"));
    EXPECT_EQ(service->modeDialog()->modeBox()->currentIndex(), 4);
    // The settings file is rewritten with only the language path changed; every other byte is
    // kept.
    QByteArray expected = ini;
    expected.replace(english.toLocal8Bit(), french.toLocal8Bit());
    EXPECT_EQ(testutil::readFile(PrinterUiTest::base + QStringLiteral("/CONFIG/Tamrix.ini")), expected);

    // A damaged file is refused; its check value is shown all the same.
    QByteArray damaged = testutil::readFile(english);
    // One byte inserted into a copy of the English file gives it a different check value. The file
    // is refused, so the French name stays.
    damaged.insert(damaged.indexOf("[Form_Main"), "x");
    const QString damagedPath = tmp.filePath(QStringLiteral("Kaputt.lng"));
    testutil::writeFile(damagedPath, damaged);
    window->setFileDialog([&](const FileDialogRequest &) { return FileDialogAnswer{true, damagedPath}; });
    button("SpeedButton_Sprache")->click();
    EXPECT_EQ(frame().languageCheckField()->text(), checkValueOf(damagedPath));
    EXPECT_NE(checkValueOf(damagedPath), checkValueOf(english));
    EXPECT_EQ(name->text(), QString::fromUtf8("Français (FR)"));

    // Back to the user level: relabelled windows stay gated.
    service->applyAccessLevel(0);
    // Level 0 hides the check field and the console tab. Loading English afterwards keeps them
    // hidden.
    EXPECT_TRUE(frame().languageCheckField()->isHidden());
    EXPECT_TRUE(frame().tabButton(ServiceFrame::ConsolePage)->isHidden());
    window->setFileDialog([&](const FileDialogRequest &) { return FileDialogAnswer{true, english}; });
    button("SpeedButton_Sprache")->click();
    EXPECT_EQ(heading(), QStringLiteral("Settings and diagnosis"));
    EXPECT_TRUE(frame().languageCheckField()->isHidden());
    EXPECT_TRUE(frame().tabButton(ServiceFrame::ConsolePage)->isHidden());
    // At level 0 the time dialog's OK stays disabled.
    SettingDialog *time = service->settingDialog(static_cast<int>(service::SettingKind::Time));
    time->show();
    EXPECT_FALSE(time->okButton()->isEnabled());
    time->reject();
    service->closeFrame();
}

TEST_F(PcPageTest, LibraryButtonOpensTheManagementDialog)
{
    startService();
    std::vector<FileDialogRequest> requests;
    // Records each request and returns a default answer, so no file is chosen.
    window->setFileDialog([&](const FileDialogRequest &r) {
        requests.push_back(r);
        return FileDialogAnswer{};
    });
    service->openFrame();
    frame().setPage(ServiceFrame::PcPage);
    QToolButton *manage = button("SpeedButton_Verwalten");
    ASSERT_TRUE(manage->isEnabled());
    // Library entry 0 manages groups in the data folder. Entry 1 manages graphics in the bitmap
    // folder.
    frame().libraryBox()->setCurrentIndex(0);
    manage->click();
    frame().libraryBox()->setCurrentIndex(1);
    manage->click();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].title, QStringLiteral("Verwalten Gruppen"));
    EXPECT_TRUE(requests[0].manage);
    EXPECT_EQ(requests[0].places.value(0).folder, window->folder(Folder::Data));
    EXPECT_EQ(requests[0].shownTypes, (QStringList{QStringLiteral("tmg"), QStringLiteral("tmx")}));
    EXPECT_EQ(requests[1].title, QStringLiteral("Verwalten Grafiken"));
    EXPECT_TRUE(requests[1].manage);
    EXPECT_EQ(requests[1].places.value(0).folder, window->folder(Folder::Bmp));
    EXPECT_TRUE(requests[1].shownTypes.contains(QStringLiteral("bmp")));
    service->closeFrame();
}

TEST(LibraryManagement, DialogOffersOnlyClosingAndChoosesNothing)
{
    QTemporaryDir dir;
    testutil::writeFile(dir.filePath(QStringLiteral("Eier.tmg")), "x");
    FileDialogRequest request;
    request.title = QStringLiteral("Verwalten Gruppen");
    request.manage = true;
    request.places = {{QStringLiteral("Tamrix"), dir.path()}};
    request.shownTypes = {QStringLiteral("tmg")};
    bool looked = false;
    // Runs inside FileDialog::execute's modal loop and checks the dialog: Open is hidden and
    // Cancel is shown.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto *box = dialog->findChild<QDialogButtonBox *>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->button(QDialogButtonBox::Open)->isHidden());
        EXPECT_FALSE(box->button(QDialogButtonBox::Cancel)->isHidden());
        looked = true;
        dialog->selectFile(QStringLiteral("Eier.tmg"));
        // Even when a file is selected and the dialog is accepted, the answer is not ok and
        // carries no path.
        static_cast<QDialog *>(dialog)->accept(); // even so, nothing is chosen
    });
    const FileDialogAnswer answer = FileDialog::execute(request);
    EXPECT_TRUE(looked);
    EXPECT_FALSE(answer.ok);
    EXPECT_TRUE(answer.path.isEmpty());
}

} // namespace
} // namespace tamrix::service_ui
