#pragma once
// The firmware installer: takes the application image and the loader image
// out of their packages and writes them into the controller's memory with
// read-back verification, tells the controller to install, waits for it,
// checks that it runs the new version and configures it with the defaults
// of the device family.
//
// It is a step machine: advance() does one piece of work (one step, or one
// block of a transfer) so that a window can repaint between pieces and the
// command-line tool can draw its progress bar. Requests that fail are
// repeated for up to 5 s ("persistent"), pausing through the pause hook.
//
// Memory written, in this order:
//   0xD000..0xD001  0xFFFF while the transfer runs (no controller starts an
//                   image whose checksum is erased)
//   0xE000..0xFFFF  application image, exchanged byte pair, read back
//   0x0000..0x1FFF  loader image offsets 0x0000..0x1FFF, one byte at a
//                   time, read back
//   0xB000..0xCFFF  loader image offsets 0xB000..0xCFFF, read back
//   0xD000..0xD001  CRC-16 of the application image, high byte first, read
//                   back; only after everything above compared equal.
#include "link/printercommands.h"
#include "service/firmwarecatalogue.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace tamrix::service {

inline constexpr int kApplicationImageSize = 0x2000;
inline constexpr int kLoaderImageSize = 0x10000;
inline constexpr int kInstallProgressTotal = 47104;

// The package password: its own setting, apart from the group archives'.
// An installation may replace it with the environment variable named by
// kPackagePasswordEnv (an empty value counts as unset). Never print it.
inline constexpr char kPackagePasswordDefault[] = "qorlam";
inline constexpr char kPackagePasswordEnv[] = "TAMRIX_PACKAGE_PASSWORD";
QByteArray packagePassword();

// Why a package could not be read.
enum class PackageProblem {
    None,
    Missing,   // no such file
    NotOpened, // unreadable, or no archive
    NoImage,   // no readable member: damaged, or another password
    WrongSize, // the image is shorter or longer than the controller's
};

// Reads the memory image of a package: the member named like the package
// with ".BIN", which must hold exactly `size` bytes. The image is filled
// with 0xFF first. False with `error` set (naming the file and the reason)
// and `problem`, when given, saying which reason.
bool readPackageImage(const QString &packagePath, int size, QByteArray *image, QString *error,
                      const QByteArray &password = packagePassword(), PackageProblem *problem = nullptr);

// What an application image says it is: the first NUL-ended text in it that
// begins with "Drava" ("Drava++ 24-2.0 V02.50-KAL-8"), which the controller
// takes as its version text and device name once it runs the image, and the
// image's size and CRC-16 (the checksum written to 0xD000).
struct FirmwareImageIdentity {
    QString text;        // empty when the image carries no identity text
    QString versionText; // "Drava++ 24-2.0": the text up to its last blank
    QString deviceName;  // "V02.50-KAL-8": the text after its last blank
    int size = 0;
    std::uint16_t checksum = 0;
};
FirmwareImageIdentity firmwareImageIdentity(const QByteArray &image);

// Why an application image is not the firmware of `entry`: no identity text,
// another print head voltage, device type or version, or a checksum of
// 0xFFFF (the mark of an erased image, which no controller starts). Empty
// when it is.
QString firmwareImageMismatch(const FirmwareImageIdentity &identity, const FirmwareEntry &entry);

enum class InstallStep {
    Idle,
    LoadApplication, // application package into the application image, whose
                     // identity must be the chosen entry's
    LoadLoader,      // "FL.BPP" into the loader image
    CheckDevice,     // version: a Drava++ of the entry's and the image's head voltage
    EnterPc,         // state 5, confirmed
    FormatMemory,
    ClearChecksum,    // 0xFFFF to 0xD000
    WriteApplication, // 16-byte blocks to 0xE000.., all-0xFF blocks skipped
    ReadApplication,  // every block read back
    CompareApplication,
    WriteBootLoader, // 0x0000..0x1FFF one byte at a time, all-0xFF pages skipped
    ReadBootLoader,
    CompareBootLoader,
    WriteLoader, // 16-byte blocks to 0xB000..0xCFFF
    ReadLoader,
    CompareLoader,
    WriteChecksum,     // the application image's CRC to 0xD000, read back
    StartInstallation, // 0x00 0x80, once
    WaitForRestart,    // read the state until the controller answers again
    CheckNewVersion,   // version and device name name the package's version
    Configure,         // family defaults and the PC's clock
    VerifyConfiguration,
    Succeeded,
    Final, // state 3, progress back to 0
    Done,
};

// A name for logs and tests ("WriteApplication").
QString installStepName(InstallStep step);

