/*
 * Tracks the selected object of the frame's print text and a focus mark drawn into one object's
 * picture. m_marked names the object that carries the mark. edit::toggleFocusMark both draws and
 * removes it, and after each toggle the object's element is synced so the frame shows the change.
 */
#include "edit/widgets/workingselection.h"

#include "edit/editlogic.h"
#include "model/printtext.h"
#include "widgets/printelement.h"
#include "widgets/printframe.h"

namespace tamrix {

PrintText &WorkingSelection::text() const
{
    return m_frame->text();
}

PrintObject *WorkingSelection::selected() const
{
    return m_frame->text().selected();
}

PrintElement *WorkingSelection::elementOf(const PrintObject *object) const
{
    // A null object, or one with no element in the frame, yields nullptr after a linear search.
    if (!object)
        return nullptr;
    for (PrintElement *e : m_frame->elements())
        if (e->object() == object)
            return e;
    return nullptr;
}

void WorkingSelection::select(PrintObject *object)
{
    // Selecting only takes a stale mark away; a new mark appears only through drawMark.
    if (m_marked && m_marked != object)
        removeMark();
    text().selectObject(object);
}

void WorkingSelection::clear()
{
    removeMark();
    text().clearSelection();
}

void WorkingSelection::drawMark()
{
    PrintObject *o = selected();
    // Returning when the object is already marked avoids toggling its mark off again.
    if (!o || m_marked == o)
        return;
    if (m_marked)
        removeMark();
    edit::toggleFocusMark(o->picture);
    m_marked = o;
    sync(o);
}

void WorkingSelection::removeMark()
{
    if (!m_marked)
        return;
    PrintObject *o = m_marked;
    // m_marked is cleared before the list check, so a deleted object is forgotten either way.
    m_marked = nullptr;
    // The object may have left the list (deleted): its picture is dropped
    // with it, so only objects still in the print text are repainted.
    if (text().indexOf(o) < 0)
        return;
    edit::toggleFocusMark(o->picture);
    sync(o);
}

void WorkingSelection::syncSelected() const
{
    sync(selected());
}

void WorkingSelection::sync(const PrintObject *object) const
{
    if (PrintElement *e = elementOf(object))
        e->sync();
}

} // namespace tamrix
