// The command line of tamrixctl as a whole: help at every level, usage
// errors, one exit code for one failure in every verb, standard output as
// "-", and English in every verb's output, against the simulated printer.
#include "simprocess.h"
#include "testutil.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testutil::runCtl;

// The verbs and sub-verbs of the table, each with its options.
QMap<QString, QStringList> tableScopes()
{
    // The hidden verb __table prints one line per option, with a tab between the scope ("verb" or
    // "verb sub-verb") and the option. Lines with fewer than two fields are skipped.
    QMap<QString, QStringList> scopes;
    const auto r = runCtl({QStringLiteral("__table")});
    for (const QString &line : QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() < 2)
            continue;
        // Indexing creates the scope even for an "(operands)" row, so a scope that takes only
        // operands still appears, with no options.
        QStringList &options = scopes[f[0]];
        if (f[1] != QLatin1String("(operands)"))
            options << f[1];
    }
    return scopes;
}

TEST(CtlCommandLine, VersionAndHelpAtEveryLevel)
{
    // TAMRIX_VERSION is joined to the literal, so the whole output must be exactly this one line.
    const QByteArray version = "tamrixctl " TAMRIX_VERSION "\n";
    for (const char *arg : {"--version", "-V", "version"}) {
        const auto r = runCtl({QString::fromLatin1(arg)});
        EXPECT_EQ(r.exitCode, 0) << arg;
        EXPECT_EQ(r.out, version) << arg;
    }
    for (const char *arg : {"-h", "--help", "help"}) {
        const auto r = runCtl({QString::fromLatin1(arg)});
        EXPECT_EQ(r.exitCode, 0) << arg;
        // Top-level help must describe the exit status and name the dialout group that serial
        // access needs.
        EXPECT_TRUE(r.out.contains("Exit status")) << arg;
        EXPECT_TRUE(r.out.contains("dialout")) << arg;
    }

    const QMap<QString, QStringList> scopes = tableScopes();
    // Requiring at least 25 scopes keeps an empty or cut-short table from letting the loop below
    // pass with nothing checked.
    ASSERT_GE(scopes.size(), 25);
    for (auto it = scopes.cbegin(); it != scopes.cend(); ++it) {
        const QStringList words = it.key().split(QLatin1Char(' '));
        // Help is asked for in three ways for each scope: "help" before the words, and "--help" or
        // "-h" after them.
        for (const QStringList &args : {QStringList{QStringLiteral("help")} + words, words + QStringList{QStringLiteral("--help")},
                                        words + QStringList{QStringLiteral("-h")}}) {
            const auto r = runCtl(args);
            const QString what = args.join(QLatin1Char(' '));
            ASSERT_EQ(r.exitCode, 0) << what.toStdString() << r.err.toStdString();
            // Every option explained, nothing wider than a terminal.
            for (const QString &option : it.value())
                EXPECT_TRUE(QString::fromUtf8(r.out).contains(QStringLiteral("  ") + option + QLatin1Char(' ')))
                    << what.toStdString() << ": " << option.toStdString();
            // QString::size counts UTF-16 units, so a line of 79 or fewer of them fits an
            // 80-column terminal.
            for (const QString &line : QString::fromUtf8(r.out).split(QLatin1Char('\n')))
                EXPECT_LE(line.size(), 79) << what.toStdString() << ": " << line.toStdString();
        }
    }
}

