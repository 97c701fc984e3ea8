/*
 * Implements the service frame's setting dialogs on one base that keeps OK disabled until the
 * access level allows changes and the subclass reports complete values. The frame presets a
 * dialog, sets its level and device type, and when the dialog is accepted the base's done() calls
 * the subclass's write() and keeps the result for acceptedWrite(). The time and date dialogs share
 * three wrapping fields and a "from PC" check box; while it is checked, a 500 ms timer refills the
 * fields from now(). The direction, infeed and speed dialogs share one combo box, and the speed
 * dialog adds a set-value row that is shown only while item 0 is current.
 */
#include "service/widgets/settingdialogs.h"

#include "model/colors.h"
#include "widgets/numberedit.h"
#include "lang/textbinding.h"
#include "lang/textregistry.h"
#include "service/accesslevel.h"
#include "service/servicetables.h"
#include "service/servicetexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace tamrix {

using namespace service;

// --- SettingDialog -------------------------------------------------------------

SettingDialog::SettingDialog(const QString &windowKey, SettingKind kind, QWidget *parent)
    : ServiceDialog(windowKey, true, parent)
    , m_kind(kind)
{
    // OK starts disabled and stays so until updateOk() finds both the level's right and complete
    // values, at the latest on the first showEvent.
    okButton()->setEnabled(false);
}

void SettingDialog::setAccessLevel(int level)
{
    // Only the level's settingDialogsOk right is kept. OK is re-evaluated at once, so lowering the
    // level while the dialog is open disables OK immediately.
    m_levelAllowsOk = rightsForLevel(level).settingDialogsOk;
    updateOk();
}

void SettingDialog::updateOk()
{
    // Both conditions must hold: a level that allows changes with an empty field, or complete
    // values with a level that forbids changes, leaves OK disabled.
    okButton()->setEnabled(m_levelAllowsOk && valuesComplete());
}

void SettingDialog::showEvent(QShowEvent *event)
{
    ServiceDialog::showEvent(event);
    // OK is re-evaluated on every show because presets or level changes made while the dialog was
    // hidden may have changed the inputs. Focus starts on Cancel rather than on a field.
    updateOk();
    cancelButton()->setFocus();
}

void SettingDialog::done(int result)
{
    // The write is taken only on acceptance and before the base closes the dialog, so it reflects
    // the controls at the moment OK was pressed. A rejected dialog leaves the previously accepted
    // write in place.
    if (result == QDialog::Accepted)
        m_accepted = write(m_deviceType);
    ServiceDialog::done(result);
}

// --- ClockDialog ---------------------------------------------------------------

ClockDialog::ClockDialog(const QString &windowKey, SettingKind kind, QWidget *parent)
    : SettingDialog(windowKey, kind, parent)
{
    // The timer is connected to takePcClock() by each subclass constructor, because takePcClock is
    // pure virtual and cannot reach the subclass from this constructor.
    m_timer = new QTimer(this);
    m_timer->setInterval(500);
}

// The row number doubles as the index into m_fields and m_ranges (0..2), which takePcClock,
// normalise and write rely on. Every text change of the field runs fieldsChanged().
void ClockDialog::addRow(int row, WrappingField *field, const QString &labelName, const QString &rangeText)
{
    auto *label = new QLabel(group());
    label->setObjectName(labelName);
    bind(label, "text", labelName + QStringLiteral("->Caption"));
    auto *range = new QLabel(rangeText, group());
    range->setObjectName(QStringLiteral("Label_Bereich%1").arg(row));
    grid()->addWidget(label, row, 0);
    grid()->addWidget(field, row, 1);
    grid()->addWidget(range, row, 2);
    m_fields[row] = field;
    m_ranges[row] = range;
    connect(field, &WrappingField::textChanged, this, [this] { fieldsChanged(); });
}

