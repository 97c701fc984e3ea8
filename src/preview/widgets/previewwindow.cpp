/*
 * Shows a print text as a strip image in a modal dialog, with a toolbar for size mode, resolution,
 * raster, coordinates, legend panels, a print simulation and a print-text number. buildStrip loads
 * a PrintFrame into m_strip, resets the simulation and fills the two legend panels. updateLayers
 * then hands the strip, simulation, mask entry and raster settings to the StripImage for drawing.
 * Size changes run applySizeMode, then computeSize, then placePanels, and a resolution or raster
 * choice may force a size mode first. A print timer drives simulationTick, and while the dialog is
 * shown an application-wide event filter sends this window's key presses to handleKey.
 */
#include "preview/widgets/previewwindow.h"

#include "model/colors.h"
#include "widgets/appservices.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "widgets/printframe.h"
#include "preview/printhead.h"
#include "preview/widgets/stripimage.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tamrix {

using preview::CoordinateUnit;
using preview::RasterKind;
using preview::ShownSize;
using preview::SizeMode;

namespace {

// Prefix of every text key in this file; each key is this prefix plus a widget name and a property
// such as "->Hint", "->Caption" or "->Items<n>".
const QString kPreviewWindowKey = QStringLiteral("Form_Vorschau->");
// Width in pixels of the number panel; placePanels puts it at kStripPanelLeft minus this width, so
// it ends where the strip panel begins.
constexpr int kNumberPanelWidth = 28;
// The coordinate label and cross stay this long after the last mouse move, because stripMouseMoved
// restarts the single-shot timer on every move.
constexpr int kCoordinateDelayMs = 2000;
// Range of the print-text number: the up-down wraps past either end, while setNumberSelector and
// numberChanged clamp into it.
constexpr int kMinNumber = 1;
constexpr int kMaxNumber = 8;

// One raster-size menu entry: the action's object name, its fixed caption and the step passed to
// chooseRasterStep and then to the image layers.
struct StepItem {
    const char *name;
    const char *caption;
    int step;
};
// The steps are distinct, so chooseRasterStep checks exactly one entry for a listed step; index 2,
// the "1 mm" entry with step 12, is the one buildControls checks at start.
constexpr std::array<StepItem, 5> kStepItems{{
    {"RasterSize025mm", "0.25 mm", 3},
    {"RasterSize05mm", "0.5 mm", 6},
    {"RasterSize1mm", "1 mm", 12},
    {"RasterSize5mm", "5 mm", 60},
    {"RasterSize10mm", "10 mm", 120},
}};

// Sets the Window role and turns on auto-fill, so the widget paints this flat colour itself
// instead of showing its parent through.
void paintBackground(QWidget *w, const QColor &colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// Builds a fixed-width plain-text label whose object name fillParameterPanel later finds with
// findChild. Bold labels are centred titles and the others are right-aligned values or captions;
// an invalid QColor, such as a default-constructed one, means no background and no box.
QLabel *legendLabel(QWidget *parent, const QString &name, const QColor &background, int width, bool bold)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setFixedWidth(width);
    l->setAlignment(bold ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
    if (background.isValid()) {
        paintBackground(l, background);
        l->setFrameShape(QFrame::Box);
    }
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// A small printer: the glyph of the screen print button.
QIcon printerGlyph()
{
    // A 16 by 16 transparent pixmap with three rectangles outlined in black: white paper, grey
    // body and a white printed sheet.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5); // paper
    p.setBrush(colors::grey);
    p.drawRect(1, 6, 13, 6); // body
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 4); // printed sheet
    return QIcon(pixmap);
}

// Text of the named QLabel anywhere among the panel's descendants; a null panel or a missing label
// gives an empty string, so fillParameterPanel can pass a frame's overlay even when it has none.
QString labelText(const QWidget *panel, const char *name)
{
    if (!panel)
        return {};
    const auto *l = panel->findChild<QLabel *>(QLatin1String(name));
    return l ? l->text() : QString();
}

} // namespace

// The order matters: buildControls creates the scroll area, content and image that the reset,
// updateLayers and computeSize below use, and it must run before them.
PreviewWindow::PreviewWindow(QWidget *parent)
    : BaseDialog(parent)
{
    setObjectName(QStringLiteral("Form_Vorschau"));
    setModal(true);
    buildTexts();
    buildControls();
    resize(780, 330);
    // No frame has been loaded yet, so the simulation is sized to the width of the
    // default-constructed strip.
    m_simulation.reset(m_strip.width());
    updateLayers();
    computeSize(SizeMode::OneToOne);
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::buildTexts()
{
    // bindText keeps the title in step with the current language; the toolbar hints are bound the
    // same way in toolButton.
    bindText(this, "windowTitle", kPreviewWindowKey + QStringLiteral("Caption"));
    // A number, which no language file names; the other hints are in the key table.
    TextRegistry::instance().define(kPreviewWindowKey + QStringLiteral("SpeedButton_Size100->Hint"), QStringLiteral("100 %"));
}

// Adds a button to the toolbar layout in call order, so the order of calls in buildControls
// decides the button positions. Checkable buttons are 30 pixels wide and the print button 28; the
// tooltip key is the prefix, the object name and "->Hint".
QToolButton *PreviewWindow::toolButton(const char *name, const QString &glyph, bool checkable)
{
    auto *b = new QToolButton(m_toolbar);
    b->setObjectName(QLatin1String(name));
    b->setText(glyph);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setFixedSize(checkable ? 30 : 28, 26);
    bindText(b, "toolTip", kPreviewWindowKey + QLatin1String(name) + QStringLiteral("->Hint"));
    m_toolbar->layout()->addWidget(b);
    return b;
}

// Adds a checkable action to the menu and to the group, which makes the items of one menu
// exclusive. The caption passed in is the text bound to the "->Caption" key.
QAction *PreviewWindow::radioItem(QMenu *menu, QActionGroup *group, const char *name, const char *caption)
{
    auto *a = menu->addAction(QString());
    a->setObjectName(QLatin1String(name));
    a->setCheckable(true);
    group->addAction(a);
    // Sizes and units: no language file names them.
    bindFixedText(a, "text", kPreviewWindowKey + QLatin1String(name) + QStringLiteral("->Caption"), QString::fromUtf8(caption));
    return a;
}

// Creates every widget of the dialog. The object names matter, because fillParameterPanel and
// labelText look labels up by name. The last lines set the starting state: 1 mm step, millimetres,
// high speed, Stop checked and Pause disabled.
void PreviewWindow::buildControls()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Toolbar.
    m_toolbar = new QFrame(this);
    m_toolbar->setObjectName(QStringLiteral("Panel_Oben"));
    auto *bar = new QHBoxLayout(m_toolbar);
    bar->setContentsMargins(4, 3, 4, 3);
    bar->setSpacing(2);
    outer->addWidget(m_toolbar);
    setBottomPanel(m_toolbar);

    m_fitWidth = toolButton("SpeedButton_SizeHorizontalFit", QStringLiteral("\u2194"), true);
    m_fitHeight = toolButton("SpeedButton_SizeVertikalFit", QStringLiteral("\u2195"), true);
    m_size100 = toolButton("SpeedButton_Size100", QStringLiteral("100"), true);
    m_size11 = toolButton("SpeedButton_Size11", QStringLiteral("1:1"), true);
    // The exclusive group keeps one size button checked at a time; applySizeMode checks the one
    // that matches m_mode.
    m_sizeGroup = new QButtonGroup(this);
    m_sizeGroup->setExclusive(true);
    for (QToolButton *b : {m_fitWidth, m_fitHeight, m_size100, m_size11})
        m_sizeGroup->addButton(b);
    connect(m_fitWidth, &QToolButton::clicked, this, [this] { applySizeMode(SizeMode::FitWidth); });
    connect(m_fitHeight, &QToolButton::clicked, this, [this] { applySizeMode(SizeMode::FitHeight); });
    connect(m_size100, &QToolButton::clicked, this, [this] { applySizeMode(SizeMode::Percent100); });
    connect(m_size11, &QToolButton::clicked, this, [this] { applySizeMode(SizeMode::OneToOne); });

    bar->addSpacing(6);
    m_dpi = new QComboBox(m_toolbar);
    m_dpi->setObjectName(QStringLiteral("ComboBox_DPI"));
    // One empty entry per resolution comes first, so each binding callback below has an index
    // whose text it can set.
    for (int i = 0; i < preview::kResolutionCount; ++i)
        m_dpi->addItem(QString());
    // Each callback writes entry i's text again whenever its bound text changes.
    for (int i = 0; i < preview::kResolutionCount; ++i)
        bindFixedText(this, kPreviewWindowKey + QStringLiteral("ComboBox_DPI->Items%1").arg(i), preview::resolutionText(i),
                      [this, i](const QString &t) { m_dpi->setItemText(i, t); });
    bindText(m_dpi, "toolTip", kPreviewWindowKey + QStringLiteral("ComboBox_DPI->Hint"));
    m_dpi->setMinimumWidth(170);
    bar->addWidget(m_dpi);
    // activated fires only on a choice by the user, not on setCurrentIndex, so applySizeMode
    // forcing the full resolution never re-enters chooseResolution.
    connect(m_dpi, &QComboBox::activated, this, [this](int entry) { chooseResolution(entry); });

    bar->addSpacing(6);
    m_rasterDots = toolButton("SpeedButton_RasterPunkte", QStringLiteral("\u2237"), true);
    m_rasterGrid = toolButton("SpeedButton_RasterGitter", QStringLiteral("#"), true);
    m_rasterMenu = new QMenu(this);
    m_rasterMenu->setObjectName(QStringLiteral("PopupMenu_RasterSize"));
    // Both raster buttons share this one step menu; a chosen step applies to whichever raster is
    // on.
    auto *steps = new QActionGroup(this);
    for (size_t i = 0; i < kStepItems.size(); ++i) {
        const StepItem &item = kStepItems[i];
        m_stepItems[i] = radioItem(m_rasterMenu, steps, item.name, item.caption);
        const int step = item.step;
        connect(m_stepItems[i], &QAction::triggered, this, [this, step] { chooseRasterStep(step); });
    }
    // In MenuButtonPopup mode the body of the button toggles the raster and its arrow opens the
    // step menu.
    for (QToolButton *b : {m_rasterDots, m_rasterGrid}) {
        b->setMenu(m_rasterMenu);
        b->setPopupMode(QToolButton::MenuButtonPopup);
        b->setFixedWidth(40);
    }
    // clicked arrives after the toggle, so rasterClicked reads the button's new checked state.
    connect(m_rasterDots, &QToolButton::clicked, this, [this] { rasterClicked(RasterKind::Dots); });
    connect(m_rasterGrid, &QToolButton::clicked, this, [this] { rasterClicked(RasterKind::Grid); });

    m_coordinates = toolButton("SpeedButton_Koordinaten", QStringLiteral("\u271B"), true);
    m_unitMenu = new QMenu(this);
    m_unitMenu->setObjectName(QStringLiteral("PopupMenu_KoordinatenEinheit"));
    auto *units = new QActionGroup(this);
    m_unitItems[0] = radioItem(m_unitMenu, units, "KoordinatenEinheitMM", "mm");
    m_unitItems[1] = radioItem(m_unitMenu, units, "KoordinatenEinheitCM", "cm");
    m_unitItems[2] = radioItem(m_unitMenu, units, "KoordinatenEinheitM", "m");
    connect(m_unitItems[0], &QAction::triggered, this, [this] { chooseUnit(CoordinateUnit::Mm); });
    connect(m_unitItems[1], &QAction::triggered, this, [this] { chooseUnit(CoordinateUnit::Cm); });
    connect(m_unitItems[2], &QAction::triggered, this, [this] { chooseUnit(CoordinateUnit::M); });
    m_coordinates->setMenu(m_unitMenu);
    m_coordinates->setPopupMode(QToolButton::MenuButtonPopup);
    m_coordinates->setFixedWidth(40);
    connect(m_coordinates, &QToolButton::clicked, this, [this] { coordinatesClicked(); });

    bar->addSpacing(6);
    m_showParameter = toolButton("SpeedButton_ShowParameter", QStringLiteral("P"), true);
    m_showDate = toolButton("SpeedButton_ShowDatum", QStringLiteral("D"), true);
    // The lambdas get the new checked state, so the legend panel follows its button directly.
    connect(m_showParameter, &QToolButton::clicked, this, [this](bool on) { m_parameterPanel->setVisible(on); });
    connect(m_showDate, &QToolButton::clicked, this, [this](bool on) { m_datePanel->setVisible(on); });

    bar->addSpacing(6);
    m_play = toolButton("SpeedButton_PrintPlay", QStringLiteral("\u25B6"), true);
    m_pause = toolButton("SpeedButton_PrintPause", QStringLiteral("\u2759\u2759"), true);
    m_stop = toolButton("SpeedButton_PrintStop", QStringLiteral("\u25A0"), true);
    // Play, Pause and Stop behave as radio buttons; a right-click on any of them opens the speed
    // menu at the cursor.
    auto *simulationGroup = new QButtonGroup(this);
    simulationGroup->setExclusive(true);
    m_speedMenu = new QMenu(this);
    m_speedMenu->setObjectName(QStringLiteral("PopupMenu_Printspeed"));
    auto *speeds = new QActionGroup(this);
    m_speedItems[0] = radioItem(m_speedMenu, speeds, "SpeedLow", "Low");
    m_speedItems[1] = radioItem(m_speedMenu, speeds, "SpeedMedium", "Medium");
    m_speedItems[2] = radioItem(m_speedMenu, speeds, "SpeedHigh", "High");
    connect(m_speedItems[0], &QAction::triggered, this, [this] { chooseSpeed(kTickLow); });
    connect(m_speedItems[1], &QAction::triggered, this, [this] { chooseSpeed(kTickMedium); });
    connect(m_speedItems[2], &QAction::triggered, this, [this] { chooseSpeed(kTickHigh); });
    for (QToolButton *b : {m_play, m_pause, m_stop}) {
        simulationGroup->addButton(b);
        b->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(b, &QToolButton::customContextMenuRequested, this,
                [this, b](QPoint at) { m_speedMenu->popup(b->mapToGlobal(at)); });
    }
    connect(m_play, &QToolButton::clicked, this, [this] { playClicked(); });
    connect(m_pause, &QToolButton::clicked, this, [this] { pauseClicked(); });
    connect(m_stop, &QToolButton::clicked, this, [this] { stopClicked(); });

    // Print-text number 1 ... 8 with its up-down (wrapping).
    bar->addSpacing(6);
    // The number selector panel; setNumberSelector hides it when the preview shows a frame that
    // has no number.
    m_selector = new QWidget(m_toolbar);
    m_selector->setObjectName(QStringLiteral("Panel_DT"));
    auto *sel = new QHBoxLayout(m_selector);
    sel->setContentsMargins(0, 0, 0, 0);
    sel->setSpacing(0);
    m_number = new QLineEdit(m_selector);
    m_number->setObjectName(QStringLiteral("Edit_DT"));
    m_number->setFixedWidth(30);
    m_number->setAlignment(Qt::AlignCenter);
    m_number->setText(QStringLiteral("1"));
    // paintBackground sets only the Window role, while a line edit's field is drawn with Base, so
    // both roles get the green.
    paintBackground(m_number, colors::moneyGreen);
    {
        QPalette pal = m_number->palette();
        pal.setColor(QPalette::Base, colors::moneyGreen);
        m_number->setPalette(pal);
    }
    auto *upDown = new QWidget(m_selector);
    upDown->setObjectName(QStringLiteral("UpDown_DT"));
    auto *ud = new QVBoxLayout(upDown);
    ud->setContentsMargins(0, 0, 0, 0);
    ud->setSpacing(0);
    auto *up = new QToolButton(upDown);
    up->setObjectName(QStringLiteral("UpDown_DT_Up"));
    up->setArrowType(Qt::UpArrow);
    up->setFixedSize(16, 12);
    auto *down = new QToolButton(upDown);
    down->setObjectName(QStringLiteral("UpDown_DT_Down"));
    down->setArrowType(Qt::DownArrow);
    down->setFixedSize(16, 12);
    ud->addWidget(up);
    ud->addWidget(down);
    sel->addWidget(m_number);
    sel->addWidget(upDown);
    bar->addWidget(m_selector);
    // Steps from m_numberPosition rather than from the text and wraps around: 8 up gives 1 and 1
    // down gives 8. Setting the text fires textChanged, so numberChanged rebuilds the strip for
    // the new number.
    auto stepNumber = [this](int delta) {
        int n = m_numberPosition + delta;
        if (n > kMaxNumber)
            n = kMinNumber;
        if (n < kMinNumber)
            n = kMaxNumber;
        m_numberPosition = n;
        m_number->setText(QString::number(n));
    };
    connect(up, &QToolButton::clicked, this, [stepNumber] { stepNumber(1); });
    connect(down, &QToolButton::clicked, this, [stepNumber] { stepNumber(-1); });
    // Typing and the up-down both go through numberChanged.
    connect(m_number, &QLineEdit::textChanged, this, [this] { numberChanged(); });

    bar->addStretch(1);
    m_printScreen = toolButton("SpeedButton_PrintScreen", QString(), false);
    m_printScreen->setIcon(printerGlyph());
    connect(m_printScreen, &QToolButton::clicked, this, [this] { AppServices::printWindowCopy(this); });

    // Legend panels: parameters (coloured as the strip's zones) and date.
    auto legendPanel = [this, outer](const char *name) {
        auto *p = new QFrame(this);
        p->setObjectName(QLatin1String(name));
        p->setFrameShape(QFrame::StyledPanel);
        paintBackground(p, Qt::white);
        auto *v = new QVBoxLayout(p);
        v->setContentsMargins(6, 3, 6, 3);
        v->setSpacing(2);
        outer->addWidget(p);
        // Hidden until its toolbar button is checked; showEvent hides both panels again each time
        // the dialog is shown.
        p->hide();
        return p;
    };
    m_parameterPanel = legendPanel("Panel_Parameter");
    {
        // legendLabel fixes the title at 600 pixels; resetting the minimum and maximum lets it
        // stretch with the panel.
        auto *title = legendLabel(m_parameterPanel, QStringLiteral("Label_ParameterTitel"), QColor(), 600, true);
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        title->setMinimumWidth(0);
        title->setMaximumWidth(QWIDGETSIZE_MAX);
        m_parameterPanel->layout()->addWidget(title);
        const struct {
            const char *name;
            QColor colour;
        } entries[] = {
            {"Vorlauf", colors::lime},
            {"DrucktextLaenge", Qt::white},
            {"Abstand", colors::fuchsia},
            {"Anzahl", Qt::white},
            {"Nachlauf", colors::aqua},
            {"Lage", Qt::white},
        };
        // Two rows of three label and value pairs; the labels have room for
        // the longest caption of the shipped languages ("Longueur d'impression :").
        for (int r = 0; r < 2; ++r) {
            auto *row = new QHBoxLayout;
            row->setSpacing(4);
            // Row 0 takes entries 0 to 2 and row 1 takes entries 3 to 5.
            for (int i = 3 * r; i < 3 * r + 3; ++i) {
                const auto &e = entries[i];
                // fillParameterPanel looks up exactly these names, "Label_X" and "Label_XWert".
                // Its setter skips missing labels without notice, so renaming either side leaves a
                // label empty.
                row->addWidget(legendLabel(m_parameterPanel, QStringLiteral("Label_") + QLatin1String(e.name), QColor(), 150, false));
                row->addWidget(legendLabel(m_parameterPanel, QStringLiteral("Label_%1Wert").arg(QLatin1String(e.name)), e.colour, 70, false));
                row->addSpacing(12);
            }
            row->addStretch(1);
            // legendPanel gives every panel a QVBoxLayout, and this cast relies on that.
            static_cast<QVBoxLayout *>(m_parameterPanel->layout())->addLayout(row);
        }
    }
    m_datePanel = legendPanel("Panel_Datum");
    {
        auto *title = legendLabel(m_datePanel, QStringLiteral("Label_DatumTitel"), QColor(), 600, true);
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        title->setMaximumWidth(QWIDGETSIZE_MAX);
        m_datePanel->layout()->addWidget(title);
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        // Same "Label_X" and "Label_XWert" naming as the parameter panel, which fillParameterPanel
        // also uses for the date panel.
        for (const char *name : {"Format", "Wechsel", "Datierung"}) {
            row->addWidget(legendLabel(m_datePanel, QStringLiteral("Label_") + QLatin1String(name), QColor(), 96, false));
            auto *v = legendLabel(m_datePanel, QStringLiteral("Label_%1Wert").arg(QLatin1String(name)), QColor(), 136, false);
            v->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            row->addWidget(v);
        }
        row->addStretch(1);
        static_cast<QVBoxLayout *>(m_datePanel->layout())->addLayout(row);
    }

    // The grey scroll box with the silver backdrop, the number panel and the
    // strip panel.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox_Vorschau"));
    // The content keeps the size placePanels gives it, so the scroll bars appear only when it is
    // larger than the viewport.
    m_scroll->setWidgetResizable(false);
    m_scroll->setFrameShape(QFrame::NoFrame);
    paintBackground(m_scroll->viewport(), colors::grey);
    outer->addWidget(m_scroll, 1);
    // Created without a parent; setWidget below hands it to the scroll area.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("Panel_Inhalt"));
    paintBackground(m_content, colors::grey);
    m_backdrop = new QFrame(m_content);
    m_backdrop->setObjectName(QStringLiteral("Panel_Hintergrund"));
    paintBackground(m_backdrop, colors::silver);
    m_numberPanel = new QLabel(m_content);
    m_numberPanel->setObjectName(QStringLiteral("Panel_Nummer"));
    m_numberPanel->setAlignment(Qt::AlignCenter);
    m_numberPanel->setTextFormat(Qt::PlainText);
    paintBackground(m_numberPanel, colors::silver);
    m_stripPanel = new QFrame(m_content);
    m_stripPanel->setObjectName(QStringLiteral("Panel_Vorschau"));
    m_stripPanel->setFrameShape(QFrame::Box);
    paintBackground(m_stripPanel, Qt::white);
    m_image = new preview::StripImage(m_stripPanel);
    // Sits inside the strip panel's one-pixel box, which is why placePanels makes the panel larger
    // than the shown image.
    m_image->move(1, 1);
    connect(m_image, &preview::StripImage::mouseMoved, this, [this](QPoint p) { stripMouseMoved(p); });
    m_crossV = new QFrame(m_stripPanel);
    m_crossV->setObjectName(QStringLiteral("Shape_KreuzVertikal"));
    m_crossH = new QFrame(m_stripPanel);
    m_crossH->setObjectName(QStringLiteral("Shape_KreuzHorizontal"));
    for (QFrame *line : {m_crossV, m_crossH}) {
        paintBackground(line, colors::grey);
        // The cross lines are raised above the image, so without this attribute a line under the
        // cursor would take the mouse moves away from the image.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->hide();
    }
    m_coordinateLabel = new QLabel(m_content);
    m_coordinateLabel->setObjectName(QStringLiteral("Panel_Koordinaten"));
    m_coordinateLabel->setTextFormat(Qt::PlainText);
    m_coordinateLabel->setFrameShape(QFrame::Box);
    paintBackground(m_coordinateLabel, colors::lightYellow);
    m_coordinateLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Placeholder text for the zero point, sized once so the label has a size before the first
    // move; the separator is the system locale's decimal point.
    m_coordinateLabel->setText(preview::coordinateText(QPointF(), CoordinateUnit::Mm, QLocale::system().decimalPoint().at(0)));
    m_coordinateLabel->adjustSize();
    m_coordinateLabel->hide();
    m_scroll->setWidget(m_content);

    m_coordinateTimer = new QTimer(this);
    m_coordinateTimer->setObjectName(QStringLiteral("Timer_Koordinaten"));
    m_coordinateTimer->setSingleShot(true);
    m_coordinateTimer->setInterval(kCoordinateDelayMs);
    connect(m_coordinateTimer, &QTimer::timeout, this, [this] { hideCoordinates(); });
    // Not single-shot, but simulationTick stops it on entry and starts it again at the end, so
    // each interval counts from the end of the previous tick's work.
    m_printTimer = new QTimer(this);
    m_printTimer->setObjectName(QStringLiteral("Timer_Print"));
    m_printTimer->setInterval(kTickHigh);
    connect(m_printTimer, &QTimer::timeout, this, [this] { simulationTick(); });

    // Starting checks: the 1 mm step, millimetres and high speed, which matches the kTickHigh
    // interval set just above.
    m_stepItems[2]->setChecked(true);
    m_unitItems[0]->setChecked(true);
    m_speedItems[2]->setChecked(true);
    m_pause->setEnabled(false);
    m_stop->setChecked(true);
}

// --- building ---------------------------------------------------------------------

void PreviewWindow::buildStrip(const PrintFrame &frame)
{
    // Changes the text, then resets the simulation to the new strip's width and stops a running
    // tick before redrawing and refilling the legends. The size mode is not applied here;
    // numberChanged does that afterwards.
    m_numberPanel->setText(frame.numberCaption());
    m_strip = preview::PreviewStrip(frame.text());
    m_simulation.reset(m_strip.width());
    m_printTimer->stop();
    updateLayers();
    fillParameterPanel(frame);
}

void PreviewWindow::fillParameterPanel(const PrintFrame &frame)
{
    // Either overlay may be null; labelText then returns an empty string.
    const QWidget *params = frame.parameterOverlay();
    const QWidget *dates = frame.dateOverlay();
    // Does nothing when the panel has no child label with that name.
    auto set = [](QWidget *panel, const char *name, const QString &text) {
        if (auto *l = panel->findChild<QLabel *>(QLatin1String(name)))
            l->setText(text);
    };
    set(m_parameterPanel, "Label_ParameterTitel", frame.overlayValue(QStringLiteral("Panel_ShowParameterTitel")));
    // For "Vorlauf", for example, the caption comes from the overlay's "Label_Vorlauf" and the
    // value from frame.overlayValue("Label_VorlaufWert").
    for (const char *name : {"Vorlauf", "DrucktextLaenge", "Abstand", "Anzahl", "Nachlauf", "Lage"}) {
        const QByteArray label = QByteArray("Label_") + name;
        const QByteArray value = label + "Wert";
        set(m_parameterPanel, label.constData(), labelText(params, label.constData()));
        set(m_parameterPanel, value.constData(), frame.overlayValue(QString::fromLatin1(value)));
    }
    set(m_datePanel, "Label_DatumTitel", labelText(dates, "Panel_ShowDatumTitel"));
    for (const char *name : {"Format", "Wechsel", "Datierung"}) {
        const QByteArray label = QByteArray("Label_") + name;
        const QByteArray value = label + "Wert";
        set(m_datePanel, label.constData(), labelText(dates, label.constData()));
        set(m_datePanel, value.constData(), frame.overlayValue(QString::fromLatin1(value)));
    }
}

// The chooser is kept only when the selector is visible, so a hidden selector never rebuilds the
// strip. m_settingNumber makes numberChanged ignore the setText below, and clamping turns 0 into 1
// and 12 into 8.
void PreviewWindow::setNumberSelector(bool visible, int number, std::function<const PrintFrame *(int)> choose)
{
    m_choose = visible ? std::move(choose) : std::function<const PrintFrame *(int)>();
    m_settingNumber = true;
    m_numberPosition = std::clamp(number, kMinNumber, kMaxNumber);
    m_number->setText(QString::number(m_numberPosition));
    m_settingNumber = false;
    refreshNumberSelector();
    // Visibility is set last; numberChanged also returns early while the selector is not visible.
    m_selector->setVisible(visible);
}

// An empty number field turns red and disables Play, because no print text is chosen; any other
// text is green.
void PreviewWindow::refreshNumberSelector()
{
    const bool empty = m_number->text().trimmed().isEmpty();
    QPalette pal = m_number->palette();
    pal.setColor(QPalette::Base, empty ? colors::red : colors::moneyGreen);
    m_number->setPalette(pal);
    m_play->setEnabled(!empty);
}

// Called after every change to the strip, the simulation state, the mask flag, the raster or its
// step, so the image draws with the current settings. The mask entry is -1 while the mask is off,
// and otherwise it is the current resolution entry.
void PreviewWindow::updateLayers()
{
    preview::PreviewLayers layers;
    layers.strip = &m_strip;
    layers.simulation = &m_simulation;
    layers.maskEntry = m_maskShown ? resolution() : -1;
    layers.raster = m_raster;
    layers.rasterStep = m_rasterStep;
    m_image->setLayers(layers);
}

// --- size modes -------------------------------------------------------------------

ShownSize PreviewWindow::shownSize() const
{
    return m_image->shownSize();
}

QImage PreviewWindow::shownPicture() const
{
    const ShownSize shown = m_image->shownSize();
    // The picture covers exactly the shown area, starting from the image's origin.
    return m_image->picture(QRect(0, 0, shown.width, shown.height));
}

int PreviewWindow::resolution() const
{
    // currentIndex is -1 when no entry is current; that case is treated as entry 0.
    return std::max(0, m_dpi->currentIndex());
}

void PreviewWindow::placePanels(ShownSize shown)
{
    // Example: a shown size of 600 by 120 gives a 603 by 123 strip panel, a number panel 123
    // pixels high left of it, a backdrop 631 plus kStripPanelLeft wide, and content
    // 2*kStripPanelLeft+601 by 2*kStripPanelTop+120.
    const int panelW = shown.width + 3;
    const int panelH = shown.height + 3;
    m_image->setShownSize(shown);
    m_stripPanel->setGeometry(kStripPanelLeft, kStripPanelTop, panelW, panelH);
    m_numberPanel->setGeometry(kStripPanelLeft - kNumberPanelWidth, kStripPanelTop, kNumberPanelWidth, panelH);
    m_backdrop->setGeometry(0, kStripPanelTop, panelW + kNumberPanelWidth + kStripPanelLeft, panelH);
    // Bold number: 14 points while that is lower than the strip panel,
    // else as high as the panel.
    QFont f = m_numberPanel->font();
    f.setBold(true);
    // Falls back to 96 dpi when the widget reports none.
    const int dpi = m_numberPanel->logicalDpiY() > 0 ? m_numberPanel->logicalDpiY() : 96;
    // 14 points is 14*dpi/72 pixels, which is 18 at 96 dpi: a 123-pixel panel gets 14 points,
    // while a 15-pixel panel gets a 15-pixel font.
    if (14 * dpi / 72 < panelH)
        f.setPointSize(14);
    else
        f.setPixelSize(std::max(1, panelH));
    m_numberPanel->setFont(f);
    // Room of the strip panel's offset on both sides, less what the fit
    // modes leave out, so that they need no scroll bar in their direction.
    m_content->resize(2 * kStripPanelLeft + panelW - 2, 2 * kStripPanelTop + panelH - 3);
}

QSize PreviewWindow::clientFor(QSize content) const
{
    // The scroll box's client area once its scroll bars have settled for
    // content of this size.
    const QSize full = m_scroll->maximumViewportSize();
    // Example: a 800 by 300 viewport, 17-pixel bars and 810 by 290 content: the content is too
    // wide, the horizontal bar then leaves 283 in height, so the vertical bar comes too and the
    // client is 783 by 283.
    const int bar = m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    bool horizontal = content.width() > full.width();
    bool vertical = content.height() > full.height();
    if (horizontal && !vertical)
        vertical = content.height() > full.height() - bar;
    if (vertical && !horizontal)
        horizontal = content.width() > full.width() - bar;
    return QSize(full.width() - (vertical ? bar : 0), full.height() - (horizontal ? bar : 0));
}

void PreviewWindow::computeSize(SizeMode mode)
{
    // Uses the content size from the last placement; that is why applySizeMode runs a fit mode a
    // second time.
    const QSize client = clientFor(m_content->size());
    placePanels(preview::shownSize(mode, m_strip.width(), client, QPoint(kStripPanelLeft, kStripPanelTop)));
}

void PreviewWindow::applySizeMode(SizeMode mode)
{
    // None is shown as 1:1, and m_mode never keeps None from this path.
    if (mode == SizeMode::None)
        mode = SizeMode::OneToOne;
    m_mode = mode;
    QToolButton *button = mode == SizeMode::FitWidth     ? m_fitWidth
                          : mode == SizeMode::FitHeight  ? m_fitHeight
                          : mode == SizeMode::Percent100 ? m_size100
                                                         : m_size11;
    button->setChecked(true);
    // Scrolling back to the origin before the new size is computed.
    m_scroll->horizontalScrollBar()->setValue(0);
    m_scroll->verticalScrollBar()->setValue(0);
    computeSize(mode);
    // The first pass may resize the content so that scroll bars appear or vanish; the second pass
    // fits to the client area that results.
    if (mode == SizeMode::FitWidth || mode == SizeMode::FitHeight)
        computeSize(mode); // the scroll bars may have come or gone
    if (mode == SizeMode::Percent100 || mode == SizeMode::FitWidth) {
        // The reduced resolutions and the raster need a dot per pixel at least.
        m_dpi->setCurrentIndex(preview::kFullResolution);
        setRasterButtons(RasterKind::None);
        m_raster = RasterKind::None;
    }
    updateLayers();
}

// The full resolution and no resolution keep any size mode. A reduced resolution keeps only 1:1 or
// vertical fit and otherwise switches to 1:1; horizontal fit, for example, becomes 1:1, which
// keeps the chosen entry.
void PreviewWindow::chooseResolution(int entry)
{
    m_dpi->setCurrentIndex(entry);
    if (entry == preview::kFullResolution || entry == preview::kNoResolution) {
        applySizeMode(m_mode);
        return;
    }
    if (m_mode == SizeMode::OneToOne || m_mode == SizeMode::FitHeight)
        applySizeMode(m_mode);
    else
        applySizeMode(SizeMode::OneToOne);
}

// --- raster -----------------------------------------------------------------------

void PreviewWindow::setRasterButtons(RasterKind kind)
{
    // RasterKind::None unchecks both buttons.
    m_rasterDots->setChecked(kind == RasterKind::Dots);
    m_rasterGrid->setChecked(kind == RasterKind::Grid);
}

void PreviewWindow::drawRaster(RasterKind kind)
{
    // A raster needs the image at least kStripHeight high and a mode other than 100 %, horizontal
    // fit or None, so it switches to 1:1 first; 1:1 leaves the raster buttons alone.
    if (m_image->height() < preview::kStripHeight || m_mode == SizeMode::Percent100 || m_mode == SizeMode::FitWidth
        || m_mode == SizeMode::None)
        applySizeMode(SizeMode::OneToOne);
    setRasterButtons(kind);
    m_raster = kind;
    updateLayers();
}

void PreviewWindow::rasterClicked(RasterKind kind)
{
    // Unchecking the only raster that is on turns the raster off. Checking one goes through
    // drawRaster, whose setRasterButtons unchecks the other button.
    QToolButton *button = kind == RasterKind::Dots ? m_rasterDots : m_rasterGrid;
    if (!button->isChecked()) {
        m_raster = RasterKind::None;
        updateLayers();
        return;
    }
    drawRaster(kind);
}

// Checks the menu item with this step and redraws with whichever raster button is on, which
// through drawRaster may switch the size mode to 1:1.
void PreviewWindow::chooseRasterStep(int step)
{
    m_rasterStep = step;
    for (size_t i = 0; i < kStepItems.size(); ++i)
        m_stepItems[i]->setChecked(kStepItems[i].step == step);
    if (m_rasterDots->isChecked())
        drawRaster(RasterKind::Dots);
    else if (m_rasterGrid->isChecked())
        drawRaster(RasterKind::Grid);
    else {
        m_raster = RasterKind::None;
        updateLayers();
    }
}

// --- coordinates ------------------------------------------------------------------

void PreviewWindow::coordinatesClicked()
{
    // Only the mouse moves show coordinates while the button is down.
}

void PreviewWindow::chooseUnit(CoordinateUnit unit)
{
    m_unit = unit;
    // Indexes the items by the enum's value, so Mm, Cm and M must be 0, 1 and 2 in the order
    // buildControls creates them. The unit shows from the next mouse move.
    m_unitItems[static_cast<size_t>(unit)]->setChecked(true);
}

void PreviewWindow::stripMouseMoved(QPoint p)
{
    // Moves show nothing unless the coordinates button is down.
    if (!m_coordinates->isChecked())
        return;
    const ShownSize shown = m_image->shownSize();
    const QPointF mm = preview::pointInMm(p, shown, m_strip.width());
    m_coordinateLabel->setText(preview::coordinateText(mm, m_unit, QLocale::system().decimalPoint().at(0)));
    m_coordinateLabel->adjustSize();
    // The label goes to the left of the cursor and 3 pixels above it. Example: x 10 with a label
    // 80 wide gives 10+kStripPanelLeft-83; if that is negative, the label goes 5 pixels to the
    // right of the cursor instead.
    int left = p.x() + kStripPanelLeft - m_coordinateLabel->width() - 3;
    if (left < 0)
        left = p.x() + kStripPanelLeft + 5;
    const int top = p.y() + kStripPanelTop - m_coordinateLabel->height() - 3;
    m_coordinateLabel->move(left, top);
    m_coordinateLabel->show();
    m_coordinateLabel->raise();
    // The cross lines live in the strip panel, where the image starts at (1, 1), hence the offset
    // of one.
    m_crossV->setGeometry(p.x() + 1, 1, 1, shown.height);
    m_crossH->setGeometry(1, p.y() + 1, shown.width, 1);
    m_crossV->show();
    m_crossH->show();
    m_crossV->raise();
    m_crossH->raise();
    // Restarting on every move hides the coordinates kCoordinateDelayMs after the last move.
    m_coordinateTimer->start(kCoordinateDelayMs);
}

void PreviewWindow::hideCoordinates()
{
    m_coordinateTimer->stop();
    m_coordinateLabel->hide();
    m_crossV->hide();
    m_crossH->hide();
}

// --- simulation -------------------------------------------------------------------

int PreviewWindow::tickInterval() const
{
    return m_printTimer->interval();
}

// Column 0 means a fresh run: the strip starts blank, the view goes back to the origin and the
// mask is hidden. Any other column resumes after a pause. The number selector and screen print
// stay disabled while the run goes on.
void PreviewWindow::playClicked()
{
    m_play->setChecked(true);
    if (m_simulation.column() == 0) {
        m_simulation.play(); // a blank strip
        m_scroll->horizontalScrollBar()->setValue(0);
        m_scroll->verticalScrollBar()->setValue(0);
        m_maskShown = false;
    } else {
        m_simulation.play();
    }
    updateLayers();
    m_selector->setEnabled(false);
    m_pause->setEnabled(true);
    m_printScreen->setEnabled(false);
    m_printTimer->start();
}

// Keeps the simulation's column, so the next Play resumes where it stopped.
void PreviewWindow::pauseClicked()
{
    m_pause->setChecked(true);
    m_printTimer->stop();
    m_simulation.pause();
    m_printScreen->setEnabled(true);
}

// Ends a run: the mask is shown again and the selector and screen print come back. simulationTick
// calls this when the run is finished, and showEvent calls it on each show.
void PreviewWindow::stopClicked()
{
    m_stop->setChecked(true);
    m_printTimer->stop();
    m_simulation.stop();
    m_maskShown = true;
    updateLayers();
    m_selector->setEnabled(true);
    m_pause->setEnabled(false);
    m_printScreen->setEnabled(true);
}

// Stopping first and restarting only at the end means a finished run is never restarted. Only the
// step.changed columns are redrawn, not the whole image.
void PreviewWindow::simulationTick()
{
    m_printTimer->stop();
    const preview::PrintSimulation::Step step = m_simulation.tick(resolution());
    for (int i = 0; i < step.changed; ++i)
        m_image->updateColumn(step.columns[static_cast<size_t>(i)]);
    const int p = preview::followScrollPosition(m_simulation.column(), m_image->shownSize().width, m_strip.width(),
                                                m_scroll->viewport()->width());
    // followScrollPosition gives a negative value when the view need not move.
    if (p >= 0)
        m_scroll->horizontalScrollBar()->setValue(p);
    if (step.finished) {
        stopClicked();
        return;
    }
    m_printTimer->start();
}

// Sets the tick interval and checks only the menu item whose interval matches.
void PreviewWindow::chooseSpeed(int intervalMs)
{
    m_printTimer->setInterval(intervalMs);
    m_speedItems[0]->setChecked(intervalMs == kTickLow);
    m_speedItems[1]->setChecked(intervalMs == kTickMedium);
    m_speedItems[2]->setChecked(intervalMs == kTickHigh);
}

// --- print-text number ------------------------------------------------------------

void PreviewWindow::numberChanged()
{
    // Ignores texts written by setNumberSelector and any change while the selector is hidden. An
    // empty field turns red and disables Play without rebuilding the strip.
    if (m_settingNumber || !m_selector->isVisibleTo(this))
        return;
    refreshNumberSelector();
    const QString text = m_number->text().trimmed();
    if (text.isEmpty())
        return;
    bool ok = false;
    int n = text.toInt(&ok);
    // A non-numeric text keeps the last number, and clamping maps "12" to 8 and "0" to 1.
    if (!ok)
        n = m_numberPosition;
    n = std::clamp(n, kMinNumber, kMaxNumber);
    m_numberPosition = n;
    // A clamped number or surrounding spaces, such as " 3", make the text differ from "3"; the
    // rewrite comes back here and then builds the strip.
    if (QString::number(n) != m_number->text()) {
        m_number->setText(QString::number(n)); // runs this again with the written-back number
        return;
    }
    // When the chooser is empty or returns null, the old strip stays, but the size mode is still
    // applied again.
    if (m_choose)
        if (const PrintFrame *frame = m_choose(n))
            buildStrip(*frame);
    applySizeMode(m_mode);
}

// --- showing, closing, keys -------------------------------------------------------

void PreviewWindow::showEvent(QShowEvent *event)
{
    BaseDialog::showEvent(event);
    // Activating the layout first gives the scroll area its final size before the fit mode below
    // computes from it.
    if (layout())
        layout()->activate();
    // Each show resets the view: legends hidden, raster off at the default step, coordinates off
    // in millimetres, horizontal fit, stopped and at high speed.
    m_showParameter->setChecked(false);
    m_showDate->setChecked(false);
    m_parameterPanel->hide();
    m_datePanel->hide();
    setRasterButtons(RasterKind::None);
    m_raster = RasterKind::None;
    chooseRasterStep(preview::kDefaultRasterStep);
    m_coordinates->setChecked(false);
    chooseUnit(CoordinateUnit::Mm);
    hideCoordinates();
    if (layout())
        layout()->activate();
    applySizeMode(SizeMode::FitWidth);
    stopClicked();
    chooseSpeed(kTickHigh);
    // Application-wide, so keys reach handleKey whichever child has focus; hideEvent removes the
    // filter again.
    qApp->installEventFilter(this);
}

void PreviewWindow::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    BaseDialog::hideEvent(event);
}

