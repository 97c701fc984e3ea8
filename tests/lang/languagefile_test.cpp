// Examining and applying language files: results, counters, batch apply.
#include "langtestutil.h"

#include "base/atomicfile.h"
#include "lang/languagekeys.h"
#include "lang/textregistry.h"
#include "testutil.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::lang;
using langtest::sealedFile;

namespace {

const QString kOpen = QStringLiteral("Form_Main->SpeedButton_LadenGruppe->Caption");
const QString kSave = QStringLiteral("Form_Main->SpeedButton_SpeichernGruppe->Caption");

// SetUp defines the built-in texts on the shared TextRegistry singleton and resets it, and
// TearDown resets it again, so texts applied in one test never reach the next.
class LanguageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        defineBuiltInTexts(TextRegistry::instance());
        TextRegistry::instance().resetToDefaults();
    }
    void TearDown() override { TextRegistry::instance().resetToDefaults(); }
};

QByteArray withLine(QByteArray bytes, int line, const QByteArray &text)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines[line] = text + "\r";
    return lines.join('\n');
}

TEST_F(LanguageFileTest, ResultsOfChangedFiles)
{
    // Header, one key line with its single value line, then "// end" as the file's last line.
    const QByteArray good = sealedFile({QStringLiteral("[") + kOpen + QStringLiteral("]"), QStringLiteral("Open")});
    QByteArray oneMore = good;
    // The check value is derived from line lengths, so one unsealed byte more in a counted line
    // makes it wrong.
    oneMore.insert(good.indexOf("Open"), 'x'); // one byte more in a value line
    QByteArray lastEdited = good;
    // Only the last line may change freely, because its length is left out of the check value.
    lastEdited.replace("// end", "// the end, edited");
    QByteArray eightLines;
    {
        // The header without its ninth line, sealed, is still too short to load.
        QStringList lines = langtest::headerLines();
        lines.removeLast();
        eightLines = lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
        sealLanguageBytes(eightLines, nullptr);
    }
    const struct {
        const char *name;
        QByteArray bytes;
        int result;
    } cases[] = {
        {"valid", good, kLoaded},
        {"one byte added mid-file", oneMore, kCheckValueWrong},
        {"last line edited", lastEdited, kLoaded},
        {"line 5 changed", withLine(good, 5, "Tamrix50"), kNotCompatible},
        {"line 5 with a trailing blank", withLine(good, 5, "Tamrix "), kNotCompatible},
        {"check value in lower case", withLine(good, 4, good.split('\r').at(4).trimmed().toLower()), kCheckValueWrong},
        {"eight lines", eightLines, kOtherFailure},
        {"empty file", QByteArray(), kOtherFailure},
    };
    // The case name is streamed out only when a case fails.
    for (const auto &c : cases)
        EXPECT_EQ(examineLanguageBytes(c.bytes).result, c.result) << c.name;
}

TEST_F(LanguageFileTest, MissingDirectoryAndOversizedFiles)
{
    QTemporaryDir dir;
    // A path that does not exist is kFileMissing, but a directory is kOtherFailure.
    EXPECT_EQ(examineLanguageFile(dir.filePath(QStringLiteral("none.lng"))).result, kFileMissing);
    EXPECT_EQ(examineLanguageFile(dir.path()).result, kOtherFailure);
    const QString big = dir.filePath(QStringLiteral("big.lng"));
    // One value line of kMaxLanguageFileSize characters plus the header exceeds the size limit, so
    // the file is refused before it is read as text.
    QByteArray bytes = sealedFile({QString(kMaxLanguageFileSize, QLatin1Char('x'))});
    testutil::writeFile(big, bytes);
    const LanguageFileCheck c = examineLanguageFile(big);
    EXPECT_EQ(c.result, kOtherFailure);
    EXPECT_TRUE(c.error.contains(QStringLiteral("bytes")));
}

