#pragma once
// A numeric edit of the editors that takes every change at once: each
// change of the text runs the numeric convention (trim, red when empty,
// read or fall back to the up-down position, clamp, write back) and reports
// the value. A lone sign is taken as a number still being typed.
#include "widgets/numberedit.h"

namespace tamrix {

class LiveNumberEdit : public NumberEdit {
    Q_OBJECT
public:
    LiveNumberEdit(int minimum, int maximum, QWidget *parent = nullptr);

    // Sets the value without reporting it (the editor is being loaded).
    void load(int value);

signals:
    // A value was accepted from the text (typed, stepped or corrected).
    void accepted(int value);

private:
    void onTextChanged();

    bool m_busy = false;
};

} // namespace tamrix
