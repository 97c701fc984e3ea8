// Tamrix.ini: its layout and reading rules, comments of the controller inputs
// that read like key lines, and who may read it.
#include "base/settingsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tamrix;

TEST(ServiceSettingsFile, CommentThatLooksLikeAKeyStaysAComment)
{
    QTemporaryDir dir;
    // The file is named with kSettingsFileName, so the test follows whatever name the library
    // writes.
    const QString path = dir.filePath(QString::fromLatin1(kSettingsFileName));
    Settings s;
    s.languageFile = QStringLiteral("English.lng");
    // Each of these comments equals a key line the file also uses, so a reader that took any
    // bracketed line as a key would break the round trip.
    s.inputComments[0] = QStringLiteral("[Kommunikation]");
    s.inputComments[1] = QStringLiteral("[Form_Sprachen->PfadFileName]");
    // inputCommentKey(9) yields the key line of another input's comment, which this test stores as
    // a plain value.
    s.inputComments[2] = inputCommentKey(9);
    s.inputComments[7] = QStringLiteral("Band\nstopp");
    s.serialUsb = false;
    s.bluetooth = true;
    ASSERT_TRUE(writeSettingsFile(path, s));

    Settings back;
    ASSERT_TRUE(readSettingsFile(path, back));
    Settings expected = s;
    // A comment is written as one line, so its newline comes back as a space and the comparison
    // must expect that.
    expected.inputComments[7] = QStringLiteral("Band stopp"); // one line
    EXPECT_EQ(back, expected);
}

TEST(SettingsFile, RoundTripAndLayout)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamrix.ini"));
    Settings s;
    s.languageFile = QStringLiteral("../LANGUAGE/Français.lng");
    s.inputComments[0] = QStringLiteral("Lichtschranke");
    s.inputComments[7] = QStringLiteral("two\nlines");
    s.serialUsb = false;
    s.bluetooth = true;
    s.updateServer = QStringLiteral("ftps://updates.example:2121/Tamrix");
    s.updatePassword = QStringLiteral("geheim");
    ASSERT_TRUE(writeSettingsFile(path, s));

    const QStringList lines = settingsLines(s);
    // The count is 3 language lines (key, value, blank), 8 inputs of 3 lines, 5 lines for
    // [Kommunikation] (key, three values, blank) and 4 update entries of 3 lines, 44 in all; the
    // download-check and firmware-folder keys are absent because they keep their defaults.
    ASSERT_EQ(lines.size(), 3 + 8 * 3 + 5 + 4 * 3);
    EXPECT_EQ(lines.mid(0, 3), (QStringList{QStringLiteral("[Form_Sprachen->PfadFileName]"), s.languageFile, QString()}));
    // The inputs start at X2, so inputComments[k] belongs to X(k+2): index 3 holds X2 and index 3
    // + 7 × 3 = 24 holds X9.
    EXPECT_EQ(lines.at(3), QStringLiteral("[FormServiceMainUnit50->Edit_Drava20_X2_Kommentar->Text]"));
    EXPECT_EQ(lines.at(24), QStringLiteral("[FormServiceMainUnit50->Edit_Drava20_X9_Kommentar->Text]"));
    // The three values are serialUsb, bluetooth and network as 0 or 1, here false, true and the
    // default false.
    EXPECT_EQ(lines.mid(27, 5), (QStringList{QStringLiteral("[Kommunikation]"), QStringLiteral("0"), QStringLiteral("1"),
                                             QStringLiteral("0"), QString()}));
    EXPECT_EQ(lines.mid(32, 3), (QStringList{QStringLiteral("[Update->Server]"), s.updateServer, QString()}));
    EXPECT_EQ(lines.at(35), QStringLiteral("[Update->Benutzer]"));
    // The user was never set on s, so "tamrix" is the value written by default.
    EXPECT_EQ(lines.at(36), QStringLiteral("tamrix"));

    Settings back;
    ASSERT_TRUE(readSettingsFile(path, back));
    // The newline of comment 7 is the only field that does not survive a write and read unchanged.
    s.inputComments[7] = QStringLiteral("two lines");
    EXPECT_EQ(back, s);
}

