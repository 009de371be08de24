// The profile surfaces' parts of the surface record: bytes worked out by hand,
// round trips with blob, carvings and cached pattern, older two-rail
// versions, the refill mark, refusals that leave the surface as it was, and
// the kinds the registry reads once installed.
#include "ShapeFixture.h"

#include "patterns/RecordBytes.h"

#include "carving/CarvingNode.h"
#include "core/Fio.h"
#include "patterns/Pattern.h"
#include "patterns/SurfaceKinds.h"
#include "shapes/ExtrudeSurface.h"
#include "shapes/RevolveSurface.h"
#include "shapes/SweepRailSurface.h"
#include "shapes/SweepSurface.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace shapetest;

// Checks surface records in both directions: bytes laid out with RecordBytes are compared with
// what save writes, and saved or handmade bytes are loaded and the fields examined. record and
// written turn a surface into bytes through a Fio on a memory buffer, and readBack turns bytes
// into a surface or an error text. The image made here is the thumbnail on both sides of a byte
// comparison, so its encoding has to agree too. Kinds must be installed before a record is loaded,
// which the fixture sees to.
QImage tiny()
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// A body that returns false marks the test as failed, yet the bytes written so far still come
// back: ASSERT cannot be used in a function that returns a value.
QByteArray written(const std::function<bool(Fio*)>& body)
{
    QByteArray out;
    QBuffer buffer(&out);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(body(&fio)) << qPrintable(fio.errorText);
    fio.close();
    return out;
}

QByteArray record(const Surface& s)
{
    return written([&](Fio* fio) { return s.save(fio, fio); });
}

// The common part as a version-5 writer lays it out, with the blob count.
RecordBytes head(unsigned flags, int type, int version = 5)
{
    RecordBytes r;
    // The u32 after the version is the surface's tag, 0 because nothing tagged comes before it in
    // these streams. A record that follows a carving needs a tag given by the Fio, as in
    // olderRail.
    r.u16(0x8823).u16(version).u32(0).u32(flags).u8(type).u16(0).image(tiny()).str("1");
    return r;
}

// On a refusal the surface is null and error says why. The text is kept here because the Fio ends
// with readBack.
struct Read {
    TykPtrToConst<Surface> surface;
    QString error;
};

// The bytes are taken by value since QBuffer needs an array it may change. Surface::load picks the
// class from the type in the record, so callers cast the result to the kind they expect.
Read readBack(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    Read r;
    r.surface = Surface::load(&fio, true);
    r.error = fio.errorText;
    return r;
}

// Cells count up from 1 row by row, so a position can be told from its value: cell(5, 3) is index
// 3 * 6 + 5 = 23 and holds 24.
Pattern smallPattern()
{
    std::vector<float> cells(6 * 4);
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = float(i + 1);
    return Pattern(QStringLiteral("Extrude"), 6, 4, cells.data(), 24, 0, 0, 0, 0);
}

// Several tests here load records without making a board, so they cannot rely on makeBoard for the
// install. Others do both, so install has to bear being called again.
class ShapeRecord : public ::testing::Test {
protected:
    void SetUp() override { ShapeSurfaces::install(); }
};

TEST_F(ShapeRecord, DefaultExtrudeBytesByHand)
{
    ExtrudeSurface s;
    s._angle = 90;
    s._depth = 96;
    s.thumbnail = tiny();
    RecordBytes expected = head(5, 3);
    // The angle is stored as the text 90 and the depth as the number 96. The last u32 is the count
    // of profile carvings, here none.
    expected.u32(0).str("90").u32(96).str("0").u32(0).u32(0);
    EXPECT_EQ(record(s).toHex(' '), expected.bytes.toHex(' '));
}

