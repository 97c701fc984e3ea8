// The graphic editor on the edit frame's page "Bearbeiten": a new graphic
// object, loading picture files, proportional scaling from the kept source
// picture, and the hand-over to the paint editor and back.
#include "widgets/messages.h"
#include "edit/editlogic.h"
#include "edit/graphicpicture.h"
#include "edit/widgets/editframe.h"
#include "edit/widgets/graphiceditorframe.h"
#include "edit/widgets/livenumberedit.h"
#include "edit/widgets/paintwindow.h"
#include "model/datetext.h"
#include "model/printtextfile.h"
#include "widgets/printelement.h"
#include "widgets/printframe.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "testutil.h"

using namespace tamrix;

namespace {

// The byte at index x is read as one dot with 0 for black, the same layout that detailed() writes
// into a whitePicture.
bool black(const QImage &image, int x, int y)
{
    return graphic::toTwoColours(image).constScanLine(y)[x] == 0;
}

// A 200 x 100 picture with one-dot detail.
QImage detailed()
{
    QImage source = graphic::whitePicture(200, 100);
    // A dot turns black where x + 2y is a multiple of 5, for example (0, 0), (5, 0) and (3, 1):
    // one dot in five, in diagonals. A scale that merges dots loses this pattern, so it shows
    // whether a shrink and a grow went back to the kept source.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            if ((x + 2 * y) % 5 == 0)
                source.scanLine(y)[x] = 0;
    return source;
}

// Each test starts from an edit frame holding one graphic object. SetUp links the editor to the
// frame's selection and to the paint window and swaps in a file dialog that records each request
// and answers with chosen. It then inserts the object by a click on page Einfügen and switches to
// page Bearbeiten.
class GraphicEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Beeps are counted as the difference from this start value, not from zero.
        beepsBefore = beepCount();
        editor = new GraphicEditorFrame(&frame.selection());
        editor->setPaintWindow(&paint);
        // An empty chosen stands for a cancelled dialog, because ok is then false.
        editor->setFileDialog([this](const FileDialogRequest &r) {
            requests.push_back(r);
            return FileDialogAnswer{!chosen.isEmpty(), chosen};
        });
        frame.setGraphicEditor(editor, [this] { editor->load(); });
        // New objects take their picture from the editor, which the first test checks is white and
        // kStartSize square.
        frame.setNewGraphicPicture([this] { return editor->newObjectPicture(); });
        frame.setTempFolder(dir.path());
        frame.beginEdit(&group);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        // A graphic object inserted on page "Einfügen".
        frame.setPage(edit::kPageInsert);
        frame.setInsertChoice(2);
        // The click at (20, 0) of the print area places the object that choice 2 selects, so
        // exactly one object exists afterwards.
        QTest::mouseClick(frame.workingFrame()->printArea(), Qt::LeftButton, {}, QPoint(20, 0));
        ASSERT_EQ(work().objectCount(), 1);
        frame.setPage(edit::kPageEdit);
    }
    PrintText &work() { return frame.workingFrame()->text(); }
    PrintObject *object() { return work().object(0); }
    void open() { QTest::mouseClick(frame.elementOf(object()), Qt::LeftButton, {}, QPoint(1, 1)); }
    // The object's picture without the focus mark.
    QImage objectPicture()
    {
        // The focus mark is drawn into the object's picture, so it is taken off before the copy
        // and drawn back after; otherwise every comparison would include the mark.
        frame.selection().removeMark();
        QImage p = graphic::toTwoColours(object()->picture);
        frame.selection().drawMark();
        return p;
    }
    QString savedPicture(const QString &name)
    {
        const QString path = dir.filePath(name);
        // Stored already black-and-white, so the loaded picture can compare equal to
        // toBlackAndWhite(detailed()).
        QImage picture = graphic::toBlackAndWhite(detailed());
        EXPECT_TRUE(picture.save(path));
        return path;
    }
    QByteArray savedFile()
    {
        // Also written without the mark. Tests compare these bytes to show that a failed load or a
        // cancel changed nothing at all.
        frame.selection().removeMark();
        const QString path = dir.filePath(QStringLiteral("check.tmx"));
        savePrintText(work(), path);
        frame.selection().drawMark();
        return testutil::readFile(path);
    }

    // Pins the current day, so date content in the saved file is the same each time it is written.
    ScopedToday today{QDate(2024, 3, 5)};
    QTemporaryDir dir;
    PrintFrame group{1, nullptr};
    EditFrame frame;
    PaintWindow paint;
    GraphicEditorFrame *editor = nullptr;
    QString chosen;
    std::vector<FileDialogRequest> requests;
    int beepsBefore = 0;
};

} // namespace

