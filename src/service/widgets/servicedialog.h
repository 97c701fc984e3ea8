#pragma once
// What the dialogs of the service area share: a fixed-size modal window
// without border icons, font Verdana 8 points, one group box for the
// controls and a bottom panel with "OK" (default) and, for the setting
// dialogs, "Abbrechen". Texts come from the registry under the window's key
// ("FormServiceZeit->BitBtn_OK->Caption").
//
// WrappingField is the read-only number edit with an up-down of the time and
// date dialogs: the up-down wraps from the maximum to the minimum and back.
#include "widgets/basedialog.h"

#include <QGroupBox>
#include <QWidget>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tamrix {

class ServiceDialog : public BaseDialog {
    Q_OBJECT
public:
    // `windowKey` is the window part of the dialog's keys and its objectName.
    // A dialog without button texts of its own in the language files names
    // the window whose OK and Cancel texts it shows as `buttonWindowKey`.
    // The caption is the text of windowKey->Caption.
    ServiceDialog(const QString &windowKey, bool withCancel, QWidget *parent = nullptr,
                  const QString &buttonWindowKey = {});

    QString key(const QString &rest) const { return m_windowKey + QStringLiteral("->") + rest; }
    // Binds a property to the key windowKey->rest.
    void bind(QObject *object, const char *property, const QString &rest);

    QGroupBox *group() const { return m_group; }
    QGridLayout *grid() const { return m_grid; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QString m_windowKey;
    QGroupBox *m_group;
    QGridLayout *m_grid;
    QPushButton *m_ok;
    QPushButton *m_cancel = nullptr;
};

class WrappingField : public QWidget {
    Q_OBJECT
public:
    // `digits`: the text is the number with leading zeros to this width.
    WrappingField(const QString &editName, int minimum, int maximum, int digits, QWidget *parent = nullptr);

    void setMaximum(int maximum);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    void setValue(int value); // written as it is (the text may be outside the range)
    QString text() const;
    void setText(const QString &text);
    // Enables the up-down only.
    void setUpDownEnabled(bool enabled);
    bool upDownEnabled() const;
    void setBaseColour(const QColor &colour);
    QLineEdit *edit() const { return m_edit; }
    // One step of the up-down (+1 or -1), wrapping at the ends.
    void step(int direction);

signals:
    void textChanged(const QString &text);

private:
    QLineEdit *m_edit;
    QToolButton *m_up;
    QToolButton *m_down;
    int m_min;
    int m_max;
    int m_digits;
};

} // namespace tamrix
