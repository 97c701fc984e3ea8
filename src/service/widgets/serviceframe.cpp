/*
 * Builds the service area of the main window: four pages chosen by checkable tool buttons
 * (printer, controller, PC and an empty console page), a bottom panel with report and OK, and a
 * single-shot timer that drives ServiceMachine. setPage starts the machine reading or in console
 * mode and starts the timer; each tick asks the machine for its next interval, copies the readout
 * into the read-only fields and the button states through showReadout, and tracks write progress
 * and failed writes. The setting, controller and quality dialogs are handed in through setDialogs
 * and opened from the "..." buttons, and an accepted setting dialog starts a write. setAccessLevel
 * governs the console tab and the language check field.
 */
#include "service/widgets/serviceframe.h"

#include "model/colors.h"
#include "widgets/appservices.h"
#include "widgets/basedialog.h"
#include "app/widgets/maintexts.h"
#include "app/widgets/mainwindow.h"
#include "widgets/messages.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "service/accesslevel.h"
#include "service/servicetables.h"
#include "service/servicetexts.h"
#include "service/widgets/controllerdialog.h"
#include "service/widgets/printqualitydialog.h"
#include "service/widgets/settingdialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tamrix {

using namespace service;

namespace {

QString serviceKey(const QString &rest)
{
    // kFrameKey is the window part of each key built here; the result is a full registry key for
    // bindText or tx.
    return QLatin1String(kFrameKey) + rest;
}

// Texts of the PC page that the group "Service PC" of the language files
// relabels (the group and its members are those of the language key table).
const char *const kVerwaltenGroupsKey = "Output_VerwaltenGruppen";
const char *const kVerwaltenGraphicsKey = "Output_VerwaltenGrafiken";

// The buttons that open a setting dialog.
const std::pair<const char *, SettingKind> kSettingButtons[] = {
    {"SpeedButton_Ausrichtung", SettingKind::Direction},
    {"SpeedButton_EinlauferkennungModus", SettingKind::Infeed},
    {"SpeedButton_DruckgeschwindigkeitTaktquelle", SettingKind::Speed},
    {"SpeedButton_Zeit", SettingKind::Time},
    {"SpeedButton_Datum", SettingKind::Date},
};

// Only the base (background) colour changes; the rest of the palette is kept.
void colour(QLineEdit *edit, const QColor &base)
{
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, base);
    edit->setPalette(pal);
}

} // namespace