TEST_F(ShapeRecord, DefaultRevolveBytesByHand)
{
    RevolveSurface s;
    s._depth = 96;
    s.thumbnail = tiny();
    // The same layout as the extrude record under type 4, without the angle.
    RecordBytes expected = head(5, 4);
    expected.u32(0).u32(96).str("0").u32(0).u32(0);
    EXPECT_EQ(record(s).toHex(' '), expected.bytes.toHex(' '));
}

TEST_F(ShapeRecord, SweepItemsByHandBeforeTheRegionCarving)
{
    auto board = makeBoard(128, 1536, 1024);
    Carving* region = rectangle(board.get(), 100, 100, 200, 100);
    SweepSurface s;
    s.type = Surface::TypeSweepRound;
    s.thumbnail = tiny();
    s._reference = 12.5;
    s._patternX = 80;
    // A negative position is stored as its unsigned 32-bit pattern, 4294967293 for -3, and has to
    // come back as -3. The fields set here mostly differ from each other, so two written in the
    // wrong order would show.
    s._patternY = -3;
    s._patternRight = 320;
    s._patternBottom = 220;
    s._carvingX = 100;
    s._carvingY = 101;
    s._depth = 96;
    s._patternRise = 0.5f;
    s._patternDepth = 90;
    s._pathReverse = true;
    s.setRegion(region->surfaceCarving(), false);
    RecordBytes expected = head(5, 6);
    expected.u32(0).str("12.5").u32(80).u32(unsigned(-3)).u32(320).u32(220).u32(100).u32(101).u32(96).str("0.5")
        .u32(90).u32(1).u32(0);
    const QByteArray bytes = record(s);
    // The handmade part ends at the profile count. The region carving has to follow it, so the
    // record must be longer.
    ASSERT_GT(bytes.size(), expected.size());
    EXPECT_EQ(bytes.left(expected.size()).toHex(' '), expected.bytes.toHex(' '));
    // Then the region carving as the carving writer writes it.
    EXPECT_EQ(quint8(bytes[expected.size()]) << 8 | quint8(bytes[expected.size() + 1]), Carving::RecordMagic);

    const Read r = readBack(bytes);
    ASSERT_TRUE(r.surface) << qPrintable(r.error);
    const auto* got = dynamic_cast<const SweepSurface*>(r.surface.get());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->type, Surface::TypeSweepRound);
    EXPECT_DOUBLE_EQ(got->_reference, 12.5);
    EXPECT_EQ(got->_patternY, -3);
    EXPECT_EQ(got->_carvingY, 101);
    EXPECT_TRUE(got->_pathReverse);
    EXPECT_TRUE(got->_sizeFresh);
    EXPECT_TRUE(got->regionChanged) << "no pattern body was stored";
    // The region read back is a new carving made from the record, so it is compared by its vertex
    // count and not by pointer.
    ASSERT_TRUE(got->regionCarvingObject());
    EXPECT_EQ(got->regionCarvingObject()->vertices().size(), region->vertices().size());
}

// A two-rail record of an older version whose region carving was written
// before it and is named by its tag.
QByteArray olderRail(int version, Carving* rail)
{
    // Saving the carving a second time at the end, in the same Fio, writes a reference to the
    // first record. That is why both saves must share one stream.
    return written([&](Fio* fio) {
        if (!rail->save(fio))
            return false;
        // The surface's tag id follows the ids the carving's record took.
        int surface = 0;
        bool already = false;
        if (!fio->writeMagic(0x8823, static_cast<unsigned short>(version)) || !fio->writeTag(0x8823, &surface, &already))
            return false;
        // head cannot be used here, since it writes its own magic and a tag of 0. These bytes
        // start after the tag, at the flags.
        RecordBytes r;
        r.u32(1 | 2 | 4).u8(8).u16(0).image(tiny()).str("1");
        // The two bytes at the end are the reversed rail and the depth scaling. Version 4 adds the
        // rail span, and a version 5 record has a fourth byte.
        r.u32(0).u32(96).str("0.25").u32(80).u32(7).u32(9).u8(1).u8(1);
        if (version >= 4)
            r.u8(2);
        r.u32(0);
        return fio->writeData(r.bytes.constData(), int(r.size())) && rail->save(fio);
    });
}

