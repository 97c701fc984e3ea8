/*
 * Connects the language loader to the main window: the controller loads a file silently at
 * start-up from the path in the settings file, or after the file dialog with a message box
 * reporting the outcome, and writes a chosen path back to the settings file. Two signals tell
 * listeners of each examined and each loaded file. QtTranslations follows textsChanged and swaps
 * the qtbase translator to match the language in force.
 */
#include "lang/widgets/languagecontroller.h"

#include "app/widgets/maintexts.h"
#include "app/widgets/mainwindow.h"
#include "widgets/messages.h"
#include "lang/languagechoice.h"
#include "lang/languagekeys.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "base/settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace tamrix {
namespace {

const QString kService = QStringLiteral("Form_Main->Frame_Service->");

QString serviceText(const char *rest)
{
    return tx(kService + QLatin1String(rest));
}

} // namespace

LanguageController::LanguageController(MainWindow &main)
    : QObject(&main)
    , m_main(main)
{
    setObjectName(QStringLiteral("Form_Sprachen"));
}

LanguageController::~LanguageController() = default;

QString LanguageController::settingsPath() const
{
    return QDir(m_main.folder(Folder::Config)).filePath(QString::fromLatin1(kSettingsFileName));
}

int LanguageController::loadAtStartup()
{
    Settings settings;
    readSettingsFile(settingsPath(), settings);
    // An empty or blank path leaves the built-in texts in force, and neither signal is emitted.
    if (settings.languageFile.trimmed().isEmpty())
        return 0;
    const int result = m_loader.load(settings.languageFile, TextRegistry::instance());
    emit languageExamined();
    // languageExamined is emitted whatever the result, languageLoaded only on success; the path is
    // not written back here, because it came from the settings file.
    if (result == lang::kLoaded)
        emit languageLoaded(settings.languageFile);
    return result;
}

FileDialogRequest LanguageController::chooseRequest() const
{
    FileDialogRequest r;
    r.title = serviceText("OpenDialog_Sprache->Title");
    r.defaultExtension = QStringLiteral("lng");
    r.save = false;
    const QString languageFolder = m_main.folder(Folder::Language);
    r.places = {FileDialogPlace{tx(mainkeys::k("PopupMenu_Service_Sprache->Caption")), languageFolder}};
    r.shownTypes = {QStringLiteral("lng")};
    // The dialog starts in the folder of the loader's current path, or in the language folder when
    // there is none.
    r.startFolder = m_loader.path().isEmpty() ? languageFolder : QFileInfo(m_loader.path()).absolutePath();
    return r;
}

void LanguageController::chooseLanguage()
{
    const FileDialogRequest request = chooseRequest();
    const FileDialogAnswer answer =
        m_fileDialog ? m_fileDialog(request) : m_main.runFileDialog(request);
    if (answer.ok && !answer.path.isEmpty())
        loadAndReport(answer.path);
}

