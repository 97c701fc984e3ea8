/*
 * Installs a firmware package on the controller as a step machine. start() resets the run and
 * enters the first step, and each advance() performs one step of doStep(), so a caller can show
 * statusText() and progress between steps; run() loops to the end. The steps check both package
 * images offline and check the controller. They then put it into state 5, format it, write and
 * read back the application, boot loader and loader areas block by block, and set the checksum.
 * Then the controller installs, and the new version and family defaults are checked. Any failure
 * goes through fail() to Final.
 */
#include "service/firmwareinstaller.h"

#include "link/protocol.h"
#include "archive/archiveunzip.h"
#include "base/crc16.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace tamrix::service {

namespace {

// Bytes per memory request in the application and loader steps; each such block also adds this
// many to the progress.
constexpr int kInstallBlock = 16;
// The boot loader part, the first 0x2000 bytes of the loader image, is written in 128-byte pages
// (64 calls of doStep) and read back in 16-byte blocks (512 calls).
constexpr int kBootLoaderPage = 128;
constexpr int kBootLoaderSize = 0x2000;
constexpr std::uint16_t kApplicationBase = 0xE000;
// The loader range written and read in blocks is [0xB000, 0xD000), 512 blocks of 16 bytes,
// addressed absolutely in both the image and memory.
constexpr int kLoaderFirst = 0xB000;
constexpr int kLoaderEnd = 0xD000;
// Progress added by each step that is not a block step.
constexpr int kInstallStepProgress = 2048;
constexpr int kPcPollMs = 50;
// Counted in reads that do not show state 5: with the 50 ms pause between reads, the request is
// repeated after about a second of pauses.
constexpr int kPcResendEvery = 20; // reads between two requests for state 5

// True when every byte of the range is 0xFF, the formatted value; such ranges are skipped when
// writing and must then read back as 0xFF. The range must lie inside the image.
bool allErased(const QByteArray &image, int offset, int count)
{
    for (int i = 0; i < count; ++i)
        if (static_cast<unsigned char>(image.at(offset + i)) != 0xFF)
            return false;
    return true;
}

// A view of the bytes, not a copy: it stays valid only while the image is alive and unchanged,
// which holds for the one write request it is built for.
std::span<const std::uint8_t> imageBytes(const QByteArray &image, int offset, int count)
{
    return {reinterpret_cast<const std::uint8_t *>(image.constData()) + offset, static_cast<std::size_t>(count)};
}

QString bilingual(bool german, const char *de, const char *en)
{
    return QString::fromUtf8(german ? de : en);
}

} // namespace

// A non-empty environment value replaces the built-in default; an unset or empty variable gives
// the default.
QByteArray packagePassword()
{
    const QByteArray fromEnv = qgetenv(kPackagePasswordEnv);
    return fromEnv.isEmpty() ? QByteArray(kPackagePasswordDefault) : fromEnv;
}

bool readPackageImage(const QString &packagePath, int size, QByteArray *image, QString *error,
                      const QByteArray &password, PackageProblem *problem)
{
    // Callers may pass no problem pointer; the local sink lets every branch write through one
    // reference either way.
    PackageProblem unused = PackageProblem::None;
    PackageProblem &why = problem ? *problem : unused;
    why = PackageProblem::None;
    *image = QByteArray(size, char(0xFF));
    // One byte more than the image: a member that is longer is noticed, and
    // the member is read to its end, so that its check is verified.
    QByteArray buffer(size + 1, char(0xFF));
    ArchiveUnzip unzip;
    qint64 unpacked = 0;
    const int rc = unzip.unpackToBuffer(packagePath, buffer.data(), password, buffer.size(), &unpacked);
    // Return codes are sorted into four problems. In every failure case *image stays size bytes of
    // 0xFF.
    if (rc == ArchiveUnzip::kArchiveMissing || rc == ArchiveUnzip::kEmptyPath) {
        why = PackageProblem::Missing;
        *error = QStringLiteral("%1: the file does not exist").arg(packagePath);
        return false;
    }
    if (rc == ArchiveUnzip::kOpenFailed || rc == ArchiveUnzip::kSettingsFailed) {
        why = PackageProblem::NotOpened;
        *error = QStringLiteral("%1: cannot be read as a package (no zip archive, or no access)").arg(packagePath);
        return false;
    }
    if (rc != ArchiveUnzip::kOk) {
        why = PackageProblem::NoImage;
        *error = QStringLiteral("%1: no readable member %2 (not a package, damaged, or another password)")
                     .arg(packagePath, QFileInfo(packagePath).completeBaseName() + QStringLiteral(".BIN"));
        return false;
    }
    // unpacked must equal the size exactly. A count above it is reported as "more than size", e.g.
    // "more than 4096". A short count is given as it is, e.g. "holds 4000 bytes where 4096 are
    // needed".
    if (unpacked != size) {
        why = PackageProblem::WrongSize;
        *error = QStringLiteral("%1: the image holds %2 bytes where %3 are needed")
                     .arg(packagePath, unpacked > size ? QStringLiteral("more than %1").arg(size) : QString::number(unpacked))
                     .arg(size);
        return false;
    }
    *image = buffer.left(size);
    return true;
}

// The checksum covers the whole image, padding included. The identity text is taken from the first
// occurrence of the controller's name prefix; without that prefix the identity carries only size
// and checksum.
FirmwareImageIdentity firmwareImageIdentity(const QByteArray &image)
{
    FirmwareImageIdentity id;
    id.size = static_cast<int>(image.size());
    id.checksum = crc16(image);
    const qsizetype at = image.indexOf("Drava");
    if (at < 0)
        return id;
    // As the controller reads it: up to the NUL, at most 64 characters.
    qsizetype end = image.indexOf('\0', at);
    if (end < 0)
        end = image.size();
    // The cut to 64 characters comes before trimming. Any byte outside printable ASCII rejects the
    // text and leaves it empty, which firmwareImageMismatch reports as no identity.
    const QByteArray text = image.mid(at, std::min<qsizetype>(end - at, 64)).trimmed();
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return id;
    id.text = QString::fromLatin1(text);
    const qsizetype blank = id.text.lastIndexOf(QLatin1Char(' '));
    // Split at the last blank as FirmwareEntry does; a text without a blank keeps empty parts and
    // so fails the version comparison.
    if (blank > 0) {
        id.versionText = id.text.left(blank).trimmed();
        id.deviceName = id.text.mid(blank + 1);
    }
    return id;
}

