#include "core/Base32.h"

#include <QUuid>

#include <gtest/gtest.h>

TEST(Base32, ParsingGivesTheShortestText)
{
    struct Case {
        QString text;
        // Return code of fromString(). Upper and lower case parse alike, and leading 2s are zeros
        // that drop out, except that the value zero keeps a single 2.
        int result;
        QString shortest;
    } cases[] = {
        {QStringLiteral("22A7"), 0, QStringLiteral("A7")},
        {QStringLiteral("a7"), 0, QStringLiteral("A7")},
        {QStringLiteral("2"), 0, QStringLiteral("2")},
        {QStringLiteral("222"), 0, QStringLiteral("2")},
        {QStringLiteral("a"), 0, QStringLiteral("A")},
        {QStringLiteral("zz"), 0, QStringLiteral("ZZ")},
        {QStringLiteral("0"), Base32::InvalidText, QString()},
        {QStringLiteral("1"), Base32::InvalidText, QString()},
        {QStringLiteral("I"), Base32::InvalidText, QString()},
        {QStringLiteral("o"), Base32::InvalidText, QString()},
        {QStringLiteral(""), Base32::InvalidText, QString()},
        {QStringLiteral("A B"), Base32::InvalidText, QString()},
        {QString::fromUtf8("A\xc3\xa9"), Base32::InvalidText, QString()},
        {QString::fromUtf8("\xe2\x82\xac"), Base32::InvalidText, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Starts from a valid Z, so a failed parse must also empty the object and not leave the
        // old text behind.
        Base32 b(QStringLiteral("Z"));
        EXPECT_EQ(b.fromString(c.text), c.result);
        EXPECT_EQ(b.toString(), c.shortest);
        EXPECT_EQ(Base32(c.text).toString(), c.shortest);
    }
}

TEST(Base32, NumbersByHand)
{
    // Five bits go to each digit: 1024 is 1*32*32, hence 322. The largest 32-bit value leaves two
    // bits for the top digit, worth 3 and written 5, followed by six Z.
    struct Case {
        unsigned int value;
        const char* text;
    } cases[] = {
        {0, "2"}, {1, "3"}, {31, "Z"}, {32, "32"}, {33, "33"}, {1024, "322"}, {0xFFFFFFFFu, "5ZZZZZZ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Base32 b;
        EXPECT_EQ(b.fromUInt(c.value), 0);
        EXPECT_EQ(b.toString(), QLatin1String(c.text));
        unsigned int back = 7;
        EXPECT_EQ(b.toUInt(&back), 0);
        EXPECT_EQ(back, c.value);
    }
}

TEST(Base32, ToUIntKeepsTheLowBits)
{
    // 2^40 + 5: eight digits of which the top one is 3 (2^40 = 32^8).
    Base32 b(QStringLiteral("3222222227"));
    // The final 7 is worth 5, while the leading 3 stands for a bit far above bit 31 and is cut off
    // without an error.
    unsigned int low = 0;
    EXPECT_EQ(b.toUInt(&low), 0);
    EXPECT_EQ(low, 5u);
    Base32 bad(QStringLiteral("AB"));
    EXPECT_EQ(bad.toString(), QStringLiteral("AB"));
    Base32 empty;
    // low still holds 5 from above, so the 0 below shows that a failed conversion writes its
    // output too.
    EXPECT_EQ(empty.toUInt(&low), Base32::InvalidText);
    EXPECT_EQ(low, 0u);
}

TEST(Base32, UuidsByHand)
{
    const QUuid all(QStringLiteral("{ffffffff-ffff-ffff-ffff-ffffffffffff}"));
    Base32 b;
    EXPECT_EQ(b.fromUuid(all), 0);
    // 128 bits are 25 digits of five bits with three bits left over: the top digit is worth 7,
    // written 9.
    EXPECT_EQ(b.toString(), QStringLiteral("9") + QString(25, QLatin1Char('Z')));

    const QUuid one(QStringLiteral("{00000000-0000-0000-0000-000000000021}"));
    EXPECT_EQ(b.fromUuid(one), 0);
    // Hexadecimal 21 is 33, that is 1*32 + 1, so both digits are 3.
    EXPECT_EQ(b.toString(), QStringLiteral("33"));

    // Fields come from the value's bits: data1 the top 32, data4 the low 64.
    const QUuid mixed(QStringLiteral("{01234567-89ab-cdef-0011-223344556677}"));
    EXPECT_EQ(b.fromUuid(mixed), 0);
    QUuid back;
    EXPECT_EQ(b.toUuid(&back), 0);
    EXPECT_EQ(back, mixed);
    EXPECT_EQ(back.data1, 0x01234567u);
    EXPECT_EQ(back.data2, 0x89ab);
    EXPECT_EQ(back.data3, 0xcdef);
    EXPECT_EQ(back.data4[7], 0x77);
}

TEST(Base32, CreatedIdsRoundTrip)
{
    for (int i = 0; i < 50; ++i) {
        const Base32 id = Base32::createUuid();
        // 128 / 5 rounded up is 26 digits; leading zeros are dropped, so an id can be shorter.
        EXPECT_LE(id.toString().size(), 26);
        QUuid uuid;
        EXPECT_EQ(id.toUuid(&uuid), 0);
        EXPECT_FALSE(uuid.isNull());
        Base32 again;
        EXPECT_EQ(again.fromUuid(uuid), 0);
        EXPECT_EQ(again.toString(), id.toString());
    }
}

TEST(Base32, ToUuidOfBadTexts)
{
    // An empty text gives the nil UUID and reports the failure.
    QUuid uuid = QUuid::createUuid();
    EXPECT_EQ(Base32().toUuid(&uuid), Base32::InvalidText);
    EXPECT_TRUE(uuid.isNull());
    // Values above 128 bits keep their low 128 bits.
    Base32 big(QStringLiteral("Z") + QString(26, QLatin1Char('2')) + QStringLiteral("3"));
    EXPECT_EQ(big.toUuid(&uuid), 0);
    EXPECT_EQ(uuid, QUuid(QStringLiteral("{00000000-0000-0000-0000-000000000001}")));
}

TEST(Base32, EqualityComparesValues)
{
    EXPECT_TRUE(Base32(QStringLiteral("A7")) == Base32(QStringLiteral("22a7")));
    EXPECT_FALSE(Base32(QStringLiteral("A7")) == Base32(QStringLiteral("A8")));
    // Objects without a valid number are unequal even to one another, so == cannot be used to test
    // for emptiness.
    EXPECT_FALSE(Base32() == Base32());
    EXPECT_FALSE(Base32(QStringLiteral("0")) == Base32(QStringLiteral("0")));
    EXPECT_TRUE(Base32(QStringLiteral("2")) != Base32());
}

TEST(Base32, DigitValues)
{
    EXPECT_EQ(Base32::convertChar2Val('2'), 0);
    EXPECT_EQ(Base32::convertChar2Val('9'), 7);
    EXPECT_EQ(Base32::convertChar2Val('A'), 8);
    EXPECT_EQ(Base32::convertChar2Val('h'), 15);
    EXPECT_EQ(Base32::convertChar2Val('J'), 16);
    EXPECT_EQ(Base32::convertChar2Val('Z'), 31);
    EXPECT_EQ(Base32::convertChar2Val('0'), -1);
    EXPECT_EQ(Base32::convertChar2Val('i'), -1);
    // Where char is signed this byte is negative, and it must still give -1 like the other
    // non-digits.
    EXPECT_EQ(Base32::convertChar2Val('\xe9'), -1);
}

TEST(Base32, MpConversions)
{
    mp_int v;
    ASSERT_EQ(mp_init(&v), MP_OKAY);
    Base32 b(QStringLiteral("ZZ"));
    EXPECT_EQ(b.toMp(&v), 0);
    EXPECT_EQ(mp_get_mag_u32(&v), 1023u);
    EXPECT_EQ(mp_neg(&v, &v), MP_OKAY);
    // Negative numbers have no text, so the failed call also clears the ZZ that b held.
    EXPECT_NE(b.fromMp(&v), 0);
    EXPECT_TRUE(b.isEmpty());
    // A failed parse leaves the value of the digits before the bad one.
    Base32 partial;
    EXPECT_EQ(partial.toMp(&v), Base32::InvalidText);
    EXPECT_EQ(mp_get_mag_u32(&v), 0u);
    mp_clear(&v);
}