void ClockDialog::fromPcToggled(bool on)
{
    // While "from PC" is on, the fields lose up/down stepping and turn silver. The timer refills
    // them every 500 ms, and takePcClock() also runs once right away so the fields are current
    // before the first tick.
    for (WrappingField *f : m_fields) {
        f->setUpDownEnabled(!on);
        f->setBaseColour(on ? colors::silver : colors::skyBlue);
    }
    if (on) {
        m_timer->start();
        takePcClock();
    } else {
        m_timer->stop();
    }
}

void ClockDialog::fieldsChanged()
{
    // normalise() runs before updateOk() so that the check in valuesComplete() sees a day that has
    // already been clamped to the month.
    normalise();
    updateOk();
}

void ClockDialog::showEvent(QShowEvent *event)
{
    // setChecked(true) on a box that is already checked emits no toggled signal, so in that case
    // fromPcToggled is called directly to restart the timer that done() stopped. Either way, every
    // showing starts in "from PC" mode.
    if (m_fromPc->isChecked())
        fromPcToggled(true);
    else
        m_fromPc->setChecked(true);
    SettingDialog::showEvent(event);
}

void ClockDialog::done(int result)
{
    // Stopping the timer first keeps ticks from rewriting the fields once the write has been taken
    // or while the dialog is hidden.
    m_timer->stop();
    SettingDialog::done(result);
}

// --- TimeDialog ------------------------------------------------------------------

TimeDialog::TimeDialog(QWidget *parent)
    : ClockDialog(QStringLiteral("FormServiceZeit"), SettingKind::Time, parent)
{
    // Rows 0, 1 and 2 are hours, minutes and seconds, the order in which takePcClock and write
    // index m_fields.
    addRow(0, new WrappingField(QStringLiteral("Edit_Stunden"), 0, 23, 2, group()), QStringLiteral("Label_Stunden"), QStringLiteral("[0..23]"));
    addRow(1, new WrappingField(QStringLiteral("Edit_Minuten"), 0, 59, 2, group()), QStringLiteral("Label_Minuten"), QStringLiteral("[0..59]"));
    addRow(2, new WrappingField(QStringLiteral("Edit_Sekunden"), 0, 59, 2, group()), QStringLiteral("Label_Sekunden"), QStringLiteral("[0..59]"));
    m_fromPc = new QCheckBox(group());
    m_fromPc->setObjectName(QStringLiteral("CheckBox_ZeitVonPC"));
    bind(m_fromPc, "text", QStringLiteral("CheckBox_ZeitVonPC->Caption"));
    grid()->addWidget(m_fromPc, 3, 0, 1, 3);
    connect(m_fromPc, &QCheckBox::toggled, this, [this](bool on) { fromPcToggled(on); });
    connect(m_timer, &QTimer::timeout, this, [this] { takePcClock(); });
}

void TimeDialog::takePcClock()
{
    // All three parts come from one now() call, so they belong to the same instant.
    const QTime t = now().time();
    m_fields[0]->setValue(t.hour());
    m_fields[1]->setValue(t.minute());
    m_fields[2]->setValue(t.second());
}

bool TimeDialog::valuesComplete() const
{
    bool ok[3] = {};
    // The texts themselves are checked rather than the fields' limits. An empty or non-numeric
    // field, or for example "24" hours, makes the values incomplete.
    const int h = m_fields[0]->text().toInt(&ok[0]);
    const int m = m_fields[1]->text().toInt(&ok[1]);
    const int s = m_fields[2]->text().toInt(&ok[2]);
    return ok[0] && ok[1] && ok[2] && h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}

SettingWrite TimeDialog::write(int) const
{
    // Taken from the PC's clock: the time at the moment of sending.
    if (m_fromPc->isChecked())
        return SettingWrite::forTimeFromPc();
    // The device type is not used for the time. The three field texts go to timePayload as they
    // stand.
    return SettingWrite::forTime(timePayload(m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text()));
}

// --- DateDialog --------------------------------------------------------------------

