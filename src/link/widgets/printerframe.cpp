/*
 * Runs the four transfers with the printer: send one print text, fetch one, send the group and
 * fetch the group. Each run goes through begin(), builds its step machine and drives it from a
 * single-shot timer, one request per tick, while updating the progress bar. When the machine
 * stops, finishDownload or finishUpload decides what follows. A finished download may first be
 * read back by a SlotVerifier. A failed transfer whose machine asked for 'PC' first runs a
 * PrinterRecovery. Only then is the outcome shown, with Retry offered on failure, and the frame
 * closed. m_running, m_recovered, m_retryFoundState and m_lastLeft carry the state between these
 * steps.
 */
#include "link/widgets/printerframe.h"

#include "base/settingsfile.h"

#include "base/folders.h"
#include "app/widgets/mainwindow.h"
#include "lang/textbinding.h"
#include "lang/textfill.h"
#include "lang/textregistry.h"
#include "link/printerstate.h"
#include "link/widgets/imageview.h"
#include "link/widgets/readgroupwindow.h"
#include "model/printtextfile.h"
#include "model/rendercaptions.h"
#include "widgets/appservices.h"
#include "widgets/messages.h"
#include "widgets/printframe.h"
#include "widgets/printtextcopy.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace tamrix {

namespace {
// Prefix of every key this frame uses in the text registry; printerKey and msgKey build the full
// keys from it.
const QString kPrinterFrameKey = QStringLiteral("Form_Main->Frame_Drucker->");

QString printerKey(const char *rest)
{
    return kPrinterFrameKey + QLatin1String(rest);
}

// Builds a message-box key. For example, msgKey("DownloadErfolgreich", "Text") gives the prefix
// followed by "AnsiString_MessageBox_DownloadErfolgreich_Text".
QString msgKey(const char *name, const char *part)
{
    return kPrinterFrameKey + QStringLiteral("AnsiString_MessageBox_") + QLatin1String(name) + QLatin1Char('_') + QLatin1String(part);
}

// The parameter fields; each has a label and a unit "Label_<name>Einheit".
constexpr std::array<const char *, 5> kFields = {"Vorlauf", "DrucktextLaenge", "Abstand", "Anzahl", "Nachlauf"};

// Maps an index of kFields to its value in the parameters. Every index above 3 reads the trail, so
// index 4 (Nachlauf) gives p.trail.
int fieldValue(const PrintParameters &p, int index)
{
    switch (index) {
    case 0: return p.lead;
    case 1: return p.printLength;
    case 2: return p.gap;
    case 3: return p.copies;
    default: return p.trail;
    }
}

// The text of an outcome message; its title serves the language files only
// (the boxes carry the program's caption).
QString printerMessage(const char *name)
{
    return tx(msgKey(name, "Text"));
}

// Word for one slot's class in a failure message. Unknown falls through to the
// SpeicherplatzUnbekannt text, and so does any value outside the four named cases.
QString slotClassWord(SlotClass c)
{
    switch (c) {
    case SlotClass::New: return printerMessage("SpeicherplatzNeu");
    case SlotClass::Old: return printerMessage("SpeicherplatzAlt");
    case SlotClass::Empty: return printerMessage("SpeicherplatzLeer");
    case SlotClass::Unknown: break;
    }
    return printerMessage("SpeicherplatzUnbekannt");
}
} // namespace

QString PrinterFrame::failureMessage(const char *name) const
{
    // After a failure the printer was put back: the message says in which
    // state it is now and what the slots the transfer wrote hold.
    QString text = printerMessage(name);
    // Without a recovery result the plain message is shown. startRecovery resets that result on
    // every failure.
    if (!m_lastLeft)
        return text;
    text += QStringLiteral("\n\n") + link::PrinterStateTexts::current().stateText(m_lastLeft->state) + QLatin1Char('.');
    // The state line is always added. The slot line is added only when the recovery classified at
    // least one slot.
    if (!m_lastLeft->slotClasses.isEmpty())
        text += QLatin1Char('\n')
                + printerMessage("Speicherplaetze").arg(slotClassesText(m_lastLeft->slotClasses, slotClassWord));
    return text;
}

PrinterFrame::PrinterFrame(MainWindow &main, TransferPrinter &printer, TransferRenderer renderer,
                           ReadGroupWindow *groupWindow, QWidget *parent)
    : QWidget(parent)
    , m_main(main)
    , m_printer(printer)
    , m_renderer(std::move(renderer))
    , m_groupWindow(groupWindow)
{
    setObjectName(QStringLiteral("Frame_Drucker"));
    // Opaque: the frame covers the group view in the client area.
    fillBackground(this, m_main.darkerFaceColour());
    defineTexts();
    buildLayout();

    // Each transfer, the verification and the recovery get their own single-shot timer. Because
    // every timeout fires only once, each step must restart its timer through scheduleNextStep,
    // and a step that ends its work simply stops the ticks.
    auto timer = [this](const char *name, void (PrinterFrame::*routine)()) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(kTickMs);
        t->setSingleShot(true);
        connect(t, &QTimer::timeout, this, routine);
        return t;
    };
    m_downloadTimer = timer("DownloadTimer", &PrinterFrame::tickDownload);
    m_uploadTimer = timer("UploadTimer", &PrinterFrame::tickUpload);
    m_downloadGroupTimer = timer("DownloadGruppeTimer", &PrinterFrame::tickGroupDownload);
    m_uploadGroupTimer = timer("UploadGruppeTimer", &PrinterFrame::tickGroupUpload);
    m_verifyTimer = timer("PruefenTimer", &PrinterFrame::tickVerify);
    m_recoveryTimer = timer("RecoveryTimer", &PrinterFrame::tickRecovery);

    // The main window's view buttons also switch this frame's overlays.
    connect(&m_main, &MainWindow::viewModeChosen, this, [this](int mode) {
        // Only a visible frame follows the main window's view mode; a hidden frame keeps its mode
        // until openFrame sets mode 1.
        if (!isHidden())
            m_printFrame->setViewMode(mode);
    });
    // The frame starts hidden; openFrame shows and raises it.
    hide();
}

