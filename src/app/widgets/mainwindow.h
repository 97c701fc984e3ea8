#pragma once
// The main window MainWindow: the left button bar with its pop-up menus, the
// header panels, the client area with the group view and the three work
// frames (edit, printer, service), the bottom panels (link indicator and
// quality, date and time), the search-progress panel, the four timers, the
// start-up sequence, the keys and the closing rules. It owns the group
// commands (GroupCommands).
//
// Places for other parts of the program:
//  - installWorkFrame(): the edit, printer and service frames; open and close
//    them with openWorkFrame()/closeWorkFrame() (the work-frame protocol).
//  - setCommandHandler(): the commands behind menu entries of other parts
//    (import, export, edit, transfers, service, help, reports...). An entry
//    whose command has no handler is shown disabled.
//  - the printer link: searchTimer() (its active state is the search switch),
//    printerFound(), setLinkQuality(), setCaption(), setFlashFlag(),
//    setPrinterState(); the status poll is the StatusPoll handler.
//  - the search-progress panel, which long runs of other parts borrow:
//    showProgress(), advanceProgress(), closeProgress().
//  - the view buttons: viewMode(), the signal viewModeChosen(),
//    setViewButtons(), releaseViewButtons().
//  - report printing pauses the status poll: setReportPrinting().
//  - menu entries that other windows run or name: runMenuCommand(),
//    menuEntryText().
//
// The windows of other parts reach the main window only through these
// operations; button(), action() and menu() hand out its controls by object
// name for tests.
#include "base/folders.h"
#include "app/startupsequence.h"
#include "app/widgets/groupcommands.h"
#include "model/group.h"
#include "widgets/filedialog.h"

#include <QElapsedTimer>
#include <QHash>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class QToolButton;
class QButtonGroup;

namespace tamrix {

class PrintFrame;
class GroupView;

enum class WorkFrameKind {
    Edit,
    Printer,
    Service
};

// Commands of other parts reached from the main window's menus and keys.
enum class MainCommand {
    ReadSettings,       // start-up step 0: the settings file (and its language file)
    StartSearch,        // start-up step 2, after the search timer was enabled
    StatusPoll,         // every status-timer tick while polling is allowed
    BeginEdit,          // "Bearbeiten": edit the current print text
    ImportGroup,        // "Importieren Gruppe"
    ImportOldPrintText, // "Importieren Drucktext von alten Tamrix-Versionen"
    ExportGroup,        // "Exportieren Gruppe"
    ExportObject,       // header button "Exportieren Objekt als Grafik"
    GroupToPrinter,     // F5
    TextToPrinter,      // hidden entry
    GroupFromPrinter,   // F6
    TextFromPrinter,
    ServiceFrame,  // "Einstellungen und Diagnose"
    OperatingMode, // "Bedienungsmodus"
    Language,      // "Sprache"
    Update,        // "Update"
    Manual,        // F1 "Benutzerhandbuch"
    TeamViewer,
    Email,
    Info,
    Shop,          // left-bar "Shop"
    Report,        // Ctrl+Q "Rapport drucken"
    ServiceReport, // Ctrl+Q in the service frame
    ScreenPrint,   // Ctrl+P "Bildschirm drucken"
    Preview,       // view button "Ansicht Druckvorschau"
    UpdateAtClose, // closing: asks about an available update
};

struct MainWindowOptions {
    QString startFolder;     // the program's folder
    QString baseFolder;      // the folder table goes below it
    bool startTimers = true; // false: tests drive the start-up with runStartup()
};

// The main window (object name Form_Main).
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(const MainWindowOptions &options, QWidget *parent = nullptr);
    ~MainWindow() override;

    // --- state offered to other parts ---------------------------------------
    const FolderTable &folders() const { return m_folders; }
    QString folder(Folder f) const { return m_folders.path(f); }
    const QStringList &oldVersionFolders() const { return m_oldFolders; }
    Group &group() { return m_group; }
    GroupView *groupView() const { return m_groupView; }
    PrintFrame *printFrame(int number) const;
    PrintFrame *currentPrintFrame() const;
    int currentNumber() const { return m_current; }
    // Makes print frame `number` current and refreshes the selection.
    void setCurrentPrintFrame(int number);
    void refreshSelection();
    // The changed state (the Enabled state of the header save button).
    bool isGroupChanged() const;
    void markGroupChanged() { setGroupChanged(true); }
    void setGroupChanged(bool changed);
    QString groupName() const;
    QString groupPath() const;

