/*
 * Builds and runs the fixed-size main window. The constructor creates every panel, the seven
 * left-bar buttons, the group view of print frames, placeholder work frames and the menus.
 * Commands go through a table of handlers keyed by MainCommand, which other areas fill with
 * setCommandHandler. Menu entries, keys and buttons call runCommand; a command without a handler
 * does nothing, and its menu entries stay disabled. Start-up is a four-step sequence driven by a
 * single-shot timer or by runStartup, after which the date, status and search timers poll. An
 * application-wide event filter routes keys, wheel and panel clicks, and opening a work frame
 * locks the left bar until it closes.
 */
#include "app/widgets/mainwindow.h"
#include "widgets/widgetlook.h"

#include "app/widgets/groupcommands.h"
#include "app/widgets/maintexts.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "link/printerstate.h"
#include "model/colors.h"
#include "widgets/appservices.h"
#include "widgets/messages.h"
#include "widgets/printframe.h"
#include "widgets/sound.h"
#include "widgets/groupview.h"
#include "widgets/viewbuttons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <variant>

namespace tamrix {

using mainkeys::k;

namespace {
// Top offsets of the left-bar buttons, paired index by index with kLeftButtons; buildLayout loops
// over seven entries, so both arrays must keep that length.
constexpr int kLeftButtonTops[] = {11, 74, 137, 200, 295, 358, 452};
const char *const kLeftButtons[] = {"SpeedButton_LadenGruppe", "SpeedButton_SpeichernGruppe", "SpeedButton_Bearbeiten",
                                    "SpeedButton_Drucker", "SpeedButton_Service", "SpeedButton_Hilfe",
                                    "SpeedButton_Kaufen"};

// Only the WindowText role changes, so the widget keeps every other palette colour.
void textColour(QWidget *w, const QColor &c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    w->setPalette(pal);
}

// Places a framed panel at absolute coordinates; no layouts are used because the window has a
// fixed size.
QFrame *panel(QWidget *parent, const char *name, int x, int y, int w, int h, QFrame::Shadow shadow = QFrame::Raised)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(x, y, w, h);
    f->setFrameStyle(QFrame::Panel | shadow);
    f->setLineWidth(1);
    return f;
}

// Small glyphs of the 21 x 21 header buttons.
QIcon glyph(int kind)
{
    // Antialiasing is off so the 16-pixel glyphs keep sharp pixel edges; kind 0 draws the disk and
    // any other kind draws the export picture.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    switch (kind) {
    case 0: // save: a disk
        p.fillRect(1, 1, 14, 14, QColor(0, 0, 128));
        p.fillRect(4, 2, 8, 5, Qt::white);
        p.fillRect(4, 10, 8, 5, colors::silver);
        break;
    default: // export: picture with an arrow
        p.setPen(Qt::black);
        p.drawRect(1, 3, 10, 10);
        p.fillRect(2, 8, 9, 5, colors::lime);
        p.drawLine(9, 2, 15, 2);
        p.drawLine(15, 2, 13, 0);
        p.drawLine(15, 2, 13, 4);
        break;
    }
    return QIcon(pm);
}
} // namespace

MainWindow::MainWindow(const MainWindowOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_groupCommands(std::make_unique<GroupCommands>(*this))
    , m_startup({[this] { startupStep0(); }, [this] { startupStep1(); }, [this] { startupStep2(); },
                 [this] { startupStep3(); }})
{
    m_clock.start();
    setObjectName(QStringLiteral("Form_Main"));
    // Registered before any control is built, so services reach the window during construction;
    // the destructor clears the registration again.
    AppServices::setMainWindow(this);
    // Texts get their defaults; the process's number format.
    mainkeys::defineMainWindowTexts();
    QLocale::setDefault(QLocale::c());

    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // Every panel below uses absolute coordinates inside these 792 x 573 pixels.
    setFixedSize(792, 573);
    // The first start opens the window in the middle of the screen.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setFont(verdanaFont(8));
    bindText(this, "windowTitle", mainkeys::caption);

    // Folders below the base folder; the temporary folder is emptied.
    m_folders = FolderTable::create(options.startFolder, options.baseFolder);
    // Emptied at every start, so copy and checksum files left in the temporary folder from an
    // earlier run are gone; the paste entries start disabled to match.
    emptyFolder(m_folders.path(Folder::Tmp));
    m_oldFolders = tamrix::oldVersionFolders(oldVersionRoot());

    // Both colours derive from the application palette's button colour as it is at construction.
    m_faceColour = colors::darkerFace(QApplication::palette().color(QPalette::Button));
    m_panelColour = colors::panelColour(QApplication::palette().color(QPalette::Button));
    fillBackground(this, m_faceColour);

    buildLayout();
    buildMenus();

    m_timerStartup = new QTimer(this);
    m_timerStartup->setObjectName(QStringLiteral("Timer_Startup"));
    m_timerStartup->setSingleShot(true);
    m_timerStartup->setInterval(StartupSequence::kIntervalMs);
    // The timer is single-shot and restarts only while tick() reports more steps, so the steps run
    // one interval apart until the sequence ends.
    connect(m_timerStartup, &QTimer::timeout, this, [this] {
        if (m_startup.tick())
            m_timerStartup->start();
    });
    m_timerDate = new QTimer(this);
    m_timerDate->setObjectName(QStringLiteral("Timer_Datum"));
    m_timerDate->setInterval(333);
    // Stopping and restarting makes the 333 ms count from the end of the fill and flash, not from
    // the previous tick.
    connect(m_timerDate, &QTimer::timeout, this, [this] {
        m_timerDate->stop();
        fillDatePanel();
        if (m_flash)
            flashWindow(this);
        m_timerDate->start();
    });
    m_timerStatus = new QTimer(this);
    m_timerStatus->setObjectName(QStringLiteral("Timer_Status"));
    m_timerStatus->setInterval(100);
    connect(m_timerStatus, &QTimer::timeout, this, [this] {
        // No status poll while the printer search runs or a report is printing. Exceptions from
        // the handler are swallowed, so a failing poll cannot leave the slot and the timer keeps
        // polling.
        if (m_timerSearch->isActive())
            return;
        if (m_reportPrinting)
            return;
        try {
            runCommand(MainCommand::StatusPoll);
        } catch (...) {
        }
    });
    m_timerSearch = new QTimer(this);
    m_timerSearch->setObjectName(QStringLiteral("Timer_DruckerSuchen"));
    m_timerSearch->setInterval(100);
    connect(m_timerSearch, &QTimer::timeout, this, [this] {
        // Exceptions from a search tick are swallowed in the same way.
        try {
            searchTick();
        } catch (...) {
        }
    });

    // The search-progress bar colour, the date panel, the flash flag.
    {
        QPalette pal = m_searchProgress->palette();
        pal.setColor(QPalette::Highlight, colors::progressGreen);
        m_searchProgress->setPalette(pal);
    }
    // Filled once now, so the panel shows the date before the date timer starts in step 3.
    fillDatePanel();
    m_flash = false;

    setCurrentPrintFrame(1);
    // A new window counts as changed, which enables the save button; isGroupChanged reads that
    // button.
    setGroupChanged(true);
    // Few or no handlers are installed yet, so most command entries start disabled; each
    // setCommandHandler call refreshes them.
    updateCommandStates();
    // Installed on qApp, the filter sees events of every object, including dialogs; eventFilter
    // restricts keys and wheel to widgets of this window.
    qApp->installEventFilter(this);

    // Invisible until start-up step 1 has run.
    setWindowOpacity(0.0);
    // Without startTimers nothing runs on its own; runStartup can then run every step at once.
    if (options.startTimers)
        m_timerStartup->start();
}

MainWindow::~MainWindow()
{
    // Removed first, so no event reaches the window while it is being taken apart.
    qApp->removeEventFilter(this);
    for (QTimer *t : {m_timerStartup, m_timerDate, m_timerStatus, m_timerSearch})
        t->stop();
    // Helpers that other parts attached to the window (plain objects, such
    // as the printer link) end first, newest first, while the controls they
    // use still exist.
    const QObjectList kids = children();
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
        QObject *child = *it;
        // Timers were stopped above and are deleted with the other children by the QObject
        // destructor.
        if (child->isWidgetType() || qobject_cast<QTimer *>(child))
            continue;
        delete child;
    }
    // Cleared only if no other window has registered since.
    if (AppServices::mainWindow() == this)
        AppServices::setMainWindow(nullptr);
}