PrinterFrame::~PrinterFrame()
{
    // A frame destroyed while a transfer runs still holds the wait cursor set in begin(). It is
    // given back here so the application's cursor does not stay overridden.
    if (m_cursorOverridden)
        QApplication::restoreOverrideCursor();
}

void PrinterFrame::defineTexts()
{
    // Texts no language file names: the group position, and the titles and
    // time unit of the checked download's messages (the boxes carry the
    // program's caption). The frame's other texts are keys of the key table.
    TextRegistry &r = TextRegistry::instance();
    r.define(printerKey("Output_GruppeFortschritt"), QStringLiteral("%1 / %2"));
    for (const char *name : {"DownloadErfolgreichGeprueft", "DownloadPruefungAbweichung", "DownloadPruefungNichtGelesen"})
        r.define(msgKey(name, "Title"), QStringLiteral("Download"));
    r.define(msgKey("DownloadErfolgreichGeprueft", "Zeiteinheit"), QStringLiteral("s"));
}

void PrinterFrame::buildLayout()
{
    // Left edge shared by the print frame and the parameter and progress groups; the ruler sits 44
    // pixels further right.
    constexpr int left = 66;
    m_printFrame = new PrintFrame(1, this);
    m_printFrame->setObjectName(QStringLiteral("DruckerPrintFrame"));
    m_printFrame->move(left, 40);
    m_printFrame->setMode(0);

    // The ruler, aligned with the print area (12 pixels per mm).
    m_ruler = new ImageView(this);
    m_ruler->setObjectName(QStringLiteral("Image_Raster"));
    // Placed 2 pixels below the print frame, at the same 504 by 24 size the ruler picture is drawn
    // at, so ImageView shows it unscaled. 504 pixels are 42 mm at 12 pixels per mm.
    m_ruler->setGeometry(left + 44, 40 + PrintFrame::kHeight + 2, 504, 24);
    m_ruler->setImage(rulerImage(504, 24));

    m_paramGroup = new QGroupBox(this);
    m_paramGroup->setObjectName(QStringLiteral("GroupBox_Parameter"));
    m_paramGroup->setGeometry(left, 140, PrintFrame::kWidth, 126);
    // First placement: fields 0 to 2 go in column 0, rows 0 to 2, and fields 3 and 4 go in column
    // 1, rows 0 and 1. For example, field 4 lands at x 202, y 56. layOutParameterRows later
    // resizes the columns to fit their texts.
    for (size_t i = 0; i < kFields.size(); ++i) {
        const QString name = QLatin1String(kFields[i]);
        const int column = i < 3 ? 0 : 1;
        const int row = i < 3 ? static_cast<int>(i) : static_cast<int>(i) - 3;
        const int x = 12 + column * 190;
        const int y = 26 + row * 30;
        auto *label = new QLabel(m_paramGroup);
        label->setObjectName(QStringLiteral("Label_") + name);
        label->setGeometry(x, y, 82, 21);
        bindText(label, "text", kPrinterFrameKey + QStringLiteral("Label_") + name + QStringLiteral("->Caption"));
        auto *e = new QLineEdit(m_paramGroup);
        e->setObjectName(QStringLiteral("Edit_") + name);
        e->setGeometry(x + 84, y, 50, 21);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        auto *unit = new QLabel(m_paramGroup);
        unit->setObjectName(QStringLiteral("Label_") + name + QStringLiteral("Einheit"));
        unit->setGeometry(x + 138, y, 40, 21);
        bindText(unit, "text", kPrinterFrameKey + QStringLiteral("Label_") + name + QStringLiteral("Einheit->Caption"));
        // m_edits keeps the edits in kFields order, so fieldValue's index i fills m_edits[i].
        m_edits[i] = e;
    }
    m_orientationGroup = new QGroupBox(m_paramGroup);
    m_orientationGroup->setObjectName(QStringLiteral("RadioGroup_Lage"));
    m_orientationGroup->setGeometry(400, 20, 140, 90);
    bindText(m_orientationGroup, "title", printerKey("RadioGroup_Lage->Caption"));
    m_orientation0 = new QRadioButton(m_orientationGroup);
    m_orientation0->setObjectName(QStringLiteral("RadioButton_Lage0"));
    m_orientation0->setGeometry(14, 26, 110, 21);
    m_orientation180 = new QRadioButton(m_orientationGroup);
    m_orientation180->setObjectName(QStringLiteral("RadioButton_Lage180"));
    m_orientation180->setGeometry(14, 54, 110, 21);
    // Views only: the buttons show the orientation but cannot change it.
    for (QRadioButton *b : {m_orientation0, m_orientation180}) {
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // The items text holds both captions on separate lines. A missing line gives an empty caption,
    // because value() returns an empty string for an index that is out of range.
    bindText(this, printerKey("RadioGroup_Lage->Items"), [this](const QString &items) {
        const QStringList list = items.split(QLatin1Char('\n'));
        m_orientation0->setText(list.value(0));
        m_orientation180->setText(list.value(1));
    });
    layOutParameterRows();
    // After a language change the columns are measured again and the views are redrawn. A "?" in
    // the first edit means the values are unknown, so the question marks are kept rather than
    // replaced by the frame's parameters.
    onTextsChanged(this, [this] {
        layOutParameterRows();
        if (m_edits[0]->text() == QLatin1String(kQuestionMark))
            showUnknownParameters();
        else
            fillParameterViews();
    });

    m_progressGroup = new QGroupBox(this);
    m_progressGroup->setObjectName(QStringLiteral("GroupBox_Fortschritt"));
    m_progressGroup->setGeometry(left, 280, PrintFrame::kWidth, 62);
    m_progress = new QProgressBar(m_progressGroup);
    m_progress->setObjectName(QStringLiteral("ProgressBar_UpAndDownload"));
    // The bar leaves room on its right for the group position label: 64 pixels plus an 8-pixel
    // gap.
    constexpr int groupPositionWidth = 64;
    m_progress->setGeometry(12, 22, PrintFrame::kWidth - 24 - groupPositionWidth - 8, 26);
    m_progress->setTextVisible(false);
    m_groupPosition = new QLabel(m_progressGroup);
    m_groupPosition->setObjectName(QStringLiteral("Label_GruppeFortschritt"));
    m_groupPosition->setGeometry(PrintFrame::kWidth - 12 - groupPositionWidth, 22, groupPositionWidth, 26);
    m_groupPosition->setAlignment(Qt::AlignCenter);
    // begin() shows this label only for group transfers.
    m_groupPosition->hide();
    {
        QPalette pal = m_progress->palette();
        pal.setColor(QPalette::Highlight, QColor(0, 128, 0));
        m_progress->setPalette(pal);
    }
    // The progress group stays hidden until a transfer begins, and closeFrame hides it again.
    m_progressGroup->hide();

    m_bottom = new QFrame(this);
    m_bottom->setObjectName(QStringLiteral("Panel_Unten"));
    static_cast<QFrame *>(m_bottom)->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The bottom panel sits at the foot of a 685 by 513 area: its y is 513 minus its own height of
    // 42.
    m_bottom->setGeometry(0, 513 - 42, 685, 42);
    fillBackground(m_bottom, AppServices::panelColour());
    m_ok = new QPushButton(m_bottom);
    m_ok->setObjectName(QStringLiteral("BitBtn_OK"));
    m_ok->setGeometry(685 - 100, 8, 88, 26);
    bindText(m_ok, "text", printerKey("BitBtn_OK->Caption"));
    connect(m_ok, &QPushButton::clicked, this, &PrinterFrame::confirm);

    // The four action buttons are never shown. They exist as named objects whose clicks start the
    // transfers, and begin() and end() disable and re-enable them together with OK.
    auto hidden = [this](const char *name, void (PrinterFrame::*click)()) {
        auto *b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->hide();
        connect(b, &QToolButton::clicked, this, click);
        return b;
    };
    m_btnDownload = hidden("SpeedButton_Download", &PrinterFrame::runDownload);
    m_btnUpload = hidden("SpeedButton_Upload", &PrinterFrame::runUpload);
    m_btnDownloadGroup = hidden("SpeedButton_DownloadGruppe", &PrinterFrame::runGroupDownload);
    m_btnUploadGroup = hidden("SpeedButton_UploadGruppe", &PrinterFrame::runGroupUpload);
}

// The hidden action button of a transfer; None gives nullptr.
QToolButton *PrinterFrame::actionButton(Transfer t) const
{
    switch (t) {
    case Transfer::Download: return m_btnDownload;
    case Transfer::Upload: return m_btnUpload;
    case Transfer::DownloadGroup: return m_btnDownloadGroup;
    case Transfer::UploadGroup: return m_btnUploadGroup;
    case Transfer::None: break;
    }
    return nullptr;
}

// Finds an edit by its field name, so "Abstand" finds "Edit_Abstand". A name not in kFields gives
// nullptr.
QLineEdit *PrinterFrame::parameterEdit(const QString &name) const
{
    return m_paramGroup->findChild<QLineEdit *>(QStringLiteral("Edit_") + name);
}

// m_tickMs is also the pause that scheduleNextStep and every start routine use, so a change
// applies both to running timers and to later starts.
void PrinterFrame::setTickInterval(int ms)
{
    m_tickMs = ms;
    for (QTimer *t : {m_downloadTimer, m_uploadTimer, m_downloadGroupTimer, m_uploadGroupTimer, m_verifyTimer, m_recoveryTimer})
        t->setInterval(ms);
}

// One request per tick: a step that advanced is followed by the next one at
// once (the event loop still runs in between, so the window paints and the
// status poll is served); a step that waits or failed pauses one period.
void PrinterFrame::scheduleNextStep(QTimer *timer, bool advanced)
{
    // An interval of 0 fires as soon as the event loop is free.
    timer->start(advanced ? 0 : m_tickMs);
}

// The temporary file through which print texts are copied between frames.
QString PrinterFrame::tempFile() const
{
    return m_main.folder(Folder::Tmp) + QLatin1String(kTempFileName);
}

// --- views ------------------------------------------------------------------------

void PrinterFrame::fillParameterViews()
{
    const PrintParameters p = m_printFrame->parameters();
    for (size_t i = 0; i < m_edits.size(); ++i)
        m_edits[i]->setText(QString::number(fieldValue(p, static_cast<int>(i))));
    // Auto-exclusiveness is turned back on here because showUnknownParameters turns it off.
    // Orientation 1 checks the 180 button; any other value checks the 0 button.
    m_orientation0->setAutoExclusive(true);
    m_orientation180->setAutoExclusive(true);
    (p.orientation == 1 ? m_orientation180 : m_orientation0)->setChecked(true);
    m_paramGroup->setTitle(fillText(QStringLiteral("X (%1 %2 mm)"), tx(printerKey("Output_Gesamtlaenge")), QString::number(p.total())));
}

void PrinterFrame::showUnknownParameters()
{
    for (QLineEdit *e : m_edits)
        e->setText(QLatin1String(kQuestionMark));
    // No orientation is shown.
    m_orientation0->setAutoExclusive(false);
    m_orientation180->setAutoExclusive(false);
    // Qt does not let an auto-exclusive button be unchecked with setChecked(false), so both
    // buttons were first made non-exclusive.
    m_orientation0->setChecked(false);
    m_orientation180->setChecked(false);
    m_paramGroup->setTitle(QStringLiteral("X (%1 ? mm)").arg(tx(printerKey("Output_Gesamtlaenge"))));
}

void PrinterFrame::copyIntoFrame(int number)
{
    // m_number is the frame number that single transfers use: startDownload sends to it, and
    // startUpload reads slot m_number - 1.
    m_number = number;
    PrintFrame *source = m_main.printFrame(number);
    const QString file = tempFile();
    try {
        // The copy saves the source text to the temporary file and loads it into this frame.
        copyPrintTextThroughFile(*source, *m_printFrame, file);
    } catch (const PrintTextFileError &) {
        // The download renders whatever the frame holds; a copy that failed
        // leaves it empty and the transfer reports the failure.
        m_printFrame->clear();
    }
    m_printFrame->setFilePath(source->filePath());
    // A print text that stands for a file that did not load stays refused.
    m_printFrame->text().setFileLoad(source->text().fileLoad());
    // The info panel shows the frame number, for example "3" for main frame 3.
    m_printFrame->infoPanel()->setText(QString::number(number));
    fillParameterViews();
}

void PrinterFrame::applyContents(PrintFrame *frame, const SlotContents &contents)
{
    applyUpload(frame->text(), contents);
    frame->syncFromText();
    // An empty slot stops after the text is applied and synced, with no date values shown.
    if (contents.empty)
        return;
    // The picture read carries no date object: the date values read go
    // into the date overlay, where they stay through view switches.
    frame->showDateValuesRead(contents.date.format, contents.date.changeMode, contents.date.dayOffset);
}

// --- opening and closing -----------------------------------------------------------

void PrinterFrame::openFrame()
{
    // Timers left running from an earlier session are stopped so that no stale tick reaches the
    // new one.
    stopTimers();
    m_main.openWorkFrame(WorkFrameKind::Printer);
    // The main window and this frame both switch to view mode 1; closeFrame releases the view
    // buttons only while the mode is still 1.
    m_main.setViewButtons(1);
    copyIntoFrame(m_main.currentNumber());
    m_printFrame->setViewMode(1);
    m_progressGroup->hide();
    m_progress->setValue(0);
    setButtonsEnabled(true);
    show();
    raise();
}

void PrinterFrame::confirm()
{
    // OK is ignored while a transfer runs.
    if (isTransferRunning())
        return;
    closeFrame();
}

void PrinterFrame::closeFrame()
{
    stopTimers();
    m_progressGroup->hide();
    // The group view leaves the parameter view it was opened with.
    if (m_main.viewMode() == 1)
        m_main.releaseViewButtons();
    m_main.closeWorkFrame(WorkFrameKind::Printer);
}

// Which print text of the group is on the way, beside the progress bar.
void PrinterFrame::showGroupPosition(int number)
{
    if (number < 1)
        return;
    m_groupPosition->setText(fillText(tx(printerKey("Output_GruppeFortschritt")), QString::number(number),
                                      QString::number(Group::kSize)));
}

// --- the main window's commands ------------------------------------------------------

void PrinterFrame::sendTextToPrinter()
{
    // Each command opens the frame afresh, which copies the current print text in, and then starts
    // its transfer.
    openFrame();
    runDownload();
}

void PrinterFrame::fetchTextFromPrinter()
{
    openFrame();
    runUpload();
}

void PrinterFrame::sendGroupToPrinter()
{
    openFrame();
    runGroupDownload();
}

void PrinterFrame::fetchGroupFromPrinter()
{
    openFrame();
    runGroupUpload();
}

// --- running a transfer ----------------------------------------------------------------

void PrinterFrame::stopTimers()
{
    for (QTimer *t : {m_downloadTimer, m_uploadTimer, m_downloadGroupTimer, m_uploadGroupTimer, m_verifyTimer, m_recoveryTimer})
        t->stop();
}

void PrinterFrame::setButtonsEnabled(bool enabled)
{
    for (QWidget *b : {static_cast<QWidget *>(m_btnDownload), static_cast<QWidget *>(m_btnUpload),
                       static_cast<QWidget *>(m_btnDownloadGroup), static_cast<QWidget *>(m_btnUploadGroup),
                       static_cast<QWidget *>(m_ok)})
        b->setEnabled(enabled);
}

// Shared start of every transfer, retries included. It stops all timers, records the running
// transfer and disables the buttons. It sets the wait cursor only once, because Qt stacks override
// cursors and end() restores just one. It also clears the verification state and sent images of
// the previous run.
void PrinterFrame::begin(Transfer t)
{
    stopTimers();
    m_running = t;
    setButtonsEnabled(false);
    if (!m_cursorOverridden) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorOverridden = true;
    }
    m_progress->setValue(0);
    m_groupPosition->setVisible(t == Transfer::DownloadGroup || t == Transfer::UploadGroup);
    m_groupPosition->clear();
    m_progressGroup->show();
    m_verifier.reset();
    m_sentImages.clear();
    m_lastVerified = false;
    m_lastVerifyMessage.clear();
    emit transferStarted(t);
}

