// tamrixctl update: one program-update pass, and the release side that
// publishes an installer with its signed info file.
#include "command.h"
#include "output.h"

#include "base/folders.h"
#include "base/settingsfile.h"
#include "update/ftpclient.h"
#include "update/updatecheck.h"
#include "update/updatesignature.h"
#include "update/updatethread.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>

namespace tamrixctl {
namespace {

// Converts a path to the platform's separators so that every path in messages and JSON output
// reads natively, for instance with backslashes on Windows.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Only the check command uses this base folder; it is derived from the executable's folder
// together with the TAMRIX_HOME environment variable, and the rule for combining them is left to
// resolveBaseFolder.
QString baseFolder()
{
    return tamrix::resolveBaseFolder(QCoreApplication::applicationDirPath(), qEnvironmentVariable("TAMRIX_HOME"));
}

// Builds the server description from the settings file plus command-line overrides, checks the
// update folder, runs one synchronous update pass and prints its outcome as indented JSON. Every
// pass that gets as far as running returns kExitOk. Only a bad server URL coming from the settings
// file, or an unusable folder, ends in another exit code.
int runCheck(Context &ctx)
{
    const Args &args = ctx.args;
    tamrix::Settings settings;
    const QString base = baseFolder();
    const QString settingsPath = QDir(base).filePath(tamrix::FolderTable::folderName(tamrix::Folder::Config)
                                                     + QLatin1Char('/') + QLatin1String(tamrix::kSettingsFileName));
    // The result is not examined, so the pass continues with whatever the settings object holds
    // afterwards. The server, account and key are then taken from it.
    tamrix::readSettingsFile(settingsPath, settings);
    tamrix::UpdateServer server = tamrix::updateServerFromSettings(settings);
    // The command-line URL is applied after the settings, so --server always wins over the
    // [Update->Server] setting.
    const auto url = args.option(QStringLiteral("--server"));
    if (url)
        server.url = *url;
    if (const auto key = args.option(QStringLiteral("--key"))) {
        // An empty result means the text was not the base64 of a 32-byte key; it is refused as a
        // usage error instead of being passed on as an empty key.
        server.publicKey = tamrix::decodeUpdatePublicKey(*key);
        if (server.publicKey.isEmpty())
            throw UsageError{QStringLiteral("--key needs the base64 of a 32-byte Ed25519 public key")};
    }
    // The default update folder is the update folder name below the base folder.
    QString folder = QDir(base).filePath(QLatin1String(tamrix::kUpdateFolderName));
    const auto folderOption = args.option(QStringLiteral("--folder"));
    const bool folderGiven = folderOption.has_value();
    if (folderGiven)
        folder = *folderOption;
    // Positional arguments are rejected only after all options have been read, so a bad option
    // value is reported first.
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("no arguments expected after the options")};
    // Settles who is to blame: a bad URL given with --server is a usage error. The same URL coming
    // from the settings file is reported against that file with kExitMalformed, which the
    // registration lists for this command.
    if (!tamrix::FtpClient::isServerUrl(server.url)) {
        const QString why = QStringLiteral("the server must be an ftp:// or ftps:// URL, not %1").arg(printable(server.url));
        if (url)
            throw UsageError{why};
        // Not the command line's fault but the settings file's.
        verbError(QStringLiteral("%1: [Update->Server]: %2").arg(native(settingsPath), why));
        return kExitMalformed;
    }
    // Only the default folder is created. A folder given with --folder is left as found, so a
    // missing or wrongly named one fails the check below.
    if (!folderGiven)
        QDir().mkpath(folder);
    // The folder must be named UPDATE; the help text warns that it is emptied before a download,
    // which is why any other folder is refused.
    if (!tamrix::isUpdateFolder(folder)) {
        verbError(QStringLiteral("%1 is not a folder named UPDATE").arg(native(folder)));
        return kExitFailure;
    }

