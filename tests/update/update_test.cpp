// The program update against a real FTP server on the loopback: the info
// file and its version rule, the signed and hashed download into UPDATE, and
// the state that the folder gives afterwards.
#include "loopbackftp.h"
#include "testutil.h"

#include "update/updatecheck.h"
#include "update/updateinfo.h"
#include "update/updatesignature.h"
#include "update/updatethread.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace tamrix;

namespace {

const Ed25519KeyPair &releaseKey()
{
    static const Ed25519KeyPair key = *generateEd25519KeyPair();
    return key;
}

QByteArray lines(std::initializer_list<const char *> l)
{
    QByteArray out;
    for (const char *line : l)
        out += QByteArray(line) + "\r\n";
    return out;
}

// A server folder and an update folder in one scratch folder:
//   <tmp>/server/Tamrix/...   served by the loopback FTP server
//   <tmp>/home/UPDATE/        the update folder
class UpdateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tmp.isValid());
        QDir(m_tmp.path()).mkpath(QStringLiteral("server/Tamrix"));
        QDir(m_tmp.path()).mkpath(QStringLiteral("home/UPDATE"));
    }

    QString serverRoot() const { return m_tmp.filePath(QStringLiteral("server")); }
    QString serverFile(const QString &name) const { return m_tmp.filePath(QStringLiteral("server/Tamrix/") + name); }
    QString home() const { return m_tmp.filePath(QStringLiteral("home")); }
    QString folder() const { return m_tmp.filePath(QStringLiteral("home/UPDATE")); }

    // Publishes `info` as INFO.UPD with a signature by the release key (or
    // the given one), and the installer bytes under `name`.
    void publish(const QByteArray &info, const QString &name = {}, const QByteArray &installer = {},
                 const QByteArray &signature = {})
    {
        testutil::writeFile(serverFile(QStringLiteral("INFO.UPD")), info);
        QString error;
        testutil::writeFile(serverFile(QStringLiteral("INFO.UPD.sig")),
                            signature.isEmpty() ? signEd25519(releaseKey().privateKeyPem, info, &error) : signature);
        if (!name.isEmpty())
            testutil::writeFile(serverFile(name), installer);
    }
    // An info file for the installer bytes, in the published form (with the
    // version line when a version is given).
    static QByteArray infoFor(const QByteArray &date, const char *time, const QString &name, const QByteArray &installer,
                              const char *version = nullptr)
    {
        QByteArray info = QByteArray("1\r\n") + date + "\r\n" + time + "\r\n" + name.toLatin1() + "\r\n"
                          + sha256(installer).toHex() + "\r\n";
        if (version)
            info += QByteArray(version) + "\r\n";
        return info;
    }
    // A release date after this program's, for the update thread, which
    // compares with this program.
    static QByteArray laterDate() { return QByteArray::number(kOwnRelease.date + 10000); }

    // The program the checks look for a successor of: the release of the
    // update rule's examples.
    static ProgramRelease own() { return {QStringLiteral("2.0.0"), {20230530, 1200}}; }

    UpdateServer server(const QString &url) const
    {
        return UpdateServer{url, QStringLiteral("tamrix"), QString(), releaseKey().publicKey};
    }

    UpdateCheckResult check(const QString &url, const std::atomic<bool> *stop = nullptr)
    {
        UpdateCheck c(server(url), folder(), stop);
        c.setOwnRelease(own());
        c.setTimeouts(1000, 3, 2);
        return c.run();
    }

    QStringList folderEntries() const
    {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

    QTemporaryDir m_tmp;
};

} // namespace