void MainWindow::buildLayout()
{
    // Top left.
    m_topLeftPanel = panel(this, "Panel_LinksOben", 0, 0, 103, 33);
    m_topLeftLabel = new QLabel(m_topLeftPanel);
    m_topLeftLabel->setObjectName(QStringLiteral("Label_LinksOben"));
    m_topLeftLabel->setGeometry(1, 1, 101, 31);
    m_topLeftLabel->setAlignment(Qt::AlignCenter);
    m_topLeftLabel->setFont(verdanaFont(12, true));
    textColour(m_topLeftLabel, Qt::white);
    m_topLeftLabel->setCursor(Qt::PointingHandCursor);
    bindText(m_topLeftLabel, "text", k("Label_LinksOben->Caption"));
    // A mouse press on this label opens the general menu; see eventFilter.
    m_topLeftLabel->installEventFilter(this);

    // Header of the group view.
    m_groupHeader = panel(this, "Panel_ObenTop", 103, 3, 687, 27, QFrame::Sunken);
    fillBackground(m_groupHeader, m_faceColour); // opaque: the two header panels lie on each other
    // The label shows the group name and its tooltip holds the path; groupName and groupPath read
    // them back.
    m_groupNameLabel = new QLabel(m_groupHeader);
    m_groupNameLabel->setObjectName(QStringLiteral("Label_Gruppenname"));
    m_groupNameLabel->setGeometry(34, 1, 568, 25);
    m_groupNameLabel->setAlignment(Qt::AlignCenter);
    m_groupNameLabel->setFont(verdanaFont(14));
    m_groupNameLabel->setText(QString::fromLatin1(Group::kNewGroupName));
    m_btnSave = new QToolButton(m_groupHeader);
    m_btnSave->setObjectName(QStringLiteral("SpeedButton_DrucktextgruppeSpeichern"));
    m_btnSave->setGeometry(9, 3, 21, 21);
    m_btnSave->setIcon(glyph(0));
    m_btnSave->setAutoRaise(true);
    // The save button's enabled state is the group's changed flag; see isGroupChanged.
    m_btnSave->setEnabled(false);
    bindText(m_btnSave, "toolTip", k("SpeedButton_DrucktextgruppeSpeichern->Hint"));
    connect(m_btnSave, &QToolButton::clicked, this, [this] { m_groupCommands->saveGroupCommand(); });

    // Header of a work frame.
    m_otherHeader = panel(this, "Panel_ObenElse", 103, 3, 687, 27, QFrame::Sunken);
    fillBackground(m_otherHeader, m_faceColour);
    m_otherHeaderLabel = new QLabel(m_otherHeader);
    m_otherHeaderLabel->setObjectName(QStringLiteral("Label_ObenElse"));
    m_otherHeaderLabel->setGeometry(34, 1, 568, 25);
    m_otherHeaderLabel->setAlignment(Qt::AlignCenter);
    m_otherHeaderLabel->setFont(verdanaFont(14));
    m_btnExport = new QToolButton(m_otherHeader);
    m_btnExport->setObjectName(QStringLiteral("SpeedButton_Exportieren"));
    m_btnExport->setGeometry(9, 3, 21, 21);
    m_btnExport->setIcon(glyph(1));
    m_btnExport->setAutoRaise(true);
    m_btnExport->setEnabled(false);
    bindText(m_btnExport, "toolTip", k("SpeedButton_Exportieren->Hint"));
    connect(m_btnExport, &QToolButton::clicked, this, [this] {
        m_btnExport->repaint(); // drawn up before the file dialog opens
        runCommand(MainCommand::ExportObject);
    });
    m_groupHeader->raise();

    // View buttons: one group in which all may be up.
    m_viewPanel = new QFrame(this);
    m_viewPanel->setObjectName(QStringLiteral("Panel_Ansicht"));
    m_viewPanel->setGeometry(709, 4, 71, 25);
    auto viewButton = [this](const char *name, int x, ViewGlyph kind) {
        QToolButton *b = makeViewButton(m_viewPanel, name, kind, k(name) + QStringLiteral("->Hint"));
        b->move(x, 2);
        return b;
    };
    m_btnShowParam = viewButton("SpeedButton_ShowParameterX", 2, ViewGlyph::Parameters);
    m_btnShowDate = viewButton("SpeedButton_ShowDatum", 25, ViewGlyph::Date);
    m_btnShowPreview = viewButton("SpeedButton_ShowVorschau", 48, ViewGlyph::Preview);
    // After toggling, viewModeChosen emits the resulting mode: 0 none, 1 parameters, 2 date.
    connect(m_btnShowParam, &QToolButton::clicked, this, [this] {
        toggleParameterView();
        emit viewModeChosen(viewMode());
    });
    connect(m_btnShowDate, &QToolButton::clicked, this, [this] {
        toggleDateView();
        emit viewModeChosen(viewMode());
    });
    connect(m_btnShowPreview, &QToolButton::clicked, this, [this] { togglePreview(); });

    // Left bar.
    m_leftPanel = panel(this, "Panel_Links", 0, 33, 103, 515);
    // The buttons are stored by object name in m_buttons; buildMenus, openWorkFrame and
    // closeWorkFrame look them up there.
    for (int i = 0; i < 7; ++i) {
        auto *b = new QToolButton(m_leftPanel);
        const QString name = QLatin1String(kLeftButtons[i]);
        b->setObjectName(name);
        b->setGeometry(10, kLeftButtonTops[i], 82, 50);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFont(verdanaFont(8, true));
        b->setFocusPolicy(Qt::NoFocus);
        bindText(b, "text", k(kLeftButtons[i]) + QStringLiteral("->Caption"));
        m_buttons.insert(name, b);
    }

    // Client area.
    m_printPanel = panel(this, "PrintPanel", 103, 33, 687, 515, QFrame::Sunken);
    m_groupView = new GroupView(m_group, m_printPanel);
    m_groupView->move(1, 1);
    // The page control's caption font is taken from the first left-bar button, so both use the
    // same bold Verdana.
    m_groupView->pageControl()->captionBar()->setCaptionFont(m_buttons.value(QStringLiteral("SpeedButton_LadenGruppe"))->font());
    const char *frameNames[] = {"Frame_Bearbeiten", "Frame_Drucker", "Frame_Service"};
    for (int i = 0; i < 3; ++i) {
        // Plain hidden QWidget placeholders fill the three slots until installWorkFrame replaces
        // them; hidden slots keep isGroupView true.
        auto *placeholder = new QWidget(m_printPanel);
        placeholder->setObjectName(QLatin1String(frameNames[i]));
        placeholder->setGeometry(1, 1, 685, 513);
        placeholder->hide();
        m_workFrames[static_cast<size_t>(i)] = placeholder;
    }
    for (int n = 1; n <= Group::kSize; ++n) {
        PrintFrame *f = printFrame(n);
        // Clicks select a print frame only in the group view; a double click also starts editing
        // the frame it selects.
        connect(f, &PrintFrame::printAreaMouseDown, this, [this, n](Qt::MouseButton) {
            if (isGroupView())
                setCurrentPrintFrame(n);
        });
        connect(f, &PrintFrame::printAreaDoubleClicked, this, [this, n] {
            if (!isGroupView())
                return;
            setCurrentPrintFrame(n);
            editPrintText();
        });
    }

    // Bottom.
    m_bottomLeftPanel = panel(this, "Panel_LinksUnten", 0, 548, 102, 25);
    m_bottomLeftPanel->setCursor(Qt::PointingHandCursor);
    m_bottomLeftPanel->installEventFilter(this);
    // Red at start; printerFound turns it lime and searchTick turns it red again.
    m_linkIndicator = new QFrame(m_bottomLeftPanel);
    m_linkIndicator->setObjectName(QStringLiteral("Panel_XCOM"));
    m_linkIndicator->setGeometry(10, 7, 82, 10);
    m_linkIndicator->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    fillBackground(m_linkIndicator, colors::red);
    // Transparent for the mouse, so clicks fall through to the bottom-left panel, whose filter
    // toggles the quality label.
    m_linkIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_linkQualityLabel = new QLabel(m_linkIndicator);
    m_linkQualityLabel->setObjectName(QStringLiteral("Label_XCOM"));
    m_linkQualityLabel->setGeometry(1, 0, 80, 10);
    m_linkQualityLabel->setAlignment(Qt::AlignCenter);
    m_linkQualityLabel->setFont(verdanaFont(6));
    bindText(m_linkQualityLabel, "text", k("Label_XCOM->Caption"));

    // A plain frame; no pointer to it is kept.
    panel(this, "DateTimePanel", 102, 548, 602, 25);
    m_bottomRightPanel = new QLabel(this);
    m_bottomRightPanel->setObjectName(QStringLiteral("Panel_RechtsUnten"));
    m_bottomRightPanel->setGeometry(704, 548, 86, 25);
    m_bottomRightPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_bottomRightPanel->setAlignment(Qt::AlignCenter);
    m_bottomRightPanel->setCursor(Qt::PointingHandCursor);
    textColour(m_bottomRightPanel, Qt::white);
    // White on the light face colour could hardly be read: a dark ground.
    fillBackground(m_bottomRightPanel, colors::grey);
    m_bottomRightPanel->installEventFilter(this);

    // Search progress (hidden).
    m_searchPanel = panel(this, "Panel_DruckerSuchen", 184, 255, 460, 70);
    // The button colour is used when the derived panel colour is invalid.
    fillBackground(m_searchPanel, m_panelColour.isValid() ? m_panelColour : palette().color(QPalette::Button));
    m_searchLabel = new QLabel(m_searchPanel);
    m_searchLabel->setObjectName(QStringLiteral("Label_DruckerSuchen"));
    m_searchLabel->setGeometry(10, 8, 440, 18);
    bindText(m_searchLabel, "text", k("AnsiString_Label_DruckerSuchen1"));
    m_searchProgress = new QProgressBar(m_searchPanel);
    m_searchProgress->setObjectName(QStringLiteral("ProgressBar_DruckerSuchen"));
    m_searchProgress->setGeometry(10, 30, 440, 30);
    m_searchProgress->setRange(0, 100);
    m_searchProgress->setValue(0);
    m_searchProgress->setTextVisible(false);
    // Hidden until showProgress shows it.
    m_searchPanel->hide();

    // Raised last, so the view panel stays above both header panels created before it.
    m_viewPanel->raise();
}