    tamrix::UpdateCheck check(server, folder, nullptr);
    const tamrix::UpdateCheckResult r = check.run();
    // The JSON always holds state, server, serverReached, downloaded and the absolute folder.
    // Other keys are added only when they apply.
    QJsonObject json{{QStringLiteral("state"), tamrix::updateStateName(r.state)},
                     {QStringLiteral("server"), server.url},
                     {QStringLiteral("serverReached"), r.serverReached},
                     {QStringLiteral("downloaded"), r.downloaded},
                     {QStringLiteral("folder"), native(QFileInfo(folder).absoluteFilePath())}};
    if (!r.serverNote.isEmpty())
        json.insert(QStringLiteral("serverNote"), r.serverNote);
    // A ready folder reports the installer path and the release stamp of its info file. Otherwise
    // only the reason it is not ready is printed.
    if (r.local.ready) {
        json.insert(QStringLiteral("installer"), native(r.local.installerPath));
        json.insert(QStringLiteral("release"), QJsonObject{{QStringLiteral("date"), qint64(r.local.info.release.date)},
                                                           {QStringLiteral("time"), qint64(r.local.info.release.time)}});
    } else {
        json.insert(QStringLiteral("reason"), r.local.reason);
    }
    out(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
    return kExitOk;
}

// QSaveFile writes into a temporary file and renames it over the target only on commit, so a
// reader never sees a half-written file. A short write also counts as failure. The error text is
// set only when false is returned.
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(native(path), file.errorString());
        return false;
    }
    return true;
}

// Reads a fixed-width numeric option such as --date (8 digits) or --time (4 digits), or returns
// the fallback when the option is absent. For example, --time 930 has 3 digits and is refused.
std::uint32_t stampOption(const Args &args, const QString &name, int digits, std::uint32_t fallback)
{
    const auto value = args.option(name);
    if (!value)
        return fallback;
    const std::uint32_t n = tamrix::infoNumber(value->toLatin1());
    // A zero result counts as unparsable unless the text is all zeros, so --time 0000 is accepted.
    // A four-character text that parses to zero in any other way is refused.
    if (value->size() != digits || (n == 0 && *value != QString(digits, QLatin1Char('0'))))
        throw UsageError{QStringLiteral("%1 needs %2 digits, not %3").arg(name).arg(digits).arg(*value)};
    return n;
}

// The version of a Debian package, read from its control file by dpkg-deb;
// empty when that fails.
QString debianPackageVersion(const QString &package, QString *error)
{
    // The program is started without a shell, with the package path as a separate argument.
    QProcess dpkg;
    dpkg.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), package, QStringLiteral("Version")});
    // Waits up to 30 seconds. A timeout, crash or non-zero exit all count as failure.
    if (!dpkg.waitForFinished(30000) || dpkg.exitStatus() != QProcess::NormalExit || dpkg.exitCode() != 0) {
        // dpkg-deb's own complaint is preferred. When it wrote nothing, as when it could not be
        // started at all, QProcess's error string explains the failure instead.
        const QString said = QString::fromLocal8Bit(dpkg.readAllStandardError()).trimmed();
        *error = said.isEmpty() ? dpkg.errorString() : said;
        return {};
    }
    return QString::fromLatin1(dpkg.readAllStandardOutput()).trimmed();
}

