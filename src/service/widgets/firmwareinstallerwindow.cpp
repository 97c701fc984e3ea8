/*
 * Runs a modal window that picks a firmware entry from the catalogue, finds its package file and
 * drives service::FirmwareInstaller to install it. showEvent restores the remembered entry and
 * refreshes the description and the package line; selection changes and the folder chooser refresh
 * them again. start asks the confirmation question, then runInstallation polls the installer step
 * by step, repainting between steps, until it stops running. m_installing is set for the whole of
 * start and makes reject, closeEvent and chooseFolder ignore requests. setLocked disables the
 * controls, so the keys do nothing either, and holdLink keeps the link for the installation.
 */
#include "service/widgets/firmwareinstallerwindow.h"

#include "model/colors.h"
#include "widgets/messages.h"
#include "service/firmwarecatalogue.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace tamrix {

namespace {

// Waits `ms` while the window keeps repainting (input to other windows is
// blocked by the modal window).
void pauseWithEvents(int ms)
{
    // Serves as the installer's pause. Each round processes pending non-input events for at most 5
    // ms, then sleeps the smaller of 5 ms and the time left. For ms = 12 that is about three
    // rounds. For ms of zero or less, one round of event processing runs and there is no sleep.
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        if (timer.elapsed() < ms)
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(5, ms - timer.elapsed())));
    } while (timer.elapsed() < ms);
}

void paintBase(QWidget *w, const QColor &colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, colour);
    w->setPalette(pal);
}

} // namespace

FirmwareInstallerWindow::FirmwareInstallerWindow(link::PrinterCommands &commands, QWidget *parent)
    : BaseDialog(parent)
    , m_installer(commands, pauseWithEvents)
{
    setObjectName(QStringLiteral("TForm_FirmwareLoader10"));
    setWindowTitle(QStringLiteral("Firmware Installer"));
    setModal(true);
    resize(600, 600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(10, 10, 10, 6);
    m_selectionLabel = new QLabel(this);
    m_selectionLabel->setObjectName(QStringLiteral("Label_Auswahl"));
    m_selection = new QComboBox(this);
    m_selection->setObjectName(QStringLiteral("ComboBox_Auswahl"));
    for (const service::FirmwareEntry &e : service::firmwareCatalogue())
        m_selection->addItem(e.caption);
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QStringLiteral("Label_Paketordner"));
    m_folder = new QLineEdit(this);
    m_folder->setObjectName(QStringLiteral("Edit_Paketordner"));
    m_folder->setReadOnly(true);
    // Click focus keeps the read-only path out of the Tab order; its text changes only through
    // setChosenFolder.
    m_folder->setFocusPolicy(Qt::ClickFocus);
    m_folderButton = new QPushButton(this);
    m_folderButton->setObjectName(QStringLiteral("Button_Paketordner"));
    m_package = new QLabel(this);
    m_package->setObjectName(QStringLiteral("Label_Paket"));
    m_package->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_infoLabel = new QLabel(this);
    m_infoLabel->setObjectName(QStringLiteral("Label_Info"));
    m_info = new QPlainTextEdit(this);
    m_info->setObjectName(QStringLiteral("Memo_Info"));
    m_info->setReadOnly(true);
    m_info->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    courier.setPointSize(9);
    m_info->setFont(courier);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label_Status"));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar_Status"));
    // The bar spans the installer's whole progress range, the unit in which progress() values are
    // set during runInstallation.
    m_progress->setRange(0, service::kInstallProgressTotal);
    m_progress->setTextVisible(false);
    m_progress->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: rgb(0, 128, 0); }"));
    body->addWidget(m_selectionLabel);
    body->addWidget(m_selection);
    body->addSpacing(6);
    body->addWidget(m_folderLabel);
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_folderButton);
    body->addLayout(folderRow);
    body->addWidget(m_package);
    body->addSpacing(6);
    body->addWidget(m_infoLabel);
    body->addWidget(m_info, 1);
    body->addSpacing(6);
    body->addWidget(m_status);
    body->addWidget(m_progress);
    layout->addLayout(body, 1);

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("Panel_Unten"));
    auto *buttons = new QHBoxLayout(m_bottom);
    buttons->setContentsMargins(10, 6, 10, 6);
    m_start = new QPushButton(m_bottom);
    m_start->setObjectName(QStringLiteral("BitBtn_OK"));
    m_cancel = new QPushButton(m_bottom);
    m_cancel->setObjectName(QStringLiteral("BitBtn_Abbrechen"));
    buttons->addStretch();
    buttons->addWidget(m_start);
    buttons->addWidget(m_cancel);
    layout->addWidget(m_bottom);
    setBottomPanel(m_bottom);

    // Each selection change refreshes the description and the package line for the new entry.
    connect(m_selection, &QComboBox::currentIndexChanged, this, [this] {
        showDescription();
        showPackage();
    });
    connect(m_folderButton, &QPushButton::clicked, this, &FirmwareInstallerWindow::chooseFolder);
    // Opens a non-native, directory-only dialog. It returns an empty string on cancel, which
    // chooseFolder treats as no change.
    askFolder = [this](const QString &start) {
        return QFileDialog::getExistingDirectory(
            this,
            german() ? QStringLiteral("Ordner der Firmware-Pakete (.BPP)")
                     : QStringLiteral("Folder of the firmware packages (.BPP)"),
            start, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    };
    connect(m_start, &QPushButton::clicked, this, &FirmwareInstallerWindow::start);
    connect(m_cancel, &QPushButton::clicked, this, &FirmwareInstallerWindow::reject);
    applyTexts();
}

