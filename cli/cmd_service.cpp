// Verbs of the service area: read every setting the service frame shows, and
// change one setting with the service frame's write sequence.
#include "command.h"
#include "englishtexts.h"
#include "journalsession.h"
#include "recovery.h"
#include "printerconnection.h"

#include "link/commandtransferprinter.h"
#include "link/printercommands.h"
#include "link/printersearch.h"
#include "link/protocol.h"
#include "link/seriallink.h"
#include "service/servicemachine.h"
#include "service/servicetables.h"
#include "service/servicetexts.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QThread>
#include <QTime>

namespace tamrixctl {
namespace {

using namespace tamrix;
using service::ServiceMachine;

// A reading step that fails this often in a row ends the verb.
constexpr int kReadTries = 20;
// Pause in milliseconds that runSet takes after a write tick that left the machine on the same
// step, so waiting for the printer does not spin the processor.
constexpr int kTickMs = 10;

// Runs one full reading pass (1000 ... 2003). False when a step kept failing.
bool readAll(ServiceMachine &machine, const QString &verb)
{
    // startReading begins a pass. passes() counts completed passes, so the loop below runs until
    // that count differs from the value captured here.
    machine.startReading();
    const int passes = machine.passes();
    while (machine.passes() == passes) {
        // The step is taken before the tick so that the error names the step being attempted, not
        // the one the machine may have moved on to.
        const int step = machine.step();
        machine.tick();
        // failedTries is the machine's count of failures in a row. Once it reaches kReadTries
        // (20), the pass is abandoned and the caller gets false.
        if (machine.failedTries() >= kReadTries) {
            verbError(verb, QStringLiteral("the printer does not answer (step %1)").arg(step));
            return false;
        }
    }
    return true;
}

// A field the printer did not report is null.
QJsonValue field(service::FieldState state, const QJsonValue &value)
{
    // Only a field in the Read state passes its value through. Any other state yields JSON null,
    // whatever the readout holds for that field.
    return state == service::FieldState::Read ? value : QJsonValue();
}

// Maps a printer code to its name by position. A negative or too-large index yields null instead
// of failing; for example, index 3 in the three-entry directions list gives null.
QJsonValue word(const QStringList &words, int index)
{
    return index >= 0 && index < words.size() ? QJsonValue(words[index]) : QJsonValue();
}

// "300 DPI" -> 300, "100 %" -> 100.
int leadingNumber(const char *text)
{
    // Keeps the text before the first space and converts it. Text without a leading number gives
    // 0, because QString::toInt returns 0 when it fails.
    return QString::fromLatin1(text).section(QLatin1Char(' '), 0, 0).toInt();
}

// Builds the object printed by `settings` from one readout. Every key is inserted even when it was
// not read, so the object always has the same key set, with null standing for unread values. The
// lists below are indexed by the printer's codes, so their order decides which name each code
// gets.
QJsonObject settingsJson(const service::ServiceReadout &r)
{
    using namespace service;
    using service::FieldState;
    // Static, so each list is built once on the first call and reused by later calls.
    static const QStringList deviceTypes{QStringLiteral("TUMA"), QStringLiteral("VEL1"), QStringLiteral("ZET"),
                                         QStringLiteral("Tiverno"), QStringLiteral("KAL"), QStringLiteral("KAL2")};
    static const QStringList directions{QStringLiteral("-->"), QStringLiteral("<--"), QStringLiteral("<->")};
    static const QStringList clockSources{QStringLiteral("internal"), QStringLiteral("external")};
    static const QStringList infeeds{QStringLiteral("off"), QStringLiteral("positive"), QStringLiteral("negative")};
    static const QStringList panels{QStringLiteral("none"), QStringLiteral("switch"), QStringLiteral("Pultor"),
                                    QStringLiteral("Pultor+Buzzer")};
    QJsonObject o;
    // deviceType and generation share deviceState: both are present or both are null.
    o.insert(QStringLiteral("deviceType"), field(r.deviceState, word(deviceTypes, r.deviceType)));
    o.insert(QStringLiteral("generation"), field(r.deviceState, r.generation));
    o.insert(QStringLiteral("direction"), field(r.directionState, word(directions, r.direction)));
    // directionFixed and infeedFixed are inserted as they stand, without a state check, so they
    // appear even when direction or infeed was not read.
    o.insert(QStringLiteral("directionFixed"), r.directionFixed);
    o.insert(QStringLiteral("clockSource"), field(r.clockSourceState, word(clockSources, r.clockSource)));
    // setSpeed depends on the clock-source state, not on a state of its own; the actual speed uses
    // speedState.
    o.insert(QStringLiteral("setSpeed"), field(r.clockSourceState, r.setSpeed));
    o.insert(QStringLiteral("speed"), field(r.speedState, r.actualSpeed));
    o.insert(QStringLiteral("infeed"), field(r.infeedState, word(infeeds, r.infeed)));
    o.insert(QStringLiteral("infeedFixed"), r.infeedFixed);
    // Quality needs both the Read state and a non-negative code before qualityRow is consulted;
    // anything else gives null.
    if (r.qualityState == FieldState::Read && r.qualityCode >= 0) {
        const QualityRow &q = qualityRow(r.qualityCode);
        // The row's texts are reduced to their leading numbers, e.g. "300 DPI" becomes 300 and
        // "100 %" becomes 100, while nozzleRows stays text.
        o.insert(QStringLiteral("quality"),
                 QJsonObject{{QStringLiteral("code"), r.qualityCode},
                             {QStringLiteral("horizontalDpi"), leadingNumber(q.horizontal)},
                             {QStringLiteral("verticalDpi"), leadingNumber(q.vertical)},
                             {QStringLiteral("inkUse"), leadingNumber(q.inkUse)},
                             {QStringLiteral("nozzleRows"), QLatin1String(q.nozzleRows)}});
    } else {
        o.insert(QStringLiteral("quality"), QJsonValue());
    }
    o.insert(QStringLiteral("panel"), field(r.deviceState, word(panels, r.generation)));
    // panelCode has no state of its own: only a value in 0..15 is reported, and any other value,
    // such as -1, gives null.
    o.insert(QStringLiteral("panelCode"), r.panelCode >= 0 && r.panelCode <= 15 ? QJsonValue(r.panelCode) : QJsonValue());
    o.insert(QStringLiteral("version"), field(r.versionState, QString::fromLatin1(r.versionText)));
    o.insert(QStringLiteral("headVoltage"), field(r.versionState, r.headVoltage));
    if (r.inputsState == FieldState::Read) {
        QJsonObject inputs;
        // inputStates turns the raw input bytes into one flag per row. Each of the kInputRows rows
        // is written as 1 or 0 under its label, and the raw bytes follow under "bytes".
        const auto states = inputStates(r.inputs);
        for (int row = 0; row < kInputRows; ++row)
            inputs.insert(inputRowLabel(row), states[static_cast<std::size_t>(row)] ? 1 : 0);
        QJsonArray bytes;
        for (std::uint8_t b : r.inputs)
            bytes.append(b);
        inputs.insert(QStringLiteral("bytes"), bytes);
        o.insert(QStringLiteral("inputs"), inputs);
    } else {
        o.insert(QStringLiteral("inputs"), QJsonValue());
    }
    o.insert(QStringLiteral("deviceName"), field(r.deviceNameState, QString::fromLatin1(r.deviceName)));
    // QDate and QTime reject impossible parts, e.g. month 0 or hour 25. Time or date then becomes
    // null even when clockState is Read.
    const QDate date(r.clock.year, r.clock.month, r.clock.day);
    const QTime time(r.clock.hour, r.clock.minute, r.clock.second);
    o.insert(QStringLiteral("time"),
             field(r.clockState, time.isValid() ? QJsonValue(time.toString(QStringLiteral("HH:mm:ss"))) : QJsonValue()));
    o.insert(QStringLiteral("date"),
             field(r.clockState, date.isValid() ? QJsonValue(date.toString(Qt::ISODate)) : QJsonValue()));
    // weekday is passed on as the printer's number, with no validity check like the one applied to
    // date and time.
    o.insert(QStringLiteral("weekday"), field(r.clockState, r.clock.weekday));
    return o;
}

// Takes no positional arguments, opens the printer on the given port or through the search, runs
// one reading pass and prints the readout as indented JSON. A nonzero result from openPrinter
// becomes the exit code as it is.
int runSettings(Context &ctx)
{
    if (!ctx.args.positional().isEmpty())
        throw UsageError{QStringLiteral("no arguments expected")};
    // commands is built on serial. Declared in this order, serial is destroyed after commands.
    link::SerialLink serial;
    link::PrinterCommands commands(serial);
    if (const int rc = openPrinter(ctx.port(), searchOptions(ctx.args), commands))
        return rc;
    // The machine gets the opened commands and an empty second argument. Its reading pass is the
    // only source of the readout printed below.
    ServiceMachine machine(commands, {});
    if (!readAll(machine, QStringLiteral("settings")))
        return kExitFailure;
    out(QString::fromUtf8(QJsonDocument(settingsJson(machine.readout())).toJson(QJsonDocument::Indented)));
    return kExitOk;
}

// What `set` was asked for, before the device rules (which need the
// printer's device type).
struct SetRequest {
    // kind decides which of the other fields makeWrite uses: index for direction and infeed, index
    // plus speed for speed, time or date for those two.
    service::SettingKind kind = service::SettingKind::Direction;
    int index = -1; // direction, infeed, clock source item
    int speed = 0;  // speed: set value
    QTime time;     // invalid: the PC's time when sending
    QDate date;     // invalid: the PC's date when sending
};

// Accepts only a whole number in lo..hi, inclusive. Text that is not a number, such as "12a", and
// values out of range both throw UsageError, so callers never see a partial value.
int parseNumber(const QString &text, int lo, int hi, const QString &what)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < lo || v > hi)
        throw UsageError{QStringLiteral("%1 must be a number in %2..%3").arg(what).arg(lo).arg(hi)};
    return v;
}