TEST(UpdateInfo, LinesAndNumbers)
{
    struct Case {
        QByteArray bytes;
        int lineCount;
        bool enabled;
        std::uint32_t date, time;
        const char *name;
        bool hash;
    };
    const QByteArray hex(64, 'a');
    const Case cases[] = {
        {"1\r\n20230601\r\n0930\r\nsetup.deb\r\n" + hex + "\r\n", 5, true, 20230601, 930, "setup.deb", true},
        {"1\n20230601\n1200\nsetup.deb", 4, true, 20230601, 1200, "setup.deb", false}, // last line without LF
        {"1\n20230601\n1200\n", 3, true, 20230601, 1200, "", false},
        {"1 \n+20230601\n 12\nx\n" + hex.left(63) + "\n", 5, false, 0, 0, "x", false}, // digits only
        {"1\n$1F\n12x\nx\n", 4, true, 0, 0, "x", false},
        {"1\n2147483647\n2147483648\nx\n", 4, true, 2147483647u, 0, "x", false}, // beyond 32 bits signed: 0
        {"", 0, false, 0, 0, "", false},
        {"\n\n\n\n\n\n\n", 7, false, 0, 0, "", false},
    };
    for (const Case &c : cases) {
        const UpdateInfo info = parseUpdateInfo(c.bytes);
        SCOPED_TRACE(c.bytes.toStdString());
        EXPECT_EQ(info.lineCount, c.lineCount);
        EXPECT_EQ(info.enabled, c.enabled);
        EXPECT_EQ(info.release.date, c.date);
        EXPECT_EQ(info.release.time, c.time);
        EXPECT_EQ(info.installerName, QLatin1String(c.name));
        EXPECT_EQ(info.installerSha256.size(), c.hash ? 32 : 0);
    }
}

TEST(UpdateInfo, InstallerNames)
{
    for (const char *good : {"tamrix_2.1.0_amd64.deb", "Setup-2023.exe", "a"})
        EXPECT_TRUE(isSafeInstallerName(QLatin1String(good))) << good;
    for (const char *bad : {"../x", "..", ".", "", "a/b", "a\\b", "C:x", "a b", "INFO.UPD", "info.upd", "~TODEL.TMP",
                            "INFO.UPD.sig", "x\xc3\xa4"})
        EXPECT_FALSE(isSafeInstallerName(QString::fromUtf8(bad))) << bad;
    EXPECT_FALSE(isSafeInstallerName(QString(201, QLatin1Char('a'))));
}

TEST(UpdateSignature, SignedBytesOnly)
{
    const QByteArray info = lines({"1", "20230601", "1200", "x.deb"});
    QString error;
    const QByteArray signature = signEd25519(releaseKey().privateKeyPem, info, &error);
    ASSERT_EQ(signature.size(), 64) << error.toStdString();
    EXPECT_TRUE(verifyEd25519(releaseKey().publicKey, info, signature));
    QByteArray changed = info;
    changed[2] = '0';
    EXPECT_FALSE(verifyEd25519(releaseKey().publicKey, changed, signature));
    EXPECT_FALSE(verifyEd25519(generateEd25519KeyPair()->publicKey, info, signature));
    EXPECT_FALSE(verifyEd25519(releaseKey().publicKey, info, signature.left(63)));
    EXPECT_EQ(ed25519PublicKeyOf(releaseKey().privateKeyPem), releaseKey().publicKey);
    EXPECT_TRUE(signEd25519("not a key", info, &error).isEmpty());
    EXPECT_EQ(builtInUpdatePublicKey().size(), 32);
}

