// The edge profile's part of the surface record: bytes worked out by hand, a
// round trip with single-precision reals, the older version without inset,
// short records that change nothing, and the kind the registry reads.
#include "ShapeFixture.h"

#include "patterns/RecordBytes.h"

#include "core/Fio.h"
#include "patterns/SurfaceKinds.h"
#include "shapes/EdgeProfileSurface.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace edgerecord {

// The same white pixel goes into the surfaces under test and into head(), so the thumbnail bytes
// agree on both sides of a byte comparison.
QImage tiny()
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// Each call opens a new Fio, so the surface is written in full and not as a repeat of an earlier
// one. A failed save is reported with EXPECT, because ASSERT cannot be used in a function that
// returns a value.
QByteArray record(const Surface& s)
{
    QByteArray out;
    QBuffer buffer(&out);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(s.save(&fio, &fio)) << qPrintable(fio.errorText);
    fio.close();
    return out;
}

// Magic, tag, flags 5 (interval, no stored pattern), type 10 and the base fields.
RecordBytes head(int version = 7)
{
    // The version is the second 16-bit word. The length of these bytes also tells the short-record
    // test where the profile's own fields begin.
    RecordBytes r;
    r.u16(0x8823).u16(version).u32(0).u32(5).u8(10).u16(0).image(tiny()).str("1");
    return r;
}

// Takes the bytes by value because QBuffer needs an array it may write to. The error text is
// copied out before the local Fio goes away.
TykPtrToConst<Surface> readBack(QByteArray bytes, QString* error = nullptr)
{
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    TykPtrToConst<Surface> s = Surface::load(&fio, true);
    if (error)
        *error = fio.errorText;
    return s;
}

class EdgeProfileRecord : public ::testing::Test {
protected:
    // Type 10 loads as an edge profile only after this has run, so it comes before each test.
    void SetUp() override { ShapeSurfaces::install(); }
};

TEST_F(EdgeProfileRecord, DefaultSurfaceBytesByHand)
{
    EdgeProfileSurface s;
    s.thumbnail = tiny();
    EXPECT_EQ(s.itemName, QStringLiteral("Edge Profile"));
    EXPECT_TRUE(s.regionChanged);
    RecordBytes expected = head();
    // In order: profile 1, depth 0.25, width 0.375, clear 0, side 0, pattern depth 1, inset 0.
    // Reals are stored as text, the rest as 32-bit numbers.
    expected.u32(1).str("0.25").str("0.375").str("0").u32(0).u32(1).str("0");
    EXPECT_EQ(record(s).toHex(' '), expected.bytes.toHex(' '));
}

TEST_F(EdgeProfileRecord, RoundTripInSinglePrecision)
{
    EdgeProfileSurface s;
    s.thumbnail = tiny();
    s.profile = 3;
    s.depth = 0.5;
    s.width = 0.75;
    s.clear = 0.125;
    // The one real here with no exact binary form. 0.5, 0.75 and 0.125 come back unchanged, while
    // 0.1 is narrowed and written as 0.1000000015.
    s.inset = 0.1;
    s.side = 1;
    s._patternDepth = 64;
    RecordBytes expected = head();
    expected.u32(3).str("0.5").str("0.75").str("0.125").u32(1).u32(64).str("0.1000000015");
    const QByteArray bytes = record(s);
    EXPECT_EQ(bytes.toHex(' '), expected.bytes.toHex(' '));

    QString error;
    const TykPtrToConst<Surface> read = readBack(bytes, &error);
    ASSERT_TRUE(read) << qPrintable(error);
    const auto* got = dynamic_cast<const EdgeProfileSurface*>(read.get());
    ASSERT_TRUE(got) << "type 10 loads as an edge profile once installed";
    EXPECT_EQ(got->inset, double(0.1f));
    EXPECT_EQ(got->profile, 3);
    EXPECT_EQ(got->depth, 0.5);
    EXPECT_EQ(got->width, 0.75);
    EXPECT_EQ(got->clear, 0.125);
    EXPECT_EQ(got->side, 1);
    EXPECT_EQ(got->_patternDepth, 64);
    EXPECT_TRUE(got->regionChanged) << "a read surface is filled at the next render";
    // Differs from the source in the inset alone, so equality with it shows that no other compared
    // field moved.
    EdgeProfileSurface narrowed(s);
    narrowed.inset = double(0.1f);
    EXPECT_TRUE(*got == narrowed);
    EXPECT_FALSE(*got == s) << "0.1 is not its single-precision neighbour";
}

TEST_F(EdgeProfileRecord, ARepeatedSurfaceIsItsTagAlone)
{
    EdgeProfileSurface s;
    s.thumbnail = tiny();
    s.profile = 2;
    QByteArray out;
    QBuffer buffer(&out);
    {
        // Both saves must share this Fio for the second to be a repeat. Its head is two 16-bit
        // words and a 32-bit tag, 8 bytes, which is under the limit of 12 below.
        Fio fio(buffer, Fio::Write);
        ASSERT_TRUE(s.save(&fio, &fio));
        ASSERT_TRUE(s.save(&fio, &fio));
        fio.close();
    }
    const QByteArray once = record(s);
    ASSERT_GT(out.size(), once.size());
    EXPECT_LT(out.size() - once.size(), 12) << "head and tag only";
    QBuffer in(&out);
    Fio fio(in, Fio::Read);
    const TykPtrToConst<Surface> a = Surface::load(&fio, true);
    const TykPtrToConst<Surface> b = Surface::load(&fio, true);
    ASSERT_TRUE(a && b) << qPrintable(fio.errorText);
    // The repeat resolves to the object already read, not to an equal copy.
    EXPECT_EQ(a.get(), b.get());
}

