#pragma once
// What the windows of other parts may ask of the edit frame (the main
// window's work frame WorkFrameKind::Edit): the preview shows the print text
// being edited, the picture export saves its selected object. The edit frame
// implements it; others find it with
// dynamic_cast<PrintTextEditing *>(main.workFrame(WorkFrameKind::Edit)).
#include <functional>

namespace tamrix {

class PrintFrame;
class PrintText;

class PrintTextEditing {
public:
    virtual ~PrintTextEditing() = default;

    // A print text is open for editing.
    virtual bool isEditing() const = 0;
    // Brings the working print frame up to date for the preview.
    virtual void prepareForPreview() = 0;
    // The print frame being edited.
    virtual PrintFrame *workingFrame() const = 0;
    // Runs `use` on the print text being edited while the focus mark is off
    // (it would be drawn into a picture), and returns what `use` returned.
    virtual int withoutFocusMark(const std::function<int(const PrintText &)> &use) = 0;
};

} // namespace tamrix