ServiceFrame::ServiceFrame(MainWindow &main, link::PrinterCommands &commands, std::function<bool()> linkReady,
                           QWidget *parent)
    : QWidget(parent)
    , m_main(main)
    , m_linkReady(std::move(linkReady))
    , m_machine(commands, m_linkReady)
{
    setObjectName(QStringLiteral("Frame_Service"));
    fillBackground(this, m_main.darkerFaceColour());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 0);
    layout->setSpacing(6);

    // Page buttons (the page control's button-style tabs).
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(2);
    m_tabGroup = new QButtonGroup(this);
    // Exclusive, so checking one page button unchecks the others.
    m_tabGroup->setExclusive(true);
    const char *const tabNames[] = {"TabSheet_Drucker20", "TabSheet_Drava20", "TabSheet_PC", "TabSheet_CLI"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(tabNames[i]));
        b->setCheckable(true);
        b->setFixedSize(82, 50);
        // Only the first three pages have captions in the registry.
        if (i < 3)
            bindText(b, "text", serviceKey(QLatin1String(tabNames[i]) + QStringLiteral("->Caption")));
        else
            b->setText(QStringLiteral("CLI")); // the console's page, named alike in every language
        // The button id is the page index, so idClicked can pass it straight to setPage.
        m_tabGroup->addButton(b, i);
        tabs->addWidget(b);
        m_tabs[static_cast<std::size_t>(i)] = b;
    }
    tabs->addStretch();
    layout->addLayout(tabs);
    connect(m_tabGroup, &QButtonGroup::idClicked, this, [this](int id) { setPage(id); });

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl_Service"));
    // Pages are added in tab order, so one index selects both the widget and its tab.
    m_pages->addWidget(buildPrinterPage());
    m_pages->addWidget(buildControllerPage());
    m_pages->addWidget(buildPcPage());
    auto *console = new QWidget(m_pages);
    console->setObjectName(QStringLiteral("TabSheet_CLI"));
    m_pages->addWidget(console);
    layout->addWidget(m_pages, 1);

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("Panel_Unten"));
    fillBackground(bottom, m_main.panelColour());
    auto *buttons = new QHBoxLayout(bottom);
    buttons->setContentsMargins(8, 6, 8, 6);
    auto *report = new QPushButton(bottom);
    report->setObjectName(QStringLiteral("BitBtn_Rapport"));
    bindText(report, "text", serviceKey(QStringLiteral("BitBtn_Rapport->Caption")));
    connect(report, &QPushButton::clicked, this, [this] { m_main.runMenuCommand(MainCommand::Report); });
    auto *ok = new QPushButton(bottom);
    ok->setObjectName(QStringLiteral("BitBtn_OK"));
    bindText(ok, "text", serviceKey(QStringLiteral("BitBtn_OK->Caption")));
    // OK does not close the frame itself; whoever listens to closeRequested does.
    connect(ok, &QPushButton::clicked, this, &ServiceFrame::closeRequested);
    buttons->addWidget(report);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addWidget(bottom);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer_Upload"));
    // Single-shot: each tick restarts it with the interval the machine returns.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &ServiceFrame::stepTimerTick);

    // Copying kind into k gives the lambda a plain variable to capture, which a structured binding
    // cannot be in C++17.
    for (const auto &[name, kind] : kSettingButtons) {
        const SettingKind k = kind;
        // button() looks the child up by name, so the pages built above must already hold these
        // buttons.
        connect(button(QLatin1String(name)), &QToolButton::clicked, this, [this, k] { openSettingDialog(k); });
    }
    for (const char *name : {"SpeedButton_DruckqualitaetInfo", "SpeedButton_DeviceDrava20",
                             "SpeedButton_FirmwareDrava20", "SpeedButton_Tamrix20", "SpeedButton_Sprache",
                             "SpeedButton_Kommunikation", "SpeedButton_Verwalten"}) {
        const QString n = QLatin1String(name);
        connect(button(n), &QToolButton::clicked, this, [this, n] { openDialogFromButton(n); });
    }
    // A click on the version or the interface field starts a ready update:
    // the update area watches both fields (update/widgets/updatecontrol.h).

    field(QStringLiteral("Edit_VersionTamrix20"))->setText(QStringLiteral(TAMRIX_VERSION));
    // Level 0 is applied before any dialog is set, and setPage(NoPage) leaves the machine and the
    // timer stopped until open() is called.
    setAccessLevel(0);
    setPage(NoPage);
}

ServiceFrame::~ServiceFrame() = default;

// The page must already have a QGridLayout, since its layout is cast to one without a check.
QGroupBox *ServiceFrame::group(QWidget *page, const QString &name, const QString &captionRest)
{
    // Pages hold their groups in two columns, filled top to bottom, left first.
    auto *pageGrid = static_cast<QGridLayout *>(page->layout());
    // The page's "groups" property counts the groups placed so far; index % 3 is the row and index
    // / 3 the column, so the fourth group (index 3) lands at row 0, column 1.
    const int index = page->property("groups").toInt();
    page->setProperty("groups", index + 1);
    auto *box = new QGroupBox(page);
    box->setObjectName(name);
    // An empty captionRest leaves the title to the caller, as the quality group does.
    if (!captionRest.isEmpty())
        bindText(box, "title", serviceKey(captionRest));
    auto *grid = new QGridLayout(box);
    // Column 3 takes the spare width, so label, field and button stay packed to the left.
    grid->setColumnStretch(3, 1);
    grid->setVerticalSpacing(6);
    pageGrid->addWidget(box, index % 3, index / 3, Qt::AlignTop);
    return box;
}

