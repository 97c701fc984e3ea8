/*
 * A modal pixel editor for one picture held in a paint::PaintModel. PaintCanvas draws the picture
 * at an integer zoom, with an optional grid and the model's dotted selection frame, and passes
 * mouse presses, drags and releases to the model in picture coordinates. PaintWindow builds the
 * top panel (zoom, grid, colour order, transparency, thickness, whole-picture operations, undo and
 * redo), the left tool column and the bottom OK/Cancel panel, and keeps the chosen settings in
 * m_state. load gives the model its picture; showEvent opens a model session with begin and
 * hideEvent closes it with end. Each picture change reaches pictureChanged, which repaints and
 * refreshes the undo and paste buttons, while one event filter turns the wheel into zoom, the
 * bottom panel into a resize grip and clicks on small panels into use of their control.
 */
#include "edit/widgets/paintwindow.h"

#include "model/colors.h"
#include "widgets/appservices.h"
#include "widgets/messages.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"

#include <QBitmap>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace tamrix {

using paint::Tool;

namespace {

// Prefix of each text key of this window; a key is the prefix, the control's object name and
// "->Caption" or "->Hint".
const QString kPaintWindowKey = QStringLiteral("Form_Paint->");
// Side length in pixels of every tool and operation button that makeButton creates.
constexpr int kButtonSize = 30;

// Pairs a tool with the object name of its button; the name also forms the button's hint key.
struct ToolInfo {
    Tool tool;
    const char *name;
};
// The order of this table is the order of the buttons in the left column. buildToolPanel uses each
// tool's enum value as the button group id, so an id from idClicked converts straight back to a
// Tool.
constexpr ToolInfo kToolInfo[] = {
    {Tool::Draw, "SpeedButton_Zeichnen"},
    {Tool::Brush, "SpeedButton_Pinsel"},
    {Tool::Line, "SpeedButton_Linie"},
    {Tool::Rectangle, "SpeedButton_Rechteck"},
    {Tool::FilledRectangle, "SpeedButton_RechteckGefuellt"},
    {Tool::Ellipse, "SpeedButton_Kreis"},
    {Tool::FilledEllipse, "SpeedButton_KreisGefuellt"},
    {Tool::Fill, "SpeedButton_Fuellen"},
    {Tool::Copy, "SpeedButton_Kopieren"},
    {Tool::Cut, "SpeedButton_Ausschneiden"},
    {Tool::Paste, "SpeedButton_Einfuegen"},
};

// A button glyph drawn by `draw` on a 20 x 20 field.
QIcon toolGlyph(const std::function<void(QPainter &)> &draw)
{
    // 20 x 20 on a transparent ground, so the glyph sits inside the 30 x 30 button and the button
    // face shows around the strokes.
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    // draw may change pen and brush freely; the painter is local, so its settings never carry over
    // to another glyph.
    draw(p);
    p.end();
    return QIcon(pm);
}

QIcon toolGlyph(Tool tool)
{
    switch (tool) {
    case Tool::Draw:
        return toolGlyph([](QPainter &p) {
            p.drawLine(4, 16, 15, 5);
            p.drawLine(5, 17, 16, 6);
            p.drawPoint(3, 17);
        });
    case Tool::Brush:
        return toolGlyph([](QPainter &p) {
            p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(5, 15, 15, 5);
        });
    case Tool::Line: return toolGlyph([](QPainter &p) { p.drawLine(3, 16, 16, 3); });
    case Tool::Rectangle: return toolGlyph([](QPainter &p) { p.drawRect(3, 5, 13, 10); });
    case Tool::FilledRectangle: return toolGlyph([](QPainter &p) { p.fillRect(3, 5, 14, 11, Qt::black); });
    case Tool::Ellipse: return toolGlyph([](QPainter &p) { p.drawEllipse(2, 4, 15, 11); });
    case Tool::FilledEllipse:
        return toolGlyph([](QPainter &p) {
            p.setBrush(Qt::black);
            p.drawEllipse(2, 4, 15, 11);
        });
    case Tool::Fill:
        return toolGlyph([](QPainter &p) {
            p.setBrush(Qt::black);
            p.drawPolygon(QPolygon({QPoint(3, 9), QPoint(10, 3), QPoint(16, 9), QPoint(10, 15)}));
            p.drawEllipse(15, 12, 3, 5);
        });
    case Tool::Copy:
    case Tool::Cut:
    case Tool::Paste:
        // Copy, cut and paste share one dotted frame and differ by its colour; paste also gets a
        // filled block inside the frame.
        return toolGlyph([tool](QPainter &p) {
            const QColor c = tool == Tool::Copy ? QColor(0, 90, 200) : tool == Tool::Cut ? colors::red
                                                                                         : colors::progressGreen;
            p.setPen(QPen(c, 1, Qt::DotLine));
            p.drawRect(2, 3, 15, 13);
            if (tool == Tool::Paste)
                p.fillRect(6, 7, 8, 6, Qt::black);
        });
    }
    // Reached only for a tool without a case above; such a tool gets an empty icon.
    return {};
}

// The cursors of the tools ("DRAW", "ERASE", "FILL"; "PLUS" is the cross).
QCursor toolCursor(Tool tool)
{
    // Cursors are 32 x 32 pixmaps with a hot spot per tool, placed where the tool acts: for Draw
    // it is (0, 19), the tip of the pen.
    auto make = [](const std::function<void(QPainter &)> &draw, int hotX, int hotY) {
        QPixmap pm(32, 32);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        draw(p);
        p.end();
        return QCursor(pm, hotX, hotY);
    };
    switch (tool) {
    case Tool::Draw:
        return make(
            [](QPainter &p) {
                // The white 3-pixel stroke under the black lines keeps the pen cursor visible over
                // black pixels.
                p.setPen(QPen(Qt::white, 3));
                p.drawLine(1, 18, 14, 5);
                p.setPen(QPen(Qt::black, 1));
                p.drawLine(1, 18, 14, 5);
                p.drawLine(2, 19, 15, 6);
                p.drawPoint(0, 19);
            },
            0, 19);
    case Tool::Brush:
        return make(
            [](QPainter &p) {
                // A 9 x 9 square with the hot spot at its centre (4, 4), so the brush is centred
                // on the pointer.
                p.fillRect(0, 0, 9, 9, Qt::white);
                p.setPen(Qt::black);
                p.drawRect(0, 0, 8, 8);
                p.drawPoint(4, 4);
            },
            4, 4);
    case Tool::Fill:
        return make(
            [](QPainter &p) {
                p.setPen(Qt::black);
                p.setBrush(Qt::white);
                p.drawPolygon(QPolygon({QPoint(4, 10), QPoint(11, 3), QPoint(18, 10), QPoint(11, 17)}));
                p.setBrush(Qt::black);
                p.drawEllipse(1, 12, 3, 6);
            },
            2, 18);
    // Every other tool, the shapes and copy, cut and paste included, uses the standard cross
    // cursor.
    default: return QCursor(Qt::CrossCursor);
    }
}

// The caption format "Malvoro (%d x %d)" filled with width and height.
QString captionFor(QString format, int width, int height)
{
    // The first "%d" takes the width and the next the height; a format with fewer "%d" keeps what
    // it has. Example: "Malvoro (%d x %d)" with 40 and 30 gives "Malvoro (40 x 30)".
    for (const int value : {width, height}) {
        const qsizetype at = format.indexOf(QLatin1String("%d"));
        if (at < 0)
            break;
        // The inserted digits contain no "%d", so the next indexOf finds the following
        // placeholder.
        format.replace(at, 2, QString::number(value));
    }
    return format;
}

// A small panel around a control: clicking the panel works the control.
QWidget *smallPanel(QWidget *parent, const QString &name)
{
    // The frame gets an empty horizontal layout; callers add controls to panel->layout() and
    // install the window's event filter on the panel, so a click on its border reaches
    // eventFilter.
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto *l = new QHBoxLayout(panel);
    l->setContentsMargins(4, 2, 4, 2);
    l->setSpacing(4);
    return panel;
}

} // namespace

