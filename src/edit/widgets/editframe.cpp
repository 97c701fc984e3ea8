/*
 * Builds and runs the frame in which one group's print text is edited on a working copy, m_work.
 * beginEdit saves the group's print frame to a work file in the temp folder and loads that file
 * into the working frame; confirm saves the working frame to the same file and loads it back into
 * the group, while cancel only clears the copy. The six page buttons go through setPage and
 * applyPage, which pick the working frame's mode from the page and the move mode. The event filter
 * routes presses on the print area, the step edit, the step panel and the elements to inserting,
 * selecting, dragging, editing or deferred deletion, all sharing the selection held in m_sel.
 */
#include "edit/widgets/editframe.h"

#include "edit/widgets/fontdialog.h"
#include "edit/widgets/objecteditors.h"
#include "edit/widgets/parametereditor.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "model/colors.h"
#include "model/printtextfile.h"
#include "widgets/appservices.h"
#include "widgets/basedialog.h"
#include "widgets/messages.h"
#include "widgets/printelement.h"
#include "widgets/printframe.h"
#include "widgets/printtextcopy.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace tamrix {

namespace {
// Prefix of every text key bound in this frame; each control's key is this, then its object name,
// then "->Caption" (or "->Items").
const QString kEditFrameKey = QStringLiteral("Form_Main->Frame_Bearbeiten->");

// Layout of the frame (685 x 513).
constexpr int kFrameX = 66; // working print frame
constexpr int kFrameY = 22;
// The ruler reaches 58 pixels below the working frame's top, 80 pixels in all.
constexpr int kRulerHeight = kFrameY + 58;
constexpr int kTabsY = 88;
constexpr int kPagesY = 144;
// The page stack fills rows 144 ... 464 and leaves 4 pixels above the bottom panel, which takes
// the last 44 of the 513 rows.
constexpr int kBottomY = 469;

// The page buttons, named after the pages.
constexpr const char *kPages[edit::kPageCount] = {"TabSheet_Einfuegen", "TabSheet_Verschieben", "TabSheet_Bearbeiten",
                                                  "TabSheet_Entfernen", "TabSheet_Parameter", "TabSheet_Druckkopf"};

// The button takes no keyboard focus, so clicking it leaves focus on the step edit, where the
// arrow keys are handled.
QToolButton *glyphButton(QWidget *parent, const QString &name, const QString &glyph, const QRect &geometry)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(glyph);
    b->setGeometry(geometry);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}
} // namespace

// Builds the ruler, the working frame, the pages and the bottom panel, then starts with the
// default step size, frame mode 2 and no page open, and stays hidden until beginEdit.
EditFrame::EditFrame(QWidget *parent)
    : QWidget(parent)
    , m_tempFolder(QDir::tempPath())
    , m_work(new PrintFrame(1, this))
    , m_sel(m_work)
{
    setObjectName(QStringLiteral("Frame_Bearbeiten"));
    resize(685, 513);
    setFont(QFont(QStringLiteral("Verdana"), 8));
    fillBackground(this, AppServices::darkerFaceColour()); // covers the group view

    buildRuler();
    m_work->setObjectName(QStringLiteral("BearbeitenPrintFrame"));
    m_work->move(kFrameX, kFrameY);
    // Presses on the print area itself reach eventFilter, which inserts objects there.
    m_work->printArea()->installEventFilter(this);

    buildPages();

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("Panel_Unten"));
    m_bottom->setGeometry(0, kBottomY, 685, 513 - kBottomY);
    m_ok = new QPushButton(m_bottom);
    m_ok->setObjectName(QStringLiteral("BitBtn_OK"));
    // OK sits left of Cancel: 685 - 216 = 469 against 685 - 108 = 577, both buttons 96 wide.
    m_ok->setGeometry(685 - 2 * 100 - 16, 9, 96, 27);
    m_ok->setDefault(true);
    bindText(m_ok, "text", kEditFrameKey + QStringLiteral("BitBtn_OK->Caption"));
    m_cancel = new QPushButton(m_bottom);
    m_cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    m_cancel->setGeometry(685 - 100 - 8, 9, 96, 27);
    bindText(m_cancel, "text", kEditFrameKey + QStringLiteral("BitBtn_Cancel->Caption"));
    connect(m_ok, &QPushButton::clicked, this, &EditFrame::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &EditFrame::cancel);

    // A single shot with a 1 ms interval: freePending runs after the current event has returned,
    // once the clicked element is no longer handling it.
    m_deleteTimer = new QTimer(this);
    m_deleteTimer->setObjectName(QStringLiteral("Timer_DeleteObjekt"));
    m_deleteTimer->setSingleShot(true);
    m_deleteTimer->setInterval(1);
    connect(m_deleteTimer, &QTimer::timeout, this, &EditFrame::freePending);

    // setStepSizeItem needs the step panel and actions, and setPage needs the page buttons, so
    // these calls come after buildPages.
    setStepSizeItem(edit::kDefaultStepSizeItem);
    applyFrameMode(2, 2);
    setPage(edit::kNoPage);
    hide();
}