// Checks run from coarse to fine, all ignoring case: identity present, version text, device type
// code, full device name, then checksum. Against an entry ending "V02.50-KAL-8", an image ending
// "V02.50-KAL2-8" is another device type, and one ending "V01.50-KAL-8" is another version.
QString firmwareImageMismatch(const FirmwareImageIdentity &identity, const FirmwareEntry &entry)
{
    if (identity.text.isEmpty())
        return QStringLiteral("the image carries no identity text (\"Drava...\")");
    const auto same = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    const QString holds = QStringLiteral("the image is \"%1\", entry %2 is \"%3\"").arg(identity.text).arg(entry.index).arg(entry.caption);
    if (!same(identity.versionText, entry.versionText())) {
        // The voltage is decoded from the image's own version text. It is named only when that
        // text has the controller's prefix and the voltage differs from the entry's; otherwise the
        // image is another controller's.
        const int voltage = link::decodeVersionText(identity.versionText.toLatin1()).supplyVoltage;
        if (identity.versionText.startsWith(QLatin1String("Drava++ ")) && voltage != entry.headVoltage)
            return QStringLiteral("%1: made for the %2 V print head, not %3 V").arg(holds).arg(voltage).arg(entry.headVoltage);
        return QStringLiteral("%1: another controller").arg(holds);
    }
    if (!same(firmwareTypeCode(identity.deviceName), firmwareTypeCode(entry.deviceName())))
        return QStringLiteral("%1: another device type").arg(holds);
    if (!same(identity.deviceName, entry.deviceName()))
        return QStringLiteral("%1: another version").arg(holds);
    // Reached only when the text matches the entry in every part. 0xFFFF is also the value
    // ClearChecksum writes before the application is written.
    if (identity.checksum == 0xFFFF)
        return QStringLiteral("the image's checksum is 0xFFFF, the mark of an erased image");
    return {};
}

// Used in the no-answer detail text, so that it names the step where the printer fell silent.
QString installStepName(InstallStep step)
{
    switch (step) {
    case InstallStep::Idle: return QStringLiteral("Idle");
    case InstallStep::LoadApplication: return QStringLiteral("LoadApplication");
    case InstallStep::LoadLoader: return QStringLiteral("LoadLoader");
    case InstallStep::CheckDevice: return QStringLiteral("CheckDevice");
    case InstallStep::EnterPc: return QStringLiteral("EnterPc");
    case InstallStep::FormatMemory: return QStringLiteral("FormatMemory");
    case InstallStep::ClearChecksum: return QStringLiteral("ClearChecksum");
    case InstallStep::WriteApplication: return QStringLiteral("WriteApplication");
    case InstallStep::ReadApplication: return QStringLiteral("ReadApplication");
    case InstallStep::CompareApplication: return QStringLiteral("CompareApplication");
    case InstallStep::WriteBootLoader: return QStringLiteral("WriteBootLoader");
    case InstallStep::ReadBootLoader: return QStringLiteral("ReadBootLoader");
    case InstallStep::CompareBootLoader: return QStringLiteral("CompareBootLoader");
    case InstallStep::WriteLoader: return QStringLiteral("WriteLoader");
    case InstallStep::ReadLoader: return QStringLiteral("ReadLoader");
    case InstallStep::CompareLoader: return QStringLiteral("CompareLoader");
    case InstallStep::WriteChecksum: return QStringLiteral("WriteChecksum");
    case InstallStep::StartInstallation: return QStringLiteral("StartInstallation");
    case InstallStep::WaitForRestart: return QStringLiteral("WaitForRestart");
    case InstallStep::CheckNewVersion: return QStringLiteral("CheckNewVersion");
    case InstallStep::Configure: return QStringLiteral("Configure");
    case InstallStep::VerifyConfiguration: return QStringLiteral("VerifyConfiguration");
    case InstallStep::Succeeded: return QStringLiteral("Succeeded");
    case InstallStep::Final: return QStringLiteral("Final");
    case InstallStep::Done: return QStringLiteral("Done");
    }
    return {};
}

// The package password is read once here, so a later change of the environment does not reach this
// installer. Without a wall clock, Configure uses the current local time.
FirmwareInstaller::FirmwareInstaller(link::PrinterCommands &commands, Pause pause, WallClock wallClock)
    : m_commands(commands)
    , m_pause(std::move(pause))
    , m_wallClock(std::move(wallClock))
    , m_password(packagePassword())
{
    if (!m_wallClock)
        m_wallClock = [] { return QDateTime::currentDateTime(); };
}

// Every per-run field is reset so that one installer can run several times; the dry-run flag ends
// the run after CheckDevice.
void FirmwareInstaller::start(const FirmwareEntry &entry, const QString &applicationPackage,
                              const QString &loaderPackage, bool dryRun)
{
    m_entry = entry;
    m_applicationPackage = applicationPackage;
    m_loaderPackage = loaderPackage;
    m_dryRun = dryRun;
    m_progress = 0;
    m_succeeded = false;
    m_started = false;
    m_touched = false;
    m_formatted = false;
    m_failure = InstallFailure::None;
    m_detail.clear();
    m_packageProblem = PackageProblem::None;
    m_problemPackage.clear();
    m_reportedBefore.clear();
    m_reportedAfter.clear();
    m_identity = {};
    go(InstallStep::LoadApplication);
}