// An encrypted release key is refused at once with its reason: the reader
// never asks for a pass phrase on the terminal (tamrixctl update publish
// waited there for one).
TEST_F(UpdateFixture, AnEncryptedReleaseKeyIsRefusedWithoutAskingOnTheTerminal)
{
    const QString key = m_tmp.filePath(QStringLiteral("encrypted.pem"));
    testutil::writeFile(key, "-----BEGIN ENCRYPTED PRIVATE KEY-----\n"
                             "MIGbMFcGCSqGSIb3DQEFDTBKMCkGCSqGSIb3DQEFDDAcBAhQ+XHpna/v6wICCAAw\n"
                             "DAYIKoZIhvcNAgkFADAdBglghkgBZQMEASoEEOF9XhbN/NfWCjdvwmZeTmUEQPzJ\n"
                             "KZap3P3WS9H6qOKvQ22GeUZvp82pgH0bSS/IgtzDxq18MocdGPODWVKzfqk5nOW9\n"
                             "+HBnJAiwlMor37POYwM=\n"
                             "-----END ENCRYPTED PRIVATE KEY-----\n");
    const QString package = m_tmp.filePath(QStringLiteral("tamrix_99.1_amd64.deb"));
    testutil::writeFile(package, QByteArray(64, 'p'));

    // tamrixctl runs with a terminal of its own that nobody types into.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const QByteArray terminal(ptsname(master));
    QProcess ctl;
    ctl.setChildProcessModifier([terminal] {
        setsid();
        const int fd = ::open(terminal.constData(), O_RDWR);
        if (fd >= 0)
            ioctl(fd, TIOCSCTTY, 0);
    });
    ctl.start(QStringLiteral(TAMRIX_CTL_PATH),
              {QStringLiteral("update"), QStringLiteral("publish"), package, QStringLiteral("--key"), key,
               QStringLiteral("-o"), m_tmp.filePath(QStringLiteral("server")), QStringLiteral("--package-version"),
               QStringLiteral("99.1")});
    const bool ended = ctl.waitForFinished(10000);
    if (!ended)
        ctl.kill();
    ctl.waitForFinished();
    ::close(master);
    ASSERT_TRUE(ended) << "tamrixctl waited for a pass phrase";
    EXPECT_EQ(ctl.exitCode(), 1);
    const QByteArray err = ctl.readAllStandardError();
    EXPECT_TRUE(err.contains("encrypted.pem")) << err.constData();
    EXPECT_TRUE(err.contains("not an unencrypted Ed25519 private key")) << err.constData();
    EXPECT_TRUE(ed25519PublicKeyOf(testutil::readFile(key)).isEmpty());
}

// The cases of the version rule and of the checks, each with an empty update
// folder.
TEST_F(UpdateFixture, ServerTable)
{
    const QByteArray installer = QByteArray("!<arch>\n") + QByteArray(5000, 'd');
    const QString name = QStringLiteral("tamrix_2.1_amd64.deb");
    const QByteArray hash = sha256(installer).toHex();
    QByteArray otherKeySignature;
    {
        QString error;
        otherKeySignature =
            signEd25519(generateEd25519KeyPair()->privateKeyPem, infoFor("20230601", "1200", name, installer), &error);
    }
    struct Case {
        const char *what;
        QByteArray info;
        QByteArray signature; // empty: the release key's
        UpdateState state;
    };
    const Case cases[] = {
        {"same release", infoFor("20230530", "1200", name, installer), {}, UpdateState::Idle},
        // With a version line the version must be newer as well: the same
        // program published again later, or an older one, is not offered.
        {"newer version", infoFor("20230601", "1200", name, installer, "2.0.1"), {}, UpdateState::Ready},
        {"same version, later", infoFor("20230601", "1200", name, installer, "2.0.0"), {}, UpdateState::Idle},
        {"older version, later", infoFor("20230601", "1200", name, installer, "1.9.9"), {}, UpdateState::Idle},
        {"newer version, same release", infoFor("20230530", "1200", name, installer, "2.1.0"), {}, UpdateState::Idle},
        {"pre-release of the same", infoFor("20230601", "1200", name, installer, "2.0.0~rc1"), {}, UpdateState::Idle},
        {"no version", infoFor("20230601", "1200", name, installer, "x2.1"), {}, UpdateState::Idle},
        {"empty version line", infoFor("20230601", "1200", name, installer, ""), {}, UpdateState::Idle},
        {"one minute later", infoFor("20230530", "1201", name, installer), {}, UpdateState::Ready},
        {"next day, time no number", infoFor("20230531", "x", name, installer), {}, UpdateState::Ready},
        {"line 0 is 0", "0\r\n20230601\r\n1200\r\n" + name.toLatin1() + "\r\n" + hash + "\r\n", {}, UpdateState::Idle},
        {"three lines", lines({"1", "20230601", "1200"}), {}, UpdateState::Idle},
        {"no checksum line", lines({"1", "20230601", "1200", "tamrix_2.1_amd64.deb"}), {}, UpdateState::Idle},
        {"signed by another key", infoFor("20230601", "1200", name, installer), otherKeySignature, UpdateState::Idle},
        {"wrong checksum", infoFor("20230601", "1200", name, installer + "x"), {}, UpdateState::Idle},
    };
    LoopbackFtp ftp(serverRoot());
    ASSERT_NE(ftp.port(), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        publish(c.info, name, installer, c.signature);
        const UpdateCheckResult r = check(ftp.url());
        EXPECT_TRUE(r.serverReached) << r.serverNote.toStdString();
        EXPECT_EQ(r.state, c.state) << r.local.reason.toStdString() << " / " << r.serverNote.toStdString();
        if (c.state == UpdateState::Ready) {
            EXPECT_TRUE(r.downloaded);
            EXPECT_EQ(testutil::readFile(QDir(folder()).filePath(name)), installer);
            EXPECT_EQ(testutil::readFile(QDir(folder()).filePath(QStringLiteral("INFO.UPD"))), c.info);
            EXPECT_EQ(r.local.installerPath, QDir(folder()).filePath(name));
        } else {
            // Nothing of a refused release is kept: no installer, no info
            // file, no download leftovers.
            for (const QString &entry : folderEntries())
                EXPECT_TRUE(entry == QLatin1String("~INFO.UPD") || entry == QLatin1String("~INFO.UPD.sig"))
                    << entry.toStdString();
            EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(name)));
            EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(QStringLiteral("INFO.UPD"))));
        }
    }
}

