// The shipped language files and the translators' verbs of tamrixctl.
#include "langtestutil.h"

#include "lang/languagekeys.h"
#include "testutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix::lang;

namespace {

const QString kShipped = QStringLiteral(TAMRIX_SOURCE_DIR "/data/lang/");

// Collects the distinct %1 to %9 markers across all lines, so comparing the sets ignores their
// order and how often each appears.
QSet<QString> placeholders(const QStringList &lines)
{
    QSet<QString> found;
    static const QRegularExpression re(QStringLiteral("%[1-9]"));
    for (const QString &l : lines)
        for (const auto &m : re.globalMatch(l))
            found.insert(m.captured());
    return found;
}

TEST(ShippedFiles, CompleteValidAndTranslated)
{
    const struct {
        const char *file;
        const char *language;
    } files[] = {{"Deutsch.lng", "Deutsch (DE)"}, {"English.lng", "English (EN)"}, {"Francais.lng", "Français (FR)"}};
    for (const auto &f : files) {
        const QByteArray bytes = testutil::readFile(kShipped + QLatin1String(f.file));
        // Each LF must be part of a CR LF, so a bare LF anywhere fails the file.
        EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n")) << f.file;
        const LanguageFileCheck c = examineLanguageBytes(bytes);
        ASSERT_EQ(c.result, kLoaded) << f.file;
        EXPECT_EQ(c.languageName(), QString::fromUtf8(f.language));
        // Only the four header values are unrecognised key lines.
        EXPECT_EQ(c.counters.unrecognised, 4) << f.file;
        EXPECT_EQ(c.unknownKeyCount(), 0) << f.file;
        // The four header values plus 351 key lines. Value lines are not counted.
        EXPECT_EQ(c.counters.examined, 4 + 351) << f.file;
        // The set counts distinct keys, so a repeated key cannot make up for a missing one.
        QSet<const LanguageKey *> named;
        for (const LanguageAssignment &a : c.assignments) {
            named.insert(a.key);
            EXPECT_EQ(placeholders(a.values), placeholders(a.key->german)) << f.file << " " << qPrintable(a.key->key);
            if (QLatin1String(f.file) == QLatin1String("Deutsch.lng")) {
                // The shipped German file must repeat the built-in German texts exactly.
                EXPECT_EQ(a.values, a.key->german) << qPrintable(a.key->key);
            } else if (a.key->form != ValueForm::Ignored) {
                // A translation of a key that is not Ignored must not leave any value line blank.
                for (const QString &v : a.values)
                    EXPECT_FALSE(v.trimmed().isEmpty()) << f.file << " " << qPrintable(a.key->key);
            }
        }
        EXPECT_EQ(named.size(), languageKeys().size()) << f.file;
    }
}

QJsonObject json(const testutil::ProcessResult &r)
{
    // Only stdout is parsed as JSON. Errors go to stderr.
    return QJsonDocument::fromJson(r.out).object();
}

TEST(LangVerbs, CheckSealTemplate)
{
    const testutil::ProcessResult ok = testutil::runCtl({"lang", "check", kShipped + QStringLiteral("English.lng")});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.constData();
    const QJsonObject o = json(ok);
    // The JSON carries the numeric result: 1 for a loaded file here and -3 for a wrong check value
    // below.
    EXPECT_EQ(o.value("result").toInt(), 1);
    EXPECT_EQ(o.value("language").toString(), QStringLiteral("English (EN)"));
    // The four header values count as examined and unrecognised key lines.
    EXPECT_EQ(o.value("examined").toInt(), 4 + 351);
    EXPECT_EQ(o.value("unrecognised").toInt(), 4);
    EXPECT_EQ(o.value("unknownKeys").toArray().size(), 4);
    EXPECT_TRUE(o.value("missingKeys").toArray().isEmpty());
    EXPECT_EQ(o.value("checkValue").toString().size(), 8);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("New.lng"));
    // Checking a file that does not exist exits with 3.
    EXPECT_EQ(testutil::runCtl({"lang", "check", path}).exitCode, 3);
    const testutil::ProcessResult made = testutil::runCtl({"lang", "template", "-o", path});
    ASSERT_EQ(made.exitCode, 0) << made.err.constData();
    // A second template run without --force exits with 7 and keeps the existing file.
    EXPECT_EQ(testutil::runCtl({"lang", "template", "-o", path}).exitCode, 7) << "kept without --force";

    QByteArray bytes = testutil::readFile(path);
    // Lengthens a counted line and adds an unknown key line without resealing.
    bytes.replace("[Form_Main->SpeedButton_Hilfe->Caption]\r\nHilfe", "[Form_Main->SpeedButton_Hilfe->Caption]\r\nHilfe!\r\n[Unknown]");
    testutil::writeFile(path, bytes);
    const testutil::ProcessResult bad = testutil::runCtl({"lang", "check", path});
    EXPECT_EQ(bad.exitCode, 6); // a wrong check value, as a wrong checksum of a print text
    EXPECT_EQ(json(bad).value("result").toInt(), -3);
    EXPECT_TRUE(bad.err.contains("New.lng")) << "the error names the file";

    // Sealing only rewrites the check value line, so the edited lines keep their indexes.
    ASSERT_EQ(testutil::runCtl({"lang", "seal", path}).exitCode, 0);
    const QJsonObject sealed = json(testutil::runCtl({"lang", "check", path}));
    EXPECT_EQ(sealed.value("result").toInt(), 1);
    // The template's header values (its second name line is empty) and the key.
    EXPECT_EQ(sealed.value("unrecognised").toInt(), 3 + 1);
    const QJsonArray unknown = sealed.value("unknownKeys").toArray();
    ASSERT_EQ(unknown.size(), 3 + 1);
    EXPECT_EQ(unknown[3].toObject().value("text").toString(), QStringLiteral("[Unknown]"));
    // The reported line is a 0-based index into the file's LF-split lines.
    EXPECT_EQ(QString::fromLatin1(bytes.split('\n').at(unknown[3].toObject().value("line").toInt())).trimmed(),
              QStringLiteral("[Unknown]"));

    // An unknown lang verb exits with 2.
    EXPECT_EQ(testutil::runCtl({"lang", "frobnicate"}).exitCode, 2);
}

} // namespace