// Undoes begin() but leaves the progress group shown, so the final bar stays visible under the
// message box until closeFrame hides it.
void PrinterFrame::end()
{
    stopTimers();
    m_running = Transfer::None;
    if (m_cursorOverridden) {
        QApplication::restoreOverrideCursor();
        m_cursorOverridden = false;
    }
    setButtonsEnabled(true);
}

void PrinterFrame::runDownload()
{
    if (isTransferRunning())
        return;
    begin(Transfer::Download);
    startDownload();
}

void PrinterFrame::startDownload()
{
    m_progress->setRange(0, kDownloadProgressEnd);
    m_progress->setValue(0);
    m_download = std::make_unique<DownloadMachine>(m_printer, m_renderer);
    // m_retryFoundState is handed to the new machine and zeroed in one step, so only the attempt
    // right after a retry carries the state the failed attempt found. A value of 0 carries
    // nothing.
    m_download->carryFoundState(std::exchange(m_retryFoundState, 0));
    m_download->start(m_printFrame->text(), m_number);
    // The first tick comes after one full period; later ticks follow scheduleNextStep.
    m_downloadTimer->start(m_tickMs);
}

void PrinterFrame::runUpload()
{
    if (isTransferRunning())
        return;
    begin(Transfer::Upload);
    startUpload();
}