// --- canvas -------------------------------------------------------------------------------

PaintCanvas::PaintCanvas(paint::PaintModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("Image_Paint"));
    // paintEvent fills its whole update rectangle itself, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, which is the only case
    // mouseMoveEvent handles.
    setMouseTracking(false);
}

void PaintCanvas::setZoom(int zoom)
{
    // Zoom is at least 1, so toPicture never divides by zero.
    m_zoom = std::max(1, zoom);
    resizeToPicture();
    update();
}

void PaintCanvas::setGrid(bool shown)
{
    m_grid = shown;
    update();
}

void PaintCanvas::resizeToPicture()
{
    // One extra pixel in each direction holds the last grid line at width * zoom and height *
    // zoom: a 40 x 30 picture at zoom 4 gives a 161 x 121 canvas.
    resize(m_model.width() * m_zoom + 1, m_model.height() * m_zoom + 1);
}

QPoint PaintCanvas::toPicture(QPoint pos) const
{
    // Integer division maps each zoomed block back to its picture pixel: at zoom 4, widget x 0 to
    // 3 is pixel 0 and x 13 is pixel 3.
    return QPoint(pos.x() / m_zoom, pos.y() / m_zoom);
}

void PaintCanvas::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    const QRect area = event->rect();
    // The whole update area is first filled with the window colour, so the extra grid pixel and
    // any area past the picture are painted too.
    p.fillRect(area, palette().color(QPalette::Window));
    const int z = m_zoom;
    const int w = m_model.width(), h = m_model.height();
    if (w < 1 || h < 1)
        return;
    // Only the pixels in view are drawn, so that a large picture at 16x costs
    // no more than a small one.
    const int x0 = std::max(0, area.left() / z), y0 = std::max(0, area.top() / z);
    // Example: an update area from x 10 to 50 at zoom 8 gives columns 10 / 8 = 1 to 50 / 8 = 6,
    // clipped to the picture's last column.
    const int x1 = std::min(w - 1, area.right() / z), y1 = std::min(h - 1, area.bottom() / z);
    // Happens when the update area lies wholly in the extra border pixel or past the picture.
    if (x0 > x1 || y0 > y1)
        return;
    const QRect source(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    // drawImage scales the visible source pixels by z into the target rectangle.
    p.drawImage(QRect(x0 * z, y0 * z, source.width() * z, source.height() * z), m_model.picture(), source);
    if (m_grid) {
        p.setPen(colors::silver);
        const int top = y0 * z, bottom = (y1 + 1) * z;
        const int left = x0 * z, right = (x1 + 1) * z;
        // Lines run from x0 to x1 + 1, so the right and bottom edges of the last visible pixels
        // also get a line.
        for (int x = x0; x <= x1 + 1; ++x)
            p.drawLine(x * z, top, x * z, bottom);
        for (int y = y0; y <= y1 + 1; ++y)
            p.drawLine(left, y * z, right, y * z);
    }
    // Drawn last, so the frame lies over both picture and grid.
    if (const std::optional<paint::SelectionFrame> frame = m_model.selectionFrame())
        drawSelectionFrame(p, *frame, QRect(x0, y0, x1 - x0 + 1, y1 - y0 + 1));
}

