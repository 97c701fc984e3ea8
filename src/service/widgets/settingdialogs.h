#pragma once
// The five setting dialogs of the service frame: printer time, date, speed
// with its clock source, print direction and infeed detection. Each is
// preset by the frame, and on OK hands the frame the write it asks for
// (write()), taken from its controls at that moment.
//
// OK is enabled only where the access level allows changing settings
// (setAccessLevel) and the dialog's values are complete: a valid time or
// date, a chosen direction, infeed mode or clock source.
#include "service/servicemachine.h"
#include "service/widgets/servicedialog.h"

#include <QDateTime>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace tamrix {

class NumberEdit;

class SettingDialog : public ServiceDialog {
    Q_OBJECT
public:
    SettingDialog(const QString &windowKey, service::SettingKind kind,
                  QWidget *parent = nullptr);

    service::SettingKind kind() const { return m_kind; }
    // The write the dialog's controls ask for, after the device rules of
    // the printer's device type.
    virtual service::SettingWrite write(int deviceType) const = 0;

    void setAccessLevel(int level);
    bool levelAllowsOk() const { return m_levelAllowsOk; }

    // The device type whose rules apply to the write taken on OK.
    void setDeviceType(int deviceType) { m_deviceType = deviceType; }
    // The write taken from the controls when OK was pressed.
    const service::SettingWrite &acceptedWrite() const { return m_accepted; }

    // The PC's clock (tests replace it).
    using Now = std::function<QDateTime()>;
    void setNow(Now now) { m_now = std::move(now); }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    // Enables OK when the level allows it and the values are complete.
    virtual bool valuesComplete() const = 0;
    void updateOk();
    QDateTime now() const { return m_now ? m_now() : QDateTime::currentDateTime(); }

private:
    service::SettingKind m_kind;
    bool m_levelAllowsOk = false;
    int m_deviceType = -1;
    service::SettingWrite m_accepted;
    Now m_now;
};

// Time and date: three wrapping fields, a "from PC" check box and its 500 ms timer.
class ClockDialog : public SettingDialog {
    Q_OBJECT
public:
    ClockDialog(const QString &windowKey, service::SettingKind kind, QWidget *parent);

    WrappingField *field(int i) const { return m_fields[i]; }
    QCheckBox *fromPc() const { return m_fromPc; }
    QTimer *timer() const { return m_timer; }
    // Fills the fields from the PC's clock (the timer's tick).
    virtual void takePcClock() = 0;

protected:
    void addRow(int row, WrappingField *field, const QString &labelName,
                const QString &rangeText);
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    void fromPcToggled(bool on);
    void fieldsChanged();
    virtual void normalise() { }

    WrappingField *m_fields[3] = {};
    QLabel *m_ranges[3] = {};
    QCheckBox *m_fromPc = nullptr;
    QTimer *m_timer = nullptr;
};

class TimeDialog : public ClockDialog {
    Q_OBJECT
public:
    explicit TimeDialog(QWidget *parent = nullptr);
    service::SettingWrite write(int deviceType) const override;
    void takePcClock() override;

protected:
    bool valuesComplete() const override;
};

class DateDialog : public ClockDialog {
    Q_OBJECT
public:
    explicit DateDialog(QWidget *parent = nullptr);
    service::SettingWrite write(int deviceType) const override;
    void takePcClock() override;
    QLineEdit *weekday() const { return m_weekday; }
    QLabel *dayRange() const { return m_ranges[0]; }

protected:
    bool valuesComplete() const override;
    void normalise() override;

private:
    QLineEdit *m_weekday;
};

// A dialog with one combo box of choices.
class ChoiceDialog : public SettingDialog {
    Q_OBJECT
public:
    ChoiceDialog(const QString &windowKey, service::SettingKind kind, const QString &comboName,
                 const QString &labelName, QWidget *parent);
    QComboBox *combo() const { return m_combo; }
    // Selects item `index` (-1: none).
    void preset(int index);

protected:
    bool valuesComplete() const override;
    QComboBox *m_combo;
};

class DirectionDialog : public ChoiceDialog {
    Q_OBJECT
public:
    explicit DirectionDialog(QWidget *parent = nullptr);
    service::SettingWrite write(int deviceType) const override;
};

class InfeedDialog : public ChoiceDialog {
    Q_OBJECT
public:
    explicit InfeedDialog(QWidget *parent = nullptr);
    service::SettingWrite write(int deviceType) const override;
};

class SpeedDialog : public ChoiceDialog {
    Q_OBJECT
public:
    explicit SpeedDialog(QWidget *parent = nullptr);
    service::SettingWrite write(int deviceType) const override;
    // The clock source item and the set value shown.
    void preset(int sourceIndex, int setSpeed);
    NumberEdit *setValue() const { return m_setValue; }
    bool setValueRowVisible() const;

protected:
    void showEvent(QShowEvent *event) override;
    void accept() override;

private:
    void updateRow();
    void setValueEdited();
    NumberEdit *m_setValue;
    QList<QWidget *> m_row;
};

} // namespace tamrix