// Publishes a release in a fixed order: validate the options, read or verify the package version,
// hash the package, sign the info bytes, then write the installer, the signature and finally the
// info file into DIR. Any failure before the writes leaves DIR untouched. On success it prints
// what was published as JSON.
int runPublish(Context &ctx)
{
    const Args &args = ctx.args;
    const auto keyPath = args.option(QStringLiteral("--key"));
    const auto outDir = args.option(QStringLiteral("-o"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    tamrix::ReleaseStamp stamp;
    // The fallback is the current UTC time in the same digit form; at 09:05 UTC the text "0905"
    // becomes 905 for the time.
    stamp.date = stampOption(args, QStringLiteral("--date"), 8, now.toString(QStringLiteral("yyyyMMdd")).toUInt());
    stamp.time = stampOption(args, QStringLiteral("--time"), 4, now.toString(QStringLiteral("HHmm")).toUInt());
    const auto versionOption = args.option(QStringLiteral("--package-version"));
    const bool anyVersion = args.flag(QStringLiteral("--any-version"));
    // A version given explicitly is checked before anything else. A version read from the package
    // is checked later, after dpkg-deb has supplied it.
    if (versionOption && !tamrix::isValidVersion(*versionOption))
        throw UsageError{QStringLiteral("--package-version needs a version such as 2.1.0, not %1").arg(*versionOption)};
    const QStringList pos = args.positional();
    // PACKAGE, --key and -o are all required even though they are parsed as options.
    if (pos.size() != 1 || !keyPath || !outDir)
        throw UsageError{QStringLiteral("expected PACKAGE, --key KEY and -o DIR")};
    const QString package = pos[0];
    const QString name = QFileInfo(package).fileName();
    if (!QFileInfo(package).isFile()) {
        verbError(QStringLiteral("no package %1").arg(native(package)));
        return kExitFailure;
    }
    // Only the file name is checked, since that name is what goes into the info file and onto the
    // server.
    if (!tamrix::isSafeInstallerName(name)) {
        verbError(QStringLiteral("%1: the installer's name may only hold A-Z a-z 0-9 . _ -")
                      .arg(native(package)));
        return kExitFailure;
    }
    // An explicit --package-version also skips dpkg-deb entirely, which lets non-Debian packages
    // be published.
    QString version = versionOption.value_or(QString());
    if (version.isEmpty()) {
        QString error;
        version = debianPackageVersion(package, &error);
        if (version.isEmpty()) {
            verbError(QStringLiteral("cannot read the version of %1 (%2); give it with --package-version")
                          .arg(native(package), error));
            return kExitFailure;
        }
        if (!tamrix::isValidVersion(version)) {
            verbError(QStringLiteral("%1 has the version %2, which is no Debian version").arg(native(package), version));
            return kExitFailure;
        }
    }
    // A package that is not newer than this program would never be offered
    // to it; publishing one is a mistake unless said so.
    if (!anyVersion && tamrix::compareVersions(version, QStringLiteral(TAMRIX_VERSION)) <= 0) {
        verbError(QStringLiteral("%1 has the version %2, not newer than this program's %3; programs of %3 or newer "
                                 "will not take it (--any-version publishes it all the same)")
                      .arg(native(package), version, QLatin1String(tamrix::kVersionNumber)));
        return kExitFailure;
    }
    QFile keyFile(*keyPath);
    if (!keyFile.open(QIODevice::ReadOnly)) {
        verbError(QStringLiteral("cannot read %1: %2").arg(native(*keyPath), keyFile.errorString()));
        return kExitFailure;
    }
    // At most 64 KiB of the key file is read; a PEM key is far smaller.
    const QByteArray keyPem = keyFile.read(64 * 1024);
    // The hash is taken from the package as it is now. The copy written below is read again
    // separately.
    const auto hash = tamrix::sha256OfFile(package);
    if (!hash) {
        verbError(QStringLiteral("cannot read %1").arg(native(package)));
        return kExitFailure;
    }
    // The signature covers exactly these bytes, so the info file written later must be this same
    // buffer, unchanged.
    const QByteArray info = tamrix::updateInfoBytes(stamp, name, *hash, version);
    QString error;
    const QByteArray signature = tamrix::signEd25519(keyPem, info, &error);
    if (signature.isEmpty()) {
        verbError(QStringLiteral("%1: %2").arg(native(*keyPath), error));
        return kExitFailure;
    }
    // mkpath also succeeds when the folder already exists, so publishing into an existing server
    // folder overwrites its files.
    if (!QDir().mkpath(*outDir)) {
        verbError(QStringLiteral("cannot make the folder %1").arg(native(*outDir)));
        return kExitFailure;
    }
    const QDir dir(*outDir);
    const QString target = dir.filePath(name);
    // When -o already holds the package itself, the copy is skipped rather than rewriting the file
    // from itself.
    if (QFileInfo(target).absoluteFilePath() != QFileInfo(package).absoluteFilePath()) {
        QFile in(package);
        if (!in.open(QIODevice::ReadOnly) || !writeAtomically(target, in.readAll(), &error)) {
            // An empty error means opening or reading the package failed, so QFile's own message
            // is shown instead.
            verbError(error.isEmpty() ? in.errorString() : error);
            return kExitFailure;
        }
    }
    // The info file last: a server folder is complete once it is there.
    if (!writeAtomically(dir.filePath(QLatin1String(tamrix::kUpdateSignatureName)), signature, &error)
        || !writeAtomically(dir.filePath(QLatin1String(tamrix::kUpdateInfoName)), info, &error)) {
        verbError(error);
        return kExitFailure;
    }
    // The public key is derived from the private key. It is the value a client needs as --key or
    // as the [Update->Schluessel] setting to accept this release.
    const QJsonObject json{{QStringLiteral("installer"), name},
                           {QStringLiteral("sha256"), QString::fromLatin1(hash->toHex())},
                           {QStringLiteral("version"), version},
                           {QStringLiteral("date"), qint64(stamp.date)},
                           {QStringLiteral("time"), qint64(stamp.time)},
                           {QStringLiteral("publicKey"),
                            QString::fromLatin1(tamrix::ed25519PublicKeyOf(keyPem).toBase64())},
                           {QStringLiteral("folder"), native(QFileInfo(*outDir).absoluteFilePath())}};
    out(QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Indented)));
    return kExitOk;
}