// Blocks the caller until the step machine stops running; a caller that wants updates in between
// calls advance() itself.
void FirmwareInstaller::run()
{
    while (advance()) {
    }
}

// An injected pause is used first; otherwise the link's clock sleeps, the same clock persistent()
// measures with.
void FirmwareInstaller::pause(int ms)
{
    if (m_pause)
        m_pause(ms);
    else
        m_commands.link().clock().sleepMs(ms);
}

// At least one attempt is always made, and the limit is checked only after a failed attempt. With
// a persistMs of, say, 2000, a request that fails at 1990 ms gets one more try after the retry
// pause.
bool FirmwareInstaller::persistent(const Request &request)
{
    const std::int64_t begin = m_commands.link().clock().elapsedMs();
    for (;;) {
        if (request() == link::kResultOk)
            return true;
        if (m_commands.link().clock().elapsedMs() - begin >= m_timing.persistMs)
            return false;
        pause(m_timing.retryPauseMs);
    }
}

bool FirmwareInstaller::enterPc()
{
    // Asks for state 5 and waits until the printer reports it, asking again
    // now and then (a controller that is still starting refuses at first).
    if (!persistent([this] { return m_commands.setState(link::PrinterState::Pc); }))
        return false;
    // The wait gives up after more than 20 failed reads, or after pcStateReads reads without state
    // 5. A read that answers with another state neither counts as failed nor ends the wait.
    int failedReads = 0;
    for (int read = 0; read < m_timing.pcStateReads; ++read) {
        int state = 0;
        if (m_commands.readState(&state) != link::kResultOk) {
            if (++failedReads > 20)
                return false;
        } else if (state == link::stateCode(link::PrinterState::Pc)) {
            return true;
        } else if ((read + 1) % kPcResendEvery == 0) {
            // With reads counted from 0, the request is repeated after reads 19, 39, 59 and so on,
            // and its reply is not looked at.
            m_commands.setState(link::PrinterState::Pc);
        }
        pause(kPcPollMs);
    }
    return false;
}

// fail() only records and switches to Final, so Final still runs on the next advance and returns
// the printer to Stop when it was touched.
void FirmwareInstaller::fail(InstallFailure failure, const QString &detail)
{
    m_failure = failure;
    m_detail = detail;
    go(InstallStep::Final);
}

// Reads one 16-byte block at base + offset and places it at offset in readBack, so readBack keeps
// the image's layout; the address is 16 bits wide. image is not used.
bool FirmwareInstaller::readBlocks(std::uint16_t base, const QByteArray &image, int offset, QByteArray *readBack,
                                   bool exchanged)
{
    Q_UNUSED(image);
    QByteArray bytes;
    const auto address = static_cast<std::uint16_t>(base + offset);
    const bool ok = persistent([&] {
        return exchanged ? m_commands.readMemoryExchanged(address, kInstallBlock, &bytes)
                         : m_commands.readMemory(address, kInstallBlock, &bytes);
    });
    if (ok)
        readBack->replace(offset, kInstallBlock, bytes);
    return ok;
}

// One step per call; the return value tells the caller whether to call again.
bool FirmwareInstaller::advance()
{
    if (!running())
        return false;
    doStep();
    return running();
}