QLineEdit *ServiceFrame::addField(QGroupBox *box, int row, const QString &labelName, const QString &editName, int width)
{
    auto *grid = static_cast<QGridLayout *>(box->layout());
    // An empty labelName leaves column 0 of the row empty.
    if (!labelName.isEmpty()) {
        auto *label = new QLabel(box);
        label->setObjectName(labelName);
        bindText(label, "text", serviceKey(labelName + QStringLiteral("->Caption")));
        label->setMinimumWidth(110);
        grid->addWidget(label, row, 0);
    }
    auto *edit = new QLineEdit(box);
    edit->setObjectName(editName);
    // Fields are for display only: read-only, without focus and 22 pixels high.
    edit->setReadOnly(true);
    edit->setFixedSize(width, 22);
    edit->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(edit, row, 1);
    return edit;
}

QToolButton *ServiceFrame::addButton(QGroupBox *box, int row, const QString &name)
{
    auto *b = new QToolButton(box);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    b->setFixedSize(24, 21);
    // Column 2, beside the field of the same row.
    static_cast<QGridLayout *>(box->layout())->addWidget(b, row, 2);
    return b;
}

QWidget *ServiceFrame::buildPrinterPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet_Drucker20"));
    auto *l = new QGridLayout(page);
    l->setSpacing(10);

    QGroupBox *g = group(page, QStringLiteral("GroupBox_Geraet"), QStringLiteral("GroupBox_Geraet->Caption"));
    addField(g, 0, QStringLiteral("Label_GeraetTyp"), QStringLiteral("Edit_GeraetTyp"));

    g = group(page, QStringLiteral("GroupBox_Ausrichtung"), QStringLiteral("GroupBox_Ausrichtung->Caption"));
    addField(g, 0, QStringLiteral("Label_Ausrichtung"), QStringLiteral("Edit_Ausrichtung"));
    addButton(g, 0, QStringLiteral("SpeedButton_Ausrichtung"));

    // This group takes its caption from an AnsiString key, not from its own Caption key.
    g = group(page, QStringLiteral("GroupBox_Druckgeschwindigkeit"), QStringLiteral("AnsiString_GroupBox_Druckgeschwindigkeit"));
    addField(g, 0, QStringLiteral("Label_DruckgeschwindigkeitTaktquelle"),
             QStringLiteral("Edit_DruckgeschwindigkeitTaktquelle"));
    addButton(g, 0, QStringLiteral("SpeedButton_DruckgeschwindigkeitTaktquelle"));
    addField(g, 1, QStringLiteral("Label_DruckgeschwindigkeitIst"),
             QStringLiteral("Edit_DruckgeschwindigkeitIst"));

    g = group(page, QStringLiteral("GroupBox_Einlauferkennung"), QStringLiteral("GroupBox_Einlauferkennung->Caption"));
    addField(g, 0, QStringLiteral("Label_EinlauferkennungModus"),
             QStringLiteral("Edit_EinlauferkennungModus"));
    addButton(g, 0, QStringLiteral("SpeedButton_EinlauferkennungModus"));

    // Untitled here: its title is the quality heading plus the suffix of the quality read, set by
    // showReadout and again on every text change.
    m_qualityGroup = group(page, QStringLiteral("GroupBox_Druckqualitaet"), QString());
    onTextsChanged(m_qualityGroup, [this] { m_qualityGroup->setTitle(qualityHeading() + m_qualitySuffix); });
    addField(m_qualityGroup, 0, QStringLiteral("Label_DruckqualitaetHorizontal"),
             QStringLiteral("Edit_DruckqualitaetHorizontal"));
    addButton(m_qualityGroup, 0, QStringLiteral("SpeedButton_DruckqualitaetInfo"));
    addField(m_qualityGroup, 1, QStringLiteral("Label_DruckqualitaetVertikal"),
             QStringLiteral("Edit_DruckqualitaetVertikal"));

    g = group(page, QStringLiteral("GroupBox_Bedienteil"), QStringLiteral("GroupBox_Bedienteil->Caption"));
    addField(g, 0, QStringLiteral("Label_BedienteilIst"), QStringLiteral("Edit_BedienteilIst"));
    // Row 3 lies below the three group rows and takes the spare height, keeping the groups at the
    // top.
    l->setRowStretch(3, 1);
    l->setColumnStretch(0, 1);
    l->setColumnStretch(1, 1);
    return page;
}