void PaintCanvas::drawSelectionFrame(QPainter &p, const paint::SelectionFrame &frame, const QRect &visible)
{
    // The dotted frame lies on the picture pixels along the rectangle's
    // border, every other one coloured, so that it shows at every zoom and
    // over the grid. Only the pixels in view are drawn.
    const int z = m_zoom;
    // With the grid on, each dot starts one pixel in and is one pixel smaller, leaving the grid
    // line at the pixel's top and left edge visible.
    const int inset = m_grid ? 1 : 0; // keep the grid line of each pixel
    const QRect r = frame.rect;
    auto dot = [&](int x, int y) {
        // Only pixels with an even x + y are coloured, which gives the dotted look: (3, 3) is
        // drawn, (2, 3) is skipped.
        if ((x + y) % 2 != 0 || !visible.contains(x, y))
            return;
        p.fillRect(QRect(x * z + inset, y * z + inset, z - inset, z - inset), frame.colour);
    };
    // The loops run over the frame clipped to the visible area widened by one pixel; dot still
    // checks visibility itself.
    const QRect span = r.intersected(visible.adjusted(-1, -1, 1, 1));
    for (int x = span.left(); x <= span.right(); ++x) {
        dot(x, r.top());
        // A frame one pixel high has top equal to bottom; this stops that row being coloured
        // twice.
        if (r.bottom() != r.top())
            dot(x, r.bottom());
    }
    for (int y = span.top(); y <= span.bottom(); ++y) {
        // The row loop above already covered the top and bottom rows, corners included, so the
        // column loop skips them.
        if (y == r.top() || y == r.bottom())
            continue;
        dot(r.left(), y);
        if (r.right() != r.left())
            dot(r.right(), y);
    }
}

void PaintCanvas::mousePressEvent(QMouseEvent *event)
{
    // Any button other than the left one reaches the model as the right button.
    m_model.press(toPicture(event->position().toPoint()),
                  event->button() == Qt::LeftButton ? paint::MouseButton::Left : paint::MouseButton::Right);
    update();
    // A press alone can change the picture, so it is reported like a release; moves only repaint.
    emit pictureChanged();
}

void PaintCanvas::mouseMoveEvent(QMouseEvent *event)
{
    // Drags reach the model only while a mouse button is held and the model has a press in
    // progress.
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton)) || !m_model.isPressed())
        return;
    m_model.move(toPicture(event->position().toPoint()));
    update();
}

void PaintCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a press in progress in the model is ignored.
    if (!m_model.isPressed())
        return;
    m_model.release(toPicture(event->position().toPoint()));
    update();
    emit pictureChanged();
}

// --- window ----------------------------------------------------------------------------------

