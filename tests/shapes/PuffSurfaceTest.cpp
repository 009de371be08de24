// The puff surface: defaults, the map cache, the depth in board units, the
// origin of its pattern, and its part of the surface record (bytes worked
// out by hand, round trips, damaged maps that change nothing).
#include "ShapeFixture.h"

#include "patterns/RecordBytes.h"
#include "support/Absent.h"
#include "support/MemoryLimit.h"

#include "board/ProjectFile.h"
#include "core/Fio.h"
#include "patterns/Pattern.h"
#include "patterns/SurfaceKinds.h"
#include "shapes/PuffSurface.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace puffsurface {

// A single white pixel keeps the thumbnail's bytes few and the same in the hand-built record and
// the saved one.
QImage tiny()
{
    QImage image(1, 1, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// Saves a surface on its own and returns the bytes. A failed save is reported with EXPECT, since
// ASSERT cannot be used in a function that returns a value, so the caller may get a partial
// record.
QByteArray record(const Surface& s)
{
    QByteArray out;
    QBuffer buffer(&out);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(s.save(&fio, &fio)) << qPrintable(fio.errorText);
    // Closed before the bytes are handed back, so the caller sees a finished record.
    fio.close();
    return out;
}

// Magic, version 5, tag, flags (interval, plus 4 when no pattern is stored),
// type 7 and the base fields.
RecordBytes head(unsigned flags = 5)
{
    RecordBytes r;
    // The calls append in the record's order, so moving one breaks each test that builds on this
    // head. The default flags of 5 are the interval 1 plus 4 for no stored pattern.
    r.u16(0x8823).u16(5).u32(0).u32(flags).u8(7).u16(0).image(tiny()).str("1");
    return r;
}

// Gives each test a board of 100 units per inch and a 200 x 120 region at (100, 100). The fill
// helper uses whatever carving points to, so a test can change the shape by pointing it elsewhere.
class PuffSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        board = shapetest::makeBoard(100, 1000, 1000);
        carving = shapetest::rectangle(board.get(), 100, 100, 200, 120);
    }
    Pattern* fill(PuffSurface& s, float resolution = 100, int* ox = nullptr, int* oy = nullptr)
    {
        // The region is handed over on each fill, even when unchanged. This alone must not cost a
        // new map, which the cache tests rely on.
        s.setRegion(carving->surfaceCarving(), true);
        int x = 0, y = 0, w = 0, h = 0;
        carving->dimensionsRounded(&x, &y, &w, &h);
        // The surface moves x and y to the pattern's origin. A later fill of the same surface
        // replaces the relief, so tests that need the earlier one copy the Pattern.
        Pattern* p = s.fill(resolution, w, h, &x, &y);
        if (ox)
            *ox = x;
        if (oy)
            *oy = y;
        return p;
    }
    std::unique_ptr<Board> board;
    Carving* carving = nullptr;
};

TEST_F(PuffSurfaceTest, FreshSurfaceIsACurveOfHalfAnInch)
{
    PuffSurface s;
    EXPECT_EQ(s.mode, PuffSurface::Curve);
    EXPECT_EQ(s.height, 0.5f);
    EXPECT_EQ(s.angle, std::numbers::pi / 4);
    // The value before a fill, not one worked out from the height: half an inch at 100 units per
    // inch becomes 50 only once filled.
    EXPECT_EQ(s._patternDepth, 1);
    EXPECT_FALSE(s.hasMap());
    EXPECT_TRUE(s.regionChanged);
    EXPECT_EQ(s.itemName, QStringLiteral("Unknown"));
    EXPECT_EQ(QString::fromLatin1(s.itemType()), QStringLiteral("Puff"));
}

TEST_F(PuffSurfaceTest, TheMapIsCachedUntilTheRegionOrSubsampleChanges)
{
    PuffSurface s;
    Pattern* p = fill(s);
    ASSERT_TRUE(p && p->body && p->body->grid);
    EXPECT_EQ(s.mapsComputed, 1);
    EXPECT_TRUE(s.hasMap());
    // 200 + 2 x 4 = 208 across and 120 + 2 x 4 = 128 down. Larger maps are accepted too.
    EXPECT_GE(s.mapWidth, 208) << "the region and 4 cells each side";
    EXPECT_GE(s.mapHeight, 128);
    EXPECT_EQ(s.patternWidth, p->width());
    const float firstRise = p->body->rise;
    s.height = 0.25f;
    p = fill(s);
    // The map holds distances only. Height and mode are applied when the relief is made from it,
    // so changing them needs no new map.
    EXPECT_EQ(s.mapsComputed, 1) << "another height hits the cache";
    EXPECT_LT(p->body->rise, firstRise);
    s.mode = PuffSurface::Flat;
    fill(s);
    EXPECT_EQ(s.mapsComputed, 1) << "Flat uses the same plain map";
    board->subsampleFactor = 2;
    fill(s);
    EXPECT_EQ(s.mapsComputed, 2) << "a new subsample factor misses";
    board->subsampleFactor = 1;
    fill(s);
    // Going back to factor 1 computes again, because only the latest map is kept and the one for
    // factor 2 took its place.
    EXPECT_EQ(s.mapsComputed, 3);
    // The key depends on the outline's shape and not on its place on the board, so a shift by 3
    // units still matches.
    carving->offset(3, 0, false);
    fill(s);
    EXPECT_EQ(s.mapsComputed, 3) << "a moved region keeps its map";
}

