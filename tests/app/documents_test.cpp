// Files given to the program: what each opens, and the hand-over of files
// from a later copy to the running one.
#include "app/documenttarget.h"
#include "app/singleinstance.h"
#include "testutil.h"

#include <QDir>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

using namespace tamrix;

TEST(DocumentTarget, EachKindOfFile)
{
    // Every name in the table below exists as a small file, except none.tmg, which is never
    // created.
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    for (const char *name : {"Eier.tmg", "Eier_03.tmx", "Eier_09.tmx", "Lose_01.tmx", "x.TMX", "a.ztmg", "a.lng", "a.tmo"})
        testutil::writeFile(dir.filePath(QString::fromLatin1(name)), "x");
    // A folder with a group's extension; it must count as missing, not as a group.
    dir.mkpath(QStringLiteral("folder.tmg"));
    struct Case {
        const char *given;
        DocumentKind kind;
        const char *path; // relative to the folder
        int text;
    };
    // Each given name, with the kind and path it should open and the print-text number;
    // Eier_03.tmx opens text 3 of Eier.tmg because that group exists beside it.
    const Case cases[] = {
        {"Eier.tmg", DocumentKind::Group, "Eier.tmg", 1},
        {"Eier_03.tmx", DocumentKind::GroupOfText, "Eier.tmg", 3},
        {"Eier_09.tmx", DocumentKind::LoneText, "Eier_09.tmx", 1}, // a group has eight print texts
        {"Lose_01.tmx", DocumentKind::LoneText, "Lose_01.tmx", 1}, // no Lose.tmg
        {"x.TMX", DocumentKind::LoneText, "x.TMX", 1},
        {"a.ztmg", DocumentKind::Archive, "a.ztmg", 1},
        {"a.lng", DocumentKind::Unsupported, "a.lng", 1},
        {"a.tmo", DocumentKind::Unsupported, "a.tmo", 1},
        {"none.tmg", DocumentKind::Missing, "none.tmg", 1},
        {"folder.tmg", DocumentKind::Missing, "folder.tmg", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        const DocumentTarget t = documentTarget(dir.filePath(QString::fromLatin1(c.given)));
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.path, dir.filePath(QString::fromLatin1(c.path)));
        EXPECT_EQ(t.text, c.text);
        // Only the refused kinds (missing or unsupported) give an error that starts with the given
        // name; for every other kind the error must not start with it.
        const bool refused = c.kind == DocumentKind::Missing || c.kind == DocumentKind::Unsupported;
        EXPECT_EQ(documentTargetError(t, QString::fromLatin1(c.given)).startsWith(QLatin1String(c.given)), refused);
    }
}

TEST(HandOver, MessagesAreReadWholeOrRefused)
{
    const QStringList paths{QStringLiteral("/home/u/Eier.tmg"), QStringLiteral("/tmp/Grüße_01.tmx")};
    const QByteArray message = handOverMessage(paths);
    // The tag, each path as UTF-8 ending in NUL, then one more NUL: 12 + 17 + 20 + 1 = 50 bytes.
    // The literal is split after \x9f so that the following e is not read as part of that hex
    // escape.
    EXPECT_EQ(message, QByteArray("TAMRIX-OPEN\0/home/u/Eier.tmg\0/tmp/Gr\xc3\xbc\xc3\x9f"
                                  "e_01.tmx\0\0",
                                  50));
    // Every part of the message is incomplete; the whole is the paths.
    for (qsizetype n = 0; n < message.size(); ++n)
        EXPECT_FALSE(parseHandOver(message.first(n)).has_value()) << n;
    const auto whole = parseHandOver(message);
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(whole->valid);
    EXPECT_EQ(whole->paths, paths);

    // Complete but refused: a foreign request, a relative path, a byte after the end, invalid
    // UTF-8, and a path longer than kMaxHandOverBytes; each yields a value whose valid is false.
    for (const QByteArray &bad : {QByteArray("GET / HTTP/1.0\r\n"), QByteArray("TAMRIX-OPEN\0relative.tmg\0\0", 26),
                                  message + "x", QByteArray("TAMRIX-OPEN\0/a\xff\0\0", 17),
                                  QByteArray("TAMRIX-OPEN\0", 12) + QByteArray(kMaxHandOverBytes, '/')}) {
        const auto r = parseHandOver(bad);
        ASSERT_TRUE(r.has_value()) << bad.left(40).toStdString();
        EXPECT_FALSE(r->valid) << bad.left(40).toStdString();
    }
}

// A later copy hands its files to the copy that holds the guard; nothing
// is handed over when no copy listens, and a foreign message is dropped.
TEST(HandOver, ReachesTheRunningCopy)
{
    QTemporaryDir tmp;
    SingleInstance running(tmp.path());
    ASSERT_TRUE(running.acquire());
    QSignalSpy received(&running, &SingleInstance::filesReceived);

    const QStringList files{QStringLiteral("/data/Eier.tmg")};
    SingleInstance later(tmp.path());
    ASSERT_FALSE(later.acquire());
    // handOver blocks, so it runs on another thread while received.wait turns this thread's event
    // loop, letting the running copy accept the message.
    auto handed = std::async(std::launch::async, [&] { return later.handOver(files); });
    ASSERT_TRUE(received.wait(5000));
    EXPECT_TRUE(handed.get());
    EXPECT_EQ(received.at(0).at(0).toStringList(), files);

    auto foreign = std::async(std::launch::async, [&] {
        QLocalSocket socket;
        socket.connectToServer(tmp.filePath(QStringLiteral("Tamrix.socket")));
        socket.waitForConnected(2000);
        socket.write("HELLO");
        socket.waitForBytesWritten(2000);
        socket.waitForDisconnected(2000);
        return socket.readAll();
    });
    // Turns the event loop while the foreign client waits, so the running copy can handle that
    // connection; the client must get no bytes back and filesReceived must not fire again.
    while (foreign.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        QCoreApplication::processEvents();
    EXPECT_EQ(foreign.get(), QByteArray());
    EXPECT_EQ(received.size(), 1);

    // With the guard released no copy listens, so the hand-over fails.
    running.release();
    EXPECT_FALSE(later.handOver(files, 500));
}