    void setCaption(const QString &caption);
    void setFlashFlag(bool on) { m_flash = on; }
    bool flashFlag() const { return m_flash; }
    void setPrinterState(quint8 state) { m_printerState = state; }
    quint8 printerState() const { return m_printerState; }
    QColor panelColour() const { return m_panelColour; }
    QColor darkerFaceColour() const { return m_faceColour; }

    // Printer link places.
    QTimer *searchTimer() const { return m_timerSearch; }
    QTimer *statusTimer() const { return m_timerStatus; }
    QTimer *dateTimer() const { return m_timerDate; }
    QTimer *startupTimer() const { return m_timerStartup; }
    void printerFound(const QString &portHint); // indicator green, search stopped
    // The hint of the red indicator while the search runs (why a port could
    // not be opened); empty for none. Cleared when the printer is found.
    void setSearchHint(const QString &hint);
    void setLinkQuality(int percent);
    QFrame *linkIndicator() const { return m_linkIndicator; }
    QLabel *linkQualityLabel() const { return m_linkQualityLabel; }

    // The search-progress panel, also shown by long runs of other parts:
    // shows `text` over a bar at `value` of `maximum`; one step further;
    // hidden again, with the search's text back in place.
    void showProgress(const QString &text, int maximum, int value);
    void advanceProgress();
    void closeProgress();

    // While a report or a copy of a window prints, the status poll pauses.
    void setReportPrinting(bool printing) { m_reportPrinting = printing; }
    bool isReportPrinting() const { return m_reportPrinting; }

    // The view buttons. The overlay they choose: 0 none, 1 the parameters, 2
    // the date objects (the modes of PrintFrame::setViewMode).
    int viewMode() const;
    // Shows `mode` on the parameter and date buttons only; no print frame
    // changes its view and viewModeChosen() is not sent.
    void setViewButtons(int mode);
    // Releases the three view buttons; the group shows its normal view.
    void releaseViewButtons();
    // The header button "Exportieren Objekt als Grafik".
    void setExportEnabled(bool enabled);

    // Work frames.
    void installWorkFrame(WorkFrameKind kind, QWidget *frame, const QString &titleKey);
    QWidget *workFrame(WorkFrameKind kind) const;
    void openWorkFrame(WorkFrameKind kind);
    void closeWorkFrame(WorkFrameKind kind);
    bool isGroupView() const;
    // Writes the heading line again from the work frame that is shown (after
    // a change of the access level or of the language).
    void rewriteHeading();
    // The heading line of the work frame shown.
    QString workFrameHeading() const;
    // The header shows the group's name, and its path as the tool tip.
    void showGroupName();

    // Commands of other parts.
    void setCommandHandler(MainCommand command, std::function<void()> handler);
    bool hasCommandHandler(MainCommand command) const;
    // Runs `command` as its entry in the left bar's menus does: nothing
    // while that entry is disabled. For Report (the general menu's "Rapport
    // drucken", enabled in the service frame), Info ("Info" of the help
    // menu) and Language ("Sprache" of the service menu).
    void runMenuCommand(MainCommand command);
    // The caption of that entry (with its mnemonic '&'): Report, Info,
    // Language and OperatingMode ("Bedienungsmodus" of the service menu).
    QString menuEntryText(MainCommand command) const;
    // The caption of the left bar's button "Öffnen" (with its '&').
    QString openButtonText() const;
    // The entries for print texts of old versions ("Importieren Drucktext
    // von alten Tamrix-Versionen", the hidden "Drucktext Download").
    void setOldTextEntriesVisible(bool visible);

    // The file dialog used by open and save as (tests replace it).
    using FileDialogFunction = std::function<FileDialogAnswer(const FileDialogRequest &)>;
    void setFileDialog(FileDialogFunction f) { m_fileDialog = std::move(f); }
    // Shows the file dialog (or the one tests put in its place).
    FileDialogAnswer runFileDialog(const FileDialogRequest &request);

    // Runs the start-up sequence to its end at once (tests, benchmarks).
    void runStartup();
    const StartupSequence &startup() const { return m_startup; }

