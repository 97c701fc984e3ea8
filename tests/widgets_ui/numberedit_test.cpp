/*
 * Checks how NumberEdit commits typed text: it trims blanks, clamps to the range and writes the
 * clamped value back, falls back to the last used value for unreadable text, and turns red when
 * empty. The up and down keys step from the typed text and stop at the range's end.
 */
#include "widgets/numberedit.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tamrix;

TEST(NumberEdit, TrimsClampsFallsBackAndTurnsRedWhenEmpty)
{
    NumberEdit e;
    e.setRange(1, 42);
    e.setValue(20);
    struct Case {
        const char *text;
        std::optional<int> used;
        const char *shown;
    } cases[] = {
        {"  7 ", 7, "7"}, // trimmed
        {"99", 42, "42"}, // clamped and written back
        {"-3", 1, "1"},
        {"abc", 1, "1"}, // unreadable: the up-down position (last used value)
        {"   ", {}, ""}, // empty: not used, red
    };
    // The cases run in order on one edit, so "abc" falls back to 1, the value that "-3" committed
    // just before it.
    for (const Case &c : cases) {
        e.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(e.commit(), c.used) << c.text;
        EXPECT_EQ(e.text(), QString::fromLatin1(c.shown)) << c.text;
        EXPECT_EQ(e.isRed(), !c.used.has_value()) << c.text;
    }
    EXPECT_EQ(e.value(), 1); // empty text: the position
}

TEST(NumberEdit, UpDownStepsFromTheTextAndStopsAtTheRange)
{
    NumberEdit e;
    e.setRange(0, 10);
    e.setValue(9);
    QSignalSpy spy(&e, &NumberEdit::valueChanged);
    e.setText(QStringLiteral("3"));
    // The step starts from the typed 3, not from the value 9, so the text becomes 4.
    QTest::keyClick(e.lineEdit(), Qt::Key_Up);
    EXPECT_EQ(e.text(), QStringLiteral("4"));
    e.setValue(10);
    QTest::keyClick(e.lineEdit(), Qt::Key_Up);
    EXPECT_EQ(e.position(), 10);
    // The first of the two signals carries 4, from that step.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 4);
}