void FirmwareInstaller::doStep()
{
    using link::kResultOk;
    // Built before each step, so that the detail text names the step that failed.
    const QString retry = QStringLiteral("the printer does not answer (%1)").arg(installStepName(m_step));
    switch (m_step) {
    // Idle and Done do nothing, so an advance() outside a run has no effect.
    case InstallStep::Idle:
    case InstallStep::Done: return;

    // Both package steps work offline, and the printer is first contacted in CheckDevice, so a
    // failure here leaves the printer Unchanged.
    case InstallStep::LoadApplication: {
        QString error;
        if (!readPackageImage(m_applicationPackage, kApplicationImageSize, &m_application, &error, m_password,
                              &m_packageProblem)) {
            m_problemPackage = m_applicationPackage;
            return fail(InstallFailure::PackageUnreadable, error);
        }
        // The image must be the chosen firmware before anything is sent.
        m_identity = firmwareImageIdentity(m_application);
        if (const QString mismatch = firmwareImageMismatch(m_identity, m_entry); !mismatch.isEmpty()) {
            m_problemPackage = m_applicationPackage;
            return fail(InstallFailure::WrongImage, QStringLiteral("%1: %2").arg(m_applicationPackage, mismatch));
        }
        m_progress += kInstallStepProgress;
        return go(InstallStep::LoadLoader);
    }
    case InstallStep::LoadLoader: {
        QString error;
        if (!readPackageImage(m_loaderPackage, kLoaderImageSize, &m_loader, &error, m_password, &m_packageProblem)) {
            m_problemPackage = m_loaderPackage;
            return fail(InstallFailure::PackageUnreadable, error);
        }
        m_progress += kInstallStepProgress;
        return go(InstallStep::CheckDevice);
    }
    // First contact with the printer, and only reads are made, so a dry run that ends after this
    // step changes nothing and leaves m_touched false.
    case InstallStep::CheckDevice: {
        QByteArray version;
        if (!persistent([&] { return m_commands.readVersion(&version); }))
            return fail(InstallFailure::NoAnswer, retry);
        // Kept even when the check below fails, for the message about a controller of another
        // kind.
        m_reportedBefore = QString::fromLatin1(version).trimmed();
        if (!version.startsWith("Drava++"))
            return fail(InstallFailure::NotController,
                        QStringLiteral("the printer reports \"%1\", not a Drava++").arg(QString::fromLatin1(version)));
        // The image carries the entry's version text, so its voltage is the
        // entry's: both must be the controller's.
        const int voltage = link::decodeVersionText(version).supplyVoltage;
        if (voltage != m_entry.headVoltage)
            return fail(InstallFailure::WrongVoltage,
                        QStringLiteral("the package is for the %1 V print head, the controller reports \"%2\"")
                            .arg(m_entry.headVoltage)
                            .arg(QString::fromLatin1(version)));
        if (m_dryRun) {
            m_succeeded = true;
            return go(InstallStep::Final);
        }
        return go(InstallStep::EnterPc);
    }
    case InstallStep::EnterPc:
        // Marked before state 5 is asked for, so Final sends Stop even when entering state 5
        // failed partway.
        m_touched = true;
        if (!enterPc())
            return fail(InstallFailure::NoAnswer, QStringLiteral("the printer does not go into state 5 (PC)"));
        {
            // The firmware running before, to tell a refused installation
            // from another firmware afterwards (one attempt: only the
            // message needs it).
            link::DeviceInfo device;
            if (m_commands.readDeviceName(&device) == kResultOk)
                m_reportedBefore += QLatin1Char(' ') + QString::fromLatin1(device.text);
        }
        m_progress += kInstallStepProgress;
        return go(InstallStep::FormatMemory);
    case InstallStep::FormatMemory:
        // Counted as formatted once asked for: a lost reply may follow a
        // format that was carried out.
        m_formatted = true;
        if (!persistent([this] { return m_commands.formatMemory(); }))
            return fail(InstallFailure::NoAnswer, retry);
        m_progress += kInstallStepProgress;
        return go(InstallStep::ClearChecksum);
    case InstallStep::ClearChecksum:
        if (!persistent([this] { return m_commands.writeFirmwareChecksum(0xFFFF); }))
            return fail(InstallFailure::NoAnswer, retry);
        // The read-back buffer starts as all 0xFF, so CompareApplication can compare it whole with
        // the image.
        m_applicationReadBack = QByteArray(kApplicationImageSize, char(0xFF));
        return go(InstallStep::WriteApplication);

    // One 16-byte block per call. m_block is read as the block number from the start of the area,
    // and the step moves on once the next block would start at or past the image's end.
    case InstallStep::WriteApplication: {
        const int offset = m_block * kInstallBlock;
        // Blocks that are all 0xFF are not sent: the formatted memory already holds that value,
        // and the read-back checks it.
        if (!allErased(m_application, offset, kInstallBlock)) {
            const auto address = static_cast<std::uint16_t>(kApplicationBase + offset);
            if (!persistent([&] { return m_commands.writeMemoryExchanged(address, imageBytes(m_application, offset, kInstallBlock)); }))
                return fail(InstallFailure::NoAnswer, retry);
        }
        m_progress += kInstallBlock;
        if (++m_block * kInstallBlock >= kApplicationImageSize)
            go(InstallStep::ReadApplication);
        return;
    }
    case InstallStep::ReadApplication: {
        // The exchanged read pairs with the exchanged write, and CompareApplication compares the
        // result byte for byte with the image.
        if (!readBlocks(kApplicationBase, m_application, m_block * kInstallBlock, &m_applicationReadBack, true))
            return fail(InstallFailure::NoAnswer, retry);
        m_progress += kInstallBlock;
        if (++m_block * kInstallBlock >= kApplicationImageSize)
            go(InstallStep::CompareApplication);
        return;
    }
    case InstallStep::CompareApplication:
        // The whole area is compared, skipped blocks included, so a location that does not read
        // 0xFF after formatting also fails.
        if (m_applicationReadBack != m_application)
            return fail(InstallFailure::MemoryError, QStringLiteral("the application area 0xE000..0xFFFF reads back wrong"));
        m_loaderReadBack = QByteArray(kLoaderImageSize, char(0xFF));
        return go(InstallStep::WriteBootLoader);

    case InstallStep::WriteBootLoader: {
        // One 128-byte page per piece; pages and bytes that are 0xFF stay as
        // formatted.
        const int page = m_block * kBootLoaderPage;
        if (!allErased(m_loader, page, kBootLoaderPage)) {
            // Each byte that is not 0xFF is written on its own at its own address, the image
            // offset and the memory address being the same. The page stops at the first byte that
            // gets no answer.
            for (int i = page; i < page + kBootLoaderPage; ++i) {
                const auto value = static_cast<std::uint8_t>(m_loader.at(i));
                if (value == 0xFF)
                    continue;
                if (!persistent([&] { return m_commands.writeMemoryByte(static_cast<std::uint16_t>(i), value); }))
                    return fail(InstallFailure::NoAnswer, retry);
            }
        }
        // No progress is added here or in ReadBootLoader; after 64 pages the boot loader is read
        // back.
        if (++m_block * kBootLoaderPage >= kBootLoaderSize)
            go(InstallStep::ReadBootLoader);
        return;
    }
    case InstallStep::ReadBootLoader:
        // Base 0 makes the image offset the memory address; 512 reads cover the first 0x2000
        // bytes.
        if (!readBlocks(0, m_loader, m_block * kInstallBlock, &m_loaderReadBack, false))
            return fail(InstallFailure::NoAnswer, retry);
        if (++m_block * kInstallBlock >= kBootLoaderSize)
            go(InstallStep::CompareBootLoader);
        return;
    case InstallStep::CompareBootLoader:
        // Only the boot loader part is compared here; the loader range is compared after it has
        // been written.
        if (m_loaderReadBack.left(kBootLoaderSize) != m_loader.left(kBootLoaderSize))
            return fail(InstallFailure::MemoryError, QStringLiteral("the loader area 0x0000..0x1FFF reads back wrong"));
        return go(InstallStep::WriteLoader);

    case InstallStep::WriteLoader: {
        // The offset is absolute, from 0xB000. The end test looks at this block's end before
        // m_block grows, so the last block written is the one ending at 0xD000.
        const int offset = kLoaderFirst + m_block * kInstallBlock;
        if (!allErased(m_loader, offset, kInstallBlock)) {
            const auto address = static_cast<std::uint16_t>(offset);
            if (!persistent([&] { return m_commands.writeMemory(address, imageBytes(m_loader, offset, kInstallBlock)); }))
                return fail(InstallFailure::NoAnswer, retry);
        }
        m_progress += kInstallBlock;
        if (offset + kInstallBlock >= kLoaderEnd)
            go(InstallStep::ReadLoader);
        else
            ++m_block;
        return;
    }
    case InstallStep::ReadLoader: {
        const int offset = kLoaderFirst + m_block * kInstallBlock;
        // Read back into the same offsets of m_loaderReadBack, which still holds the boot loader
        // part read earlier.
        if (!readBlocks(0, m_loader, offset, &m_loaderReadBack, false))
            return fail(InstallFailure::NoAnswer, retry);
        m_progress += kInstallBlock;
        if (offset + kInstallBlock >= kLoaderEnd)
            go(InstallStep::CompareLoader);
        else
            ++m_block;
        return;
    }
    case InstallStep::CompareLoader:
        // Only 0xB000..0xCFFF is compared here. Loader image bytes outside this range and the boot
        // loader part are neither written nor compared.
        if (m_loaderReadBack.mid(kLoaderFirst, kLoaderEnd - kLoaderFirst) != m_loader.mid(kLoaderFirst, kLoaderEnd - kLoaderFirst))
            return fail(InstallFailure::MemoryError, QStringLiteral("the loader area 0xB000..0xCFFF reads back wrong"));
        return go(InstallStep::WriteChecksum);

    case InstallStep::WriteChecksum: {
        // The checksum covers the whole application image as written. The two bytes read back from
        // the checksum address must come high byte first, e.g. 0x1234 as 0x12 then 0x34.
        const std::uint16_t crc = crc16(m_application);
        if (!persistent([&] { return m_commands.writeFirmwareChecksum(crc); }))
            return fail(InstallFailure::NoAnswer, retry);
        QByteArray stored;
        if (!persistent([&] { return m_commands.readMemory(link::kAddrFirmwareChecksum, 2, &stored); }))
            return fail(InstallFailure::NoAnswer, retry);
        QByteArray expected(2, '\0');
        expected[0] = char(crc >> 8);
        expected[1] = char(crc & 0xFF);
        if (stored != expected)
            return fail(InstallFailure::MemoryError, QStringLiteral("the checksum at 0xD000 reads back wrong"));
        return go(InstallStep::StartInstallation);
    }
    case InstallStep::StartInstallation:
        // Sent once; the controller restarts into its installer at once, so
        // the reply is not looked at.
        m_commands.startInstallation();
        // From here on a failure may leave the controller with new firmware, which
        // printerAfterFailure reports as Installing or one of the later states.
        m_started = true;
        m_progress += kInstallStepProgress;
        return go(InstallStep::WaitForRestart);
    // Any answer to readState counts as restarted, whatever state it reports. The timeout is given
    // in whole seconds, e.g. 90000 ms as 90 s.
    case InstallStep::WaitForRestart: {
        const std::int64_t begin = m_commands.link().clock().elapsedMs();
        while (m_commands.readState() != kResultOk) {
            if (m_commands.link().clock().elapsedMs() - begin >= m_timing.restartTimeoutMs)
                return fail(InstallFailure::NoRestart,
                            QStringLiteral("the controller did not answer within %1 s of starting the installation")
                                .arg(m_timing.restartTimeoutMs / 1000));
            pause(m_timing.retryPauseMs);
        }
        m_progress += kInstallStepProgress;
        return go(InstallStep::CheckNewVersion);
    }
    // Both reads must answer before m_reportedAfter is set. A failed read leaves it empty, and the
    // printer then counts as still installing.
    case InstallStep::CheckNewVersion: {
        QByteArray version;
        link::DeviceInfo device;
        if (!persistent([&] { return m_commands.readVersion(&version); })
            || !persistent([&] { return m_commands.readDeviceName(&device); }))
            return fail(InstallFailure::NoAnswer, retry);
        // Version text and device name are joined by one blank, the way a caption is built, and
        // compared with the entry's caption ignoring case. m_reportedAfter is kept even on a
        // mismatch, for printerAfterFailure.
        const QString reported = QString::fromLatin1(version).trimmed() + QLatin1Char(' ') + QString::fromLatin1(device.text);
        m_reportedAfter = reported;
        if (reported.compare(m_entry.caption, Qt::CaseInsensitive) != 0)
            return fail(InstallFailure::WrongVersion,
                        QStringLiteral("the controller reports \"%1\" instead of \"%2\"").arg(reported, m_entry.caption));
        return go(InstallStep::Configure);
    }
    case InstallStep::Configure: {
        // State 5 is asked for again because the controller restarted during its installation.
        if (!enterPc())
            return fail(InstallFailure::NoAnswer, QStringLiteral("the printer does not go into state 5 (PC)"));
        const QDateTime now = m_wallClock();
        const QDate d = now.date();
        const QTime t = now.time();
        // Format comes first so that it cannot wipe the values written after it, and Stop comes
        // last; each request is retried by persistent().
        const Request steps[] = {
            [this] { return m_commands.formatMemory(); },
            [this] { return m_commands.setPrintDirection(m_entry.direction); },
            [this] { return m_commands.setClockSourceAndSpeed(m_entry.clockSource, kInstallSetSpeed); },
            [this] { return m_commands.setInfeedDetection(m_entry.infeed); },
            [this, t] { return m_commands.setTime(t.hour(), t.minute(), t.second()); },
            // Weekday 1 = Sunday ... 7 = Saturday.
            [this, d] { return m_commands.setDate(d.year(), d.month(), d.dayOfWeek() % 7 + 1, d.day()); },
            [this] { return m_commands.setState(link::PrinterState::Stop); },
        };
        // The first request that fails for good ends the step; the requests before it stay
        // applied.
        for (const Request &r : steps)
            if (!persistent(r))
                return fail(InstallFailure::NoAnswer, retry);
        return go(InstallStep::VerifyConfiguration);
    }
    case InstallStep::VerifyConfiguration: {
        // The set speed is read together with the clock source, but only direction, clock source
        // and infeed are compared with the entry.
        int direction = -1, clockSource = -1, speed = 0, infeed = -1;
        if (!persistent([&] { return m_commands.readPrintDirection(&direction); })
            || !persistent([&] { return m_commands.readSpeedSetting(&clockSource, &speed); })
            || !persistent([&] { return m_commands.readInfeedSetting(&infeed, nullptr); }))
            return fail(InstallFailure::NoAnswer, retry);
        if (direction != m_entry.direction || clockSource != m_entry.clockSource || infeed != m_entry.infeed)
            return fail(InstallFailure::ConfigurationNotTaken,
                        QStringLiteral("the printer holds direction %1, clock source %2, infeed %3 instead of %4, %5, %6")
                            .arg(direction)
                            .arg(clockSource)
                            .arg(infeed)
                            .arg(m_entry.direction)
                            .arg(m_entry.clockSource)
                            .arg(m_entry.infeed));
        return go(InstallStep::Succeeded);
    }
    // A step of its own, so the success text shows for one advance before Final.
    case InstallStep::Succeeded:
        m_progress += kInstallStepProgress;
        m_succeeded = true;
        return go(InstallStep::Final);
    case InstallStep::Final:
        // Nothing was changed on the printer before state 5 was asked for.
        if (m_touched)
            persistent([this] { return m_commands.setState(link::PrinterState::Stop); });
        // Progress goes back to 0 whatever the outcome.
        m_progress = 0;
        return go(InstallStep::Done);
    }
}