TEST_F(PuffSurfaceTest, AReshapedRegionOfTheSameSizeMisses)
{
    PuffSurface s;
    fill(s);
    // Copied now, because the next fill overwrites the surface's own key.
    const QString key = s.mapKey;
    // Same extent, another outline: a notch cut into one side.
    Carving* other = shapetest::polygon(board.get(), {{100, 100}, {300, 100}, {300, 220}, {200, 160}, {100, 220}});
    s.setRegion(other->surfaceCarving(), true);
    int x = 0, y = 0, w = 0, h = 0;
    other->dimensionsRounded(&x, &y, &w, &h);
    s.fill(100, w, h, &x, &y);
    EXPECT_NE(s.mapKey, key);
    EXPECT_EQ(s.mapsComputed, 2);
}

// A refill writes over the previous relief's grid when nothing else holds
// it: the cells outside the region must come out 0 again, and a relief the
// caller kept must not change.
TEST_F(PuffSurfaceTest, ARefillGivesTheCellsOfAFreshFillAndLeavesAKeptReliefAlone)
{
    // The notch leaves cells inside the extent but outside the region. Those are the ones that
    // would show leftovers from a reused grid.
    carving = shapetest::polygon(board.get(), {{100, 100}, {300, 100}, {300, 220}, {200, 160}, {100, 220}});
    PuffSurface s;
    s.mode = PuffSurface::Flat;
    s.height = 0.1f;
    // Copying the Pattern shares its body and so keeps a hold on the relief, which forces the next
    // fill to use another grid.
    const Pattern kept(*fill(s));
    ASSERT_TRUE(kept.body && kept.body->grid);
    // The cells are copied out as well, since kept.body->grid is the memory under test and cannot
    // serve as its own reference.
    const std::vector<float> keptCells(kept.body->grid,
                                       kept.body->grid + size_t(kept.width()) * size_t(kept.height()));
    s.height = 0.3f;
    s.mode = PuffSurface::Curve;
    {
        // Lives only in this block. When it ends, the surface alone holds the second relief, and
        // the next fill is free to write over it.
        const Pattern second(*fill(s));
        EXPECT_EQ(s.mapsComputed, 1);
        EXPECT_NE(second.body, kept.body);
        EXPECT_TRUE(std::equal(keptCells.begin(), keptCells.end(), kept.body->grid)) << "the kept relief changed";
    }
    // Once nothing else holds it, the next refill may reuse that grid.
    s.height = 0.2f;
    const Pattern* third = fill(s);
    // A surface with no earlier relief supplies the reference. Mode and height must match those of
    // the third fill exactly, as the cells are compared without tolerance.
    PuffSurface fresh;
    fresh.mode = PuffSurface::Curve;
    fresh.height = 0.2f;
    const Pattern* expected = fill(fresh);
    ASSERT_TRUE(third->body && expected->body);
    ASSERT_EQ(third->width(), expected->width());
    ASSERT_EQ(third->height(), expected->height());
    const size_t n = size_t(third->width()) * size_t(third->height());
    size_t differ = 0;
    for (size_t i = 0; i < n; ++i)
        differ += third->body->grid[i] != expected->body->grid[i];
    EXPECT_EQ(differ, 0u);
    EXPECT_EQ(third->body->rise, expected->body->rise);
}

