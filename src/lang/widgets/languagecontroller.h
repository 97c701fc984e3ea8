#pragma once
// Choosing the language: the file dialog "Sprache einstellen", loading with
// its outcome message, the path kept in Tamrix.ini, the silent load at the
// start, and Qt's own texts (file dialogs, standard buttons) following the
// language in force.
#include "widgets/filedialog.h"
#include "widgets/languageaccess.h"
#include "lang/languagefile.h"

#include <QObject>
#include <functional>
#include <memory>

class QTranslator;

namespace tamrix {

class MainWindow;

class LanguageController : public QObject, public LanguageAccess {
    Q_OBJECT
public:
    using FileDialogFunction = std::function<FileDialogAnswer(const FileDialogRequest &)>;

    explicit LanguageController(MainWindow &main);
    ~LanguageController() override;

    const lang::LanguageLoader &loader() const { return m_loader; }
    QString settingsPath() const;
    void setFileDialog(FileDialogFunction f) { m_fileDialog = std::move(f); }

    // The language file named in Tamrix.ini, loaded without a message.
    // Answers the result (0 when none is named).
    int loadAtStartup() override;
    FileDialogRequest chooseRequest() const;
    // The dialog, then loadAndReport with the chosen file.
    void chooseLanguage();
    // Loads the file, shows the outcome and, when loaded, keeps the path in
    // Tamrix.ini.
    int loadAndReport(const QString &path);

    // The check value of the last file looked at, as shown in "Entwicklungs Modus".
    QString lastCheckValue() const override;
    void notify(QObject *context, std::function<void()> examined,
                std::function<void(const QString &path)> loaded) override;

signals:
    // A language file was loaded (the service frame shows the path as hint
    // and applies the access level again).
    void languageLoaded(const QString &path);
    // A file was looked at, loaded or not: its check value is known.
    void languageExamined();

private:
    MainWindow &m_main;
    lang::LanguageLoader m_loader;
    FileDialogFunction m_fileDialog;
};

// Keeps Qt's translations (qtbase) in step with the language in force:
// German and French are loaded from Qt's translations folder, English needs
// none.
class QtTranslations : public QObject {
    Q_OBJECT
public:
    explicit QtTranslations(QObject *parent = nullptr);
    ~QtTranslations() override;
    void follow();
    QString installedLocale() const { return m_locale; }

private:
    std::unique_ptr<QTranslator> m_translator;
    QString m_locale;
};

// Creates the controller in the main window and gives it the "Sprache"
// entries of the menus and the settings step of the start-up; `listener`, an
// area installed before, is attached to it.
LanguageController *installLanguage(MainWindow &main, LanguageListener *listener = nullptr);

} // namespace tamrix
