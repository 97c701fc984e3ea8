// Tamrix.ini: comments of the controller inputs that read like key lines.
#include "service/settingsfile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tamrix;

// Input comments that look like section headers, key lines or another input's key come back
// unchanged after a write and a read; a line break in a comment is stored as a space, so the
// comment comes back on one line.
TEST(ServiceSettingsFile, CommentThatLooksLikeAKeyStaysAComment)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QString::fromLatin1(kSettingsFileName));
    Settings s;
    s.languageFile = QStringLiteral("English.lng");
    s.inputComments[0] = QStringLiteral("[Kommunikation]");
    s.inputComments[1] = QStringLiteral("[Form_Sprachen->PfadFileName]");
    s.inputComments[2] = inputCommentKey(9);
    s.inputComments[7] = QStringLiteral("Band\nstopp");
    s.serialUsb = false;
    s.bluetooth = true;
    ASSERT_TRUE(writeSettingsFile(path, s));

    Settings back;
    ASSERT_TRUE(readSettingsFile(path, back));
    Settings expected = s;
    expected.inputComments[7] = QStringLiteral("Band stopp"); // one line
    EXPECT_EQ(back, expected);
}