TEST(SettingsFile, ReadingRules)
{
    struct Case {
        QStringList lines;
        bool serialUsb, bluetooth, network;
    };
    const QString key = QStringLiteral("[Kommunikation]");
    // A value that is a number sets the flag to false for 0 and to true for any other number,
    // including -1, 2 and 7. A value that is not a number leaves the flag as it was. A key on the
    // last line, or values past the end of the list, are skipped.
    const Case cases[] = {
        {{key, QStringLiteral("x"), QStringLiteral("2"), QStringLiteral("0")}, true, true, false},
        {{key, QStringLiteral("0"), QStringLiteral("x"), QStringLiteral("x")}, false, false, false},
        {{key, QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("7")}, true, false, true},
        {{QStringLiteral("a"), key}, true, false, false},  // key on the last line: not read
        {{key, QStringLiteral("0")}, false, false, false}, // only the lines that are there
    };
    for (const Case &c : cases) {
        Settings s;
        // bluetooth starts as false here, so a true in an expectation can only have come from a
        // line that was read.
        s.bluetooth = false;
        applySettingsLines(c.lines, s);
        EXPECT_EQ(s.serialUsb, c.serialUsb) << c.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(s.bluetooth, c.bluetooth) << c.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(s.network, c.network) << c.lines.join(QLatin1Char('|')).toStdString();
    }

    Settings s;
    // The X5 key fills inputComments[3]. The language key on the last line has no value line after
    // it, so languageFile stays empty.
    applySettingsLines({QStringLiteral("[FormServiceMainUnit50->Edit_Drava20_X5_Kommentar->Text]"), QStringLiteral("Tür"),
                        QString(), QStringLiteral("[Form_Sprachen->PfadFileName]")},
                       s);
    EXPECT_EQ(s.inputComments[3], QStringLiteral("Tür"));
    // An input whose key is absent keeps the default row of dots.
    EXPECT_EQ(s.inputComments[0], QStringLiteral(".........................."));
    EXPECT_TRUE(s.languageFile.isEmpty());

    QTemporaryDir dir;
    Settings untouched;
    // A missing file makes readSettingsFile return false and leaves every field at its default.
    EXPECT_FALSE(readSettingsFile(dir.filePath(QStringLiteral("Tamrix.ini")), untouched));
    EXPECT_EQ(untouched, Settings());
}

TEST(SettingsFile, DownloadCheckAndFirmwareFolderAreWrittenOnlyWhenSet)
{
    Settings s;
    // While both fields hold their defaults, neither key is written at all.
    EXPECT_FALSE(settingsLines(s).contains(QString::fromLatin1(kVerifyDownloadKey)));
    EXPECT_FALSE(settingsLines(s).contains(QString::fromLatin1(kFirmwareFolderKey)));
    s.verifyAfterDownload = true;
    // A folder with spaces and square brackets must not be mistaken for a key line when it is read
    // back.
    s.firmwareFolder = QStringLiteral("/media/usb/Firmware [neu]");
    const QStringList lines = settingsLines(s);
    ASSERT_TRUE(lines.contains(QString::fromLatin1(kVerifyDownloadKey)));
    ASSERT_TRUE(lines.contains(QString::fromLatin1(kFirmwareFolderKey)));
    Settings back;
    applySettingsLines(lines, back);
    EXPECT_EQ(back, s);
    // The value "0" turns the check off again, so a key that is present is read as the flag and
    // not as a flag that stays set.
    applySettingsLines({QString::fromLatin1(kVerifyDownloadKey), QStringLiteral("0")}, back);
    EXPECT_FALSE(back.verifyAfterDownload);
}

// Tamrix.ini may hold the update account's password: whoever writes it, it
// is left readable by its owner only, also when it was wider before, and a
// link in its place is replaced rather than followed.
TEST(SettingsFile, OnlyItsOwnerMayReadIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Tamrix.ini"));
    // The mode is taken with lstat, so a link reports itself rather than its target, and a missing
    // path gives -1. The mask 07777 keeps the permission and special bits but not the file type.
    const auto mode = [&path] {
        struct stat st { };
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    Settings settings;
    settings.updatePassword = QStringLiteral("geheim");
    // With umask 022 a plainly created file would be 0644, so a result of 0600 shows that the
    // writer narrows the mode itself. The old mask is restored after the last write.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(writeSettingsFile(path, settings));
    EXPECT_EQ(mode(), 0600) << "a new file";
    // Widening the file to 0644 before writing again checks that an existing mode is narrowed, not
    // only the mode of a new file.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    ASSERT_TRUE(writeSettingsFile(path, settings));
    EXPECT_EQ(mode(), 0600) << "a file that others could read";
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0666), 0);
    QString error;
    // storeLanguagePath rewrites the same file, so it must narrow the mode as well.
    ASSERT_TRUE(storeLanguagePath(path, QStringLiteral("English.lng"), &error)) << error.toStdString();
    EXPECT_EQ(mode(), 0600) << "the language path changed on its own";
    // A mode narrower than 0600 is left as it is by a later write.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0400), 0);
    ASSERT_TRUE(writeSettingsFile(path, settings));
    EXPECT_EQ(mode(), 0400) << "a narrower mode stays";
    ::umask(mask);

    // A link planted in its place: replaced, and the file it names untouched.
    const QString other = dir.filePath(QStringLiteral("other"));
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("other");
    }
    ASSERT_TRUE(QFile::remove(path));
    // The path now names a link to "other". Writing through the link would change that file's
    // contents.
    ASSERT_TRUE(QFile::link(other, path));
    ASSERT_TRUE(storeLanguagePath(path, QStringLiteral("x.lng"), &error));
    // After storeLanguagePath the path is a regular file again, with the owner-only mode.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(mode(), 0600);
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("other"));
}