EditFrame::~EditFrame() = default;

QString EditFrame::workFilePath() const
{
    // The path is the same on every call, and beginEdit and confirm both write to it, so each edit
    // overwrites the file of the one before.
    return QDir(m_tempFolder).filePath(QString::fromLatin1(kWorkFileName));
}

void EditFrame::setFontDialog(FontDialog *dialog)
{
    // Both editors are made in buildPages, which the constructor runs, so they exist by the time
    // this is called.
    m_textEditor->setFontDialog(dialog);
    m_dateEditor->setFontDialog(dialog);
}

void EditFrame::setGraphicEditor(QWidget *editor, std::function<void()> load)
{
    // The editor is reparented onto the edit page and hidden; objectClicked calls the loader only
    // when both the editor and the loader are set.
    m_graphicEditor = editor;
    m_loadGraphicEditor = std::move(load);
    if (editor) {
        editor->setParent(m_editPage);
        editor->hide();
    }
}

// --- building ----------------------------------------------------------------

void EditFrame::buildRuler()
{
    // Millimetre ruler behind the working print frame: x = 0 lies on the
    // print area's left edge.
    const int width = 540;
    // Ticks come every 12 pixels from 0 to 504, so one millimetre is 12 pixels; every tenth tick,
    // where x is a multiple of 120, is a centimetre.
    QImage image(width, kRulerHeight, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    const QColor grey = colors::grey;
    QFont cm(QStringLiteral("Arial"));
    cm.setPixelSize(11);
    cm.setStyleStrategy(QFont::NoAntialias);
    QFont mm(QStringLiteral("Arial"));
    mm.setPixelSize(8);
    mm.setStyleStrategy(QFont::NoAntialias);
    for (int x = 0; x <= 504; x += 12) {
        // A dotted vertical guide down the whole ruler: every other pixel in grey.
        for (int y = 0; y < kRulerHeight; y += 2)
            image.setPixelColor(x, y, grey);
        const bool centimetre = x % 120 == 0;
        p.setPen(grey);
        // Centimetre ticks cover rows 0 ... 9 and millimetre ticks rows 0 ... 5.
        p.drawLine(x, 0, x, (centimetre ? 10 : 6) - 1);
        if (centimetre) {
            p.setFont(cm);
            // At x = 240 this writes "2cm".
            p.drawText(QPoint(x + 2, 5 + QFontMetrics(cm).ascent()), QString::number(x / 120) + QStringLiteral("cm"));
        } else {
            p.setFont(mm);
            // The label is the millimetre within its centimetre: x = 36 gives 36 / 12 % 10 = 3,
            // and x = 132 gives 11 % 10 = 1.
            p.drawText(QPoint(x + 2, -1 + QFontMetrics(mm).ascent()), QString::number(x / 12 % 10) + QLatin1Char(' '));
        }
    }
    // The painter must end before the image becomes a pixmap.
    p.end();
    m_ruler = new QLabel(this);
    m_ruler->setObjectName(QStringLiteral("Image_Lineal"));
    m_ruler->setPixmap(QPixmap::fromImage(image));
    // Offset 44 puts ruler x = 0 at frame x 110.
    m_ruler->setGeometry(kFrameX + 44, 0, width, kRulerHeight);
    // The ruler lets mouse presses through and sits below its siblings, so the working frame drawn
    // over it stays clickable.
    m_ruler->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_ruler->lower();
}

void EditFrame::buildPages()
{
    // Not exclusive, because setPage checks the buttons itself: clicking the open page's button
    // unchecks it, and idClicked then calls setPage, which checks it again, so the page stays
    // open.
    m_pageGroup = new QButtonGroup(this);
    m_pageGroup->setExclusive(false);
    for (int i = 0; i < edit::kPageCount; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kPages[i]));
        b->setCheckable(true);
        b->setGeometry(8 + i * 84, kTabsY, 82, 50);
        b->setFocusPolicy(Qt::NoFocus);
        bindText(b, "text", kEditFrameKey + QString::fromLatin1(kPages[i]) + QStringLiteral("->Caption"));
        // Each button's id is its page index, so idClicked hands the page straight to setPage.
        m_pageGroup->addButton(b, i);
        m_pageButtons[static_cast<size_t>(i)] = b;
    }
    connect(m_pageGroup, &QButtonGroup::idClicked, this, [this](int id) { setPage(id); });

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl_Bearbeiten"));
    m_pages->setGeometry(8, kPagesY, 685 - 16, kBottomY - kPagesY - 4);
    m_pages->addWidget(buildInsertPage());
    m_pages->addWidget(buildMovePage());

    m_editPage = new QWidget;
    m_editPage->setObjectName(QStringLiteral("TabSheet_Bearbeiten"));
    // The text and date editors overlap with the same geometry; objectClicked loads only the one
    // matching the object's kind.
    m_textEditor = new TextObjectEditor(&m_sel, m_editPage);
    m_textEditor->setGeometry(0, 0, 680, 200);
    m_dateEditor = new DateObjectEditor(&m_sel, m_editPage);
    m_dateEditor->setGeometry(0, 0, 680, 200);
    m_pages->addWidget(m_editPage);

    auto *removePage = new QWidget;
    removePage->setObjectName(QStringLiteral("TabSheet_Entfernen"));
    m_pages->addWidget(removePage);

    auto *paramPage = new QWidget;
    paramPage->setObjectName(QStringLiteral("TabSheet_Parameter"));
    m_paramEditor = new ParameterEditor(paramPage);
    m_paramEditor->setGeometry(0, 0, 680, 220);
    m_pages->addWidget(paramPage);

    m_pages->addWidget(buildPrintHeadPage());
    // Widgets are added in page order, and this last, empty one is shown by setPage when no page
    // is open.
    m_pages->addWidget(new QWidget); // no page open
}