QMenu *MainWindow::makeMenu(const QString &name)
{
    // Parented to the window and registered by object name in m_menus, where the menu, button and
    // popup lookups find it.
    auto *menu = new QMenu(this);
    menu->setObjectName(name);
    m_menus.insert(name, menu);
    return menu;
}

void MainWindow::finishMenu(QMenu *menu)
{
    menu->addSeparator();
    // Each left-bar menu ends with a blank entry named "<menu>_Leer" with a single space as
    // caption.
    QAction *blank = menu->addAction(QStringLiteral(" "));
    blank->setObjectName(menu->objectName() + QStringLiteral("_Leer"));
}

QAction *MainWindow::addItem(QMenu *menu, const QString &name, const QString &key, const QKeySequence &shortcut)
{
    auto *a = new QAction(menu);
    a->setObjectName(name);
    bindText(a, "text", key);
    // The shortcut is only displayed in the menu; handleKey does the real key handling.
    if (!shortcut.isEmpty()) {
        // Shown in the menu; the keys themselves are handled by the window.
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setShortcutVisibleInContextMenu(true);
    }
    menu->addAction(a);
    // The first action of a name stays in m_actions; a later action with the same name is not
    // entered.
    if (!m_actions.contains(name))
        m_actions.insert(name, a);
    return a;
}

namespace {

// One entry of a main-window menu: its object name, what it runs (a command
// that an area installs, a method of the window or one of its group
// commands), its shortcut, and its caption's key when that is not
// "<object name>->Caption".
struct MainMenuEntry {
    // The variant decides how buildMenus connects the entry's triggered signal.
    const char *name;
    std::variant<MainCommand, void (MainWindow::*)(), void (GroupCommands::*)()> action;
    QKeySequence shortcut = {};
    const char *captionKey = nullptr;
};

QKeySequence mainMenuCtrlKey(Qt::Key key)
{
    return QKeySequence(Qt::CTRL | key);
}

} // namespace

