// The main window with a group of several print texts, compared with the
// picture kept in tests/data/app/mainwindow.png. Where a font resolves to
// another family than when the picture was made, the widgets drawn in that
// font are left out of the comparison; everything else must match exactly.
// TAMRIX_UPDATE_GOLDENS=1 writes the picture anew.
#include "mainwindow_fixture.h"

#include "model/datetext.h"
#include "model/objectdraw.h"
#include "testutil.h"
#include "widgets/printelement.h"
#include "widgets/groupview.h"

#include <QAbstractButton>
#include <QFile>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QTabBar>

using namespace tamrix;
using tamrix::testing_ui::MainWindowTest;

namespace {

const QString kPicture = QStringLiteral(TAMRIX_TEST_DATA "/app/mainwindow.png");
const QString kFonts = QStringLiteral(TAMRIX_TEST_DATA "/app/mainwindow-fonts.txt");

QString resolved(const QString &face)
{
    return QFontInfo(QFont(face)).family();
}

// Fills the group shown in the picture.
void buildGroup(MainWindow &w)
{
    // 1: a text and a date.
    PrintText &t1 = w.printFrame(1)->text();
    setObjectText(*t1.insertObject(kKindText, 4, 2), QStringLiteral("Freiland 0-DE-0312341"));
    PrintObject *date = t1.insertObject(kKindDate, 330, 12);
    date->changeMode = 0;
    updateDateText(*date);
    drawObject(*date);
    // 2: a graphic (an egg outline with a hatch) and a small text.
    PrintText &t2 = w.printFrame(2)->text();
    QImage egg(60, 46, QImage::Format_RGB32);
    egg.fill(Qt::white);
    {
        QPainter p(&egg);
        p.setPen(QPen(Qt::black, 3));
        p.drawEllipse(8, 2, 44, 41);
        for (int x = 14; x < 48; x += 6)
            p.drawLine(x, 14, x, 32);
    }
    t2.insertObject(kKindGraphic, 20, 2)->setPicture(egg);
    FontSpec small;
    small.size = 12;
    small.bold = true;
    PrintObject *o = t2.insertObject(kKindText, 100, 14);
    o->font = small;
    setObjectText(*o, QStringLiteral("Bodenhaltung"));
    // 3: a shorter print length (25 mm) with a text reaching beyond it.
    PrintText &t3 = w.printFrame(3)->text();
    PrintParameters p3;
    p3.printLength = 25;
    t3.setParameters(p3);
    setObjectText(*t3.insertObject(kKindText, 150, 8), QStringLiteral("Länge 25 mm"));
    // 5: a face that is not installed (drawn on yellow).
    PrintText &t5 = w.printFrame(5)->text();
    PrintObject *missing = t5.insertObject(kKindText, 60, 10);
    FontSpec unknown;
    unknown.face = QStringLiteral("Keine Schrift");
    unknown.size = 14;
    missing->font = unknown;
    setObjectText(*missing, QStringLiteral("Schrift fehlt"));
    for (int n = 1; n <= 8; ++n)
        w.printFrame(n)->syncFromText();
    w.setCurrentPrintFrame(3);
}

// Rectangles (in window coordinates) of the widgets drawn in `family`.
QList<QRect> widgetsInFont(QWidget *window, const QString &requested)
{
    QList<QRect> rects;
    for (QWidget *child : window->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(window))
            continue;
        bool hasText = qobject_cast<QLabel *>(child) || qobject_cast<QAbstractButton *>(child) || qobject_cast<QTabBar *>(child);
        if (auto *e = qobject_cast<PrintElement *>(child))
            hasText = !e->object()->isGraphic() && e->object()->font.face == requested;
        else if (hasText)
            hasText = child->font().family() == requested;
        if (hasText)
            rects.append(QRect(child->mapTo(window, QPoint(0, 0)), child->size()));
    }
    return rects;
}

} // namespace

TEST_F(MainWindowTest, MainWindowMatchesItsPicture)
{
    ScopedToday today(QDate(2026, 3, 14));
    MainWindow &w = start();
    buildGroup(w);
    w.show();
    QImage shot = w.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(792, 573));

    // The clock panel shows today's date: never compared.
    const QRect clock(704, 548, 86, 25);
    const QStringList faces{QStringLiteral("Verdana"), QStringLiteral("Arial"), QStringLiteral("Keine Schrift")};
    QStringList fontLines;
    for (const QString &face : faces)
        fontLines.append(face + QLatin1Char('=') + resolved(face));

    if (qEnvironmentVariableIntValue("TAMRIX_UPDATE_GOLDENS") == 1 || !QFile::exists(kPicture)) {
        shot.save(kPicture, "PNG");
        testutil::writeFile(kFonts, fontLines.join(QLatin1Char('\n')).toUtf8() + '\n');
        GTEST_SKIP() << "picture written: " << kPicture.toStdString();
    }
    QImage expected(kPicture);
    expected = expected.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.size(), shot.size());

    QList<QRect> ignored{clock};
    const QStringList recorded = QString::fromUtf8(testutil::readFile(kFonts)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &face : faces)
        if (!recorded.contains(face + QLatin1Char('=') + resolved(face)))
            ignored += widgetsInFont(&w, face);

    int differing = 0;
    QImage diff = shot.copy();
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QPoint pt(x, y);
            if (shot.pixel(pt) == expected.pixel(pt))
                continue;
            if (std::any_of(ignored.begin(), ignored.end(), [&](const QRect &r) { return r.contains(pt); }))
                continue;
            ++differing;
            diff.setPixel(pt, qRgb(255, 0, 255));
        }
    if (differing)
        diff.save(QDir::temp().filePath(QStringLiteral("tamrix-mainwindow-diff.png")));
    EXPECT_EQ(differing, 0) << "differences marked in " << QDir::temp().filePath(QStringLiteral("tamrix-mainwindow-diff.png")).toStdString();
}