// Several steps share one text. In Final the outcome shows, success only for a real run, so a
// finished dry run shows the ready text, as Idle and Done do.
QString FirmwareInstaller::statusText(bool german) const
{
    switch (m_step) {
    case InstallStep::LoadApplication:
    case InstallStep::LoadLoader: return bilingual(german, "Firmware laden...", "Load firmware...");
    case InstallStep::CheckDevice: return bilingual(german, "Gerät überprüfen...", "Check device...");
    case InstallStep::EnterPc:
    case InstallStep::FormatMemory: return bilingual(german, "Speicher formatieren...", "Format memory...");
    case InstallStep::ClearChecksum:
    case InstallStep::WriteApplication:
    case InstallStep::ReadApplication:
    case InstallStep::CompareApplication:
    case InstallStep::WriteBootLoader:
    case InstallStep::ReadBootLoader:
    case InstallStep::CompareBootLoader:
    case InstallStep::WriteLoader:
    case InstallStep::ReadLoader:
    case InstallStep::CompareLoader:
    case InstallStep::WriteChecksum:
        return bilingual(german, "Firmware auf das Gerät übertragen...", "Transfer firmware on the device...");
    case InstallStep::StartInstallation:
        return bilingual(german, "Installation auf dem Gerät starten...", "Start installation on the device...");
    case InstallStep::WaitForRestart:
    case InstallStep::CheckNewVersion:
        return bilingual(german, "Warten auf das Ende der Installation...", "Waiting for the end of the installation...");
    case InstallStep::Configure:
    case InstallStep::VerifyConfiguration: return bilingual(german, "Konfigurieren...", "Configure...");
    case InstallStep::Succeeded:
        return bilingual(german, "Installation wurde erfolgreich beendet!", "Installation has been completed successfully!");
    case InstallStep::Final:
        // Until the final step has run, the outcome shows.
        if (m_succeeded && !m_dryRun)
            return bilingual(german, "Installation wurde erfolgreich beendet!",
                             "Installation has been completed successfully!");
        if (m_failure != InstallFailure::None)
            return bilingual(german, "Installation wurde abgebrochen!", "The installation was canceled!");
        break;
    case InstallStep::Idle:
    case InstallStep::Done: break;
    }
    return bilingual(german, "Bereit für Installation...", "Ready to install...");
}

