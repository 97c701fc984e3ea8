// tamrixctl firmware list | install: the firmware catalogue, and installing
// a package on the controller with the installer of the service frame.
#include "command.h"
#include "printerconnection.h"
#include "printerfinder.h"
#include "progressbar.h"

#include "link/printercommands.h"
#include "link/seriallink.h"
#include "service/firmwarecatalogue.h"
#include "service/firmwareinstaller.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tamrixctl {
namespace {

using namespace tamrix;

// The installer's steps are padded so that the bar stands still.
constexpr int kFirmwareLabelWidth = 42;

QJsonObject firmwareEntryJson(const service::FirmwareEntry &e)
{
    return QJsonObject{
        {QStringLiteral("index"), e.index},
        {QStringLiteral("caption"), e.caption},
        {QStringLiteral("package"), e.package},
        {QStringLiteral("deviceType"), e.deviceType},
        {QStringLiteral("operatorUnit"), e.pultor ? QStringLiteral("Pultor") : QStringLiteral("switch panel")},
        {QStringLiteral("direction"), e.direction},
        {QStringLiteral("clockSource"), e.clockSource},
        {QStringLiteral("infeed"), e.infeed},
        {QStringLiteral("headVoltage"), e.headVoltage},
    };
}

int runFirmwareList(Args &args)
{
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("firmware list takes no arguments")};
    QJsonArray list;
    for (const service::FirmwareEntry &e : service::firmwareCatalogue())
        list.append(firmwareEntryJson(e));
    out(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)));
    return kExitOk;
}

int runFirmwareInstall(Context &ctx, Args &args)
{
    const bool dryRun = args.flag(QStringLiteral("--dry-run"));
    const auto entryText = args.option(QStringLiteral("--entry"));
    const auto loaderOption = args.option(QStringLiteral("--loader"));
    const SearchOptions search = searchOptions(args);
    const QStringList rest = args.positional();
    if (rest.size() != 1)
        throw UsageError{QStringLiteral("firmware install needs one package file")};
    const auto &catalogue = service::firmwareCatalogue();
    bool ok = false;
    const int index = entryText ? entryText->toInt(&ok) : -1;
    if (!ok || index < 0 || index >= static_cast<int>(catalogue.size()))
        throw UsageError{QStringLiteral("--entry needs the number of a catalogue entry (0..%1; see firmware list)")
                             .arg(catalogue.size() - 1)};
    const service::FirmwareEntry &entry = catalogue[static_cast<std::size_t>(index)];
    const QString package = rest.first();
    const QString loader = loaderOption ? *loaderOption
                                        : QFileInfo(package).dir().filePath(QLatin1String(service::kLoaderPackageName));

    link::SerialLink serial;
    link::PrinterCommands commands(serial);
    if (const int rc = openPrinter(PrinterVerbs::Service, ctx.global.port, search, commands))
        return rc;

    service::FirmwareInstaller installer(commands);
    installer.start(entry, package, loader, dryRun);
    {
        ProgressBar bar(ProgressBar::Lines::PerLabel, kFirmwareLabelWidth);
        while (installer.advance())
            bar.update(installer.statusText(false), installer.progress(), service::kInstallProgressTotal);
    }
    if (!installer.succeeded()) {
        verbError(QStringLiteral("%1\n%2")
                      .arg(installer.failureDetail(), installer.failureMessage(false).trimmed()));
        return kExitFailure;
    }
    QJsonObject o{{QStringLiteral("package"), package},
                  {QStringLiteral("entry"), index},
                  {QStringLiteral("dryRun"), dryRun}};
    if (!dryRun)
        o.insert(QStringLiteral("installed"), entry.caption);
    out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    return kExitOk;
}

int runFirmware(Context &ctx)
{
    if (ctx.args.isEmpty())
        throw UsageError{QStringLiteral("firmware needs list or install")};
    const QString sub = ctx.args.first();
    Args rest(ctx.args.mid(1));
    setVerbName(QStringLiteral("firmware ") + sub);
    if (sub == QLatin1String("list"))
        return runFirmwareList(rest);
    if (sub == QLatin1String("install"))
        return runFirmwareInstall(ctx, rest);
    throw UsageError{QStringLiteral("unknown firmware command %1 (list or install)").arg(sub)};
}

const CommandRegistration firmwareReg{Command{
    QStringLiteral("firmware"),
    QStringLiteral("firmware list\n"
                   "[--port DEV] firmware install PACKAGE.BPP --entry N [--loader FL.BPP] [--dry-run]\n"
                   "                   [--usb] [--bluetooth] [--timeout SECS]"),
    QStringLiteral("list prints the firmware catalogue as a JSON array (index, caption, package,\n"
                   "device type, operator unit, and the direction, clock source and infeed written\n"
                   "after installing).\n"
                   "install puts the application image of PACKAGE.BPP and the loader image of\n"
                   "FL.BPP (beside the package unless --loader names it) on the controller as the\n"
                   "firmware installer does: both images are checked first (exactly 8192 and 65536\n"
                   "bytes), the controller must be a Drava++ of the package's print head voltage,\n"
                   "every area written is read back before the checksum is written and the\n"
                   "installation started, and afterwards the controller must report the version of\n"
                   "catalogue entry N; then the printer is configured with the entry's defaults and\n"
                   "the computer's clock. --dry-run reads the packages and checks the controller\n"
                   "without writing anything. Do not switch the printer off while it runs.\n"
                   "With --port DEV that port is used, otherwise the printer search finds it:\n")
        + kSearchOptions
        + QStringLiteral("\nExit codes: 0 installed (or checked), 1 failed (the reason on stderr),\n"
                         "2 usage error, 7 no printer found."),
    runFirmware}};

} // namespace
} // namespace tamrixctl
