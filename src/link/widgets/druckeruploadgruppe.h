#pragma once
// The group window TForm_DruckerUploadGruppe: eight print frames showing what
// was last sent to or read from the printer's eight slots, and the view
// buttons of the parameter and date overlays. Shown modally after a group
// upload; Return and Escape close it.
#include "app/widgets/basedialog.h"

#include <array>

class QLabel;
class QToolButton;

namespace tamrix {

class TPrintFrame;

class TForm_DruckerUploadGruppe : public BaseDialog {
    Q_OBJECT
public:
    explicit TForm_DruckerUploadGruppe(QWidget *parent = nullptr);

    // Print frame 1..8 (each owns its print text).
    TPrintFrame *printFrame(int number) const;
    // Empties all eight print frames.
    void clearAll();

    QToolButton *showParameterButton() const { return m_showParam; }
    QToolButton *showDateButton() const { return m_showDate; }
    QToolButton *showPreviewButton() const { return m_showPreview; }

    void SpeedButton_ShowParameterXClick();
    void SpeedButton_ShowDatumClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setViewForAll(int mode);

    std::array<TPrintFrame *, 8> m_frames{};
    QLabel *m_title = nullptr;
    QToolButton *m_showParam = nullptr;
    QToolButton *m_showDate = nullptr;
    QToolButton *m_showPreview = nullptr;
};

} // namespace tamrix