QWidget *ServiceFrame::buildControllerPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet_Drava20"));
    auto *l = new QGridLayout(page);
    l->setSpacing(10);
    QGroupBox *g = group(page, QStringLiteral("GroupBox_VersionDrava20"),
                         QStringLiteral("GroupBox_VersionDrava20->Caption"));
    addField(g, 0, QStringLiteral("Label_DeviceDrava20"), QStringLiteral("Edit_DeviceDrava20"));
    addButton(g, 0, QStringLiteral("SpeedButton_DeviceDrava20"));
    addField(g, 1, QStringLiteral("Label_FirmwareDrava20"),
             QStringLiteral("Edit_FirmwareDrava20"));
    addButton(g, 1, QStringLiteral("SpeedButton_FirmwareDrava20"));

    g = group(page, QStringLiteral("GroupBox_Clock"), QStringLiteral("GroupBox_Clock->Caption"));
    addField(g, 0, QStringLiteral("Label_Zeit"), QStringLiteral("Edit_Zeit"));
    addButton(g, 0, QStringLiteral("SpeedButton_Zeit"));
    addField(g, 1, QStringLiteral("Label_Datum"), QStringLiteral("Edit_Datum"));
    addButton(g, 1, QStringLiteral("SpeedButton_Datum"));
    l->setRowStretch(3, 1);
    l->setColumnStretch(0, 1);
    return page;
}

QWidget *ServiceFrame::buildPcPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet_PC"));
    auto *l = new QGridLayout(page);
    l->setSpacing(10);
    // The group's object name ends in 20; its caption key does not.
    QGroupBox *g = group(page, QStringLiteral("GroupBox_VersionTamrix20"),
                         QStringLiteral("GroupBox_VersionTamrix->Caption"));
    addField(g, 0, QStringLiteral("Label_VersionTamrix"), QStringLiteral("Edit_VersionTamrix20"));
    addButton(g, 0, QStringLiteral("SpeedButton_Tamrix20"));
    addField(g, 1, QStringLiteral("Label_Sprache"), QStringLiteral("Edit_Sprache"), 260);
    bindText(addButton(g, 1, QStringLiteral("SpeedButton_Sprache")), "toolTip",
             serviceKey(QStringLiteral("SpeedButton_Sprache->Hint")));
    addField(g, 2, QStringLiteral("Label_SpracheCRC"), QStringLiteral("Edit_SpracheCRC"));

    g = group(page, QStringLiteral("GroupBox_Kommunikation"), QStringLiteral("GroupBox_Kommunikation->Caption"));
    addField(g, 0, QStringLiteral("Label_Kommunikation"),
             QStringLiteral("Edit_Kommunikation"), 260);
    bindText(addButton(g, 0, QStringLiteral("SpeedButton_Kommunikation")), "toolTip",
             serviceKey(QStringLiteral("SpeedButton_Kommunikation->Hint")));
    m_verify = new QCheckBox(g);
    m_verify->setObjectName(QStringLiteral("CheckBox_Pruefen"));
    bindText(m_verify, "text", serviceKey(QStringLiteral("CheckBox_Pruefen->Caption")));
    // The check box spans the label, field and button columns of row 1.
    static_cast<QGridLayout *>(g->layout())->addWidget(m_verify, 1, 0, 1, 3);

    // The library to manage: the group's caption names it, the list holds
    // the two libraries.
    g = group(page, QStringLiteral("GroupBox_Verwalten"), QStringLiteral("GroupBox_Verwalten->Caption"));
    m_library = new QComboBox(g);
    m_library->setObjectName(QStringLiteral("ComboBox_Verwalten"));
    m_library->setFixedWidth(160);
    auto fillLibrary = [this] {
        // The first fill finds index -1 and selects the first library; later fills keep the choice
        // across a language change.
        const int index = std::max(0, m_library->currentIndex());
        m_library->clear();
        m_library->addItems({tx(serviceKey(QLatin1String(kVerwaltenGroupsKey))),
                             tx(serviceKey(QLatin1String(kVerwaltenGraphicsKey)))});
        m_library->setCurrentIndex(index);
    };
    fillLibrary();
    onTextsChanged(this, fillLibrary);
    auto *grid = static_cast<QGridLayout *>(g->layout());
    grid->setColumnMinimumWidth(0, 110);
    grid->addWidget(m_library, 0, 1);
    QToolButton *manage = addButton(g, 0, QStringLiteral("SpeedButton_Verwalten"));
    bindText(manage, "toolTip", serviceKey(QStringLiteral("GroupBox_Verwalten->Caption")));
    // showReadout never touches these PC fields, so they get their silver colour once here.
    for (const char *name : {"Edit_VersionTamrix20", "Edit_Sprache", "Edit_SpracheCRC", "Edit_Kommunikation"})
        colour(page->findChild<QLineEdit *>(QLatin1String(name)), colors::silver);
    l->setRowStretch(3, 1);
    l->setColumnStretch(0, 1);
    return page;
}

