// Placeholders of replaced texts, the language of built-in texts and the
// language path in the settings file.
#include "lang/languagechoice.h"
#include "base/settingsfile.h"
#include "lang/textfill.h"
#include "testutil.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;

namespace {

// fillText replaces %1 to %9 with the value at that index minus one in a single pass, so an
// inserted value is never scanned again. A number with no value stays as written, other %
// sequences stay, and "%%" becomes "%".
TEST(FillText, OnlyNumberedPlaceholdersAreFilledInOnePass)
{
    const struct {
        const char *pattern;
        QStringList values;
        const char *expected;
    } cases[] = {
        {"Seite %1 von %2", {"1", "2"}, "Seite 1 von 2"},
        {"Seite %d %s %n %x", {"1"}, "Seite %d %s %n %x"}, // a translator's stray printf codes
        {"%2 / %1", {"a", "b"}, "b / a"},
        {"File '%1'", {"%2%1"}, "File '%2%1'"}, // a value is never filled again
        {"%1 %2 %3", {"x"}, "x %2 %3"},         // missing values stay visible
        {"100%% done, 50% left%", {}, "100% done, 50% left%"},
        {"%", {"x"}, "%"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fillText(QString::fromUtf8(c.pattern), c.values), QString::fromUtf8(c.expected)) << c.pattern;
}

// An empty or blank name means German. "Deutschland" is German but "deutsch" is not, so the match
// is case-sensitive. Only "Français" with ç gives French, and every other name falls back to
// English.
TEST(UiLanguage, ChosenByTheLanguageName)
{
    const struct {
        const char *name;
        UiLanguage language;
    } cases[] = {
        {"", UiLanguage::German},
        {"   ", UiLanguage::German},
        {"Deutsch (DE)", UiLanguage::German},
        {"Deutschland", UiLanguage::German},
        {"English (EN)", UiLanguage::English},
        {"Français (FR)", UiLanguage::French},
        {"Francais", UiLanguage::English},
        {"deutsch", UiLanguage::English},
        {"Italiano", UiLanguage::English},
    };
    for (const auto &c : cases)
        EXPECT_EQ(uiLanguageOfName(QString::fromUtf8(c.name)), c.language) << c.name;
    EXPECT_EQ(languageCode(UiLanguage::German), QStringLiteral("DE"));
    EXPECT_EQ(languageCode(UiLanguage::English), QStringLiteral("EN"));
    EXPECT_EQ(languageCode(UiLanguage::French), QStringLiteral("FR"));
    // pickText takes only a German and an English text, so French gets the English one.
    EXPECT_EQ(pickText(UiLanguage::French, "Ja", "Yes"), QStringLiteral("Yes"));
}

// withLanguagePath rewrites only the value line after the path key and keeps every other byte,
// including lone CR and LF breaks. The path is written as Latin-1 bytes. A missing key is appended
// with its path and an empty line. The new block goes before a key whose values are cut short, so
// its lines are not read as that key's values. A key line that the key before it consumes as a
// value is left alone.
TEST(LanguageSetting, OnlyThePathLineChanges)
{
    const QByteArray key = "[Form_Sprachen->PfadFileName]";
    const struct {
        const char *name;
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"replaced", "[Kommunikation]\r\n1\r\n0\r\n0\r\n\r\n" + key + "\r\nC:\\old.lng\r\n\r\n// x \n",
         "[Kommunikation]\r\n1\r\n0\r\n0\r\n\r\n" + key + "\r\n/l/Fran\xe7"
                                                          "ais.lng\r\n\r\n// x \n"},
        {"key on the last line", "a\n" + key, "a\n" + key + "\r\n/l/Fran\xe7"
                                                            "ais.lng\r\n"},
        {"added", "a\r\nb", "a\r\nb\r\n" + key + "\r\n/l/Fran\xe7"
                                                 "ais.lng\r\n\r\n"},
        {"empty file", "", key + "\r\n/l/Fran\xe7"
                                 "ais.lng\r\n\r\n"},
        // Where the reader would not take it, the key is not the key.
        {"a comment that reads like the key",
         "[FormServiceMainUnit50->Edit_Drava20_X2_Kommentar->Text]\r\n" + key + "\r\n\r\n" + key + "\r\nC:\\old.lng\r\n",
         "[FormServiceMainUnit50->Edit_Drava20_X2_Kommentar->Text]\r\n" + key + "\r\n\r\n" + key + "\r\n/l/Fran\xe7"
                                                                                                   "ais.lng\r\n"},
        {"the later key wins, so both change", key + "\r\na\r\n\r\n " + key + "\r\nb",
         key + "\r\n/l/Fran\xe7"
               "ais.lng\r\n\r\n "
             + key + "\r\n/l/Fran\xe7"
                     "ais.lng"},
        {"a lone CR ends a line", "x\r" + key + "\rold\r", "x\r" + key + "\r/l/Fran\xe7"
                                                                         "ais.lng\r"},
        // New lines after a key whose values are cut short would become them.
        {"before a key cut short", "a\r\n[Kommunikation]\r\n1",
         "a\r\n" + key + "\r\n/l/Fran\xe7"
                         "ais.lng\r\n\r\n[Kommunikation]\r\n1"},
        {"before a key on the last line", "[Kommunikation]",
         key + "\r\n/l/Fran\xe7"
               "ais.lng\r\n\r\n[Kommunikation]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(withLanguagePath(c.before, QStringLiteral("/l/Français.lng")), c.after) << c.name;

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("Tamrix.ini"));
    QString error;
    ASSERT_TRUE(storeLanguagePath(ini, QStringLiteral("/x.lng"), &error)) << qPrintable(error);
    // A new settings file gets the key, the path and an empty line, each ending in CR LF.
    EXPECT_EQ(testutil::readFile(ini), key + "\r\n/x.lng\r\n\r\n");
}

} // namespace