// A static registration object, so the update command with its check and publish subcommands is
// registered when the program starts. Check declares kExitMalformed as its extra exit code, and
// publish takes one .deb file as its positional argument.
const CommandRegistration reg{Command{
    QStringLiteral("update"),
    QStringLiteral("check for a program update, or publish one"),
    {},
    QStringLiteral("The program update: one pass of the check the application runs every five minutes, and the "
                   "release side that publishes an installer with its signed info file."),
    {},
    {},
    {},
    {
        Command{QStringLiteral("check"),
                {},
                {QStringLiteral("[--server URL] [--folder DIR] [--key PUBKEY]")},
                QStringLiteral("Runs one pass of the program update and prints its state as JSON (state idle, or "
                               "ready with the installer's path). It asks the server for INFO.UPD and its "
                               "signature INFO.UPD.sig, downloads a newer installer into the update folder and "
                               "checks it, then tells what the folder holds. An installer already held is replaced "
                               "only by a later release, once that has been downloaded and checked; an older or "
                               "equal one is not downloaded. A server that cannot be reached is no "
                               "failure: the state is the folder's."),
                {
                    {QStringLiteral("--server"), QStringLiteral("URL"), QStringLiteral("ftp:// or ftps:// URL of the server folder (default: the [Update->Server] "
                                                                                       "setting of Tamrix.ini in the CONFIG folder below the base folder, else its "
                                                                                       "built-in value); the account is [Update->Benutzer] and [Update->Passwort] of "
                                                                                       "that file"),
                     ValueKind::Text,
                     {},
                     {}},
                    {QStringLiteral("--folder"), QStringLiteral("DIR"), QStringLiteral("the update folder, which must be named UPDATE (default: UPDATE below the base "
                                                                                       "folder); it is emptied before a download"),
                     ValueKind::Folder,
                     {},
                     {}},
                    {QStringLiteral("--key"), QStringLiteral("PUBKEY"), QStringLiteral("base64 Ed25519 public key of the signatures (default: the [Update->Schluessel] "
                                                                                       "setting, else the built-in key)"),
                     ValueKind::Text,
                     {},
                     {}},
                },
                {},
                {kExitMalformed},
                {},
                runCheck},
        Command{QStringLiteral("publish"),
                {},
                {QStringLiteral("PACKAGE --key KEY -o DIR [--date YYYYMMDD] [--time HHMM] [--package-version VERSION] "
                                "[--any-version]")},
                QStringLiteral("Writes the server folder DIR for a release: a copy of PACKAGE, INFO.UPD naming it "
                               "with its SHA-256, and INFO.UPD.sig, the Ed25519 signature of INFO.UPD made with the "
                               "PEM private key KEY (e.g. from 'openssl genpkey -algorithm ed25519'). The release "
                               "stamp is now (UTC) unless --date and --time give it. INFO.UPD also names the "
                               "package's version, which programs compare with their own: they take only a newer "
                               "one, so a package that is not newer than this tamrixctl is refused unless "
                               "--any-version is given. Prints the public key that checks it, as JSON."),
                {
                    {QStringLiteral("--key"), QStringLiteral("KEY"), QStringLiteral("the PEM private key"), ValueKind::File, {}, {QStringLiteral("pem")}},
                    {QStringLiteral("-o"), QStringLiteral("DIR"), QStringLiteral("the server folder to write"), ValueKind::Folder, {}, {}},
                    {QStringLiteral("--date"), QStringLiteral("YYYYMMDD"), QStringLiteral("the release date"), ValueKind::Text, {}, {}},
                    {QStringLiteral("--time"), QStringLiteral("HHMM"), QStringLiteral("the release time"), ValueKind::Text, {}, {}},
                    {QStringLiteral("--package-version"), QStringLiteral("VERSION"), QStringLiteral("the package's version (default: read from the Debian package by dpkg-deb)"), ValueKind::Text, {}, {}},
                    {QStringLiteral("--any-version"), {}, QStringLiteral("publish the package even when it is not newer than this tamrixctl"), ValueKind::None, {}, {}},
                },
                {ValueKind::File, {}, {QStringLiteral("deb")}},
                {},
                {},
                runPublish},
    },
    {}}};

} // namespace
} // namespace tamrixctl