TEST_F(GraphicEditorTest, NewObjectIsWhiteAtTheEditsSizeAndOpensTheEditor)
{
    EXPECT_EQ(object()->picture.size(), QSize(GraphicEditorFrame::kStartSize, GraphicEditorFrame::kStartSize));
    EXPECT_FALSE(black(object()->picture, 10, 10));
    open();
    ASSERT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->handlersActive());
    // The ratio of width to height is 1.0 because the new picture is square.
    EXPECT_EQ(editor->heightEdit()->position(), 50);
    EXPECT_TRUE(editor->proportionalBox()->isChecked());
    EXPECT_DOUBLE_EQ(editor->ratio(), 1.0);
    EXPECT_EQ(editor->paintButton()->text(), QStringLiteral("Bearbeiten"));
    // Another page hides the editor and switches its handlers off.
    frame.setPage(edit::kPageInsert);
    EXPECT_FALSE(editor->handlersActive());
}

TEST_F(GraphicEditorTest, EditorFitsThePageItIsShownOn)
{
    // The groups lie inside the page "Bearbeiten", and every control inside
    // its group, so that no border or text is cut off.
    open();
    QWidget *page = editor->parentWidget();
    ASSERT_TRUE(page && page->isVisible());
    const QList<QGroupBox *> groups = editor->findChildren<QGroupBox *>();
    ASSERT_EQ(groups.size(), 2);
    for (QGroupBox *group : groups) {
        const QRect onPage(group->mapTo(page, QPoint(0, 0)), group->size());
        EXPECT_TRUE(page->rect().contains(onPage)) << group->objectName().toStdString();
        for (QWidget *control : group->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(group->rect().contains(control->geometry())) << control->objectName().toStdString();
    }
}

TEST_F(GraphicEditorTest, PictureFileIsLoadedScaledProportionallyAndDetailComesBack)
{
    open();
    chosen = savedPicture(QStringLiteral("eggs.png"));
    editor->openButton()->click();
    ASSERT_EQ(requests.size(), 1u);
    // The open request has a German title and bmp as its default extension, and it offers jpg but
    // not emf.
    EXPECT_EQ(requests[0].title, QStringLiteral("Öffnen Grafik"));
    EXPECT_EQ(requests[0].defaultExtension, QStringLiteral("bmp"));
    EXPECT_TRUE(requests[0].shownTypes.contains(QStringLiteral("jpg")));
    EXPECT_FALSE(requests[0].shownTypes.contains(QStringLiteral("emf")));
    const QImage source = graphic::toBlackAndWhite(detailed());
    // A 200 x 100 picture loads unscaled, so the width edit reads 200 and the ratio is 200 / 100 =
    // 2.0.
    EXPECT_EQ(objectPicture(), source);
    EXPECT_EQ(object()->width, 200);
    EXPECT_EQ(editor->widthEdit()->position(), 200);
    EXPECT_DOUBLE_EQ(editor->ratio(), 2.0);

    // Proportional is ticked, so height 30 gives width 30 x 2.0 = 60, and the picture is redrawn
    // at 60 x 30.
    editor->heightEdit()->lineEdit()->setText(QStringLiteral("30"));
    EXPECT_EQ(editor->widthEdit()->position(), 60);
    EXPECT_EQ(object()->picture.size(), QSize(60, 30));
    // Height 600 would need width 1200. Width stops at 1000, so height becomes 1000 / 2.0 = 500.
    editor->heightEdit()->lineEdit()->setText(QStringLiteral("600"));
    EXPECT_EQ(editor->widthEdit()->position(), 1000);
    EXPECT_EQ(editor->heightEdit()->position(), 500);
    // Width 2500 is cut back to 1000 in the edit's own text, and height stays 500.
    editor->widthEdit()->lineEdit()->setText(QStringLiteral("2500"));
    EXPECT_EQ(editor->widthEdit()->text(), QStringLiteral("1000"));
    EXPECT_EQ(editor->heightEdit()->position(), 500);

    // Down to 10 x 5 and back: the source gives every dot again.
    editor->widthEdit()->lineEdit()->setText(QStringLiteral("10"));
    EXPECT_EQ(object()->picture.size(), QSize(10, 5));
    editor->widthEdit()->lineEdit()->setText(QStringLiteral("200"));
    EXPECT_EQ(objectPicture(), source);

    // Unticked: the other side stays.
    editor->proportionalBox()->click();
    // Without the tick the ratio reads 1.0, and height 40 leaves width at 200.
    EXPECT_DOUBLE_EQ(editor->ratio(), 1.0);
    editor->heightEdit()->lineEdit()->setText(QStringLiteral("40"));
    EXPECT_EQ(object()->picture.size(), QSize(200, 40));
    // An empty edit turns red and changes nothing.
    editor->heightEdit()->lineEdit()->setText(QString());
    EXPECT_TRUE(editor->heightEdit()->isRed());
    EXPECT_EQ(object()->picture.size(), QSize(200, 40));
}

TEST_F(GraphicEditorTest, PictureDialogStartsWithEveryPictureTypeAtOnce)
{
    // The dialog opens on one type holding every readable picture type, so
    // that bitmaps, JPEGs and PNGs show side by side (in any letter case),
    // and other files stay out of the list until "*" is chosen.
    const QString pictures = dir.filePath(QStringLiteral("BMP"));
    // A folder named BMP holds three pictures with extensions in mixed case and one text file that
    // must not appear.
    QDir().mkpath(pictures);
    for (const char *name : {"ei.png", "LOGO.BMP", "foto.jpg", "notiz.txt"})
        testutil::writeFile(QDir(pictures).filePath(QLatin1String(name)), "x");
    editor->setFolders(pictures, {}, dir.path());
    const FileDialogRequest request = editor->pictureRequest();
    const QStringList filters = FileDialog::nameFilters(request);
    // At least three filters: the combined picture filter comes first and the catch-all "* (*)"
    // last.
    ASSERT_GE(filters.size(), 3);
    for (const char *type : {"*.bmp", "*.dib", "*.jpg", "*.png", "*.ico"})
        EXPECT_TRUE(filters.first().split(QLatin1Char(' ')).contains(QLatin1String(type))) << type;
    EXPECT_EQ(filters.last(), QStringLiteral("* (*)"));

    QStringList shown;
    QString chosenFilter;
    // FileDialog::execute blocks, so the check runs from a zero-delay timer inside the dialog's
    // loop. The directory model fills in over time, so the timer looks at the list views up to 100
    // times, 20 ms apart, until three names appear, and then rejects the dialog.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        chosenFilter = dialog->selectedNameFilter();
        for (int i = 0; i < 100 && shown.size() < 3; ++i) {
            QTest::qWait(20);
            shown.clear();
            for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>(QStringLiteral("listView"))) {
                QAbstractItemModel *m = view->model();
                const QModelIndex root = view->rootIndex();
                for (int r = 0; r < m->rowCount(root); ++r)
                    shown.append(m->index(r, 0, root).data().toString());
            }
        }
        dialog->reject();
    });
    // The dialog was rejected, so the answer's ok is false.
    EXPECT_FALSE(FileDialog::execute(request, editor).ok);
    EXPECT_EQ(chosenFilter, filters.first());
    shown.sort();
    // Only the three pictures show, whatever the case of their extensions; notiz.txt stays hidden.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("LOGO.BMP"), QStringLiteral("ei.png"), QStringLiteral("foto.jpg")}));
}