SetRequest parseSet(const QString &what, const QStringList &values)
{
    // values.value(0) gives an empty string when no value was given, and time and date treat that
    // like now or today. More than one value, or none for the other settings, is a usage error.
    const QString value = values.value(0);
    if (values.size() > 1 || (values.isEmpty() && what != QLatin1String("time") && what != QLatin1String("date")))
        throw UsageError{QStringLiteral("set %1 needs one value").arg(what)};
    SetRequest r;
    if (what == QLatin1String("time")) {
        r.kind = service::SettingKind::Time;
        if (!value.isEmpty() && value != QLatin1String("now")) {
            // The pattern checks only the shape, one or two digits per part. Ranges are checked
            // separately, so "25:00:00" matches here but fails on the hour.
            static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{1,2}):(\\d{1,2})$"));
            const auto m = re.match(value);
            if (!m.hasMatch())
                throw UsageError{QStringLiteral("the time must be HH:MM:SS or now")};
            // A time built from parts that passed these ranges is valid, so makeWrite sends it
            // rather than the computer's time.
            r.time = QTime(parseNumber(m.captured(1), 0, 23, QStringLiteral("the hour")),
                           parseNumber(m.captured(2), 0, 59, QStringLiteral("the minute")),
                           parseNumber(m.captured(3), 0, 59, QStringLiteral("the second")));
        }
    } else if (what == QLatin1String("date")) {
        r.kind = service::SettingKind::Date;
        if (!value.isEmpty() && value != QLatin1String("today")) {
            // Qt::ISODate parsing yields an invalid date for one that does not exist, e.g.
            // 2023-02-30, and the year window 2000..2099 is checked after it.
            r.date = QDate::fromString(value, Qt::ISODate);
            if (!r.date.isValid() || r.date.year() < 2000 || r.date.year() > 2099)
                throw UsageError{QStringLiteral("the date must be an existing YYYY-MM-DD in 2000..2099, or today")};
        }
    } else if (what == QLatin1String("speed")) {
        r.kind = service::SettingKind::Speed;
        // "external" selects index 1 and leaves speed at 0. Anything else selects index 0, the
        // internal clock, and must be a speed in 1..1000, so e.g. "fast" throws from parseNumber.
        if (value == QLatin1String("external")) {
            r.index = 1;
        } else {
            r.index = 0;
            r.speed = parseNumber(value, 1, 1000, QStringLiteral("the speed"));
        }
    } else if (what == QLatin1String("direction")) {
        r.kind = service::SettingKind::Direction;
        // Same order as the directions list in settingsJson, so an index stands for the same
        // direction when written and when read.
        const QStringList names{QStringLiteral("-->"), QStringLiteral("<--"), QStringLiteral("<->")};
        // indexOf gives -1 for a value not in the list, which is refused just below.
        r.index = static_cast<int>(names.indexOf(value));
        if (r.index < 0)
            throw UsageError{QStringLiteral("the direction must be -->, <-- or <-> (quoted for the shell)")};
    } else if (what == QLatin1String("infeed")) {
        r.kind = service::SettingKind::Infeed;
        const QStringList names{QStringLiteral("off"), QStringLiteral("positive"), QStringLiteral("negative")};
        r.index = static_cast<int>(names.indexOf(value));
        if (r.index < 0)
            throw UsageError{QStringLiteral("the infeed must be off, positive or negative")};
    } else {
        throw UsageError{QStringLiteral("unknown setting %1 (time, date, speed, direction, infeed)").arg(what)};
    }
    return r;
}