void PrinterFrame::startUpload()
{
    m_progress->setRange(0, kUploadProgressEnd);
    m_progress->setValue(0);
    // The frame is emptied and shows question marks until the read slot arrives.
    m_printFrame->clear();
    m_printFrame->setQuestionMarkCaptions();
    showUnknownParameters();
    m_upload = std::make_unique<UploadMachine>(m_printer);
    m_upload->carryFoundState(std::exchange(m_retryFoundState, 0));
    // UploadMachine counts slots from 0, so frame 3 reads slot 2.
    m_upload->start(m_number - 1);
    m_uploadTimer->start(m_tickMs);
}

void PrinterFrame::runGroupDownload()
{
    if (isTransferRunning())
        return;
    begin(Transfer::DownloadGroup);
    startDownloadGroup();
}

void PrinterFrame::startDownloadGroup()
{
    m_progress->setRange(0, kDownloadProgressEnd);
    m_progress->setValue(0);
    if (m_groupWindow)
        m_groupWindow->clearAll();
    // A group download starts with main frame 1, and each finished text brings in the next frame.
    m_main.setCurrentPrintFrame(1);
    copyIntoFrame(1);
    showGroupPosition(1);
    m_groupDownload = std::make_unique<GroupDownload>(m_printer, m_renderer);
    // Called when text `number` has been sent. The sent image is kept for verification, and the
    // group window's frame is loaded from the temporary file. The next main frame is then copied
    // in, up to Group::kSize.
    m_groupDownload->onTextDone = [this](int number) {
        m_sentImages.emplace_back(number, m_groupDownload->machine().image());
        // What was sent is shown in the group window; then the next one.
        if (m_groupWindow) {
            PrintFrame *f = m_groupWindow->printFrame(number);
            try {
                replacePrintText(*f, tempFile());
            } catch (const PrintTextFileError &) {
                f->clear();
            }
        }
        if (number < Group::kSize) {
            m_main.setCurrentPrintFrame(number + 1);
            copyIntoFrame(number + 1);
            showGroupPosition(number + 1);
        }
    };
    m_groupDownload->carryFoundState(std::exchange(m_retryFoundState, 0));
    m_groupDownload->start(m_main.group());
    m_downloadGroupTimer->start(m_tickMs);
}