TEST_F(UpdateFixture, ReadyStaysWithoutServerAndIsNotFetchedAgain)
{
    const QByteArray installer(3000, 'i');
    const QString name = QStringLiteral("setup.deb");
    publish(infoFor("20240101", "0800", name, installer), name, installer);
    {
        LoopbackFtp ftp(serverRoot());
        ASSERT_NE(ftp.port(), 0);
        ASSERT_EQ(check(ftp.url()).state, UpdateState::Ready);
        // The same release again: nothing is downloaded.
        const UpdateCheckResult again = check(ftp.url());
        EXPECT_EQ(again.state, UpdateState::Ready);
        EXPECT_FALSE(again.downloaded);
    }
    // The server is gone: the folder alone says ready.
    const UpdateCheckResult offline =
        check(QStringLiteral("ftp://127.0.0.1:%1/Tamrix").arg(closedLoopbackPort()));
    EXPECT_FALSE(offline.serverReached);
    EXPECT_EQ(offline.state, UpdateState::Ready);

    // An installer changed after the check is no longer ready.
    testutil::writeFile(QDir(folder()).filePath(name), installer + "!");
    EXPECT_TRUE(evaluateLocalUpdate(folder(), releaseKey().publicKey, own()).reason.contains("checksum"));
}

// With 2.1.0 ready, what a server offers next: only a later release that
// downloads and checks replaces it; a replayed older or equal one, or one
// whose installer does not match, leaves the folder as it was.
TEST_F(UpdateFixture, HeldReleaseIsOnlyReplacedByALaterCheckedOne)
{
    const QByteArray held = QByteArray("!<arch>\n") + QByteArray(4000, '1');
    const QString heldName = QStringLiteral("tamrix_2.1.0_amd64.deb");
    const QByteArray heldInfo = infoFor("20240301", "1000", heldName, held, "2.1.0");
    struct Case {
        const char *what;
        const char *date;
        const char *version;
        bool damaged;  // the served installer differs from the info file's checksum
        bool replaces; // the offer becomes the folder's release
    };
    const Case cases[] = {
        {"older release, still newer than the program", "20240201", "2.0.5", false, false},
        {"older release, damaged installer", "20240201", "2.0.5", true, false},
        {"same release published again", "20240301", "2.1.0", false, false},
        {"later stamp, older version", "20240401", "2.0.9", false, false},
        {"later release, damaged installer", "20240401", "2.2.0", true, false},
        {"later release", "20240401", "2.2.0", false, true},
    };
    LoopbackFtp ftp(serverRoot());
    ASSERT_NE(ftp.port(), 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        publish(heldInfo, heldName, held);
        ASSERT_EQ(check(ftp.url()).state, UpdateState::Ready);

        const QByteArray offered = QByteArray("!<arch>\n") + QByteArray(3000, c.version[2]);
        const QString offeredName = QStringLiteral("tamrix_%1_amd64.deb").arg(QLatin1String(c.version));
        const QByteArray offeredInfo = infoFor(c.date, "1000", offeredName, offered, c.version);
        QDir(serverFile(QString())).removeRecursively();
        QDir().mkpath(serverFile(QString()));
        publish(offeredInfo, offeredName, c.damaged ? offered + "!" : offered);

        // The held installer stays offered while its successor loads: the
        // state never drops to "downloading".
        int downloading = 0;
        UpdateCheck next(server(ftp.url()), folder(), nullptr);
        next.setOwnRelease(own());
        next.setTimeouts(1000, 3, 2);
        next.setDownloadingIndicator([&downloading] { ++downloading; });
        const UpdateCheckResult r = next.run();
        EXPECT_EQ(downloading, 0);
        EXPECT_TRUE(r.serverReached);
        EXPECT_EQ(r.state, UpdateState::Ready) << r.local.reason.toStdString();
        EXPECT_EQ(r.downloaded, c.replaces);
        const QString kept = c.replaces ? offeredName : heldName;
        EXPECT_EQ(r.local.installerPath, QDir(folder()).filePath(kept));
        EXPECT_EQ(testutil::readFile(QDir(folder()).filePath(kept)), c.replaces ? offered : held);
        EXPECT_EQ(testutil::readFile(QDir(folder()).filePath(QStringLiteral("INFO.UPD"))),
                  c.replaces ? offeredInfo : heldInfo);
        if (!c.replaces && !c.damaged && QByteArray(c.version) != "2.1.0")
            EXPECT_TRUE(r.serverNote.contains("not newer than the one held")) << r.serverNote.toStdString();
        // Neither the other installer nor the successor's folder stays.
        QStringList entries = folderEntries();
        entries.removeAll(QStringLiteral("~INFO.UPD"));
        entries.removeAll(QStringLiteral("~INFO.UPD.sig"));
        QStringList expected{QStringLiteral("INFO.UPD"), QStringLiteral("INFO.UPD.sig"), kept};
        expected.sort();
        EXPECT_EQ(entries, expected);
    }
}