TEST_F(LanguageFileTest, CountersOfASmallFile)
{
    const QStringList body = {
        QStringLiteral("// a comment"),
        QStringLiteral("   "),
        QStringLiteral("[") + kOpen + QStringLiteral("]"),
        QStringLiteral("[") + kSave + QStringLiteral("]"),  // a value that reads like a key
        QStringLiteral("[") + kSave + QStringLiteral("] "), // trailing blank: unrecognised
        QStringLiteral("Save"),                             // examined on its own: unrecognised
        QStringLiteral("[Form_Main->Unknown->Caption]"),
        QString(),
        QStringLiteral("[Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->ComboBox_Wechsel->Items]"),
        QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
        QStringLiteral("[") + kSave + QStringLiteral("]"), // on the last line: never examined
    };
    QStringList lines = langtest::headerLines();
    lines << body;
    QByteArray bytes = lines.join(QStringLiteral("\r\n")).toLatin1() + "\r\n";
    ASSERT_TRUE(sealLanguageBytes(bytes, nullptr));
    const LanguageFileCheck c = examineLanguageBytes(bytes);
    ASSERT_EQ(c.result, kLoaded);
    // Header: a comment, three empty lines, the four header values (key
    // lines that name no key) and an empty line 8.
    LanguageCounters expected;
    // The header's "// test" and the body's "// a comment".
    expected.comments = 1 + 1;
    expected.empty = 3 + 1 + 1 + 1;
    expected.examined = 4 + 5;
    expected.unrecognised = 4 + 3;
    EXPECT_EQ(c.counters, expected);
    ASSERT_EQ(c.assignments.size(), 2);
    // A value line is taken verbatim, even one that reads like a key.
    EXPECT_EQ(c.assignments[0].values, QStringList{QLatin1Char('[') + kSave + QLatin1Char(']')});
    EXPECT_EQ(c.assignments[1].values, (QStringList{"a", "b", "c", "d"}));
    ASSERT_EQ(c.unrecognised.size(), 4 + 3);
    EXPECT_EQ(c.unrecognised[0].line, 4); // the check value
    EXPECT_EQ(c.unrecognised[1].text, QStringLiteral("Tamrix"));
    EXPECT_EQ(c.unrecognised[3].line, 7);
    EXPECT_EQ(c.unrecognised[4].line, 13);
    EXPECT_EQ(c.unrecognised[5].text, QStringLiteral("Save"));
    EXPECT_EQ(c.unrecognised[6].line, 15);

    // The same bytes give the same result and counters again.
    EXPECT_EQ(examineLanguageBytes(bytes).counters, expected);
}

// Items wants four value lines, but only "a" and the last line "b" follow it.
TEST_F(LanguageFileTest, KeyWhoseValuesRunPastTheEndIsSkipped)
{
    // Four value lines wanted, two lines left (the last one included).
    const QByteArray bytes = sealedFile(
        {QStringLiteral("[Form_Main->Frame_Bearbeiten->Frame_BearbeitenDatum->ComboBox_Wechsel->Items]"),
         QStringLiteral("a")},
        QStringLiteral("Deutsch"), QStringLiteral("b"));
    const LanguageFileCheck c = examineLanguageBytes(bytes);
    ASSERT_EQ(c.result, kLoaded);
    EXPECT_TRUE(c.assignments.isEmpty());
    ASSERT_EQ(c.unrecognised.size(), 4 + 2); // the header values first
    EXPECT_TRUE(c.unrecognised[4].truncated);
    EXPECT_EQ(c.unrecognised[4].line, 9);
    EXPECT_EQ(c.unrecognised[5].text, QStringLiteral("a"));
}

// The last line is never examined as a key, yet it can still serve as a value line.
TEST_F(LanguageFileTest, ValuesMayUseTheLastLine)
{
    const QByteArray bytes = sealedFile({QStringLiteral("[") + kOpen + QStringLiteral("]")},
                                        QStringLiteral("Deutsch"), QStringLiteral("Open"));
    const LanguageFileCheck c = examineLanguageBytes(bytes);
    ASSERT_EQ(c.assignments.size(), 1);
    EXPECT_EQ(c.assignments[0].values, QStringList{QStringLiteral("Open")});
}