void PrinterFrame::runGroupUpload()
{
    if (isTransferRunning())
        return;
    begin(Transfer::UploadGroup);
    startUploadGroup();
}

void PrinterFrame::startUploadGroup()
{
    m_progress->setRange(0, kUploadProgressEnd);
    m_progress->setValue(0);
    if (m_groupWindow)
        m_groupWindow->clearAll();
    auto prepare = [this](int slot) {
        m_number = slot + 1;
        m_main.setCurrentPrintFrame(m_number);
        m_printFrame->infoPanel()->setText(QString::number(m_number));
        m_printFrame->clear();
        m_printFrame->setQuestionMarkCaptions();
        showUnknownParameters();
        showGroupPosition(m_number);
    };
    prepare(0);
    m_groupUpload = std::make_unique<GroupUpload>(m_printer);
    // Called when a slot has been read. The frame shows its contents, and the group window
    // receives them only for a slot that was not empty. The next slot is readied until slot
    // Group::kSize - 1 has been read.
    m_groupUpload->onSlotDone = [this, prepare](int slot, const SlotContents &contents) {
        applyContents(m_printFrame, contents);
        if (!contents.empty)
            fillParameterViews();
        if (m_groupWindow && !contents.empty)
            applyContents(m_groupWindow->printFrame(slot + 1), contents);
        if (slot < Group::kSize - 1)
            prepare(slot + 1);
    };
    m_groupUpload->carryFoundState(std::exchange(m_retryFoundState, 0));
    m_groupUpload->start();
    m_uploadGroupTimer->start(m_tickMs);
}