TEST_F(GraphicEditorTest, UnreadableFileKeepsThePictureAndBeeps)
{
    open();
    const QByteArray before = savedFile();
    // Three failing loads: a .bmp holding text, an .emf (a type the dialog does not offer) and a
    // file that does not exist. Each one beeps once and leaves the saved bytes unchanged.
    for (const char *name : {"broken.bmp", "drawing.emf", "missing.png"}) {
        chosen = dir.filePath(QLatin1String(name));
        if (QLatin1String(name) != QLatin1String("missing.png"))
            testutil::writeFile(chosen, "not a picture at all");
        editor->openButton()->click();
        EXPECT_EQ(savedFile(), before) << name;
    }
    EXPECT_EQ(beepCount() - beepsBefore, 3);
    // The dialog cancelled: nothing happens, no beep.
    chosen.clear();
    editor->openButton()->click();
    EXPECT_EQ(beepCount() - beepsBefore, 3);
}

TEST_F(GraphicEditorTest, PicturesOverAThousandDotsKeepTheirSize)
{
    open();
    // A 1500 x 20 picture keeps all its dots and only the width edit stops at 1000. The ratio is
    // 50.0, which matches 1000 / 20 and not 1500 / 20 = 75.
    QImage wide = graphic::whitePicture(1500, 20);
    wide.scanLine(3)[1400] = 0;
    chosen = dir.filePath(QStringLiteral("wide.bmp"));
    ASSERT_TRUE(wide.save(chosen));
    editor->openButton()->click();
    EXPECT_EQ(object()->picture.size(), QSize(1500, 20));
    EXPECT_EQ(editor->widthEdit()->position(), 1000);
    EXPECT_DOUBLE_EQ(editor->ratio(), 50.0);
}

