// The user manuals against the program: every window caption, menu entry,
// button and message a manual quotes in double quotes is a text the program
// shows in that manual's language, and every picture a manual names exists.
// File names, commands and typed values stand in `code` and are not checked.
#include "langtestutil.h"

#include "lang/languagekeys.h"
#include "testutil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

using namespace tamrix::lang;

namespace {

const QString kSource = QStringLiteral(TAMRIX_SOURCE_DIR "/");
const QString kManualFolder = kSource + QStringLiteral("data/manual/");

// The texts of one language; a text with placeholders (%1) stands for any
// text in their place.
class ProgramTexts {
public:
    void add(const QString &text)
    {
        static const QRegularExpression placeholder(QStringLiteral("%[1-9]"));
        if (text.trimmed().isEmpty())
            return;
        if (!text.contains(placeholder)) {
            m_exact.insert(text);
            return;
        }
        QStringList pieces = text.split(placeholder);
        for (QString &piece : pieces)
            piece = QRegularExpression::escape(piece);
        m_patterns.append(
            QRegularExpression(QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".+")))));
    }

    bool contains(const QString &text) const
    {
        if (m_exact.contains(text))
            return true;
        return std::any_of(m_patterns.begin(), m_patterns.end(),
                           [&](const QRegularExpression &p) { return p.match(text).hasMatch(); });
    }

private:
    QSet<QString> m_exact;
    QList<QRegularExpression> m_patterns;
};

// Texts the windows show outside the language files: the firmware installer
// and the info window choose German or English by themselves, the console
// page and its button keep one text. Each one is a literal in the sources.
struct FixedText {
    const char *languages; // the manuals that may quote it
    const char *text;
};
const FixedText kFixedTexts[] = {
    {"de en fr", "Firmware Installer"},
    {"de", "Starten"},
    {"en fr", "Start"},
    {"de", "Ordner..."},
    {"en fr", "Folder..."},
    {"de en fr", "CLI"},
    {"de en fr", "Execute"},
    {"de en fr", "Internet"},
    {"fr", "Shop"}, // the info window's button; the main window's reads "Boutique"
};

void addFixedTexts(ProgramTexts &texts, const QString &language)
{
    for (const FixedText &f : kFixedTexts)
        if (QString::fromLatin1(f.languages).split(QLatin1Char(' ')).contains(language))
            texts.add(QString::fromUtf8(f.text));
}

// German: the built-in texts of the key table.
ProgramTexts germanTexts(const QList<LanguageKey> &keys)
{
    ProgramTexts texts;
    for (const LanguageKey &k : keys)
        if (k.form != ValueForm::Ignored)
            for (const QString &line : k.german)
                texts.add(line);
    addFixedTexts(texts, QStringLiteral("de"));
    return texts;
}

// Another language: the value lines of its language file, read as the program reads them.
ProgramTexts fileTexts(const QByteArray &bytes, const QString &language)
{
    ProgramTexts texts;
    const LanguageFileCheck check = examineLanguageBytes(bytes);
    EXPECT_EQ(check.result, kLoaded) << qPrintable(language);
    for (const LanguageAssignment &a : check.assignments)
        if (a.key->form != ValueForm::Ignored)
            for (const QString &line : a.values)
                texts.add(line);
    addFixedTexts(texts, language);
    return texts;
}

// The manual without its code: fenced blocks and `code spans`.
QString withoutCode(const QString &markdown)
{
    QStringList kept;
    bool fenced = false;
    for (const QString &line : markdown.split(QLatin1Char('\n'))) {
        if (line.trimmed().startsWith(QLatin1String("```"))) {
            fenced = !fenced;
            continue;
        }
        if (!fenced)
            kept.append(line);
    }
    static const QRegularExpression span(QStringLiteral("`[^`\\n]*`"));
    return kept.join(QLatin1Char('\n')).remove(span);
}

QStringList quotedTexts(const QString &markdown)
{
    static const QRegularExpression quoted(QStringLiteral("\"([^\"\\n]+)\""));
    QStringList found;
    for (const auto &m : quoted.globalMatch(withoutCode(markdown)))
        found.append(m.captured(1));
    return found;
}

QStringList unknownQuotes(const QString &markdown, const ProgramTexts &texts)
{
    QStringList unknown;
    for (const QString &q : quotedTexts(markdown))
        if (!texts.contains(q) && !unknown.contains(q))
            unknown.append(q);
    return unknown;
}

// Pictures named by ![text](path), relative to the manual's folder.
QStringList missingPictures(const QString &markdown, const QString &folder)
{
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)\\s]+)[^)]*\\)"));
    QStringList missing;
    for (const auto &m : picture.globalMatch(withoutCode(markdown)))
        if (!QFileInfo(QDir(folder).filePath(m.captured(1))).isFile())
            missing.append(m.captured(1));
    return missing;
}

QString manual(const char *file)
{
    return QString::fromUtf8(testutil::readFile(kManualFolder + QLatin1String(file)));
}

QByteArray shippedLanguage(const char *file)
{
    return testutil::readFile(kSource + QStringLiteral("data/lang/") + QLatin1String(file));
}