QWidget *ServiceFrame::consolePage() const
{
    return m_pages->widget(ConsolePage);
}

QList<QWidget *> ServiceFrame::updateFields() const
{
    // The two fields the update area watches for a click.
    return {field(QStringLiteral("Edit_VersionTamrix20")), communicationField()};
}

void ServiceFrame::showUpdateColour(const QColor &colour)
{
    // Only the version field is coloured.
    QLineEdit *version = field(QStringLiteral("Edit_VersionTamrix20"));
    QPalette p = version->palette();
    p.setColor(QPalette::Base, colour);
    version->setPalette(p);
}

bool ServiceFrame::leaveAsByOk()
{
    auto *ok = findChild<QPushButton *>(QStringLiteral("BitBtn_OK"));
    // OK is disabled on the console page and during a write; then nothing happens and false is
    // returned, otherwise the click runs the same closeRequested path as a user's click.
    if (!ok || !ok->isEnabled())
        return false;
    ok->click();
    return true;
}

QLineEdit *ServiceFrame::field(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

QToolButton *ServiceFrame::button(const QString &name) const
{
    return findChild<QToolButton *>(name);
}

void ServiceFrame::setDialogs(std::array<SettingDialog *, 5> settingDialogs, ControllerDialog *controller,
                              PrintQualityDialog *quality)
{
    // The array is indexed by SettingKind, as settingDialog reads it.
    m_settingDialogs = settingDialogs;
    m_controller = controller;
    m_quality = quality;
    // Reapplies the current level so that dialogs set later get it too.
    setAccessLevel(m_level);
}

SettingDialog *ServiceFrame::settingDialog(SettingKind kind) const
{
    return m_settingDialogs[static_cast<std::size_t>(kind)];
}

// --- pages and timer -----------------------------------------------------------

void ServiceFrame::open()
{
    setPage(PrinterPage);
}

void ServiceFrame::close()
{
    setPage(NoPage);
}

void ServiceFrame::setPage(int page)
{
    // The console needs both the level's right and, where the hook is set, consoleEntry's consent;
    // otherwise the printer page opens instead.
    if (page == ConsolePage && !rightsForLevel(m_level).consolePage)
        page = PrinterPage;
    if (page == ConsolePage && consoleEntry && !consoleEntry())
        page = PrinterPage;
    m_page = page;
    if (page == NoPage) {
        // Closing stops the machine and the timer together.
        m_machine.stop();
        m_timer->setInterval(ServiceMachine::kIdleIntervalMs);
        m_timer->stop();
        // An exclusive group will not let its checked button be unchecked, so exclusivity is
        // lifted while all tabs are cleared.
        m_tabGroup->setExclusive(false);
        for (QToolButton *b : m_tabs)
            b->setChecked(false);
        m_tabGroup->setExclusive(true);
        // With no page open the stack still shows the printer page, so currentPage reports that
        // index and never NoPage.
        m_pages->setCurrentIndex(PrinterPage);
    } else {
        m_tabs[static_cast<std::size_t>(page)]->setChecked(true);
        m_pages->setCurrentIndex(page);
        // The console page runs the machine's console mode at the idle interval; the other pages
        // read at the reading interval.
        if (page == ConsolePage)
            m_machine.startConsole();
        else
            m_machine.startReading();
        m_timer->start(page == ConsolePage ? ServiceMachine::kIdleIntervalMs : ServiceMachine::kReadingIntervalMs);
    }
    // Fields and buttons follow the new page at once; with no page open every printer button is
    // disabled.
    showReadout();
    update();
}

int ServiceFrame::currentPage() const
{
    return m_pages->currentIndex();
}

void ServiceFrame::showPageOnly(int page)
{
    // An index outside the stack is ignored.
    if (page < 0 || page >= m_pages->count())
        return;
    // Only the view and its tab change; the machine, the timer and m_page stay as they are.
    m_pages->setCurrentIndex(page);
    tabButton(page)->setChecked(true);
}

QString ServiceFrame::pageCaption(int page) const
{
    return tabButton(page)->text();
}

void ServiceFrame::stepTimerTick()
{
    // The machine decides the next interval, so the timer is stopped before tick and restarted
    // after it.
    m_timer->stop();
    const int interval = m_machine.tick();
    showReadout();
    updateProgress();
    // Restarted only while a page is open, so a closed frame stays idle.
    if (m_page != NoPage)
        m_timer->start(interval);
    // writesEnded counts finished writes; any change since the last tick calls writeEnded once,
    // which looks only at the last outcome.
    if (m_machine.writesEnded() != m_writesSeen) {
        m_writesSeen = m_machine.writesEnded();
        writeEnded();
    }
}

void ServiceFrame::updateProgress()
{
    if (m_machine.writing()) {
        // The wait cursor is pushed once when writing begins and restored once when it ends;
        // m_progressShown keeps the override cursor stack balanced.
        if (!m_progressShown) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_progressShown = true;
        }
        // The progress shown on the main window is updated on every tick while a write runs.
        m_main.showProgress(writeProgressText(), ServiceMachine::kProgressEnd, m_machine.progress());
    } else if (m_progressShown) {
        m_progressShown = false;
        m_main.closeProgress();
        QApplication::restoreOverrideCursor();
    }
}