void MainWindow::buildMenus()
{
    // Builds the menu `menuName` from its entries, each object name preceded
    // by `prefix`.
    const auto menu = [this](const char *menuName, std::initializer_list<MainMenuEntry> entries,
                             const QString &prefix = QString()) {
        QMenu *m = makeMenu(QLatin1String(menuName));
        for (const MainMenuEntry &e : entries) {
            // Example: entry "Kopieren" with caption key "DrucktextKopieren" gets the key
            // "Form_Main->DrucktextKopieren->Caption", while its object name is the prefix plus
            // "Kopieren", such as "BearbeitenKopieren".
            const QString key = k(e.captionKey ? e.captionKey : e.name) + QStringLiteral("->Caption");
            QAction *a = addItem(m, prefix + QLatin1String(e.name), key, e.shortcut);
            if (const auto *command = std::get_if<MainCommand>(&e.action)) {
                const MainCommand c = *command;
                // The command is stored as an int property; updateCommandStates and the transfer
                // rewiring below read it back.
                a->setProperty("command", static_cast<int>(c));
                connect(a, &QAction::triggered, this, [this, c] { runCommand(c); });
            } else if (const auto *own = std::get_if<void (MainWindow::*)()>(&e.action)) {
                connect(a, &QAction::triggered, this, *own);
            } else {
                const auto command = std::get<void (GroupCommands::*)()>(e.action);
                // Calls the group command on m_groupCommands when triggered.
                connect(a, &QAction::triggered, this, [this, command] { (m_groupCommands.get()->*command)(); });
            }
        }
        // The menus of the left bar end with a separator and a blank entry;
        // the general menu of the "..." label ends with its last command.
        if (qstrcmp(menuName, "PopupMenu_Algemein") != 0)
            finishMenu(m);
    };

    menu("PopupMenu_AuswahlGruppeLaden",
         {{"DrucktextgruppeNeu", &GroupCommands::newGroup, mainMenuCtrlKey(Qt::Key_N)},
          {"DrucktextgruppeLaden", &GroupCommands::openGroup, mainMenuCtrlKey(Qt::Key_O)},
          {"DrucktextgruppeImportieren", MainCommand::ImportGroup},
          {"ImportOldDrucktext", MainCommand::ImportOldPrintText}});
    menu("PopupMenu_AuswahlGruppeSpeichern",
         {{"DrucktextgruppeSpeichern", &GroupCommands::saveGroupCommand, mainMenuCtrlKey(Qt::Key_S)},
          {"DrucktextgruppeSpeichernUnter", &GroupCommands::saveGroupAs},
          {"DrucktextgruppeExportierenNach", MainCommand::ExportGroup}});

    // The edit menu of the left bar and the print-text context menu carry the
    // same entries under the same captions.
    const std::initializer_list<MainMenuEntry> printTextEntries = {
        {"Bearbeiten", &MainWindow::editPrintText, mainMenuCtrlKey(Qt::Key_E), "DrucktextBearbeiten"},
        {"ParameterUebernehmen", &GroupCommands::applyParametersToAll, {}, "DrucktextParameterUebernehmen"},
        {"Ausschneiden", &GroupCommands::cutPrintText, mainMenuCtrlKey(Qt::Key_X), "DrucktextAusschneiden"},
        {"Kopieren", &GroupCommands::copyPrintText, mainMenuCtrlKey(Qt::Key_C), "DrucktextKopieren"},
        {"Einfuegen", &GroupCommands::pastePrintText, mainMenuCtrlKey(Qt::Key_V), "DrucktextEinfuegen"},
        {"EinfuegenObjekte", &GroupCommands::pastePrintTextObjects, {}, "DrucktextEinfuegenObjekte"},
        {"EinfuegenParameter", &GroupCommands::pastePrintTextParameters, {}, "DrucktextEinfuegenParameter"},
        {"Rapport", MainCommand::Report, mainMenuCtrlKey(Qt::Key_Q), "PrintRapport"},
    };
    QList<QAction *> pasteEntries;
    // The same entries are built twice: for the print-frame context menu with prefix "Drucktext"
    // and for the left bar's edit menu with prefix "Bearbeiten".
    for (const auto &[menuName, prefix] : {std::pair{"PopupMenu_AuswahlDrucktext", "Drucktext"},
                                           std::pair{"PopupMenu_AuswahlBearbeiten", "Bearbeiten"}}) {
        menu(menuName, printTextEntries, QLatin1String(prefix));
        // Paste stays off until something was copied.
        for (const char *role : {"Einfuegen", "EinfuegenObjekte", "EinfuegenParameter"}) {
            // The six paste actions are found by their prefixed names, switched off, and handed to
            // GroupCommands, which enables them once something is copied.
            QAction *a = m_menus.value(QLatin1String(menuName))->findChild<QAction *>(QLatin1String(prefix) + QLatin1String(role));
            a->setEnabled(false);
            pasteEntries.append(a);
        }
    }
    m_groupCommands->setPasteEntries(pasteEntries);

    menu("PopupMenu_DatenDrucker",
         {{"DrucktextgruppeDownload", MainCommand::GroupToPrinter, QKeySequence(Qt::Key_F5)},
          {"DrucktextDownload", MainCommand::TextToPrinter},
          {"DrucktextgruppeUpload", MainCommand::GroupFromPrinter, QKeySequence(Qt::Key_F6)},
          {"DrucktextUpload", MainCommand::TextFromPrinter}});
    // Hidden by default; setOldTextEntriesVisible shows it together with the old print-text
    // import.
    m_actions.value(QStringLiteral("DrucktextDownload"))->setVisible(false);
    // Transfers pass the guard of the printer state first.
    for (const char *name : {"DrucktextgruppeDownload", "DrucktextDownload", "DrucktextgruppeUpload", "DrucktextUpload"}) {
        QAction *a = m_actions.value(QLatin1String(name));
        // Removes the runCommand connection made in menu(), so a transfer runs only through
        // transferCommand's printer-state check and not twice.
        disconnect(a, &QAction::triggered, this, nullptr);
        const auto c = static_cast<MainCommand>(a->property("command").toInt());
        connect(a, &QAction::triggered, this, [this, c] { transferCommand(c); });
    }

    menu("PopupMenu_Service",
         {{"PopupMenu_Service_EinstellungenUndDiagnose", MainCommand::ServiceFrame},
          {"PopupMenu_Service_Bedienungsmodus", MainCommand::OperatingMode},
          {"PopupMenu_Service_Sprache", MainCommand::Language},
          {"PopupMenu_Service_Update", MainCommand::Update}});
    menu("PopupMenu_Hilfe",
         {{"PopupMenu_Hilfe_Benutzerhandbuch", MainCommand::Manual, QKeySequence(Qt::Key_F1)},
          {"PopupMenu_Hilfe_TeamViewer", MainCommand::TeamViewer},
          {"PopupMenu_Hilfe_Email", MainCommand::Email},
          {"PopupMenu_Hilfe_Info", MainCommand::Info}});
    // The general menu gets no blank entry, because finishMenu skips it by name.
    menu("PopupMenu_Algemein",
         {{"PopupMenu_Algemein_Bedienungsmodus", MainCommand::OperatingMode},
          {"PopupMenu_Algemein_Sprache", MainCommand::Language},
          {"PrintScreen", MainCommand::ScreenPrint, mainMenuCtrlKey(Qt::Key_P)},
          {"PrintRapport", MainCommand::Report, mainMenuCtrlKey(Qt::Key_Q)}});

    // Left-bar buttons open their menus.
    const std::pair<const char *, const char *> buttonMenus[] = {
        {"SpeedButton_LadenGruppe", "PopupMenu_AuswahlGruppeLaden"},
        {"SpeedButton_SpeichernGruppe", "PopupMenu_AuswahlGruppeSpeichern"},
        {"SpeedButton_Bearbeiten", "PopupMenu_AuswahlBearbeiten"},
        {"SpeedButton_Drucker", "PopupMenu_DatenDrucker"},
        {"SpeedButton_Service", "PopupMenu_Service"},
        {"SpeedButton_Hilfe", "PopupMenu_Hilfe"},
    };
    for (const auto &[buttonName, menuName] : buttonMenus) {
        QToolButton *b = m_buttons.value(QLatin1String(buttonName));
        QMenu *menuPtr = m_menus.value(QLatin1String(menuName));
        // Clicks are ignored while an open work frame locks the bar; otherwise the menu opens
        // beside the button.
        connect(b, &QToolButton::clicked, this, [this, b, menuPtr] {
            if (m_leftBarLocked)
                return;
            popupAtButton(menuPtr, b);
        });
    }
    // The buy button runs Shop directly and is ignored while the bar is locked.
    connect(m_buttons.value(QStringLiteral("SpeedButton_Kaufen")), &QToolButton::clicked, this, [this] {
        if (!m_leftBarLocked)
            runCommand(MainCommand::Shop);
    });

    // All print frames share one context menu.
    for (int n = 1; n <= Group::kSize; ++n)
        printFrame(n)->setContextMenu(m_menus.value(QStringLiteral("PopupMenu_AuswahlDrucktext")));
}