PaintWindow::PaintWindow(QWidget *parent)
    : BaseDialog(parent)
{
    setObjectName(QStringLiteral("Form_Paint"));
    setModal(true);
    setFont(QFont(QStringLiteral("Verdana"), 8));
    resize(kMinWidth, kMinHeight);
    setMinimumSize(kMinWidth, kMinHeight);
    // The maximum size is the screen's work area, yet never smaller than the minimum size.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        setMaximumSize(screen->availableGeometry().size().expandedTo(QSize(kMinWidth, kMinHeight)));

    // The caption is the program's name and the picture's size: no language
    // file names it. The other texts are keys of the key table.
    TextRegistry::instance().define(kPaintWindowKey + QStringLiteral("Caption"), QStringLiteral("Malvoro (%d x %d)"));
    // The title is rebuilt on every change of texts and reads the model's current size, so it
    // needs m_model ready before texts change.
    onTextsChanged(this, [this] {
        setWindowTitle(captionFor(tx(kPaintWindowKey + QStringLiteral("Caption")), m_model.width(), m_model.height()));
    });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel_Oben"));
    buildTopPanel(top);
    // As high as its highest control, whichever the tool shows, so that the
    // picture does not move when the tool changes.
    int topHeight = 0;
    // The tallest direct child decides the height, including panels that the current tool hides.
    for (QWidget *w : top->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        topHeight = std::max(topHeight, w->sizeHint().height());
    const QMargins topMargins = top->layout()->contentsMargins();
    top->setFixedHeight(topHeight + topMargins.top() + topMargins.bottom());
    outer->addWidget(top);

    auto *middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("Panel_Links"));
    buildToolPanel(left);
    middle->addWidget(left);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox_Paint"));
    // Not resizable: the canvas keeps the size resizeToPicture gives it, and the area scrolls over
    // it.
    m_scroll->setWidgetResizable(false);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_canvas = new PaintCanvas(m_model, m_scroll);
    m_scroll->setWidget(m_canvas);
    // Filtering both the viewport and the canvas lets eventFilter take wheel events over either
    // before the scroll area scrolls.
    m_scroll->viewport()->installEventFilter(this);
    m_canvas->installEventFilter(this);
    // Edits on the canvas take the same refresh path as the operation and undo buttons.
    connect(m_canvas, &PaintCanvas::pictureChanged, this, &PaintWindow::pictureChanged);
    middle->addWidget(m_scroll, 1);
    outer->addLayout(middle, 1);

    buildBottomPanel();
    outer->addWidget(m_bottom);

    // WindowShortcut context makes the keys work while any child of this window has focus.
    auto shortcut = [this](QKeySequence keys, void (PaintWindow::*slot)()) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        connect(s, &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Left), &PaintWindow::zoomOut);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Right), &PaintWindow::zoomIn);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &PaintWindow::undo);

    // These two calls check buttons and set the cursor, so they must follow the building of the
    // panels and the canvas above.
    selectTool(m_state.tool);
    setBlackOnLeft(m_state.blackOnLeft);
}

PaintWindow::~PaintWindow() = default;

PaintWindow &PaintWindow::instance()
{
    // One window, made on first use with the main window as parent; QPointer turns null if the
    // window is destroyed, and the next call then builds a new one.
    static QPointer<PaintWindow> window;
    if (!window)
        window = new PaintWindow(AppServices::mainWindow());
    return *window;
}

QToolButton *PaintWindow::makeButton(QWidget *parent, const QString &name, const QString &glyphText,
                                     const QString &hintKey)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setFixedSize(kButtonSize, kButtonSize);
    // NoFocus keeps the keyboard focus where it was when a button is clicked.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(false);
    if (!glyphText.isEmpty())
        b->setText(glyphText);
    // The tooltip is bound to its key, so it follows each change of language.
    bindText(b, "toolTip", hintKey);
    return b;
}