TEST_F(LanguageFileTest, AppliedInOneBatchLaterValueWinning)
{
    TextRegistry &reg = TextRegistry::instance();
    const QString msg = QStringLiteral("Form_Main->AnsiString_MessageBox_ExitGruppeNichtGespeichert_Text");
    const QByteArray bytes = sealedFile({
                                            QStringLiteral("[") + kOpen + QStringLiteral("]"),
                                            QStringLiteral("First"),
                                            QStringLiteral("[") + msg + QStringLiteral("]"),
                                            QStringLiteral("Not saved."),
                                            QStringLiteral("Quit anyway?"),
                                            QStringLiteral("[PopupMenu_Hilfe]"),
                                            QStringLiteral("Manual"),
                                            QStringLiteral("Remote"),
                                            QStringLiteral("Mail"),
                                            QStringLiteral("About"),
                                            QStringLiteral("[") + kOpen + QStringLiteral("]"),
                                            QStringLiteral("Open"),
                                        },
                                        QStringLiteral("English"));
    QSignalSpy spy(&reg, &TextRegistry::textsChanged);
    LanguageLoader loader;
    // A missing file returns kFileMissing and leaves the registry untouched, without emitting
    // textsChanged.
    ASSERT_EQ(loader.load(QStringLiteral("unused"), reg), kFileMissing);
    EXPECT_EQ(spy.count(), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("English.lng"));
    testutil::writeFile(path, bytes);
    ASSERT_EQ(loader.load(path, reg), kLoaded);
    // The whole file is applied as one batch, so textsChanged fires once and not once per key.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(reg.text(kOpen), QStringLiteral("Open"));
    EXPECT_EQ(reg.text(msg), QStringLiteral("Not saved.\n\nQuit anyway?"));
    EXPECT_EQ(reg.text(QStringLiteral("Form_Main->PopupMenu_Hilfe_Info->Caption")), QStringLiteral("About"));
    EXPECT_EQ(reg.text(languageNameKey()), QStringLiteral("English (DE)"));
    EXPECT_EQ(loader.path(), path);

    // A rejected file changes nothing.
    QByteArray broken = bytes;
    // The only "Open" is a counted value line, so its new length makes the unsealed check value
    // wrong.
    broken.replace("Open", "Opened");
    testutil::writeFile(path, broken);
    EXPECT_EQ(loader.load(path, reg), kCheckValueWrong);
    EXPECT_EQ(reg.text(kOpen), QStringLiteral("Open"));
    // A rejected file applies nothing and emits nothing.
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(LanguageFileTest, TemplateHoldsEveryKeyAndLoadsToTheBuiltInTexts)
{
    const QByteArray bytes = languageFileBytes(QStringLiteral("Deutsch"), QString());
    const LanguageFileCheck c = examineLanguageBytes(bytes);
    ASSERT_EQ(c.result, kLoaded);
    EXPECT_EQ(c.counters.unrecognised, 3); // check value, "Tamrix", "Deutsch"; the empty line 7 is empty
    // The template writes one key line for each entry of languageKeys().
    EXPECT_EQ(c.assignments.size(), languageKeys().size());
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.contains("\n\n")) << "every line ends with CR LF";

    TextRegistry &reg = TextRegistry::instance();
    applyLanguage(c, reg);
    // Every key except the language name must come back to its built-in default. The language name
    // is excluded because applying a file sets it from the header.
    for (const QString &key : reg.keys()) {
        if (key != languageNameKey()) {
            EXPECT_EQ(reg.text(key), reg.defaultText(key)) << qPrintable(key);
        }
    }
}

TEST_F(LanguageFileTest, SealKeepsLineBreaksAndFixesTheCheckValue)
{
    // The input mixes LF and CR LF line breaks and has a ten-character check value line.
    QByteArray bytes = "a\r\nb\nc\r\nd\r\nXXXXXXXXXX\r\nTamrix\r\ne\r\nf\r\n\r\nlast";
    ASSERT_TRUE(sealLanguageBytes(bytes, nullptr));
    EXPECT_TRUE(bytes.startsWith("a\r\nb\nc\r\nd\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\nTamrix\r\ne\r\nf\r\n\r\nlast"));
    // Lengths of all lines but the last: 1+1+1+1+8+6+1+1+0 = 20.
    EXPECT_TRUE(bytes.contains(checkValueText(kCheckStartValue - 20).toLatin1()));
    EXPECT_EQ(examineLanguageBytes(bytes).result, kLoaded);

    // Two lines cannot reach the check value line, so sealing fails.
    QByteArray shortFile = "a\r\nb\r\n";
    EXPECT_FALSE(sealLanguageBytes(shortFile, nullptr));
}

TEST_F(LanguageFileTest, WritingReplacesALinkNotItsTarget)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.lng"));
    const QString link = dir.filePath(QStringLiteral("link.lng"));
    testutil::writeFile(target, "old");
    ASSERT_TRUE(QFile::link(target, link));
    QString error;
    // The link itself is replaced by a regular file holding the new bytes, and the target keeps
    // its old content.
    ASSERT_TRUE(writeFileReplacing(link, "new", &error)) << qPrintable(error);
    EXPECT_EQ(testutil::readFile(target), QByteArray("old"));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(testutil::readFile(link), QByteArray("new"));
}

} // namespace
