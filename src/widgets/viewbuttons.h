#pragma once
// The 21 x 21 view buttons (parameters "X", date objects, print preview) of
// the main window's header and of the group window, with their glyphs.
#include <QIcon>
#include <QString>

class QToolButton;
class QWidget;

namespace tamrix {

enum class ViewGlyph {
    Parameters,
    Date,
    Preview
};

// The 16 x 16 glyph of a view button.
QIcon viewGlyph(ViewGlyph kind);

// A checkable, auto-raised 21 x 21 button whose hint is the text of `hintKey`.
QToolButton *makeViewButton(QWidget *parent, const char *name, ViewGlyph glyph, const QString &hintKey);

} // namespace tamrix
