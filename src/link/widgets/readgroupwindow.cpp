/*
 * Builds the modal group window: a sunken top panel with the title and three view buttons, eight
 * print frames stacked below it, and a raised bottom panel with the OK button. The parameter and
 * date buttons are kept mutually exclusive and set one view mode on all eight frames together.
 * Every way of closing the window, by button or by Return, Enter or Escape, goes through accept().
 */
#include "link/widgets/readgroupwindow.h"

#include "lang/textbinding.h"
#include "lang/languagekeys.h"
#include "lang/textregistry.h"
#include "link/widgets/imageview.h"
#include "widgets/appservices.h"
#include "widgets/printframe.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace tamrix {

namespace {
const QString kReadGroupWindowKey = QStringLiteral("Form_DruckerUploadGruppe->");
// Texts the window shares with the main window.
const QString kReadGroupMainKey = QStringLiteral("Form_Main->");
constexpr int kFrameLeft = 10;
constexpr int kFrameTop = 40;
constexpr int kFrameStep = 62;
constexpr int kBottomHeight = 42;
} // namespace

ReadGroupWindow::ReadGroupWindow(QWidget *parent)
    : BaseDialog(parent)
{
    setObjectName(QStringLiteral("Form_DruckerUploadGruppe"));
    setModal(true);
    // The height fits eight frames and the bottom panel: 40 + 8 x 62 + 4 + 42 = 582 pixels, so the
    // bottom panel starts at 540.
    setFixedSize(kFrameLeft * 2 + PrintFrame::kWidth, kFrameTop + 8 * kFrameStep + 4 + kBottomHeight);
    bindText(this, "windowTitle", lang::applicationTitleKey());

    auto *top = new QFrame(this);
    top->setObjectName(QStringLiteral("Panel_Oben"));
    top->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    top->setGeometry(4, 4, width() - 8, 27);
    m_title = new QLabel(top);
    m_title->setObjectName(QStringLiteral("Label_Oben"));
    // The title leaves 34 pixels on the left and 80 on the right, where the view buttons sit.
    m_title->setGeometry(34, 1, width() - 8 - 34 - 80, 25);
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(QFont(QStringLiteral("Verdana"), 14));
    // The texts shared with the main window come from its keys, so that a
    // language file relabels both.
    bindText(m_title, "text", kReadGroupMainKey + QStringLiteral("SpeedButton_Drucker->Caption"));

    // The three 21-pixel buttons sit 23 apart from here, so the last ends 8 pixels before the
    // panel's right edge.
    const int buttonsLeft = top->width() - 75;
    m_showParam = makeViewButton(top, "SpeedButton_ShowParameterX", ViewGlyph::Parameters,
                                 kReadGroupMainKey + QStringLiteral("SpeedButton_ShowParameterX->Hint"));
    m_showDate = makeViewButton(top, "SpeedButton_ShowDatum", ViewGlyph::Date,
                                kReadGroupMainKey + QStringLiteral("SpeedButton_ShowDatum->Hint"));
    m_showPreview = makeViewButton(top, "SpeedButton_ShowVorschau", ViewGlyph::Preview,
                                   kReadGroupMainKey + QStringLiteral("SpeedButton_ShowVorschau->Hint"));
    m_showParam->move(buttonsLeft, 3);
    m_showDate->move(buttonsLeft + 23, 3);
    m_showPreview->move(buttonsLeft + 46, 3);
    m_showPreview->setEnabled(false);
    connect(m_showParam, &QToolButton::clicked, this, [this] { toggleParameterView(); });
    connect(m_showDate, &QToolButton::clicked, this, [this] { toggleDateView(); });

    // Frame n is stored at index n - 1; frame 8 lands at y = 40 + 7 x 62 = 474.
    for (int n = 1; n <= 8; ++n) {
        auto *f = new PrintFrame(n, this);
        f->setObjectName(QStringLiteral("PrintFrame%1").arg(n));
        f->move(kFrameLeft, kFrameTop + (n - 1) * kFrameStep);
        m_frames[static_cast<size_t>(n - 1)] = f;
    }

    auto *bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("Panel_Unten"));
    bottom->setFrameStyle(QFrame::Panel | QFrame::Raised);
    bottom->setGeometry(0, height() - kBottomHeight, width(), kBottomHeight);
    setBottomPanel(bottom);
    // Besides Return and Escape, a button closes the window: an operator
    // at the machine sees how to go on.
    m_ok = new QPushButton(bottom);
    m_ok->setObjectName(QStringLiteral("BitBtn_OK"));
    m_ok->setGeometry(width() - 100, 8, 88, 26);
    bindFixedText(m_ok, "text", kReadGroupWindowKey + QStringLiteral("BitBtn_OK->Caption"), QStringLiteral("OK"));
    connect(m_ok, &QPushButton::clicked, this, &ReadGroupWindow::accept);
}

// Outside 1 ... 8 the answer is nullptr; inside, the pointer is always set, since the constructor
// fills all eight entries.
PrintFrame *ReadGroupWindow::printFrame(int number) const
{
    if (number < 1 || number > 8)
        return nullptr;
    return m_frames[static_cast<size_t>(number - 1)];
}

void ReadGroupWindow::clearAll()
{
    for (PrintFrame *f : m_frames)
        f->clear();
}

void ReadGroupWindow::setViewForAll(int mode)
{
    for (PrintFrame *f : m_frames)
        f->setViewMode(mode);
}

// Mode 1 is the parameter overlay, 2 the date overlay and 0 neither. With the date button checked,
// a click on the parameter button unchecks the date button and sets mode 1; a second click
// unchecks it and sets mode 0.
void ReadGroupWindow::toggleParameterView()
{
    if (m_showParam->isChecked())
        m_showDate->setChecked(false);
    setViewForAll(m_showParam->isChecked() ? 1 : 0);
}

void ReadGroupWindow::toggleDateView()
{
    if (m_showDate->isChecked())
        m_showParam->setChecked(false);
    setViewForAll(m_showDate->isChecked() ? 2 : 0);
}

void ReadGroupWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Escape also accepts instead of reaching the base handler, so every key closes the window
    // with the same result.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        accept();
        return;
    }
    BaseDialog::keyPressEvent(event);
}

} // namespace tamrix