QWidget *EditFrame::buildInsertPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet_Einfuegen"));
    auto *group = new QGroupBox(page);
    group->setObjectName(QStringLiteral("RadioGroup_Einfuegen"));
    group->setGeometry(8, 4, 300, 116);
    bindText(group, "title", kEditFrameKey + QStringLiteral("RadioGroup_Einfuegen->Caption"));
    const char *names[3] = {"RadioButton_TextObjekt", "RadioButton_DatumObjekt", "RadioButton_GrafikObjekt"};
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(group);
        r->setObjectName(QString::fromLatin1(names[i]));
        r->setGeometry(16, 26 + i * 28, 260, 22);
        bindText(r, "text", kEditFrameKey + QString::fromLatin1(names[i]) + QStringLiteral("->Caption"));
        m_insertRadios[static_cast<size_t>(i)] = r;
    }
    // A radio's index is the choice that insertChoice returns and setInsertChoice sets; choice 0
    // starts checked.
    m_insertRadios[0]->setChecked(true);
    return page;
}

QWidget *EditFrame::buildMovePage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet_Verschieben"));
    auto caption = [](QObject *o, const char *property, const QString &name) {
        bindText(o, property, kEditFrameKey + name + QStringLiteral("->Caption"));
    };

    m_modeGroup = new QGroupBox(page);
    m_modeGroup->setObjectName(QStringLiteral("GroupBox_Modus"));
    m_modeGroup->setGeometry(8, 4, 504, 56);
    caption(m_modeGroup, "title", QStringLiteral("GroupBox_Modus"));
    m_modeMouse = new QRadioButton(m_modeGroup);
    m_modeMouse->setObjectName(QStringLiteral("RadioButton_VerschiebenModus0"));
    m_modeMouse->setGeometry(16, 24, 130, 22);
    caption(m_modeMouse, "text", QStringLiteral("RadioButton_VerschiebenModus0"));
    m_modeAlign = new QRadioButton(m_modeGroup);
    m_modeAlign->setObjectName(QStringLiteral("RadioButton_VerschiebenModus1"));
    m_modeAlign->setGeometry(160, 24, 150, 22);
    caption(m_modeAlign, "text", QStringLiteral("RadioButton_VerschiebenModus1"));
    m_modeMouse->setChecked(true);
    // Both radios go through setMoveMode, which applies the page again when the move page is open.
    connect(m_modeMouse, &QRadioButton::clicked, this, [this] { setMoveMode(edit::MoveMode::Mouse); });
    connect(m_modeAlign, &QRadioButton::clicked, this, [this] { setMoveMode(edit::MoveMode::Align); });

    m_keysGroup = new QGroupBox(page);
    m_keysGroup->setObjectName(QStringLiteral("GroupBox_Tasten"));
    m_keysGroup->setGeometry(338, 4, 174, 172);
    caption(m_keysGroup, "title", QStringLiteral("GroupBox_Tasten"));
    struct MoveSpec {
        edit::MoveButton button;
        const char *name;
        const char *glyph;
        int col, row;
    };
    // col and row place the eight buttons on a 3 x 3 grid of 48-pixel cells; the middle cell (1,
    // 1) is left for the step panel and the step edit.
    const MoveSpec moves[8] = {
        {edit::MoveButton::Left, "SpeedButton_MoveLeft", "←", 0, 1},
        {edit::MoveButton::LeftUp, "SpeedButton_MoveLeftUp", "↖", 0, 0},
        {edit::MoveButton::LeftDown, "SpeedButton_MoveLeftDown", "↙", 0, 2},
        {edit::MoveButton::Up, "SpeedButton_MoveUp", "↑", 1, 0},
        {edit::MoveButton::Down, "SpeedButton_MoveDown", "↓", 1, 2},
        {edit::MoveButton::Right, "SpeedButton_MoveRight", "→", 2, 1},
        {edit::MoveButton::RightUp, "SpeedButton_MoveRightUp", "↗", 2, 0},
        {edit::MoveButton::RightDown, "SpeedButton_MoveRightDown", "↘", 2, 2},
    };
    for (const MoveSpec &m : moves) {
        auto *b = glyphButton(m_keysGroup, QString::fromLatin1(m.name), QString::fromUtf8(m.glyph),
                              {16 + m.col * 48, 24 + m.row * 48, 44, 44});
        // Auto-repeat: holding a button down moves the selection again and again by the step size.
        b->setAutoRepeat(true);
        const edit::MoveButton which = m.button;
        connect(b, &QToolButton::clicked, this, [this, which] { moveByButton(which); });
        // Stored at its MoveButton value, so each button lands in its enum's slot whatever the
        // table order.
        m_moveButtons[static_cast<size_t>(m.button)] = b;
    }
    // The key edit lies exactly behind the step panel.
    m_stepEdit = new QLineEdit(m_keysGroup);
    m_stepEdit->setObjectName(QStringLiteral("Edit_StepSize"));
    // Same rectangle as the panel; setMoveControls lowers the edit beneath it, so the panel is
    // seen while the edit keeps focus and takes the arrow keys.
    m_stepEdit->setGeometry(16 + 48, 24 + 48, 44, 44);
    m_stepEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_stepEdit->installEventFilter(this);
    m_stepPanel = new QLabel(m_keysGroup);
    m_stepPanel->setObjectName(QStringLiteral("Panel_StepSize"));
    m_stepPanel->setGeometry(16 + 48, 24 + 48, 44, 44);
    m_stepPanel->setAlignment(Qt::AlignCenter);
    m_stepPanel->setFrameShape(QFrame::Panel);
    m_stepPanel->setFrameShadow(QFrame::Raised);
    m_stepPanel->setCursor(Qt::PointingHandCursor);
    fillBackground(m_stepPanel, colors::skyBlue);
    // Presses on the panel open the step-size menu through eventFilter.
    m_stepPanel->installEventFilter(this);

    m_stepMenu = new QMenu(this);
    m_stepMenu->setObjectName(QStringLiteral("PopupMenu_SteppSize"));
    auto *stepGroup = new QActionGroup(m_stepMenu);
    // An exclusive group, and setStepSizeItem also checks exactly one action itself, so a step
    // chosen in code shows in the menu too.
    stepGroup->setExclusive(true);
    for (int i = 0; i < edit::kStepSizeCount; ++i) {
        QAction *a = m_stepMenu->addAction(QString::fromLatin1(edit::kStepSizes[i].caption));
        a->setObjectName(QStringLiteral("SteppSize%1").arg(i));
        a->setCheckable(true);
        stepGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { setStepSizeItem(i); });
        m_stepActions[static_cast<size_t>(i)] = a;
    }

    struct AlignSpec {
        edit::AlignButton button;
        const char *name;
        int index;
    };
    // index is the button's column within its group: left, centre, right, or top, centre, bottom.
    const AlignSpec aligns[6] = {
        {edit::AlignButton::Left, "SpeedButton_AusrichtenLinks", 0},
        {edit::AlignButton::CentreH, "SpeedButton_AusrichtenMitteH", 1},
        {edit::AlignButton::Right, "SpeedButton_AusrichtenRechts", 2},
        {edit::AlignButton::Top, "SpeedButton_AusrichtenOben", 0},
        {edit::AlignButton::CentreV, "SpeedButton_AusrichtenMitteV", 1},
        {edit::AlignButton::Bottom, "SpeedButton_AusrichtenUnten", 2},
    };
    m_horizontalGroup = new QGroupBox(page);
    m_horizontalGroup->setObjectName(QStringLiteral("GroupBox_Horizontal"));
    m_horizontalGroup->setGeometry(8, 66, 322, 54);
    caption(m_horizontalGroup, "title", QStringLiteral("GroupBox_Horizontal"));
    m_verticalGroup = new QGroupBox(page);
    m_verticalGroup->setObjectName(QStringLiteral("GroupBox_Vertikal"));
    m_verticalGroup->setGeometry(8, 122, 322, 54);
    for (const AlignSpec &a : aligns) {
        // The vertical group's caption is bound once, when the first vertical button comes up in
        // the table.
        if (a.button == edit::AlignButton::Top)
            caption(m_verticalGroup, "title", QStringLiteral("GroupBox_Vertikal"));
        const bool vertical = a.button == edit::AlignButton::Top || a.button == edit::AlignButton::CentreV
                              || a.button == edit::AlignButton::Bottom;
        QGroupBox *group = vertical ? m_verticalGroup : m_horizontalGroup;
        // Buttons are 96 wide and sit at x 12, 114 and 216 in their group.
        auto *b = glyphButton(group, QString::fromLatin1(a.name), QString(), {12 + a.index * 102, 22, 96, 26});
        caption(b, "text", QString::fromLatin1(a.name));
        const edit::AlignButton which = a.button;
        connect(b, &QToolButton::clicked, this, [this, which] { alignByButton(which); });
        m_alignButtons[static_cast<size_t>(a.button)] = b;
    }
    return page;
}