TEST_F(UpdateFixture, UnsafeInstallerNameWritesNothingOutside)
{
    const QByteArray installer(100, 'x');
    testutil::writeFile(m_tmp.filePath(QStringLiteral("server/x")), installer);
    publish(infoFor("20240101", "0800", QStringLiteral("../x"), installer));
    LoopbackFtp ftp(serverRoot());
    ASSERT_NE(ftp.port(), 0);
    const UpdateCheckResult r = check(ftp.url());
    EXPECT_EQ(r.state, UpdateState::Idle);
    EXPECT_EQ(QDir(home()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("UPDATE")});
    EXPECT_FALSE(QFile::exists(m_tmp.filePath(QStringLiteral("x"))));
    for (const QString &entry : folderEntries())
        EXPECT_TRUE(entry.startsWith(QLatin1Char('~'))) << entry.toStdString();
}

// Servers that cut the installer short or announce another size: never ready,
// nothing kept.
TEST_F(UpdateFixture, ShortOrMisannouncedDownloads)
{
    const QByteArray installer(20000, 'z');
    const QString name = QStringLiteral("setup.deb");
    publish(infoFor("20240101", "0800", name, installer), name, installer);
    const QStringList misbehaviours[] = {
        {QStringLiteral("--truncate"), QStringLiteral("1000")},
        {QStringLiteral("--size-delta"), QStringLiteral("7")},
        {QStringLiteral("--size-delta"), QStringLiteral("-7")},
    };
    for (const QStringList &options : misbehaviours) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        LoopbackFtp ftp(serverRoot(), options);
        ASSERT_NE(ftp.port(), 0);
        const UpdateCheckResult r = check(ftp.url());
        EXPECT_EQ(r.state, UpdateState::Idle);
        EXPECT_FALSE(r.serverNote.isEmpty());
        EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(name)));
        EXPECT_FALSE(QFile::exists(QDir(folder()).filePath(QStringLiteral("~TODEL.TMP"))));
    }
}

