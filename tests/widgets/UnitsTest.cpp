/*
 * Checks unit labels, conversion between inches and centimetres in text, and speeds shown with
 * their per-minute value.
 */
#include "widgets/Units.h"

#include <gtest/gtest.h>

TEST(Units, Labels)
{
    EXPECT_EQ(Units::metricUnits(), "cm");
    EXPECT_EQ(Units::imperialUnits(), "in");
    EXPECT_EQ(Units::unitLabel(true), "cm");
    EXPECT_EQ(Units::unitLabel(false), "in");
    EXPECT_EQ(Units::perSecLabel(true), "cm/s");
    EXPECT_EQ(Units::perMinLabel(false), "in/min");
}

// Only text that is a plain number is converted; fractions and text with a unit come back as they
// were. 1 / 2.54 is rounded to 0.393701.
TEST(Units, ConvertsNumbersAndLeavesOtherTextAlone)
{
    const struct {
        const char* text;
        bool toCm;
        const char* result;
    } cases[] = {
        {"1", true, "2.54"},      {"2.54", false, "1"},  {"10", true, "25.4"},
        {"1", false, "0.393701"}, {"", true, ""},        {"1/3", true, "1/3"},
        {"3 in", true, "3 in"},   {"-2", true, "-5.08"}, {"1 3/4", false, "1 3/4"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(c.toCm ? Units::inToCm(text) : Units::cmToIn(text), QString::fromLatin1(c.result))
            << c.text;
    }
}

TEST(Units, SpeedsWithPerMinute)
{
    EXPECT_EQ(Units::perMinuteSuffix(1.5, false, 1), "(90.0 in/min)");
    // 1.5 x 60 = 90. The last two arguments are the decimals of the two speeds.
    EXPECT_EQ(Units::speedWithPerMinute(1.5, false, 2, 1), "1.50 (90.0 in/min)");
    EXPECT_EQ(Units::speedWithPerMinute(0.25, true, 3, 0), "0.250 (15 cm/min)");
}
