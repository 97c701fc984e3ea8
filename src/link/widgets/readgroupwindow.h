#pragma once
// The group window ReadGroupWindow: eight print frames showing what
// was last sent to or read from the printer's eight slots, and the view
// buttons of the parameter and date overlays. Shown modally after a group
// upload; its OK button, Return and Escape close it.
#include "widgets/basedialog.h"

#include <array>

class QLabel;
class QPushButton;
class QToolButton;

namespace tamrix {

class PrintFrame;

// The window showing the group read from (or sent to) the printer (object name
// Form_DruckerUploadGruppe).
class ReadGroupWindow : public BaseDialog {
    Q_OBJECT
public:
    explicit ReadGroupWindow(QWidget *parent = nullptr);

    // Print frame 1..8 (each owns its print text).
    PrintFrame *printFrame(int number) const;
    // Empties all eight print frames.
    void clearAll();

    QToolButton *showParameterButton() const { return m_showParam; }
    QToolButton *showDateButton() const { return m_showDate; }
    QToolButton *showPreviewButton() const { return m_showPreview; }
    QPushButton *okButton() const { return m_ok; }

    void toggleParameterView();
    void toggleDateView();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setViewForAll(int mode);

    std::array<PrintFrame *, 8> m_frames{};
    QLabel *m_title = nullptr;
    QToolButton *m_showParam = nullptr;
    QToolButton *m_showDate = nullptr;
    QToolButton *m_showPreview = nullptr;
    QPushButton *m_ok = nullptr;
};

} // namespace tamrix