bool FirmwareInstallerWindow::german() const
{
    // Without languageName set, an empty name goes to installerSpeaksGerman.
    return service::installerSpeaksGerman(languageName ? languageName() : QString());
}

void FirmwareInstallerWindow::applyTexts()
{
    const bool de = german();
    setWindowTitle(QStringLiteral("Firmware Installer"));
    m_selectionLabel->setText(de ? QStringLiteral("Firmware Auswahl:") : QStringLiteral("Firmware selection:"));
    m_infoLabel->setText(de ? QString::fromUtf8("Informationen über die ausgewählte Firmware:")
                            : QStringLiteral("Information about the selected firmware:"));
    // The status line is taken from the installer's current state, in the chosen language.
    m_status->setText(m_installer.statusText(de));
    m_folderLabel->setText(de ? QStringLiteral("Ordner der Firmware-Pakete (.BPP), ausser dem Programmordner:")
                              : QStringLiteral("Folder of the firmware packages (.BPP), besides the program folder:"));
    m_folder->setPlaceholderText(de ? QStringLiteral("(kein Ordner gewählt)") : QStringLiteral("(no folder chosen)"));
    m_folderButton->setText(de ? QStringLiteral("Ordner...") : QStringLiteral("Folder..."));
    m_start->setText(de ? QStringLiteral("Starten") : QStringLiteral("Start"));
    m_cancel->setText(de ? QStringLiteral("Abbrechen") : QStringLiteral("Cancel"));
}

void FirmwareInstallerWindow::showDescription()
{
    // The memo is cleared first, so with no selection (index -1) it stays empty.
    m_info->clear();
    const int index = m_selection->currentIndex();
    if (index < 0)
        return;
    const auto &entry = service::firmwareCatalogue().at(static_cast<std::size_t>(index));
    m_info->setPlainText(service::firmwareDescription(entry, german()).join(QLatin1Char('\n')));
}

void FirmwareInstallerWindow::setChosenFolder(const QString &folder)
{
    m_chosenFolder = folder;
    // The field shows native separators, while m_chosenFolder keeps the path as given.
    m_folder->setText(QDir::toNativeSeparators(folder));
    showPackage();
}

