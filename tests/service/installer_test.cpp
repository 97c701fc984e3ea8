// The firmware installer against the simulated printer: a package built
// here installed end to end, the memory faults, a refused installation, the
// packages that are refused before anything is sent, and the firmware verb.
#include "servicesim.h"
#include "ser2netprocess.h"
#include "testutil.h"

#include "service/firmwarecatalogue.h"
#include "service/firmwareinstaller.h"
#include "base/crc16.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace tamrix;
using namespace tamrix::service;
using servicetest::ServiceSim;

namespace {

constexpr int kEntryKal = 8; // "Drava++ 24-2.0 V02.50-KAL-8", AP_0250_KAL.BPP

// Writes a package: one member `member` AES-256 encrypted under `password`.
void writePackage(const QString &path, const QByteArray &member, const QByteArray &bytes,
                  const QByteArray &password = kPackagePasswordDefault)
{
    // ZIP_TRUNCATE lets a test rewrite a package at the same path and replace the earlier archive
    // rather than add a second member.
    int err = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    // The buffer is passed with freep 0, so libzip neither copies nor frees it and reads it at
    // zip_close. bytes must therefore stay alive until the close below, which it does.
    zip_source_t *src = zip_source_buffer(za, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
    const zip_int64_t idx = zip_file_add(za, member.constData(), src, ZIP_FL_ENC_RAW);
    ASSERT_GE(idx, 0);
    // The password is set on this one entry only. A package written with another password is what
    // the "other password" case uses to get NoImage.
    ASSERT_EQ(zip_file_set_encryption(za, static_cast<zip_uint64_t>(idx), ZIP_EM_AES_256, password.constData()), 0);
    ASSERT_EQ(zip_close(za), 0);
}

// An application image: a jump table, bytes of the exchanged pair, the
// version text, and the rest erased.
QByteArray applicationImage(const QByteArray &versionText)
{
    // Everything not written below stays 0xFF, the erased value that the installer skips when
    // writing. Bytes 0 to 63 hold their own index.
    QByteArray image(kApplicationImageSize, char(0xFF));
    for (int i = 0; i < 64; ++i)
        image[i] = char(i);
    // The version text is stored with its terminating NUL at 0x400, where the installer looks for
    // the identity. A 27-character caption occupies 0x400 to 0x41B.
    image.replace(0x400, versionText.size() + 1, versionText + '\0');
    image[0x1FF0] = char(0x02);
    image[0x1FF1] = char(0x03);
    return image;
}

// A loader image with content in both loader regions (sparse in the first).
QByteArray loaderImage()
{
    QByteArray image(kLoaderImageSize, char(0xFF));
    // Loader content goes at 0x100 to 0x127, and at every seventh byte from 0xB000 up to 0xCFFF.
    // The first of these, at 0xB000, is 0.
    for (int i = 0; i < 40; ++i)
        image[0x0100 + i] = char(0x40 + i);
    for (int i = 0; i < 0x2000; i += 7)
        image[0xB000 + i] = char(i & 0x7F);
    return image;
}

sim::Settings installSettings()
{
    sim::Settings s = servicetest::quickSettings();
    // The simulator's install time is set to 300. NoAnswerAfterTheStartWarnsNotToSwitchOff
    // overrides it through the "install-time" control.
    s.installMs = 300;
    return s;
}

struct InstallSim : ServiceSim {
    // Writes a valid application package for entry 8 and a valid loader package into a temporary
    // directory. Tests that need a broken package rewrite s.application or s.loader before
    // starting. The timing gives the installer 1000 ms for persisting and 10000 ms for the
    // restart.
    InstallSim()
        : ServiceSim({}, installSettings())
        , installer(commands)
    {
        EXPECT_TRUE(dir.isValid());
        const FirmwareEntry &e = entry();
        application = dir.filePath(e.package);
        loader = dir.filePath(QLatin1String(kLoaderPackageName));
        writePackage(application, "AP_0250_KAL.BIN", applicationImage(e.caption.toLatin1()));
        writePackage(loader, "FL.BIN", loaderImage());
        InstallerTiming t;
        t.persistMs = 1000;
        t.restartTimeoutMs = 10000;
        installer.setTiming(t);
        simulator.control(QStringLiteral("strict on"));
    }
    static const FirmwareEntry &entry(int index = kEntryKal) { return firmwareCatalogue().at(static_cast<std::size_t>(index)); }

    // Runs to the end; the highest progress seen.
    int run(bool dryRun = false, int index = kEntryKal)
    {
        // progress() returns to 0 once the run has finished, so the highest value is taken while
        // advance() still returns true.
        installer.start(entry(index), application, loader, dryRun);
        int highest = 0;
        while (installer.advance())
            highest = std::max(highest, installer.progress());
        return highest;
    }
    int count(const QString &prefix) const
    {
        // Counts the request-log lines that start with prefix. "00:" therefore counts every
        // request of that kind, and "00: 80" counts only those whose data begins with 0x80.
        int n = 0;
        for (const QString &l : log())
            n += l.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // The directory and the packages in it are removed when the fixture is destroyed. Declared
    // before installer, it is already valid in the constructor body.
    QTemporaryDir dir;
    QString application;
    QString loader;
    FirmwareInstaller installer;
};

} // namespace

TEST(FirmwareInstall, InstallsThePackageAndConfiguresThePrinter)
{
    InstallSim s;
    s.simulator.clearRequestLog();
    // A complete installation reaches kInstallProgressTotal. Afterwards progress is back at 0, and
    // the status text is the ready text again.
    EXPECT_EQ(s.run(), kInstallProgressTotal);
    EXPECT_TRUE(s.installer.succeeded()) << s.installer.failureDetail().toStdString();
    EXPECT_EQ(s.installer.failure(), InstallFailure::None);
    EXPECT_EQ(s.installer.progress(), 0);
    EXPECT_EQ(s.installer.statusText(true), QString::fromUtf8("Bereit für Installation..."));

    const sim::Identity id = s.simulator.identity();
    EXPECT_EQ(id.versionText, QByteArray("Drava++ 24-2.0"));
    EXPECT_EQ(id.deviceName, QByteArray("V02.50-KAL-8"));
    // Exactly one "00:" request is sent, and it is the "00: 80" one.
    EXPECT_EQ(s.count(QStringLiteral("00: 80")), 1);
    EXPECT_EQ(s.count(QStringLiteral("00:")), 1);
    // Entry 8: direction 0, internal clock at 150 mm/s, infeed 1.
    EXPECT_EQ(s.simulator.readMemory(0x2011, 1), QByteArray(1, 0));
    EXPECT_EQ(static_cast<unsigned char>(s.simulator.readMemory(0x2020, 1).at(0)), 0u);
    EXPECT_EQ(s.simulator.readMemory(0x2030, 1), QByteArray(1, 1));
    EXPECT_EQ(s.simulator.statistics().wrongWeekdays, 0u);
    EXPECT_EQ(s.simulator.statistics().writesOutsidePc, 0u);
    EXPECT_EQ(s.simulator.state(), link::stateCode(link::PrinterState::Stop));

    // The checksum is written once, after all three areas were read back.
    const QStringList log = s.log();
    // Read as a little-endian address, as the erased-blocks test decodes request data, "00 d0" is
    // 0xD000 and "f0 cf" is 0xCFF0. checksumWrite is set to the index of the first such write and
    // to -2 on a second one. The assertion below therefore fails both when there is no write (-1)
    // and when there are several.
    int checksumWrite = -1, lastLoaderRead = -1, lastBootRead = -1;
    for (int i = 0; i < log.size(); ++i) {
        if (log[i].startsWith(QLatin1String("05: 00 d0")) && !log[i].endsWith(QLatin1String("ff ff")))
            checksumWrite = checksumWrite < 0 ? i : -2;
        if (log[i].startsWith(QLatin1String("04: f0 cf")))
            lastLoaderRead = i;
        if (log[i].startsWith(QLatin1String("04: f0 1f")))
            lastBootRead = i;
    }
    ASSERT_GE(checksumWrite, 0);
    EXPECT_GT(checksumWrite, lastLoaderRead);
    EXPECT_GT(checksumWrite, lastBootRead);
    // The loader read-back must have happened at all, and not as the very first request.
    EXPECT_GT(lastLoaderRead, 0);
}

TEST(FirmwareInstall, ABadCellStopsBeforeTheChecksumAndTheStart)
{
    // Each bad cell, in the loader area, at the start of the first loader region or in the
    // application area, must stop the run with MemoryError before the start request ("00:") and
    // before the checksum cell at 0xD000 is written.
    for (const char *cell : {"0xB010", "0x0105", "0xE400"}) {
        InstallSim s;
        s.simulator.control(QStringLiteral("bad-cell %1").arg(QLatin1String(cell)));
        s.simulator.clearRequestLog();
        s.run();
        EXPECT_FALSE(s.installer.succeeded()) << cell;
        EXPECT_EQ(s.installer.failure(), InstallFailure::MemoryError) << cell;
        EXPECT_EQ(s.count(QStringLiteral("00:")), 0) << cell;
        EXPECT_EQ(s.simulator.readMemory(0xD000, 2), QByteArray::fromHex("ffff")) << cell;
        EXPECT_TRUE(s.installer.failureMessage(true).startsWith(QLatin1String("Die Installation wurde abgebrochen!")));
        // The message tells what the printer holds now: the old firmware, an
        // erased data memory.
        EXPECT_EQ(s.installer.printerAfterFailure(), PrinterAfterFailure::OldFirmwareErased) << cell;
        // The data memory counts as erased: the configuration byte at 0x2011 is 0xFF, where a
        // successful run leaves 0.
        EXPECT_EQ(s.simulator.readMemory(0x2011, 1), QByteArray(1, char(0xFF))) << cell;
        EXPECT_TRUE(s.installer.failureMessage(true).contains(QString::fromUtf8("arbeitet weiter mit seiner bisherigen Firmware")));
        EXPECT_TRUE(s.installer.failureMessage(true).contains(QString::fromUtf8("Datenspeicher wurde aber gelöscht")));
        EXPECT_TRUE(s.installer.failureMessage(false).contains(QLatin1String("2. Download Data to the Printer")));
        EXPECT_EQ(s.simulator.state(), link::stateCode(link::PrinterState::Stop)) << cell;
        EXPECT_EQ(s.installer.progress(), 0);
    }
}

TEST(FirmwareInstall, ARefusedInstallationIsNoSuccess)
{
    InstallSim s;
    // When the simulator refuses the installation, the start request is still sent once. The
    // printer keeps reporting its earlier device name, which the detail and the German message
    // quote.
    s.simulator.control(QStringLiteral("install-refuse on"));
    s.simulator.clearRequestLog();
    s.run();
    EXPECT_FALSE(s.installer.succeeded());
    EXPECT_EQ(s.installer.failure(), InstallFailure::WrongVersion);
    EXPECT_TRUE(s.installer.failureDetail().contains(QLatin1String("V08.00-KAL-8"))) << s.installer.failureDetail().toStdString();
    EXPECT_EQ(s.count(QStringLiteral("00: 80")), 1);
    EXPECT_EQ(s.simulator.identity().deviceName, QByteArray("V08.00-KAL-8"));
    // Said as it is: the old firmware runs, the memory is erased, and the
    // same package gives the same result.
    EXPECT_EQ(s.installer.printerAfterFailure(), PrinterAfterFailure::RefusedErased);
    const QString de = s.installer.failureMessage(true);
    EXPECT_TRUE(de.contains(QString::fromUtf8("nicht übernommen"))) << de.toStdString();
    EXPECT_TRUE(de.contains(QLatin1String("V08.00-KAL-8"))) << de.toStdString();
    EXPECT_TRUE(de.contains(QString::fromUtf8("Ein neuer Versuch mit demselben Paket (AP_0250_KAL.BPP) ergibt dasselbe")));
    EXPECT_FALSE(de.contains(QLatin1String("Bitte nochmals versuchen!"))) << de.toStdString();
    EXPECT_TRUE(s.installer.failureMessage(false).contains(QLatin1String("The printer still works with its old firmware.")));
}

// The identity the application image carries is checked against the chosen
// entry before anything is sent: another voltage, device type or version,
// no identity at all, or the checksum that marks an erased image.
TEST(FirmwareInstall, AnImageOfAnotherFirmwareIsRefusedBeforeWriting)
{
    // An image of entry 8 with its last two bytes chosen so that its CRC-16
    // is 0xFFFF.
    QByteArray erasedMark = applicationImage(InstallSim::entry().caption.toLatin1());
    {
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(erasedMark.constData());
        const std::uint16_t head = crc16Update(kCrcInit, {bytes, std::size_t(erasedMark.size() - 2)});
        for (int v = 0; v < 0x10000; ++v)
            if (crc16Update(crc16Update(head, std::uint8_t(v >> 8)), std::uint8_t(v)) == 0xFFFF) {
                erasedMark[erasedMark.size() - 2] = char(v >> 8);
                erasedMark[erasedMark.size() - 1] = char(v);
                break;
            }
        ASSERT_EQ(crc16(erasedMark), 0xFFFF);
    }
    struct Case {
        const char *what;
        QByteArray image;
        const char *detail;
        const char *german;
    };
    // Each image is refused with WrongImage in both the dry run and the real run. Nothing is
    // logged, and the memory snapshot taken before both runs still matches afterwards.
    const Case cases[] = {
        {"18 V image", applicationImage("Drava++ 18-3.3 V02.50-KAL-8"), "made for the 18 V print head, not 24 V",
         "Es enthält „Drava++ 18-3.3 V02.50-KAL-8“, gewählt ist „Drava++ 24-2.0 V02.50-KAL-8“."},
        {"other device type", applicationImage(InstallSim::entry(7).caption.toLatin1()), "another device type",
         "Es enthält „Drava++ 24-2.0 V02.50-ZET-8“"},
        {"older version", applicationImage(InstallSim::entry(4).caption.toLatin1()), "another version",
         "„Drava++ 24-2.0 V01.50-KAL-8“"},
        {"no identity", QByteArray(kApplicationImageSize, '\x5a'), "carries no identity text",
         "Das Firmware-Abbild trägt keine Kennung."},
        {"checksum of an erased image", erasedMark, "0xFFFF", "Die Prüfsumme des Firmware-Abbilds ist ungültig."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        InstallSim s;
        // The application package is rewritten with the case's image after the fixture built its
        // valid one.
        writePackage(s.application, "AP_0250_KAL.BIN", c.image);
        const QByteArray memory = s.simulator.memory();
        for (const bool dryRun : {true, false}) {
            s.simulator.clearRequestLog();
            s.run(dryRun);
            EXPECT_FALSE(s.installer.succeeded());
            EXPECT_EQ(s.installer.failure(), InstallFailure::WrongImage);
            EXPECT_TRUE(s.installer.failureDetail().contains(QLatin1String(c.detail)))
                << s.installer.failureDetail().toStdString();
            EXPECT_EQ(s.installer.printerAfterFailure(), PrinterAfterFailure::Unchanged);
            const QString de = s.installer.failureMessage(true);
            EXPECT_TRUE(de.startsWith(QStringLiteral("Das Paket %1 enthält nicht die gewählte Firmware.").arg(s.application)))
                << de.toStdString();
            EXPECT_TRUE(de.contains(QString::fromUtf8(c.german))) << de.toStdString();
            EXPECT_TRUE(de.endsWith(QString::fromUtf8("Auf dem Drucker wurde nichts geändert."))) << de.toStdString();
            EXPECT_TRUE(s.log().isEmpty());
        }
        EXPECT_EQ(s.simulator.memory(), memory);
        EXPECT_EQ(s.simulator.identity().deviceName, QByteArray("V08.00-KAL-8"));
    }
}

// A controller that reports another firmware after the installation than
// the image it was given is named as it is.
TEST(FirmwareInstall, AnotherFirmwareReportedAfterTheInstallationIsNamed)
{
    InstallSim s;
    s.installer.start(InstallSim::entry(), s.application, s.loader);
    // advance() is called until the installer reaches CheckNewVersion. It stops early if the run
    // ends, and the assertion then shows the failure detail. The simulator's device name is then
    // changed before run() finishes, so the version check sees another firmware.
    while (s.installer.step() != InstallStep::CheckNewVersion && s.installer.advance()) {
    }
    ASSERT_EQ(s.installer.step(), InstallStep::CheckNewVersion) << s.installer.failureDetail().toStdString();
    s.simulator.control(QStringLiteral("device-name V02.50-ZET-8"));
    s.installer.run();
    EXPECT_EQ(s.installer.failure(), InstallFailure::WrongVersion);
    EXPECT_EQ(s.installer.printerAfterFailure(), PrinterAfterFailure::OtherFirmwareErased);
    const QString de = s.installer.failureMessage(true);
    EXPECT_TRUE(de.contains(QString::fromUtf8("meldet nach der Installation „Drava++ 24-2.0 V02.50-ZET-8“ statt "
                                              "„Drava++ 24-2.0 V02.50-KAL-8“")))
        << de.toStdString();
    EXPECT_TRUE(de.contains(QString::fromUtf8("Das Paket AP_0250_KAL.BPP enthält nicht die gewählte Firmware.")));
    EXPECT_FALSE(de.contains(QLatin1String("nochmals versuchen"))) << de.toStdString();
}

TEST(FirmwareInstall, ALinkLostAfterTheFormatSaysTheMemoryIsErased)
{
    InstallSim s;
    InstallerTiming t;
    // A shorter persist time keeps the later wait short. The simulator is silenced just as
    // WriteApplication is reached, so the link is lost after the data memory has already been
    // formatted.
    t.persistMs = 200;
    s.installer.setTiming(t);
    s.installer.start(InstallSim::entry(), s.application, s.loader);
    while (s.installer.step() != InstallStep::WriteApplication && s.installer.advance()) {
    }
    s.simulator.control(QStringLiteral("silent 3000"));
    s.installer.run();
    EXPECT_EQ(s.installer.failure(), InstallFailure::NoAnswer);
    EXPECT_EQ(s.installer.printerAfterFailure(), PrinterAfterFailure::OldFirmwareErased);
    const QString de = s.installer.failureMessage(true);
    EXPECT_TRUE(de.startsWith(QLatin1String("Bitte nochmals versuchen!"))) << de.toStdString();
    EXPECT_TRUE(de.contains(QString::fromUtf8("Installieren Sie die Firmware nochmals, oder"))) << de.toStdString();
    EXPECT_TRUE(de.contains(QLatin1String("1. Drucker konfigurieren"))) << de.toStdString();
}

TEST(FirmwareInstall, ErasedBlocksOfTheApplicationImageAreNotWrittenButReadBack)
{
    InstallSim s;
    // Erased but for the identity text at 0x400: two blocks to write.
    const QByteArray caption = InstallSim::entry().caption.toLatin1();
    // Only the identity text differs from 0xFF, so the installer must write two blocks in the high
    // area but still read the whole area back.
    QByteArray image(kApplicationImageSize, char(0xFF));
    image.replace(0x400, caption.size() + 1, caption + '\0');
    writePackage(s.application, "AP_0250_KAL.BIN", image);
    s.simulator.clearRequestLog();
    s.installer.start(InstallSim::entry(), s.application, s.loader);
    while (s.installer.step() != InstallStep::WriteBootLoader && s.installer.advance()) {
    }
    ASSERT_EQ(s.installer.step(), InstallStep::WriteBootLoader) << s.installer.failureDetail().toStdString();
    int writesHigh = 0, readsHigh = 0;
    for (const sim::LoggedRequest &r : s.simulator.requestLog()) {
        // The first two data bytes form a little-endian address. For example, data 00 e0 10 is
        // address 0xE000 with a read length of 16. Requests with fewer than two data bytes get -1
        // and never count.
        const int address = r.data.size() >= 2 ? (static_cast<unsigned char>(r.data[0]) | static_cast<unsigned char>(r.data[1]) << 8) : -1;
        if (r.command == 0x05 && address >= 0xE000)
            ++writesHigh;
        if (r.command == 0x04 && address >= 0xE000 && r.data.size() == 3 && r.data[2] == 16)
            ++readsHigh;
    }
    EXPECT_EQ(writesHigh, 2);
    // 512 reads of 16 bytes come to 8192 bytes read back.
    EXPECT_EQ(readsHigh, 512);
}

TEST(FirmwareInstall, PackagesAreCheckedBeforeAnythingIsSent)
{
    struct Case {
        const char *what;
        QByteArray member;
        QByteArray bytes;
        QByteArray password;
        PackageProblem problem;
        const char *reason;
    };
    // Packages one byte too short or too long give WrongSize. A wrong member name or a wrong
    // password gives NoImage. In every case nothing is sent, and the installer's application image
    // is reset to all 0xFF.
    const Case cases[] = {
        {"short", "AP_0250_KAL.BIN", QByteArray(kApplicationImageSize - 1, 'x'), kPackagePasswordDefault,
         PackageProblem::WrongSize, "nicht die Grösse"},
        {"long", "AP_0250_KAL.BIN", QByteArray(kApplicationImageSize + 1, 'x'), kPackagePasswordDefault,
         PackageProblem::WrongSize, "nicht die Grösse"},
        {"other member", "OTHER.BIN", QByteArray(kApplicationImageSize, 'x'), kPackagePasswordDefault,
         PackageProblem::NoImage, "kein lesbares Firmware-Abbild"},
        {"other password", "AP_0250_KAL.BIN", QByteArray(kApplicationImageSize, 'x'), "secret", PackageProblem::NoImage,
         "anderem Passwort"},
    };
    for (const Case &c : cases) {
        InstallSim s;
        writePackage(s.application, c.member, c.bytes, c.password);
        s.simulator.clearRequestLog();
        s.run();
        EXPECT_EQ(s.installer.failure(), InstallFailure::PackageUnreadable) << c.what;
        EXPECT_EQ(s.installer.packageProblem(), c.problem) << c.what;
        // The message names the file and the reason.
        const QString de = s.installer.failureMessage(true);
        EXPECT_TRUE(de.startsWith(QStringLiteral("Firmware kann nicht geöffnet werden!\n\n%1\n").arg(s.application)))
            << de.toStdString();
        EXPECT_TRUE(de.contains(QString::fromUtf8(c.reason))) << de.toStdString();
        EXPECT_TRUE(de.endsWith(QString::fromUtf8("Auf dem Drucker wurde nichts geändert."))) << de.toStdString();
        EXPECT_TRUE(s.installer.failureDetail().contains(s.application)) << c.what;
        EXPECT_TRUE(s.log().isEmpty()) << c.what;
        // The image was filled with 0xFF, not left with the old bytes.
        EXPECT_EQ(s.installer.applicationImage(), QByteArray(kApplicationImageSize, char(0xFF))) << c.what;
    }
    InstallSim s;
    // A loader package of the wrong size is also PackageUnreadable, and problemPackage names the
    // loader path.
    writePackage(s.loader, "FL.BIN", QByteArray(0x8000, 'x'));
    s.simulator.clearRequestLog();
    s.run();
    EXPECT_EQ(s.installer.failure(), InstallFailure::PackageUnreadable);
    EXPECT_EQ(s.installer.problemPackage(), s.loader);
    EXPECT_TRUE(s.log().isEmpty());
    // The loader package is still unreadable, yet the missing application is what gets reported as
    // Missing. A file that is not a zip archive gives NotOpened.
    QFile::remove(s.application);
    s.run();
    EXPECT_EQ(s.installer.failure(), InstallFailure::PackageUnreadable);
    EXPECT_EQ(s.installer.packageProblem(), PackageProblem::Missing);
    EXPECT_TRUE(s.installer.failureDetail().contains(QLatin1String("does not exist")));
    EXPECT_TRUE(s.installer.failureMessage(false).contains(QLatin1String("The file does not exist.")));
    testutil::writeFile(s.application, "no zip");
    s.run();
    EXPECT_EQ(s.installer.packageProblem(), PackageProblem::NotOpened);
}

TEST(FirmwareInstall, TheControllerIsCheckedBeforeWriting)
{
    InstallSim s;
    // An 18 V package on a 24 V controller.
    const QString p18 = s.dir.filePath(QStringLiteral("AP_18V33_0250_KAL.BPP"));
    writePackage(p18, "AP_18V33_0250_KAL.BIN", applicationImage("Drava++ 18-3.3 V02.50-KAL-8"));
    s.simulator.clearRequestLog();
    // Entry 10 is the 18 V entry, while the simulated controller is 24 V. Only the version request
    // "02: " is sent before the run is refused.
    s.installer.start(InstallSim::entry(10), p18, s.loader);
    s.installer.run();
    EXPECT_EQ(s.installer.failure(), InstallFailure::WrongVoltage);
    EXPECT_EQ(s.log(), QStringList{QStringLiteral("02: ")});
    EXPECT_EQ(s.installer.failureMessage(true),
              QString::fromUtf8("Diese Firmware ist für einen 18-Volt-Druckkopf, die Steuerung ist für 24 Volt.\n\n"
                                "Wählen Sie die Firmware, die zur Steuerung passt.\n\n"
                                "Auf dem Drucker wurde nichts geändert."));
    // ... and a 24 V package on an 18 V controller.
    s.simulator.control(QStringLiteral("voltage 18"));
    s.simulator.clearRequestLog();
    s.run();
    EXPECT_EQ(s.installer.failure(), InstallFailure::WrongVoltage);
    EXPECT_EQ(s.log(), QStringList{QStringLiteral("02: ")});

    // Once the voltage matches, a version text that does not name the supported controller gives
    // NotController instead.
    s.simulator.control(QStringLiteral("version-text Drava V01.00"));
    s.run();
    EXPECT_EQ(s.installer.failure(), InstallFailure::NotController);
    EXPECT_EQ(s.installer.failureMessage(true),
              QString::fromUtf8("Es werden nur Drava++ unterstützt!\n\nDie Steuerung meldet „Drava V01.00“.\n\n"
                                "Auf dem Drucker wurde nichts geändert."));

    // A dry run reads the packages and the version, and writes nothing.
    s.simulator.control(QStringLiteral("voltage 24"));
    s.simulator.control(QStringLiteral("version-text Drava++ 24-2.0"));
    s.simulator.clearRequestLog();
    s.run(true);
    EXPECT_TRUE(s.installer.succeeded()) << s.installer.failureDetail().toStdString();
    EXPECT_EQ(s.log(), QStringList{QStringLiteral("02: ")});
}

TEST(FirmwareInstall, NoAnswerAfterTheStartWarnsNotToSwitchOff)
{
    InstallSim s;
    InstallerTiming t;
    // The restart timeout of 600 is shorter than the simulated install time of 2500. The installer
    // gives up after the start has been sent, and both messages warn not to switch the printer
    // off.
    t.persistMs = 300;
    t.restartTimeoutMs = 600;
    s.installer.setTiming(t);
    s.simulator.control(QStringLiteral("install-time 2500"));
    s.run();
    EXPECT_EQ(s.installer.failure(), InstallFailure::NoRestart);
    EXPECT_TRUE(s.installer.installationStarted());
    EXPECT_TRUE(s.installer.failureMessage(true).contains(QLatin1String("NICHT AUSSCHALTEN")));
    EXPECT_TRUE(s.installer.failureMessage(false).contains(QLatin1String("Do NOT TURN OFF")));
}

TEST(FirmwareCatalogue, EntriesAndDescriptions)
{
    // The catalogue has 11 entries, the same count the firmware list verb reports later. Entry 10
    // is the only 18 V one checked here.
    const auto &c = firmwareCatalogue();
    ASSERT_EQ(c.size(), 11u);
    EXPECT_EQ(c[0].package, QStringLiteral("AP_0150_TUMA.BPP"));
    EXPECT_EQ(c[10].package, QStringLiteral("AP_18V33_0250_KAL.BPP"));
    EXPECT_EQ(c[10].headVoltage, 18);
    EXPECT_EQ(c[8].versionText(), QStringLiteral("Drava++ 24-2.0"));
    EXPECT_EQ(c[8].deviceName(), QStringLiteral("V02.50-KAL-8"));
    const QStringList de = firmwareDescription(c[8], true);
    EXPECT_EQ(de.value(0), QStringLiteral("Version:   Drava++ 24-2.0 V02.50-KAL-8"));
    EXPECT_EQ(de.value(4), QString::fromUtf8("Gerätetyp: KAL, Fennoris und VELx"));
    EXPECT_EQ(de.value(5), QStringLiteral("           mit Pultor"));
    EXPECT_TRUE(de.contains(QStringLiteral("- DPI 300x300, 150x300, 300x150, 0x0")));
    const QStringList en = firmwareDescription(c[0], false);
    EXPECT_EQ(en.value(4), QStringLiteral("Device type: TUMA with switch user interface"));
    EXPECT_TRUE(firmwareDescription(c[10], true).contains(QStringLiteral("Nur mit 18 Volt Kopfprint verwenden!")));
    // An empty language name and one with leading blanks that starts with "Deutsch" count as
    // German; "English" does not.
    EXPECT_TRUE(installerSpeaksGerman(QString()));
    EXPECT_TRUE(installerSpeaksGerman(QStringLiteral("  Deutsch (Schweiz)")));
    EXPECT_FALSE(installerSpeaksGerman(QStringLiteral("English")));
}

// The dry run reads the controller through a serial device server as it
// does on a cable, raw and with RFC 2217.
TEST(CtlFirmware, DryRunThroughASerialDeviceServer)
{
    // The test is skipped when the serial device server program cannot be found.
    if (ser2net::program().isEmpty())
        GTEST_SKIP() << "ser2net is not installed";
    for (const ser2net::Mode mode : {ser2net::Mode::Raw, ser2net::Mode::Rfc2217}) {
        InstallSim s;
        // The fixture's own port is closed so that the server process can open the simulator's
        // device.
        s.link.closePort();
        ser2net::Server server;
        ASSERT_TRUE(server.start(s.server.devicePath(), mode)) << server.output().constData();
        SCOPED_TRACE(server.address().toStdString());
        const auto r = testutil::runCtl({QStringLiteral("--port"), server.address(), QStringLiteral("firmware"),
                                         QStringLiteral("install"), s.application, QStringLiteral("--entry"),
                                         QStringLiteral("8"), QStringLiteral("--dry-run")});
        ASSERT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_TRUE(QJsonDocument::fromJson(r.out).object().value(QStringLiteral("dryRun")).toBool()) << r.out.constData();
        // The dry run must not send a single "05:" request.
        EXPECT_EQ(s.count(QStringLiteral("05:")), 0);
    }
}

TEST(CtlFirmware, ListAndInstallAgainstThePrinter)
{
    auto r = testutil::runCtl({QStringLiteral("firmware"), QStringLiteral("list")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonArray list = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(list.size(), 11);
    EXPECT_EQ(list[8].toObject().value("caption").toString(), QStringLiteral("Drava++ 24-2.0 V02.50-KAL-8"));

    InstallSim s;
    s.link.closePort();
    const QStringList base{QStringLiteral("--port"), s.server.devicePath(), QStringLiteral("firmware"),
                           QStringLiteral("install"), s.application, QStringLiteral("--entry"), QStringLiteral("8")};
    r = testutil::runCtl(base + QStringList{QStringLiteral("--dry-run")});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The dry run tells what the image is.
    const QJsonObject image = QJsonDocument::fromJson(r.out).object().value("image").toObject();
    EXPECT_EQ(image.value("identity").toString(), QStringLiteral("Drava++ 24-2.0 V02.50-KAL-8"));
    EXPECT_EQ(image.value("size").toInt(), kApplicationImageSize);
    // The checksum is printed as 0x followed by four lowercase hex digits padded with zeros. It
    // must equal the CRC-16 of the image the fixture packed.
    EXPECT_EQ(image.value("checksum").toString(),
              QStringLiteral("0x%1").arg(crc16(applicationImage("Drava++ 24-2.0 V02.50-KAL-8")), 4, 16, QLatin1Char('0')));
    EXPECT_EQ(s.count(QStringLiteral("05:")), 0);
    EXPECT_EQ(s.simulator.identity().deviceName, QByteArray("V08.00-KAL-8"));

    r = testutil::runCtl(base);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value("installed").toString(), QStringLiteral("Drava++ 24-2.0 V02.50-KAL-8"));
    EXPECT_EQ(s.simulator.identity().deviceName, QByteArray("V02.50-KAL-8"));

    // With a bad cell at 0xB000, the process exits with 1 and stderr names the whole range
    // 0xB000..0xCFFF that the cell lies in.
    s.simulator.control(QStringLiteral("bad-cell 0xB000"));
    r = testutil::runCtl(base);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(r.err).contains(QLatin1String("0xB000..0xCFFF"))) << r.err.constData();
}

// An 18 V image on a 24 V controller, chosen as the 24 V entry whose package
// holds it, or as the 18 V entry it is: refused by the dry run and by the
// installation alike, and the printer's memory stays as it was.
TEST(CtlFirmware, AnImageForAnotherControllerIsRefusedWithoutWriting)
{
    InstallSim s;
    s.link.closePort();
    const QString p18 = s.dir.filePath(QStringLiteral("AP_18V33_0250_KAL.BPP"));
    writePackage(p18, "AP_18V33_0250_KAL.BIN", applicationImage(InstallSim::entry(10).caption.toLatin1()));
    // The 24 V entry's package is overwritten with the 18 V image, so entry 8 finds an image meant
    // for another head. Entry 10 with p18 finds a package for a controller it does not match. The
    // memory snapshot is taken after the packages are written and before any run.
    writePackage(s.application, "AP_0250_KAL.BIN", applicationImage(InstallSim::entry(10).caption.toLatin1()));
    const QByteArray memory = s.simulator.memory();
    struct Case {
        QString package;
        const char *entry;
        const char *says;
    };
    for (const Case &c : {Case{s.application, "8", "made for the 18 V print head, not 24 V"},
                          Case{p18, "10", "the package is for the 18 V print head"}}) {
        for (const bool dryRun : {true, false}) {
            SCOPED_TRACE(std::string(c.entry) + (dryRun ? " dry run" : ""));
            QStringList args{QStringLiteral("--port"), s.server.devicePath(), QStringLiteral("firmware"),
                             QStringLiteral("install"), c.package, QStringLiteral("--entry"), QLatin1String(c.entry),
                             QStringLiteral("--loader"), s.loader};
            if (dryRun)
                args << QStringLiteral("--dry-run");
            const auto r = testutil::runCtl(args);
            // Every refusal, dry run or not, exits with code 1, explains itself on stderr and
            // prints nothing on stdout.
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(QString::fromUtf8(r.err).contains(QLatin1String(c.says))) << r.err.constData();
            EXPECT_TRUE(r.out.isEmpty()) << r.out.constData();
        }
    }
    // After all four runs, no "05:" or "06:" request was sent, the memory is byte for byte as
    // before, and the device name is unchanged.
    EXPECT_EQ(s.count(QStringLiteral("05:")), 0);
    EXPECT_EQ(s.count(QStringLiteral("06:")), 0);
    EXPECT_EQ(s.simulator.memory(), memory);
    EXPECT_EQ(s.simulator.identity().deviceName, QByteArray("V08.00-KAL-8"));
}