TEST(CtlCommandLine, UsageErrorsNameTheVerbAndAnswerTwo)
{
    struct Case {
        QStringList args;
        const char *message;
    };
    // Each message is matched as a substring of standard error, so some cases give only the tail.
    // The --timeout cases show that nan, inf and negative values are all refused as numbers.
    const Case cases[] = {
        {{QStringLiteral("send"), QStringLiteral("--bogus")}, "tamrixctl send: unknown option --bogus"},
        {{QStringLiteral("fetch"), QStringLiteral("--verify")}, "tamrixctl fetch: unknown option --verify"},
        {{QStringLiteral("report"), QStringLiteral("g.tmg"), QStringLiteral("--pdf"), QStringLiteral("x.pdf"),
          QStringLiteral("--paper"), QStringLiteral("A3")},
         "tamrixctl report: --paper takes A4, Letter, not A3"},
        {{QStringLiteral("set"), QStringLiteral("direction"), QStringLiteral("up")}, "tamrixctl set direction: up is not"},
        {{QStringLiteral("set"), QStringLiteral("colour")}, "tamrixctl set: unknown sub-verb colour"},
        {{QStringLiteral("lang")}, "tamrixctl lang: a sub-verb is needed"},
        {{QStringLiteral("info"), QStringLiteral("a.tmx"), QStringLiteral("--date")}, "--date needs a value"},
        {{QStringLiteral("search"), QStringLiteral("--timeout"), QStringLiteral("nan")}, "--timeout needs a number"},
        {{QStringLiteral("status"), QStringLiteral("--timeout"), QStringLiteral("inf")}, "--timeout needs a number"},
        {{QStringLiteral("search"), QStringLiteral("--timeout"), QStringLiteral("-1")}, "--timeout needs a number"},
        {{QStringLiteral("nosuch")}, "tamrixctl: unknown verb nosuch"},
        {{QStringLiteral("--nosuch")}, "tamrixctl: unknown option --nosuch"},
        {{QStringLiteral("help"), QStringLiteral("nosuch")}, "unknown verb nosuch"},
        {{}, "a verb is needed"},
    };
    // A usage error always gives exit code 2, a message on standard error and nothing on standard
    // output.
    for (const Case &c : cases) {
        const auto r = runCtl(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.message;
    }
}

class CtlFiles : public testing::Test {
protected:
    // Each test gets a fresh temporary directory, and path joins a file name onto it.
    QString path(const char *name) const { return QDir(m_dir.path()).filePath(QString::fromLatin1(name)); }
    QTemporaryDir m_dir;
};

// A group without one of its print texts: info still shows what it read,
// and both verbs name the missing file with the same code.
TEST_F(CtlFiles, InfoAndCheckAgreeOnAGroupWithoutAMember)
{
    // new on a .tmg file writes the group together with its print texts. Removing G_03.tmx leaves
    // the group file naming a file that is gone.
    ASSERT_EQ(runCtl({QStringLiteral("new"), path("G.tmg")}).exitCode, 0);
    ASSERT_TRUE(QFile::remove(path("G_03.tmx")));
    const auto info = runCtl({QStringLiteral("info"), path("G.tmg"), QStringLiteral("--json")});
    const auto check = runCtl({QStringLiteral("check"), path("G.tmg")});
    EXPECT_EQ(info.exitCode, 3);
    EXPECT_EQ(check.exitCode, 3);
    for (const auto &r : {info, check})
        EXPECT_TRUE(r.err.contains("G_03.tmx: no such file")) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(info.out).object();
    // toBool(true) makes a missing "loads" member count as true, so the test fails unless the
    // member is present and false.
    EXPECT_FALSE(json.value(QStringLiteral("loads")).toBool(true));
    // info still lists all 8 texts of the group, even though one of them cannot be read.
    EXPECT_EQ(json.value(QStringLiteral("texts")).toArray().size(), 8);
}

TEST_F(CtlFiles, DashWritesToStandardOutput)
{
    ASSERT_EQ(runCtl({QStringLiteral("new"), path("G.tmg")}).exitCode, 0);
    auto r = runCtl({QStringLiteral("render"), path("G_01.tmx"), QStringLiteral("--png"), QStringLiteral("-")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // "-" as the output sends the data to standard output. A PNG starts with the bytes \x89PNG and
    // a PDF with %PDF.
    EXPECT_TRUE(r.out.startsWith("\x89PNG"));
    r = runCtl({QStringLiteral("render"), path("G_01.tmx"), QStringLiteral("--raster"), QStringLiteral("-")});
    // The raster has a fixed size of 25000 bytes for this new text.
    EXPECT_EQ(r.out.size(), 25000);
    r = runCtl({QStringLiteral("preview"), path("G_01.tmx"), QStringLiteral("--png"), QStringLiteral("-")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("\x89PNG"));
    r = runCtl({QStringLiteral("report"), path("G.tmg"), QStringLiteral("--pdf"), QStringLiteral("-")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("%PDF"));
    // No file named "-" may appear in the working directory.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("-"))));
    // Two outputs cannot share it.
    r = runCtl({QStringLiteral("render"), path("G_01.tmx"), QStringLiteral("--png"), QStringLiteral("-"),
                QStringLiteral("--raster"), QStringLiteral("-")});
    // Only one output can go to standard output, so two of them are a usage error.
    EXPECT_EQ(r.exitCode, 2);
}

// No verb replaces a file that is there unless asked: each refuses with 7
// before its work (fetch before it looks for the printer) and leaves the file
// as it was; with --force it goes on.
TEST_F(CtlFiles, NoOutputIsReplacedUnasked)
{
    ASSERT_EQ(runCtl({QStringLiteral("new"), path("G.tmg")}).exitCode, 0);
    // kept is the output each case finds already there. noPort is a port that cannot be opened, so
    // fetch fails once it gets past the output checks.
    const QString kept = path("out");
    const QString noPort = path("no-such-port");
    struct Case {
        QStringList args;
        QString existing; // the output that is there
        int forcedCode;   // the answer with --force
    };
    const QList<Case> cases{
        {{QStringLiteral("render"), path("G_01.tmx"), QStringLiteral("--raster"), path("r.bin"),
          QStringLiteral("--png"), kept},
         kept,
         0},
        {{QStringLiteral("render"), path("G_01.tmx"), QStringLiteral("--raster"), kept}, kept, 0},
        {{QStringLiteral("preview"), path("G_01.tmx"), QStringLiteral("--png"), kept}, kept, 0},
        {{QStringLiteral("report"), path("G.tmg"), QStringLiteral("--pdf"), kept}, kept, 0},
        {{QStringLiteral("export"), path("G.tmg"), kept}, kept, 0},
        {{QStringLiteral("fetch"), QStringLiteral("--slot"), QStringLiteral("1"), QStringLiteral("-o"), kept,
          QStringLiteral("--port"), noPort},
         kept,
         9},
        // A group: its group file or any of its print texts.
        {{QStringLiteral("fetch"), QStringLiteral("-o"), path("F.tmg"), QStringLiteral("--port"), noPort},
         path("F_05.tmx"),
         9},
    };
    // fetch finds a folder that cannot take its file before the printer too.
    const auto noFolder = runCtl({QStringLiteral("fetch"), QStringLiteral("-o"), path("none/F.tmg"),
                                  QStringLiteral("--port"), noPort});
    // Code 8 rather than 9 shows that the missing folder was found before any attempt to open the
    // port.
    EXPECT_EQ(noFolder.exitCode, 8) << noFolder.err.toStdString();
    EXPECT_TRUE(noFolder.err.contains("no folder")) << noFolder.err.toStdString();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        // r.bin is removed first, so the check below can tell whether a refused render wrote its
        // other output anyway.
        QFile::remove(path("r.bin"));
        testutil::writeFile(c.existing, "mine");
        const auto r = runCtl(c.args);
        // The refusal gives code 7 and names the existing file. It must come before any work,
        // which is shown by the untouched content and the missing r.bin.
        EXPECT_EQ(r.exitCode, 7);
        EXPECT_TRUE(r.err.contains(QStringLiteral("%1: exists; --force replaces it").arg(c.existing).toUtf8()))
            << r.err.toStdString();
        EXPECT_EQ(testutil::readFile(c.existing), "mine");
        EXPECT_FALSE(QFile::exists(path("r.bin")));
        const auto forced = runCtl(c.args + QStringList{QStringLiteral("--force")});
        // With --force each verb passes the existence check. The fetch cases then fail with 9
        // because the port cannot be opened.
        EXPECT_EQ(forced.exitCode, c.forcedCode) << forced.err.toStdString();
        if (c.forcedCode == 0)
            EXPECT_NE(testutil::readFile(c.existing), "mine");
        // The existing file is removed so the next case starts from a clean directory.
        QFile::remove(c.existing);
    }
}

// --- Against the simulated printer ----------------------------------------------

class CtlPrinter : public testing::Test {
protected:
    void SetUp() override
    {
        // The simulator from TAMRIX_SIM_PATH provides a device path that acts as the printer's
        // port. On failure the device name is printed to help find the cause.
        ASSERT_TRUE(m_sim.start(QStringLiteral(TAMRIX_SIM_PATH))) << m_sim.device().toStdString();
        // No registered or real port is found by a search in these tests.
        qputenv("TAMRIX_PORT_REGISTRY", m_dir.filePath(QStringLiteral("registry")).toLocal8Bit());
        // The registry and home are pointed into the temporary directory, so no state outside the
        // test is read.
        qputenv("TAMRIX_HOME", m_dir.filePath(QStringLiteral("home")).toLocal8Bit());
    }
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    testutil::ProcessResult onPrinter(QStringList args) const
    {
        // --port is put before the arguments so every verb talks to the simulator.
        return runCtl(QStringList{QStringLiteral("--port"), m_sim.device()} + args);
    }

    // m_dir is declared before m_sim, so the simulator is destroyed first and the directory
    // outlives it.
    QTemporaryDir m_dir;
    tamrix::simprocess::SimProcess m_sim;
};

// Words of the application's German texts that an English sentence never
// holds (the printer's own command names, such as EINLAUF.FILTER, are names).
bool hasGerman(const QString &text, QString *word)
{
    // The pattern is built once. Any umlaut or ß matches anywhere, while the listed words match
    // only as whole words and only in the case shown: "die" matches, but "died" does not and
    // neither does "aus".
    static const QRegularExpression german(QStringLiteral(
        "[äöüÄÖÜß]|\\b(Drucker|Drucktext|Speicherplatz|erfolgreich|nicht|Versuch|Zustand|Einstellung|Datum|"
        "Fehler|Bitte|wird|wurde|ist|und|oder|der|die|das|mit|beendet|gesendet|geprüft|konnte|Kommando|"
        "Aufstarten|Drucken|Neuer|Kein|Keine|Intern|Extern|Aus|Positiv|Negativ|Druckbild|Parameter|"
        "Datumsziffern|Prüfsummen)\\b"));
    const QRegularExpressionMatch m = german.match(text);
    if (m.hasMatch())
        *word = m.captured();
    return m.hasMatch();
}

TEST_F(CtlPrinter, EveryVerbSpeaksEnglish)
{
    ASSERT_EQ(runCtl({QStringLiteral("new"), path("G.tmg")}).exitCode, 0);
    ASSERT_EQ(runCtl({QStringLiteral("new"), path("a.tmx")}).exitCode, 0);
    const QString badDate = path("bad.json");
    // The file holds two objects of kind 3000 and is what compose is run on below.
    testutil::writeFile(badDate, R"({"objects": [{"kind": 3000}, {"kind": 3000}]})");
    // The exported G.ztmg is what the import run below reads.
    ASSERT_EQ(runCtl({QStringLiteral("export"), path("G.tmg"), path("G.ztmg")}).exitCode, 0);
    const QString nowhere = QStringLiteral("/nonexistent/tty");

    // Success and error paths of every verb; the printer's run from good to
    // failing as the list goes on.
    const QList<QStringList> runs = {
        {QStringLiteral("ports")},
        {QStringLiteral("status")},
        {QStringLiteral("status"), QStringLiteral("--json")},
        {QStringLiteral("settings")},
        {QStringLiteral("set"), QStringLiteral("speed"), QStringLiteral("250")},
        {QStringLiteral("set"), QStringLiteral("infeed"), QStringLiteral("off")},
        {QStringLiteral("send"), path("G.tmg"), QStringLiteral("--verify")},
        {QStringLiteral("send"), path("a.tmx"), QStringLiteral("--slot"), QStringLiteral("2"), QStringLiteral("--json")},
        {QStringLiteral("send"), path("missing.tmx"), QStringLiteral("--slot"), QStringLiteral("2")},
        {QStringLiteral("fetch"), QStringLiteral("-o"), path("back.tmg")},
        {QStringLiteral("fetch"), QStringLiteral("--slot"), QStringLiteral("1"), QStringLiteral("-o"), path("one.tmx"),
         QStringLiteral("--json")},
        {QStringLiteral("fetch"), QStringLiteral("--slot"), QStringLiteral("1"), QStringLiteral("-o"),
         path("no/such/dir/x.tmx")},
        {QStringLiteral("console"), QStringLiteral("HELP")},
        {QStringLiteral("console"), QStringLiteral("INFO")},
        {QStringLiteral("console"), QStringLiteral("STATUS")},
        {QStringLiteral("console"), QStringLiteral("NOSUCH")},
        {QStringLiteral("console"), QStringLiteral("FORMAT")},
        {QStringLiteral("firmware"), QStringLiteral("list")},
        {QStringLiteral("firmware"), QStringLiteral("install"), path("none.BPP"), QStringLiteral("--entry"),
         QStringLiteral("4"), QStringLiteral("--dry-run")},
        {QStringLiteral("journal")},
        {QStringLiteral("journal"), QStringLiteral("--json")},
        {QStringLiteral("info"), path("G.tmg")},
        {QStringLiteral("info"), path("a.tmx"), QStringLiteral("--json")},
        {QStringLiteral("check"), path("missing.tmx")},
        {QStringLiteral("new"), path("a.tmx")},
        {QStringLiteral("compose"), badDate, QStringLiteral("-o"), path("c.tmx")},
        {QStringLiteral("render"), path("a.tmx"), QStringLiteral("--glyphs"), path("g.bin")},
        {QStringLiteral("preview"), path("missing.tmx"), QStringLiteral("--png"), path("p.png")},
        {QStringLiteral("report"), path("G.tmg"), QStringLiteral("--pdf"), path("r.pdf")},
        {QStringLiteral("import"), path("G.ztmg"), m_dir.path()},
        {QStringLiteral("export"), path("missing.tmg"), path("x.ztmg")},
        {QStringLiteral("lang"), QStringLiteral("check"), path("missing.lng")},
        {QStringLiteral("update"), QStringLiteral("publish"), path("missing.deb"), QStringLiteral("--key"),
         path("k.pem"), QStringLiteral("-o"), path("server")},
        {QStringLiteral("search"), QStringLiteral("--timeout"), QStringLiteral("0")},
        {QStringLiteral("status"), QStringLiteral("--port"), nowhere},
        {QStringLiteral("send"), path("G.tmg"), QStringLiteral("--bogus")},
        {QStringLiteral("help"), QStringLiteral("set")},
    };
    for (const QStringList &args : runs) {
        const auto r = onPrinter(args);
        const QString what = args.join(QLatin1Char(' '));
        ASSERT_NE(r.exitCode, -1) << what.toStdString();
        QString word;
        EXPECT_FALSE(hasGerman(QString::fromUtf8(r.out), &word)) << what.toStdString() << ": " << word.toStdString()
                                                                 << "\n"
                                                                 << r.out.toStdString();
        EXPECT_FALSE(hasGerman(QString::fromUtf8(r.err), &word)) << what.toStdString() << ": " << word.toStdString()
                                                                 << "\n"
                                                                 << r.err.toStdString();
        // settings is checked as JSON even without --json. In every run that has --json, the
        // output must parse.
        if (args.contains(QStringLiteral("--json")) || args.first() == QLatin1String("settings")) {
            QJsonParseError error;
            QJsonDocument::fromJson(r.out, &error);
            EXPECT_EQ(error.error, QJsonParseError::NoError) << what.toStdString();
        }
    }

    // The printer's states and refusals, in English too.
    m_sim.command(QStringLiteral("state 12"));
    auto r = onPrinter({QStringLiteral("send"), path("a.tmx"), QStringLiteral("--slot"), QStringLiteral("1")});
    EXPECT_EQ(r.exitCode, 10);
    EXPECT_EQ(r.err, "tamrixctl send: the printer is showing error E21; nothing was done\n");
    r = onPrinter({QStringLiteral("status")});
    EXPECT_TRUE(r.out.contains("state: 12 (showing error E21)\n")) << r.out.toStdString();
    // State 3 is set again, so the simulator is left in the state it was in before.
    m_sim.command(QStringLiteral("state 3"));
}

// A port that cannot be opened: the same code in every verb that talks to
// the printer, with the system's reason.
TEST_F(CtlPrinter, APortThatCannotBeOpenedIsOneCodeInEveryVerb)
{
    ASSERT_EQ(runCtl({QStringLiteral("new"), path("a.tmx")}).exitCode, 0);
    const QString port = QStringLiteral("/nonexistent/ttyUSB7");
    const QList<QStringList> verbs = {
        {QStringLiteral("status")},
        {QStringLiteral("settings")},
        {QStringLiteral("set"), QStringLiteral("time")},
        {QStringLiteral("send"), path("a.tmx"), QStringLiteral("--slot"), QStringLiteral("1")},
        {QStringLiteral("fetch"), QStringLiteral("--slot"), QStringLiteral("1"), QStringLiteral("-o"), path("b.tmx")},
        {QStringLiteral("console"), QStringLiteral("STATUS")},
        {QStringLiteral("firmware"), QStringLiteral("install"), path("p.BPP"), QStringLiteral("--entry"),
         QStringLiteral("0"), QStringLiteral("--dry-run")},
    };
    for (const QStringList &args : verbs) {
        for (const QStringList &withPort : {QStringList{QStringLiteral("--port"), port} + args,
                                            args + QStringList{QStringLiteral("--port"), port}}) {
            const auto r = runCtl(withPort);
            EXPECT_EQ(r.exitCode, 9) << withPort.join(QLatin1Char(' ')).toStdString();
            // The reason comes from the system's error text for a missing device.
            EXPECT_TRUE(r.err.contains("cannot open /nonexistent/ttyUSB7: No such file or directory"))
                << r.err.toStdString();
        }
    }
    // The search finds nothing: the same code.
    const auto r = runCtl({QStringLiteral("search"), QStringLiteral("--timeout"), QStringLiteral("0")});
    // A search with no time to find anything fails with the same code 9 as a port that cannot be
    // opened.
    EXPECT_EQ(r.exitCode, 9);
}

TEST_F(CtlPrinter, APortWithoutPermissionNamesTheGroupDialout)
{
    // root opens the device despite mode 0, so the test can only run as another user.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may open every port";
    const QByteArray device = QFile::encodeName(m_sim.device());
    // Mode 0 on the simulator's device makes opening it fail with a permission error. The mode is
    // set back to 0600 afterwards.
    ASSERT_EQ(::chmod(device.constData(), 0), 0);
    for (const QStringList &args : {QStringList{QStringLiteral("status")},
                                    QStringList{QStringLiteral("fetch"), QStringLiteral("--slot"), QStringLiteral("1"),
                                                QStringLiteral("-o"), path("b.tmx")}}) {
        const auto r = onPrinter(args);
        EXPECT_EQ(r.exitCode, 9);
        EXPECT_TRUE(r.err.contains("Permission denied")) << r.err.toStdString();
        // Besides the system's reason, the message tells the user how to join the dialout group.
        EXPECT_TRUE(r.err.contains("sudo adduser $USER dialout")) << r.err.toStdString();
    }
    ::chmod(device.constData(), 0600);
}

} // namespace