QString FirmwareInstallerWindow::findPackage(const QString &fileName) const
{
    // The chosen folder is tried before the program folder, and an empty folder entry is skipped.
    // Only an existing regular file counts, so a directory with the package's name is passed over.
    // With no chosen folder and the file in the program folder, the path in the program folder is
    // returned.
    for (const QString &folder : {m_chosenFolder, programFolder}) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(fileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

void FirmwareInstallerWindow::chooseFolder()
{
    // Ignored during an installation or when no asker is set.
    if (m_installing || !askFolder)
        return;
    // The dialog starts in the home folder until a folder has been chosen.
    const QString folder = askFolder(m_chosenFolder.isEmpty() ? QDir::homePath() : m_chosenFolder);
    // Cancelling keeps the previous folder and does not call onFolderChosen.
    if (folder.isEmpty())
        return;
    setChosenFolder(folder);
    if (onFolderChosen)
        onFolderChosen(folder);
}

void FirmwareInstallerWindow::showPackage()
{
    const int index = m_selection->currentIndex();
    if (index < 0) {
        m_package->clear();
        return;
    }
    const QString name = service::firmwareCatalogue().at(static_cast<std::size_t>(index)).package;
    const QString path = findPackage(name);
    const bool de = german();
    // A missing package is reported by its file name and painted red. A found one shows its full
    // path in the normal window text colour.
    if (path.isEmpty())
        m_package->setText((de ? QString::fromUtf8("Paket %1: nicht gefunden") : QStringLiteral("Package %1: not found"))
                               .arg(name));
    else
        m_package->setText((de ? QStringLiteral("Paket: %1") : QStringLiteral("Package: %1")).arg(QDir::toNativeSeparators(path)));
    QPalette pal = m_package->palette();
    pal.setColor(QPalette::WindowText, path.isEmpty() ? QColor(colors::red) : palette().color(QPalette::WindowText));
    m_package->setPalette(pal);
}

QString FirmwareInstallerWindow::failureText(bool de) const
{
    const QString text = m_installer.failureMessage(de);
    // Only a missing package gets the list of searched folders; for any other problem the
    // installer's message is returned unchanged.
    if (m_installer.packageProblem() != service::PackageProblem::Missing)
        return text;
    // Where it was looked for, and how to point at the packages, after the
    // file and its reason.
    QStringList where;
    // The chosen folder is listed only when one is set; the program folder is always listed and
    // marked as such.
    if (!m_chosenFolder.isEmpty())
        where << QStringLiteral("- ") + QDir::toNativeSeparators(QDir::cleanPath(m_chosenFolder));
    where << QStringLiteral("- ") + QDir::toNativeSeparators(QDir::cleanPath(programFolder))
                 + (de ? QStringLiteral(" (Programmordner)") : QStringLiteral(" (program folder)"));
    const QString looked =
        (de ? QString::fromUtf8("Gesucht in:\n%1\n\nWählen Sie mit „Ordner...“ den Ordner, in dem die Pakete liegen.")
            : QStringLiteral("Looked for in:\n%1\n\nChoose the folder that holds the packages with \"Folder...\"."))
            .arg(where.join(QLatin1Char('\n')));
    QStringList paragraphs = text.split(QStringLiteral("\n\n"));
    // The searched-folder paragraph goes in before the last paragraph. A message of paragraphs A
    // and B becomes A, the list, B; a one-paragraph message gets the list in front of it. std::max
    // keeps the index from going below zero.
    paragraphs.insert(std::max<qsizetype>(0, paragraphs.size() - 1), looked);
    return paragraphs.join(QStringLiteral("\n\n"));
}

void FirmwareInstallerWindow::setStartAllowed(bool allowed)
{
    m_startAllowed = allowed;
    // During an installation only the flag is stored; setLocked(false) applies it when the
    // installation ends.
    if (!m_installing)
        m_start->setEnabled(allowed);
}

void FirmwareInstallerWindow::showEvent(QShowEvent *event)
{
    applyTexts();
    // setCurrentIndex emits no change signal when the index already equals the remembered one, so
    // description and package are refreshed explicitly below.
    m_selection->setCurrentIndex(m_remembered);
    showDescription();
    showPackage();
    // Each showing starts with an empty bar and the start button enabled as the access level
    // allows.
    m_progress->setValue(0);
    m_start->setEnabled(m_startAllowed);
    BaseDialog::showEvent(event);
}

void FirmwareInstallerWindow::setLocked(bool locked)
{
    // Start stays disabled after unlocking when starting is not allowed.
    m_start->setEnabled(!locked && m_startAllowed);
    m_cancel->setEnabled(!locked);
    m_bottom->setEnabled(!locked);
    m_selection->setEnabled(!locked);
    m_folderButton->setEnabled(!locked);
    // Yellow marks the selection and the description while locked; unlocking restores the window's
    // Base colour.
    paintBase(m_selection, locked ? colors::yellow : palette().color(QPalette::Base));
    paintBase(m_info, locked ? colors::yellow : palette().color(QPalette::Base));
}

// Returns the German text when the flag is true and the English text otherwise; both end with the
// question that is answered Yes or No.
QString FirmwareInstallerWindow::confirmationQuestion(bool de)
{
    if (de)
        return QString::fromUtf8(
            "Die Installation von Firmware darf nur von Verlano AG ausgebildeten Fachpersonen durchgeführt werden.\n"
            "\n"
            "Durch die Installation von Firmware besteht die Gefahr, dass die Steuerung zerstört wird und ersetzt werden muss.\n"
            "\n\n"
            "W I C H T I G\n"
            "\n"
            "- Gerät NICHT AUSSCHALTEN wenn die Installation aktiv ist.\n"
            "\n"
            "- Installation nur starten wenn eine Steuerung als ERSATZ vorhanden ist.\n"
            "\n"
            "- Die Installation kann mehrere Minuten dauern.\n"
            "\n\n"
            "Wollen Sie die Installation starten?\n"
            "\n");
    return QStringLiteral(
        "The installation of firmware may only be performed by professionals trained by Verlano AG.\n"
        "\n"
        "By installing the firmware there is a risk that the controller gets destroyed and must be replaced.\n"
        "\n\n"
        "I M P O R T A N T\n"
        "\n"
        "- Do NOT TURN OFF the device during the installation.\n"
        "\n"
        "- Only start the installation if a REPLACEMENT for the controller is available.\n"
        "\n"
        "- The installation may take several minutes.\n"
        "\n\n"
        "Do you want to start the installation?\n"
        "\n");
}

void FirmwareInstallerWindow::start()
{
    if (m_installing || !m_startAllowed)
        return;
    // The flag and the lock are set before the question is asked. Return, Escape, the buttons, the
    // folder chooser and closing therefore do nothing while the question or the installation is
    // open.
    m_installing = true;
    setLocked(true);
    const bool de = german();
    const bool yes = showMessage(this, MsgIcon::Warning, confirmationQuestion(de), MsgButtons::YesNoDefaultNo,
                                 windowTitle())
                     == MsgAnswer::Yes;
    bool succeeded = false;
    // Answering No leaves the window open and unlocked, with no installation run.
    if (yes) {
        runInstallation();
        succeeded = m_installer.succeeded();
    }
    m_installing = false;
    setLocked(false);
    // Only a successful installation closes the window, as accepted; after a failure it stays
    // open.
    if (succeeded)
        accept();
}

void FirmwareInstallerWindow::runInstallation()
{
    const bool de = german();
    const int index = m_selection->currentIndex();
    // The entry used is remembered, so the next showing selects it again.
    m_remembered = index;
    const auto &entry = service::firmwareCatalogue().at(static_cast<std::size_t>(index));
    // A package found in neither folder is named in the program folder:
    // the installer's message says it does not exist, and where it was looked for.
    auto located = [this](const QString &name) {
        const QString found = findPackage(name);
        return found.isEmpty() ? QDir(programFolder).filePath(name) : found;
    };
    // The link is held from before the installer starts until after its loop ends.
    if (holdLink)
        holdLink(true);
    m_installer.start(entry, located(entry.package), located(QLatin1String(service::kLoaderPackageName)));
    m_progress->setValue(0);
    bool messageShown = false;
    // Each round shows the current step and progress and lets the window repaint without taking
    // input. It then advances the installer one step. The loop ends once the installer reports
    // that it is no longer running.
    while (m_installer.running()) {
        m_status->setText(m_installer.statusText(de));
        m_progress->setValue(m_installer.progress());
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The outcome is told before the final step puts the printer back
        // into state 3.
        if (m_installer.step() == service::InstallStep::Final && !messageShown) {
            // messageShown makes the outcome message appear only once, even if the final step
            // lasts several rounds.
            messageShown = true;
            if (m_installer.succeeded())
                showMessage(this, MsgIcon::Information, service::FirmwareInstaller::successMessage(de),
                            MsgButtons::Ok, windowTitle());
            else
                showMessage(this, MsgIcon::Error, failureText(de), MsgButtons::Ok, windowTitle());
        }
        m_installer.advance();
    }
    // After the loop, the status line and the bar show the installer's last state.
    m_status->setText(m_installer.statusText(de));
    m_progress->setValue(m_installer.progress());
    if (holdLink)
        holdLink(false);
}

void FirmwareInstallerWindow::reject()
{
    // Cancel, Escape and any other reject are ignored during an installation.
    if (m_installing)
        return;
    BaseDialog::reject();
}

void FirmwareInstallerWindow::closeEvent(QCloseEvent *event)
{
    if (m_installing) {
        // Ignoring the close event keeps the window open while installing.
        event->ignore();
        return;
    }
    BaseDialog::closeEvent(event);
}

void FirmwareInstallerWindow::keyPressEvent(QKeyEvent *event)
{
    // Return and Enter act as Starten only when that button is enabled. They are consumed either
    // way, so they never reach the base dialog's key handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (m_start->isEnabled())
            start();
        return;
    }
    // Escape likewise acts only when Abbrechen is enabled, and is consumed either way.
    if (event->key() == Qt::Key_Escape) {
        if (m_cancel->isEnabled())
            reject();
        return;
    }
    BaseDialog::keyPressEvent(event);
}

} // namespace tamrix