TEST_F(PuffSurfaceTest, AssigningAnEqualSurfaceCopiesNothing)
{
    PuffSurface filled;
    fill(filled);
    PuffSurface blank;
    // A filled surface has depth 50 and a blank one 1. With the depths made equal the two compare
    // equal, although only one has a map: the comparison leaves the map out.
    blank._patternDepth = filled._patternDepth;
    ASSERT_TRUE(blank == filled);
    // Assignment does nothing between equal surfaces, so the map does not come across. Code that
    // needs the map must use the copy constructor.
    blank = filled;
    EXPECT_FALSE(blank.hasMap()) << "equal: not even the map";
    PuffSurface other;
    other = filled;
    EXPECT_TRUE(other.hasMap()) << "differed in depth: copied";
    PuffSurface copy(filled);
    ASSERT_TRUE(copy.hasMap()) << "the copy constructor copies the map";
    // The copy gets its own buffer, so changing or freeing one map leaves the other intact.
    EXPECT_NE(copy.mapData(), filled.mapData());
    PuffSurface changed;
    changed.height = 1;
    changed = filled;
    EXPECT_TRUE(changed.hasMap());
    EXPECT_EQ(changed.mapKey, filled.mapKey);
    PuffSurface nan;
    nan.height = std::nanf("");
    // NaN is unequal even to itself, so a surface with such a height never compares equal.
    EXPECT_FALSE(nan == nan);
}

TEST_F(PuffSurfaceTest, DepthInBoardUnits)
{
    struct Row {
        float height, resolution;
        int depth;
    };
    // 0.5 x 127 = 63.5 gives 63, so fractions are dropped. Yet 2.12f lies slightly under 2.12 and
    // its product with 100 just under 212, and that must still give 212, not 211.
    for (const Row& r : {Row{0.5f, 100, 50}, Row{0.5f, 127, 63}, Row{2.12f, 100, 212}, Row{0, 100, 0}})
        EXPECT_EQ(PuffSurface::depthUnits(r.height, r.resolution), r.depth) << r.height << " at " << r.resolution;
    // A depth of 212 units kept through four renders and height syncs.
    PuffSurface s;
    s.setSurfaceHeight(212.0f / 100);
    for (int i = 0; i < 4; ++i) {
        fill(s);
        EXPECT_EQ(s._patternDepth, 212) << i;
        // Feeds the depth back as the next height. If a round lost one unit, the following ones
        // would drift to 211, 210 and so on.
        s.setSurfaceHeight(float(s._patternDepth) / 100);
    }
}

TEST_F(PuffSurfaceTest, OriginMovesBackByHalfTheDifference)
{
    // Half the difference is (18 - 10) / 2 = 4, and 5 - 4 = 1 is then moved up to 2, a multiple of
    // the step. Equal sizes leave 100 where it is, as it already lies on steps 1 and 4.
    EXPECT_EQ(PuffSurface::placeOrigin(5, 18, 10, 2), 2);
    EXPECT_EQ(PuffSurface::placeOrigin(100, 200, 200, 1), 100);
    EXPECT_EQ(PuffSurface::placeOrigin(100, 200, 200, 4), 100);
    int x = 0, y = 0;
    PuffSurface s;
    Pattern* p = fill(s, 100, &x, &y);
    ASSERT_TRUE(p->body);
    // The pattern covers the region's inside: it starts on the carving.
    EXPECT_NEAR(x, 100, 1);
    EXPECT_NEAR(y, 100, 1);
}

TEST_F(PuffSurfaceTest, ModesOutsideTheFourGiveNoPattern)
{
    PuffSurface s;
    // An unknown mode is no error: the fill returns a pattern without a body and a width of 0.
    s.mode = 7;
    Pattern* p = fill(s);
    EXPECT_FALSE(p->body);
    EXPECT_EQ(s.patternWidth, 0);
    for (int mode : {0, 1, 2, 3}) {
        PuffSurface t;
        t.mode = mode;
        Pattern* made = fill(t);
        ASSERT_TRUE(made->body && made->body->grid) << mode;
        // A single NaN or infinity would spoil the relief, so each stored cell is looked at.
        for (long long i = 0; i < made->body->storedCells(); ++i)
            ASSERT_TRUE(std::isfinite(made->body->grid[i])) << mode;
    }
}

TEST_F(PuffSurfaceTest, DefaultRecordBytesByHand)
{
    PuffSurface s;
    s.thumbnail = tiny();
    RecordBytes expected = head();
    // In order: mode 2 (Curve), the angle pi / 4 and the height as text, the depth 1, then an
    // empty map: no key, width and height 0, greatest distance 0.
    expected.u32(2).str("0.7853981634").str("0.5").u32(1).u16(0xFFFF).u32(0).u32(0).str("0");
    const QByteArray bytes = record(s);
    EXPECT_EQ(bytes.toHex(' '), expected.bytes.toHex(' '));
    QBuffer buffer(const_cast<QByteArray*>(&bytes));
    Fio fio(buffer, Fio::Read);
    const TykPtrToConst<Surface> read = Surface::load(&fio, true);
    ASSERT_TRUE(read) << qPrintable(fio.errorText);
    const auto* got = dynamic_cast<const PuffSurface*>(read.get());
    ASSERT_TRUE(got) << "type 7 loads as a puff once installed";
    // The record holds no pattern, so the loaded surface has to be filled before use.
    EXPECT_TRUE(got->regionChanged);
    EXPECT_FALSE(got->hasMap());
    EXPECT_EQ(got->mapWidth, 0);
    EXPECT_EQ(got->mode, 2);
    EXPECT_EQ(got->_patternDepth, 1);
}

