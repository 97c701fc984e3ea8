/*
 * Shows one print text in a fixed-size frame: a number label, an outer panel whose colour shows
 * the mode, and a white print area holding one PrintElement per object in z-order, plus a shape
 * marking where the print length ends. Two hidden overlay panels, for parameters and date values,
 * cover the print area and are switched by the view mode; their captions come from the text
 * registry and are rebuilt whenever texts change. The frame owns its PrintText unless the caller
 * gives one. syncFromText() rebuilds elements and captions and resets the question-mark and
 * read-date states.
 */
#include "widgets/printframe.h"
#include "widgets/widgetlook.h"

#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "model/colors.h"
#include "model/printtextfile.h"
#include "model/rendercaptions.h"
#include "widgets/messages.h"
#include "widgets/printelement.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace tamrix {

namespace {
// Registry key prefixes: each lookup is a prefix, a widget name and the property.
const QString kEdit = QStringLiteral("Form_Main->Frame_Bearbeiten->");
const QString kParam = kEdit + QStringLiteral("Frame_BearbeitenParameter->");
const QString kDate = kEdit + QStringLiteral("Frame_BearbeitenDatum->");

} // namespace

PrintAreaWidget::PrintAreaWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InnerPanel"));
}

void PrintAreaWidget::mousePressEvent(QMouseEvent *event)
{
    // Emitted with the pressed button before the base handling.
    emit mouseDown(event->button());
    QWidget::mousePressEvent(event);
}

void PrintAreaWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

// Without an external text the frame makes and owns one; m_text always points at whichever is in
// use.
PrintFrame::PrintFrame(int number, QWidget *parent, PrintText *external)
    : QWidget(parent)
    , m_own(external ? nullptr : std::make_unique<PrintText>())
    , m_text(external ? external : m_own.get())
    , m_number(number)
{
    setObjectName(QStringLiteral("PrintFrame%1").arg(number));
    setFixedSize(kWidth, kHeight);
    setFont(verdanaFont(8));

    m_info = new QLabel(QString::number(number), this);
    m_info->setObjectName(QStringLiteral("InfoPanel"));
    m_info->setGeometry(5, 0, 30, 58);
    m_info->setAlignment(Qt::AlignCenter);
    m_info->setFont(verdanaFont(14));

    m_outer = new QFrame(this);
    m_outer->setObjectName(QStringLiteral("OuterPanel"));
    // The inner area sits 4 pixels inside this panel on every side: 504 by 50 in 512 by 58.
    m_outer->setGeometry(40, 0, 512, 58);
    fillBackground(m_outer, colors::silver);
    m_outer->installEventFilter(this);

    m_inner = new PrintAreaWidget(m_outer);
    m_inner->setGeometry(4, 4, 504, 50);
    fillBackground(m_inner, Qt::white);
    connect(m_inner, &PrintAreaWidget::mouseDown, this, &PrintFrame::printAreaMouseDown);
    connect(m_inner, &PrintAreaWidget::doubleClicked, this, &PrintFrame::printAreaDoubleClicked);

    m_shape = new QFrame(m_inner);
    m_shape->setObjectName(QStringLiteral("Shape_DruckbereichOff"));
    m_shape->setFrameShape(QFrame::Box);
    m_shape->setLineWidth(1);
    {
        QPalette pal = m_shape->palette();
        // The fill takes the palette's tooltip background, the border silver.
        pal.setColor(QPalette::Window, palette().color(QPalette::ToolTipBase));
        pal.setColor(QPalette::WindowText, colors::silver);
        m_shape->setPalette(pal);
        m_shape->setAutoFillBackground(true);
    }
    m_shape->setEnabled(false);
    // Disabled and transparent to the mouse, so clicks reach the print area beneath it.
    m_shape->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Must run before syncFromText, whose caption refreshes look up the overlay labels made here.
    buildOverlays();
    // Tied to this frame, so the captions are rebuilt on text changes only while it lives.
    onTextsChanged(this, [this] { refreshOverlayLabels(); });
    syncFromText();
    // Applies the text's stored mode to colours, click modes and placeholders.
    setMode(m_text->mode());
}