DateDialog::DateDialog(QWidget *parent)
    : ClockDialog(QStringLiteral("FormServiceDatum"), SettingKind::Date, parent)
{
    // The hidden weekday edit serves as the date's validity flag. normalise() fills it only for a
    // valid date, and valuesComplete() requires it to be non-empty.
    m_weekday = new QLineEdit(group());
    m_weekday->setObjectName(QStringLiteral("Edit_WochenTag"));
    m_weekday->hide();
    addRow(0, new WrappingField(QStringLiteral("Edit_Tag"), 1, 31, 2, group()), QStringLiteral("Label_Tag"), QStringLiteral("[1..31]"));
    addRow(1, new WrappingField(QStringLiteral("Edit_Monat"), 1, 12, 2, group()), QStringLiteral("Label_Monat"), QStringLiteral("[1..12]"));
    // The year range 2000..2099 matches the bounds that valuesComplete() checks.
    addRow(2, new WrappingField(QStringLiteral("Edit_Jahr"), 2000, 2099, 4, group()), QStringLiteral("Label_Jahr"), QStringLiteral("[2000..2099]"));
    m_fromPc = new QCheckBox(group());
    m_fromPc->setObjectName(QStringLiteral("CheckBox_DatumVonPC"));
    bind(m_fromPc, "text", QStringLiteral("CheckBox_DatumVonPC->Caption"));
    grid()->addWidget(m_fromPc, 3, 0, 1, 3);
    connect(m_fromPc, &QCheckBox::toggled, this, [this](bool on) { fromPcToggled(on); });
    connect(m_timer, &QTimer::timeout, this, [this] { takePcClock(); });
    // No field has emitted textChanged yet, so normalise() is called here once to make the day
    // range and the weekday consistent with the initial values.
    normalise();
}

void DateDialog::takePcClock()
{
    const QDate d = now().date();
    // Month and year first, so that the day's range fits the new month.
    m_fields[2]->setValue(d.year());
    m_fields[1]->setValue(d.month());
    m_fields[0]->setValue(d.day());
}

void DateDialog::normalise()
{
    bool okYear = false, okMonth = false, okDay = false;
    const int year = m_fields[2]->text().toInt(&okYear);
    const int month = m_fields[1]->text().toInt(&okMonth);
    const int day = m_fields[0]->text().toInt(&okDay);
    // days stays 0 when the year or month does not parse, and the day's maximum and range label
    // are then left unchanged.
    const int days = okYear && okMonth ? daysInMonth(year, month) : 0;
    if (days > 0) {
        m_fields[0]->setMaximum(days);
        // For example, if daysInMonth gives 29, the day's maximum becomes 29 and the label reads
        // "[1..29]".
        m_ranges[0]->setText(QStringLiteral("[1..%1]").arg(days));
        // A day past the month's end is lowered to the last day and the method returns; the
        // weekday is set on the re-entry that follows.
        if (okDay && day > days) {
            m_fields[0]->setValue(days); // comes back here through textChanged
            return;
        }
    }
    const QDate date(year, month, day);
    // The weekday text is cleared for any unparsable or invalid date, which makes valuesComplete()
    // fail. Otherwise it holds printerWeekday's number for the date.
    m_weekday->setText(okYear && okMonth && okDay && date.isValid() ? QString::number(printerWeekday(date)) : QString());
}

bool DateDialog::valuesComplete() const
{
    bool ok[3] = {};
    const int day = m_fields[0]->text().toInt(&ok[0]);
    const int month = m_fields[1]->text().toInt(&ok[1]);
    const int year = m_fields[2]->text().toInt(&ok[2]);
    // The year and month are checked first, so daysInMonth only ever sees a month in 1..12 and a
    // year in 2000..2099.
    if (!ok[0] || !ok[1] || !ok[2] || month < 1 || month > 12 || year < 2000 || year > 2099)
        return false;
    return day >= 1 && day <= daysInMonth(year, month) && !m_weekday->text().isEmpty();
}