void PaintWindow::buildTopPanel(QWidget *top)
{
    auto *l = new QHBoxLayout(top);
    l->setContentsMargins(6, 4, 6, 4);
    l->setSpacing(6);

    QWidget *zoomPanel = smallPanel(top, QStringLiteral("Panel_Zoom"));
    auto *zoomLabel = new QLabel(zoomPanel);
    zoomLabel->setObjectName(QStringLiteral("Label_Zoom"));
    bindText(zoomLabel, "text", kPaintWindowKey + QStringLiteral("Label_Zoom->Caption"));
    m_zoomList = new QComboBox(zoomPanel);
    m_zoomList->setObjectName(QStringLiteral("ComboBox_Zoom"));
    // One item per zoom factor, so a list index is a zoom index for setZoomIndex.
    for (size_t i = 0; i < paint::kZoomFactors.size(); ++i)
        m_zoomList->addItem(paint::zoomCaption(int(i)));
    // activated fires on a user's choice only, not on setCurrentIndex, so setZoomIndex setting the
    // list does not call itself again.
    connect(m_zoomList, &QComboBox::activated, this, &PaintWindow::setZoomIndex);
    zoomPanel->layout()->addWidget(zoomLabel);
    zoomPanel->layout()->addWidget(m_zoomList);
    zoomPanel->installEventFilter(this);
    l->addWidget(zoomPanel);

    QWidget *gridPanel = smallPanel(top, QStringLiteral("Panel_Raster"));
    m_gridBox = new QCheckBox(gridPanel);
    m_gridBox->setObjectName(QStringLiteral("CheckBox_Raster"));
    m_gridBox->setChecked(true);
    bindText(m_gridBox, "text", kPaintWindowKey + QStringLiteral("CheckBox_Raster->Caption"));
    // Whether the grid shows depends on both the box and the zoom, so a toggle runs applyZoom
    // rather than setGrid.
    connect(m_gridBox, &QCheckBox::toggled, this, [this] { applyZoom(); });
    gridPanel->layout()->addWidget(m_gridBox);
    gridPanel->installEventFilter(this);
    l->addWidget(gridPanel);

    m_colourPanel = smallPanel(top, QStringLiteral("Panel_Farbe"));
    m_blackWhite = makeButton(m_colourPanel, QStringLiteral("SpeedButton_SW"), {},
                              kPaintWindowKey + QStringLiteral("SpeedButton_SW->Hint"));
    m_blackWhite->setIcon(toolGlyph([](QPainter &p) {
        p.fillRect(2, 4, 8, 12, Qt::black);
        p.drawRect(10, 4, 7, 11);
    }));
    m_whiteBlack = makeButton(m_colourPanel, QStringLiteral("SpeedButton_WS"), {},
                              kPaintWindowKey + QStringLiteral("SpeedButton_WS->Hint"));
    m_whiteBlack->setIcon(toolGlyph([](QPainter &p) {
        p.drawRect(2, 4, 7, 11);
        p.fillRect(10, 4, 8, 12, Qt::black);
    }));
    for (QToolButton *b : {m_blackWhite, m_whiteBlack})
        b->setCheckable(true);
    auto *pair = new QButtonGroup(this);
    // The exclusive group keeps one of the two buttons checked; the clicked handlers store the
    // choice in m_state.
    pair->setExclusive(true);
    pair->addButton(m_blackWhite);
    pair->addButton(m_whiteBlack);
    connect(m_blackWhite, &QToolButton::clicked, this, [this] { setBlackOnLeft(true); });
    connect(m_whiteBlack, &QToolButton::clicked, this, [this] { setBlackOnLeft(false); });
    m_colourPanel->layout()->addWidget(m_blackWhite);
    m_colourPanel->layout()->addWidget(m_whiteBlack);
    l->addWidget(m_colourPanel);

    m_transparentPanel = smallPanel(top, QStringLiteral("Panel_Transparent"));
    m_transparentBox = new QCheckBox(m_transparentPanel);
    m_transparentBox->setObjectName(QStringLiteral("CheckBox_Transparent"));
    m_transparentBox->setChecked(m_state.transparent);
    bindText(m_transparentBox, "text", kPaintWindowKey + QStringLiteral("CheckBox_Transparent->Caption"));
    // Only stored in m_state; nothing else is refreshed here.
    connect(m_transparentBox, &QCheckBox::toggled, this, [this](bool on) { m_state.transparent = on; });
    m_transparentPanel->layout()->addWidget(m_transparentBox);
    m_transparentPanel->installEventFilter(this);
    l->addWidget(m_transparentPanel);

    m_thicknessPanel = smallPanel(top, QStringLiteral("Panel_Dicke"));
    auto *thicknessLabel = new QLabel(m_thicknessPanel);
    thicknessLabel->setObjectName(QStringLiteral("Label_Dicke"));
    bindText(thicknessLabel, "text", kPaintWindowKey + QStringLiteral("Label_Dicke->Caption"));
    m_thicknessList = new QComboBox(m_thicknessPanel);
    m_thicknessList->setObjectName(QStringLiteral("ComboBox_Dicke"));
    // One item per thickness from the minimum to the maximum; setThicknessIndex turns an index
    // into a thickness as index + 1.
    for (int i = paint::kMinThickness; i <= paint::kMaxThickness; ++i)
        m_thicknessList->addItem(QString::number(i));
    connect(m_thicknessList, &QComboBox::activated, this, &PaintWindow::setThicknessIndex);
    m_thicknessPanel->layout()->addWidget(thicknessLabel);
    m_thicknessPanel->layout()->addWidget(m_thicknessList);
    m_thicknessPanel->installEventFilter(this);
    l->addWidget(m_thicknessPanel);

    struct Operation {
        const char *name;
        // The model method the button runs, called through runOperation.
        void (paint::PaintModel::*run)();
        std::function<void(QPainter &)> draw;
    };
    const Operation operations[] = {
        {"SpeedButton_Invertieren", &paint::PaintModel::invert,
         [](QPainter &p) {
             p.drawRect(2, 2, 15, 15);
             p.fillRect(2, 2, 8, 16, Qt::black);
         }},
        {"SpeedButton_RasternH", &paint::PaintModel::whitenOddRows,
         [](QPainter &p) {
             for (int y = 3; y < 18; y += 3)
                 p.drawLine(2, y, 17, y);
         }},
        {"SpeedButton_RasternV", &paint::PaintModel::whitenOddColumns,
         [](QPainter &p) {
             for (int x = 3; x < 18; x += 3)
                 p.drawLine(x, 2, x, 17);
         }},
        {"SpeedButton_Rastern", &paint::PaintModel::whitenOddSum,
         [](QPainter &p) {
             for (int y = 2; y < 18; y += 2)
                 for (int x = 2 + (y / 2) % 2 * 2; x < 18; x += 4)
                     p.fillRect(x, y, 2, 2, Qt::black);
         }},
        {"SpeedButton_SpiegelnH", &paint::PaintModel::mirrorHorizontal,
         [](QPainter &p) {
             p.setBrush(Qt::black);
             p.drawLine(10, 1, 10, 18);
             p.drawPolygon(QPolygon({QPoint(1, 10), QPoint(7, 5), QPoint(7, 15)}));
             p.drawPolygon(QPolygon({QPoint(18, 10), QPoint(13, 5), QPoint(13, 15)}));
         }},
        {"SpeedButton_SpiegelnV", &paint::PaintModel::mirrorVertical,
         [](QPainter &p) {
             p.setBrush(Qt::black);
             p.drawLine(1, 10, 18, 10);
             p.drawPolygon(QPolygon({QPoint(10, 1), QPoint(5, 7), QPoint(15, 7)}));
             p.drawPolygon(QPolygon({QPoint(10, 18), QPoint(5, 13), QPoint(15, 13)}));
         }},
    };
    l->addSpacing(6);
    for (const Operation &op : operations) {
        QToolButton *b = makeButton(top, QString::fromLatin1(op.name), {},
                                    kPaintWindowKey + QString::fromLatin1(op.name) + QStringLiteral("->Hint"));
        b->setIcon(toolGlyph(op.draw));
        // The member pointer is copied into the lambda, since op lives only for this loop pass.
        auto run = op.run;
        connect(b, &QToolButton::clicked, this, [this, run] { runOperation(run); });
        l->addWidget(b);
    }
    l->addSpacing(6);
    QToolButton *undoButton = makeButton(top, QStringLiteral("SpeedButton_UndoBwd"), {},
                                         kPaintWindowKey + QStringLiteral("SpeedButton_UndoBwd->Hint"));
    undoButton->setIcon(toolGlyph([](QPainter &p) {
        p.setBrush(Qt::black);
        // drawArc takes angles in sixteenths of a degree: this arc starts at 90 degrees and runs
        // 200 degrees clockwise.
        p.drawArc(5, 5, 12, 10, 90 * 16, -200 * 16);
        p.drawPolygon(QPolygon({QPoint(2, 5), QPoint(9, 1), QPoint(9, 9)}));
    }));
    connect(undoButton, &QToolButton::clicked, this, &PaintWindow::undo);
    l->addWidget(undoButton);
    QToolButton *redoButton = makeButton(top, QStringLiteral("SpeedButton_UndoFwd"), {},
                                         kPaintWindowKey + QStringLiteral("SpeedButton_UndoFwd->Hint"));
    redoButton->setIcon(toolGlyph([](QPainter &p) {
        p.setBrush(Qt::black);
        p.drawArc(2, 5, 12, 10, 90 * 16, 200 * 16);
        p.drawPolygon(QPolygon({QPoint(17, 5), QPoint(10, 1), QPoint(10, 9)}));
    }));
    connect(redoButton, &QToolButton::clicked, this, &PaintWindow::redo);
    l->addWidget(redoButton);
    l->addStretch(1);
}