void MainWindow::popupAtButton(QMenu *menu, QWidget *b)
{
    // Repainted first so the button's state is drawn before the menu takes over.
    b->repaint();
    // One pixel inside the right edge and one above the top, so the menu opens beside the button,
    // level with its top.
    const QPoint at = b->mapToGlobal(QPoint(b->width() - 1, -1));
    menu->popup(at);
}

void MainWindow::setCommandHandler(MainCommand command, std::function<void()> handler)
{
    // A later handler for the same command replaces the earlier one; states are refreshed so
    // entries enable at once.
    m_handlers.insert(static_cast<int>(command), std::move(handler));
    updateCommandStates();
}

bool MainWindow::hasCommandHandler(MainCommand command) const
{
    // value() gives an empty function for a command with no handler, and an empty function
    // converts to false.
    return static_cast<bool>(m_handlers.value(static_cast<int>(command)));
}

void MainWindow::runCommand(MainCommand command)
{
    // f is a copy, so a handler may replace its own entry while it runs; a missing command does
    // nothing.
    if (auto f = m_handlers.value(static_cast<int>(command)))
        f();
}

void MainWindow::updateCommandStates()
{
    for (QAction *a : std::as_const(m_actions)) {
        const QVariant c = a->property("command");
        if (c.isValid())
            a->setEnabled(hasCommandHandler(static_cast<MainCommand>(c.toInt())));
    }
    // The twins of the edit menu follow the context menu's entries.
    for (QAction *a : m_menus.value(QStringLiteral("PopupMenu_AuswahlBearbeiten"))->actions()) {
        const QVariant c = a->property("command");
        if (c.isValid())
            a->setEnabled(hasCommandHandler(static_cast<MainCommand>(c.toInt())));
    }
    // The edit entries run a window method rather than a command, so they follow the BeginEdit
    // handler explicitly.
    for (const QString &name : {QStringLiteral("DrucktextBearbeiten"), QStringLiteral("BearbeitenBearbeiten")})
        for (QAction *a : findChildren<QAction *>(name))
            a->setEnabled(hasCommandHandler(MainCommand::BeginEdit));
    // The buy button is never disabled here; it only gets a hasCommand property.
    m_buttons.value(QStringLiteral("SpeedButton_Kaufen"))->setProperty("hasCommand", hasCommandHandler(MainCommand::Shop));
}

void MainWindow::editPrintText()
{
    runCommand(MainCommand::BeginEdit);
}

void MainWindow::transferCommand(MainCommand command)
{
    // While the printer state forbids transfers, the information message is shown and the command
    // does not run.
    if (!link::transferAllowed(m_printerState)) {
        showMessage(this, MsgIcon::Information, tx(mainkeys::msg("DatumUpdateAktiv", false)));
        return;
    }
    runCommand(command);
}

QAction *MainWindow::menuEntry(MainCommand command) const
{
    const char *name = nullptr;
    // Only these four commands have an entry; any other gives null, so runMenuCommand does nothing
    // and menuEntryText is empty.
    switch (command) {
    case MainCommand::Report: name = "PrintRapport"; break;
    case MainCommand::Info: name = "PopupMenu_Hilfe_Info"; break;
    case MainCommand::Language: name = "PopupMenu_Service_Sprache"; break;
    case MainCommand::OperatingMode: name = "PopupMenu_Service_Bedienungsmodus"; break;
    default: return nullptr;
    }
    return m_actions.value(QLatin1String(name));
}

void MainWindow::runMenuCommand(MainCommand command)
{
    // Going through trigger() respects the entry's enabled state, so a command without a handler
    // is not run.
    if (QAction *a = menuEntry(command); a && a->isEnabled())
        a->trigger();
}

QString MainWindow::menuEntryText(MainCommand command) const
{
    const QAction *a = menuEntry(command);
    return a ? a->text() : QString();
}

QString MainWindow::openButtonText() const
{
    return m_buttons.value(QStringLiteral("SpeedButton_LadenGruppe"))->text();
}

void MainWindow::setOldTextEntriesVisible(bool visible)
{
    for (const char *name : {"ImportOldDrucktext", "DrucktextDownload"})
        m_actions.value(QLatin1String(name))->setVisible(visible);
}

QAction *MainWindow::action(const QString &objectName) const
{
    return m_actions.value(objectName);
}

QMenu *MainWindow::menu(const QString &objectName) const
{
    return m_menus.value(objectName);
}

