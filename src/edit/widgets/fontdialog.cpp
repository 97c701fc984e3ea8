/*
 * A modal dialog for picking a font face, bold and italic, with a live preview built from the
 * working font `m_working`. Typing a name, clicking or moving in the list, and wheel turns all
 * update `m_index` and the face, then call `renewFont`, which redraws the preview through
 * `printerFont`. The `m_syncing` flag keeps row changes made by the code itself from re-entering
 * `selectListedName`. Each show reloads the installed face names and reconciles the working font
 * in `prepareForShow`. The bottom panel doubles as a resize grip and a double-click toggle that
 * fills the screen's work area.
 */
#include "edit/widgets/fontdialog.h"
#include "widgets/widgetlook.h"

#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "model/colors.h"
#include "model/renderfont.h"
#include "widgets/appservices.h"
#include "widgets/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tamrix {

namespace {
// Prefix of every translation key of this dialog; member paths such as "BitBtn_OK->Caption" are
// appended to it.
const QString kFontDialogKey = QStringLiteral("Form_Font->");

// Uses the widget's screen, else the primary screen; with no screen at all it falls back to a
// fixed 1280 x 1024 rectangle.
QRect workArea(const QWidget *w)
{
    QScreen *screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
}
} // namespace

FontDialog::FontDialog(QWidget *parent)
    : BaseDialog(parent)
{
    setObjectName(QStringLiteral("Form_Font"));
    setModal(true);
    setSizeGripEnabled(false);

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("ComboBox_Name"));
    m_nameEdit->setFixedSize(300, 21);
    m_nameEdit->setContextMenuPolicy(Qt::NoContextMenu);
    setPaletteColour(m_nameEdit, QPalette::Base, colors::skyBlue);
    m_nameList = new QListWidget(this);
    m_nameList->setObjectName(QStringLiteral("ListBox_Name"));
    m_nameList->setFixedWidth(300);
    m_nameList->setMinimumHeight(120);
    m_nameList->setContextMenuPolicy(Qt::NoContextMenu);
    setPaletteColour(m_nameList, QPalette::Base, colors::skyBlue);

    m_bold = new QCheckBox(this);
    m_bold->setObjectName(QStringLiteral("CheckBox_Bolt"));
    QFont bf = m_bold->font();
    bf.setBold(true);
    m_bold->setFont(bf);
    m_italic = new QCheckBox(this);
    m_italic->setObjectName(QStringLiteral("CheckBox_Italic"));
    QFont itf = m_italic->font();
    itf.setItalic(true);
    m_italic->setFont(itf);

    m_previewLabel = new QLabel(this);
    m_previewLabel->setObjectName(QStringLiteral("Label_Vorschau"));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("Panel_Vorschau"));
    m_preview->setAutoFillBackground(true);
    setPaletteColour(m_preview, QPalette::Window, Qt::white);
    setPaletteColour(m_preview, QPalette::WindowText, Qt::black);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_preview->setMinimumHeight(60);
    m_preview->setFont(QFont(QStringLiteral("Verdana"), 26));
    m_preview->setText(QStringLiteral("ABCDEFG abcdefg 0123456789"));
    // The filter turns left clicks on the preview into sample cycling (see `eventFilter`).
    m_preview->installEventFilter(this);
    m_sampleNr = new QLabel(QStringLiteral("."), this);
    m_sampleNr->setObjectName(QStringLiteral("Label_VorschauNr"));
    m_sampleNr->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_bottom = new QWidget(this);
    m_bottom->setObjectName(QStringLiteral("Panel_Unten"));
    m_bottom->setFixedHeight(44);
    // The whole bottom panel acts as a size grip, so it shows the diagonal cursor; the two buttons
    // set the arrow cursor back for themselves.
    m_bottom->setCursor(Qt::SizeFDiagCursor);
    m_bottom->installEventFilter(this);
    m_ok = new QPushButton(m_bottom);
    m_ok->setObjectName(QStringLiteral("BitBtn_OK"));
    m_ok->setDefault(true);
    m_ok->setCursor(Qt::ArrowCursor);
    m_cancel = new QPushButton(m_bottom);
    m_cancel->setObjectName(QStringLiteral("BitBtn_Cancel"));
    m_cancel->setCursor(Qt::ArrowCursor);
    setBottomPanel(m_bottom);

    auto *styles = new QVBoxLayout;
    styles->addWidget(m_bold);
    styles->addWidget(m_italic);
    styles->addStretch();
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(m_nameEdit);
    names->addWidget(m_nameList, 1);
    auto *top = new QHBoxLayout;
    top->addLayout(names);
    top->addSpacing(16);
    top->addLayout(styles, 1);
    auto *buttons = new QHBoxLayout(m_bottom);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto *previewHead = new QHBoxLayout;
    previewHead->addWidget(m_previewLabel);
    previewHead->addStretch();
    previewHead->addWidget(m_sampleNr);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(10, 10, 10, 6);
    content->addLayout(top, 1);
    content->addLayout(previewHead);
    content->addWidget(m_preview, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addLayout(content, 1);
    outer->addWidget(m_bottom);

    // Index order matters: `members[0]` to `members[5]` are bound in this order to the title, the
    // check boxes, the preview label and the buttons.
    const QStringList members = {kFontDialogKey + QStringLiteral("Caption"), kFontDialogKey + QStringLiteral("CheckBox_Bolt->Caption"),
                                 kFontDialogKey + QStringLiteral("CheckBox_Italic->Caption"),
                                 kFontDialogKey + QStringLiteral("Label_Vorschau->Caption"),
                                 kFontDialogKey + QStringLiteral("BitBtn_OK->Caption"),
                                 kFontDialogKey + QStringLiteral("BitBtn_Cancel->Caption")};
    bindText(this, "windowTitle", members[0]);
    bindText(m_bold, "text", members[1]);
    bindText(m_italic, "text", members[2]);
    bindText(m_previewLabel, "text", members[3]);
    bindText(m_ok, "text", members[4]);
    bindText(m_cancel, "text", members[5]);

    connect(m_nameEdit, &QLineEdit::textEdited, this, &FontDialog::selectTypedName);
    connect(m_nameList, &QListWidget::itemClicked, this, &FontDialog::selectListedName);
    // `currentRowChanged` also fires on `clear`, `addItems` and `setCurrentRow` called from code;
    // `m_syncing` suppresses those so only user moves select a face.
    connect(m_nameList, &QListWidget::currentRowChanged, this, [this] {
        if (!m_syncing)
            selectListedName();
    });
    connect(m_bold, &QCheckBox::clicked, this, &FontDialog::applyBold);
    connect(m_italic, &QCheckBox::clicked, this, &FontDialog::applyItalic);
    connect(m_ok, &QPushButton::clicked, this, &FontDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &FontDialog::cancel);

    // Installs the filter on the children existing now, so it must run after every child widget
    // has been created.
    filterWheelOf(this);
    setMinimumSize(500, 300);
    resize(600, 400);
}

