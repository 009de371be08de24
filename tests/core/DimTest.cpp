/*
 * Checks the tolerance of Dim's comparison and both of its stored forms. A stored value begins
 * with a 16-bit word: from 0x7FFF up, a decimal string follows; the smaller words used here divide
 * the 32-bit integer behind them. Saving writes the string form, while loading takes either.
 */
#include "core/Dim.h"
#include "core/Fio.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>

TEST(Dim, EqualWithinAHundredth)
{
    EXPECT_TRUE(Dim(1.005).isEqual(Dim(1.0)));
    EXPECT_FALSE(Dim(1.0).isEqual(Dim(1.02)));
    EXPECT_FALSE(Dim(0.0).isEqual(Dim(0.015)));
    EXPECT_TRUE(Dim(-3.0).isEqual(Dim(-3.009)));
    // 0.5 and 0.25 are exact in binary, so their difference is exactly 0.01 * 25.
    EXPECT_FALSE(Dim(0.25).isEqual(Dim(0.5)));
    EXPECT_FALSE(Dim(0.0).isEqual(Dim(0.01)));
}

TEST(Dim, CurrentFormByHand)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    {
        Fio fio(buffer, Fio::Write);
        EXPECT_TRUE(Dim(1.5).save(&fio));
        EXPECT_TRUE(Dim(1.0 / 3.0).save(&fio));
    }
    // The text of 1/3 is cut to ten digits, "0.3333333333", which is 12 characters and so has the
    // count 000c.
    EXPECT_EQ(bytes, QByteArray::fromHex("7fff"
                                         "0003312e35"
                                         "7fff"
                                         "000c302e33333333333333333333"));
    Fio fio(buffer, Fio::Read);
    Dim a, b;
    EXPECT_TRUE(a.load(&fio));
    EXPECT_TRUE(b.load(&fio));
    EXPECT_EQ(a.value(), 1.5);
    EXPECT_EQ(b.value(), 0.3333333333);
}

TEST(Dim, Loads)
{
    struct Case {
        const char* bytes;
        bool ok;
        double value;
    } cases[] = {
        {"8000"
         "0003322e35",
         true, 2.5}, // every marker from 0x7FFF up
        {"ffff"
         "00012d",
         false, 9.0},
        {"0040"
         "ffffffa0",
         true, -1.5}, // older form: -96 / 64
        {"0003"
         "00000001",
         true, 1.0 / 3.0},
        {"0000"
         "00000005",
         true, HUGE_VAL},
        {"0000"
         "fffffffb",
         true, -HUGE_VAL},
        {"0040"
         "ffff",
         false, 9.0},
        {"7f", false, 9.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        QByteArray bytes = QByteArray::fromHex(c.bytes);
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Read);
        // The 9.0 shows that a failed load leaves the value alone. A zero divisor does not fail:
        // it gives an infinity with the sign of the integer.
        Dim d(9.0);
        EXPECT_EQ(d.load(&fio), c.ok);
        EXPECT_EQ(d.value(), c.value);
        EXPECT_EQ(fio.errorText.isEmpty(), c.ok);
    }
    QByteArray zero = QByteArray::fromHex("0000"
                                          "00000000");
    QBuffer buffer(&zero);
    Fio fio(buffer, Fio::Read);
    Dim d;
    EXPECT_TRUE(d.load(&fio));
    // Zero over zero stands apart from the table because a NaN compares unequal even to itself.
    EXPECT_TRUE(std::isnan(d.value()));
}