QToolButton *MainWindow::button(const QString &objectName) const
{
    // The left-bar buttons come first from the table.
    if (auto *b = m_buttons.value(objectName))
        return b;
    // Only this window's own buttons: dialogs that are children of the main
    // window (the group window) carry view buttons of the same names.
    for (QToolButton *b : findChildren<QToolButton *>(objectName))
        if (b->window() == this)
            return b;
    return nullptr;
}

PrintFrame *MainWindow::printFrame(int number) const
{
    return m_groupView->printFrame(number);
}

PrintFrame *MainWindow::currentPrintFrame() const
{
    return printFrame(m_current);
}

void MainWindow::setCurrentPrintFrame(int number)
{
    // Out-of-range numbers fall back to frame 1; for example 0 or Group::kSize + 1 both select
    // frame 1.
    m_current = (number >= 1 && number <= Group::kSize) ? number : 1;
    refreshSelection();
}

void MainWindow::refreshSelection()
{
    if (m_current < 1 || m_current > Group::kSize)
        m_current = 1;
    for (int n = 1; n <= Group::kSize; ++n)
        printFrame(n)->setMode(0);
    currentPrintFrame()->setMode(1);
}

// --- view buttons ----------------------------------------------------------------

void MainWindow::setViewForAll(int mode)
{
    for (int n = 1; n <= Group::kSize; ++n)
        printFrame(n)->setViewMode(mode);
}

int MainWindow::viewMode() const
{
    // When both buttons are checked, parameters win: 1 for parameters, 2 for date, 0 for neither.
    return m_btnShowParam->isChecked() ? 1 : m_btnShowDate->isChecked() ? 2
                                                                        : 0;
}

void MainWindow::setViewButtons(int mode)
{
    // Any mode other than 1 or 2 releases both buttons.
    m_btnShowParam->setChecked(mode == 1);
    m_btnShowDate->setChecked(mode == 2);
}

void MainWindow::setExportEnabled(bool enabled)
{
    m_btnExport->setEnabled(enabled);
}

void MainWindow::toggleParameterView()
{
    // The two buttons exclude each other by hand: checking one releases the other, and releasing
    // gives mode 0 for all frames.
    if (m_btnShowParam->isChecked())
        m_btnShowDate->setChecked(false);
    setViewForAll(m_btnShowParam->isChecked() ? 1 : 0);
}

void MainWindow::toggleDateView()
{
    if (m_btnShowDate->isChecked())
        m_btnShowParam->setChecked(false);
    setViewForAll(m_btnShowDate->isChecked() ? 2 : 0);
}

void MainWindow::togglePreview()
{
    // Without a handler, the button is released again and an information beep sounds.
    if (!hasCommandHandler(MainCommand::Preview)) {
        m_btnShowPreview->setChecked(false);
        beep(BeepKind::Information);
        return;
    }
    // The button stays pressed only while the preview command runs. In the group view the other
    // view buttons are released and the frames return to mode 0 first.
    m_btnShowPreview->setChecked(true);
    if (isGroupView()) {
        m_btnShowParam->setChecked(false);
        m_btnShowDate->setChecked(false);
        setViewForAll(0);
    }
    runCommand(MainCommand::Preview);
    m_btnShowPreview->setChecked(false);
}

void MainWindow::releaseViewButtons()
{
    for (QToolButton *b : {m_btnShowParam, m_btnShowDate, m_btnShowPreview})
        b->setChecked(false);
    // With every button released, toggleParameterView sets mode 0 on all frames.
    toggleParameterView();
}

bool MainWindow::isGroupChanged() const
{
    return m_btnSave->isEnabled();
}

void MainWindow::setGroupChanged(bool changed)
{
    m_group.setChanged(changed);
    // The group's flag and the save button are set together; isGroupChanged reads the button.
    m_btnSave->setEnabled(changed);
}

QString MainWindow::groupName() const
{
    return m_groupNameLabel->text();
}

QString MainWindow::groupPath() const
{
    // The path lives in the name label's tooltip, set by showGroupName.
    return m_groupNameLabel->toolTip();
}

void MainWindow::setCaption(const QString &caption)
{
    setWindowTitle(caption);
}

void MainWindow::printerFound(const QString &portHint)
{
    m_searchHint.clear();
    m_bottomLeftPanel->setToolTip(portHint);
    fillBackground(m_linkIndicator, colors::lime);
    m_linkIndicator->repaint();
    // Stopping the search timer also lets the status poll run again, since that poll skips while
    // the search is active.
    m_timerSearch->stop();
}

void MainWindow::showProgress(const QString &text, int maximum, int value)
{
    m_searchLabel->setText(text);
    // The range is reset from maximum, and advanceProgress then adds one per call.
    m_searchProgress->setRange(0, maximum);
    m_searchProgress->setValue(value);
    m_searchPanel->show();
    m_searchPanel->raise();
}

void MainWindow::advanceProgress()
{
    m_searchProgress->setValue(m_searchProgress->value() + 1);
}

void MainWindow::closeProgress()
{
    m_searchPanel->hide();
    // The label returns to the default search text for the next search.
    m_searchLabel->setText(tx(k("AnsiString_Label_DruckerSuchen1")));
}

void MainWindow::setLinkQuality(int percent)
{
    // For example, 87 gives "87%".
    m_linkQualityLabel->setText(QStringLiteral("%1%").arg(percent));
}

void MainWindow::setSearchHint(const QString &hint)
{
    m_searchHint = hint;
    // Outside a search, the hint is only stored; the next searchTick shows it.
    if (m_timerSearch->isActive())
        m_bottomLeftPanel->setToolTip(hint);
}

void MainWindow::searchTick()
{
    m_bottomLeftPanel->setToolTip(m_searchHint);
    fillBackground(m_linkIndicator, colors::red);
    m_linkIndicator->repaint();
    static const char *const suffix[] = {"]", ".]", "..]", "...]"};
    const qint64 t = m_clock.elapsed();
    // t * 2 / 1000 counts half-seconds, and modulo 4 picks the suffix, so the dots cycle every two
    // seconds; at t = 1700 ms the index is 3, giving "...]".
    setCaption(tx(mainkeys::caption) + QStringLiteral("    [") + tx(k("AnsiString_OfflineDruckerNichtVorhanden")) + QLatin1String(suffix[(t * 2 / 1000) % 4]));
}

void MainWindow::fillDatePanel()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = now.date().toString(QStringLiteral("dd.MM.yyyy"));
    const QString time = now.time().toString(QStringLiteral("hh:mm:ss"));
    // One of date or time is the text and the other is the tooltip; toggleDateOrTime swaps them.
    if (!m_datePanelShowsTime) {
        m_bottomRightPanel->setText(date);
        m_bottomRightPanel->setToolTip(time);
    } else {
        m_bottomRightPanel->setText(time);
        m_bottomRightPanel->setToolTip(date);
    }
}