FontDialog &FontDialog::instance()
{
    // A `QPointer` becomes null if the dialog is deleted, so the next call builds a new one.
    // Without a main window as parent, the dialog is deleted when the application quits.
    static QPointer<FontDialog> dialog;
    if (!dialog) {
        dialog = new FontDialog(AppServices::mainWindow());
        if (!dialog->parent())
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, dialog.data(), &QObject::deleteLater);
    }
    return *dialog;
}

void FontDialog::filterWheelOf(QWidget *root)
{
    root->installEventFilter(this);
    for (QWidget *w : root->findChildren<QWidget *>())
        w->installEventFilter(this);
}

void FontDialog::setPreviewText(const QString &text)
{
    m_preview->setText(text);
}

QString FontDialog::previewText() const
{
    return m_preview->text();
}

void FontDialog::showEvent(QShowEvent *event)
{
    // Only the first show goes through `BaseDialog::showEvent` (centring); later shows call
    // `QDialog` directly and keep the position the user left.
    if (!m_shownBefore)
        BaseDialog::showEvent(event); // centres on the main window
    else
        QDialog::showEvent(event);
    m_shownBefore = true;
    // Renewed on every show so grip resizing, bounded by `maximumSize()`, stays within the current
    // screen's work area.
    setMaximumSize(workArea(this).size());
    prepareForShow();
}

void FontDialog::prepareForShow()
{
    setBottomPanel(m_bottom);
    m_names = edit::installedFaceNames();
    // Guards the list refill so clearing and adding rows does not pick a face.
    m_syncing = true;
    m_nameList->clear();
    m_nameList->addItems(m_names);
    m_syncing = false;
    // When the working face is not among the installed names, the index ends as -1; that case is
    // handled below.
    selectIndex(edit::faceIndex(m_names, m_working.face));
    // Italic is forced off before the check boxes are set, so the box and the font agree.
    if (!m_italicAllowed && m_working.italic) {
        m_working.italic = false;
        renewFont();
    }
    m_bold->setChecked(m_working.bold);
    m_italic->setChecked(m_working.italic);
    m_italic->setEnabled(m_italicAllowed);
    // For a missing face, the name edit still shows the stored name, and the error appears one
    // event later, after the dialog is on screen.
    if (m_index < 0) {
        m_nameEdit->setText(m_working.face);
        const QString text = edit::missingFaceMessage(windowTitle(), m_working.face);
        QTimer::singleShot(0, this, [this, text] { showMessage(this, MsgIcon::Error, text); });
    }
    // Sample cycling restarts from the current preview text, and the counter goes back to ".".
    m_cycle.reset(m_preview->text());
    m_sampleNr->setText(QStringLiteral("."));
    renewFont();
    m_nameEdit->setFocus();
}

