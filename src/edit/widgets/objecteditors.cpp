/*
 * Builds the text and date panels on a shared base, FontEditorFrame. The base owns the font group:
 * a live height edit, read-only width and angle displays, and a disabled proportional box. It
 * works on the working font held by the font dialog. Each load() fills the controls from the
 * selected object with the panel disabled and m_loading set. Each handler returns early unless
 * active(); otherwise it takes the mark off, calls a setSelected...AndDraw function on the working
 * print text, then syncs the selection and draws the mark again.
 */
#include "edit/widgets/objecteditors.h"
#include "widgets/widgetlook.h"

#include "edit/widgets/fontdialog.h"
#include "edit/widgets/livenumberedit.h"
#include "edit/widgets/workingselection.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "base/ansicodec.h"
#include "model/colors.h"
#include "model/datetext.h"
#include "model/objectdraw.h"
#include "widgets/messages.h"
#include "widgets/printframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QValidator>

#include <exception>

namespace tamrix {

namespace {

// Keeps a text field to what a print-text file can hold (Windows-1252):
// typing or pasting anything else is refused with the error beep.
class AnsiTextValidator final : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // firstUnencodable returns a negative index when every character can be encoded. Otherwise
        // the beep sounds and Invalid makes the line edit refuse the change and keep its previous
        // text.
        if (firstUnencodable(input) < 0)
            return Acceptable;
        beep(BeepKind::Error);
        return Invalid;
    }
};
// Both editors extend this prefix with their frame name, for example "Frame_BearbeitenText->".
const QString kEditKey = QStringLiteral("Form_Main->Frame_Bearbeiten->");

// A read-only numeric display with a disabled up-down.
NumberEdit *displayEdit(QWidget *parent, const QString &name, int minimum, int maximum, const QRect &geometry)
{
    auto *e = new NumberEdit(parent);
    e->setObjectName(name);
    e->setRange(minimum, maximum);
    e->setGeometry(geometry);
    e->lineEdit()->setReadOnly(true);
    e->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
    setPaletteColour(e, QPalette::Base, colors::silver);
    // The edit's tool button children, its up-down, are disabled, so the value changes only
    // through setValue.
    for (QToolButton *b : e->findChildren<QToolButton *>())
        b->setEnabled(false);
    return e;
}
} // namespace

// --- FontEditorFrame -------------------------------------------------------

