/*
 * Builds the modal info dialog: a read-only monospaced memo above a bottom panel of four buttons.
 * refreshTexts fills the memo and the captions from the language in force, at construction and
 * again on every show. The e-mail, internet and shop buttons run their Actions callback when one
 * is set and then accept; cancel rejects. keyPressEvent holds back plain Return/Enter and Escape
 * with modifiers, so the dialog closes only through its buttons or plain Escape.
 */
#include "app/widgets/infowindow.h"

#include "app/helplinks.h"
#include "lang/languagechoice.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tamrix {
namespace {

// With setFixedSize these client dimensions cannot be changed by the user.
constexpr int kClientWidth = 458;
constexpr int kClientHeight = 439;

// Builds the contact block. The heading is chosen by pickText for the language, followed by fixed
// contact lines and only the host part of the German site address.
QString contactLines(UiLanguage language)
{
    const QString heading = pickText(language, QStringLiteral("Kontakt:"), QStringLiteral("Contact:"),
                                     QStringLiteral("Contact :"));
    return heading + QStringLiteral("\nVerlano AG\nService Tamrix\n")
           + QStringLiteral("E-Mail:   service@verlano.example\nInternet: ")
           + help::makerAddresses().siteGerman.host();
}

} // namespace

InfoWindow::InfoWindow(Actions actions, QWidget *parent)
    : BaseDialog(parent)
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("FormInfo"));
    setWindowTitle(QStringLiteral("Info"));
    // CustomizeWindowHint with only the title hint shows a title bar without the usual close and
    // system buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    setFixedSize(kClientWidth, kClientHeight);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo_Info"));
    m_memo->setReadOnly(true);
    // The Monospace style hint lets a fixed-width substitute stand in where Courier New is
    // missing, so the padded "ID:" line stays aligned with "Version: ".
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::Monospace);
    courier.setPointSize(10);
    m_memo->setFont(courier);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel_Unten"));
    bottom->setFixedHeight(48);
    auto *buttons = new QHBoxLayout(bottom);
    // Each button is parented to the bottom panel and added to the row in call order. autoDefault
    // is off so that no button becomes the default one on Return.
    auto make = [bottom, buttons](const char *name) {
        auto *b = new QPushButton(bottom);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(96);
        buttons->addWidget(b);
        return b;
    };
    m_email = make("SpeedButtonEmail");
    m_internet = make("SpeedButtonInternet");
    m_shop = make("SpeedButtonShop");
    // The stretch pushes the cancel button to the right end of the row.
    buttons->addStretch();
    m_cancel = make("SpeedButtonAbbrechen");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *memoBox = new QVBoxLayout;
    memoBox->setContentsMargins(8, 8, 8, 8);
    memoBox->addWidget(m_memo);
    // Stretch factor 1 gives the memo all the height above the 48-pixel bottom panel.
    layout->addLayout(memoBox, 1);
    layout->addWidget(bottom);
    setBottomPanel(bottom);

    // The callback runs first and the window then closes at once. An asynchronous action, such as
    // the internet check behind the internet button, finishes after the window is gone.
    connect(m_email, &QPushButton::clicked, this, [this] {
        if (m_actions.email)
            m_actions.email();
        accept();
    });
    connect(m_shop, &QPushButton::clicked, this, [this] {
        if (m_actions.shop)
            m_actions.shop();
        accept();
    });
    connect(m_internet, &QPushButton::clicked, this, [this] {
        if (m_actions.internet)
            m_actions.internet();
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Filled here as well, so memoText and the captions are available before the window is first
    // shown.
    refreshTexts();
}

void InfoWindow::refreshTexts()
{
    const UiLanguage language = currentUiLanguage();
    m_email->setText(pickText(language, QStringLiteral("E-Mail"), QStringLiteral("E-mail"), QStringLiteral("E-mail")));
    m_internet->setText(QStringLiteral("Internet"));
    m_shop->setText(QStringLiteral("Shop"));
    m_cancel->setText(pickText(language, QStringLiteral("Abbrechen"), QStringLiteral("Cancel"), QStringLiteral("Annuler")));
    QStringList lines;
    // Version and release come from compile-time constants. The padded "ID:" label lines up with
    // the others in the monospace font. The empty entry becomes a blank line before the contact
    // block.
    lines << QStringLiteral("Version: ") + QLatin1String(kProgramVersion)
          << QStringLiteral("Release: ") + QLatin1String(kProgramRelease)
          << QStringLiteral("ID:      ") + help::identifierText(help::machineIdentifier()) << QString()
          << contactLines(language);
    m_memo->setPlainText(lines.join(QLatin1Char('\n')));
}

QString InfoWindow::memoText() const
{
    return m_memo->toPlainText();
}

QPushButton *InfoWindow::button(const QString &objectName) const
{
    // findChild searches all descendants by object name, for example "SpeedButtonEmail", and
    // returns null for an unknown name.
    return findChild<QPushButton *>(objectName);
}

void InfoWindow::showEvent(QShowEvent *event)
{
    // One instance is reused by HelpMenu, so the texts are rebuilt on each show to pick up a
    // language change made since.
    refreshTexts();
    setBottomPanel(bottomPanel()); // the main window's panel colour as it is now
    BaseDialog::showEvent(event);
}

void InfoWindow::keyPressEvent(QKeyEvent *event)
{
    // The keypad modifier is masked, so keypad Enter counts as unmodified.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Plain Return/Enter is dropped before BaseDialog sees it, so it cannot press a button or
    // close the window.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && mods == Qt::NoModifier)
        return;
    // Only plain Escape goes on to BaseDialog; Escape with a modifier is dropped.
    if (event->key() == Qt::Key_Escape && mods != Qt::NoModifier)
        return;
    BaseDialog::keyPressEvent(event);
}

} // namespace tamrix