void PrinterFrame::tickDownload()
{
    // A tick that arrives after its transfer ended or was replaced is ignored, so one machine's
    // timer never drives another transfer.
    if (!m_download || m_running != Transfer::Download)
        return;
    const int r = m_download->tick();
    m_progress->setValue(m_download->progress());
    if (r == kDownloadContinue) {
        scheduleNextStep(m_downloadTimer, m_download->advancedOnLastTick());
        return;
    }
    // Any result other than continue ends the transfer; finishDownload sorts it into success,
    // refusal or failure.
    finishDownload(r, false);
}

void PrinterFrame::tickGroupDownload()
{
    if (!m_groupDownload || m_running != Transfer::DownloadGroup)
        return;
    const int r = m_groupDownload->tick();
    m_progress->setValue(m_groupDownload->progress());
    if (r == kDownloadContinue) {
        scheduleNextStep(m_downloadGroupTimer, m_groupDownload->advancedOnLastTick());
        return;
    }
    finishDownload(r, true);
}

void PrinterFrame::tickUpload()
{
    if (!m_upload || m_running != Transfer::Upload)
        return;
    const int r = m_upload->tick();
    m_progress->setValue(m_upload->progress());
    if (r == kUploadContinue) {
        scheduleNextStep(m_uploadTimer, m_upload->advancedOnLastTick());
        return;
    }
    // Only a successful read, with or without the date warning, is applied; after a failure the
    // question marks stay.
    if (r == kUploadDone || r == kUploadDateWarning) {
        applyContents(m_printFrame, m_upload->contents());
        if (!m_upload->contents().empty)
            fillParameterViews();
    }
    finishUpload(r, false);
}

void PrinterFrame::tickGroupUpload()
{
    if (!m_groupUpload || m_running != Transfer::UploadGroup)
        return;
    const int r = m_groupUpload->tick();
    m_progress->setValue(m_groupUpload->progress());
    if (r == kUploadContinue) {
        scheduleNextStep(m_uploadGroupTimer, m_groupUpload->advancedOnLastTick());
        return;
    }
    // The group machine delivers each slot through onSlotDone, so nothing is applied here.
    finishUpload(r, true);
}

// Starts putting the printer back after a failed or abandoned transfer, but only if the machine
// asked for 'PC'. m_recovered is read and cleared first. A finish that comes from tickRecovery
// therefore returns false here and reports the failure instead of recovering a second time.
bool PrinterFrame::startRecovery(int result, bool group, bool download)
{
    if (std::exchange(m_recovered, false))
        return false; // the failure comes back from the recovery
    QList<SlotExpectation> survey;
    bool asked = false;
    int found = 0;
    if (download && group && m_groupDownload) {
        asked = m_groupDownload->askedForPc();
        found = m_groupDownload->keptState();
        survey = m_groupDownload->expectations();
    } else if (download && m_download) {
        asked = m_download->askedForPc();
        found = m_download->keptState();
        // A single download expects its sent checksums in slot m_number; uploads give the recovery
        // no survey.
        survey = {SlotExpectation{m_number, m_download->sentChecksums()}};
    } else if (!download && group && m_groupUpload) {
        asked = m_groupUpload->askedForPc();
        found = m_groupUpload->keptState();
    } else if (!download && m_upload) {
        asked = m_upload->askedForPc();
        found = m_upload->keptState();
    }
    // The earlier recovery result is cleared before the early return, so a failure without a
    // recovery shows the plain message.
    m_lastLeft.reset();
    if (!asked)
        return false;
    // The result and the kind of transfer are kept for tickRecovery, which finishes the transfer
    // with them once the recovery ends.
    m_recoveryResult = result;
    m_recoveryGroup = group;
    m_recoveryDownload = download;
    m_recovery = std::make_unique<PrinterRecovery>(m_printer);
    m_recovery->start(found, survey);
    m_recoveryTimer->start(m_tickMs);
    return true;
}