TEST_F(PuffSurfaceTest, AFilledSurfaceRoundTripsWithItsPatternAndMap)
{
    PuffSurface s;
    s.mode = PuffSurface::Bevel;
    s.height = 0.25f;
    // The angle is read back in single precision.
    s.angle = double(float(s.angle));
    fill(s);
    ASSERT_TRUE(s.hasMap());
    const QByteArray bytes = record(s);
    QBuffer buffer(const_cast<QByteArray*>(&bytes));
    Fio fio(buffer, Fio::Read);
    const TykPtrToConst<Surface> read = Surface::load(&fio, true);
    ASSERT_TRUE(read) << qPrintable(fio.errorText);
    const auto* got = dynamic_cast<const PuffSurface*>(read.get());
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->regionChanged) << "a stored pattern needs no refill";
    EXPECT_TRUE(*got == s);
    ASSERT_TRUE(got->hasMap());
    EXPECT_EQ(got->mapKey, s.mapKey);
    EXPECT_EQ(got->mapWidth, s.mapWidth);
    EXPECT_EQ(got->mapMaxDistance, s.mapMaxDistance);
    // Every 97th cell is enough to notice a shifted or cut map without comparing all of them.
    for (int i = 0; i < s.mapWidth * s.mapHeight; i += 97)
        EXPECT_FLOAT_EQ(got->mapData()[i], s.mapData()[i]) << i;
    ASSERT_TRUE(got->pattern->body);
    EXPECT_EQ(got->pattern->width(), s.pattern->width());
    // The cache survives the save: the loaded surface fills without a new map.
    PuffSurface again(*got);
    fill(again);
    EXPECT_EQ(again.mapsComputed, 0);
}

TEST_F(PuffSurfaceTest, AMapCutShortFailsAndChangesNothing)
{
    PuffSurface source;
    source.thumbnail = tiny();
    fill(source);
    *source.pattern = Pattern();
    // The source's pattern was just emptied, so its map is the last thing in the record and the
    // cuts near the end fall inside it.
    const QByteArray bytes = record(source);
    // The first two cuts remove the last 3 and 40 bytes. The third ends 30 bytes after the base
    // fields, so most of the puff's part is gone.
    for (int cut : {int(bytes.size()) - 3, int(bytes.size()) - 40, int(head(5).bytes.size()) + 30}) {
        QByteArray shortened = bytes.left(cut);
        QBuffer buffer(&shortened);
        Fio fio(buffer, Fio::Read);
        PuffSurface target;
        // Values unlike the defaults, so that a failed load that reset the surface would show as
        // well as one that half filled it.
        target.mode = PuffSurface::Flat;
        target.height = 1.5f;
        target._patternDepth = 9;
        const PuffSurface before(target);
        EXPECT_FALSE(target.load(&fio, true, true, -1, 0)) << cut;
        EXPECT_FALSE(fio.errorText.isEmpty()) << cut;
        EXPECT_TRUE(target == before) << cut;
        // Checked separately, because comparing equal says nothing about the map.
        EXPECT_FALSE(target.hasMap()) << cut;
        EXPECT_EQ(target._patternDepth, 9) << cut;
    }
}

TEST_F(PuffSurfaceTest, AHugeOrNegativeMapIsRefusedWithoutAllocating)
{
    struct Row {
        unsigned w, h;
        const char* label;
    };
    // 0xFFFFFFFF reads as -1 in a signed 32-bit int, and 100000 x 100000 is 10,000,000,000, which
    // overflows one. A size check has to multiply in a wider type.
    for (const Row& r : {Row{0x7FFFFFFF, 2, "huge"}, Row{0xFFFFFFFF, 4, "negative"}, Row{100000, 100000, "large"}}) {
        RecordBytes bad = head();
        // Only two samples follow the claimed size, so the dimensions alone must lead to the
        // refusal.
        bad.u32(2).str("0.5").str("0.5").u32(1).str("abc").u32(r.w).u32(r.h).str("5").str("1").str("2");
        bool ok = true;
        QString error;
        {
            // Declared first in the block and so destroyed last: the limit covers the whole load
            // and ends before the results are reported.
            std::unique_ptr<MemoryLimit> limit;
            if (MemoryLimit::usable())
                limit = std::make_unique<MemoryLimit>(64LL << 20);
            QBuffer buffer(&bad.bytes);
            Fio fio(buffer, Fio::Read);
            PuffSurface target;
            ok = target.load(&fio, true, true, -1, 0);
            // Copied out, as fio ends with the block.
            error = fio.errorText;
            EXPECT_FALSE(target.hasMap()) << r.label;
        }
        EXPECT_FALSE(ok) << r.label;
        EXPECT_FALSE(error.isEmpty()) << r.label;
    }
}