void FontDialog::selectIndex(int index)
{
    // Out-of-range indices collapse to -1. For example, with 10 names, index 10 gives -1, and the
    // list shows no selection.
    m_index = (index >= 0 && index < m_names.size()) ? index : -1;
    m_syncing = true;
    m_nameList->setCurrentRow(m_index);
    if (m_index < 0)
        m_nameList->clearSelection();
    else
        m_nameEdit->setText(m_names.at(m_index));
    m_syncing = false;
}

void FontDialog::renewFont()
{
    m_preview->setFont(printerFont(m_working));
}

void FontDialog::selectTypedName()
{
    // The typed name selects its entry when it matches one exactly.
    const int index = m_names.indexOf(m_nameEdit->text());
    // Unlike `selectIndex`, this never rewrites the edit, so typing is not disturbed. Without an
    // exact match, the face keeps its previous value, but the selection clears.
    m_index = index;
    m_syncing = true;
    m_nameList->setCurrentRow(index);
    if (index < 0)
        m_nameList->clearSelection();
    m_syncing = false;
    if (m_index >= 0)
        m_working.face = m_names.at(m_index);
    renewFont();
}

void FontDialog::selectListedName()
{
    const int row = m_nameList->currentRow();
    selectIndex(row);
    if (m_index >= 0)
        m_working.face = m_names.at(m_index);
    renewFont();
}

void FontDialog::applyBold()
{
    m_working.bold = m_bold->isChecked();
    renewFont();
}

void FontDialog::applyItalic()
{
    m_working.italic = m_italic->isChecked();
    renewFont();
}

void FontDialog::cycleSample()
{
    m_preview->setText(m_cycle.next());
    m_sampleNr->setText(m_cycle.marks());
}

void FontDialog::selectNextFace()
{
    // Stepping past the last entry gives -1 (no selection) and leaves the face as it was; the next
    // step from -1 goes to entry 0.
    const int next = m_index + 1;
    selectIndex(next < m_names.size() ? next : -1);
    if (m_index >= 0)
        m_working.face = m_names.at(m_index);
    renewFont();
}

void FontDialog::selectPreviousFace()
{
    // From entry 0 this goes to -1, and from -1 it stays at -1, so upward stepping does not wrap
    // to the end.
    selectIndex(m_index > 0 ? m_index - 1 : -1);
    if (m_index >= 0)
        m_working.face = m_names.at(m_index);
    renewFont();
}

void FontDialog::confirm()
{
    renewFont();
    accept();
}

void FontDialog::cancel()
{
    reject();
}

bool FontDialog::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        // A negative vertical delta (wheel turned towards the user) moves to the next face. The
        // event is swallowed for every filtered widget, so nothing in the dialog scrolls.
        const int dy = wheel->angleDelta().y();
        if (dy < 0)
            selectNextFace();
        else if (dy > 0)
            selectPreviousFace();
        return true; // the lists do not scroll by the wheel
    }
    case QEvent::KeyPress:
        if (watched == m_nameEdit) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The keypad flag is masked off so the keypad Enter key counts as a plain Enter.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            if (mods == Qt::NoModifier && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                confirm();
                return true;
            }
            if (mods == Qt::NoModifier && key->key() == Qt::Key_Escape) {
                cancel();
                return true;
            }
        }
        break;
    case QEvent::MouseButtonPress:
        if (watched == m_preview && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            cycleSample();
            return true;
        }
        if (watched == m_bottom && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // Resizing works from the global press position and the size at that moment. For
            // example, from 600 x 400, dragging by (-150, -150) gives 450 x 250, which is expanded
            // to the 500 x 300 minimum.
            m_gripping = true;
            m_gripStart = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            m_gripSize = size();
            return true;
        }
        break;
    case QEvent::MouseMove:
        if (watched == m_bottom && m_gripping) {
            const QPoint d = static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_gripStart;
            // Clamped to both limits; the maximum is the work area set in `showEvent`.
            resize((m_gripSize + QSize(d.x(), d.y())).expandedTo(minimumSize()).boundedTo(maximumSize()));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == m_bottom && m_gripping) {
            m_gripping = false;
            return true;
        }
        break;
    case QEvent::MouseButtonDblClick:
        // Toggles between filling the work area and the geometry kept when it was filled;
        // `m_filled` records which state is active.
        if (watched == m_bottom) {
            if (!m_filled) {
                m_keptBounds = geometry();
                setGeometry(workArea(this));
                m_filled = true;
            } else {
                setGeometry(m_keptBounds);
                m_filled = false;
            }
            return true;
        }
        if (watched == m_preview) {
            cycleSample(); // a fast second click is a click as well
            return true;
        }
        break;
    default:
        break;
    }
    // Events not handled above go to the base dialog's filter.
    return BaseDialog::eventFilter(watched, event);
}

} // namespace tamrix