QWidget *EditFrame::buildPrintHeadPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet_Druckkopf"));
    auto *group = new QGroupBox(page);
    group->setObjectName(QStringLiteral("RadioGroup_Druckkopf"));
    group->setGeometry(8, 4, 300, 60);
    auto *r = new QRadioButton(group);
    r->setObjectName(QStringLiteral("RadioButton_Druckkopf0"));
    r->setGeometry(16, 24, 260, 22);
    r->setChecked(true);
    bindText(r, "text", kEditFrameKey + QStringLiteral("RadioGroup_Druckkopf->Items"));
    // A single fixed choice; the whole page is disabled, so it can only be looked at.
    page->setEnabled(false);
    return page;
}

// --- editing ------------------------------------------------------------------

void EditFrame::beginEdit(PrintFrame *groupFrame)
{
    // A null frame leaves the editor as it was.
    if (!groupFrame)
        return;
    const QString path = workFilePath();
    // The group's print text reaches the working frame only through the work file: it is saved
    // there and read back by replacePrintText, and the selection is dropped before the working
    // text is replaced.
    try {
        groupFrame->saveToFile(path);
        m_sel.clear();
        m_sel.forget();
        replacePrintText(*m_work, path);
    } catch (const PrintTextFileError &e) {
        showMessage(this, MsgIcon::Error, e.reason() + QStringLiteral("\n\n") + e.detail());
        m_work->clear();
        emit editingFinished();
        return;
    }
    // Set only after the copy has loaded; confirm returns at once while it is null.
    m_groupFrame = groupFrame;
    m_work->setFilePath(groupFrame->filePath());
    m_work->infoPanel()->setText(groupFrame->numberCaption());
    m_work->setEnabled(true);
    m_work->setViewMode(0);
    // Newly made elements need the event filter before any click reaches them.
    hookElements();

    // Every edit starts in frame mode 2, with the first insert choice and no page open, whatever
    // the last edit left behind.
    applyFrameMode(2, 2);
    setInsertChoice(0);
    setPage(edit::kNoPage);

    fillBackground(this, AppServices::darkerFaceColour());
    fillBackground(m_bottom, AppServices::panelColour());
    show();
    raise();
    setFocus();
}

