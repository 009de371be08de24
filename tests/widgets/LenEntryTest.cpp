/*
 * Feeds a length entry one key at a time and compares its text and value. len_init sets the
 * limits, len_process takes each key and changes the lenEntry_t state, and len_str, len_float and
 * len_isValid read that state. The entry accepts whole numbers, decimals, fractions and mixed
 * numbers, and a later separator can turn one form into another.
 */
#include "widgets/LenEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives an entry with whole numbers up to 999, numerators up to 99 and three decimals.
lenEntry_t fresh(bool negative = false)
{
    lenEntry_t e{};
    len_init(&e, 999, 99, 3, negative ? 1 : 0);
    return e;
}

void feed(lenEntry_t& e, const char* keys)
{
    // The cast keeps characters above 127 from reaching len_process as negative numbers.
    for (const char* k = keys; *k; ++k)
        len_process(&e, static_cast<unsigned char>(*k));
}

} // namespace

TEST(LenEntry, InitialState)
{
    lenEntry_t e{};
    e.flags = 0xA0 | LEN_FLAG_NEGATIVE | LEN_FLAG_EMPTY;
    const uint8_t flags = len_init(&e, 999, 99, 3, 1);
    EXPECT_EQ(flags, 0xA0 | LEN_FLAG_INIT | LEN_FLAG_ALLOW_NEGATIVE)
        << "upper bits kept, sign and empty cleared";
    EXPECT_STREQ(len_str(&e), "0");
    // The limit is ten to the power of the allowed decimals: 3 gives 1000 and 0 gives 1.
    EXPECT_EQ(e.decimalLimit, 1000);
    EXPECT_EQ(e.current, &e.whole);
    EXPECT_TRUE(len_isValid(&e));
    lenEntry_t noDecimals{};
    len_init(&noDecimals, 10, 10, 0, 0);
    EXPECT_EQ(noDecimals.decimalLimit, 1);
}

TEST(LenEntry, SlashesTypedOneAtATimeBuildAMixedNumber)
{
    // The second separator settles the meaning: the first number becomes the whole part and the 3
    // the numerator, so the value is 1 + 3 / 4 = 1.75. Which first separator was typed makes no
    // difference to the text.
    for (const char* keys : {"1/3/4", "1.3/4", "1 3/4", "1-3/4"}) {
        lenEntry_t e = fresh();
        feed(e, keys);
        EXPECT_STREQ(len_str(&e), "1 3/4") << keys;
        EXPECT_FLOAT_EQ(len_float(&e), 1.75f) << keys;
        EXPECT_TRUE(len_isValid(&e)) << keys;
    }
}

TEST(LenEntry, BackspaceWalksBackThroughAMixedNumber)
{
    lenEntry_t e = fresh();
    feed(e, "1 3/4");
    const char* steps[] = {"1 3/", "1 3", "1 ", "1", "0"};
    for (const char* expected : steps) {
        // 0 means the key was taken, 1 that it was refused. Removing the last digit leaves "0" and
        // not an empty text.
        EXPECT_EQ(len_process(&e, LEN_BACKSPACE), 0);
        EXPECT_STREQ(len_str(&e), expected);
    }
    // And forward again from the empty entry.
    feed(e, "3/8");
    EXPECT_STREQ(len_str(&e), "3/8");
    EXPECT_FLOAT_EQ(len_float(&e), 0.375f);
}

TEST(LenEntry, BackspaceUndoesConversions)
{
    lenEntry_t e = fresh();
    // The second slash rewrites "1/3" as "1 3/". Backspace must undo that rewrite along with the
    // slash, or the text would become "1 3".
    feed(e, "1/3/");
    ASSERT_STREQ(len_str(&e), "1 3/");
    len_process(&e, LEN_BACKSPACE);
    EXPECT_STREQ(len_str(&e), "1/3");
    EXPECT_FLOAT_EQ(len_float(&e), 1.0f / 3.0f);

    lenEntry_t d = fresh();
    // Here the slash turns the decimals into a numerator, and backspace has to bring back both the
    // point and the value 2.25.
    feed(d, "2.25/");
    ASSERT_STREQ(len_str(&d), "2 25/");
    len_process(&d, LEN_BACKSPACE);
    EXPECT_STREQ(len_str(&d), "2.25");
    EXPECT_FLOAT_EQ(len_float(&d), 2.25f);
    feed(d, "\b\b");
    EXPECT_STREQ(len_str(&d), "2.");
    len_process(&d, LEN_BACKSPACE);
    EXPECT_STREQ(len_str(&d), "2");
    EXPECT_EQ(d.mode, 0);
}

TEST(LenEntry, LimitsDropDigits)
{
    lenEntry_t e = fresh();
    // The fourth digit would make 1000, above 999, so it is dropped and "100" stays. In the same
    // way the numerator stays at 10, yet the slash after it is still taken.
    feed(e, "1000");
    EXPECT_STREQ(len_str(&e), "100");
    lenEntry_t f = fresh();
    feed(f, "1 100/");
    EXPECT_STREQ(len_str(&f), "1 10/") << "numerators stop at 99";
    lenEntry_t d = fresh();
    feed(d, "1.23456");
    EXPECT_STREQ(len_str(&d), "1.234");
    EXPECT_FLOAT_EQ(len_float(&d), 1.234f);
}

TEST(LenEntry, RejectedCharactersLeaveTheText)
{
    lenEntry_t e = fresh();
    feed(e, "12");
    EXPECT_EQ(len_process(&e, 'x'), 1);
    EXPECT_STREQ(len_str(&e), "12");
    feed(e, " 3");
    // A point is refused once the entry is past the whole number and into the fraction.
    EXPECT_EQ(len_process(&e, '.'), 1);
    EXPECT_STREQ(len_str(&e), "12 3");
}

TEST(LenEntry, MinusOnlyFirstAndOnlyWhenAllowed)
{
    lenEntry_t neg = fresh(true);
    feed(neg, "-1 1/2");
    EXPECT_STREQ(len_str(&neg), "-1 1/2");
    EXPECT_FLOAT_EQ(len_float(&neg), -1.5f);

    lenEntry_t pos = fresh(false);
    feed(pos, "-");
    EXPECT_STREQ(len_str(&pos), " ") << "without negatives a minus is a separator";

    // Removing the only character of "-" clears the sign as well.
    lenEntry_t back = fresh(true);
    feed(back, "-\b5");
    EXPECT_STREQ(len_str(&back), "5");
    EXPECT_FLOAT_EQ(len_float(&back), 5.0f);
}

TEST(LenEntry, TextNeverOverflows)
{
    lenEntry_t e = fresh();
    len_init(&e, 999, 99, 3, 0);
    feed(e, "1 1/1");
    // A long run of separators and digits that the machine keeps taking.
    for (int i = 0; i < 40; ++i)
        len_process(&e, i % 2 ? '/' : '1');
    // Only the length is checked, since keys in such a run may be taken or refused.
    EXPECT_LE(std::string(len_str(&e)).size(), size_t(LEN_TEXT_MAX));
}