SettingWrite DateDialog::write(int) const
{
    if (m_fromPc->isChecked())
        return SettingWrite::forDateFromPc();
    return SettingWrite::forDate(datePayload(m_fields[0]->text(), m_fields[1]->text(), m_fields[2]->text()));
}

// --- ChoiceDialog ----------------------------------------------------------------

ChoiceDialog::ChoiceDialog(const QString &windowKey, SettingKind kind, const QString &comboName,
                           const QString &labelName, QWidget *parent)
    : SettingDialog(windowKey, kind, parent)
{
    auto *label = new QLabel(group());
    label->setObjectName(labelName);
    bind(label, "text", labelName + QStringLiteral("->Caption"));
    m_combo = new QComboBox(group());
    m_combo->setObjectName(comboName);
    m_combo->setMinimumWidth(120);
    grid()->addWidget(label, 0, 0);
    grid()->addWidget(m_combo, 0, 1, 1, 3);
    // Every selection change re-evaluates OK: choosing an item can enable it, and index -1
    // disables it.
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { updateOk(); });
}

void ChoiceDialog::preset(int index)
{
    // An out-of-range index, such as 5 on a three-item combo or -2, selects nothing and leaves OK
    // disabled until the user chooses an item.
    m_combo->setCurrentIndex(index >= 0 && index < m_combo->count() ? index : -1);
    // updateOk is called explicitly because setting an unchanged index emits no
    // currentIndexChanged.
    updateOk();
}

bool ChoiceDialog::valuesComplete() const
{
    return m_combo->currentIndex() >= 0;
}

namespace {

// Refills a combo box from "\n"-separated items, keeping the selection.
void setItems(QComboBox *combo, const QString &items)
{
    // Signals are blocked while the items are refilled, so the transient -1 index does not reach
    // the dialog's handlers. The old index is kept if the new list still has that many items;
    // otherwise nothing is selected. An empty `items` yields one empty item.
    const int index = combo->currentIndex();
    combo->blockSignals(true);
    combo->clear();
    combo->addItems(items.split(QLatin1Char('\n')));
    combo->setCurrentIndex(index < combo->count() ? index : -1);
    combo->blockSignals(false);
}

} // namespace

DirectionDialog::DirectionDialog(QWidget *parent)
    : ChoiceDialog(QStringLiteral("FormServiceRichtung"), SettingKind::Direction, QStringLiteral("ComboBox_Druckrichtung"),
                   QStringLiteral("Label_Druckrichtung"), parent)
{
    // The combo index equals the direction number passed to directionText, and write() hands that
    // index to directionPayload.
    for (int i = 0; i < kDirectionCount; ++i)
        m_combo->addItem(directionText(i));
    // Adding the first item to an empty combo selects it; resetting to -1 makes the dialog start
    // with nothing chosen and OK disabled.
    m_combo->setCurrentIndex(-1);
}

SettingWrite DirectionDialog::write(int deviceType) const
{
    return SettingWrite::forDirection(directionPayload(m_combo->currentIndex(), deviceType));
}

InfeedDialog::InfeedDialog(QWidget *parent)
    : ChoiceDialog(QStringLiteral("FormServiceEinlauf"), SettingKind::Infeed, QStringLiteral("ComboBox_Modus"),
                   QStringLiteral("Label_Modus"), parent)
{
    // The items are a registry text. Each time bindText delivers it, setItems refills the combo
    // and keeps the chosen index where it still exists.
    bindText(m_combo, infeedItemsKey(), [this](const QString &items) { setItems(m_combo, items); });
    m_combo->setCurrentIndex(-1);
}

SettingWrite InfeedDialog::write(int deviceType) const
{
    return SettingWrite::forInfeed(infeedPayload(m_combo->currentIndex(), deviceType));
}

