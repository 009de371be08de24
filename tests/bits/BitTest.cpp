/*
 * Each test builds bits on the stack or the heap and checks one rule of Bit, with no dialog or
 * library file involved. Bits still share static state: constructing one puts it on the live list,
 * where match() can find it, and the board path hook serves the whole class. For that reason the
 * names given to match() must not occur among other living bits, and a test that sets the hook has
 * to take it down again.
 */
#include "bits/Bit.h"
#include "bits/BitManager.h"

#include "TestBoard.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(Bit, ConstructorsSetTheFlags)
{
    Bit plain;
    EXPECT_EQ(plain.description.name, "Unnamed");
    EXPECT_EQ(plain.storedType(), Bit::Custom);
    EXPECT_TRUE(plain.editable);
    EXPECT_FALSE(plain.hidden);
    EXPECT_FALSE(plain.used);
    EXPECT_FALSE(plain.projectBit);
    EXPECT_EQ(plain.magic, Bit::LiveMagic);

    // The name loses its outer blanks and each inner run shrinks to one blank. Unlike the default
    // constructor, this one yields a bit that is not editable.
    Bit named("  1/8\"   Cutting ", Bit::Straight, 0.125f, 70000, 0.1f);
    EXPECT_EQ(named.description.name, "1/8\" Cutting");
    EXPECT_FALSE(named.editable);
    EXPECT_FALSE(named.hidden);
    EXPECT_FALSE(named.used);
    EXPECT_FALSE(named.projectBit);
    // 70000 does not fit, so 70000 - 65536 = 4464 is what remains.
    EXPECT_EQ(named.description.angle, qint16(70000)); // kept in 16 bits
    EXPECT_FLOAT_EQ(named.filletDepth(), 0.1f);
    EXPECT_EQ(named.defaultInset(), 0.0f);
}

TEST(Bit, TypeResolvesFromTheStockTable)
{
    // Only the low ten bits of an id choose the stock entry: 1024 | 15 is 1039, and 1039 & 0x3FF
    // gives 15 again. Ids 0 and 25 find no entry and stay Custom.
    struct Case {
        qint32 id;
        Bit::BitType expected;
    };
    const Case cases[] = {
        {13, Bit::ClassicalOgeeType},
        {24, Bit::KeyholeType},
        {25, Bit::Custom},
        {0, Bit::Custom},
        {1, Bit::BallnoseType},
        {9, Bit::VGroove},
        {17, Bit::RoundoverType},
        {0x40000000 | 5, Bit::BallnoseType}, // a user bit made from stock base 5
        {1024 | 15, Bit::RomanOgeeType},
    };
    for (const Case& c : cases) {
        Bit bit;
        bit.description.id = c.id;
        EXPECT_EQ(bit.type(), c.expected) << "id " << c.id;
        // Must follow the type() call, which writes its result back into the stored type.
        EXPECT_EQ(bit.storedType(), c.expected) << "the resolved type is kept";
    }
    // A type given at construction wins over the table, where id 1 would give BallnoseType.
    Bit fixed("Fixed", Bit::VGroove, 0.5f, 90, 0);
    fixed.description.id = 1;
    EXPECT_EQ(fixed.type(), Bit::VGroove);
}

TEST(Bit, GenIdKeepsTheStockBaseAndTheRange)
{
    Bit bit;
    bit.description.id = 5;
    bit.projectBit = true;
    // True asks for an id in the user range, from 0x40000000 up; false, below, for one in the
    // project range from 1024 to 0x3FFFFFFF. The flag is raised before both calls so that its
    // clearing shows.
    bit.genId(true);
    EXPECT_GE(bit.description.id, 0x40000000);
    EXPECT_EQ(bit.description.id & 0x3FF, 5);
    EXPECT_FALSE(bit.projectBit);

    bit.projectBit = true;
    bit.genId(false);
    EXPECT_GE(bit.description.id, 1024);
    EXPECT_LE(bit.description.id, 0x3FFFFFFF);
    EXPECT_EQ(bit.description.id & 0x3FF, 5);
    EXPECT_FALSE(bit.projectBit);
}

TEST(Bit, NeckOfAKeyholeBit)
{
    Bit straight("Straight", Bit::Straight, 0.25f, 0, 0);
    EXPECT_EQ(straight.neck(), nullptr);
    Bit vee("V", Bit::VGroove, 0.5f, 90, 0);
    EXPECT_EQ(vee.neck(), nullptr);

    Bit keyhole("Keyhole", Bit::KeyholeType, 0.5f, 0, 0);
    // The neck is built on the first request and kept: half the width of its keyhole (0.5 gives
    // 0.25), hidden, and named by appending "Neck". Other types get null.
    Bit* neck = keyhole.neck();
    ASSERT_NE(neck, nullptr);
    EXPECT_TRUE(neck->hidden);
    EXPECT_EQ(neck->storedType(), Bit::Neck);
    EXPECT_FLOAT_EQ(neck->width(), 0.25f);
    EXPECT_EQ(neck->description.name, "KeyholeNeck");
    EXPECT_EQ(keyhole.neck(), neck);
}