// One request per tick, as the transfers; a pause of the recovery is waited
// out one timer period at a time.
void PrinterFrame::tickRecovery()
{
    if (!m_recovery)
        return;
    const int r = m_recovery->tick();
    if (r == kRecoveryContinue) {
        // While the recovery waits, it pauses one full period; otherwise the next step follows at
        // once.
        scheduleNextStep(m_recoveryTimer, !m_recovery->waiting());
        return;
    }
    // The state reached and the slot classes go to failureMessage. m_recovered makes the finish
    // below skip startRecovery.
    m_lastLeft = Left{m_recovery->stateLeft(), m_recovery->slotClasses()};
    m_recovery.reset();
    m_recovered = true;
    if (m_recoveryDownload)
        finishDownload(m_recoveryResult, m_recoveryGroup);
    else
        finishUpload(m_recoveryResult, m_recoveryGroup);
}

void PrinterFrame::finishDownload(int result, bool group)
{
    // Only a failure or a give-up can start a recovery, and only once per attempt.
    if ((result == kDownloadFailed || result == kDownloadGaveUp) && startRecovery(result, group, true))
        return;
    // Cleared on every path so the next attempt starts without the flag.
    m_recovered = false;
    // When the settings ask for it, a successful download is first read back, and finishVerify
    // then shows the message.
    if (result == kDownloadDone && verifyWanted()) {
        startVerify(group);
        return;
    }
    // Saved before end() sets m_running to None; the signal and a retry need it.
    const Transfer which = m_running;
    end();
    switch (result) {
    case kDownloadDone:
        showMessage(this, MsgIcon::Information, printerMessage("DownloadErfolgreich"));
        closeFrame();
        break;
    case kDownloadDateDiffers:
        showMessage(this, MsgIcon::Error, printerMessage("DownloadDatumZeitUnterschied"));
        closeFrame();
        break;
    case kDownloadOffsetUnsupported:
        showMessage(this, MsgIcon::Error, printerMessage("DownloadDatierung"));
        closeFrame();
        break;
    case kDownloadChangeModeUnsupported:
        showMessage(this, MsgIcon::Error, printerMessage("DownloadDatumswechsel"));
        closeFrame();
        break;
    case kDownloadRefused:
        // Nothing was sent: the message says what the printer cannot hold.
        showMessage(this, MsgIcon::Error, group ? m_groupDownload->refusal() : m_download->refusal());
        closeFrame();
        break;
    // Every other result is a failure. The message includes the recovery's result, and Retry runs
    // the same kind of transfer again.
    default:
        if (showMessage(this, MsgIcon::Error, failureMessage("DownloadNichtErfolgreich"), MsgButtons::RetryCancel) == MsgAnswer::Retry) {
            // The retry ends in the state the first attempt found.
            m_retryFoundState = group ? m_groupDownload->keptState() : m_download->keptState();
            // The failed attempt is reported before begin() emits transferStarted for the retry,
            // so listeners see the finish first and then the start.
            emit transferFinished(which, result);
            begin(which);
            if (group)
                startDownloadGroup();
            else
                startDownload();
            return;
        }
        closeFrame();
        break;
    }
    emit transferFinished(which, result);
}

bool PrinterFrame::verifyWanted() const
{
    // The settings file is read on each call, so a changed setting applies to the next download.
    Settings settings;
    readSettingsFile(m_main.folder(Folder::Config) + QLatin1String(kSettingsFileName), settings);
    return settings.verifyAfterDownload;
}

// Download done: every slot written is read back and compared (one read
// per tick) before the success message.
void PrinterFrame::startVerify(bool group)
{
    // A group download collects its images in onTextDone; a single download has only its one
    // image, paired with its frame number.
    if (!group && m_download)
        m_sentImages = {{m_number, m_download->image()}};
    m_verifier = std::make_unique<SlotVerifier>(m_printer);
    m_verifier->start(m_sentImages);
    // std::max keeps the maximum at least 1, because a range of 0 to 0 turns a QProgressBar into a
    // busy indicator.
    m_progress->setRange(0, std::max(1, m_verifier->maximum()));
    m_progress->setValue(0);
    m_verifyTimer->start(m_tickMs);
}

