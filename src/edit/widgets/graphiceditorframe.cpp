/*
 * Builds the picture panel of the editing page and keeps the selected graphic object's picture in
 * step with its controls. load() copies the selected object's picture, passed through
 * graphic::toTwoColours, into both the source and the scaled picture and shows its size in the
 * edits. The height and width edits report through applyHeight and applyWidth, which get a size
 * pair from the graphic helpers, stretch the source to it and hand the result to giveObject. A
 * picture file or the paint editor's result enters through takeNewSource, which replaces both
 * pictures and takes a new ratio. m_active gates the size handlers: it is false until load() has
 * finished and again once the panel is hidden.
 */
#include "edit/widgets/graphiceditorframe.h"
#include "widgets/widgetlook.h"

#include "model/colors.h"
#include "widgets/messages.h"
#include "edit/graphicpicture.h"
#include "edit/widgets/livenumberedit.h"
#include "edit/widgets/paintwindow.h"
#include "edit/widgets/workingselection.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "model/printtext.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStandardPaths>
#include <QToolButton>

namespace tamrix {

namespace {
// Every caption key of this panel is this prefix plus a control name and "->Caption"; the picture
// dialog's own place texts are keyed under it too.
const QString kGraphicEditorKey = QStringLiteral("Form_Main->Frame_Bearbeiten->Frame_BearbeitenBild->");

// Draws the paint button's 32x32 icon in code: a frame filled with staggered 2x2 dots, with a
// thick stroke across it. Rows sit at y = 9, 12, 15, 18 and 21; odd rows start at x = 5 + 1*2 = 7
// and even rows at x = 5, each stepping by 4, so neighbouring rows are offset by two pixels.
QIcon paintGlyph()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(2, 6, 22, 20);
    for (int y = 9; y < 24; y += 3)
        for (int x = 5 + (y % 2) * 2; x < 22; x += 4)
            p.fillRect(x, y, 2, 2, Qt::black);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(16, 22, 29, 4);
    p.end();
    return QIcon(pm);
}
} // namespace