// Turns the request into the machine's write. The payload helpers get the printer's device type
// and apply its rules. A time or date left invalid selects the variants that take the computer's
// clock at the moment of sending.
service::SettingWrite makeWrite(const SetRequest &r, int deviceType)
{
    using namespace service;
    switch (r.kind) {
    case SettingKind::Direction: return SettingWrite::forDirection(directionPayload(r.index, deviceType));
    case SettingKind::Infeed: return SettingWrite::forInfeed(infeedPayload(r.index, deviceType));
    case SettingKind::Speed:
        return SettingWrite::forSpeed(speedPayload(r.index, QString::number(r.speed), deviceType));
    case SettingKind::Time:
        return r.time.isValid() ? SettingWrite::forTime(timePayload(r.time)) : SettingWrite::forTimeFromPc();
    case SettingKind::Date:
        return r.date.isValid() ? SettingWrite::forDate(datePayload(r.date)) : SettingWrite::forDateFromPc();
    }
    // Reached only for a kind outside the five handled above, and then returns a
    // default-constructed write.
    return {};
}

// Describes the write rather than the request, so any change the payload helpers made for the
// device type shows in the messages and the journal.
QString sentText(const service::SettingWrite &w)
{
    using namespace service;
    switch (w.kind) {
    case SettingKind::Direction: return QStringLiteral("direction %1").arg(w.direction);
    case SettingKind::Infeed: return QStringLiteral("infeed mode %1").arg(w.infeed);
    case SettingKind::Speed:
        return QStringLiteral("clock source %1, speed %2 mm/s").arg(w.speed.clockSource).arg(w.speed.speed);
    case SettingKind::Time:
        return w.timeFromPc ? QStringLiteral("the computer's time")
                            : QStringLiteral("time %1").arg(QTime(w.time.hour, w.time.minute, w.time.second)
                                                                .toString(QStringLiteral("HH:mm:ss")));
    case SettingKind::Date:
        return w.dateFromPc ? QStringLiteral("the computer's date")
                            : QStringLiteral("date %1").arg(QDate(w.date.year, w.date.month, w.date.day)
                                                                .toString(Qt::ISODate));
    }
    return {};
}