SpeedDialog::SpeedDialog(QWidget *parent)
    : ChoiceDialog(QStringLiteral("FormServiceGeschwindigkeit"), SettingKind::Speed, QStringLiteral("ComboBox_Taktquelle"),
                   QStringLiteral("Label_Taktquelle"), parent)
{
    bindText(m_combo, clockSourceItemsKey(),
             [this](const QString &items) { setItems(m_combo, items); });
    m_combo->setCurrentIndex(-1);

    auto *label = new QLabel(group());
    label->setObjectName(QStringLiteral("Label_DruckgeschwindigkeitSoll"));
    bind(label, "text", QStringLiteral("Label_DruckgeschwindigkeitSoll->Caption"));
    m_setValue = new NumberEdit(group());
    m_setValue->setObjectName(QStringLiteral("UpDown_DruckgeschwindigkeitSoll"));
    m_setValue->lineEdit()->setObjectName(QStringLiteral("Edit_DruckgeschwindigkeitSoll"));
    // The range 1..1000 and the initial value 1 match the "[1..1000]" label beside the edit.
    m_setValue->setRange(1, 1000);
    m_setValue->setValue(1);
    m_setValue->setFixedSize(70, 21);
    auto *unit = new QLabel(group());
    unit->setObjectName(QStringLiteral("Label_DruckgeschwindigkeitSollEinheit"));
    bind(unit, "text", QStringLiteral("Label_DruckgeschwindigkeitSollEinheit->Caption"));
    auto *range = new QLabel(QStringLiteral("[1..1000]"), group());
    range->setObjectName(QStringLiteral("Label_DruckgeschwindigkeitSollBereich"));
    grid()->addWidget(label, 1, 0);
    grid()->addWidget(m_setValue, 1, 1);
    grid()->addWidget(unit, 1, 2);
    grid()->addWidget(range, 1, 3);
    // The four widgets of the set-value row are collected so that updateRow() can show or hide
    // them together.
    m_row = {label, m_setValue, unit, range};
    // This connection is made after ChoiceDialog's own, so on a selection change OK is
    // re-evaluated before the row's visibility changes.
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { updateRow(); });
    connect(m_setValue->lineEdit(), &QLineEdit::textChanged, this, [this] { setValueEdited(); });
    updateRow();
}

void SpeedDialog::preset(int sourceIndex, int setSpeed)
{
    ChoiceDialog::preset(sourceIndex);
    // The selection comes first, then the set value. The explicit updateRow covers a preset that
    // leaves the index unchanged and so emits no signal.
    m_setValue->setValue(setSpeed);
    updateRow();
}

bool SpeedDialog::setValueRowVisible() const
{
    // isHidden reflects updateRow()'s own setting even while the dialog itself is not shown, which
    // isVisible would not.
    return !m_setValue->isHidden();
}

void SpeedDialog::updateRow()
{
    // Only clock source 0 shows the row. With no selection (-1) or any other source, the row is
    // hidden.
    const bool internal = m_combo->currentIndex() == 0;
    for (QWidget *w : m_row)
        w->setVisible(internal);
}

void SpeedDialog::setValueEdited()
{
    // Empty: the edit turns red. Otherwise the number (or the position) is
    // clamped to 1..1000 and written back.
    if (!isVisible() || m_setValue->isEmptyText())
        return;
    m_setValue->commit();
    QPalette pal = m_setValue->lineEdit()->palette();
    pal.setColor(QPalette::Base, colors::moneyGreen);
    m_setValue->lineEdit()->setPalette(pal);
}

void SpeedDialog::showEvent(QShowEvent *event)
{
    updateRow();
    ChoiceDialog::showEvent(event);
}

void SpeedDialog::accept()
{
    // An empty edit on OK takes the edit's position() as its value, so write() reads a number
    // rather than an empty text.
    if (m_setValue->isEmptyText())
        m_setValue->setValue(m_setValue->position());
    ChoiceDialog::accept();
}

SettingWrite SpeedDialog::write(int deviceType) const
{
    // The set-value text is passed whatever the source is; speedPayload receives the source index
    // and device type along with it.
    return SettingWrite::forSpeed(speedPayload(m_combo->currentIndex(), m_setValue->text(), deviceType));
}

} // namespace tamrix
