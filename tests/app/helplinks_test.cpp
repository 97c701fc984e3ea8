// What the help menu sends to the maker's pages, and the internet check.
#include "app/helplinks.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::help;

namespace {

TEST(HelpLinks, IdentifierIsAKeyedHashOfTheMachineId)
{
    // A fixed 32-character id gives a fixed identifier; identifierText writes any value as eight
    // uppercase hex digits, zero-padded, so 0xAB gives 000000AB.
    const QByteArray raw = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(identifierText(machineIdentifierOf(raw)), QStringLiteral("EF018DEC"));
    EXPECT_EQ(identifierText(0xAB), QStringLiteral("000000AB"));
    EXPECT_EQ(machineIdentifier(), machineIdentifier()) << "the same from call to call";
    EXPECT_FALSE(identifierText(machineIdentifier()).contains(QString::fromLatin1(raw.left(8))));
}

TEST(HelpLinks, PageParameters)
{
    // The colour becomes six uppercase hex digits RRGGBB, so 185, 181, 173 gives B9B5AD; an empty
    // language name gives DE, and names ending in (EN) and (FR) give EN and FR.
    const struct {
        QString languageName;
        QColor colour;
        const char *expected;
    } cases[] = {
        {QString(), QColor(185, 181, 173), "?ID=0000BEEF&System=Tamrix&Sprache=DE&FarbeHintergrund=B9B5AD"},
        {QStringLiteral("English (EN)"), QColor(0, 10, 255), "?ID=0000BEEF&System=Tamrix&Sprache=EN&FarbeHintergrund=000AFF"},
        {QStringLiteral("Français (FR)"), QColor(1, 2, 3), "?ID=0000BEEF&System=Tamrix&Sprache=FR&FarbeHintergrund=010203"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pageParameters(0xBEEF, uiLanguageOfName(c.languageName), c.colour), QString::fromLatin1(c.expected));

    const MakerAddresses &a = makerAddresses();
    for (const QString &page : {a.emailPage, a.shopPage, a.siteGerman.toString(), a.siteOther.toString(),
                                a.remoteSupportPage.toString()})
        EXPECT_TRUE(page.startsWith(QLatin1String("https://"))) << qPrintable(page);
    // pageUrl attaches the parameters as the query, which then reads without its leading question
    // mark.
    const QUrl url = pageUrl(a.emailPage, pageParameters(0xBEEF, UiLanguage::German, QColor(185, 181, 173)));
    EXPECT_TRUE(url.isValid());
    EXPECT_EQ(url.query(), QStringLiteral("ID=0000BEEF&System=Tamrix&Sprache=DE&FarbeHintergrund=B9B5AD"));
    EXPECT_EQ(noInternetMessage(UiLanguage::German), QStringLiteral("Es besteht keine Verbindung zum Internet... \n\n"));
    // French has no message of its own here and gets the English text.
    EXPECT_EQ(noInternetMessage(UiLanguage::French), QStringLiteral("There is no connection to the Internet... \n\n"));
}

TEST(HelpLinks, InternetCheckTriesEachHostAndTimesOut)
{
    std::atomic<int> calls{0};
    const struct {
        const char *name;
        InternetCheck::Lookup lookup;
        bool connected;
    } cases[] = {
        {"first host", [&](const QString &) { ++calls; return true; }, true},
        {"second host", [&](const QString &h) { ++calls; return h == QLatin1String("b"); }, true},
        {"none", [&](const QString &) { ++calls; return false; }, false},
        {"hanging look-up", [&](const QString &) { ++calls; QThread::msleep(1500); return true; }, false},
    };
    for (const auto &c : cases) {
        calls = 0;
        // setLookup is set on the class, so each case installs its own look-up before its check
        // starts.
        InternetCheck::setLookup(c.lookup);
        InternetCheck check;
        QSignalSpy spy(&check, &InternetCheck::finished);
        QElapsedTimer t;
        t.start();
        // Two hosts, a and b, with a 300 ms limit: true once a look-up succeeds, false when both
        // fail or the limit passes first, as with the hanging look-up.
        check.start({QStringLiteral("a"), QStringLiteral("b")}, 300);
        ASSERT_TRUE(spy.wait(3000)) << c.name;
        EXPECT_EQ(spy.first().first().toBool(), c.connected) << c.name;
        // Under 1400 ms even when a look-up sleeps 1500 ms, so the limit ends the check without
        // that look-up.
        EXPECT_LT(t.elapsed(), 1400) << c.name << ": the answer does not wait for the look-up";
        // A short wait lets any second finished signal arrive; exactly one must have come.
        QTest::qWait(10);
        EXPECT_EQ(spy.count(), 1) << c.name;
    }
    QThread::msleep(1600); // let the hanging look-up end before its lambda's captures go
    InternetCheck::setLookup({});
}

} // namespace
