// Message boxes as the user sees them.
#include "widgets/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tamrix;

namespace {

// A long path is wrapped at its folders: the box stays on the screen (it
// ran off it, so that the failing file could not be read).
TEST(MessageBox, ALongPathWrapsInsideTheScreen)
{
    QString path = QStringLiteral("/home/bediener");
    while (path.size() < 600)
        path += QStringLiteral("/Gruppen_der_Eierpackstelle_Nord");
    const QString text = QStringLiteral("Die Datei %1 konnte nicht geschrieben werden.").arg(path);
    EXPECT_EQ(QString(wrappableText(text)).remove(QChar(0x200B)), text);

    int width = 0;
    QTimer::singleShot(0, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            width = box->width();
            box->accept();
        }
    });
    showMessage(nullptr, MsgIcon::Error, text);
    const int screen = QApplication::primaryScreen()->availableGeometry().width();
    EXPECT_GT(width, 0);
    EXPECT_LE(width, screen);
}

} // namespace