// The text shown after a successful run.
QString FirmwareInstaller::successMessage(bool german)
{
    return bilingual(german,
                     "Die Installation wurde erfolgreich abgeschlossen.\n\n\nW I C H T I G\n\n"
                     "Der Drucker muss nun konfiguriert und mit Drucktexten beladen werden.\n\n",
                     "Installation has been completed successfully.\n\n\nI M P O R T A N T\n\n"
                     "The printer must now be configured and loaded with print texts.\n\n");
}

// Also used, trimmed, as the first paragraph of failureMessage for a memory error.
QString FirmwareInstaller::memoryErrorMessage(bool german)
{
    return bilingual(german,
                     "Die Installation wurde abgebrochen!\n\n\nW I C H T I G\n\nEs wurden Fehler im Speicher gefunden.\n\n"
                     "Wechseln Sie die Steuerung wenn diese Meldung nochmals erscheint!\n\n",
                     "The installation was canceled!\n\n\nI M P O R T A N T\n\nErrors were found in memory.\n\n"
                     "Replace the controller if this message appears again!\n\n");
}

// Checks follow the order in which the run sets its marks. Not formatted means nothing changed;
// formatted but not started means the old firmware with erased data; started without a full answer
// means still installing. A failure in WriteApplication thus gives OldFirmwareErased, and
// NoRestart gives Installing.
PrinterAfterFailure FirmwareInstaller::printerAfterFailure() const
{
    if (!m_formatted)
        return PrinterAfterFailure::Unchanged;
    if (!m_started)
        return PrinterAfterFailure::OldFirmwareErased;
    if (m_reportedAfter.isEmpty())
        return PrinterAfterFailure::Installing;
    // For a wrong version, the answer after the installation is compared with the one before it.
    // The earlier text includes the device name only if its single read in EnterPc succeeded;
    // otherwise the two differ and count as other firmware.
    if (m_failure == InstallFailure::WrongVersion)
        return m_reportedAfter.compare(m_reportedBefore, Qt::CaseInsensitive) == 0 ? PrinterAfterFailure::RefusedErased
                                                                                   : PrinterAfterFailure::OtherFirmwareErased;
    // Any failure after the new version matched, such as ConfigurationNotTaken or no answer in
    // Configure.
    return PrinterAfterFailure::NewFirmwareErased;
}