PrintFrame::~PrintFrame() = default;

QString PrintFrame::numberCaption() const
{
    return m_info->text();
}

// Captions are grey and right-aligned; values are black and centred, and on the parameter panel
// they also get a silver fill. Every label is 15 pixels high in 7-point Verdana.
QLabel *PrintFrame::overlayLabel(QWidget *panel, const QString &name, int x, int y, int w, bool value)
{
    auto *l = new QLabel(panel);
    l->setObjectName(name);
    l->setGeometry(x, y, w, 15);
    l->setFont(verdanaFont(7));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, value ? Qt::black : colors::grey);
    if (value && panel == m_paramPanel) {
        pal.setColor(QPalette::Window, colors::silver);
        l->setAutoFillBackground(true);
    }
    l->setPalette(pal);
    l->setAlignment(value ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter));
    return l;
}

void PrintFrame::buildOverlays()
{
    auto makePanel = [this](const QString &name, const QString &titleName, QLabel **title) {
        auto *panel = new QWidget(this);
        panel->setObjectName(name);
        // At 44 and 4, outer offset plus inner inset, each panel covers the print area exactly.
        panel->setGeometry(44, 4, 504, 50);
        fillBackground(panel, Qt::white);
        auto *t = new QLabel(panel);
        t->setObjectName(titleName);
        t->setGeometry(0, 0, 504, 16);
        t->setFont(verdanaFont(8, true));
        t->setAlignment(Qt::AlignCenter);
        fillBackground(t, Qt::white);
        *title = t;
        // Stays hidden until setViewMode picks it.
        panel->hide();
        return panel;
    };
    m_paramPanel = makePanel(QStringLiteral("Panel_ShowParameter"), QStringLiteral("Panel_ShowParameterTitel"), &m_paramTitle);
    m_datePanel = makePanel(QStringLiteral("Panel_ShowDatum"), QStringLiteral("Panel_ShowDatumTitel"), &m_dateTitle);

    // Parameters: two rows of three label/value pairs.
    const char *names[6] = {"Vorlauf", "DrucktextLaenge", "Abstand", "Anzahl", "Nachlauf", "Lage"};
    for (int i = 0; i < 6; ++i) {
        // Index 4 lands in column 1, row 1: caption at 170 and 33, value at 262.
        const int col = i % 3;
        const int row = i / 3;
        const int x = 4 + col * 166;
        const int y = 17 + row * 16;
        overlayLabel(m_paramPanel, QStringLiteral("Label_") + QLatin1String(names[i]), x, y, 88, false);
        overlayLabel(m_paramPanel, QStringLiteral("Label_%1Wert").arg(QLatin1String(names[i])), x + 92, y, 66, true);
    }
    // Date values: one column of three pairs.
    const char *dateNames[3] = {"Format", "Wechsel", "Datierung"};
    for (int i = 0; i < 3; ++i) {
        // All three pairs share the row at 25: the third caption sits at 336, its value at 410 and
        // 90 wide, ending at 500.
        const int x = 4 + i * 166;
        overlayLabel(m_datePanel, QStringLiteral("Label_") + QLatin1String(dateNames[i]), x, 25, 70, false);
        QLabel *v = overlayLabel(m_datePanel, QStringLiteral("Label_%1Wert").arg(QLatin1String(dateNames[i])), x + 74, 25, 90, true);
        v->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    refreshOverlayLabels();
}

namespace {

// An overlay caption too long for its place (a language's longer words) is
// drawn smaller, down to 5 points, then cut with "..." and shown whole as
// its hint.
void fitOverlayCaption(QLabel *label)
{
    if (!label)
        return;
    QFont font = verdanaFont(7);
    // Shrinks from 7 points one point at a time while too wide, stopping at 5.
    while (QFontMetrics(font).horizontalAdvance(label->text()) > label->width() && font.pointSize() > 5)
        font.setPointSize(font.pointSize() - 1);
    label->setFont(font);
    const QString text = label->text();
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, label->width());
    // The hint carries the full text only when it was cut; otherwise an earlier hint is cleared.
    label->setToolTip(shown == text ? QString() : text);
    label->setText(shown);
}

} // namespace