void PreviewWindow::closeEvent(QCloseEvent *event)
{
    // A running simulation stops when the dialog closes.
    m_printTimer->stop();
    BaseDialog::closeEvent(event);
}

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    BaseDialog::resizeEvent(event);
    // A fit mode follows the window's size.
    if (isVisible() && (m_mode == SizeMode::FitWidth || m_mode == SizeMode::FitHeight) && !m_printTimer->isActive())
        QTimer::singleShot(0, this, [this] {
            if (m_mode == SizeMode::FitWidth || m_mode == SizeMode::FitHeight)
                applySizeMode(m_mode);
        });
}

bool PreviewWindow::handleKey(QKeyEvent *event)
{
    // The keypad flag is dropped, so keypad keys match the same cases as the main keys.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    // Return, Enter and Escape close the dialog with accept() whatever the modifiers, after
    // stopping the simulation.
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        m_printTimer->stop();
        accept();
        return true;
    case Qt::Key_P:
        // Ctrl+P with no other modifier prints a copy of the window, like the toolbar button.
        if (mods == Qt::ControlModifier) {
            AppServices::printWindowCopy(this);
            return true;
        }
        return false;
    case Qt::Key_F1:
        // F1 without modifiers opens the user manual.
        if (mods == Qt::NoModifier) {
            AppServices::openUserManual();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool PreviewWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses of widgets in this window are handled; returning true keeps the key from
    // the focused widget, so Enter in the number field closes the dialog.
    if (event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && w->window() == this && handleKey(static_cast<QKeyEvent *>(event)))
            return true;
    }
    return BaseDialog::eventFilter(watched, event);
}

} // namespace tamrix