const struct {
    const char *manual;
    const char *language;
    const char *languageFile; // nullptr: the key table
} kManuals[] = {
    {"Benutzerhandbuch.md", "de", nullptr},
    {"User_Manual.md", "en", "English.lng"},
    {"Manuel_utilisateur.md", "fr", "Francais.lng"},
};

TEST(UserManual, QuotesOnlyTheProgramsTextsOfItsLanguage)
{
    for (const auto &m : kManuals) {
        const QString text = manual(m.manual);
        ASSERT_FALSE(text.isEmpty()) << m.manual;
        const QString language = QLatin1String(m.language);
        const ProgramTexts texts =
            m.languageFile ? fileTexts(shippedLanguage(m.languageFile), language) : germanTexts(languageKeys());
        // A manual that names its windows and buttons, not one without quotes.
        EXPECT_GT(quotedTexts(text).size(), 200) << m.manual;
        const QStringList unknown = unknownQuotes(text, texts);
        EXPECT_TRUE(unknown.isEmpty()) << m.manual << " quotes texts the program does not show: "
                                       << qPrintable(unknown.join(QStringLiteral(" | ")));
        const QStringList missing = missingPictures(text, kManualFolder);
        EXPECT_TRUE(missing.isEmpty()) << m.manual << " names missing pictures: "
                                       << qPrintable(missing.join(QStringLiteral(" | ")));
    }
}

// A manual added to the folder is checked here and made into a PDF for the HELP folder.
TEST(UserManual, EveryManualIsCheckedAndShipped)
{
    const QString build = QString::fromUtf8(testutil::readFile(kSource + QStringLiteral("data/CMakeLists.txt")));
    const QStringList files = QDir(kManualFolder).entryList({QStringLiteral("*.md")}, QDir::Files);
    EXPECT_EQ(files.size(), std::size(kManuals));
    for (const QString &file : files) {
        EXPECT_TRUE(std::any_of(std::begin(kManuals), std::end(kManuals),
                                [&](const auto &m) { return file == QLatin1String(m.manual); }))
            << qPrintable(file);
        EXPECT_TRUE(build.contains(QLatin1Char('"') + file + QLatin1Char('|'))) << qPrintable(file);
    }
}

TEST(UserManual, TextsOutsideTheLanguageFilesAreStillInTheSources)
{
    QString sources;
    QDirIterator it(kSource + QStringLiteral("src"), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        sources += QString::fromUtf8(testutil::readFile(it.next()));
    for (const FixedText &f : kFixedTexts)
        EXPECT_TRUE(sources.contains(QLatin1Char('"') + QString::fromUtf8(f.text) + QLatin1Char('"'))) << f.text;
}

TEST(UserManual, ARenamedCaptionIsReported)
{
    const QString snippet = QStringLiteral("Press \"Speichern Gruppe auf Drucker\" (F5); the message reads "
                                           "\"Drucktext 3 konnte zur Prüfung nicht gelesen werden.\"");
    EXPECT_EQ(unknownQuotes(snippet, germanTexts(languageKeys())), QStringList());
    QList<LanguageKey> renamed = languageKeys();
    for (LanguageKey &k : renamed)
        k.german.replaceInStrings(QStringLiteral("Speichern Gruppe auf Drucker"),
                                  QStringLiteral("Gruppe auf Drucker senden"));
    EXPECT_EQ(unknownQuotes(snippet, germanTexts(renamed)), QStringList{QStringLiteral("Speichern Gruppe auf Drucker")});

    // The same in a language file: renamed and sealed again, the file still loads.
    const QString english = QStringLiteral("Press \"Save group to printer\" (F5).");
    QByteArray bytes = shippedLanguage("English.lng");
    EXPECT_EQ(unknownQuotes(english, fileTexts(bytes, QStringLiteral("en"))), QStringList());
    ASSERT_TRUE(bytes.contains("\r\nSave group to printer\r\n"));
    bytes.replace("\r\nSave group to printer\r\n", "\r\nSend group to printer\r\n");
    ASSERT_TRUE(sealLanguageBytes(bytes, nullptr));
    EXPECT_EQ(unknownQuotes(english, fileTexts(bytes, QStringLiteral("en"))),
              QStringList{QStringLiteral("Save group to printer")});
}

TEST(UserManual, CodeIsNotCheckedAndPicturesMustExist)
{
    const ProgramTexts texts = germanTexts(languageKeys());
    const QString code = QStringLiteral("Type `tamrixctl set direction \"<->\"`.\n"
                                        "```\nsudo adduser \"$USER\" dialout\n```\n"
                                        "Then \"Keine Antwort\".");
    EXPECT_EQ(unknownQuotes(code, texts), QStringList{QStringLiteral("Keine Antwort")});

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pictures/de")));
    testutil::writeFile(dir.filePath(QStringLiteral("pictures/de/main.png")), "png");
    const QString pictures = QStringLiteral("![Hauptfenster](pictures/de/main.png)\n"
                                            "![Service](pictures/de/service.png \"Service\")\n"
                                            "`![no picture](pictures/de/code.png)`");
    EXPECT_EQ(missingPictures(pictures, dir.path()), QStringList{QStringLiteral("pictures/de/service.png")});
}

} // namespace