// Texts are taken from the registry before fitting, so each refresh measures the full caption and
// never an already shortened one.
void PrintFrame::refreshOverlayLabels()
{
    auto set = [](QWidget *panel, const char *name, const QString &text) {
        if (auto *l = panel->findChild<QLabel *>(QLatin1String(name)))
            l->setText(text);
    };
    set(m_paramPanel, "Label_Vorlauf", tx(kParam + QStringLiteral("Label_Vorlauf->Caption")));
    set(m_paramPanel, "Label_DrucktextLaenge", tx(kParam + QStringLiteral("Label_DrucktextLaenge->Caption")));
    set(m_paramPanel, "Label_Abstand", tx(kParam + QStringLiteral("Label_Abstand->Caption")));
    set(m_paramPanel, "Label_Anzahl", tx(kParam + QStringLiteral("Label_Anzahl->Caption")));
    set(m_paramPanel, "Label_Nachlauf", tx(kParam + QStringLiteral("Label_Nachlauf->Caption")));
    set(m_paramPanel, "Label_Lage", tx(kParam + QStringLiteral("RadioGroup_Lage->Caption")) + QLatin1Char(':'));
    // Only the date title is set here; the parameter title depends on the values and is set with
    // them.
    m_dateTitle->setText(tx(kDate + QStringLiteral("GroupBox_Datum->Caption")));
    set(m_datePanel, "Label_Format", tx(kDate + QStringLiteral("Label_Format->Caption")));
    set(m_datePanel, "Label_Wechsel", tx(kDate + QStringLiteral("Label_Wechsel->Caption")));
    set(m_datePanel, "Label_Datierung", tx(kDate + QStringLiteral("Label_Datierung->Caption")));
    // Only the caption labels are fitted; the value labels keep their font.
    for (const char *name : {"Label_Vorlauf", "Label_DrucktextLaenge", "Label_Abstand", "Label_Anzahl", "Label_Nachlauf",
                             "Label_Lage"})
        fitOverlayCaption(m_paramPanel->findChild<QLabel *>(QLatin1String(name)));
    for (const char *name : {"Label_Format", "Label_Wechsel", "Label_Datierung"})
        fitOverlayCaption(m_datePanel->findChild<QLabel *>(QLatin1String(name)));
    refreshParameterCaptions();
    refreshDateCaptions();
}

QString PrintFrame::overlayValue(const QString &labelName) const
{
    // The parameter panel is searched before the date panel; an unknown name gives an empty
    // string.
    for (QWidget *panel : {m_paramPanel, m_datePanel})
        if (auto *l = panel->findChild<QLabel *>(labelName))
            return l->text();
    if (labelName == QLatin1String("Panel_ShowParameterTitel"))
        return m_paramTitle->text();
    return {};
}

void PrintFrame::refreshParameterCaptions()
{
    // While values are unknown every refresh keeps the question marks.
    if (m_valuesUnknown) {
        setQuestionMarkCaptions();
        return;
    }
    auto *lead = m_paramPanel->findChild<QLabel *>(QStringLiteral("Label_VorlaufWert"));
    const QString pageCaption = tx(kEdit + QStringLiteral("TabSheet_Parameter->Caption"));
    const QString totalWord = tx(kEdit + QStringLiteral("Output_Gesamtlaenge"));
    // The lead label's current text goes in along with the parameters and the registry words.
    const ParameterCaptions c = parameterCaptions(m_text->parameters(), lead->text(), pageCaption, totalWord);
    // The title names the total of the values shown now: a title formed from
    // what the lead label showed before ("?" while a print text was read, or
    // nothing yet) would outlive the values it belonged to.
    m_paramTitle->setText(parameterTitle(c.lead, m_text->parameters(), pageCaption, totalWord));
    auto set = [this](const char *name, const QString &text) {
        // The names must match those made in buildOverlays; the result is used without a null
        // check.
        m_paramPanel->findChild<QLabel *>(QLatin1String(name))->setText(text);
    };
    set("Label_VorlaufWert", c.lead);
    set("Label_DrucktextLaengeWert", c.printLength);
    set("Label_AbstandWert", c.gap);
    set("Label_AnzahlWert", c.copies);
    set("Label_NachlaufWert", c.trail);
    set("Label_LageWert", c.orientation);
}