void PrinterFrame::tickVerify()
{
    if (!m_verifier)
        return;
    const int r = m_verifier->tick();
    m_progress->setValue(m_verifier->progress());
    // During a group download the position label follows the slot being read back.
    if (m_running == Transfer::DownloadGroup)
        showGroupPosition(m_verifier->slot());
    if (r == kVerifyContinue) {
        scheduleNextStep(m_verifyTimer, m_verifier->advancedOnLastTick());
        return;
    }
    QString text;
    // A mismatch names the slot and its differences, joined with commas. Any other result except
    // done means the slot could not be read.
    if (r == kVerifyMismatch)
        text = printerMessage("DownloadPruefungAbweichung").arg(m_verifier->slot()).arg(m_verifier->differences().join(QStringLiteral(", ")));
    else if (r != kVerifyDone)
        text = printerMessage("DownloadPruefungNichtGelesen").arg(m_verifier->slot());
    m_verifier.reset();
    finishVerify(r, text);
}

void PrinterFrame::finishVerify(int result, const QString &text)
{
    const Transfer which = m_running;
    end();
    // A verified download is reported as kDownloadDone; a failed check passes on the verifier's
    // own result.
    if (result == kVerifyDone) {
        m_lastVerified = true;
        showMessage(this, MsgIcon::Information, printerMessage("DownloadErfolgreichGeprueft"));
        closeFrame();
        emit transferFinished(which, kDownloadDone);
        return;
    }
    m_lastVerifyMessage = text;
    showMessage(this, MsgIcon::Error, text);
    closeFrame();
    emit transferFinished(which, result);
}

void PrinterFrame::finishUpload(int result, bool group)
{
    if ((result == kUploadFailed || result == kUploadGaveUp) && startRecovery(result, group, false))
        return;
    m_recovered = false;
    const Transfer which = m_running;
    end();
    // A read with a date warning counts as a success, and the warning follows the success message.
    if (result == kUploadDone || result == kUploadDateWarning) {
        showMessage(this, MsgIcon::Information, printerMessage("UploadErfolgreich"));
        if (result == kUploadDateWarning)
            showMessage(this, MsgIcon::Warning, printerMessage("UploadDatumZeitUnterschied"));
        // A group fetch shows its results in the modal group window, after beforeGroupWindow has
        // prepared it when it is set. The frame closes only after that window is closed.
        if (group) {
            emit transferFinished(which, result);
            if (m_groupWindow) {
                if (beforeGroupWindow)
                    beforeGroupWindow(m_groupWindow);
                m_groupWindow->exec();
            }
            closeFrame();
            return;
        }
        // The print text read stays shown; only upload and OK remain.
        m_btnDownload->setEnabled(false);
        m_btnDownloadGroup->setEnabled(false);
        m_btnUploadGroup->setEnabled(false);
        // Unlike every other outcome, this one leaves the frame open until OK is clicked.
        emit transferFinished(which, result);
        return;
    }
    if (showMessage(this, MsgIcon::Error, failureMessage("UploadNichtErfolgreich"), MsgButtons::RetryCancel) == MsgAnswer::Retry) {
        // As with downloads, the retry carries the state the failed attempt found.
        m_retryFoundState = group ? m_groupUpload->keptState() : m_upload->keptState();
        emit transferFinished(which, result);
        begin(which);
        if (group)
            startUploadGroup();
        else
            startUpload();
        return;
    }
    closeFrame();
    emit transferFinished(which, result);
}

// Example: if the longest label of column 0 measures 90 pixels and its longest unit 30, the widths
// become 92 and 32. Column 1 then starts at 12 + 92 + 4 + 50 + 4 + 32 + 12 = 206.
void PrinterFrame::layOutParameterRows()
{
    // Each column is as wide as its longest label and unit, so that no
    // language cuts a label; the second column follows the first.
    constexpr int kGap = 4;
    int x = 12;
    for (int column = 0; column < 2; ++column) {
        const size_t first = column == 0 ? 0 : 3;
        const size_t last = column == 0 ? 3 : kFields.size();
        // The minimum widths of 60 and 20 keep short or empty texts from shrinking a column.
        int labelWidth = 60;
        int unitWidth = 20;
        for (size_t i = first; i < last; ++i) {
            const QString name = QLatin1String(kFields[i]);
            auto *label = m_paramGroup->findChild<QLabel *>(QStringLiteral("Label_") + name);
            auto *unit = m_paramGroup->findChild<QLabel *>(QStringLiteral("Label_") + name + QStringLiteral("Einheit"));
            labelWidth = std::max(labelWidth, label->fontMetrics().horizontalAdvance(label->text()) + 2);
            unitWidth = std::max(unitWidth, unit->fontMetrics().horizontalAdvance(unit->text()) + 2);
        }
        for (size_t i = first; i < last; ++i) {
            const QString name = QLatin1String(kFields[i]);
            const int y = 26 + static_cast<int>(i - first) * 30;
            m_paramGroup->findChild<QLabel *>(QStringLiteral("Label_") + name)->setGeometry(x, y, labelWidth, 21);
            m_edits[i]->setGeometry(x + labelWidth + kGap, y, 50, 21);
            m_paramGroup->findChild<QLabel *>(QStringLiteral("Label_") + name + QStringLiteral("Einheit"))
                ->setGeometry(x + labelWidth + kGap + 50 + kGap, y, unitWidth, 21);
        }
        // Each column is followed by a 12-pixel margin before the next one begins.
        x += labelWidth + kGap + 50 + kGap + unitWidth + 12;
    }
}

} // namespace tamrix
