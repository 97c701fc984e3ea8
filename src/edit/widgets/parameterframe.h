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
class TPrintFrame;

class TFrame_BearbeitenParameter : public QWidget {
    Q_OBJECT
public:
    explicit TFrame_BearbeitenParameter(QWidget *parent = nullptr);

    // Fills the editor from the print frame's parameters; later changes go
    // into that frame.
    void load(TPrintFrame *frame);

    const PrintParameters &parameters() const { return m_params; }
    QGroupBox *groupBox() const { return m_group; }
    LiveNumberEdit *edit(int fieldIndex) const { return m_edits.at(static_cast<size_t>(fieldIndex)); }
    LiveNumberEdit *editVorlauf() const { return edit(0); }
    LiveNumberEdit *editDrucktextLaenge() const { return edit(1); }
    LiveNumberEdit *editAbstand() const { return edit(2); }
    LiveNumberEdit *editAnzahl() const { return edit(3); }
    LiveNumberEdit *editNachlauf() const { return edit(4); }
    QRadioButton *lage0() const { return m_lage0; }
    QRadioButton *lage180() const { return m_lage180; }

private:
    void fieldChanged(int fieldIndex, int value);
    void RadioGroup_LageClick();
    void rebuildCaption();
    void applyToFrame();

    TPrintFrame *m_frame = nullptr;
    PrintParameters m_params;
    bool m_loaded = false;
    QGroupBox *m_group;
    QGroupBox *m_lageGroup;
    QRadioButton *m_lage0;
    QRadioButton *m_lage180;
    std::array<LiveNumberEdit *, 5> m_edits{};
};

} // namespace tamrix
