// The collection text encoding: lengths and markers, hand-worked texts,
// refused texts and round trips.
#include "library/Database.h"

#include <gtest/gtest.h>

#include <QSet>

#include <random>

namespace {

// Taking ints lets callers write values such as 0 and 0xFF directly; as plain char braces, 0xFF
// could be a narrowing error.
QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

TEST(DatabaseEncoding, LengthsAndMarkers)
{
    struct Case {
        int bytes;
        int chars;
        QChar marker;
    };
    // The marker is the byte count modulo 3, and each started group of three bytes takes four
    // characters. For 7 bytes that is three groups, so 1 + 12 = 13 characters, with marker 7 mod 3
    // = 1.
    const Case cases[] = {{1, 5, '1'}, {2, 5, '2'}, {3, 5, '0'}, {4, 9, '1'}, {7, 13, '1'}, {8, 13, '2'}};
    EXPECT_EQ(Database::binaryEncode(QByteArray()), QString());
    EXPECT_TRUE(Database::binaryDecode(QString()).isEmpty());
    for (const Case& c : cases) {
        QByteArray in;
        for (int i = 0; i < c.bytes; ++i)
            in.append(char(0xA5 ^ (i * 37)));
        const QString text = Database::binaryEncode(in);
        EXPECT_EQ(text.size(), c.chars) << c.bytes;
        EXPECT_EQ(text[0], c.marker) << c.bytes;
        EXPECT_EQ(Database::binaryDecode(text), in) << c.bytes;
    }
}

// Worked out by hand from the alphabet "0-9 A-Z a-z . _": 'M' 'a' 'n' is
// 010011 010110 000101 101110 = 19 22 5 46 = J M 5 k.
TEST(DatabaseEncoding, HandWorkedTexts)
{
    struct Case {
        QByteArray bytes;
        const char* text;
    };
    // Short groups are filled with zero bits and then with '0' characters. 0xFF splits into 111111
    // and 110000, that is 63 and 48, giving "_m" and then "00" after the marker '1'.
    const Case cases[] = {
        {QByteArray("Man"), "0JM5k"},
        {bytesOf({0}), "10000"},
        {bytesOf({0xFF, 0xFF, 0xFF}), "0____"},
        {bytesOf({0xFF}), "1_m00"},
        {bytesOf({0xFF, 0xFF}), "2__y0"},
        {QByteArray("Mane"), "1JM5kPG00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Database::binaryEncode(c.bytes), QString::fromLatin1(c.text)) << c.text;
        EXPECT_EQ(Database::binaryDecode(QString::fromLatin1(c.text)), c.bytes) << c.text;
    }
}

TEST(DatabaseEncoding, AlphabetIsPrintableWithoutBlanksOrQuotes)
{
    // 48 bytes holding the sextets 0..63 in order.
    QByteArray in;
    for (int v = 0; v < 64; v += 4) {
        // Four consecutive sextets are packed into 24 bits, highest first. For v = 0 this is
        // 0x001083, appended as the bytes 00 10 83.
        const unsigned bits = (v << 18) | ((v + 1) << 12) | ((v + 2) << 6) | (v + 3);
        in.append(char(bits >> 16)).append(char(bits >> 8)).append(char(bits));
    }
    // Dropping the marker leaves exactly 64 characters, since 48 is a multiple of 3 and needs no
    // filling.
    const QString text = Database::binaryEncode(in).mid(1);
    ASSERT_EQ(text.size(), 64);
    QSet<QChar> seen;
    for (QChar c : text) {
        EXPECT_TRUE(c.unicode() > 32 && c.unicode() < 127) << int(c.unicode());
        EXPECT_FALSE(c == '\'' || c == '"' || c == '`') << int(c.unicode());
        seen.insert(c);
    }
    // The set drops duplicates, so a size of 64 means that no two sextets share a character.
    EXPECT_EQ(seen.size(), 64);
}

TEST(DatabaseEncoding, RefusedTexts)
{
    // Three rules are covered: a marker with no group after it, a length that is not 1 mod 4, and
    // a first character other than 0, 1 or 2.
    const char* refused[] = {"0", "1", "2", "0JM5", "0JM5k0", "0JM5k01", "3JM5k", "_JM5k", " JM5k", "0JM5k0000X"};
    for (const char* text : refused)
        EXPECT_TRUE(Database::binaryDecode(QString::fromLatin1(text)).isEmpty()) << text;
}

TEST(DatabaseEncoding, DecodingStopsAtNul)
{
    QString text = QStringLiteral("0JM5k");
    // The whole string has 10 characters, a length that would be refused. Decoding succeeds only
    // because the length is taken up to the NUL, which leaves 5.
    text.append(QChar(0)).append(QStringLiteral("0JM5"));
    EXPECT_EQ(Database::binaryDecode(text), QByteArray("Man"));
    // Cut at the NUL, the length is no longer 1 mod 4.
    QString cut = QStringLiteral("0JM");
    cut.append(QChar(0)).append(QStringLiteral("5k"));
    EXPECT_TRUE(Database::binaryDecode(cut).isEmpty());
}

TEST(DatabaseEncoding, ForeignCharactersNeverOverrun)
{
    // Characters outside the alphabet are taken as they come: the byte
    // count still follows the marker and length.
    EXPECT_EQ(Database::binaryDecode(QStringLiteral("1\u00e9\u4e2d!?")).size(), 1);
    EXPECT_EQ(Database::binaryDecode(QStringLiteral("0    ")).size(), 3);
}

TEST(DatabaseEncoding, RandomRoundTrips)
{
    // A fixed seed makes the same bytes on every run, so a failing size can be repeated.
    std::mt19937 random(101);
    // The sizes include all three remainders modulo 3, for example 3, 1 and 2, so each marker is
    // used.
    const int sizes[] = {1, 2, 3, 5, 64, 1000, 4097, 65535, 99999, 100000};
    for (int size : sizes) {
        QByteArray in(size, Qt::Uninitialized);
        for (char& b : in)
            b = char(random());
        const QString text = Database::binaryEncode(in);
        // Adding 2 before dividing rounds up to whole groups. For 4097 bytes that is 1366 groups
        // and 5465 characters.
        ASSERT_EQ(text.size(), 1 + 4 * ((size + 2) / 3));
        ASSERT_EQ(Database::binaryDecode(text), in) << size;
    }
}