namespace {

// None gives an empty text, which failureMessage then appends after the package path.
QString packageProblemText(PackageProblem problem, bool german)
{
    switch (problem) {
    case PackageProblem::Missing: return bilingual(german, "Die Datei ist nicht vorhanden.", "The file does not exist.");
    case PackageProblem::NotOpened:
        return bilingual(german, "Die Datei kann nicht gelesen werden oder ist kein Firmware-Paket.",
                         "The file cannot be read or is no firmware package.");
    case PackageProblem::NoImage:
        return bilingual(german, "Das Paket enthält kein lesbares Firmware-Abbild (beschädigt oder mit anderem Passwort).",
                         "The package holds no readable firmware image (damaged, or another password).");
    case PackageProblem::WrongSize:
        return bilingual(german, "Das Firmware-Abbild im Paket hat nicht die Grösse, die die Steuerung braucht.",
                         "The firmware image in the package does not have the size the controller needs.");
    case PackageProblem::None: break;
    }
    return {};
}

// The steps after the data memory was erased, as the console's FORMAT
// reports them.
QString configureSteps(bool german)
{
    return bilingual(german,
                     "1. Drucker konfigurieren (--> Tamrix/Service/Drucker).\n"
                     "2. Drucker mit 8 Drucktexten beladen (--> Tamrix).",
                     "1. Configure the Printer (--> Tamrix/Service/Printer).\n"
                     "2. Download Data to the Printer (--> Tamrix).");
}

} // namespace