int LanguageController::loadAndReport(const QString &path)
{
    const int result = m_loader.load(path, TextRegistry::instance());
    emit languageExamined();
    const lang::LanguageCounters n = m_loader.counters();
    switch (result) {
    case lang::kLoaded: {
        QString caption = messageCaption();
        // Example: 120 lines examined, 5 of them unrecognised, give the caption suffix "
        // [120-5=115]".
        if (n.unrecognised > 0)
            caption += QStringLiteral(" [%1-%2=%3]").arg(n.examined).arg(n.unrecognised).arg(n.examined - n.unrecognised);
        QString error;
        // The path is stored only after a successful load; a failed write is shown, but it does
        // not undo the load or stop languageLoaded.
        if (!storeLanguagePath(settingsPath(), path, &error))
            showMessage(&m_main, MsgIcon::Error, error);
        emit languageLoaded(path);
        // How much of the program the file relabels, in the texts just loaded.
        const int named = lang::namedKeyCount(m_loader.lastCheck());
        // The three placeholders take, in order, the table keys the check counted as named, the
        // rest of the table, and the check's count of unknown keys.
        const QString counts = serviceText("AnsiString_MessageBox_GeladenAnzahl_Text")
                                   .arg(named)
                                   .arg(lang::languageKeys().size() - named)
                                   .arg(m_loader.lastCheck().unknownKeyCount());
        showMessage(&m_main, MsgIcon::Information,
                    serviceText("AnsiString_MessageBox_Geladen_Text") + QStringLiteral("\n\n") + counts, MsgButtons::Ok,
                    caption);
        break;
    }
    case lang::kFileMissing:
        showMessage(&m_main, MsgIcon::Error, serviceText("AnsiString_MessageBox_FileNichtOeffnen_Text"));
        break;
    case lang::kNotCompatible:
        showMessage(&m_main, MsgIcon::Error, serviceText("AnsiString_MessageBox_FileNichtKompatibel_Text"));
        break;
    case lang::kCheckValueWrong:
        showMessage(&m_main, MsgIcon::Error, serviceText("AnsiString_MessageBox_FileFehlerhaft_Text"));
        break;
    default:
        // Any other result: a positive tooLargeSize from the check selects the too-large message
        // with the file's size and the limit, otherwise the unknown-error message is shown.
        if (const qint64 size = m_loader.lastCheck().tooLargeSize; size > 0)
            showMessage(&m_main, MsgIcon::Error,
                        serviceText("AnsiString_MessageBox_FileZuGross_Text").arg(size).arg(lang::kMaxLanguageFileSize));
        else
            showMessage(&m_main, MsgIcon::Error, serviceText("AnsiString_MessageBox_FehlerNichtBekannt_Text"));
        break;
    }
    return result;
}

void LanguageController::notify(QObject *context, std::function<void()> examined,
                                std::function<void(const QString &path)> loaded)
{
    connect(this, &LanguageController::languageExamined, context, std::move(examined));
    connect(this, &LanguageController::languageLoaded, context, std::move(loaded));
}

QString LanguageController::lastCheckValue() const
{
    const lang::LanguageFileCheck &c = m_loader.lastCheck();
    // A file without a check value answers an empty text.
    return c.hasCheckValue ? lang::checkValueText(c.checkValue) : QString();
}

QtTranslations::QtTranslations(QObject *parent)
    : QObject(parent)
{
    // The handler is connected first and follow is then called once, so the translator matches the
    // language already in force at construction.
    onTextsChanged(this, [this] { follow(); });
    follow();
}

QtTranslations::~QtTranslations()
{
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

void QtTranslations::follow()
{
    const UiLanguage language = currentUiLanguage();
    const QString locale = language == UiLanguage::German   ? QStringLiteral("de")
                           : language == UiLanguage::French ? QStringLiteral("fr")
                                                            : QString();
    if (locale == m_locale)
        return;
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    m_locale = locale;
    // An empty locale, meaning any language other than German or French, leaves Qt's built-in
    // texts with no translator installed.
    if (locale.isEmpty())
        return;
    auto translator = std::make_unique<QTranslator>();
    // If no qtbase file loads for the locale, no translator is installed, but m_locale is already
    // set, so follow does not try again until the language changes.
    if (translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator.get());
        m_translator = std::move(translator);
    }
}

LanguageController *installLanguage(MainWindow &main, LanguageListener *listener)
{
    auto *controller = new LanguageController(main);
    new QtTranslations(controller);
    main.setCommandHandler(MainCommand::Language, [controller] { controller->chooseLanguage(); });
    if (listener)
        listener->attachLanguage(controller);
    // A read-settings handler installed earlier is kept; the controller's start-up load takes its
    // place only when none exists.
    if (!main.hasCommandHandler(MainCommand::ReadSettings))
        main.setCommandHandler(MainCommand::ReadSettings, [controller] { controller->loadAtStartup(); });
    return controller;
}

} // namespace tamrix
