#pragma once
// A numeric edit with an up-down control. Its convention, shared by every
// numeric field of the program: the text is trimmed; an empty text turns the
// field red and is not used; otherwise the number is read (an unreadable text
// falls back to the up-down position), clamped to the range, written back,
// and only then used. commit() runs the convention; the up-down buttons and
// the Up/Down keys step the position and refresh the text themselves.
#include <QWidget>
#include <optional>

class QLineEdit;
class QToolButton;

namespace tamrix {

class NumberEdit : public QWidget {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr);

    void setRange(int minimum, int maximum);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

    // Sets position and text (clamped).
    void setValue(int value);
    // The up-down position: the last value used.
    int position() const { return m_position; }

    // Runs the convention on the current text. Empty: the field turns red and
    // the answer is empty. Otherwise the clamped number, which is also written
    // back and becomes the position.
    std::optional<int> commit();
    // commit(), or the position when the text is empty.
    int value();

    bool isEmptyText() const;
    bool isRed() const { return m_red; }
    QLineEdit *lineEdit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);

signals:
    // A value was used: after a step of the up-down or a commit that found a
    // number (Enter or leaving the field).
    void valueChanged(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void stepBy(int steps);
    void updateColour();

    QLineEdit *m_edit;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_min = 0;
    int m_max = 99;
    int m_position = 0;
    bool m_red = false;
};

} // namespace tamrix
