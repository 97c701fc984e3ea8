#pragma once
// The font dialog "Schrift": face, bold and italic of the working font that
// the text and date editors share, with a preview drawn as objects are drawn
// (no font smoothing) and a cycle of sample texts. Sizes are set by the
// editors' height edits, not here.
#include "edit/fontlogic.h"
#include "model/printtext.h"
#include "widgets/basedialog.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tamrix {

// The font window (object name Form_Font).
class FontDialog : public BaseDialog {
    Q_OBJECT
public:
    explicit FontDialog(QWidget *parent = nullptr);

    // The one dialog of the program, made on first use.
    static FontDialog &instance();

    // The working font: the editors copy an object's font into it, the
    // dialog changes face and style, the editors apply it back.
    FontSpec &workingFont() { return m_working; }
    void setWorkingFont(const FontSpec &font)
    {
        m_working = font;
        renewFont();
    }

    // A date object's file keeps no italic: for it the caller turns italic
    // off, and the dialog then offers no "Kursiv" and clears it from the
    // working font, so that nothing is shown that the file cannot keep.
    void setItalicAllowed(bool allowed) { m_italicAllowed = allowed; }
    bool italicAllowed() const { return m_italicAllowed; }

    // What the caller does before showing: the preview gets the working font
    // and the sample text.
    void setPreviewText(const QString &text);
    QString previewText() const;

    // Controls (for the caller and tests).
    QLineEdit *nameEdit() const { return m_nameEdit; }
    QListWidget *nameList() const { return m_nameList; }
    QCheckBox *boldBox() const { return m_bold; }
    QCheckBox *italicBox() const { return m_italic; }
    QLabel *previewPanel() const { return m_preview; }
    QLabel *sampleNumberLabel() const { return m_sampleNr; }
    QWidget *bottomPanelWidget() const { return m_bottom; }
    int selectedIndex() const { return m_index; }

    // Handlers.
    void selectTypedName();
    void selectListedName();
    void applyBold();
    void applyItalic();
    void cycleSample();
    void selectNextFace();
    void selectPreviousFace();
    void confirm();
    void cancel();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void prepareForShow();
    void renewFont();
    void selectIndex(int index);
    void filterWheelOf(QWidget *root);

    FontSpec m_working;
    QStringList m_names;
    int m_index = -1;
    bool m_syncing = false;
    bool m_shownBefore = false;
    bool m_italicAllowed = true;
    edit::SampleCycle m_cycle;

    QLineEdit *m_nameEdit;
    QListWidget *m_nameList;
    QCheckBox *m_bold;
    QCheckBox *m_italic;
    QLabel *m_previewLabel;
    QLabel *m_preview;
    QLabel *m_sampleNr;
    QWidget *m_bottom;
    QPushButton *m_ok;
    QPushButton *m_cancel;

    // Resize grip of the bottom panel.
    bool m_gripping = false;
    QPoint m_gripStart;
    QSize m_gripSize;
    bool m_filled = false;
    QRect m_keptBounds;
};

} // namespace tamrix