void PaintWindow::buildToolPanel(QWidget *left)
{
    auto *l = new QVBoxLayout(left);
    l->setContentsMargins(4, 4, 4, 4);
    l->setSpacing(2);
    m_tools = new QButtonGroup(this);
    m_tools->setExclusive(true);
    for (const ToolInfo &t : kToolInfo) {
        QToolButton *b = makeButton(left, QString::fromLatin1(t.name), {},
                                    kPaintWindowKey + QString::fromLatin1(t.name) + QStringLiteral("->Hint"));
        b->setCheckable(true);
        b->setIcon(toolGlyph(t.tool));
        // The tool's enum value is the button id, which the idClicked handler below converts back
        // with Tool(id).
        m_tools->addButton(b, int(t.tool));
        m_toolButtons[t.tool] = b;
        l->addWidget(b);
    }
    l->addStretch(1);
    connect(m_tools, &QButtonGroup::idClicked, this, [this](int id) { selectTool(Tool(id)); });
    // Paste starts disabled; refreshToolControls and pictureChanged enable it whenever
    // m_state.canPaste() holds.
    m_toolButtons[Tool::Paste]->setEnabled(false);
}

void PaintWindow::buildBottomPanel()
{
    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("Panel_Unten"));
    m_bottom->setFixedHeight(45);
    setBottomPanel(m_bottom);
    auto *l = new QHBoxLayout(m_bottom);
    l->setContentsMargins(8, 8, 8, 8);
    l->addStretch(1);
    m_ok = new QPushButton(m_bottom);
    m_ok->setObjectName(QStringLiteral("BitBtn_OK"));
    m_ok->setDefault(true);
    m_ok->setFixedSize(96, 27);
    bindText(m_ok, "text", kPaintWindowKey + QStringLiteral("BitBtn_OK->Caption"));
    m_cancel = new QPushButton(m_bottom);
    m_cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    m_cancel->setFixedSize(96, 27);
    bindText(m_cancel, "text", kPaintWindowKey + QStringLiteral("BitBtn_Cancel->Caption"));
    l->addWidget(m_ok);
    l->addWidget(m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Mouse events on the bottom panel go to bottomMouse, which makes the panel a resize grip.
    m_bottom->installEventFilter(this);
}