FontEditorFrame::FontEditorFrame(const QString &objectName, const QString &keyPrefix, const QString &kind,
                                 WorkingSelection *selection, QWidget *parent)
    : QWidget(parent)
    , m_sel(selection)
    , m_keyPrefix(keyPrefix)
{
    // objectName names the frame, keyPrefix starts every caption key, and kind is built into the
    // control names. With kind "Text" these become Edit_TextHoehe, Edit_TextWeite and
    // Label_TextWinkel.
    setObjectName(objectName);
    m_fontGroup = new QGroupBox(this);
    m_fontGroup->setObjectName(QStringLiteral("GroupBox_Schriftart"));
    m_fontGroup->setGeometry(8, 92, 650, 96);

    m_fontButton = new QPushButton(m_fontGroup);
    m_fontButton->setObjectName(QStringLiteral("SpeedButton_Schriftart"));
    m_fontButton->setGeometry(12, 28, 90, 27);
    bindText(m_fontButton, "text", keyPrefix + QStringLiteral("SpeedButton_Schriftart->Caption"));

    bindText(placeLabel(m_fontGroup, QStringLiteral("Label_Hoehe"), {124, 28, 60, 21}), "text",
             keyPrefix + QStringLiteral("Label_Hoehe->Caption"));
    m_height = new LiveNumberEdit(1, 1000, m_fontGroup);
    m_height->setObjectName(QStringLiteral("Edit_") + kind + QStringLiteral("Hoehe"));
    m_height->setGeometry(186, 28, 80, 21);
    placeLabel(m_fontGroup, QStringLiteral("Label_HoeheEinheit"), {272, 28, 40, 21})->setText(QStringLiteral("Dots"));

    bindText(placeLabel(m_fontGroup, QStringLiteral("Label_Breite"), {124, 60, 60, 21}), "text",
             keyPrefix + QStringLiteral("Label_Breite->Caption"));
    // The width is a display only; refreshWidth recomputes it from the working font through
    // fontWidth.
    m_width = displayEdit(m_fontGroup, QStringLiteral("Edit_") + kind + QStringLiteral("Weite"), 1, 10000,
                          {186, 60, 80, 21});
    placeLabel(m_fontGroup, QStringLiteral("Label_BreiteEinheit"), {272, 60, 40, 21})->setText(QStringLiteral("Dots"));

    const QString angle = QStringLiteral("Label_") + kind + QStringLiteral("Winkel");
    // The angle caption keys follow the same pattern: for kind "Datum" they are keyPrefix +
    // "Label_DatumWinkel->Caption" and keyPrefix + "Label_DatumWinkelEinheit->Caption".
    bindText(placeLabel(m_fontGroup, angle, {340, 28, 60, 21}), "text", keyPrefix + angle + QStringLiteral("->Caption"));
    m_angle = displayEdit(m_fontGroup, QStringLiteral("Edit_") + kind + QStringLiteral("Winkel"), -179, 180,
                          {402, 28, 80, 21});
    m_angle->setValue(0);
    bindText(placeLabel(m_fontGroup, angle + QStringLiteral("Einheit"), {488, 28, 50, 21}), "text",
             keyPrefix + angle + QStringLiteral("Einheit->Caption"));

    m_proportional = new QCheckBox(m_fontGroup);
    m_proportional->setObjectName(QStringLiteral("CheckBox_Proportional"));
    m_proportional->setGeometry(402, 60, 160, 21);
    m_proportional->setChecked(true);
    m_proportional->setEnabled(false);
    bindText(m_proportional, "text", keyPrefix + QStringLiteral("CheckBox_Proportional->Caption"));

    // These four words make up the group title. Each binding stores its word and rebuilds the
    // title, so a change of language renews it.
    bindText(this, keyPrefix + QStringLiteral("Output_Schriftart"),
             [this](const QString &t) { m_words.font = t; refreshFontCaption(); });
    bindText(this, keyPrefix + QStringLiteral("Output_Schriftschnitt_Standard"),
             [this](const QString &t) { m_words.standard = t; refreshFontCaption(); });
    bindText(this, keyPrefix + QStringLiteral("Output_Schriftschnitt_Fett"),
             [this](const QString &t) { m_words.bold = t; refreshFontCaption(); });
    bindText(this, keyPrefix + QStringLiteral("Output_Schriftschnitt_Kursiv"),
             [this](const QString &t) { m_words.italic = t; refreshFontCaption(); });

    connect(m_height, &LiveNumberEdit::accepted, this, &FontEditorFrame::heightChanged);
    connect(m_fontButton, &QPushButton::clicked, this, &FontEditorFrame::chooseFont);
    // The frame starts disabled and hidden; each subclass's load() enables and shows it.
    setEnabled(false);
    hide();
}

FontDialog &FontEditorFrame::fontDialog() const
{
    // Every frame without a dialog of its own shares the single dialog and so one working font.
    // Each loadFont therefore overwrites what the other editor left there.
    return m_dialog ? *m_dialog : FontDialog::instance();
}

FontSpec &FontEditorFrame::workingFont() const
{
    return fontDialog().workingFont();
}

void FontEditorFrame::loadFont(const FontSpec &font)
{
    // The working font is set first, because the caption and the width are both read from it. The
    // height is then loaded without being reported.
    fontDialog().setWorkingFont(font);
    refreshFontCaption();
    m_height->load(font.size);
    refreshWidth();
}

void FontEditorFrame::refreshFontCaption()
{
    m_fontGroup->setTitle(edit::fontCaption(workingFont(), m_words));
}

void FontEditorFrame::refreshWidth()
{
    m_width->setValue(fontWidth(workingFont()));
}

void FontEditorFrame::heightChanged(int value)
{
    if (!active())
        return;
    // The new size goes into the working font before the object is asked. On refusal with answer
    // -2 and a selection, the whole font is copied back from the object; any other refusal
    // restores only the size. For example, size 30 with 400 typed and refused with -12 puts
    // font.size back to 30 and shows 30. Sync, mark and the width display run in every case.
    FontSpec &font = workingFont();
    const int remembered = font.size;
    font.size = value;
    m_sel->removeMark();
    const int answer = setSelectedFontAndDraw(m_sel->text(), font);
    if (answer != 0) {
        if (answer == -2 && m_sel->selected())
            font = m_sel->selected()->font; // the object keeps its old font, and so does the editor
        else
            font.size = remembered;
        m_height->load(remembered);
    }
    m_sel->syncSelected();
    m_sel->drawMark();
    refreshWidth();
}

