/*
 * Builds a busy message dialog: a text panel, two hidden labels and two hidden button bars,
 * stacked in a fixed-size layout. It runs either modally or as a notice left on screen.
 * showMessage resets the panel and bars, beeps only when the window was not already showing, and
 * disables one other window. Every way out (a button, Enter or Escape, closing, done) goes through
 * ended(), which enables that window again and clears the showing flag. The preview window and the
 * beeper are file-scope statics shared by every instance.
 */
#include "app/widgets/busymessagewindow.h"

#include "model/colors.h"
#include "widgets/appservices.h"
#include "lang/languagechoice.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamrix {
namespace {

constexpr int kPanelWidth = 593;
constexpr int kTextHeight = 120;
constexpr int kBarHeight = 44;

// A QPointer, so a preview that has since been destroyed reads as null and the main window is
// disabled instead.
QPointer<QWidget> g_preview;
// While empty, showMessage falls back to beep().
std::function<void(BeepKind)> g_beeper;

QPushButton *barButton(QWidget *bar, const char *name)
{
    auto *b = new QPushButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setFixedSize(96, 28);
    return b;
}

} // namespace

BusyMessageWindow::BusyMessageWindow(QWidget *parent)
    : BaseDialog(parent)
{
    setObjectName(QStringLiteral("FormMessage"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("Panel_Message"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setFixedSize(kPanelWidth, kTextHeight);
    m_text->setAutoFillBackground(true);
    QFont f = m_text->font();
    f.setPointSize(11);
    f.setBold(true);
    m_text->setFont(f);
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label_1"));
    m_label2 = new QLabel(this);
    m_label2->setObjectName(QStringLiteral("Label_2"));

    m_okBar = new QFrame(this);
    m_okBar->setObjectName(QStringLiteral("Panel_InformationOK"));
    m_okBar->setFixedSize(kPanelWidth, kBarHeight);
    auto *okLayout = new QHBoxLayout(m_okBar);
    okLayout->addStretch();
    m_ok = barButton(m_okBar, "SpeedButtonInformationOK");
    okLayout->addWidget(m_ok);
    okLayout->addStretch();

    m_yesNoBar = new QFrame(this);
    m_yesNoBar->setObjectName(QStringLiteral("Panel_JaNein"));
    m_yesNoBar->setFixedSize(kPanelWidth, kBarHeight);
    auto *ynLayout = new QHBoxLayout(m_yesNoBar);
    ynLayout->addStretch();
    m_yes = barButton(m_yesNoBar, "SpeedButtonJa");
    m_no = barButton(m_yesNoBar, "SpeedButtonNein");
    ynLayout->addWidget(m_yes);
    ynLayout->addWidget(m_no);
    ynLayout->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_text);
    layout->addWidget(m_label1);
    layout->addWidget(m_label2);
    layout->addWidget(m_okBar);
    layout->addWidget(m_yesNoBar);
    setBottomPanel(m_okBar);
    fillBackground(m_yesNoBar, AppServices::panelColour());

    connect(m_ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_yes, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_no, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

void BusyMessageWindow::setPreviewWindow(QWidget *preview)
{
    g_preview = preview;
}

void BusyMessageWindow::setBeeper(std::function<void(BeepKind)> beeper)
{
    g_beeper = std::move(beeper);
}

int BusyMessageWindow::showMessage(const QString &caption, const QString &text, bool modal, const QColor &colour)
{
    // Closing runs closeEvent and so ended(). The disabled window is enabled again and m_showing
    // is cleared, which means the new modal message beeps again.
    if (m_showing && modal)
        close();
    const UiLanguage language = currentUiLanguage();
    m_ok->setText(QStringLiteral("OK"));
    m_yes->setText(pickText(language, QStringLiteral("Ja"), QStringLiteral("Yes"), QStringLiteral("Oui")));
    m_no->setText(pickText(language, QStringLiteral("Nein"), QStringLiteral("No"), QStringLiteral("Non")));

    // Silver is drawn as the application palette's button colour; every other colour is drawn as
    // given.
    const QColor shown = colour == colors::silver ? QApplication::palette().color(QPalette::Button) : colour;
    // The caption is trimmed and given one leading space, so "  Drucken " becomes " Drucken".
    setWindowTitle(QLatin1Char(' ') + caption.trimmed());
    fillBackground(m_text, shown);
    m_text->setText(text);
    setCursor(Qt::WaitCursor);
    m_label1->clear();
    m_label2->clear();
    m_label1->hide();
    m_label2->hide();
    m_okBar->hide();
    m_yesNoBar->hide();
    // Both bars are hidden first, and with the SetFixedSize constraint adjustSize shrinks the
    // window to the text panel and labels.
    adjustSize();

    // Repeated non-modal calls only update the text and stay silent. Red selects the error beep;
    // any other colour selects the warning beep.
    if (!m_showing) {
        const BeepKind kind = colour == colors::red ? BeepKind::Error : BeepKind::Warning;
        if (g_beeper)
            g_beeper(kind);
        else
            beep(kind);
    }
    m_showing = true;
    // The preview is disabled only while it is visible; otherwise the main window is. The dialog
    // itself is never the one disabled.
    QWidget *toDisable = g_preview && g_preview->isVisible() ? g_preview.data() : AppServices::mainWindow();
    if (toDisable && toDisable != this) {
        // Remembered so that ended() enables exactly this window again, even if the preview has
        // since been hidden.
        m_disabled = toDisable;
        toDisable->setEnabled(false);
        setEnabled(true);
    }
    // A modal call answers the result passed to done(). A non-modal call repaints at once, so the
    // text is drawn without waiting for the event loop.
    if (modal)
        return exec();
    show();
    repaint();
    return -1;
}

// Showing a bar drops the wait cursor. adjustSize grows the fixed-size window by the bar's 44
// pixels.
void BusyMessageWindow::showOkBar()
{
    unsetCursor();
    m_okBar->show();
    adjustSize();
}

void BusyMessageWindow::showYesNoBar()
{
    unsetCursor();
    m_yesNoBar->show();
    adjustSize();
}

void BusyMessageWindow::keyPressEvent(QKeyEvent *event)
{
    // The keypad flag is masked out so the keypad Enter counts as a plain Enter. Any other
    // modifier, such as Shift, passes the key on to BaseDialog.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if ((enter || event->key() == Qt::Key_Escape) && mods == Qt::NoModifier) {
        // If both bars are visible, OK wins. With the OK bar, Enter and Escape both click OK. With
        // the Yes/No bar, Enter answers yes and Escape answers no.
        if (m_okBar->isVisible())
            m_ok->click();
        else if (m_yesNoBar->isVisible())
            (enter ? m_yes : m_no)->click();
        return; // without a bar the keys do nothing: the window closes with its work
    }
    BaseDialog::keyPressEvent(event);
}

void BusyMessageWindow::closeEvent(QCloseEvent *event)
{
    // A window that is closed without done() still enables the disabled window again.
    ended();
    BaseDialog::closeEvent(event);
}

void BusyMessageWindow::done(int result)
{
    // ended() may run twice on one exit, through done and then close. That is harmless because it
    // clears m_disabled and the flag.
    ended();
    BaseDialog::done(result);
}

void BusyMessageWindow::ended()
{
    if (m_disabled)
        m_disabled->setEnabled(true);
    m_disabled = nullptr;
    m_showing = false;
}

} // namespace tamrix