int runSet(Context &ctx, const QString &what)
{
    // Parsing comes first, so a usage error is raised before any port is opened.
    const SetRequest request = parseSet(what, ctx.args.positional());
    link::SerialLink serial;
    link::PrinterCommands commands(serial);
    if (const int rc = openPrinter(ctx.port(), searchOptions(ctx.args), commands))
        return rc;
    int state = 0;
    // Only a state that was read successfully and is the date update stops the verb with
    // kExitNotReady. A failed read lets the write go ahead.
    if (commands.readState(&state) == link::kResultOk && state == link::stateCode(link::PrinterState::DateUpdate)) {
        verbError(QStringLiteral("the printer is %1; nothing was sent").arg(stateText(state)));
        return kExitNotReady;
    }
    // The journal session gets the commands at begin, and its stateFound() is used below as the
    // state to return to.
    JournalSession journal(QStringLiteral("set"), {}, false);
    journal.begin(commands);
    // The device rules need only the device type, which the device name
    // carries: one request instead of the service frame's reading pass.
    link::DeviceInfo device;
    // The device name is retried up to kReadTries times. On giving up, the journal records the
    // state found as the state left and a refused entry, since nothing was sent.
    int failed = 0;
    while (commands.readDeviceName(&device) != link::kResultOk) {
        if (++failed >= kReadTries) {
            verbError(QStringLiteral("the printer does not answer (device name)"));
            journal.setLeft(journal.stateFound(), {});
            journal.finish(QString::fromLatin1(kJournalRefused),
                           QStringLiteral("the printer's device name could not be read; nothing was sent"));
            return kExitFailure;
        }
    }
    ServiceMachine machine(commands, {});
    machine.startReading(); // a write starts from the reading steps
    const service::SettingWrite write = makeWrite(request, device.deviceType);
    machine.startWrite(write);
    // writesEnded counts finished writes. The loop has no limit of its own and ends only when the
    // machine reports that the write ended. After a tick that did not change the step, it pauses
    // kTickMs.
    const int ended = machine.writesEnded();
    while (machine.writesEnded() == ended) {
        const int step = machine.step();
        machine.tick();
        if (machine.step() == step)
            QThread::msleep(kTickMs);
    }
    // The write leaves the printer stopped, or in 'PC' when the link failed:
    // it goes back into the state it was found in.
    CommandTransferPrinter printer(commands);
    // Recovery runs whatever the write's outcome. It aims at the state the journal found, and uses
    // the state read before the journal began when that is 0.
    const RecoveryReport recovery = recoverPrinter(printer, journal.stateFound() ? journal.stateFound() : state);
    journal.setLeft(recovery.stateLeft, {});
    // The outcome is checked only after recovery, so a failed write still puts the printer back
    // before the error is reported.
    if (machine.lastOutcome() != service::WriteOutcome::Written) {
        const QString message = QStringLiteral("the printer did not take the setting (%1); %2")
                                    .arg(sentText(write), recoveryText(recovery));
        journal.finish(QString::fromLatin1(kJournalFailed), message);
        verbError(message);
        return kExitFailure;
    }
    journal.finish(QString::fromLatin1(kJournalOk), QStringLiteral("%1 written").arg(sentText(write)));
    // The success line names the device type whose rules shaped what was sent.
    out(QStringLiteral("%1 written to the printer (%2)\n").arg(sentText(write), service::deviceTypeText(device.deviceType)));
    return kExitOk;
}