void PrintFrame::refreshDateCaptions()
{
    if (m_valuesUnknown) {
        setQuestionMarkCaptions();
        return;
    }
    // Values read from the printer, when set, take the place of the print text. The change-mode
    // item list is split at newlines.
    const DateCaptions c = dateCaptions(m_dateRead ? *m_dateRead : *m_text,
                                        tx(kDate + QStringLiteral("Label_DatierungEinheit->Caption")),
                                        tx(kDate + QStringLiteral("ComboBox_Wechsel->Items")).split(QLatin1Char('\n')));
    m_datePanel->findChild<QLabel *>(QStringLiteral("Label_FormatWert"))->setText(c.format);
    m_datePanel->findChild<QLabel *>(QStringLiteral("Label_WechselWert"))->setText(c.changeMode);
    m_datePanel->findChild<QLabel *>(QStringLiteral("Label_DatierungWert"))->setText(c.datingOffset);
}

void PrintFrame::showDateValuesRead(int format, int changeMode, int dayOffset)
{
    // A throwaway print text carrying a single date object, or no object at all when the format is
    // 0; it lasts until syncFromText resets it.
    m_dateRead = std::make_unique<PrintText>();
    if (format != 0) {
        PrintObject *d = m_dateRead->insertObject(kKindDate, 0, 0);
        d->dateFormat = static_cast<decltype(d->dateFormat)>(format);
        d->changeMode = static_cast<decltype(d->changeMode)>(changeMode);
        d->dateOffset = static_cast<decltype(d->dateOffset)>(dayOffset);
    }
    refreshDateCaptions();
}

void PrintFrame::setQuestionMarkCaptions()
{
    // Set first, so later caption refreshes keep showing question marks until syncFromText clears
    // the flag.
    m_valuesUnknown = true;
    const QString pageCaption = tx(kEdit + QStringLiteral("TabSheet_Parameter->Caption"));
    const QString totalWord = tx(kEdit + QStringLiteral("Output_Gesamtlaenge"));
    m_paramTitle->setText(parameterTitle(QString::fromLatin1(kQuestionMark), m_text->parameters(), pageCaption, totalWord));
    const ParameterCaptions c = questionMarkParameterCaptions(m_paramTitle->text());
    for (const char *name : {"Label_VorlaufWert", "Label_DrucktextLaengeWert", "Label_AbstandWert",
                             "Label_AnzahlWert", "Label_NachlaufWert", "Label_LageWert"})
        m_paramPanel->findChild<QLabel *>(QLatin1String(name))->setText(c.lead);
    const DateCaptions d = questionMarkDateCaptions();
    m_datePanel->findChild<QLabel *>(QStringLiteral("Label_FormatWert"))->setText(d.format);
    m_datePanel->findChild<QLabel *>(QStringLiteral("Label_WechselWert"))->setText(d.changeMode);
    m_datePanel->findChild<QLabel *>(QStringLiteral("Label_DatierungWert"))->setText(d.datingOffset);
}

void PrintFrame::moveShape()
{
    // The left edge sits at the print length in dots and the box spills one pixel past the top,
    // bottom and right of the area, so only its left line shows and its fill shades everything
    // beyond the print length; a length of 0 shades the whole area.
    m_shape->setGeometry(m_text->parameters().printLength * kDotsPerMm, -1, 505, 52);
}