// Every control gets a fixed geometry inside a 666x200 panel. Because the panel starts hidden and
// m_active starts false, the initial loads of the edits reach no object.
GraphicEditorFrame::GraphicEditorFrame(WorkingSelection *selection, QWidget *parent)
    : QWidget(parent)
    , m_sel(selection)
{
    setObjectName(QStringLiteral("Frame_BearbeitenBild"));
    resize(666, 200);

    m_objectGroup = new QGroupBox(this);
    m_objectGroup->setObjectName(QStringLiteral("GroupBox_Grafik"));
    m_objectGroup->setGeometry(8, 4, 200, 116);
    m_paintButton = new QToolButton(m_objectGroup);
    m_paintButton->setObjectName(QStringLiteral("SpeedButton_Paint"));
    m_paintButton->setGeometry(16, 30, 168, 56);
    m_paintButton->setIcon(paintGlyph());
    m_paintButton->setIconSize(QSize(32, 32));
    m_paintButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The two texts of the group: its caption and the paint button's.
    bindText(this, kGraphicEditorKey + QStringLiteral("GroupBox_Grafik->Caption"),
             [this](const QString &t) {
                 const QStringList lines = t.split(QLatin1Char('\n'));
                 m_objectGroup->setTitle(lines.value(0));
                 m_paintButton->setText(lines.value(1));
             });

    m_pictureGroup = new QGroupBox(this);
    m_pictureGroup->setObjectName(QStringLiteral("GroupBox_Bild"));
    m_pictureGroup->setGeometry(216, 4, 442, 116);
    m_openButton = new QToolButton(m_pictureGroup);
    m_openButton->setObjectName(QStringLiteral("SpeedButton_Laden"));
    m_openButton->setGeometry(12, 28, 90, 27);
    bindText(m_openButton, "text", kGraphicEditorKey + QStringLiteral("SpeedButton_Laden->Caption"));

    bindText(placeLabel(m_pictureGroup, QStringLiteral("Label_Hoehe"), {112, 28, 56, 21}), "text",
             kGraphicEditorKey + QStringLiteral("Label_Hoehe->Caption"));
    // Height and width share the range graphic::kMinEditSize to graphic::kMaxEditSize, and
    // LiveNumberEdit clamps typed values into it.
    m_height = new LiveNumberEdit(graphic::kMinEditSize, graphic::kMaxEditSize, m_pictureGroup);
    m_height->setObjectName(QStringLiteral("Edit_Hoehe"));
    m_height->setGeometry(168, 28, 80, 21);
    placeLabel(m_pictureGroup, QStringLiteral("Label_HoeheEinheit"), {252, 28, 36, 21})->setText(QStringLiteral("Dots"));
    bindText(placeLabel(m_pictureGroup, QStringLiteral("Label_Breite"), {112, 60, 56, 21}), "text",
             kGraphicEditorKey + QStringLiteral("Label_Breite->Caption"));
    m_width = new LiveNumberEdit(graphic::kMinEditSize, graphic::kMaxEditSize, m_pictureGroup);
    m_width->setObjectName(QStringLiteral("Edit_Breite"));
    m_width->setGeometry(168, 60, 80, 21);
    placeLabel(m_pictureGroup, QStringLiteral("Label_BreiteEinheit"), {252, 60, 36, 21})->setText(QStringLiteral("Dots"));
    // load() is used rather than setValue, so that accepted is not emitted while the panel is
    // being built.
    m_height->load(kStartSize);
    m_width->load(kStartSize);

    bindText(placeLabel(m_pictureGroup, QStringLiteral("Label_GrafikWinkel"), {290, 28, 48, 21}), "text",
             kGraphicEditorKey + QStringLiteral("Label_GrafikWinkel->Caption"));
    // The angle edit is a display only. It is read-only and silver, its step buttons are disabled,
    // and nothing in this file moves it from 0.
    m_angle = new NumberEdit(m_pictureGroup);
    m_angle->setObjectName(QStringLiteral("Edit_GrafikWinkel"));
    m_angle->setRange(-179, 180);
    m_angle->setGeometry(338, 28, 50, 21);
    m_angle->setValue(0);
    m_angle->lineEdit()->setReadOnly(true);
    m_angle->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    {
        QPalette pal = m_angle->palette();
        pal.setColor(QPalette::Base, colors::silver);
        m_angle->setPalette(pal);
        for (QToolButton *b : m_angle->findChildren<QToolButton *>())
            b->setEnabled(false);
    }
    bindText(placeLabel(m_pictureGroup, QStringLiteral("Label_GrafikWinkelEinheit"), {392, 28, 46, 21}), "text", // "degrees", "degrés"
             kGraphicEditorKey + QStringLiteral("Label_GrafikWinkelEinheit->Caption"));

    m_proportional = new QCheckBox(m_pictureGroup);
    m_proportional->setObjectName(QStringLiteral("CheckBox_Proportional"));
    m_proportional->setGeometry(112, 88, 160, 21);
    m_proportional->setChecked(true);
    bindText(m_proportional, "text", kGraphicEditorKey + QStringLiteral("CheckBox_Proportional->Caption"));

    // The picture dialog's place named after the program; its other texts are
    // keys of the key table.
    TextRegistry::instance().define(kGraphicEditorKey + QStringLiteral("AnsiString_FileDialog_OrtTamrix50"), QStringLiteral("Tamrix50"));

    // The proportional box is connected through clicked, so only a user's click runs
    // applyProportional. The setChecked calls in load() and takeNewSource therefore call
    // applyProportional themselves.
    connect(m_openButton, &QToolButton::clicked, this, &GraphicEditorFrame::openPictureFile);
    connect(m_paintButton, &QToolButton::clicked, this, &GraphicEditorFrame::editInPaintEditor);
    connect(m_height, &LiveNumberEdit::accepted, this, &GraphicEditorFrame::applyHeight);
    connect(m_width, &LiveNumberEdit::accepted, this, &GraphicEditorFrame::applyWidth);
    connect(m_proportional, &QCheckBox::clicked, this, &GraphicEditorFrame::applyProportional);
    hide();
}

// The folders are only stored here; pictureRequest reads them each time it builds the dialog's
// places.
void GraphicEditorFrame::setFolders(const QString &pictureFolder, const QStringList &olderPictureFolders,
                                    const QString &tempFolder)
{
    m_pictureFolder = pictureFolder;
    m_olderPictureFolders = olderPictureFolders;
    m_tempFolder = tempFolder;
}

// The pointer set by setPaintWindow is used when present and is not owned; otherwise the program's
// single PaintWindow is used.
PaintWindow &GraphicEditorFrame::paintWindow() const
{
    return m_paint ? *m_paint : PaintWindow::instance();
}