TEST_F(ShapeRecord, TwoRailVersionsThreeAndFour)
{
    auto board = makeBoard(128, 1536, 1024);
    Carving* rail = polygon(board.get(), {{100, 100}, {300, 100}}, false);
    for (int version : {3, 4}) {
        QByteArray bytes = olderRail(version, rail);
        QBuffer buffer(&bytes);
        Fio fio(buffer, Fio::Read);
        // The carving is loaded first and through the same Fio, so that the tag in the surface
        // record can be resolved to it.
        CarvingNode* first = CarvingNode::load(&fio, nullptr, 0, false);
        ASSERT_TRUE(first) << qPrintable(fio.errorText);
        TykPtrToConst<Surface> read = Surface::load(&fio, true);
        ASSERT_TRUE(read) << version << qPrintable(fio.errorText);
        const auto* s = dynamic_cast<const SweepRailSurface*>(read.get());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->type, Surface::TypeSweepRail);
        EXPECT_EQ(s->recordVersion, version);
        EXPECT_EQ(s->_depth, 96);
        EXPECT_FLOAT_EQ(s->_patternRise, 0.25f);
        EXPECT_EQ(s->_patternX, 7);
        EXPECT_EQ(s->_patternY, 9);
        EXPECT_TRUE(s->_reverseRail);
        EXPECT_TRUE(s->_scaleZ);
        // Version 3 has no byte for the span, so it keeps the default 0.
        EXPECT_EQ(s->_railSpan, version >= 4 ? 2 : 0);
        EXPECT_FALSE(s->_referenceTop);
        EXPECT_EQ(s->regionCarvingObject(), first) << "the carving its tag names";
        EXPECT_EQ(s->_rail, nullptr);
        EXPECT_TRUE(s->regionChanged);
        // The surface points at the carving as its region, so it is released before that carving
        // is deleted.
        read = TykPtrToConst<Surface>();
        delete first;
    }
}

TEST_F(ShapeRecord, RoundTripsWithBlobCarvingsAndPattern)
{
    auto board = makeBoard(128, 1536, 1024);
    Carving* region = rectangle(board.get(), 100, 100, 200, 100);
    Carving* mate = polygon(board.get(), {{100, 300}, {300, 300}}, false);
    Carving* drawn = profile({{0, 96}, {30, 40}, {60, 0}});
    const auto blob = TykPtrToConst<QByteArray>(new QByteArray("profile board", 13));

    ExtrudeSurface extrude;
    extrude._angle = 37;
    RevolveSurface revolve;
    SweepSurface sweep;
    sweep.type = Surface::TypeSweepCorner;
    sweep._reference = 30;
    SweepRailSurface rail;
    rail.type = Surface::TypeSweepRail;
    rail._rail = mate;
    rail._scaleZ = true;
    rail._railSpan = 1;
    rail._referenceTop = true;
    // One loop sets and another checks what the kinds have in common; the angle, reference and
    // rail fields are checked one kind at a time afterwards. Each record call opens a new stream,
    // so the shared profile is written out in full each time.
    ProfileSurface* all[] = {&extrude, &revolve, &sweep, &rail};
    for (ProfileSurface* s : all) {
        s->_depth = 96;
        s->_profiles = {drawn};
        s->profileData = blob;
        s->setRegion(region->surfaceCarving(), false);
        *s->pattern = smallPattern();
        s->_patternRise = 0.75f;
        s->_patternDepth = 60;
    }
    for (ProfileSurface* s : all) {
        const Read r = readBack(record(*s));
        ASSERT_TRUE(r.surface) << s->type << qPrintable(r.error);
        const auto* got = dynamic_cast<const ProfileSurface*>(r.surface.get());
        ASSERT_TRUE(got) << s->type;
        EXPECT_EQ(got->type, s->type);
        EXPECT_EQ(got->_depth, 96);
        EXPECT_EQ(got->_patternDepth, 60);
        EXPECT_FLOAT_EQ(got->_patternRise, 0.75f);
        ASSERT_TRUE(got->profileData);
        EXPECT_EQ(*got->profileData, *blob);
        ASSERT_EQ(got->_profiles.size(), 1);
        // The reader makes its own carving, which is why the test can delete drawn without
        // touching what was read.
        EXPECT_NE(got->_profiles.first(), drawn) << "a carving of its own";
        EXPECT_EQ(got->_profiles.first()->vertices().size(), drawn->vertices().size());
        ASSERT_TRUE(got->pattern->body);
        EXPECT_EQ(got->pattern->width(), 6);
        EXPECT_FLOAT_EQ(got->pattern->body->cell(5, 3), 24);
        EXPECT_FALSE(got->regionChanged) << "a stored body needs no fill";
    }
    const Read e = readBack(record(extrude));
    EXPECT_DOUBLE_EQ(dynamic_cast<const ExtrudeSurface*>(e.surface.get())->_angle, 37);
    const Read s = readBack(record(sweep));
    EXPECT_DOUBLE_EQ(dynamic_cast<const SweepSurface*>(s.surface.get())->_reference, 30);
    const Read t = readBack(record(rail));
    const auto* r = dynamic_cast<const SweepRailSurface*>(t.surface.get());
    ASSERT_TRUE(r && r->_rail);
    EXPECT_EQ(r->_rail->vertices().size(), mate->vertices().size());
    EXPECT_TRUE(r->_scaleZ && r->_referenceTop);
    EXPECT_EQ(r->_railSpan, 1);
    delete drawn;
}