// The settings verb takes only the printer options, lists kExitNoPrinter as its exit code and runs
// runSettings.
const CommandRegistration settingsReg{Command{
    QStringLiteral("settings"),
    QStringLiteral("print every printer setting the service frame shows, as JSON"),
    {QStringLiteral("[--port DEV] [--usb] [--bluetooth] [--timeout SECS]")},
    QStringLiteral("Reads every setting the service frame shows and prints them as one JSON object: deviceType "
                   "(TUMA, VEL1, ZET, Tiverno, KAL, KAL2), generation, direction (-->, <--, <->), "
                   "directionFixed, clockSource (internal, external), setSpeed, speed (actual, mm/s), infeed "
                   "(off, positive, negative), infeedFixed, quality (code, horizontalDpi, verticalDpi, inkUse in "
                   "percent, nozzleRows), panel (none, switch, Pultor, Pultor+Buzzer), panelCode, version, "
                   "headVoltage, inputs (X2 ... X9 and the four bytes), deviceName, time (HH:MM:SS), date "
                   "(YYYY-MM-DD) and weekday (1 = Sunday). A value the printer did not report is null. With --port "
                   "that port is used; otherwise the printer search finds the printer."),
    printerOptions(),
    {},
    {kExitNoPrinter},
    {},
    runSettings}};