QToolButton *PaintWindow::button(const QString &objectName) const
{
    // Searches all descendants by object name; the first match is returned, or null if there is
    // none.
    return findChild<QToolButton *>(objectName);
}

bool PaintWindow::gridVisible() const
{
    return m_canvas->gridShown();
}

// --- loading, showing, closing --------------------------------------------------------------

int PaintWindow::load(const QImage &picture)
{
    // Returns -10 after an error message for a null or empty picture, -20 when the model's load
    // reports non-zero or throws, and 0 on success.
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1) {
        showMessage(this, MsgIcon::Error, tx(kPaintWindowKey + QStringLiteral("AnsiString_NoImage")));
        return -10;
    }
    try {
        if (m_model.load(picture) != 0)
            return -20;
    } catch (...) {
        return -20;
    }
    setWindowTitle(captionFor(tx(kPaintWindowKey + QStringLiteral("Caption")), m_model.width(), m_model.height()));
    // Resizes the canvas to the new picture at the zoom kept from the last zoom choice.
    m_canvas->setZoom(m_zoom);
    return 0;
}

void PaintWindow::showEvent(QShowEvent *event)
{
    // Static, so shared by every PaintWindow of the program: once any window has been shown, a new
    // one made by instance() also skips BaseDialog's showing.
    static bool shownBefore = false;
    if (shownBefore)
        QDialog::showEvent(event); // centred only on the first showing
    else
        BaseDialog::showEvent(event);
    shownBefore = true;
    setBottomPanel(m_bottom);
    // The result of begin decides whether the undo, redo and mirror buttons show at all.
    m_undoAvailable = m_model.begin();
    refreshUndoButtons();
    // Every showing resets the zoom to the default and puts the stored thickness back into the
    // list, whose index is thickness - 1.
    setZoomIndex(paint::kDefaultZoomIndex);
    setThicknessIndex(m_state.thickness - 1);
    refreshToolControls();
}

void PaintWindow::hideEvent(QHideEvent *event)
{
    // Ends the model session, stops a resize drag in progress and clears a maximised or minimised
    // state, so the next showing starts in a normal window.
    m_model.end();
    m_gripping = false;
    setWindowState(Qt::WindowNoState);
    BaseDialog::hideEvent(event);
}

// --- handlers -------------------------------------------------------------------------------

void PaintWindow::selectTool(Tool tool)
{
    // Paste cannot be chosen while m_state has nothing to paste; Draw is chosen instead.
    if (tool == Tool::Paste && !m_state.canPaste())
        tool = Tool::Draw;
    m_state.tool = tool;
    // Checking a button of the exclusive group unchecks the others; setChecked does not emit
    // idClicked, so this does not call selectTool again.
    m_toolButtons.at(tool)->setChecked(true);
    m_canvas->setCursor(toolCursor(tool));
    refreshToolControls();
}

void PaintWindow::refreshToolControls()
{
    // controlsOf decides which of the colour, thickness and transparency panels the tool shows;
    // the fixed top height keeps the picture still as they appear and disappear.
    const paint::ToolControls c = paint::controlsOf(m_state.tool);
    m_colourPanel->setVisible(c.colours);
    m_thicknessPanel->setVisible(c.thickness);
    m_transparentPanel->setVisible(c.transparent);
    m_toolButtons.at(Tool::Paste)->setEnabled(m_state.canPaste());
}

void PaintWindow::refreshUndoButtons()
{
    const paint::UndoRing &ring = m_model.undoRing();
    // Hidden together when begin reported no undo.
    for (const char *name : {"SpeedButton_UndoBwd", "SpeedButton_UndoFwd", "SpeedButton_SpiegelnH", "SpeedButton_SpiegelnV"})
        button(QLatin1String(name))->setVisible(m_undoAvailable);
    button(QStringLiteral("SpeedButton_UndoBwd"))->setEnabled(ring.canUndo());
    button(QStringLiteral("SpeedButton_UndoFwd"))->setEnabled(ring.canRedo());
}

void PaintWindow::setZoomIndex(int index)
{
    // An index out of range, such as -1 from a list without a current item, falls back to the
    // default zoom.
    if (index < 0 || index >= int(paint::kZoomFactors.size()))
        index = paint::kDefaultZoomIndex;
    m_zoomIndex = index;
    m_zoom = paint::zoomFactor(index);
    m_zoomList->setCurrentIndex(index);
    applyZoom();
}

void PaintWindow::applyZoom()
{
    m_canvas->setGrid(false);
    // setZoom resizes the canvas, so the scroll area's range follows the new zoom.
    m_canvas->setZoom(m_zoom);
    const bool grid = paint::gridShown(m_gridBox->isChecked(), m_zoom);
    m_canvas->setGrid(grid);
    if (grid && isVisible())
        m_zoomList->setFocus();
}

