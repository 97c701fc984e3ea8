// Verbs of the service area: read every setting the service frame shows, and
// change one setting with the service frame's write sequence.
#include "command.h"
#include "printerconnection.h"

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
constexpr int kTickMs = 10;

const QString kDateUpdateMessage = QString::fromUtf8(
    "Der Drucker ist mit dem 'Datum Update' beschäftigt.\n\nBitte warten Sie, bis dies beendet ist.");

const QString kFindHelp = QStringLiteral(
    "With --port DEV (a device path or a port number of the catalogue) that port\n"
    "is used; otherwise the printer search finds the printer on the serial and\n"
    "USB ports first.\n");

// Runs one full reading pass (1000 ... 2003). False when a step kept failing.
bool readAll(ServiceMachine &machine, const QString &verb)
{
    machine.startReading();
    const int passes = machine.passes();
    while (machine.passes() == passes) {
        const int step = machine.step();
        machine.tick();
        if (machine.failedTries() >= kReadTries) {
            verbError(verb, QStringLiteral("the printer does not answer (step %1)").arg(step));
            return false;
        }
    }
    return true;
}

QString stateText(service::FieldState state, const QString &value)
{
    switch (state) {
    case service::FieldState::Read: return value;
    case service::FieldState::NoLink: return QStringLiteral("-");
    case service::FieldState::NotRead: break;
    }
    return QStringLiteral("?");
}

QJsonObject settingsJson(const service::ServiceReadout &r)
{
    using namespace service;
    QJsonObject o;
    o.insert(QStringLiteral("deviceType"), deviceTypeText(r.deviceType));
    o.insert(QStringLiteral("direction"), directionText(r.direction));
    o.insert(QStringLiteral("directionFixed"), r.directionFixed);
    o.insert(QStringLiteral("clockSource"), clockSourceText(r.clockSource));
    o.insert(QStringLiteral("setSpeed"), r.setSpeed);
    o.insert(QStringLiteral("speed"), r.actualSpeed);
    o.insert(QStringLiteral("infeed"), infeedText(r.infeed));
    o.insert(QStringLiteral("infeedFixed"), r.infeedFixed);
    const QualityRow &q = qualityRow(r.qualityCode);
    o.insert(QStringLiteral("quality"),
             QJsonObject{{QStringLiteral("code"), r.qualityCode},
                         {QStringLiteral("heading"), qualityHeading() + QString::fromUtf8(q.headingSuffix)},
                         {QStringLiteral("horizontal"), QLatin1String(q.horizontal)},
                         {QStringLiteral("vertical"), QLatin1String(q.vertical)},
                         {QStringLiteral("inkUse"), QLatin1String(q.inkUse)},
                         {QStringLiteral("nozzleRows"), QLatin1String(q.nozzleRows)}});
    o.insert(QStringLiteral("panel"), panelText(r.generation, r.panelCode, panelNames()));
    o.insert(QStringLiteral("generation"), r.generation);
    o.insert(QStringLiteral("panelCode"), r.panelCode);
    o.insert(QStringLiteral("version"), QString::fromLatin1(r.versionText));
    o.insert(QStringLiteral("headVoltage"), r.headVoltage);
    QJsonObject inputs;
    const auto states = inputStates(r.inputs);
    for (int row = 0; row < kInputRows; ++row)
        inputs.insert(inputRowLabel(row), states[static_cast<std::size_t>(row)] ? 1 : 0);
    QJsonArray bytes;
    for (std::uint8_t b : r.inputs)
        bytes.append(b);
    inputs.insert(QStringLiteral("bytes"), bytes);
    o.insert(QStringLiteral("inputs"), inputs);
    o.insert(QStringLiteral("deviceName"), QString::fromLatin1(r.deviceName));
    o.insert(QStringLiteral("time"), stateText(r.clockState, clockTimeText(r.clock)));
    const QDate date(r.clock.year, r.clock.month, r.clock.day);
    o.insert(QStringLiteral("date"), stateText(r.clockState, date.isValid() ? date.toString(Qt::ISODate)
                                                                            : clockDateText(r.clock)));
    o.insert(QStringLiteral("weekday"), r.clock.weekday);
    return o;
}

int runSettings(Context &ctx)
{
    if (!Args(ctx.args).positional().isEmpty())
        throw UsageError{QStringLiteral("no arguments expected")};
    link::SerialLink serial;
    link::PrinterCommands commands(serial);
    if (const int rc = openPrinter(PrinterVerbs::Settings, ctx.global.port, SearchOptions{}, commands))
        return rc;
    ServiceMachine machine(commands, {});
    if (!readAll(machine, QStringLiteral("settings")))
        return kExitFailure;
    out(QString::fromUtf8(QJsonDocument(settingsJson(machine.readout())).toJson(QJsonDocument::Indented)));
    return kExitOk;
}

// What `set` was asked for, before the device rules (which need the
// printer's device type).
struct SetRequest {
    service::SettingKind kind = service::SettingKind::Direction;
    int index = -1; // direction, infeed, clock source item
    int speed = 0;  // speed: set value
    QTime time;     // invalid: the PC's time when sending
    QDate date;     // invalid: the PC's date when sending
};

int parseNumber(const QString &text, int lo, int hi, const QString &what)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < lo || v > hi)
        throw UsageError{QStringLiteral("%1 must be a number in %2..%3").arg(what).arg(lo).arg(hi)};
    return v;
}