void ServiceFrame::writeEnded()
{
    // Only a failed write is reported; the text depends on the kind of setting, stored when the
    // write started.
    if (m_machine.lastOutcome() == WriteOutcome::Failed)
        showMessage(this, MsgIcon::Error, writeFailedMessage(static_cast<int>(m_writeKind)));
}

// --- fields --------------------------------------------------------------------

void ServiceFrame::setField(const QString &name, FieldState state, const QString &text, bool settable)
{
    QLineEdit *e = field(name);
    switch (state) {
    case FieldState::NotRead:
        e->setText(QStringLiteral("?"));
        colour(e, colors::yellow);
        break;
    case FieldState::NoLink:
        e->setText(QStringLiteral("-"));
        colour(e, colors::silver);
        break;
    case FieldState::Read:
        e->setText(text);
        // Sky blue marks a value that its button can change, silver one that it cannot.
        colour(e, settable ? colors::skyBlue : colors::silver);
        break;
    }
}

void ServiceFrame::setButton(const QString &name, bool enabled)
{
    button(name)->setEnabled(enabled);
}

void ServiceFrame::showReadout()
{
    const ServiceReadout &r = m_machine.readout();
    const bool writing = m_machine.writing();
    // Device type and control panel share the device state.
    setField(QStringLiteral("Edit_GeraetTyp"), r.deviceState, deviceTypeText(r.deviceType), false);
    setField(QStringLiteral("Edit_BedienteilIst"), r.deviceState, panelText(r.generation, r.panelCode, panelNames()),
             false);
    // A fixed direction or infeed mode is shown silver, and its button stays disabled below.
    setField(QStringLiteral("Edit_Ausrichtung"), r.directionState, directionText(r.direction), !r.directionFixed);
    setField(QStringLiteral("Edit_DruckgeschwindigkeitTaktquelle"), r.clockSourceState, clockSourceText(r.clockSource),
             true);
    // The actual belt speed is shown in mm/s and cannot be set.
    setField(QStringLiteral("Edit_DruckgeschwindigkeitIst"), r.speedState,
             QString::number(r.actualSpeed) + QStringLiteral(" mm/s"), false);
    setField(QStringLiteral("Edit_EinlauferkennungModus"), r.infeedState, infeedText(r.infeed), !r.infeedFixed);
    // The row is looked up for any code, read or not; only the Read state puts its suffix into the
    // group title.
    const QualityRow &q = qualityRow(r.qualityCode);
    setField(QStringLiteral("Edit_DruckqualitaetHorizontal"), r.qualityState, QLatin1String(q.horizontal), false);
    setField(QStringLiteral("Edit_DruckqualitaetVertikal"), r.qualityState, QLatin1String(q.vertical), false);
    m_qualitySuffix = r.qualityState == FieldState::Read ? QString::fromUtf8(q.headingSuffix) : QString();
    m_qualityGroup->setTitle(qualityHeading() + m_qualitySuffix);
    setField(QStringLiteral("Edit_DeviceDrava20"), r.versionState, QString::fromLatin1(r.versionText), false);
    setField(QStringLiteral("Edit_FirmwareDrava20"), r.deviceNameState, QString::fromLatin1(r.deviceName), false);
    setField(QStringLiteral("Edit_Zeit"), r.clockState, clockTimeText(r.clock), true);
    setField(QStringLiteral("Edit_Datum"), r.clockState, clockDateText(r.clock), true);

    // Buttons that need a printer, and none while a write runs.
    const bool allowed = !writing && m_page != NoPage;
    // A setting button is enabled only when its value has been read.
    auto read = [](FieldState s) { return s == FieldState::Read; };
    setButton(QStringLiteral("SpeedButton_Ausrichtung"), allowed && read(r.directionState) && !r.directionFixed);
    setButton(QStringLiteral("SpeedButton_EinlauferkennungModus"), allowed && read(r.infeedState) && !r.infeedFixed);
    setButton(QStringLiteral("SpeedButton_DruckgeschwindigkeitTaktquelle"), allowed && read(r.clockSourceState));
    setButton(QStringLiteral("SpeedButton_DruckqualitaetInfo"), allowed && read(r.qualityState));
    setButton(QStringLiteral("SpeedButton_DeviceDrava20"), allowed && read(r.versionState));
    // The firmware button also needs a firmwareInstaller hook.
    setButton(QStringLiteral("SpeedButton_FirmwareDrava20"), allowed && read(r.deviceNameState) && firmwareInstaller);
    setButton(QStringLiteral("SpeedButton_Zeit"), allowed && read(r.clockState));
    setButton(QStringLiteral("SpeedButton_Datum"), allowed && read(r.clockState));

    // The library button depends only on a manageLibrary hook being set.
    setButton(QStringLiteral("SpeedButton_Verwalten"), bool(manageLibrary));
    // The frame stays open until a write sequence has put the printer back
    // into state 3.
    if (QPushButton *ok = findChild<QPushButton *>(QStringLiteral("BitBtn_OK")))
        ok->setEnabled(m_page != ConsolePage && !writing);

    // Without a linkReady callback the link counts as ready.
    const bool link = m_linkReady ? m_linkReady() : true;
    // Dialogs that are open get each readout, so they follow the printer live.
    if (m_controller && m_controller->isVisible())
        m_controller->showValues(r, link);
    if (m_quality && m_quality->isVisible())
        m_quality->showQuality(r, link);
}