void EditFrame::confirm()
{
    if (!m_groupFrame)
        return;
    // A non-empty refusal text means the total length is not allowed: the user hears a beep, reads
    // why, and the edit stays open.
    if (const QString why = m_work->text().parameters().totalLengthRefusal(); !why.isEmpty()) {
        beep(BeepKind::Error);
        showMessage(this, MsgIcon::Error, why);
        return;
    }
    m_sel.clear();
    const QString path = workFilePath();
    try {
        // The same work file used the other way round: the working frame is saved, then loaded
        // into the group; groupChanged goes out only when the checksums differ, and before the
        // group is replaced.
        m_work->saveToFile(path);
        if (m_work->checksum() != m_groupFrame->checksum())
            emit groupChanged();
        replacePrintText(*m_groupFrame, path);
    } catch (const PrintTextFileError &e) {
        // The group's print text is as it was; the working copy stays open.
        showMessage(this, MsgIcon::Error, e.reason() + QStringLiteral("\n\n") + e.detail());
        return;
    }
    // The group takes the working copy's file path and is put in mode 1 before editing ends.
    m_groupFrame->setFilePath(m_work->filePath());
    m_groupFrame->setMode(1);
    endEditing();
}

// The group frame is left untouched; only the working copy and the selection are cleared.
void EditFrame::cancel()
{
    m_sel.clear();
    m_work->clear();
    m_sel.forget();
    endEditing();
}

void EditFrame::endEditing()
{
    m_groupFrame = nullptr;
    setPage(edit::kNoPage);
    // Frees deferred objects now instead of waiting for the timer, so they are gone before
    // editingFinished is sent.
    freePending();
    hide();
    lower();
    emit editingFinished();
}

void EditFrame::showView(int view)
{
    // Only view 0 lets the working frame take input; every other view disables it. Any open page
    // is closed as well.
    m_work->setEnabled(view == 0);
    m_work->setViewMode(view);
    m_work->refreshParameterCaptions();
    m_work->refreshDateCaptions();
    hideEditors();
    setPage(edit::kNoPage);
}

void EditFrame::prepareForPreview()
{
    showView(0);
}

int EditFrame::withoutFocusMark(const std::function<int(const PrintText &)> &use)
{
    // Runs use with the selection mark removed and puts the mark back only if it was there before;
    // use's result is passed through.
    const bool marked = m_sel.isMarked();
    if (marked)
        m_sel.removeMark();
    const int result = use(m_sel.text());
    if (marked)
        m_sel.drawMark();
    return result;
}

