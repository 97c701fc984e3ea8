#pragma once
// The editors of the page "Bearbeiten" for text and date objects. Both
// change the selected object of the working print frame on every change of
// a control, and both work on the working font that they share with the
// font dialog.
#include "edit/fontlogic.h"
#include "model/printtext.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tamrix {

class LiveNumberEdit;
class NumberEdit;
class FontDialog;
class WorkingSelection;

// The group "Schriftart" and its handlers, shared by both editors.
class FontEditorFrame : public QWidget {
    Q_OBJECT
public:
    // `keyPrefix` addresses the frame's texts ("...->Frame_BearbeitenText->"),
    // `kind` is "Text" or "Datum" (control names Edit_TextHoehe ...).
    FontEditorFrame(const QString &objectName, const QString &keyPrefix, const QString &kind,
                    WorkingSelection *selection, QWidget *parent);

    void setFontDialog(FontDialog *dialog) { m_dialog = dialog; }
    FontDialog &fontDialog() const;
    FontSpec &workingFont() const;

    QGroupBox *fontGroup() const { return m_fontGroup; }
    LiveNumberEdit *heightEdit() const { return m_height; }
    NumberEdit *widthEdit() const { return m_width; }
    QPushButton *fontButton() const { return m_fontButton; }

    void chooseFont();

protected:
    // Loading: the working font from the object, caption, height and width.
    void loadFont(const FontSpec &font);
    void refreshFontCaption();
    void refreshWidth();
    // The sample text the font dialog starts with.
    virtual QString fontSample() const = 0;
    // Handlers run only while the frame is enabled (not while loading).
    bool active() const { return isEnabled() && !m_loading; }

    WorkingSelection *m_sel;
    bool m_loading = false;
    QString m_keyPrefix;

private:
    void heightChanged(int value);

    FontDialog *m_dialog = nullptr;
    QGroupBox *m_fontGroup;
    QPushButton *m_fontButton;
    LiveNumberEdit *m_height;
    NumberEdit *m_width;
    NumberEdit *m_angle;
    QCheckBox *m_proportional;
    edit::FontCaptionWords m_words;
};

// Editor of a text object, in the edit frame's edit page (object name GroupBox_Text).
class TextObjectEditor : public FontEditorFrame {
    Q_OBJECT
public:
    TextObjectEditor(WorkingSelection *selection, QWidget *parent = nullptr);

    // Loads the selected object's text and font.
    void load();

    QLineEdit *textEdit() const { return m_text; }
    void applyText();

protected:
    QString fontSample() const override;

private:
    QLineEdit *m_text;
    QString m_lastAccepted;
};

// Editor of a date object, in the edit frame's edit page (object name GroupBox_Datum).
class DateObjectEditor : public FontEditorFrame {
    Q_OBJECT
public:
    DateObjectEditor(WorkingSelection *selection, QWidget *parent = nullptr);

    // Loads the selected object's font and date values.
    void load();

    QComboBox *formatList() const { return m_format; }
    QComboBox *changeModeList() const { return m_changeModeList; }
    LiveNumberEdit *offsetEdit() const { return m_offset; }

    void applyFormat();
    void applyChangeMode();
    void applyDatingOffset(int value);

protected:
    QString fontSample() const override;

private:
    void afterDateChange();

    QComboBox *m_format;
    QComboBox *m_changeModeList;
    LiveNumberEdit *m_offset;
};

} // namespace tamrix
