// tamrixctl firmware list | install: the firmware catalogue, and installing
// a package on the controller with the installer of the service frame.
#include "command.h"
#include "journalsession.h"
#include "printerconnection.h"
#include "printerfinder.h"
#include "progressbar.h"
#include "recovery.h"

#include "link/commandtransferprinter.h"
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

// operatorUnit is worked out from the pultor flag; the other fields are copied as stored, apart
// from deviceType.
QJsonObject firmwareEntryJson(const service::FirmwareEntry &e)
{
    return QJsonObject{
        {QStringLiteral("index"), e.index},
        {QStringLiteral("caption"), e.caption},
        {QStringLiteral("package"), e.package},
        // The catalogue names the device types as the installer window shows
        // them ("KAL, Fennoris und VELx"); here in English.
        {QStringLiteral("deviceType"), QString(e.deviceType).replace(QStringLiteral(" und "), QStringLiteral(" and "))},
        {QStringLiteral("operatorUnit"), e.pultor ? QStringLiteral("Pultor") : QStringLiteral("switch panel")},
        {QStringLiteral("direction"), e.direction},
        {QStringLiteral("clockSource"), e.clockSource},
        {QStringLiteral("infeed"), e.infeed},
        {QStringLiteral("headVoltage"), e.headVoltage},
    };
}

int runFirmwareList(Context &ctx)
{
    // Any operand is a usage error.
    if (!ctx.args.positional().isEmpty())
        throw UsageError{QStringLiteral("firmware list takes no arguments")};
    QJsonArray list;
    // Entries are printed in catalogue order, so each position matches its index field only if the
    // catalogue keeps them that way.
    for (const service::FirmwareEntry &e : service::firmwareCatalogue())
        list.append(firmwareEntryJson(e));
    out(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Indented)));
    return kExitOk;
}

int runFirmwareInstall(Context &ctx)
{
    const Args &args = ctx.args;
    const bool dryRun = args.flag(QStringLiteral("--dry-run"));
    const auto entryText = args.option(QStringLiteral("--entry"));
    const auto loaderOption = args.option(QStringLiteral("--loader"));
    const SearchOptions search = searchOptions(args);
    const QStringList rest = args.positional();
    if (rest.size() != 1)
        throw UsageError{QStringLiteral("firmware install needs one package file")};
    const auto &catalogue = service::firmwareCatalogue();
    bool ok = false;
    // Without --entry, ok stays false, and toInt leaves it false for text that is not a number;
    // both cases raise the usage error with the valid range, e.g. "0..3" for four entries.
    const int index = entryText ? entryText->toInt(&ok) : -1;
    if (!ok || index < 0 || index >= static_cast<int>(catalogue.size()))
        throw UsageError{QStringLiteral("--entry needs the number of a catalogue entry (0..%1; see firmware list)")
                             .arg(catalogue.size() - 1)};
    const service::FirmwareEntry &entry = catalogue[static_cast<std::size_t>(index)];
    const QString package = rest.first();
    // With --loader the path is used as given; otherwise kLoaderPackageName is looked for in the
    // package's folder.
    const QString loader = loaderOption ? *loaderOption
                                        : QFileInfo(package).dir().filePath(QLatin1String(service::kLoaderPackageName));

    link::SerialLink serial;
    link::PrinterCommands commands(serial);
    // A nonzero code from openPrinter is answered unchanged, before any journal is opened.
    if (const int rc = openPrinter(ctx.port(), search, commands))
        return rc;

    // A dry run keeps no journal, so no recovery is attempted after it either.
    std::optional<JournalSession> journal;
    if (!dryRun) {
        journal.emplace(QStringLiteral("firmware"), QList<int>{}, false);
        // begin runs before the installer starts, and recovery below returns to
        // journal->stateFound().
        journal->begin(commands);
    }
    service::FirmwareInstaller installer(commands);
    // start only prepares the installation; the work is done by the advance calls below.
    installer.start(entry, package, loader, dryRun);
    {
        // The bar sits in its own block, so it is destroyed before recovery and before any error
        // message is printed.
        ProgressBar bar(ProgressBar::Lines::PerLabel, kFirmwareLabelWidth);
        // advance is called until it returns false, and after each step the bar shows the status
        // text and the progress out of kInstallProgressTotal.
        while (installer.advance())
            bar.update(installer.statusText(false), installer.progress(), service::kInstallProgressTotal);
    }
    // The printer goes back into the state it was found in, also after a
    // failure (a controller that restarts is waited for).
    std::optional<RecoveryReport> recovery;
    // Recovery runs only with a journal and only once the installer reports that it touched the
    // printer, after success and after failure alike.
    if (journal && installer.touched()) {
        CommandTransferPrinter printer(commands);
        recovery = recoverPrinter(printer, journal->stateFound());
        // The journal records the state recovery left the printer in.
        journal->setLeft(recovery->stateLeft, {});
    }
    // On failure the journal is finished first; stderr then gets the failure detail with the
    // recovery result, followed by the installer's failure message.
    if (!installer.succeeded()) {
        QString message = installer.failureDetail();
        if (recovery)
            message += QStringLiteral("; ") + recoveryText(*recovery);
        if (journal)
            journal->finish(QString::fromLatin1(kJournalFailed), message);
        verbError(QStringLiteral("%1\n%2").arg(message, installer.failureMessage(false).trimmed()));
        return kExitFailure;
    }
    if (journal)
        journal->finish(QString::fromLatin1(kJournalOk), QStringLiteral("installed %1").arg(entry.caption));
    QJsonObject o{{QStringLiteral("package"), package},
                  {QStringLiteral("entry"), index},
                  {QStringLiteral("dryRun"), dryRun}};
    const service::FirmwareImageIdentity &image = installer.applicationIdentity();
    // The image identity is reported on dry runs too.
    o.insert(QStringLiteral("image"),
             QJsonObject{{QStringLiteral("identity"), image.text},
                         {QStringLiteral("size"), image.size},
                         {QStringLiteral("checksum"), QStringLiteral("0x%1").arg(image.checksum, 4, 16, QLatin1Char('0'))}});
    // installed appears only when something was written.
    if (!dryRun)
        o.insert(QStringLiteral("installed"), entry.caption);
    out(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Indented)));
    return kExitOk;
}