// --- pages ----------------------------------------------------------------------

void EditFrame::setPage(int page)
{
    // Any value outside kNoPage ... kPageCount - 1 counts as no page.
    if (page < edit::kNoPage || page >= edit::kPageCount)
        page = edit::kNoPage;
    m_page = page;
    // Only the open page's button stays checked; with no page open, none is.
    for (int i = 0; i < edit::kPageCount; ++i)
        m_pageButtons[static_cast<size_t>(i)]->setChecked(i == page);
    // With no page open, the stack shows the empty widget at index kPageCount.
    m_pages->setCurrentIndex(page < 0 ? edit::kPageCount : page);
    applyPage();
}

void EditFrame::applyPage()
{
    // Every page change, and every press on the print area, goes through here: the selection is
    // cleared, export is turned off and the object editors are hidden, then the move controls and
    // the frame mode follow from the page and the move mode.
    m_sel.clear();
    emit exportEnabled(false);
    hideEditors();
    setMoveControls(edit::moveControlsForPage(m_page, m_moveMode));
    const int mode = edit::frameModeForPage(m_page, m_moveMode);
    applyFrameMode(mode, mode);
    // The parameter editor reloads from the working frame each time its page is applied.
    if (m_page == edit::kPageParameters)
        m_paramEditor->load(m_work);
    // Any open page brings the working frame back to view 0, enabled, and tells the owner to
    // release its view buttons.
    if (m_page != edit::kNoPage) {
        emit viewButtonsReleased();
        m_work->setEnabled(true);
        if (m_work->viewMode() != 0)
            m_work->setViewMode(0);
        m_work->refreshParameterCaptions();
        m_work->refreshDateCaptions();
    }
}

void EditFrame::setMoveMode(edit::MoveMode mode)
{
    m_moveMode = mode;
    (mode == edit::MoveMode::Mouse ? m_modeMouse : m_modeAlign)->setChecked(true);
    if (m_page == edit::kPageMove)
        applyPage();
}

void EditFrame::applyFrameMode(int mode, int colourMode)
{
    // mode goes to the working frame, while colourMode only picks the print area's background; the
    // elements are hooked again so the filter covers whatever elements exist after the mode
    // change.
    m_work->setMode(mode);
    fillBackground(m_work->outerPanel(), colors::red);
    QFont f = m_work->infoPanel()->font();
    f.setBold(true);
    m_work->infoPanel()->setFont(f);
    fillBackground(m_work->printArea(), edit::printAreaColour(colourMode));
    hookElements();
}

void EditFrame::hookElements()
{
    // Runs after each rebuild of the elements (beginEdit, mode changes, syncFromText), so every
    // current element sends its mouse events to eventFilter.
    for (PrintElement *e : m_work->elements())
        e->installEventFilter(this);
}

void EditFrame::hideEditors()
{
    m_textEditor->setEnabled(false);
    m_textEditor->hide();
    m_dateEditor->setEnabled(false);
    m_dateEditor->hide();
    if (m_graphicEditor) {
        m_graphicEditor->setEnabled(false);
        m_graphicEditor->hide();
    }
    m_editPage->setVisible(false);
}

void EditFrame::setMoveControls(edit::MoveControls state)
{
    // Hidden hides the key and align groups; Active shows the step panel and edit and enables
    // every move and align button; any other state shows the groups with all their buttons
    // disabled.
    m_moveControls = state;
    const bool shown = state != edit::MoveControls::Hidden;
    const bool active = state == edit::MoveControls::Active;
    m_modeGroup->resize(edit::modeGroupWidth(state), m_modeGroup->height());
    m_keysGroup->setVisible(shown);
    m_horizontalGroup->setVisible(shown);
    m_verticalGroup->setVisible(shown);
    m_stepPanel->setVisible(active);
    m_stepEdit->setVisible(active);
    for (QToolButton *b : m_moveButtons)
        b->setEnabled(active);
    for (QToolButton *b : m_alignButtons)
        b->setEnabled(active);
    if (active) {
        // The edit goes under the panel yet takes focus, so arrow keys reach handleStepSizeKey
        // through eventFilter while the panel shows the step size.
        m_stepEdit->lower();
        m_stepEdit->setFocus();
    }
}

// --- moving -----------------------------------------------------------------------

void EditFrame::moveByButton(edit::MoveButton button)
{
    const QPoint d = edit::moveDelta(button, m_stepSize);
    // Only a result of 0 from moveSelected leads to the elements being brought in line with the
    // text.
    if (m_sel.text().moveSelected(d.x(), d.y()) == 0)
        m_sel.syncSelected();
}

void EditFrame::alignByButton(edit::AlignButton button)
{
    // alignCodes packs the horizontal and the vertical code into the point's x and y.
    const QPoint codes = edit::alignCodes(button);
    if (m_sel.text().alignSelected(codes.x(), codes.y()) == 0)
        m_sel.syncSelected();
}

