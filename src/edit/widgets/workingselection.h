#pragma once
// The selected object of the edit frame's working print frame as the
// editors see it: the print text, the on-screen element of an object, and
// the focus mark, which is drawn with XOR into the object's own picture.
// Every change of an object's picture removes the mark first and draws it
// again afterwards; the mark is remembered, so that it never stays behind
// in a picture that is saved or copied.
#include <QObject>

namespace tamrix {

class PrintObject;
class PrintText;
class PrintElement;
class PrintFrame;

class WorkingSelection {
public:
    explicit WorkingSelection(PrintFrame *frame)
        : m_frame(frame)
    {
    }

    PrintFrame *frame() const { return m_frame; }
    PrintText &text() const;
    PrintObject *selected() const;
    PrintElement *elementOf(const PrintObject *object) const;

    // Makes `object` the selected object (no mark).
    void select(PrintObject *object);
    // Removes the mark (if drawn) and clears the selection.
    void clear();

    // The mark of the selected object.
    void drawMark();
    void removeMark();
    // Forgets the mark without touching any picture (the print frame was
    // cleared).
    void forget() { m_marked = nullptr; }
    bool isMarked() const { return m_marked != nullptr; }
    const PrintObject *markedObject() const { return m_marked; }

    // Shows the selected object's current picture and bounds.
    void syncSelected() const;
    void sync(const PrintObject *object) const;

private:
    PrintFrame *m_frame;
    PrintObject *m_marked = nullptr;
};

} // namespace tamrix