// Cuts the record at each length from 0 to one byte short of whole and loads it into a new
// surface. The load must fail with an error text and leave the fields as they were, even where the
// cut comes after the profiles.
TEST_F(ShapeRecord, ACutRecordFailsAtEveryByteAndLeavesTheSurface)
{
    auto board = makeBoard(128, 1536, 1024);
    Carving* region = rectangle(board.get(), 100, 100, 200, 100);
    Carving* drawn = profile({{0, 96}, {60, 0}});
    std::vector<std::unique_ptr<ProfileSurface>> kinds;
    kinds.push_back(std::make_unique<ExtrudeSurface>());
    kinds.push_back(std::make_unique<RevolveSurface>());
    kinds.push_back(std::make_unique<SweepSurface>());
    kinds.push_back(std::make_unique<SweepRailSurface>());
    kinds.back()->type = Surface::TypeSweepRail;
    for (auto& s : kinds) {
        s->_depth = 96;
        s->_profiles = {drawn};
        s->setRegion(region->surfaceCarving(), false);
        *s->pattern = smallPattern();
        const QByteArray whole = record(*s);
        for (qsizetype n = 0; n < whole.size(); ++n) {
            QByteArray cut = whole.left(n);
            QBuffer buffer(&cut);
            Fio fio(buffer, Fio::Read);
            std::unique_ptr<Surface> target(SurfaceKinds::create(s->type));
            auto* p = dynamic_cast<ProfileSurface*>(target.get());
            ASSERT_TRUE(p);
            // Marker values unlike the 96 in the record: a load that stored fields before it had
            // read the whole record would replace the 7.
            p->_depth = 7;
            p->_patternDepth = 3;
            // The member load works on a surface the test already holds, so what a failed read
            // leaves behind can be seen. The static one gives back only a null pointer.
            ASSERT_FALSE(target->load(&fio, true, true, -1, 0)) << s->type << " cut at " << n;
            EXPECT_FALSE(fio.errorText.isEmpty()) << n;
            EXPECT_EQ(p->_depth, 7) << n;
            EXPECT_EQ(p->_patternDepth, 3) << n;
            EXPECT_TRUE(p->_profiles.isEmpty()) << n;
            EXPECT_TRUE(target->regionChanged) << "no body: the mark stays set";
        }
        // The whole record must load, which shows that the failures above come from the cut and
        // not from the record itself.
        QByteArray copy = whole;
        QBuffer buffer(&copy);
        Fio fio(buffer, Fio::Read);
        std::unique_ptr<Surface> target(SurfaceKinds::create(s->type));
        EXPECT_TRUE(target->load(&fio, true, true, -1, 0)) << qPrintable(fio.errorText);
    }
    delete drawn;
}