TEST_F(EdgeProfileRecord, VersionSixReadsNoInset)
{
    RecordBytes v6 = head(6);
    // Six fields, ending with the pattern depth of 32. The inset then keeps its default of 0.
    v6.u32(4).str("0.25").str("0.375").str("0.25").u32(0).u32(32);
    const TykPtrToConst<Surface> read = readBack(v6.bytes);
    const auto* got = dynamic_cast<const EdgeProfileSurface*>(read.get());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->profile, 4);
    EXPECT_EQ(got->clear, 0.25);
    EXPECT_EQ(got->inset, 0);
}

TEST_F(EdgeProfileRecord, AShortPartFailsAndChangesNothing)
{
    EdgeProfileSurface source;
    source.thumbnail = tiny();
    source.profile = 5;
    source.depth = 0.5;
    source.inset = 0.2;
    const QByteArray bytes = record(source);
    // The six fields after this offset take 4 + 5 + 7 + 3 + 4 + 4 = 27 bytes, a string being two
    // length bytes and its characters. The loop therefore cuts at 1, 3, and so on up to 25 bytes
    // into the part.
    const int part = int(head().bytes.size());
    // Field 7, the inset "0.2000000030", is the last 14 bytes.
    const int end6 = int(bytes.size()) - 14;
    // Cut inside each of fields 1 to 6.
    for (int cut = part + 1; cut < end6; cut += 2) {
        QByteArray shortened = bytes.left(cut);
        QBuffer buffer(&shortened);
        Fio fio(buffer, Fio::Read);
        EdgeProfileSurface target;
        // These values differ from both the source and the defaults, so a field stored before the
        // failure would show.
        target.profile = 7;
        target.depth = 1.5;
        target.width = 0.5;
        target.clear = 0.3;
        target.side = 1;
        target._patternDepth = 9;
        const EdgeProfileSurface before(target);
        EXPECT_FALSE(target.load(&fio, true, true, -1, 0)) << cut;
        EXPECT_FALSE(fio.errorText.isEmpty()) << cut;
        EXPECT_TRUE(target == before) << cut;
        // Checked separately, since the comparison above ignores this field.
        EXPECT_EQ(target._patternDepth, 9) << cut;
        EXPECT_FALSE(readBack(shortened)) << cut;
    }
    // A short inset: the first six fields are read, the inset is kept.
    QByteArray shortened = bytes.left(end6 + 5);
    // The cut leaves the two length bytes of the inset and three of its twelve characters.
    QBuffer buffer(&shortened);
    Fio fio(buffer, Fio::Read);
    EdgeProfileSurface target;
    // Neither the default 0 nor the stored 0.2, so finding 0.3 afterwards proves the field was not
    // touched.
    target.inset = 0.3;
    EXPECT_FALSE(target.load(&fio, true, true, -1, 0));
    EXPECT_EQ(target.profile, 5);
    EXPECT_EQ(target.depth, 0.5);
    EXPECT_EQ(target.inset, 0.3);
}

TEST_F(EdgeProfileRecord, TheRegistryKnowsTypeTen)
{
    EXPECT_TRUE(SurfaceKinds::isAvailable(Surface::TypeEdgeProfile));
    // The caller owns what create() returns.
    std::unique_ptr<Surface> made(SurfaceKinds::create(Surface::TypeEdgeProfile));
    ASSERT_TRUE(dynamic_cast<EdgeProfileSurface*>(made.get()));
    EXPECT_EQ(QString::fromLatin1(made->itemType()), QStringLiteral("EdgeProfile"));
}

TEST_F(EdgeProfileRecord, CopiesCloneAndCompare)
{
    auto board = shapetest::makeBoard(128, 1024, 1024);
    Carving* c = shapetest::rectangle(board.get(), 100, 100, 200, 200);
    EdgeProfileSurface s;
    s.profile = 0;
    s.inset = 0.05;
    s.placedX = 3;
    s.regionOffsetY = 4;
    // Cleared so that the clone's raised flag can't be a plain copy. The two still compare equal
    // below, so the flag takes no part in equality.
    s.regionChanged = false;
    std::unique_ptr<Surface> copy(s.clone(c->surfaceCarving()));
    auto* e = dynamic_cast<EdgeProfileSurface*>(copy.get());
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->regionChanged);
    EXPECT_EQ(e->regionCarving(), c->surfaceCarving());
    EXPECT_EQ(e->placedX, 3);
    EXPECT_EQ(e->regionOffsetY, 4);
    EXPECT_TRUE(*e == s);
    e->_patternDepth = 99;
    EXPECT_TRUE(*e == s) << "the depth of the last fill is not compared";
    e->side = 1;
    EXPECT_TRUE(*e != s);
    // Put back first, so that clear is the only field left that can make the comparison fail.
    e->side = 0;
    e->clear = std::nan("");
    EXPECT_FALSE(*e == *e) << "NaN is never equal";
    EXPECT_FALSE(s == Surface());
}

} // namespace edgerecord