TEST(Bit, BoardsAreKeptOnceEach)
{
    Board a, b;
    Bit bit;
    // Asking with null means "in any board at all", so it turns true with the first board and
    // false again once the last is cleared.
    EXPECT_FALSE(bit.inBoard(nullptr));
    bit.setBoard(&a);
    bit.setBoard(&a);
    bit.setBoard(nullptr);
    EXPECT_EQ(bit.boardList().size(), 1);
    EXPECT_TRUE(bit.inBoard(nullptr));
    EXPECT_TRUE(bit.inBoard(&a));
    EXPECT_FALSE(bit.inBoard(&b));
    bit.clrBoard(&a);
    EXPECT_FALSE(bit.inBoard(nullptr));
}

TEST(Bit, BoardNamesAreTheProjectBaseNames)
{
    // The hook is static and would outlast this test, hence the reset at the end.
    Bit::setBoardPathSource([](const Board* board) { return board->projectPath; });
    Board sign("/home/u/My Projects/Sign.tvn");
    Board box("/elsewhere/Box.tbn");
    Bit bit;
    EXPECT_EQ(bit.boardNames(), QString());
    bit.setBoard(&sign);
    bit.setBoard(&box);
    EXPECT_EQ(bit.boardNames(), "Sign\nBox");
    Bit::setBoardPathSource(nullptr);
}

TEST(Bit, CopyLeavesCachesBehindAndJoinsTheLiveList)
{
    Bit keyhole("Keyhole", Bit::KeyholeType, 0.5f, 0, 0);
    keyhole.description.id = 24;
    // The neck, the footprint and the schedule are filled first; otherwise their absence in the
    // copy would prove nothing.
    keyhole.neck();
    ASSERT_NE(keyhole.getData(100, nullptr, 1), nullptr);
    const float custom[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    keyhole.setData(10, 1, custom);
    keyhole.getData(100, nullptr, 1);
    keyhole.init(BIT_CARVE_VECTOR, 0, QUALITY_DRAFT);

    Bit* copy = new Bit(keyhole);
    EXPECT_TRUE(Bit::bits().contains(copy));
    EXPECT_FALSE(copy->hasFootprint());
    EXPECT_EQ(copy->workingSchedule(), nullptr);
    EXPECT_TRUE(copy->hasCustomData());
    EXPECT_EQ(copy->description.name, "Keyhole");
    Bit* neck = copy->neck();
    EXPECT_NE(neck, keyhole.neck()) << "the copy builds its own neck";

    Bit other;
    other = keyhole;
    EXPECT_FALSE(other.hasFootprint());
    EXPECT_TRUE(other.hasCustomData());

    Bit* raw = copy;
    delete copy;
    EXPECT_FALSE(Bit::bits().contains(raw));
}

TEST(Bit, DestructionClearsTheMagic)
{
    // The bit lives in a local buffer, so its bytes can still be read after the explicit
    // destructor call. The offset is taken while the object is alive.
    alignas(Bit) unsigned char storage[sizeof(Bit)];
    Bit* bit = new (storage) Bit();
    const auto offset = reinterpret_cast<unsigned char*>(&bit->magic) - storage;
    bit->~Bit();
    quint32 magic = 1;
    std::memcpy(&magic, storage + offset, sizeof(magic));
    EXPECT_EQ(magic, 0u);
}

TEST(Bit, MatchFindsAnEqualBit)
{
    Bit a("Match Me", Bit::Straight, 0.25f, 0, 0);
    Bit b("Match Me", Bit::Straight, 0.5f, 0, 0);
    // The widths differ, 0.25 against 0.5, and the bits still match. A bit without a partner
    // returns itself, not null.
    EXPECT_EQ(a.match(), &b);
    Bit lonely("Nobody Else", Bit::Straight, 0.25f, 0, 0);
    EXPECT_EQ(lonely.match(), &lonely);

    const float values[9] = {0, 1, 0, 1, 2, 1, 0, 1, 0};
    const float different[9] = {0, 1, 0, 1, 3, 1, 0, 1, 0};
    Bit c, d, e;
    c.setData(50, 1, values);
    d.setData(50, 1, different);
    // All three share the default name, so here the custom samples decide: d differs in its fifth
    // value and e has none yet.
    EXPECT_EQ(c.match(), &c);
    e.setData(50, 1, values);
    EXPECT_EQ(c.match(), &e);
}

TEST(Bit, ArchetypesFollowTheFirstVelocities)
{
    Bit bit;
    EXPECT_FALSE(bit.isArchetype(Bit::Carve));
    EXPECT_FALSE(bit.isArchetype(Bit::Vector));
    // One nonzero first velocity is enough, but for carving it is read from the optimal quality
    // table.
    bit.description.carve[QUALITY_OPTIMAL].vel.vel0 = 1;
    EXPECT_TRUE(bit.isArchetype(Bit::Carve));
    bit.description.vectorVel.vel0 = 1;
    EXPECT_TRUE(bit.isArchetype(Bit::Vector));
    EXPECT_FALSE(bit.isArchetype(Bit::Archetype(7)));
}

TEST(Bit, ThumbUsesTheIconTable)
{
    EXPECT_EQ(Bit::iconResource(21), ":/90 vbit");
    EXPECT_EQ(Bit::iconResource(0), ":/Delete");
    // The table has gaps: an icon number without a picture gives an empty name, and a thumb for
    // such a bit is null.
    EXPECT_EQ(Bit::iconResource(23), QString());
    Bit bit;
    bit.description.icon = 40;
    EXPECT_TRUE(bit.thumb(32, 1, 1).isNull());
}