TEST_F(ShapeRecord, ANegativeCarvingCountIsRefused)
{
    ExtrudeSurface s;
    s.thumbnail = tiny();
    for (int type : {3, 4, 5, 8}) {
        RecordBytes r = head(1 | 2 | 4, type);
        r.u32(0);
        // Each branch lays out its kind's fields just up to the profile count. Only the extrude
        // has an angle, and types 3 and 4 share the rest.
        if (type == 3)
            r.str("90");
        if (type <= 4)
            r.u32(96).str("0").u32(0);
        else if (type == 5)
            r.str("0").u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(96).str("0").u32(0).u32(0);
        else
            r.u32(96).str("0").u32(0).u32(0).u32(0).u8(0).u8(0).u8(0).u8(0);
        // Read as a signed number this count is -1. It must be refused as corrupted before it is
        // used as a length.
        r.u32(0xFFFFFFFF);
        const Read got = readBack(r.bytes);
        EXPECT_FALSE(got.surface) << type;
        EXPECT_EQ(got.error, QString::fromLatin1(Fio::corruptedText())) << type;
    }
}

TEST_F(ShapeRecord, TheRefillMarkFollowsTheStoredBody)
{
    ExtrudeSurface s;
    s._depth = 96;
    const Read without = readBack(record(s));
    ASSERT_TRUE(without.surface);
    EXPECT_TRUE(without.surface->regionChanged);
    *s.pattern = smallPattern();
    // Set before saving to show that the mark is not carried over: the stored body alone decides,
    // so it reads back as false.
    s.regionChanged = true;
    const Read with = readBack(record(s));
    ASSERT_TRUE(with.surface);
    EXPECT_FALSE(with.surface->regionChanged);
}

TEST_F(ShapeRecord, InstalledKindsAreAvailable)
{
    for (int type : {3, 4, 5, 6, 7, 8, 10})
        EXPECT_TRUE(SurfaceKinds::isAvailable(type)) << type;
    // SweepSurface serves more than one type, so create has to set the type as well as choose the
    // class.
    std::unique_ptr<Surface> round(SurfaceKinds::create(6));
    EXPECT_EQ(round->type, Surface::TypeSweepRound);
    EXPECT_TRUE(dynamic_cast<SweepSurface*>(round.get()));
    std::unique_ptr<Surface> rail(SurfaceKinds::create(8));
    EXPECT_EQ(rail->type, Surface::TypeSweepRail);
}

TEST_F(ShapeRecord, CopiesShareTheCarvingsTheyRead)
{
    Carving* drawn = profile({{0, 96}, {60, 0}});
    ExtrudeSurface s;
    s._profiles = {drawn};
    const Read r = readBack(record(s));
    ASSERT_TRUE(r.surface);
    std::unique_ptr<Surface> copy(r.surface->clone(nullptr));
    const auto* a = dynamic_cast<const ExtrudeSurface*>(r.surface.get());
    const auto* b = dynamic_cast<const ExtrudeSurface*>(copy.get());
    ASSERT_TRUE(a && b);
    // The lists hold pointers, so equality means both surfaces name the very same carving. It must
    // be freed once, after the copy and the surface that was read have both gone.
    EXPECT_EQ(a->_profiles, b->_profiles);
    EXPECT_TRUE(*a == *b);
    delete drawn;
}

} // namespace
