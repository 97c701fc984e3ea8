/*
 * Checks the caption strings that the print frame shows for print parameters and date objects,
 * built from the words it passes in. parameterTitle and parameterCaptions also take the previous
 * lead caption, which decides whether and how the title carries the total length; dateCaptions
 * takes its values from the text's date object.
 */
#include "model/rendercaptions.h"

#include <gtest/gtest.h>

using namespace tamrix;

namespace {

// The German words the print frame passes.
const QString kPage = QStringLiteral("Parameter");
const QString kTotal = QStringLiteral("Gesamtlänge");
const QString kDays = QStringLiteral("Tage");
// Indexed by changeMode: a change mode of 1 is expected to yield the second entry,
// "Montag/Donnerstag".
const QStringList kModes = {QStringLiteral("täglich"), QStringLiteral("Montag/Donnerstag"),
                            QStringLiteral("Dienstag/Freitag"), QStringLiteral("Mittwoch/Samstag")};

TEST(Captions, ParameterTitleFollowsThePreviousLeadValue)
{
    PrintParameters p{.copies = 3, .trail = 7, .lead = 10, .printLength = 20, .gap = 5};
    // An empty previous lead gives a bare title. A previous lead of "?" shows "?" for the total,
    // while "10 mm" and "0 mm" both give 87, which matches 3 copies of 20 mm, two gaps of 5, a
    // trail of 7 and a lead of 10.
    EXPECT_EQ(parameterTitle(QString(), p, kPage, kTotal), QStringLiteral("Parameter X"));
    EXPECT_EQ(parameterTitle(QStringLiteral("?"), p, kPage, kTotal), QStringLiteral("Parameter X  (Gesamtlänge ? mm)"));
    EXPECT_EQ(parameterTitle(QStringLiteral("10 mm"), p, kPage, kTotal), QStringLiteral("Parameter X  (Gesamtlänge 87 mm)"));
    EXPECT_EQ(parameterTitle(QStringLiteral("0 mm"), p, QStringLiteral("Parameters"), QStringLiteral("Total")),
              QStringLiteral("Parameters X  (Total 87 mm)"));

    const ParameterCaptions c = parameterCaptions(p, QStringLiteral("0 mm"), kPage, kTotal);
    EXPECT_EQ(c.lead, QStringLiteral("10 mm"));
    EXPECT_EQ(c.printLength, QStringLiteral("20 mm"));
    EXPECT_EQ(c.gap, QStringLiteral("5 mm"));
    EXPECT_EQ(c.copies, QStringLiteral("3"));
    EXPECT_EQ(c.trail, QStringLiteral("7 mm"));
    EXPECT_EQ(c.orientation, QStringLiteral("0°"));
    p.orientation = 1;
    EXPECT_EQ(parameterCaptions(p, QString(), kPage, kTotal).orientation, QStringLiteral("180°"));
}

TEST(Captions, QuestionMarksShowTheQuestionTitleOnce)
{
    PrintParameters p;
    ParameterCaptions c = questionMarkParameterCaptions();
    EXPECT_EQ(c.lead, QStringLiteral("?"));
    EXPECT_EQ(c.orientation, QStringLiteral("?"));
    // Feeding each result's lead back in: the question-mark lead makes this title show "?", and
    // the lead computed from the default parameters then gives the 42 mm title.
    c = parameterCaptions(p, c.lead, kPage, kTotal);
    EXPECT_EQ(c.title, QStringLiteral("Parameter X  (Gesamtlänge ? mm)"));
    c = parameterCaptions(p, c.lead, kPage, kTotal);
    EXPECT_EQ(c.title, QStringLiteral("Parameter X  (Gesamtlänge 42 mm)"));
}

TEST(Captions, DateValues)
{
    PrintText text;
    DateCaptions c = dateCaptions(text, kDays, kModes);
    EXPECT_EQ(c.format, QStringLiteral("-"));
    EXPECT_EQ(c.changeMode, QStringLiteral("-"));
    EXPECT_EQ(c.datingOffset, QStringLiteral("-"));

    PrintObject *date = text.insertObject(kKindDate, 0, 0);
    date->dateFormat = 21;
    date->changeMode = 1;
    date->dateOffset = -3;
    c = dateCaptions(text, kDays, kModes);
    EXPECT_EQ(c.format, QStringLiteral("yyyy.mm.dd"));
    EXPECT_EQ(c.changeMode, QStringLiteral("Montag/Donnerstag"));
    EXPECT_EQ(c.datingOffset, QStringLiteral("-3 Tage"));
    EXPECT_EQ(dateCaptions(text, QStringLiteral("days"), kModes).datingOffset, QStringLiteral("-3 days"));

    // A date format of 0 turns both the format and the offset into "-", as when the text holds no
    // date object.
    date->dateFormat = 0;
    EXPECT_EQ(dateCaptions(text, kDays, kModes).format, QStringLiteral("-"));
    EXPECT_EQ(dateCaptions(text, kDays, kModes).datingOffset, QStringLiteral("-"));
}

} // namespace
