#pragma once
// The edit frame "Bearbeiten": edits one print text of the group in a
// working print frame of its own. The print text comes in through the
// temporary file "Bearbeiten.tmx" and goes back to the group the same way
// only with "OK"; "Abbrechen" drops the working copy.
//
// The open page decides what a click on the working print frame does:
// insert an object, move or align it, edit it, delete it, or change the
// parameters. The main window opens and closes the frame with its
// work-frame protocol: it calls beginEdit() after opening and closes the
// frame when editingFinished() is emitted.
#include "edit/editlogic.h"
#include "edit/widgets/workingselection.h"
#include "widgets/printtextediting.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace tamrix {

class PrintObject;
class FontDialog;
class DateObjectEditor;
class ParameterEditor;
class TextObjectEditor;
class PrintElement;
class PrintFrame;

// The edit frame (object name Frame_Bearbeiten).
class EditFrame : public QWidget, public PrintTextEditing {
    Q_OBJECT
public:
    static constexpr const char *kWorkFileName = "Bearbeiten.tmx";
    static constexpr const char *kTitleKey = "Form_Main->Frame_Bearbeiten->AnsiString_ObenElse";

    explicit EditFrame(QWidget *parent = nullptr);
    ~EditFrame() override;

    // The folder of "Bearbeiten.tmx" (the program's temporary folder).
    void setTempFolder(const QString &folder) { m_tempFolder = folder; }
    QString workFilePath() const;

    // The font dialog shared by the editors (default: FontDialog::instance()).
    void setFontDialog(FontDialog *dialog);
    // The editor shown when a graphic object is clicked on page "Bearbeiten";
    // `load` fills it from the selected object.
    void setGraphicEditor(QWidget *editor, std::function<void()> load);
    // The picture a new graphic object gets (white, never 0 x 0).
    void setNewGraphicPicture(std::function<QImage()> make) { m_newGraphicPicture = std::move(make); }

    // Starts editing a copy of the group's print frame.
    void beginEdit(PrintFrame *groupFrame);
    bool isEditing() const override { return m_groupFrame != nullptr; }

    // --- the main window's view buttons, while editing ----------------------
    // Parameter view (1) or date view (2) pressed, or 0 when released.
    void showView(int view);
    // Before the preview of the working frame is built.
    void prepareForPreview() override;

    // --- handlers -------------------------------------------------------------
    void confirm();
    void cancel();
    // Opens a page (-1: none) and applies it.
    void setPage(int page);
    int page() const { return m_page; }
    void applyPage();
    void setMoveMode(edit::MoveMode mode);
    void moveByButton(edit::MoveButton button);
    void alignByButton(edit::AlignButton button);
    void setStepSizeItem(int item);
    void openStepSizeMenu();
    // The insert radio group's entry (0 text, 1 date, 2 graphic).
    void setInsertChoice(int choice);
    int insertChoice() const;
    // A mouse-down on the object area at (x, y) of the print area.
    void clickPrintArea(QPoint pos);

    // --- state ------------------------------------------------------------------
    PrintFrame *workingFrame() const override { return m_work; }
    WorkingSelection &selection() { return m_sel; }
    int withoutFocusMark(const std::function<int(const PrintText &)> &use) override;
    int stepSize() const { return m_stepSize; }
    edit::MoveControls moveControls() const { return m_moveControls; }
    TextObjectEditor *textEditor() const { return m_textEditor; }
    DateObjectEditor *dateEditor() const { return m_dateEditor; }
    ParameterEditor *parameterEditor() const { return m_paramEditor; }
    QLineEdit *stepSizeEdit() const { return m_stepEdit; }
    QLabel *stepSizePanel() const { return m_stepPanel; }
    QMenu *stepSizeMenu() const { return m_stepMenu; }
    QGroupBox *modeGroup() const { return m_modeGroup; }
    QToolButton *pageButton(int page) const { return m_pageButtons.at(static_cast<size_t>(page)); }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    QToolButton *moveButton(edit::MoveButton b) const { return m_moveButtons.at(static_cast<size_t>(b)); }
    QToolButton *alignButton(edit::AlignButton b) const { return m_alignButtons.at(static_cast<size_t>(b)); }
    PrintElement *elementOf(const PrintObject *object) const { return m_sel.elementOf(object); }

signals:
    // Editing ended with "OK" or "Abbrechen": the main window closes the frame.
    void editingFinished();
    // "OK" brought a changed print text into the group.
    void groupChanged();
    // The main window's "Exportieren Objekt als Grafik" button.
    void exportEnabled(bool enabled);
    // Opening a page releases the main window's view buttons.
    void viewButtonsReleased();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPages();
    QWidget *buildInsertPage();
    QWidget *buildMovePage();
    QWidget *buildPrintHeadPage();
    void buildRuler();
    void applyFrameMode(int mode, int colourMode);
    void hookElements();
    void hideEditors();
    void setMoveControls(edit::MoveControls state);
    void objectClicked(PrintElement *element);
    void startDrag(PrintElement *element);
    void dragOver(PrintElement *element, QPoint pos);
    void endDrag(PrintElement *element);
    void deleteSelectedDeferred();
    void freePending();
    bool handleStepSizeKey(int key, Qt::KeyboardModifiers modifiers);
    void endEditing();

    QString m_tempFolder;
    PrintFrame *m_groupFrame = nullptr;
    PrintFrame *m_work;
    WorkingSelection m_sel;
    QLabel *m_ruler = nullptr;
    int m_page = edit::kNoPage;
    edit::MoveMode m_moveMode = edit::MoveMode::Mouse;
    edit::MoveControls m_moveControls = edit::MoveControls::Hidden;
    int m_stepSize = 6;

    // Pages.
    std::array<QToolButton *, edit::kPageCount> m_pageButtons{};
    QButtonGroup *m_pageGroup = nullptr;
    QStackedWidget *m_pages = nullptr;
    std::array<QRadioButton *, 3> m_insertRadios{};
    QRadioButton *m_modeMouse = nullptr;
    QRadioButton *m_modeAlign = nullptr;
    QGroupBox *m_modeGroup = nullptr;
    QGroupBox *m_keysGroup = nullptr;
    QGroupBox *m_horizontalGroup = nullptr;
    QGroupBox *m_verticalGroup = nullptr;
    std::array<QToolButton *, 8> m_moveButtons{};
    std::array<QToolButton *, 6> m_alignButtons{};
    QLabel *m_stepPanel = nullptr;
    QLineEdit *m_stepEdit = nullptr;
    QMenu *m_stepMenu = nullptr;
    std::array<QAction *, edit::kStepSizeCount> m_stepActions{};
    QWidget *m_editPage = nullptr;
    TextObjectEditor *m_textEditor = nullptr;
    DateObjectEditor *m_dateEditor = nullptr;
    ParameterEditor *m_paramEditor = nullptr;
    QWidget *m_graphicEditor = nullptr;
    std::function<void()> m_loadGraphicEditor;
    std::function<QImage()> m_newGraphicPicture;
    QWidget *m_bottom = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;

    // Dragging and clicking.
    PrintElement *m_pressed = nullptr;
    QPoint m_pressPos;
    bool m_dragging = false;
    QPoint m_grab{-1, -1};

    // Objects taken out of the print text, freed after the current event.
    QTimer *m_deleteTimer = nullptr;
    std::vector<std::unique_ptr<PrintObject>> m_pendingFree;
};

} // namespace tamrix
