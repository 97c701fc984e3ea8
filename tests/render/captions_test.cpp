/*
 * Checks the helpers that turn print parameters and a print text's date object into caption
 * strings. The parameter title adds the total length only when the previous lead caption is
 * non-empty, and the date captions fall back to "-" when there is no usable date object.
 */
#include "model/rendercaptions.h"

#include <gtest/gtest.h>

using namespace tamrix;

namespace {

TEST(Captions, ParameterTitleFollowsThePreviousLeadValue)
{
    PrintParameters p;
    p.Anzahl = 3;
    p.DrucktextLaenge = 20;
    p.Abstand = 5;
    p.Vorlauf = 10;
    p.Nachlauf = 7;
    EXPECT_EQ(parameterTitle(QString(), p), QStringLiteral("Parameter X"));
    EXPECT_EQ(parameterTitle(QStringLiteral("?"), p), QStringLiteral("Parameter X  (Gesamtlänge ? mm)"));
    // Total length is lead + copies × length + (copies − 1) × gap + trail: 10 + 3 × 20 + 2 × 5 + 7
    // = 87.
    EXPECT_EQ(parameterTitle(QStringLiteral("10 mm"), p), QStringLiteral("Parameter X  (Gesamtlänge 87 mm)"));
    EXPECT_EQ(parameterTitle(QStringLiteral("0 mm"), p, QStringLiteral("Parameters"), QStringLiteral("Total")),
              QStringLiteral("Parameters X  (Total 87 mm)"));

    const ParameterCaptions c = parameterCaptions(p, QStringLiteral("0 mm"));
    EXPECT_EQ(c.vorlauf, QStringLiteral("10 mm"));
    EXPECT_EQ(c.drucktextLaenge, QStringLiteral("20 mm"));
    EXPECT_EQ(c.abstand, QStringLiteral("5 mm"));
    EXPECT_EQ(c.anzahl, QStringLiteral("3"));
    EXPECT_EQ(c.nachlauf, QStringLiteral("7 mm"));
    EXPECT_EQ(c.lage, QStringLiteral("0°"));
    p.Lage = 1;
    EXPECT_EQ(parameterCaptions(p, QString()).lage, QStringLiteral("180°"));
}

TEST(Captions, QuestionMarksShowTheQuestionTitleOnce)
{
    PrintParameters p;
    ParameterCaptions c = questionMarkParameterCaptions();
    EXPECT_EQ(c.vorlauf, QStringLiteral("?"));
    EXPECT_EQ(c.lage, QStringLiteral("?"));
    // Feeding the returned lead caption back in shows the "?" total once; the next call gets a
    // real lead value and the default total of 42 mm.
    c = parameterCaptions(p, c.vorlauf);
    EXPECT_EQ(c.title, QStringLiteral("Parameter X  (Gesamtlänge ? mm)"));
    c = parameterCaptions(p, c.vorlauf);
    EXPECT_EQ(c.title, QStringLiteral("Parameter X  (Gesamtlänge 42 mm)"));
}

TEST(Captions, DateValues)
{
    PrintText text;
    DateCaptions c = dateCaptions(text);
    EXPECT_EQ(c.format, QStringLiteral("-"));
    EXPECT_EQ(c.wechsel, QStringLiteral("-"));
    EXPECT_EQ(c.datierung, QStringLiteral("-"));

    PrintObject *date = text.insertObject(kKindDate, 0, 0);
    date->dateFormat = 21;
    date->changeMode = 1;
    date->dateOffset = -3;
    c = dateCaptions(text);
    EXPECT_EQ(c.format, QStringLiteral("yyyy.mm.dd"));
    EXPECT_EQ(c.wechsel, QStringLiteral("Montag/Donnerstag"));
    EXPECT_EQ(c.datierung, QStringLiteral("-3 Tage"));
    EXPECT_EQ(dateCaptions(text, QStringLiteral("days")).datierung, QStringLiteral("-3 days"));

    // Format 0 blanks the dating offset as well as the format.
    date->dateFormat = 0;
    EXPECT_EQ(dateCaptions(text).format, QStringLiteral("-"));
    EXPECT_EQ(dateCaptions(text).datierung, QStringLiteral("-"));
}

} // namespace