void FontEditorFrame::chooseFont()
{
    FontDialog &dialog = fontDialog();
    // The dialog gets the working font, italic is allowed unless the selected object is a date,
    // and the preview gets this editor's sample. Any result other than Accepted returns before the
    // object is touched.
    dialog.setWorkingFont(workingFont());
    dialog.setItalicAllowed(!(m_sel->selected() && m_sel->selected()->isDate()));
    dialog.setPreviewText(fontSample());
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_sel->removeMark();
    try {
        const int answer = setSelectedFontAndDraw(m_sel->text(), workingFont());
        if (answer == 0) {
            // The controls are renewed with m_loading held.
            m_loading = true;
            refreshFontCaption();
            m_height->load(workingFont().size);
            refreshWidth();
            m_loading = false;
        } else if (m_sel->selected()) {
            // Refused (-2 date strip, -12 too large to draw): the object keeps
            // its font, and so does the editor.
            workingFont() = m_sel->selected()->font;
        }
    } catch (const std::exception &) {
        // An exception thrown while applying the font ends here with m_loading cleared, and the
        // sync and mark below still run.
        m_loading = false;
    }
    m_sel->syncSelected();
    m_sel->drawMark();
}

// --- TextObjectEditor -------------------------------------------------

TextObjectEditor::TextObjectEditor(WorkingSelection *selection, QWidget *parent)
    : FontEditorFrame(QStringLiteral("Frame_BearbeitenText"), kEditKey + QStringLiteral("Frame_BearbeitenText->"),
                      QStringLiteral("Text"), selection, parent)
{
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox_Text"));
    group->setGeometry(8, 4, 650, 80);
    bindText(group, "title", m_keyPrefix + QStringLiteral("GroupBox_Text->Caption"));
    bindText(placeLabel(group, QStringLiteral("Label_Eingabe"), {12, 34, 70, 21}), "text",
             m_keyPrefix + QStringLiteral("Label_Eingabe->Caption"));
    m_text = new QLineEdit(group);
    m_text->setObjectName(QStringLiteral("Edit_BearbeitenText"));
    m_text->setGeometry(86, 34, 464, 21);
    m_text->setContextMenuPolicy(Qt::NoContextMenu);
    m_text->setValidator(new AnsiTextValidator(m_text));
    setPaletteColour(m_text, QPalette::Base, colors::moneyGreen);
    // Every change of the field, typed or set, reaches applyText; load() and the rollback hold
    // m_loading around their setText calls.
    connect(m_text, &QLineEdit::textChanged, this, &TextObjectEditor::applyText);
}

void TextObjectEditor::load()
{
    // Without a selection the panel loads a default FontSpec and empty text. m_lastAccepted is the
    // value that a refused edit falls back to.
    setEnabled(false);
    m_loading = true;
    PrintObject *o = m_sel->selected();
    loadFont(o ? o->font : FontSpec{});
    m_lastAccepted = o ? o->text : QString();
    m_text->setText(m_lastAccepted);
    m_loading = false;
    setEnabled(true);
    show();
    raise();
    m_text->setFocus();
}

void TextObjectEditor::applyText()
{
    if (!active())
        return;
    m_sel->removeMark();
    // On a non-zero answer the object keeps its text and the field is reset with m_loading held.
    // For example, if "ABC" was last accepted and "ABCD" is refused, the field shows "ABC" again.
    if (setSelectedTextAndDraw(m_sel->text(), m_text->text()) != 0) {
        m_loading = true;
        m_text->setText(m_lastAccepted);
        m_loading = false;
    } else {
        m_lastAccepted = m_text->text();
    }
    m_sel->syncSelected();
    m_sel->drawMark();
}

QString TextObjectEditor::fontSample() const
{
    // The dialog previews the text as typed in the field.
    return m_text->text();
}

// --- DateObjectEditor ------------------------------------------------