TEST_F(PuffSurfaceTest, TheRegistryKnowsTypeSeven)
{
    EXPECT_TRUE(SurfaceKinds::isAvailable(Surface::TypePuff));
    // create() returns a bare pointer that the caller owns.
    std::unique_ptr<Surface> made(SurfaceKinds::create(Surface::TypePuff));
    ASSERT_TRUE(dynamic_cast<PuffSurface*>(made.get()));
}

TEST_F(PuffSurfaceTest, TheCutDepthAndTheHeightFollowEachOther)
{
    // A whole cut depth of 212 units at 100 per inch through four renders:
    // the height the depth sets gives the same depth back.
    ASSERT_TRUE(carving->setRegion(true));
    auto* made = new PuffSurface();
    made->setRegion(carving->surfaceCarving(), false);
    ASSERT_TRUE(carving->setSurface(TykPtr<Surface>(made)));
    // Fetched from the carving again, so the test follows the surface that it really uses.
    auto* s = dynamic_cast<PuffSurface*>(carving->surface.get());
    ASSERT_TRUE(s);
    ASSERT_TRUE(carving->defaultCut->setDepth(Dim(212)));
    EXPECT_FLOAT_EQ(s->height, 2.12f) << "the height is the depth over the units per inch";
    for (int render = 0; render < 4; ++render) {
        // Set before each render so that the pattern is made anew and not kept from the round
        // before.
        s->regionChanged = true;
        carving->genSurfacePattern();
        EXPECT_EQ(s->_patternDepth, 212) << render;
        EXPECT_NEAR(double(carving->defaultCut->depth), 212, 0.01) << render;
        // Closes the loop by taking the height from the cut depth again. Over four rounds a small
        // rounding loss would add up and show.
        carving->defaultCut->syncPuffHeight();
    }
}

TEST_F(PuffSurfaceTest, AProjectReopensWithThePuffUnchanged)
{
    ASSERT_TRUE(carving->setRegion(true));
    auto* made = new PuffSurface();
    made->mode = PuffSurface::Flat;
    made->height = 0.25f;
    // The file keeps the angle in single precision. Rounding it first lets the reopened value be
    // compared exactly.
    made->angle = double(float(std::numbers::pi / 6));
    made->setRegion(carving->surfaceCarving(), false);
    ASSERT_TRUE(carving->setSurface(TykPtr<Surface>(made)));
    // The name is how the carving is found again among the nodes of the reopened board.
    carving->name = QStringLiteral("Cushion");
    made->regionChanged = true;
    carving->genSurfacePattern();
    ASSERT_TRUE(carving->renderPattern.body);
    const int depth = made->_patternDepth;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("puff.tvn"));
    QString error;
    ASSERT_TRUE(ProjectFile::save(board.get(), path, &error)) << error.toStdString();
    std::unique_ptr<Board> read(ProjectFile::open(path, &error));
    ASSERT_TRUE(read) << error.toStdString();
    const PuffSurface* got = nullptr;
    Carving* gotCarving = nullptr;
    // The node type is tested before the static_cast, which does no check of its own.
    for (CarvingNode* node : read->rootList(0))
        if (node->type == CarvingNode::CarvingNodeType)
            if (auto* c = static_cast<Carving*>(node); c->name == QStringLiteral("Cushion")) {
                got = dynamic_cast<const PuffSurface*>(c->surface.get());
                gotCarving = c;
            }
    // Also guards gotCarving: both are set together, so a puff that was found means its carving
    // was too.
    ASSERT_TRUE(got);
    EXPECT_EQ(got->mode, PuffSurface::Flat);
    EXPECT_EQ(got->height, 0.25f);
    EXPECT_EQ(got->angle, made->angle);
    EXPECT_EQ(got->_patternDepth, depth);
    EXPECT_TRUE(got->hasMap()) << "the cache travels with the project";
    EXPECT_TRUE(gotCarving->region);
}

} // namespace puffsurface