TEST_F(GraphicEditorTest, PaintEditorOkReplacesCancelLeavesTheObject)
{
    open();
    chosen = savedPicture(QStringLiteral("eggs.bmp"));
    editor->openButton()->click();
    editor->widthEdit()->lineEdit()->setText(QStringLiteral("20"));
    // Width 20 at ratio 2.0 gives 20 x 10, while the kept source stays 200 x 100.
    ASSERT_EQ(object()->picture.size(), QSize(20, 10));
    const QByteArray before = savedFile();

    // Cancel after painting: the object stays byte for byte.
    QTimer::singleShot(0, &paint, [this] {
        paint.model().invert();
        paint.cancelButton()->click();
    });
    editor->paintButton()->click();
    EXPECT_EQ(savedFile(), before);
    // Cancel keeps the 200 x 100 file picture as the source.
    EXPECT_EQ(editor->sourcePicture().size(), QSize(200, 100));

    // OK: the painted picture becomes the object's and the new source.
    QImage painted;
    QTimer::singleShot(0, &paint, [this, &painted] {
        // The paint window's title carries the object picture's size, 20 x 10, not the size of the
        // source.
        EXPECT_EQ(paint.windowTitle(), QStringLiteral("Malvoro (20 x 10)"));
        paint.model().invert();
        paint.model().setPixel(0, 0, paint::kWhite);
        painted = paint.picture();
        paint.okButton()->click();
    });
    editor->paintButton()->click();
    EXPECT_EQ(objectPicture(), painted);
    // After OK the 20 x 10 painted picture replaces the 200 x 100 source as well as the object's
    // picture.
    EXPECT_EQ(editor->sourcePicture(), painted);
    EXPECT_EQ(editor->widthEdit()->position(), 20);
    // Scaling now starts from the painted picture.
    editor->widthEdit()->lineEdit()->setText(QStringLiteral("40"));
    // Width 40 at ratio 2.0 stretches the painted 20 x 10 picture to 40 x 20; the file picture no
    // longer plays any part.
    EXPECT_EQ(graphic::stretched(painted, 40, 20), objectPicture());
}
