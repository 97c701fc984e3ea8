// The table of language-file keys: every key, its number of value lines and
// its German text in the registry.
#include "lang/languagekeys.h"
#include "lang/textregistry.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::lang;

namespace {

// Keys must be unique, and each of the 13 group keys lists as many member keys as it has German
// lines.
TEST(LanguageKeys, CountsOfKeysAndValueLines)
{
    const QList<LanguageKey> &keys = languageKeys();
    // The 283 keys of the older files and 68 of this program.
    EXPECT_EQ(keys.size(), 351);
    QSet<QString> seen;
    int groups = 0;
    for (const LanguageKey &k : keys) {
        EXPECT_FALSE(seen.contains(k.key)) << "twice: " << qPrintable(k.key);
        seen.insert(k.key);
        if (k.form == ValueForm::Group) {
            ++groups;
            EXPECT_EQ(k.members.size(), k.german.size()) << qPrintable(k.key);
        }
    }
    EXPECT_EQ(groups, 13);

    const QString main = QStringLiteral("Form_Main->");
    const QString service = QStringLiteral("Form_Main->Frame_Service->");
    // Expected value-line counts for the keys that take more than one line. Every other key must
    // take exactly one, the default that exceptions.value returns.
    QHash<QString, int> exceptions;
    for (const char *m : {"96DPI", "DatumUpdateAktiv", "NeueGruppeGruppeNichtGespeichert",
                          "LadenGruppeGruppeNichtGespeichert", "ImportGruppeGruppeNichtGespeichert",
                          "ExitGruppeNichtGespeichert", "Update", "SpeichernFehler", "LadenFehler", "GruppeErsetzen",
                          "GruppeUmbenennenFehler"})
        exceptions.insert(main + QStringLiteral("AnsiString_MessageBox_%1_Text").arg(QLatin1String(m)), 2);
    for (const char *m : {"FileNichtOeffnen", "FileNichtKompatibel", "FileFehlerhaft", "FehlerNichtBekannt", "FileZuGross"})
        exceptions.insert(service + QStringLiteral("AnsiString_MessageBox_%1_Text").arg(QLatin1String(m)), 2);
    const QList<QPair<QString, int>> more = {
        {main + QStringLiteral("Frame_Bearbeiten->Frame_BearbeitenDatum->ComboBox_Wechsel->Items"), 4},
        {main + QStringLiteral("Frame_Bearbeiten->Frame_BearbeitenParameter->RadioGroup_Lage->Items"), 2},
        {main + QStringLiteral("Frame_Drucker->RadioGroup_Lage->Items"), 2},
        {QStringLiteral("FormServiceGeschwindigkeit->ComboBox_Taktquelle->Items"), 2},
        {QStringLiteral("FormServiceEinlauf->ComboBox_Modus->Items"), 3},
        {main + QStringLiteral("Frame_Bearbeiten->RadioGroup_Druckkopf->Items"), 1},
        {main + QStringLiteral("Frame_Bearbeiten->Frame_BearbeitenBild->GroupBox_Grafik->Caption"), 2},
        {service + QStringLiteral("Output_BedienteilIst"), 4},
        {service + QStringLiteral("Edit_Sprache->Text"), 5},
        {QStringLiteral("PopupMenu_Algemein"), 3},
        {QStringLiteral("PopupMenu_Hilfe"), 4},
        {QStringLiteral("Bearbeiten_Schriftauswahl"), 6},
        {QStringLiteral("Bearbeiten_Einfügen"), 6},
        {QStringLiteral("Bearbeiten_Verschieben"), 12},
        {QStringLiteral("Service PC"), 11},
        {QStringLiteral("Service Fenster Kommunikation"), 4},
        {QStringLiteral("Form_FileDialog"), 28},
        {QStringLiteral("Paint"), 27},
        {QStringLiteral("Update"), 2},
        {QStringLiteral("Browser"), 3},
        {QStringLiteral("Einkaufen"), 1},
        {QStringLiteral("Rapport"), 9},
    };
    for (const auto &[key, n] : more)
        exceptions.insert(key, n);
    // Each listed key must exist, so a misspelt entry here fails instead of passing unnoticed.
    for (const auto &[key, n] : exceptions.asKeyValueRange())
        EXPECT_TRUE(seen.contains(key)) << "missing: " << qPrintable(key);
    for (const LanguageKey &k : keys)
        EXPECT_EQ(k.valueLines(), exceptions.value(k.key, 1)) << qPrintable(k.key);
    // A key line is the key in brackets, nothing before or after it.
    ASSERT_NE(findLanguageKey(QStringLiteral("[Paint]")), nullptr);
    EXPECT_EQ(findLanguageKey(QStringLiteral("[Paint]"))->key, QStringLiteral("Paint"));
    // Only the exact key in brackets matches. A space outside the brackets, another letter case,
    // empty brackets, a lone bracket or an empty line all give nullptr.
    for (const char *line : {"Paint", "[Paint] ", " [Paint]", "[paint]", "[]", "[", ""})
        EXPECT_EQ(findLanguageKey(QString::fromLatin1(line)), nullptr) << line;
}

TEST(LanguageKeys, EveryKeyHasItsGermanTextInTheRegistry)
{
    TextRegistry &reg = TextRegistry::instance();
    // Fills the shared registry with the built-in German texts that each key is checked against.
    defineBuiltInTexts(reg);
    for (const LanguageKey &k : languageKeys()) {
        switch (k.form) {
        case ValueForm::Group:
            // A group's members in the registry match the key's list in order, and each member's
            // default text is the German line at the same index.
            EXPECT_EQ(reg.groupMembers(k.key), k.members) << qPrintable(k.key);
            for (qsizetype i = 0; i < k.members.size(); ++i) {
                EXPECT_TRUE(reg.contains(k.members[i])) << qPrintable(k.members[i]);
                EXPECT_EQ(reg.defaultText(k.members[i]), k.german[i]) << qPrintable(k.members[i]);
            }
            break;
        case ValueForm::Ignored:
            EXPECT_TRUE(reg.contains(k.key));
            break;
        // The registry default is the German lines joined by registryText, and valueLinesOf splits
        // it back into the same lines, so each text survives the round trip.
        default:
            EXPECT_TRUE(reg.contains(k.key)) << qPrintable(k.key);
            EXPECT_EQ(reg.defaultText(k.key), registryText(k, k.german)) << qPrintable(k.key);
            EXPECT_EQ(valueLinesOf(k, reg.defaultText(k.key)), k.german) << qPrintable(k.key);
            break;
        }
        // German lines are blank only for Ignored keys, and none holds a line break, which would
        // split it into two value lines.
        for (const QString &line : k.german) {
            EXPECT_FALSE(line.trimmed().isEmpty() && k.form != ValueForm::Ignored) << qPrintable(k.key);
            EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) << qPrintable(k.key);
        }
    }
}

} // namespace