// Builds two parts, joined by blank lines: what failed, then what the printer was left with and
// what to do. No failure gives an empty string.
QString FirmwareInstaller::failureMessage(bool german) const
{
    if (m_failure == InstallFailure::None)
        return {};
    // Only the file name, for the texts that mention the package by name; the package-unreadable
    // paragraph uses the full native path.
    const QString file = QFileInfo(m_applicationPackage).fileName();
    QStringList paragraphs;
    // What failed.
    switch (m_failure) {
    case InstallFailure::None: break;
    case InstallFailure::PackageUnreadable:
        paragraphs << bilingual(german, "Firmware kann nicht geöffnet werden!", "Firmware can not be opened!")
                   << QDir::toNativeSeparators(m_problemPackage) + QLatin1Char('\n')
                          + packageProblemText(m_packageProblem, german);
        break;
    case InstallFailure::NoAnswer:
        // Trying again is suggested only before the installation was started on the controller.
        if (!m_started)
            paragraphs << bilingual(german, "Bitte nochmals versuchen!", "Please try again!");
        paragraphs << bilingual(german, "Der Drucker hat nicht mehr geantwortet.", "The printer stopped answering.");
        break;
    case InstallFailure::NotController:
        paragraphs << bilingual(german, "Es werden nur Drava++ unterstützt!", "Only Drava++ are supported!")
                   << (german ? QString::fromUtf8("Die Steuerung meldet „%1“.") : QStringLiteral("The controller reports \"%1\"."))
                          .arg(m_reportedBefore);
        break;
    case InstallFailure::WrongVoltage:
        // The controller's voltage is not read again here but taken as the other one: an 18 V
        // entry names 24 V, any other entry 18 V.
        paragraphs << (german ? QString::fromUtf8("Diese Firmware ist für einen %1-Volt-Druckkopf, die Steuerung ist für %2 Volt.")
                              : QStringLiteral("This firmware is made for a %1 volt print head, the controller is made for %2 volt."))
                          .arg(m_entry.headVoltage)
                          .arg(m_entry.headVoltage == 18 ? 24 : 18)
                   << bilingual(german, "Wählen Sie die Firmware, die zur Steuerung passt.",
                                "Choose the firmware that matches the controller.");
        break;
    // Three cases. The first is no identity text. The second is a text equal to the caption, which
    // after firmwareImageMismatch leaves only the checksum as the reason. The third is other
    // firmware, shown with both texts.
    case InstallFailure::WrongImage:
        paragraphs << (german ? QString::fromUtf8("Das Paket %1 enthält nicht die gewählte Firmware.")
                              : QStringLiteral("The package %1 does not hold the chosen firmware."))
                          .arg(QDir::toNativeSeparators(m_applicationPackage))
                   << (m_identity.text.isEmpty()
                           ? bilingual(german, "Das Firmware-Abbild trägt keine Kennung.",
                                       "The firmware image carries no identity.")
                       : m_identity.text.compare(m_entry.caption, Qt::CaseInsensitive) == 0
                           ? bilingual(german, "Die Prüfsumme des Firmware-Abbilds ist ungültig.",
                                       "The checksum of the firmware image is not valid.")
                           : (german ? QString::fromUtf8("Es enthält „%1“, gewählt ist „%2“.")
                                     : QStringLiteral("It holds \"%1\", the chosen one is \"%2\"."))
                                 .arg(m_identity.text, m_entry.caption));
        break;
    // Trimmed so that the trailing blank lines of the standalone message do not add to the
    // paragraph spacing.
    case InstallFailure::MemoryError: paragraphs << memoryErrorMessage(german).trimmed(); break;
    case InstallFailure::NoRestart:
        paragraphs << bilingual(german,
                                "Die Steuerung antwortet nach dem Start der Installation nicht.\n\n\nW I C H T I G\n\n"
                                "- Gerät NICHT AUSSCHALTEN: die Installation kann noch laufen.\n\n"
                                "- Warten Sie einige Minuten und prüfen Sie dann die Version im Service.\n\n"
                                "- Starten Sie die Installation erst wieder, wenn die Steuerung antwortet.",
                                "The controller does not answer after the installation was started.\n\n\nI M P O R T A N T\n\n"
                                "- Do NOT TURN OFF the device: the installation may still be running.\n\n"
                                "- Wait a few minutes, then check the version in the service frame.\n\n"
                                "- Start the installation again only once the controller answers.");
        break;
    case InstallFailure::WrongVersion:
        // A controller that still reports what it reported before refused the package; any other
        // answer means the package held different firmware.
        if (printerAfterFailure() == PrinterAfterFailure::RefusedErased)
            paragraphs << (german ? QString::fromUtf8("Die Steuerung hat die Firmware nicht übernommen.\n"
                                                      "Sie meldet weiterhin „%1“ statt „%2“.")
                                  : QStringLiteral("The controller did not take the firmware.\n"
                                                   "It still reports \"%1\" instead of \"%2\"."))
                              .arg(m_reportedAfter, m_entry.caption);
        else
            paragraphs << (german ? QString::fromUtf8("Die Steuerung meldet nach der Installation „%1“ statt „%2“.\n"
                                                      "Das Paket %3 enthält nicht die gewählte Firmware.")
                                  : QStringLiteral("After the installation the controller reports \"%1\" instead of \"%2\".\n"
                                                   "The package %3 does not hold the chosen firmware."))
                              .arg(m_reportedAfter, m_entry.caption, file);
        break;
    case InstallFailure::ConfigurationNotTaken:
        paragraphs << bilingual(german, "Der Drucker hat die Konfiguration nicht übernommen.",
                                "The printer did not take the configuration.");
        break;
    }

    // The state the printer is left in, and what to do.
    const bool again = m_failure == InstallFailure::NoAnswer || m_failure == InstallFailure::MemoryError;
    // Each printer state adds its own paragraphs; every state except Unchanged ends with the
    // configure steps, because the data memory was erased.
    switch (printerAfterFailure()) {
    case PrinterAfterFailure::Unchanged:
        paragraphs << bilingual(german, "Auf dem Drucker wurde nichts geändert.", "Nothing was changed on the printer.");
        break;
    case PrinterAfterFailure::OldFirmwareErased:
        paragraphs << bilingual(german,
                                "Der Drucker arbeitet weiter mit seiner bisherigen Firmware.\n"
                                "Sein Datenspeicher wurde aber gelöscht: alle Einstellungen und alle 8 Drucktexte.",
                                "The printer still works with its old firmware.\n"
                                "But its data memory was erased: all settings and all 8 print texts.")
                   << (again ? bilingual(german, "Installieren Sie die Firmware nochmals, oder, um mit der bisherigen Firmware weiterzuarbeiten:",
                                         "Install the firmware again, or, to go on with the old firmware:")
                             : bilingual(german, "Um mit der bisherigen Firmware weiterzuarbeiten:",
                                         "To go on with the old firmware:"))
                          + QLatin1Char('\n') + configureSteps(german);
        break;
    // Reached when the controller never answered in full after the start, e.g. after NoRestart.
    case PrinterAfterFailure::Installing:
        paragraphs << bilingual(german,
                                "Der Datenspeicher des Druckers wurde gelöscht: alle Einstellungen und alle 8 Drucktexte.\n"
                                "Sobald die Steuerung wieder antwortet:",
                                "The printer's data memory was erased: all settings and all 8 print texts.\n"
                                "As soon as the controller answers again:")
                          + QLatin1Char('\n') + configureSteps(german);
        break;
    case PrinterAfterFailure::RefusedErased:
        paragraphs << bilingual(german,
                                "Der Drucker arbeitet weiter mit seiner bisherigen Firmware.\n"
                                "Sein Datenspeicher wurde aber gelöscht: alle Einstellungen und alle 8 Drucktexte.",
                                "The printer still works with its old firmware.\n"
                                "But its data memory was erased: all settings and all 8 print texts.")
                   << (german ? QString::fromUtf8("Ein neuer Versuch mit demselben Paket (%1) ergibt dasselbe: "
                                                  "prüfen Sie, ob es zu dieser Steuerung passt.\n"
                                                  "Um mit der bisherigen Firmware weiterzuarbeiten:")
                              : QStringLiteral("Another attempt with the same package (%1) gives the same result: "
                                               "check that it matches this controller.\n"
                                               "To go on with the old firmware:"))
                              .arg(file)
                          + QLatin1Char('\n') + configureSteps(german);
        break;
    case PrinterAfterFailure::OtherFirmwareErased:
        paragraphs << bilingual(german,
                                "Der Drucker arbeitet jetzt mit dieser Firmware.\n"
                                "Sein Datenspeicher wurde gelöscht: alle Einstellungen und alle 8 Drucktexte.",
                                "The printer now works with this firmware.\n"
                                "Its data memory was erased: all settings and all 8 print texts.")
                   << (german ? QString::fromUtf8("Installieren Sie das richtige Paket für „%1“, oder, um mit dieser "
                                                  "Firmware weiterzuarbeiten:")
                              : QStringLiteral("Install the right package for \"%1\", or, to go on with this firmware:"))
                              .arg(m_entry.caption)
                          + QLatin1Char('\n') + configureSteps(german);
        break;
    case PrinterAfterFailure::NewFirmwareErased:
        paragraphs << bilingual(german,
                                "Die neue Firmware ist installiert.\n"
                                "Der Datenspeicher wurde gelöscht und der Drucker ist nicht fertig konfiguriert.",
                                "The new firmware has been installed.\n"
                                "The data memory was erased and the printer is not completely configured.")
                   << configureSteps(german);
        break;
    }
    return paragraphs.join(QStringLiteral("\n\n"));
}

} // namespace tamrix::service
