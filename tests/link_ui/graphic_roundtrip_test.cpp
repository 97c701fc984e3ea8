// A graphic object from end to end in the application: inserted in the edit
// frame, a picture file loaded, scaled, painted on in the paint editor,
// taken over with "OK", the group saved and opened again, sent to the
// simulated printer and read back: the dots read back are the dots drawn.
// With TAMRIX_SCREENSHOT_DIR the graphic editor and the paint editor are
// saved there as PNG.
#include "printer_fixture.h"

#include "edit/editlogic.h"
#include "edit/graphicpicture.h"
#include "edit/widgets/editframe.h"
#include "edit/widgets/editinstall.h"
#include "edit/widgets/graphiceditorframe.h"
#include "edit/widgets/livenumberedit.h"
#include "edit/widgets/paintwindow.h"
#include "edit/widgets/workingselection.h"
#include "widgets/printelement.h"
#include "widgets/printframe.h"
#include "testutil.h"

#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

namespace tamrix::printer_ui {

namespace {
const QString kGraphicDownloadDone = QStringLiteral("Download erfolgreich beendet.");
const QString kGraphicUploadDone = QStringLiteral("Upload erfolgreich beendet.");

bool dark(const QImage &image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}
} // namespace

TEST_F(PrinterUiTest, GraphicDrawnInTheEditorComesBackFromThePrinterDotForDot)
{
    addPrinter(3);
    MainWindow &w = start();
    ASSERT_TRUE(waitForCaption(caption("Drucker im Zustand 'Stop']")));
    EditFrame *frame = installEditFrame(w);
    const QString shots = testutil::screenshotDir();

    // A picture file: a frame and a diagonal on 200 x 100.
    QImage file(200, 100, QImage::Format_RGB32);
    file.fill(Qt::white);
    for (int x = 0; x < 200; ++x) {
        file.setPixel(x, 0, qRgb(0, 0, 0));
        file.setPixel(x, 99, qRgb(60, 60, 200)); // dark blue: black
        file.setPixel(x, x / 2, qRgb(0, 0, 0));
    }
    for (int y = 0; y < 100; ++y) {
        file.setPixel(0, y, qRgb(0, 0, 0));
        file.setPixel(199, y, qRgb(200, 200, 200)); // light grey: white
    }
    const QString picturePath = w.folder(Folder::Bmp) + QStringLiteral("eier.png");
    ASSERT_TRUE(file.save(picturePath));
    const QString groupFile = w.folder(Folder::Data) + QStringLiteral("Grafik.tmg");
    w.setFileDialog([groupFile](const FileDialogRequest &) { return FileDialogAnswer{true, groupFile}; });

    // Insert a graphic object on page "Einfügen".
    w.editPrintText();
    ASSERT_TRUE(frame->isVisible());
    frame->pageButton(edit::kPageInsert)->click();
    frame->setInsertChoice(2);
    QTest::mouseClick(frame->workingFrame()->printArea(), Qt::LeftButton, {}, QPoint(30, 2));
    PrintText &work = frame->workingFrame()->text();
    ASSERT_EQ(work.objectCount(), 1);
    PrintObject *o = work.object(0);
    EXPECT_FALSE(o->picture.isNull());

    // Open it on page "Bearbeiten", load the file, scale to 80 x 40.
    frame->pageButton(edit::kPageEdit)->click();
    QTest::mouseClick(frame->elementOf(o), Qt::LeftButton, {}, QPoint(1, 1));
    auto *editor = frame->findChild<GraphicEditorFrame *>();
    ASSERT_TRUE(editor && editor->isVisible());
    std::vector<FileDialogRequest> requests;
    editor->setFileDialog([&](const FileDialogRequest &r) {
        requests.push_back(r);
        return FileDialogAnswer{true, picturePath};
    });
    editor->openButton()->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].places.value(0).folder, w.folder(Folder::Bmp));
    EXPECT_EQ(o->width, 200);
    editor->heightEdit()->lineEdit()->setText(QStringLiteral("40"));
    EXPECT_EQ(editor->widthEdit()->position(), 80);
    ASSERT_EQ(QSize(o->width, o->height), QSize(80, 40));
    if (!shots.isEmpty())
        w.grab().save(shots + QStringLiteral("/graphic_editor.png"));

    // Paint: a filled rectangle with the mouse, then "OK".
    bool painted = false;
    QTimer::singleShot(0, editor, [&] {
        PaintWindow &paint = editor->paintWindow();
        EXPECT_EQ(paint.windowTitle(), QStringLiteral("Malvoro (80 x 40)"));
        paint.toolButton(paint::Tool::FilledRectangle)->click();
        const int z = paint.zoom();
        QTest::mousePress(paint.canvas(), Qt::LeftButton, {}, QPoint(50 * z + 1, 10 * z + 1));
        QTest::mouseMove(paint.canvas(), QPoint(60 * z + 1, 20 * z + 1));
        QTest::mouseRelease(paint.canvas(), Qt::LeftButton, {}, QPoint(60 * z + 1, 20 * z + 1));
        painted = paint.model().isBlack(55, 15);
        if (!shots.isEmpty())
            paint.grab().save(shots + QStringLiteral("/paint_editor.png"));
        paint.okButton()->click();
    });
    editor->paintButton()->click();
    ASSERT_TRUE(painted);

    // The dots drawn: the object's picture without the focus mark.
    frame->selection().removeMark();
    const QImage drawn = graphic::toTwoColours(o->picture);
    const QPoint at(o->left, o->top);
    ASSERT_EQ(drawn.size(), QSize(80, 40));
    EXPECT_TRUE(dark(drawn, 55, 15));
    EXPECT_TRUE(dark(drawn, 0, 20));   // the frame survives shrinking
    EXPECT_TRUE(dark(drawn, 30, 39));  // the dark blue row
    EXPECT_FALSE(dark(drawn, 79, 30)); // the light grey column
    frame->okButton()->click();
    ASSERT_TRUE(w.isGroupView());

    // Save, open the group again, send it and read it back.
    w.groupCommands().saveGroupAs();
    ASSERT_TRUE(QFileInfo::exists(groupFile));
    onMessage = [](const MessageRecord &m) { return m.buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::Yes; };
    w.groupCommands().newGroup();
    ASSERT_EQ(w.printFrame(1)->text().objectCount(), 0);
    w.groupCommands().openGroup();
    ASSERT_EQ(w.printFrame(1)->text().objectCount(), 1);
    EXPECT_EQ(graphic::toTwoColours(w.printFrame(1)->text().object(0)->picture), drawn);

    messages.clear();
    w.setCurrentPrintFrame(1);
    w.transferCommand(MainCommand::TextToPrinter);
    ASSERT_TRUE(waitForMessage(kGraphicDownloadDone, 60000));
    ASSERT_TRUE(w.isGroupView());
    messages.clear();
    w.transferCommand(MainCommand::TextFromPrinter);
    ASSERT_TRUE(waitForMessage(kGraphicUploadDone, 60000));
    const PrintText &back = ui->frame()->printFrame()->text();
    ASSERT_EQ(back.objectCount(), 1);
    const QImage raster = back.object(0)->picture;
    int mismatches = 0;
    int blackDots = 0;
    for (int y = 0; y < std::min(raster.height(), 50); ++y) {
        for (int x = 0; x < std::min(raster.width(), 500); ++x) {
            const QPoint p = QPoint(x, y) - at;
            const bool expected = drawn.rect().contains(p) && dark(drawn, p.x(), p.y());
            blackDots += expected;
            mismatches += dark(raster, x, y) != expected;
        }
    }
    EXPECT_GT(blackDots, 300);
    EXPECT_EQ(mismatches, 0);
    QTest::mouseClick(ui->frame()->okButton(), Qt::LeftButton);
}

} // namespace tamrix::printer_ui