QImage GraphicEditorFrame::newObjectPicture() const
{
    // Width comes first, then height, both taken from the edits' current positions. With no object
    // loaded yet this gives 50x50 (kStartSize).
    return graphic::whitePicture(m_width->position(), m_height->position());
}

FileDialogRequest GraphicEditorFrame::pictureRequest() const
{
    const QString main = QStringLiteral("Form_Main->");
    // A folder that is empty or does not exist is passed as an empty path. The older folders are
    // read with value(0) and value(1), so a shorter list yields empty strings, which this turns
    // into empty paths as well.
    auto existing = [](const QString &folder) { return !folder.isEmpty() && QDir(folder).exists() ? folder : QString(); };
    FileDialogRequest r;
    r.title = tx(kGraphicEditorKey + QStringLiteral("OpenPictureDialog->Title"));
    r.defaultExtension = QStringLiteral("bmp");
    r.save = false;
    // Each place is a caption and a folder. The "-" entries carry no folder, and the Arbeitsplatz
    // entry gets the root path without the existence check.
    r.places = {
        {tx(main + QStringLiteral("AnsiString_FileDialog_OrtTamrix")), existing(m_pictureFolder)},
        {QStringLiteral("-"), QString()},
        {tx(main + QStringLiteral("AnsiString_FileDialog_OrtTamrix20")), existing(m_olderPictureFolders.value(0))},
        {tx(kGraphicEditorKey + QStringLiteral("AnsiString_FileDialog_OrtTamrix50")), existing(m_olderPictureFolders.value(1))},
        {QStringLiteral("-"), QString()},
        {tx(kGraphicEditorKey + QStringLiteral("AnsiString_FileDialog_OrtEigeneDateien")),
         existing(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))},
        {tx(kGraphicEditorKey + QStringLiteral("AnsiString_FileDialog_OrtDesktop")),
         existing(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation))},
        {tx(kGraphicEditorKey + QStringLiteral("AnsiString_FileDialog_OrtArbeitsplatz")), QDir::rootPath()},
        // No network neighbourhood here: the place is left out.
        {tx(kGraphicEditorKey + QStringLiteral("AnsiString_FileDialog_OrtNetzwerkumgebung")), QString()},
    };
    r.shownTypes = graphic::readableExtensions();
    // Every picture type at once first, then each type alone and all files;
    // what cannot be read is refused on loading.
    r.allShownTypesFirst = true;
    r.showAllFiles = true;
    // The work folder is the "BMP" subfolder of the temporary folder; it is left unset when no
    // temporary folder was given.
    if (!m_tempFolder.isEmpty())
        r.workFolder = QDir(m_tempFolder).filePath(QStringLiteral("BMP"));
    return r;
}

// --- loading the editor --------------------------------------------------------------

void GraphicEditorFrame::load()
{
    // The handlers stay off for the whole load. With no selection the method returns with the
    // panel inactive and its visibility unchanged.
    m_active = false;
    PrintObject *o = m_sel->selected();
    if (!o)
        return;
    // The picture without the focus mark.
    const bool marked = m_sel->isMarked();
    // The mark state is read before the mark is removed, so the mark is redrawn only when it was
    // shown before. m_scaled starts equal to the source, so the first resize stretches the full
    // picture.
    m_sel->removeMark();
    m_source = o->picture.isNull() ? QImage() : graphic::toTwoColours(o->picture);
    m_scaled = m_source;
    if (marked)
        m_sel->drawMark();
    // An object without a picture shows its own width and height, and its source stays null. For
    // example, an object of 120x40 with no picture fills the edits with 120 and 40, and a later
    // resize produces a white picture of the new size.
    const int w = o->picture.isNull() ? o->width : o->picture.width();
    const int h = o->picture.isNull() ? o->height : o->picture.height();
    showSize(w, h);
    // The box is checked on every load and the ratio is taken from the size just shown, because
    // setChecked does not emit clicked.
    m_proportional->setChecked(true);
    applyProportional();
    show();
    setEnabled(true);
    raise();
    setFocus();
    // The handlers are enabled only after the panel is shown, raised and focused.
    m_active = true;
}

void GraphicEditorFrame::hideEvent(QHideEvent *event)
{
    // While hidden, edits changed behind another editor cannot write into whatever object is
    // selected at that time.
    m_active = false;
    QWidget::hideEvent(event);
}