void PaintWindow::zoomIn()
{
    setZoomIndex(paint::zoomInIndex(m_zoomIndex));
}

void PaintWindow::zoomOut()
{
    setZoomIndex(paint::zoomOutIndex(m_zoomIndex));
}

void PaintWindow::setBlackOnLeft(bool blackOnLeft)
{
    m_state.blackOnLeft = blackOnLeft;
    (blackOnLeft ? m_blackWhite : m_whiteBlack)->setChecked(true);
}

void PaintWindow::setThicknessIndex(int index)
{
    // Clamped to the thickness range: an index of -1 gives kMinThickness + 0 at least, and a too
    // large index gives kMaxThickness.
    m_state.thickness = std::clamp(index + 1, paint::kMinThickness, paint::kMaxThickness);
    m_thicknessList->setCurrentIndex(m_state.thickness - 1);
}

void PaintWindow::undo()
{
    // Refreshes only when the model reports that it undid a step.
    if (m_model.undo())
        pictureChanged();
}

void PaintWindow::redo()
{
    if (m_model.redo())
        pictureChanged();
}

void PaintWindow::runOperation(void (paint::PaintModel::*operation)())
{
    (m_model.*operation)();
    // Each operation may change the picture and the undo ring, so the common refresh follows.
    pictureChanged();
}

// Common end of every change: repaint, undo and redo buttons from the model's ring, and paste from
// m_state.
void PaintWindow::pictureChanged()
{
    m_canvas->update();
    refreshUndoButtons();
    m_toolButtons.at(Tool::Paste)->setEnabled(m_state.canPaste());
}

// Switches between filling the screen's work area and the bounds kept before; restoring needs the
// frame to fill the work area exactly and kept bounds to exist.
void PaintWindow::toggleFullSize()
{
    QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect work = screen->availableGeometry();
    if (frameGeometry() == work && m_keptBounds.isValid()) {
        setGeometry(m_keptBounds);
        return;
    }
    m_keptBounds = geometry();
    // The frame's width on each side is the gap between the frame and client geometry, so removing
    // it lets the whole outer frame fit the work area.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(),
                         frameGeometry().bottom() - geometry().bottom());
    setGeometry(work.marginsRemoved(frame));
}

void PaintWindow::bottomMouse(QEvent *event)
{
    // eventFilter calls this only for the four mouse event types handled below, so the cast holds
    // for each of them.
    auto *me = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (me->button() == Qt::LeftButton) {
            m_gripping = true;
            m_gripStart = me->globalPosition().toPoint();
            m_gripSize = size();
            m_bottom->setCursor(Qt::SizeFDiagCursor);
        }
        break;
    case QEvent::MouseMove:
        if (m_gripping) {
            const QPoint d = me->globalPosition().toPoint() - m_gripStart;
            // The window size follows the mouse offset from the grip start; the minimum and
            // maximum sizes set in the constructor bound it.
            resize(m_gripSize + QSize(d.x(), d.y()));
        }
        break;
    case QEvent::MouseButtonRelease:
        if (m_gripping) {
            m_gripping = false;
            m_bottom->unsetCursor();
        }
        break;
    case QEvent::MouseButtonDblClick:
        toggleFullSize();
        break;
    default: break;
    }
}

bool PaintWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Wheel events over the picture are always consumed, with or without Ctrl.
    if (event->type() == QEvent::Wheel && (watched == m_scroll->viewport() || watched == m_canvas)) {
        // The wheel never scrolls the picture; with Ctrl it zooms.
        auto *we = static_cast<QWheelEvent *>(event);
        if (we->modifiers() & Qt::ControlModifier) {
            if (we->angleDelta().y() > 0)
                zoomIn();
            else if (we->angleDelta().y() < 0)
                zoomOut();
        }
        return true;
    }
    if (watched == m_bottom) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        // All four mouse event types on the bottom panel are consumed, so the panel itself sees
        // none of them.
        case QEvent::MouseButtonDblClick: bottomMouse(event); return true;
        default: break;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // A click on a small panel works its control.
        const QString name = watched->objectName();
        if (name == QLatin1String("Panel_Zoom")) {
            m_zoomList->setFocus();
            m_zoomList->showPopup();
            return true;
        }
        if (name == QLatin1String("Panel_Dicke")) {
            m_thicknessList->setFocus();
            m_thicknessList->showPopup();
            return true;
        }
        if (name == QLatin1String("Panel_Raster")) {
            m_gridBox->setFocus();
            m_gridBox->toggle();
            return true;
        }
        if (name == QLatin1String("Panel_Transparent")) {
            m_transparentBox->setFocus();
            m_transparentBox->toggle();
            return true;
        }
    }
    // Everything not handled above goes on to BaseDialog's filter.
    return BaseDialog::eventFilter(watched, event);
}

} // namespace tamrix