DateObjectEditor::DateObjectEditor(WorkingSelection *selection, QWidget *parent)
    : FontEditorFrame(QStringLiteral("Frame_BearbeitenDatum"), kEditKey + QStringLiteral("Frame_BearbeitenDatum->"),
                      QStringLiteral("Datum"), selection, parent)
{
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("GroupBox_Datum"));
    group->setGeometry(8, 4, 650, 80);
    bindText(group, "title", m_keyPrefix + QStringLiteral("GroupBox_Datum->Caption"));

    bindText(placeLabel(group, QStringLiteral("Label_Format"), {12, 34, 56, 21}), "text",
             m_keyPrefix + QStringLiteral("Label_Format->Caption"));
    m_format = new QComboBox(group);
    m_format->setObjectName(QStringLiteral("ComboBox_Format"));
    m_format->setGeometry(70, 34, 150, 22);
    m_format->setMaxVisibleItems(10);
    // Entries are added while dateFormatIndex(dateFormatCodeAt(i)) maps back to i. The list stops
    // at the first index that does not round-trip, so each list position matches its code.
    for (int i = 0; dateFormatIndex(dateFormatCodeAt(i)) == i; ++i)
        m_format->addItem(dateFormatEntry(dateFormatCodeAt(i)));
    m_format->setCurrentIndex(0);

    // Room for the longest caption of the shipped languages ("Changement :").
    bindText(placeLabel(group, QStringLiteral("Label_Wechsel"), {228, 34, 92, 21}), "text",
             m_keyPrefix + QStringLiteral("Label_Wechsel->Caption"));
    m_changeModeList = new QComboBox(group);
    m_changeModeList->setObjectName(QStringLiteral("ComboBox_Wechsel"));
    m_changeModeList->setGeometry(322, 34, 156, 22);
    m_changeModeList->setMaxVisibleItems(15);
    for (QComboBox *c : {m_format, m_changeModeList}) {
        setPaletteColour(c, QPalette::Base, colors::skyBlue);
        setPaletteColour(c, QPalette::Button, colors::skyBlue);
        c->setContextMenuPolicy(Qt::NoContextMenu);
    }
    bindText(this, m_keyPrefix + QStringLiteral("ComboBox_Wechsel->Items"),
             [this](const QString &items) {
                 // The change-mode items arrive as one text split at newlines. Clearing and
                 // refilling the list would lose the selection, so the current index is kept and
                 // set again. m_loading is held meanwhile and then restored to its earlier value,
                 // since this can run in the middle of load().
                 const int current = m_changeModeList->currentIndex();
                 const bool wasLoading = m_loading;
                 m_loading = true;
                 m_changeModeList->clear();
                 m_changeModeList->addItems(items.split(QLatin1Char('\n')));
                 m_changeModeList->setCurrentIndex(current);
                 m_loading = wasLoading;
             });

    bindText(placeLabel(group, QStringLiteral("Label_Datierung"), {488, 34, 70, 21}), "text",
             m_keyPrefix + QStringLiteral("Label_Datierung->Caption"));
    m_offset = new LiveNumberEdit(kMinDatingOffset, kMaxDatingOffset, group);
    m_offset->setObjectName(QStringLiteral("Edit_Datierung"));
    m_offset->setGeometry(560, 34, 56, 21);
    m_offset->load(0);
    bindText(placeLabel(group, QStringLiteral("Label_DatierungEinheit"), {620, 34, 40, 21}), "text",
             m_keyPrefix + QStringLiteral("Label_DatierungEinheit->Caption"));

    connect(m_format, &QComboBox::currentIndexChanged, this, &DateObjectEditor::applyFormat);
    connect(m_changeModeList, &QComboBox::currentIndexChanged, this, &DateObjectEditor::applyChangeMode);
    connect(m_offset, &LiveNumberEdit::accepted, this, &DateObjectEditor::applyDatingOffset);
}

void DateObjectEditor::load()
{
    setEnabled(false);
    m_loading = true;
    PrintObject *o = m_sel->selected();
    loadFont(o ? o->font : FontSpec{});
    m_format->setCurrentIndex(dateFormatIndex(o ? o->dateFormat : kDefaultDateFormat));
    // A stored mode is used only when it is below the list's count; otherwise the list is left
    // with no selection (-1). For example, mode 5 with three items shows none.
    m_changeModeList->setCurrentIndex(o && o->changeMode < m_changeModeList->count() ? o->changeMode : -1);
    m_offset->load(o ? o->dateOffset : 0);
    m_loading = false;
    setEnabled(true);
    show();
    raise();
    m_format->setFocus();
}

void DateObjectEditor::afterDateChange()
{
    m_sel->syncSelected();
    m_sel->drawMark();
    // After syncing and the mark, the print frame also renews its date captions.
    m_sel->frame()->refreshDateCaptions();
}

void DateObjectEditor::applyFormat()
{
    if (!active())
        return;
    const int code = dateFormatCodeAt(m_format->currentIndex());
    m_sel->removeMark();
    setSelectedDateFormatAndDraw(m_sel->text(), code);
    afterDateChange();
}

void DateObjectEditor::applyChangeMode()
{
    if (!active())
        return;
    // An empty selection, as load() leaves for an unknown mode, becomes the first entry. That
    // second call writes mode 0 into the object.
    if (m_changeModeList->currentIndex() < 0) {
        m_changeModeList->setCurrentIndex(0); // runs this handler again
        return;
    }
    m_sel->removeMark();
    setSelectedChangeModeAndDraw(m_sel->text(), m_changeModeList->currentIndex());
    afterDateChange();
}

void DateObjectEditor::applyDatingOffset(int value)
{
    if (!active())
        return;
    m_sel->removeMark();
    setSelectedDateOffsetAndDraw(m_sel->text(), value);
    afterDateChange();
}

QString DateObjectEditor::fontSample() const
{
    // The preview sample is the selected object's text as the print text reports it, not the
    // content of a control.
    return m_sel->text().selectedText();
}

} // namespace tamrix