void MainWindow::toggleDateOrTime()
{
    m_datePanelShowsTime = !m_datePanelShowsTime;
    fillDatePanel();
}

void MainWindow::toggleLinkQualityLabel()
{
    // isVisibleTo checks only the label's own hidden state against its parent, so the toggle works
    // even when an ancestor is not shown.
    m_linkQualityLabel->setVisible(!m_linkQualityLabel->isVisibleTo(m_linkIndicator));
}

FileDialogAnswer MainWindow::runFileDialog(const FileDialogRequest &request)
{
    // A replaced dialog function takes the place of the real file dialog when one is set.
    return m_fileDialog ? m_fileDialog(request) : FileDialog::execute(request, this);
}

// --- work frames ---------------------------------------------------------------

void MainWindow::installWorkFrame(WorkFrameKind kind, QWidget *frame, const QString &titleKey)
{
    QWidget *&slot = m_workFrames[static_cast<size_t>(kind)];
    // Only a placeholder is deleted: an exact QWidget still parented to the print panel. A frame
    // installed earlier is kept, and reinstalling the same frame deletes nothing.
    if (slot && slot != frame && slot->parent() == m_printPanel && slot->metaObject() == &QWidget::staticMetaObject)
        delete slot; // the placeholder
    frame->setParent(m_printPanel);
    frame->setGeometry(1, 1, 685, 513);
    frame->hide();
    slot = frame;
    // An empty title key leaves the header empty when this frame opens.
    m_workTitleKeys[static_cast<size_t>(kind)] = titleKey;
}

QWidget *MainWindow::workFrame(WorkFrameKind kind) const
{
    return m_workFrames[static_cast<size_t>(kind)];
}

bool MainWindow::isGroupView() const
{
    // isHidden tests each frame's own hide state, so the answer does not depend on whether the
    // window itself is shown.
    for (QWidget *f : m_workFrames)
        if (f && !f->isHidden())
            return false;
    return true;
}

void MainWindow::rewriteHeading()
{
    // Re-reads the title of the first shown frame in its current language; with no frame shown
    // nothing changes.
    for (size_t kind = 0; kind < m_workFrames.size(); ++kind) {
        if (m_workFrames[kind] && !m_workFrames[kind]->isHidden()) {
            const QString &titleKey = m_workTitleKeys[kind];
            m_otherHeaderLabel->setText(titleKey.isEmpty() ? QString() : tx(titleKey));
            return;
        }
    }
}

QString MainWindow::workFrameHeading() const
{
    return m_otherHeaderLabel->text();
}

void MainWindow::showGroupName()
{
    m_groupNameLabel->setText(m_group.name());
    m_groupNameLabel->setToolTip(m_group.path());
}

void MainWindow::openWorkFrame(WorkFrameKind kind)
{
    QWidget *frame = workFrame(kind);
    // Any kind other than Edit and Printer is treated as Service.
    const QString ownName = kind == WorkFrameKind::Edit      ? QStringLiteral("SpeedButton_Bearbeiten")
                            : kind == WorkFrameKind::Printer ? QStringLiteral("SpeedButton_Drucker")
                                                             : QStringLiteral("SpeedButton_Service");
    const QString titleKey = m_workTitleKeys[static_cast<size_t>(kind)];
    m_otherHeaderLabel->setText(titleKey.isEmpty() ? QString() : tx(titleKey));
    m_otherHeader->raise();
    m_viewPanel->raise();
    // The frame's own button becomes checkable, checked and enabled; all other left-bar buttons,
    // the buy button included, are disabled.
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it) {
        QToolButton *b = it.value();
        if (it.key() == ownName) {
            b->setCheckable(true);
            b->setChecked(true);
            b->setEnabled(true);
        } else {
            b->setEnabled(false);
        }
    }
    // The left bar is locked; its own button stays shown pressed.
    m_leftBarLocked = true;
    // The report entry is enabled only in the service frame, and only when a Report handler
    // exists.
    if (QAction *r = action(QStringLiteral("PrintRapport")))
        r->setEnabled(kind == WorkFrameKind::Service && hasCommandHandler(MainCommand::Report));
    for (QToolButton *b : {m_btnShowParam, m_btnShowDate, m_btnShowPreview})
        b->setChecked(false);
    // Edit keeps the save and export buttons visible but disables export; Printer and Service hide
    // both.
    if (kind == WorkFrameKind::Edit) {
        m_btnExport->setEnabled(false);
    } else {
        m_btnSave->hide();
        m_btnExport->hide();
    }
    if (kind == WorkFrameKind::Printer)
        m_btnShowPreview->setEnabled(false);
    if (kind == WorkFrameKind::Service)
        m_viewPanel->hide();
    // The frame is shown, raised above the group view and given focus.
    frame->show();
    frame->raise();
    frame->setFocus();
}

void MainWindow::closeWorkFrame(WorkFrameKind kind)
{
    QWidget *frame = workFrame(kind);
    // Cleared rather than kept, so reopening a frame takes its title in the current language.
    m_otherHeaderLabel->clear(); // it would keep the title in the language it was opened in
    m_groupHeader->raise();
    m_viewPanel->show();
    m_viewPanel->raise();
    m_btnSave->show();
    m_btnExport->show();
    m_btnShowPreview->setEnabled(true);
    // Every left-bar button returns to enabled, unchecked and not checkable, undoing
    // openWorkFrame.
    for (QToolButton *b : std::as_const(m_buttons)) {
        b->setEnabled(true);
        b->setChecked(false);
        b->setCheckable(false);
    }
    m_leftBarLocked = false;
    if (QAction *r = action(QStringLiteral("PrintRapport")))
        r->setEnabled(hasCommandHandler(MainCommand::Report));
    frame->hide();
    // Lowered so the hidden frame lies beneath the group view in the stacking order.
    frame->lower();
    m_groupView->pageControl()->setFocus();
    // Export is disabled again after leaving the editor.
    if (kind == WorkFrameKind::Edit)
        m_btnExport->setEnabled(false);
}

// --- start-up ---------------------------------------------------------------------

void MainWindow::runStartup()
{
    // The timer is stopped so no step runs twice; the remaining steps then run at once until
    // tick() reports the end.
    m_timerStartup->stop();
    while (m_startup.tick()) {
    }
}

void MainWindow::startupStep0()
{
    // Settings are read before anything becomes visible.
    runCommand(MainCommand::ReadSettings);
}