void GraphicEditorFrame::showSize(int width, int height)
{
    // Loads width before height without reporting, with the handlers off, then restores the
    // caller's m_active. This lets the size handlers call it in the middle of their own work.
    const bool was = m_active;
    m_active = false;
    m_width->load(width);
    m_height->load(height);
    m_active = was;
}

void GraphicEditorFrame::giveObject(const QImage &picture)
{
    // Without a selection nothing changes. Otherwise the mark is taken off, the picture is set,
    // the mark is drawn again and the selection is synced, the same bracket the other editors use
    // around every object change.
    if (!m_sel->selected())
        return;
    m_sel->removeMark();
    m_sel->text().setSelectedPicture(picture);
    m_sel->drawMark();
    m_sel->syncSelected();
}

void GraphicEditorFrame::takeNewSource(const QImage &picture)
{
    // Both pictures become the new one and the edits show its size. The object receives it
    // unscaled, and the ratio is taken afresh from the new size with the box checked. m_active is
    // left true afterwards, whatever it was before.
    m_source = picture;
    m_scaled = picture;
    m_active = false;
    showSize(picture.width(), picture.height());
    m_active = true;
    giveObject(m_scaled);
    m_proportional->setChecked(true);
    applyProportional();
}

// --- handlers ------------------------------------------------------------------------------

void GraphicEditorFrame::openPictureFile()
{
    const FileDialogRequest request = pictureRequest();
    // A function set with setFileDialog takes the place of the program's dialog. A cancelled
    // dialog or an empty path does nothing.
    const FileDialogAnswer answer = m_fileDialog ? m_fileDialog(request) : FileDialog::execute(request, this);
    if (!answer.ok || answer.path.isEmpty())
        return;
    loadPictureFile(answer.path);
}

bool GraphicEditorFrame::loadPictureFile(const QString &path)
{
    const graphic::LoadedPicture loaded = graphic::loadPictureFile(path);
    if (!loaded.ok()) {
        // The object keeps its picture.
        beep(BeepKind::Error);
        return false;
    }
    takeNewSource(loaded.picture);
    return true;
}

void GraphicEditorFrame::applyProportional()
{
    // The ratio is taken from the box state and the current width and height. It is renewed only
    // on a click, a load or a new source, so later resizes all use the proportion captured at that
    // moment.
    m_ratio = graphic::proportionRatio(m_proportional->isChecked(), m_width->position(), m_height->position());
}

void GraphicEditorFrame::applyHeight(int height)
{
    // The size pair comes from graphic::heightChanged, given the box state, the stored ratio and
    // the current width. showSize writes both values back without reporting, so the width edit's
    // new value does not start applyWidth. A null source yields a white picture of the new size.
    if (!m_active)
        return;
    const graphic::SizePair s =
        graphic::heightChanged(height, m_proportional->isChecked(), m_ratio, m_width->position());
    showSize(s.width, s.height);
    m_scaled = m_source.isNull() ? graphic::whitePicture(s.width, s.height)
                                 : graphic::stretched(m_source, s.width, s.height);
    giveObject(m_scaled);
}

void GraphicEditorFrame::applyWidth(int width)
{
    // Mirrors applyHeight with the roles swapped, using graphic::widthChanged and the current
    // height.
    if (!m_active)
        return;
    const graphic::SizePair s =
        graphic::widthChanged(width, m_proportional->isChecked(), m_ratio, m_height->position());
    showSize(s.width, s.height);
    m_scaled = m_source.isNull() ? graphic::whitePicture(s.width, s.height)
                                 : graphic::stretched(m_source, s.width, s.height);
    giveObject(m_scaled);
}

void GraphicEditorFrame::editInPaintEditor()
{
    // The paint editor gets the scaled picture, or a white picture of the edits' size when none
    // exists yet. A non-zero result from load() or any exec result other than Accepted leaves the
    // object and the pictures unchanged.
    if (!m_sel->selected())
        return;
    PaintWindow &paint = paintWindow();
    const QImage picture = m_scaled.isNull() ? newObjectPicture() : m_scaled;
    if (paint.load(picture) != 0)
        return;
    if (paint.exec() != QDialog::Accepted)
        return;
    // The returned picture becomes the new source at its own size, so later scaling starts from
    // what was painted.
    takeNewSource(graphic::toTwoColours(paint.picture()));
}

} // namespace tamrix