// Builds one `set` subcommand. The lambda captures name by value, so each subcommand calls runSet
// with its own setting name long after setSub has returned. kExitNotReady matches the refusal
// during a date update in runSet.
Command setSub(const QString &name, const QString &synopsis, const QString &description, OperandSpec operands)
{
    return Command{name, {}, {synopsis + QStringLiteral(" [--port DEV] [--usb] [--bluetooth] [--timeout SECS]")}, description, printerOptions(), std::move(operands), {kExitNoPrinter, kExitNotReady}, {}, [name](Context &ctx) { return runSet(ctx, name); }};
}

// The parent verb has no handler of its own; the five subcommands do the work. Their operand specs
// offer choices or defaults, and parseSet still checks every value itself.
const CommandRegistration setReg{Command{
    QStringLiteral("set"),
    QStringLiteral("change one printer setting: time, date, speed, direction or infeed"),
    {},
    QStringLiteral("Changes one printer setting the way the service frame's setting dialogs do: the printer is "
                   "put into state 5 (PC), the setting is sent, the printer is put into state 3 (stop) and the "
                   "setting is read back; then the printer goes back into the state it was found in (printing "
                   "or stopped), for up to 10 s also after a failure. The device type decides what is sent: TUMA, VEL1, ZET and Tiverno "
                   "always get direction <-> and the external clock; <-> becomes <-- on the others; infeed off "
                   "becomes positive except on a Tiverno, which always gets off. With --port that port is used; "
                   "otherwise the printer search finds the printer."),
    {},
    {},
    {},
    {
        setSub(QStringLiteral("time"), QStringLiteral("[HH:MM:SS|now]"),
               QStringLiteral("sets the printer's clock; without a value, or with now, to the computer's time at "
                              "the moment of sending"),
               {ValueKind::Text, {QStringLiteral("now")}, {}}),
        setSub(QStringLiteral("date"), QStringLiteral("[YYYY-MM-DD|today]"),
               QStringLiteral("sets the printer's date (2000 ... 2099); without a value, or with today, to the "
                              "computer's date at the moment of sending"),
               {ValueKind::Text, {QStringLiteral("today")}, {}}),
        setSub(QStringLiteral("speed"), QStringLiteral("N|external"),
               QStringLiteral("N is the set speed in mm/s (1 ... 1000) with the internal clock; external selects "
                              "the external TTL clock"),
               {ValueKind::Text, {QStringLiteral("external")}, {}}),
        setSub(QStringLiteral("direction"), QStringLiteral("-->|<--|<->"),
               QStringLiteral("sets the print direction (quote the value for the shell: '<->')"),
               {ValueKind::Choice, {QStringLiteral("-->"), QStringLiteral("<--"), QStringLiteral("<->")}, {}}),
        setSub(QStringLiteral("infeed"), QStringLiteral("off|positive|negative"),
               QStringLiteral("sets the infeed mode"),
               {ValueKind::Choice, {QStringLiteral("off"), QStringLiteral("positive"), QStringLiteral("negative")}, {}}),
    },
    {}}};

} // namespace
} // namespace tamrixctl