void ServiceFrame::setAccessLevel(int level)
{
    m_level = appliedLevel(level);
    const AccessRights rights = rightsForLevel(m_level);
    // Entries still null, as before setDialogs, are skipped.
    for (SettingDialog *d : m_settingDialogs)
        if (d)
            d->setAccessLevel(m_level);
    if (m_controller)
        m_controller->setAccessLevel(m_level);
    // Hides only the console tab; an open console page is left by the page switch below.
    m_tabs[ConsolePage]->setVisible(rights.consolePage);
    languageCheckField()->setVisible(rights.languageCheckField);
    if (QWidget *label = findChild<QLabel *>(QStringLiteral("Label_SpracheCRC")))
        label->setVisible(rights.languageCheckField);
    // A level applied while a page beyond the third is shown (the console)
    // brings the frame back to its first page, whatever the level allows.
    if (m_page > PcPage)
        setPage(PrinterPage);
    else if (m_page != NoPage)
        m_machine.startReading();
}

// --- buttons -------------------------------------------------------------------

void ServiceFrame::openSettingDialog(SettingKind kind)
{
    SettingDialog *dialog = settingDialog(kind);
    // Nothing opens while a write runs or while no dialog is set for this kind.
    if (!dialog || m_machine.writing())
        return;
    // The transfer guard: nothing while the printer updates its date.
    if (m_main.printerState() == link::stateCode(link::PrinterState::DateUpdate)) {
        showMessage(this, MsgIcon::Information, tx(mainkeys::msg("DatumUpdateAktiv", false)));
        return;
    }
    const ServiceReadout &r = m_machine.readout();
    switch (kind) {
    case SettingKind::Direction:
        // -1 presets no choice when the value has not been read.
        static_cast<DirectionDialog *>(dialog)->preset(r.directionState == FieldState::Read ? r.direction : -1);
        break;
    case SettingKind::Infeed:
        static_cast<InfeedDialog *>(dialog)->preset(r.infeedState == FieldState::Read ? r.infeed : -1);
        break;
    case SettingKind::Speed:
        // Preset from the set speed, never from the belt's actual speed.
        static_cast<SpeedDialog *>(dialog)->preset(r.clockSourceState == FieldState::Read ? r.clockSource : -1,
                                                   r.setSpeed);
        break;
    default:
        break;
    }
    dialog->setDeviceType(r.deviceType);
    // Only OK starts a write.
    if (dialog->exec() != QDialog::Accepted)
        return;
    // Kept for the failure message in writeEnded.
    m_writeKind = kind;
    // The values as they were when OK was pressed.
    m_machine.startWrite(dialog->acceptedWrite());
    // The machine is writing now, so this disables the setting buttons and OK at once.
    showReadout();
}

