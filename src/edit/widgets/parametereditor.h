#pragma once
// The page "Parameter" of the edit frame: the five numeric print parameters
// and the orientation of the working print text. Every accepted change goes
// into the working print frame at once.
#include "model/printtext.h"

#include <QWidget>
#include <array>

class QGroupBox;
class QLabel;
class QRadioButton;

namespace tamrix {

class LiveNumberEdit;
class PrintFrame;

// Editor of the print parameters, the edit frame's parameter page (object name
// Frame_BearbeitenParameter).
class ParameterEditor : public QWidget {
    Q_OBJECT
public:
    explicit ParameterEditor(QWidget *parent = nullptr);

    // Fills the editor from the print frame's parameters; later changes go
    // into that frame.
    void load(PrintFrame *frame);

    const PrintParameters &parameters() const { return m_params; }
    QGroupBox *groupBox() const { return m_group; }
    LiveNumberEdit *edit(int fieldIndex) const { return m_edits.at(static_cast<size_t>(fieldIndex)); }
    LiveNumberEdit *leadEdit() const { return edit(0); }
    LiveNumberEdit *printLengthEdit() const { return edit(1); }
    LiveNumberEdit *gapEdit() const { return edit(2); }
    LiveNumberEdit *copiesEdit() const { return edit(3); }
    LiveNumberEdit *trailEdit() const { return edit(4); }
    QRadioButton *orientation0() const { return m_orientation0; }
    QRadioButton *orientation180() const { return m_orientation180; }

private:
    void fieldChanged(int fieldIndex, int value);
    void applyOrientation();
    void rebuildCaption();
    void applyToFrame();

    PrintFrame *m_frame = nullptr;
    PrintParameters m_params;
    bool m_loaded = false;
    QGroupBox *m_group;
    QGroupBox *m_orientationGroup;
    QRadioButton *m_orientation0;
    QRadioButton *m_orientation180;
    std::array<LiveNumberEdit *, 5> m_edits{};
};

} // namespace tamrix