void MainWindow::startupStep1()
{
    raise();
    activateWindow();
    m_groupView->show();
    for (WorkFrameKind kind : {WorkFrameKind::Edit, WorkFrameKind::Service, WorkFrameKind::Printer})
        closeWorkFrame(kind);
    // The label has never been hidden, so this flip hides it; a click on the bottom-left panel
    // shows it again.
    toggleLinkQualityLabel();
    // A new group without pauses, then the last state.
    for (int n = 1; n <= Group::kSize; ++n) {
        setCurrentPrintFrame(n);
        m_groupCommands->clearWithNewChecksum();
    }
    m_groupNameLabel->setText(QString::fromLatin1(Group::kNewGroupName));
    m_groupNameLabel->setToolTip(QString());
    m_group.setPath(QString());
    setGroupChanged(true);
    setCurrentPrintFrame(1);
    // The last state is restored after the new group, so the new group remains when nothing is
    // restored.
    m_groupCommands->restoreLastState();
    const QString startSound = folder(Folder::Sound) + QStringLiteral("00.wav");
    Sound::play(startSound, false);
    // The window becomes visible only now, after the group is in place.
    setWindowOpacity(1.0);
    emit becameVisible();
}

void MainWindow::startupStep2()
{
    m_timerSearch->setInterval(100);
    // The search timer starts before StartSearch, so status polling is already held back when the
    // search begins.
    m_timerSearch->start();
    runCommand(MainCommand::StartSearch);
}

void MainWindow::startupStep3()
{
    m_groupView->pageControl()->setFocus();
    // Date and status polling start only in the last step.
    m_timerDate->start(333);
    m_timerStatus->start(100);
    emit startupFinished();
}

// --- keys, wheel, clicks ----------------------------------------------------------

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *w = qobject_cast<QWidget *>(watched);
        // Keys are taken only from widgets of this window; dialogs in their own windows keep their
        // keys. Returning true consumes the event.
        if (w && w->window() == this && handleKey(static_cast<QKeyEvent *>(event)))
            return true;
        break;
    }
    case QEvent::Wheel: {
        auto *w = qobject_cast<QWidget *>(watched);
        // In a work frame, wheel events go unhandled to their target widget.
        if (w && w->window() == this && !isGroupView())
            break;
        // In the group view, handleWheel consumes the wheel, so it always moves the selection
        // instead of scrolling widgets.
        if (w && w->window() == this && handleWheel(static_cast<QWheelEvent *>(event)))
            return true;
        break;
    }
    case QEvent::MouseButtonPress:
        if (watched == m_bottomRightPanel) {
            toggleDateOrTime();
            return true;
        }
        if (watched == m_bottomLeftPanel) {
            toggleLinkQualityLabel();
            return true;
        }
        if (watched == m_topLeftLabel) {
            QMenu *m = m_menus.value(QStringLiteral("PopupMenu_Algemein"));
            const QPoint at = m_topLeftLabel->mapToGlobal(
                QPoint(m_topLeftLabel->width() / 6 * 4 - 1, m_topLeftLabel->height() / 2 - 1));
            m->popup(at);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool MainWindow::handleKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Ctrl counts only while no mouse button is held, so Ctrl+C during a drag is left to the
    // widget.
    const bool ctrl = mods == Qt::ControlModifier && QApplication::mouseButtons() == Qt::NoButton;
    const bool plain = mods == Qt::NoModifier;
    const int key = event->key();
    const bool enabled = isEnabled();
    const bool groupView = isGroupView();

    // Ctrl+P and F1 work even in a disabled window and in work frames.
    if (ctrl && key == Qt::Key_P) {
        runCommand(MainCommand::ScreenPrint);
        return true;
    }
    if (plain && key == Qt::Key_F1) {
        runCommand(MainCommand::Manual);
        return true;
    }
    // A disabled window consumes no other key.
    if (!enabled)
        return false;
    if (!groupView) {
        // In a work frame, only Ctrl+Q in the service frame is taken, and it runs ServiceReport;
        // every other key goes on to the frame.
        if (ctrl && key == Qt::Key_Q && !workFrame(WorkFrameKind::Service)->isHidden()) {
            runCommand(MainCommand::ServiceReport);
            return true;
        }
        return false;
    }
    // Up and Down are consumed in the group view with any modifiers, and the selection stops at
    // frame 1 and at Group::kSize.
    if (key == Qt::Key_Up) {
        if (m_current > 1)
            setCurrentPrintFrame(m_current - 1);
        return true;
    }
    if (key == Qt::Key_Down) {
        if (m_current < Group::kSize)
            setCurrentPrintFrame(m_current + 1);
        return true;
    }
    if (ctrl) {
        switch (key) {
        case Qt::Key_C: m_groupCommands->copyPrintText(); return true;
        case Qt::Key_X: m_groupCommands->cutPrintText(); return true;
        case Qt::Key_V:
            // Pastes only while the context menu's paste entry is enabled, but consumes Ctrl+V
            // either way.
            if (action(QStringLiteral("DrucktextEinfuegen"))->isEnabled())
                m_groupCommands->pastePrintText();
            return true;
        case Qt::Key_E: editPrintText(); return true;
        case Qt::Key_N: m_groupCommands->newGroup(); return true;
        case Qt::Key_O: m_groupCommands->openGroup(); return true;
        case Qt::Key_S: m_groupCommands->saveGroupCommand(); return true;
        case Qt::Key_Q: runCommand(MainCommand::Report); return true;
        // Other Ctrl keys are not consumed, so the focused widget still gets them.
        default: return false;
        }
    }
    // F5 and F6 pass through the same printer-state check as the menu entries.
    if (plain && key == Qt::Key_F5) {
        transferCommand(MainCommand::GroupToPrinter);
        return true;
    }
    if (plain && key == Qt::Key_F6) {
        transferCommand(MainCommand::GroupFromPrinter);
        return true;
    }
    return false;
}

bool MainWindow::handleWheel(QWheelEvent *event)
{
    if (!isGroupView())
        return false;
    if (isEnabled()) {
        const int dy = event->angleDelta().y();
        // Wheel down, with negative y, moves to the next frame and wheel up to the previous one,
        // within 1 to Group::kSize.
        if (dy < 0 && m_current < Group::kSize)
            setCurrentPrintFrame(m_current + 1);
        else if (dy > 0 && m_current > 1)
            setCurrentPrintFrame(m_current - 1);
    }
    // The wheel is consumed even in a disabled window.
    return true;
}

// --- closing -----------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent *event)
{
    // While a work frame is open, closing is refused and the window flashes.
    if (!isGroupView()) {
        flashWindow(this);
        event->ignore();
        return;
    }
    // With unsaved changes the user is asked first; declining keeps the window open.
    if (isGroupChanged() && !askBeforeDiscarding(this, MsgIcon::Warning, tx(mainkeys::msg("ExitGruppeNichtGespeichert", false)))) {
        event->ignore();
        return;
    }
    // The last state is written before UpdateAtClose runs and the window hides.
    m_groupCommands->writeLastState();
    runCommand(MainCommand::UpdateAtClose);
    hide();
    Sound::play(folder(Folder::Sound) + QStringLiteral("01.wav"), true);
    // The polling timers stop only once the close is certain.
    m_timerDate->stop();
    m_timerStatus->stop();
    m_timerSearch->stop();
    event->accept();
}

} // namespace tamrix