bool EditFrame::handleStepSizeKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Other keys return false and go on to the edit; arrow keys are always swallowed, even when
    // keyMoveDelta gives no move for those modifiers.
    if (key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    if (const std::optional<QPoint> d = edit::keyMoveDelta(key, modifiers, m_stepSize)) {
        if (m_sel.text().moveSelected(d->x(), d->y()) == 0)
            m_sel.syncSelected();
    }
    return true;
}

void EditFrame::setStepSizeItem(int item)
{
    // An item outside the list is ignored and the step stays as it was.
    if (item < 0 || item >= edit::kStepSizeCount)
        return;
    const edit::StepSizeItem &s = edit::kStepSizes[item];
    m_stepSize = s.pixels;
    m_stepPanel->setText(QString::number(s.pixels));
    m_stepPanel->setToolTip(QString::fromLatin1(s.caption));
    for (int i = 0; i < edit::kStepSizeCount; ++i)
        m_stepActions[static_cast<size_t>(i)]->setChecked(i == item);
}

void EditFrame::openStepSizeMenu()
{
    // The menu opens just below the panel's lower left corner, shifted 3 pixels up and 3 to the
    // left.
    m_stepMenu->popup(m_stepPanel->mapToGlobal(QPoint(0, m_stepPanel->height())) - QPoint(3, 3));
}

// --- inserting ----------------------------------------------------------------------

void EditFrame::setInsertChoice(int choice)
{
    // A choice outside 0 ... 2 leaves the radios as they were.
    if (choice >= 0 && choice < 3)
        m_insertRadios[static_cast<size_t>(choice)]->setChecked(true);
}

int EditFrame::insertChoice() const
{
    for (int i = 0; i < 3; ++i)
        if (m_insertRadios[static_cast<size_t>(i)]->isChecked())
            return i;
    // Falls back to 0 when no radio is checked.
    return 0;
}

void EditFrame::clickPrintArea(QPoint pos)
{
    // applyPage runs first and clears the selection; an object is inserted only when the frame is
    // in mode 3 afterwards.
    applyPage();
    if (m_work->mode() != 3)
        return;
    const std::uint16_t kind = edit::kindForInsertChoice(insertChoice());
    PrintObject *inserted = nullptr;
    // insertObjectAt gets the translated text under Output_TextObjekt and reports the new object
    // through inserted.
    const edit::InsertResult r = edit::insertObjectAt(m_work->text(), kind, pos.x(), pos.y(),
                                                      tx(kEditFrameKey + QStringLiteral("Output_TextObjekt")), &inserted);
    // A new graphic without a picture gets one from m_newGraphicPicture when that is set; this
    // happens whenever an object came back, before the result is checked.
    if (inserted && inserted->isGraphic() && inserted->picture.isNull() && m_newGraphicPicture)
        inserted->setPicture(m_newGraphicPicture());
    // A refused date gets a message; any other result that is not Inserted only beeps.
    if (r == edit::InsertResult::DateRefused) {
        showMessage(this, MsgIcon::Information, tx(kEditFrameKey + QStringLiteral("Output_MaximalEinDatum")));
        return;
    }
    if (r != edit::InsertResult::Inserted) {
        beep(BeepKind::Warning);
        return;
    }
    // Mode 2 keeps the insert colour; the next mouse-down inserts again.
    applyFrameMode(2, 3);
    // The elements are rebuilt from the text and hooked again, so the new object takes clicks.
    m_work->syncFromText();
    hookElements();
}

// --- clicks, drags and deletion ---------------------------------------------------------

void EditFrame::objectClicked(PrintElement *element)
{
    PrintObject *o = element->object();
    // Dispatches on the element's click mode: 2 selects and activates the move controls, 3
    // selects, 4 selects and opens the editor for the object's kind, 5 deletes; any other mode
    // does nothing.
    switch (element->clickMode()) {
    case 2:
        m_sel.select(o);
        m_sel.drawMark();
        hideEditors();
        setMoveControls(edit::MoveControls::Active);
        break;
    case 3:
        m_sel.select(o);
        m_sel.drawMark();
        break;
    case 4:
        m_sel.select(o);
        m_sel.drawMark();
        emit exportEnabled(true);
        hideEditors();
        // Kind 0 gets no editor, though export stays enabled.
        if (o->kind == 0)
            break;
        m_editPage->setVisible(true);
        if (o->isDate()) {
            m_dateEditor->load();
        } else if (o->isGraphic()) {
            if (m_graphicEditor && m_loadGraphicEditor)
                m_loadGraphicEditor();
        } else {
            m_textEditor->load();
        }
        break;
    case 5:
        m_sel.select(o);
        // Deletion is deferred because this runs inside the element's own mouse event; with the
        // object gone, the move controls are hidden.
        deleteSelectedDeferred();
        setMoveControls(edit::MoveControls::Hidden);
        break;
    default:
        break;
    }
}