SetRequest parseSet(const QStringList &args)
{
    if (args.isEmpty())
        throw UsageError{QStringLiteral("set needs a setting: time, date, speed, direction or infeed")};
    const QString what = args.first();
    const QString value = args.value(1);
    if (args.size() > 2 || (args.size() < 2 && what != QLatin1String("time") && what != QLatin1String("date")))
        throw UsageError{QStringLiteral("set %1 needs one value").arg(what)};
    SetRequest r;
    if (what == QLatin1String("time")) {
        r.kind = service::SettingKind::Time;
        if (!value.isEmpty() && value != QLatin1String("now")) {
            static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{1,2}):(\\d{1,2})$"));
            const auto m = re.match(value);
            if (!m.hasMatch())
                throw UsageError{QStringLiteral("the time must be HH:MM:SS or now")};
            r.time = QTime(parseNumber(m.captured(1), 0, 23, QStringLiteral("the hour")),
                           parseNumber(m.captured(2), 0, 59, QStringLiteral("the minute")),
                           parseNumber(m.captured(3), 0, 59, QStringLiteral("the second")));
        }
    } else if (what == QLatin1String("date")) {
        r.kind = service::SettingKind::Date;
        if (!value.isEmpty() && value != QLatin1String("today")) {
            r.date = QDate::fromString(value, Qt::ISODate);
            if (!r.date.isValid() || r.date.year() < 2000 || r.date.year() > 2099)
                throw UsageError{QStringLiteral("the date must be an existing YYYY-MM-DD in 2000..2099, or today")};
        }
    } else if (what == QLatin1String("speed")) {
        r.kind = service::SettingKind::Speed;
        if (value == QLatin1String("external")) {
            r.index = 1;
        } else {
            r.index = 0;
            r.speed = parseNumber(value, 1, 1000, QStringLiteral("the speed"));
        }
    } else if (what == QLatin1String("direction")) {
        r.kind = service::SettingKind::Direction;
        const QStringList names{QStringLiteral("-->"), QStringLiteral("<--"), QStringLiteral("<->")};
        r.index = static_cast<int>(names.indexOf(value));
        if (r.index < 0)
            throw UsageError{QStringLiteral("the direction must be -->, <-- or <->")};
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
    return {};
}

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

int runSet(Context &ctx)
{
    // Taken as they stand: "-->" and "<--" are values, not options.
    QStringList args = ctx.args;
    args.removeAll(QStringLiteral("--"));
    const SetRequest request = parseSet(args);
    link::SerialLink serial;
    link::PrinterCommands commands(serial);
    if (const int rc = openPrinter(PrinterVerbs::Settings, ctx.global.port, SearchOptions{}, commands))
        return rc;
    int state = 0;
    if (commands.readState(&state) == link::kResultOk && state == link::stateCode(link::PrinterState::DateUpdate)) {
        err(kDateUpdateMessage + QLatin1Char('\n'));
        return kExitDateUpdate;
    }
    ServiceMachine machine(commands, {});
    if (!readAll(machine, QStringLiteral("set")))
        return kExitFailure;
    const service::SettingWrite write = makeWrite(request, machine.readout().deviceType);
    machine.startWrite(write);
    const int ended = machine.writesEnded();
    while (machine.writesEnded() == ended) {
        const int step = machine.step();
        machine.tick();
        if (machine.step() == step)
            QThread::msleep(kTickMs);
    }
    if (machine.lastOutcome() != service::WriteOutcome::Written) {
        err(service::writeFailedMessage(static_cast<int>(request.kind)) + QLatin1Char('\n'));
        return kExitFailure;
    }
    out(QStringLiteral("%1 written to the printer (%2)\n").arg(sentText(write), service::deviceTypeText(machine.readout().deviceType)));
    return kExitOk;
}

const CommandRegistration settingsReg{Command{
    QStringLiteral("settings"), QStringLiteral("[--port DEV] settings"),
    QStringLiteral("Reads every setting the service frame shows and prints them as one JSON object:\n"
                   "deviceType, direction (\"-->\", \"<--\", \"<->\"), clockSource, setSpeed, speed\n"
                   "(actual, mm/s), infeed, quality (code, resolutions, ink use, nozzle rows), panel,\n"
                   "version, headVoltage, inputs (X2..X9 and the four bytes), deviceName, time,\n"
                   "date (YYYY-MM-DD) and weekday (1 = Sunday).\n")
        + kFindHelp
        + QStringLiteral("\nExit codes: 0 success, 1 the printer stopped answering, 2 usage error,\n"
                         "7 no printer found, or the port cannot be opened."),
    runSettings}};

const CommandRegistration setReg{Command{
    QStringLiteral("set"),
    QStringLiteral("[--port DEV] set time [HH:MM:SS|now]\n"
                   "[--port DEV] set date [YYYY-MM-DD|today]\n"
                   "[--port DEV] set speed N|external\n"
                   "[--port DEV] set direction -->|<--|<->\n"
                   "[--port DEV] set infeed off|positive|negative"),
    QStringLiteral("Changes one printer setting the way the service frame's setting dialogs do:\n"
                   "the printer is put into state 5 (PC), the setting is sent, the printer is put\n"
                   "into state 3 (Stop) and the setting is read back. Without a value, time and\n"
                   "date take the computer's clock at the moment of sending. The speed N is the\n"
                   "set speed in mm/s (1..1000) with the internal clock; external selects the\n"
                   "external TTL clock. The device type decides what is sent: TUMA, VEL1, ZET\n"
                   "and Tiverno always get direction <-> and the external clock; <-> becomes <--\n"
                   "on the others; infeed off becomes positive except on a Tiverno, which always\n"
                   "gets off.\n")
        + kFindHelp
        + QStringLiteral("\nExit codes: 0 written and read back, 1 the printer did not take the setting\n"
                         "(the message says so), 2 usage error, 6 the printer is busy updating its\n"
                         "date (nothing was sent), 7 no printer found, or the port cannot be opened."),
    runSet}};

} // namespace
} // namespace tamrixctl