    // --- commands ---------------------------------------------------------------
    // New, open, save, the print-text clipboard, the last state.
    GroupCommands &groupCommands() { return *m_groupCommands; }
    // Ctrl+E: edit the current print text (the BeginEdit command).
    void editPrintText();
    // The transfers, refused while the printer updates its date.
    void transferCommand(MainCommand command);
    void toggleParameterView();
    void toggleDateView();
    void togglePreview();
    void toggleDateOrTime();
    void toggleLinkQualityLabel();

    // --- for tests -------------------------------------------------------------
    // The window's menu entries, menus and buttons by object name.
    QAction *action(const QString &objectName) const;
    QMenu *menu(const QString &objectName) const;
    QToolButton *button(const QString &objectName) const;
    QFrame *searchPanel() const { return m_searchPanel; }
    QProgressBar *searchProgress() const { return m_searchProgress; }

signals:
    // Start-up step 1 has made the window visible.
    void becameVisible();
    // Start-up step 3 has run: the start-up is over.
    void startupFinished();
    // The user pressed the parameter or the date button: the overlay now
    // chosen (see viewMode()), after the group view has switched to it.
    void viewModeChosen(int mode);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTexts();
    void buildLayout();
    void buildMenus();
    QAction *addItem(QMenu *menu, const QString &name, const QString &key, const QKeySequence &shortcut = {});
    QMenu *makeMenu(const QString &name);
    void finishMenu(QMenu *menu);
    void popupAtButton(QMenu *menu, QWidget *button);
    void updateCommandStates();
    void runCommand(MainCommand command);
    QAction *menuEntry(MainCommand command) const;
    bool handleKey(QKeyEvent *event);
    bool handleWheel(QWheelEvent *event);
    void fillDatePanel();
    void setViewForAll(int mode);
    void startupStep0();
    void startupStep1();
    void startupStep2();
    void startupStep3();
    void searchTick();

    MainWindowOptions m_options;
    std::unique_ptr<GroupCommands> m_groupCommands;
    FolderTable m_folders;
    QStringList m_oldFolders;
    Group m_group;
    int m_current = 1;
    bool m_flash = false;
    quint8 m_printerState = 0;
    bool m_reportPrinting = false;
    bool m_leftBarLocked = false; // while a work frame is open
    QColor m_faceColour;
    QColor m_panelColour;
    QElapsedTimer m_clock;
    StartupSequence m_startup;
    FileDialogFunction m_fileDialog;
    QHash<int, std::function<void()>> m_handlers;

    QWidget *m_topLeftPanel = nullptr;
    QLabel *m_topLeftLabel = nullptr;
    QFrame *m_groupHeader = nullptr;
    QFrame *m_otherHeader = nullptr;
    QLabel *m_groupNameLabel = nullptr;
    QLabel *m_otherHeaderLabel = nullptr;
    QFrame *m_viewPanel = nullptr;
    QFrame *m_leftPanel = nullptr;
    QFrame *m_printPanel = nullptr;
    QFrame *m_bottomLeftPanel = nullptr;
    QString m_searchHint;
    QFrame *m_linkIndicator = nullptr;
    QLabel *m_linkQualityLabel = nullptr;
    QLabel *m_bottomRightPanel = nullptr;
    QFrame *m_searchPanel = nullptr;
    QLabel *m_searchLabel = nullptr;
    QProgressBar *m_searchProgress = nullptr;
    QToolButton *m_btnSave = nullptr;   // SpeedButton_DrucktextgruppeSpeichern
    QToolButton *m_btnExport = nullptr; // SpeedButton_Exportieren
    QToolButton *m_btnShowParam = nullptr;
    QToolButton *m_btnShowDate = nullptr;
    QToolButton *m_btnShowPreview = nullptr;
    QHash<QString, QToolButton *> m_buttons;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QAction *> m_actions;
    GroupView *m_groupView = nullptr;
    std::array<QWidget *, 3> m_workFrames{};
    std::array<QString, 3> m_workTitleKeys;
    bool m_datePanelShowsTime = false;

    QTimer *m_timerStartup = nullptr;
    QTimer *m_timerDate = nullptr;
    QTimer *m_timerStatus = nullptr;
    QTimer *m_timerSearch = nullptr;
};

} // namespace tamrix