// Only a real folder named UPDATE is emptied before a download.
TEST_F(UpdateFixture, OnlyTheUpdateFolderIsEmptied)
{
    const QByteArray installer(100, 'x');
    const QString name = QStringLiteral("setup.deb");
    publish(infoFor("20240101", "0800", name, installer), name, installer);
    LoopbackFtp ftp(serverRoot());
    ASSERT_NE(ftp.port(), 0);

    const QString data = m_tmp.filePath(QStringLiteral("home/DATA"));
    QDir().mkpath(data);
    testutil::writeFile(data + QStringLiteral("/keep.tmg"), "group");
    const QString link = m_tmp.filePath(QStringLiteral("elsewhere/UPDATE"));
    QDir().mkpath(m_tmp.filePath(QStringLiteral("elsewhere")));
    ASSERT_TRUE(QFile::link(data, link));
    for (const QString &f : {data, link}) {
        UpdateCheck c(server(ftp.url()), f, nullptr);
        c.setOwnRelease(own());
        const UpdateCheckResult r = c.run();
        EXPECT_EQ(r.state, UpdateState::Idle);
        EXPECT_FALSE(r.serverReached);
    }
    EXPECT_EQ(QDir(data).entryList(QDir::Files), QStringList{QStringLiteral("keep.tmg")});
}

// A server that stalls: the check gives up on its own, and the thread ends
// within a second or two when it is told to stop in the middle of it.
TEST_F(UpdateFixture, StalledServers)
{
    const QByteArray installer(100, 'x');
    const QString name = QStringLiteral("setup.deb");
    publish(infoFor(laterDate(), "0800", name, installer), name, installer);
    for (const QString &stall : {QStringLiteral("--stall-retr"), QStringLiteral("--stall-greeting")}) {
        SCOPED_TRACE(stall.toStdString());
        LoopbackFtp ftp(serverRoot(), {stall});
        ASSERT_NE(ftp.port(), 0);
        EXPECT_EQ(check(ftp.url()).state, UpdateState::Idle);

        UpdateThread thread(server(ftp.url()), folder());
        thread.setTimeouts(1000, 60, 60);
        thread.start(QThread::LowPriority);
        QThread::msleep(1500); // inside the stalled request
        QElapsedTimer clock;
        clock.start();
        thread.stop();
        EXPECT_TRUE(thread.isFinished());
        EXPECT_LT(clock.elapsed(), 2000);
    }
}

TEST_F(UpdateFixture, ThreadReportsTheState)
{
    const QByteArray installer(100, 'x');
    const QString name = QStringLiteral("setup.deb");
    publish(infoFor(laterDate(), "0800", name, installer), name, installer);
    LoopbackFtp ftp(serverRoot());
    ASSERT_NE(ftp.port(), 0);
    UpdateThread thread(server(ftp.url()), folder());
    QSignalSpy states(&thread, &UpdateThread::stateChanged);
    QSignalSpy passes(&thread, &UpdateThread::passFinished);
    thread.start();
    ASSERT_TRUE(passes.wait(10000));
    thread.stop();
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(states.at(0).at(0).value<UpdateState>(), UpdateState::Downloading);
    EXPECT_EQ(states.at(1).at(0).value<UpdateState>(), UpdateState::Ready);
}