void ServiceFrame::openDialogFromButton(const QString &name)
{
    if (name == QLatin1String("SpeedButton_DruckqualitaetInfo")) {
        if (m_main.printerState() == link::stateCode(link::PrinterState::DateUpdate)) {
            showMessage(this, MsgIcon::Information, tx(mainkeys::msg("DatumUpdateAktiv", false)));
            return;
        }
        if (m_quality) {
            // The fields start at "?" on yellow; showReadout fills them on later ticks while the
            // dialog is visible.
            m_quality->markNotRead();
            m_quality->exec();
        }
    } else if (name == QLatin1String("SpeedButton_DeviceDrava20")) {
        if (m_controller) {
            // The machine is told the controller dialog is open for exactly as long as exec runs.
            m_machine.setControllerDialogOpen(true);
            m_controller->exec();
            m_machine.setControllerDialogOpen(false);
        }
    } else if (name == QLatin1String("SpeedButton_FirmwareDrava20")) {
        if (firmwareInstaller) {
            firmwareInstaller();
            // After the installer returns, the machine reads the printer again.
            m_machine.readAgain();
        }
    } else if (name == QLatin1String("SpeedButton_Tamrix20")) {
        m_main.runMenuCommand(MainCommand::Info);
    } else if (name == QLatin1String("SpeedButton_Sprache")) {
        m_main.runMenuCommand(MainCommand::Language);
    } else if (name == QLatin1String("SpeedButton_Kommunikation")) {
        // The frame only signals; the owner opens the communication settings.
        emit communicationRequested();
    } else if (name == QLatin1String("SpeedButton_Verwalten")) {
        if (manageLibrary)
            manageLibrary(m_library->currentIndex());
    }
}

} // namespace tamrix