void EditFrame::deleteSelectedDeferred()
{
    // The mark is removed and the element looked up before takeSelected, while the object is still
    // selected.
    m_sel.removeMark();
    PrintObject *o = m_sel.selected();
    PrintElement *e = m_sel.elementOf(o);
    std::unique_ptr<PrintObject> taken = m_sel.text().takeSelected();
    // With nothing selected there is no timer and no change.
    if (!taken)
        return;
    if (e)
        e->hide();
    // The element that is handling this click must outlive the click: the
    // object and its element go after the current event.
    m_pendingFree.push_back(std::move(taken));
    // Each deletion restarts the timer; objects gather in m_pendingFree until it fires.
    m_deleteTimer->start();
    m_work->refreshDateCaptions();
}

void EditFrame::freePending()
{
    // Stopped first, because endEditing may call this before the timer has fired.
    m_deleteTimer->stop();
    if (m_pendingFree.empty())
        return;
    // Any press or drag in progress is dropped, since the element it points to may be gone after
    // the rebuild.
    m_pressed = nullptr;
    m_dragging = false;
    m_work->syncFromText(); // drops the hidden elements
    hookElements();
    // Objects are freed only after syncFromText has dropped their elements.
    m_pendingFree.clear();
}

void EditFrame::startDrag(PrintElement *element)
{
    m_dragging = true;
    m_sel.select(element->object());
    m_sel.drawMark();
    // The object goes to the front in the text and its element is raised, so it draws over the
    // others while dragged; a grab point of (-1, -1) means none has been taken yet.
    m_sel.text().bringToFront(element->object());
    element->raise();
    m_grab = QPoint(-1, -1);
}

void EditFrame::dragOver(PrintElement *element, QPoint pos)
{
    // Only drag-over events the object receives itself: the mouse is on it.
    if (!element->rect().contains(pos))
        return;
    // The first move inside the element only records the grab point; later moves shift the object
    // by the distance from it. With the grab at (5, 3) and the mouse at (9, 3), left grows by 4
    // and the element moves along, so the grab point stays under the mouse.
    if (m_grab == QPoint(-1, -1)) {
        m_grab = pos;
        return;
    }
    PrintObject *o = element->object();
    // Kind 0 objects are never moved.
    if (o->kind == 0)
        return;
    o->left += pos.x() - m_grab.x();
    o->top += pos.y() - m_grab.y();
    element->move(o->left, o->top);
}

void EditFrame::endDrag(PrintElement *element)
{
    m_dragging = false;
    m_sel.clear();
    PrintObject *o = element->object();
    // Date objects keep their place in the order; every other object goes to the back in both the
    // text and the widgets, and the frame's shape widget is lowered beneath them all.
    if (!o->isDate()) {
        m_sel.text().sendToBack(o);
        element->lower();
    }
    m_work->shape()->lower();
}

bool EditFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_work->printArea()) {
        // Presses on the empty print area go to clickPrintArea; its other events pass on.
        if (event->type() == QEvent::MouseButtonPress) {
            clickPrintArea(static_cast<QMouseEvent *>(event)->position().toPoint());
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // Key presses in the step edit go to handleStepSizeKey first, and only keys it does not take
    // reach the edit.
    if (watched == m_stepEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (handleStepSizeKey(key->key(), key->modifiers()))
            return true;
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_stepPanel && event->type() == QEvent::MouseButtonPress) {
        openStepSizeMenu();
        return true;
    }
    auto *element = qobject_cast<PrintElement *>(watched);
    // Only elements that are children of the print area are handled; anything else passes on.
    if (!element || element->parentWidget() != m_work->printArea())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        // Presses with any button but the left one are swallowed.
        if (me->button() != Qt::LeftButton)
            return true;
        // The press position is kept to tell a drag from a click; in click mode 3 the object is
        // selected at once, so a drag starts with it selected.
        m_pressed = element;
        m_pressPos = me->position().toPoint();
        m_dragging = false;
        if (element->clickMode() == 3)
            objectClicked(element);
        return true;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        // Drags happen only in click mode 3, with the left button held on the element that was
        // pressed.
        if (m_pressed != element || element->clickMode() != 3 || !(me->buttons() & Qt::LeftButton))
            return true;
        const QPoint pos = me->position().toPoint();
        if (!m_dragging) {
            // Moves shorter than the platform's drag distance, measured as a Manhattan length,
            // still count as a click.
            if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
                return true;
            startDrag(element);
        }
        dragOver(element, pos);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton || m_pressed != element)
            return true;
        m_pressed = nullptr;
        if (m_dragging) {
            endDrag(element);
            return true;
        }
        // The other click modes act on release, and only while the mouse is still over the
        // element, so sliding off cancels the click.
        if (element->clickMode() != 3 && element->rect().contains(me->position().toPoint()))
            objectClicked(element);
        return true;
    }
    // The second press of a double click arrives as this event and is swallowed, so it neither
    // selects nor starts a drag.
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace tamrix