// The release side and one check from a shell.
TEST_F(UpdateFixture, PublishAndCheckFromTheCommandLine)
{
    const QString key = m_tmp.filePath(QStringLiteral("release.pem"));
    testutil::writeFile(key, releaseKey().privateKeyPem);
    const QString package = m_tmp.filePath(QStringLiteral("tamrix_99.1_amd64.deb"));
    testutil::writeFile(package, QByteArray(4096, 'p'));
    qputenv("TAMRIX_HOME", home().toLocal8Bit());

    // No Debian package: its version must be given.
    const QStringList publish{QStringLiteral("update"), QStringLiteral("publish"), package, QStringLiteral("--key"), key,
                              QStringLiteral("-o"), m_tmp.filePath(QStringLiteral("server/Tamrix")),
                              QStringLiteral("--date"), laterDate(), QStringLiteral("--time"), QStringLiteral("0705")};
    const auto unknown = testutil::runCtl(publish);
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_TRUE(unknown.err.contains("--package-version")) << unknown.err.toStdString();
    EXPECT_FALSE(QFile::exists(serverFile(QStringLiteral("INFO.UPD"))));
    EXPECT_EQ(testutil::runCtl(publish + QStringList{QStringLiteral("--package-version"), QStringLiteral("-1")}).exitCode, 2);

    const auto published = testutil::runCtl(publish + QStringList{QStringLiteral("--package-version"), QStringLiteral("99.1")});
    ASSERT_EQ(published.exitCode, 0) << published.err.toStdString();
    const QJsonObject p = QJsonDocument::fromJson(published.out).object();
    EXPECT_EQ(p.value(QStringLiteral("publicKey")).toString().toLatin1(), releaseKey().publicKey.toBase64());
    EXPECT_EQ(testutil::readFile(serverFile(QStringLiteral("INFO.UPD"))),
              "1\r\n" + laterDate() + "\r\n0705\r\ntamrix_99.1_amd64.deb\r\n" + sha256(QByteArray(4096, 'p')).toHex()
                  + "\r\n99.1\r\n");

    LoopbackFtp ftp(serverRoot());
    ASSERT_NE(ftp.port(), 0);
    const auto checked = testutil::runCtl({QStringLiteral("update"), QStringLiteral("check"), QStringLiteral("--server"),
                                           ftp.url(), QStringLiteral("--key"),
                                           QString::fromLatin1(releaseKey().publicKey.toBase64())});
    ASSERT_EQ(checked.exitCode, 0) << checked.err.toStdString();
    const QJsonObject c = QJsonDocument::fromJson(checked.out).object();
    EXPECT_EQ(c.value(QStringLiteral("state")).toString(), QStringLiteral("ready")) << checked.out.toStdString();
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath(QStringLiteral("tamrix_99.1_amd64.deb"))));

    // With the built-in key the release key's signature does not verify.
    const auto foreign = testutil::runCtl({QStringLiteral("update"), QStringLiteral("check"),
                                           QStringLiteral("--server"), ftp.url()});
    EXPECT_EQ(QJsonDocument::fromJson(foreign.out).object().value(QStringLiteral("state")).toString(),
              QStringLiteral("idle"));

    const auto bad = testutil::runCtl({QStringLiteral("update"), QStringLiteral("check"), QStringLiteral("--folder"),
                                       m_tmp.path()});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.err.contains("not a folder named UPDATE")) << bad.err.toStdString();
    const auto usage = testutil::runCtl({QStringLiteral("update"), QStringLiteral("check"), QStringLiteral("--server"),
                                         QStringLiteral("http://x/")});
    EXPECT_EQ(usage.exitCode, 2);

    // The same server in the settings file is no usage error but the file's
    // fault, and what it holds reaches the terminal without its control
    // characters.
    QDir().mkpath(home() + QStringLiteral("/CONFIG"));
    testutil::writeFile(home() + QStringLiteral("/CONFIG/Tamrix.ini"),
                        "[Update->Server]\r\nhttp://x/\x1b]0;owned\x07\x1b[2J\r\n\r\n");
    const auto setting = testutil::runCtl({QStringLiteral("update"), QStringLiteral("check")});
    EXPECT_EQ(setting.exitCode, 5);
    EXPECT_TRUE(setting.err.contains("Tamrix.ini")) << setting.err.toStdString();
    EXPECT_TRUE(setting.err.contains("http://x/\\x1b]0;owned\\x07\\x1b[2J")) << setting.err.toStdString();
    EXPECT_FALSE(setting.err.contains('\x1b'));
    EXPECT_FALSE(setting.err.contains('\x07'));
    QFile::remove(home() + QStringLiteral("/CONFIG/Tamrix.ini"));
    qunsetenv("TAMRIX_HOME");
}