void PrintFrame::syncFromText()
{
    m_valuesUnknown = false;
    m_dateRead.reset();
    // The elements are deleted here, not left to the parent.
    for (PrintElement *e : m_elements)
        delete e;
    m_elements.clear();
    // Kept below the elements created next.
    m_shape->lower();
    const int clickMode = PrintText::clickModeForFrameMode(m_text->mode());
    for (PrintObject *o : m_text->zOrder()) {
        auto *e = new PrintElement(o, m_inner);
        e->setClickMode(clickMode);
        // From mode 2 upward blank graphics show their placeholder.
        e->setEditing(m_text->mode() >= 2);
        e->show();
        m_elements.push_back(e);
    }
    moveShape();
    refreshParameterCaptions();
    refreshDateCaptions();
}

void PrintFrame::clear()
{
    m_text->clear();
    m_outer->setToolTip(QString());
    syncFromText();
}

int PrintFrame::loadFromFile(const QString &path)
{
    try {
        // A false load returns 0 without rebuilding, so the frame keeps its elements.
        if (!loadPrintText(*m_text, path))
            return 0;
    } catch (const PrintTextFileError &e) {
        // Other file errors go on to the caller.
        if (e.kind() != PrintTextFileError::Kind::UnsupportedVersion)
            throw;
        m_text->clear();
        m_text->setFileLoad(PrintText::FileLoad::NewerVersion); // never sent in the file's place
        syncFromText();
        // The frame is already cleared and rebuilt when the message shows.
        showMessage(this, MsgIcon::Error, QString::fromLatin1(kVersionNotSupportedMessage));
        return 0;
    }
    syncFromText();
    return 1;
}

int PrintFrame::saveToFile(const QString &path)
{
    // The objects are not rebuilt; only the shape and captions are refreshed. The answer is 1
    // whenever savePrintText returns.
    savePrintText(*m_text, path);
    moveShape();
    refreshParameterCaptions();
    refreshDateCaptions();
    return 1;
}

void PrintFrame::setMode(int mode)
{
    m_text->setMode(mode);
    // Only modes 0 and 1 change colour and boldness; higher modes keep what they had.
    if (mode == 1) {
        fillBackground(m_outer, colors::red);
        QFont f = m_info->font();
        f.setBold(true);
        m_info->setFont(f);
    } else if (mode == 0) {
        fillBackground(m_outer, colors::silver);
        QFont f = m_info->font();
        f.setBold(false);
        m_info->setFont(f);
    }
    const int clickMode = PrintText::clickModeForFrameMode(mode);
    for (PrintElement *e : m_elements) {
        e->setClickMode(clickMode);
        // setEditing re-syncs an element only when its state flips.
        e->setEditing(mode >= 2);
    }
}

void PrintFrame::setParameters(const PrintParameters &p)
{
    m_text->setParameters(p);
    moveShape();
    refreshParameterCaptions();
}

void PrintFrame::setFilePath(const QString &path)
{
    m_text->setFilePath(path);
    // The hint on the outer panel is cleared.
    m_outer->setToolTip(QString());
}

void PrintFrame::setViewMode(int mode)
{
    // Values other than 1 or 2 become 0, which hides both panels.
    m_text->setViewMode(mode == 1 || mode == 2 ? mode : 0);
    // Captions are refreshed before a panel is shown.
    refreshOverlayLabels();
    m_paramPanel->setVisible(m_text->viewMode() == 1);
    m_datePanel->setVisible(m_text->viewMode() == 2);
    if (m_text->viewMode() == 1)
        m_paramPanel->raise();
    if (m_text->viewMode() == 2)
        m_datePanel->raise();
}

int PrintFrame::viewMode() const
{
    return m_text->viewMode();
}

bool PrintFrame::eventFilter(QObject *watched, QEvent *event)
{
    // Only right-clicks on the outer panel open the menu, and only once one is set; otherwise the
    // event goes to the base handling.
    if (watched == m_outer && event->type() == QEvent::ContextMenu && m_contextMenu) {
        m_contextMenu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tamrix