enum class InstallFailure {
    None,
    PackageUnreadable, // missing, damaged, wrong password, wrong size
    NoAnswer,          // a persistent request kept failing
    NotController,     // the version text does not begin with "Drava++"
    WrongVoltage,      // package for another print head voltage
    WrongImage,        // the application image is not the chosen firmware
    MemoryError,       // read-back differs
    NoRestart,         // no answer after starting the installation
    WrongVersion,      // the controller does not run the package's version
    ConfigurationNotTaken,
};

// What a failed installation left on the printer.
enum class PrinterAfterFailure {
    Unchanged,           // nothing was written
    OldFirmwareErased,   // data memory formatted, the old firmware still runs
    Installing,          // started, and no answer since: it may still be installing
    RefusedErased,       // started, the controller still reports its old firmware
    OtherFirmwareErased, // started, the controller reports another firmware than chosen
    NewFirmwareErased,   // the new firmware runs, the configuration is not (all) done
};

struct InstallerTiming {
    int persistMs = 5000; // how long a persistent request is tried
    int retryPauseMs = 50;
    int restartTimeoutMs = 150000; // a real installation may take about two minutes
    int pcStateReads = 200;        // reads that may report another state before giving up
};

class FirmwareInstaller {
public:
    using Pause = std::function<void(int ms)>;    // wait, letting the window repaint
    using WallClock = std::function<QDateTime()>; // the PC's local time

    FirmwareInstaller(link::PrinterCommands &commands, Pause pause = {}, WallClock wallClock = {});

    void setTiming(const InstallerTiming &t) { m_timing = t; }

    // Starts an installation of `entry` from the two packages. A dry run
    // reads the packages and checks the printer, then ends without writing.
    void start(const FirmwareEntry &entry, const QString &applicationPackage, const QString &loaderPackage,
               bool dryRun = false);
    // One piece of work; false once the machine is done.
    bool advance();
    // advance() until done.
    void run();

    InstallStep step() const { return m_step; }
    bool running() const { return m_step != InstallStep::Idle && m_step != InstallStep::Done; }
    int progress() const { return m_progress; }
    bool succeeded() const { return m_succeeded; }
    // State 5 was asked for: the printer may have been changed.
    bool touched() const { return m_touched; }
    bool dryRun() const { return m_dryRun; }
    InstallFailure failure() const { return m_failure; }
    // Detail of the failure (file and reason, versions) for logs and the CLI.
    QString failureDetail() const { return m_detail; }
    // Whether the start request was sent (the old firmware may be gone).
    bool installationStarted() const { return m_started; }
    // Whether the data memory was formatted (settings and print texts gone).
    bool memoryFormatted() const { return m_formatted; }
    PrinterAfterFailure printerAfterFailure() const;
    // The package that could not be read, and why.
    QString problemPackage() const { return m_problemPackage; }
    PackageProblem packageProblem() const { return m_packageProblem; }

    // The status text of the current step and the message of the failure or
    // the success, German or English. The failure message names what failed
    // (the file and the reason, the versions), the state the printer is left
    // in, and what to do.
    QString statusText(bool german) const;
    QString failureMessage(bool german) const;
    static QString successMessage(bool german);
    static QString memoryErrorMessage(bool german);

    // What the application image read says it is (after LoadApplication).
    const FirmwareImageIdentity &applicationIdentity() const { return m_identity; }
    const QByteArray &applicationImage() const { return m_application; }
    const QByteArray &loaderImage() const { return m_loader; }

private:
    using Request = std::function<int()>;
    bool persistent(const Request &request);
    bool enterPc();
    void fail(InstallFailure failure, const QString &detail = {});
    void go(InstallStep next)
    {
        m_step = next;
        m_block = 0;
    }
    void pause(int ms);
    bool readBlocks(std::uint16_t base, const QByteArray &image, int offset, QByteArray *readBack, bool exchanged);
    void doStep();

    link::PrinterCommands &m_commands;
    Pause m_pause;
    WallClock m_wallClock;
    InstallerTiming m_timing;
    QByteArray m_password;

    FirmwareEntry m_entry;
    QString m_applicationPackage;
    QString m_loaderPackage;
    bool m_dryRun = false;

    InstallStep m_step = InstallStep::Idle;
    int m_block = 0; // block or page of the current transfer step
    int m_progress = 0;
    bool m_succeeded = false;
    bool m_started = false;
    bool m_touched = false; // state 5 was asked for
    bool m_formatted = false;
    InstallFailure m_failure = InstallFailure::None;
    QString m_detail;
    PackageProblem m_packageProblem = PackageProblem::None;
    QString m_problemPackage;
    QString m_reportedBefore; // version and device name before the installation
    QString m_reportedAfter;  // ... and after it

    QByteArray m_application;
    FirmwareImageIdentity m_identity;
    QByteArray m_applicationReadBack;
    QByteArray m_loader;
    QByteArray m_loaderReadBack;
};

} // namespace tamrix::service
