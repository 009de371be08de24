#include "core/Md5.h"

#include <QByteArray>

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

namespace {

QString digest(const QByteArray& bytes)
{
    Md5 md5;
    md5.reset();
    md5.addBlock(reinterpret_cast<const unsigned char*>(bytes.constData()), unsigned(bytes.size()));
    return md5.finish();
}

} // namespace

TEST(Md5, WorkedExamples)
{
    // The empty input has a zero bit count, so it matches RFC 1321; everything
    // else differs because the count sits one byte earlier.
    EXPECT_EQ(digest(""), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(digest("a"), QStringLiteral("6dcc3f5bc2243e1f07bd4b7e1808223e"));
    EXPECT_EQ(digest("pine"), QStringLiteral("91cff227234ac7cf17b822ce68ac630d"));
}

TEST(Md5, ByteAtATimeMatchesBlocks)
{
    for (int n : {1, 54, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 1000}) {
        SCOPED_TRACE(n);
        QByteArray bytes(n, Qt::Uninitialized);
        for (int i = 0; i < n; ++i)
            bytes[i] = char(i * 37 + 11);
        Md5 md5;
        md5.reset();
        for (char c : bytes)
            md5.addByte(static_cast<unsigned char>(c));
        const QString byByte = md5.finish();
        EXPECT_EQ(byByte, digest(bytes));
        // Uneven splits feed the buffer and the direct block path alike.
        Md5 split;
        split.reset();
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        const unsigned a = unsigned(n) / 3;
        split.addBlock(data, a);
        split.addBlock(data + a, unsigned(n) - a);
        EXPECT_EQ(split.finish(), byByte);
    }
}

// Lengths around the one-block and two-block finishing paths, worked out by
// hand from the finishing steps (count in bytes 55 to 62; at 63 the 0x80
// marker stays in the last byte of the second block).
TEST(Md5, FinishingPaths)
{
    struct Case {
        int n;
        const char* digest;
    } cases[] = {
        {55, "37ad466bc628da7f41b64b5703089891"},  {56, "e30a1f53cb79d584fc039b8106477876"},
        {63, "352eb6755d9a74a48e6ea567470d8252"},  {64, "40f0ea5c5f841cf8be2702dee16fd7e4"},
        {119, "336b517d6b26d5b80b0615ab94954690"}, {120, "f601358ef4e9e426f12ea172611ba8e4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        QByteArray bytes(c.n, Qt::Uninitialized);
        for (int i = 0; i < c.n; ++i)
            bytes[i] = char(i * 37 + 11);
        EXPECT_EQ(digest(bytes), QLatin1String(c.digest));
    }
}

TEST(Md5, ResetStartsOver)
{
    Md5 md5;
    md5.addByte('x');
    md5.reset();
    md5.addByte('a');
    EXPECT_EQ(md5.finish(), QStringLiteral("6dcc3f5bc2243e1f07bd4b7e1808223e"));
}

namespace {

// Bytes with no period near the 64-byte block, so that a piece boundary or
// a block boundary in the wrong place changes the digest.
QByteArray scrambled(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        bytes[i] = char((unsigned(i) * 2654435761u) >> 13);
    return bytes;
}

struct PinnedCase {
    int n;
    const char* digest;
};

// Digests of scrambled(n) taken from the compression before it was tuned and
// checked against a separate model of the finishing steps; every stored
// trailer relies on them staying the same.
const PinnedCase pinnedCases[] = {
    {0, "d41d8cd98f00b204e9800998ecf8427e"},     {1, "5f8215cad1ca24fe37cbf9c73a39a8f0"},
    {55, "00a62845788e1db63f9bc8a844322666"},    {56, "3191ce6e7a3c4454b4f05c8aa5fa56de"},
    {63, "824cc7590bcd82dd39d455f9035ffb6b"},    {64, "d8c4023af94a4dbb581ae9ae833fc51a"},
    {65, "a7b818fe153bb7a088f78e111e81882f"},    {1000, "997074bdd139b6afb5173481deb56a85"},
    {12293, "60176fcf562f6a0e53a3ae93057516fc"}, {3145745, "2a83b39b2f9357c1cfd4c55cd486b558"},
};

} // namespace

TEST(Md5, PinnedDigestsInOneBlock)
{
    for (const PinnedCase& c : pinnedCases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(digest(scrambled(c.n)), QLatin1String(c.digest));
    }
}

// The same bytes fed in pieces of odd sizes, so that every path of addBlock
// (filling the buffer, finishing it, whole blocks from the caller, a tail
// kept for later) runs at many offsets within a block.
TEST(Md5, PinnedDigestsInOddPieces)
{
    const unsigned pieces[] = {1, 7, 63, 64, 65, 13, 4093, 129, 2, 200000};
    for (const PinnedCase& c : pinnedCases) {
        SCOPED_TRACE(c.n);
        const QByteArray bytes = scrambled(c.n);
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
        Md5 md5;
        unsigned done = 0;
        for (size_t k = 0; done < unsigned(c.n); ++k) {
            const unsigned step = std::min(pieces[k % std::size(pieces)], unsigned(c.n) - done);
            md5.addBlock(data + done, step);
            done += step;
        }
        EXPECT_EQ(md5.finish(), QLatin1String(c.digest));
    }
}