// Debian packages of this program's version, a newer and an older one, each
// published now and checked by tamrixctl as the installed program would:
// only the newer one is offered, and publishing a package that is not newer
// needs --any-version.
TEST_F(UpdateFixture, OnlyANewerPackageIsOffered)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty())
        GTEST_SKIP() << "no dpkg-deb";
    const QString key = m_tmp.filePath(QStringLiteral("release.pem"));
    testutil::writeFile(key, releaseKey().privateKeyPem);
    qputenv("TAMRIX_HOME", home().toLocal8Bit());
    LoopbackFtp ftp(serverRoot());
    ASSERT_NE(ftp.port(), 0);

    // A package of the given version, made with dpkg-deb.
    const auto makePackage = [&](const QString &version) {
        const QString tree = m_tmp.filePath(QStringLiteral("pkg-") + version);
        QDir().mkpath(tree + QStringLiteral("/DEBIAN"));
        testutil::writeFile(tree + QStringLiteral("/DEBIAN/control"),
                            "Package: tamrix\nVersion: " + version.toLatin1()
                                + "\nArchitecture: all\nMaintainer: Tamrix <t@example.org>\nDescription: test\n");
        const QString deb = m_tmp.filePath(QStringLiteral("tamrix_%1_all.deb").arg(version));
        QProcess dpkg;
        dpkg.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--root-owner-group"), QStringLiteral("--build"), tree, deb});
        EXPECT_TRUE(dpkg.waitForFinished(60000) && dpkg.exitCode() == 0) << dpkg.readAllStandardError().toStdString();
        return deb;
    };
    const QString mine = QLatin1String(kVersionNumber);
    struct Case {
        QString version;
        int refusedExit; // exit code without --any-version
        const char *state;
    };
    const Case cases[] = {
        {mine, 1, "idle"},
        {mine + QStringLiteral(".1"), 0, "ready"},
        {QStringLiteral("0.9"), 1, "idle"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        QDir(serverFile(QString())).removeRecursively();
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        const QStringList publish{QStringLiteral("update"), QStringLiteral("publish"), makePackage(c.version),
                                  QStringLiteral("--key"), key, QStringLiteral("-o"), serverFile(QString())};
        const auto plain = testutil::runCtl(publish);
        EXPECT_EQ(plain.exitCode, c.refusedExit) << plain.err.toStdString();
        if (plain.exitCode != 0) {
            EXPECT_TRUE(plain.err.contains("not newer")) << plain.err.toStdString();
            EXPECT_FALSE(QFile::exists(serverFile(QStringLiteral("INFO.UPD"))));
            const auto forced = testutil::runCtl(publish + QStringList{QStringLiteral("--any-version")});
            ASSERT_EQ(forced.exitCode, 0) << forced.err.toStdString();
        }
        EXPECT_TRUE(testutil::readFile(serverFile(QStringLiteral("INFO.UPD"))).endsWith(c.version.toLatin1() + "\r\n"));
        const auto checked = testutil::runCtl({QStringLiteral("update"), QStringLiteral("check"), QStringLiteral("--server"),
                                               ftp.url(), QStringLiteral("--key"),
                                               QString::fromLatin1(releaseKey().publicKey.toBase64())});
        ASSERT_EQ(checked.exitCode, 0) << checked.err.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(checked.out).object().value(QStringLiteral("state")).toString(),
                  QLatin1String(c.state))
            << checked.out.toStdString();
    }
    qunsetenv("TAMRIX_HOME");
}

// The order of versions is dpkg's.
TEST(ProgramVersion, DebianOrder)
{
    const char *ascending[] = {"0.9", "1.0~rc1", "1.0", "1.0-1", "1.0a", "1.0+b1", "1.0.0", "1.2", "1.10", "1:0.1"};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        SCOPED_TRACE(std::string(ascending[i]) + " < " + ascending[i + 1]);
        EXPECT_LT(compareVersions(QString::fromLatin1(ascending[i]), QString::fromLatin1(ascending[i + 1])), 0);
        EXPECT_GT(compareVersions(QString::fromLatin1(ascending[i + 1]), QString::fromLatin1(ascending[i])), 0);
    }
    EXPECT_EQ(compareVersions(u"1.01", u"1.1"), 0);
    EXPECT_EQ(compareVersions(u"0:2.0", u"2.0"), 0);
    for (const char *good : {"2.0.0", "1:2.0-1", "2.0~rc1+dfsg-1.1", "0"})
        EXPECT_TRUE(isValidVersion(QString::fromLatin1(good))) << good;
    for (const char *bad : {"", "x1", "-1", "1.0-", ":1", "a:1", "1 0", "1_0", "2.0-a:b", "1.0/2"})
        EXPECT_FALSE(isValidVersion(QString::fromLatin1(bad))) << bad;
}
