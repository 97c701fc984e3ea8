#pragma once
// One object of a print text on screen: shows the object's picture at its
// bounds inside the print area. White is transparent for text and graphic
// objects; date objects are shown opaque. The data belongs to the print text.
#include <QPixmap>
#include <QWidget>

namespace tamrix {

class PrintObject;

class PrintElement : public QWidget {
    Q_OBJECT
public:
    PrintElement(PrintObject *object, QWidget *printArea);

    PrintObject *object() const { return m_object; }
    // Takes bounds and picture from the object again.
    void sync();
    // Click mode 0 ... 5 (from the frame mode): 0 and 1 let clicks through
    // to the print area.
    void setClickMode(int mode);
    int clickMode() const { return m_clickMode; }
    bool isTransparentShown() const { return m_transparent; }
    // While a print text is edited, a graphic object without a black dot
    // (a new one, whose picture is still empty) shows its placeholder text
    // in a dotted frame, so that it can be seen and picked; the object and
    // its printed dots stay as they are.
    void setEditing(bool editing);
    bool showsPlaceholder() const { return m_editing && m_blankGraphic; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PrintObject *m_object;
    QPixmap m_pixmap;
    int m_clickMode = 0;
    bool m_transparent = true;
    bool m_blankGraphic = false;
    bool m_editing = false;
};

} // namespace tamrix