// firmware has no handler of its own; list and install are its subcommands.
const CommandRegistration firmwareReg{Command{
    QStringLiteral("firmware"),
    QStringLiteral("list the firmware catalogue, or install firmware on the controller"),
    {},
    QStringLiteral("The firmware catalogue and the installer of the service frame."),
    {},
    {},
    {},
    {
        Command{QStringLiteral("list"),
                {},
                {QString()},
                QStringLiteral("Prints the firmware catalogue as a JSON array: index, caption, package, deviceType, "
                               "operatorUnit, and the direction, clockSource and infeed written after "
                               "installing, and headVoltage."),
                {},
                {},
                {},
                {},
                runFirmwareList},
        Command{QStringLiteral("install"),
                {},
                {QStringLiteral("PACKAGE.BPP --entry N [--loader FL.BPP] [--dry-run] [--port DEV] [--usb] "
                                "[--bluetooth] [--timeout SECS]")},
                QStringLiteral("Puts the application image of PACKAGE.BPP and the loader image of FL.BPP (beside "
                               "the package unless --loader names it) on the controller as the firmware installer "
                               "does: both images are checked first (exactly 8192 and 65536 bytes; the application "
                               "image must carry the identity of entry N, its version, device type and print head "
                               "voltage, and a checksum other than 0xFFFF), the controller "
                               "must be a Drava++ of the package's print head voltage, every area written is read "
                               "back before the checksum is written and the installation started, and afterwards "
                               "the controller must report the version of catalogue entry N; then the printer is "
                               "configured with the entry's defaults and the computer's clock. Prints {package, "
                               "entry, dryRun, image {identity, size, checksum}, installed} as JSON. Do not switch the printer off while it runs."),
                QList<OptionSpec>{
                    {QStringLiteral("--entry"), QStringLiteral("N"), QStringLiteral("the number of the catalogue entry to install (see firmware list)"), ValueKind::Text, {}, {}},
                    {QStringLiteral("--loader"), QStringLiteral("FL.BPP"), QStringLiteral("the loader package"), ValueKind::File, {}, {QStringLiteral("BPP"), QStringLiteral("bpp")}},
                    {QStringLiteral("--dry-run"), {}, QStringLiteral("read and check the packages' images and the controller without writing anything"), ValueKind::None, {}, {}},
                } + printerOptions(),
                {ValueKind::File, {}, {QStringLiteral("BPP"), QStringLiteral("bpp")}},
                {kExitNoPrinter},
                {},
                runFirmwareInstall},
    },
    {}}};

} // namespace
} // namespace tamrixctl
