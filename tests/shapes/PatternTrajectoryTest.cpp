// Patterns along a path: the working board, the placement of the copies,
// the offset curve and drag, the rendered pattern, the record inside the
// carving record, the self-update and the undo of a replaced trajectory.
#include "ShapeFixture.h"

#include "carving/CarvingGroup.h"
#include "carving/CarvingNode.h"
#include "carving/Cut.h"
#include "constraints/ConsPoint.h"
#include "core/Fio.h"
#include "core/Undo.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "render/BoardRenderer.h"
#include "shapes/PatternBundle.h"
#include "shapes/PatternTrajectory.h"
#include "shapes/ShapeCarvingOps.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace trajectorytest {

using namespace shapetest;

// Each cell holds the same value, so the bead's outline is the full w by h rectangle. A value of 0
// gives a pattern that has cells but nothing to trace.
Pattern relief(int w, int h, float value = 100)
{
    std::vector<float> cells(size_t(w) * h, value);
    return Pattern(QStringLiteral("Bead"), w, h, cells.data(), 0, 0, 0, 0, 0);
}

// Members are destroyed in reverse order of declaration, so history has to stay above board even
// though the undo test fills it in long after the board was made. A PatternTrajectory declared
// after the fixture in a test likewise goes before the board its owner lives on.
struct Fixture {
    std::unique_ptr<Undo> history; // outlives the board, which clears it
    std::unique_ptr<Board> board = makeBoard(128, 3000, 2000);
    Fixture()
    {
        // The member initialiser has already built the board when these run. Some tests make a new
        // Fixture for each table row, so both installs have to bear being called many times in one
        // process.
        ShapeCarvingOps::install();
        BoardRenderer::install();
    }
    // An open straight path of 1000 units, or a closed square of 1000 round.
    Carving* path(bool closed)
    {
        // Four sides of 250 make the round of 1000, so the closed and the open path have the same
        // length and the expected positions can be compared directly.
        if (closed)
            return rectangle(board.get(), 500, 500, 250, 250);
        // The path runs level from x 300 to x 1300, so a copy at arc length s is centred at x =
        // 300 + s. The checks on depths and pattern positions further down rest on these numbers.
        return polygon(board.get(), {{300, 700}, {1300, 700}}, false);
    }
};

// A bundle of a w x h relief on the trajectory's working board.
PatternBundle* addBead(PatternTrajectory& t, int w = 20, int h = 10)
{
    // The carving is made on the trajectory's own working board, not on the owner's, and is hidden
    // so that the placed copies are what shows. The tests don't delete it or the returned bundle
    // after handing the carving to addBundle.
    auto* c = new Carving(t.board, 0, relief(w, h), 10, 10, w, h, 0);
    c->hide(true, false);
    return t.addBundle(c);
}

// Arc length along the trajectory carving's path of the sample nearest to
// each placement's centre.
std::vector<double> arcPositions(PatternTrajectory& t, const PatternBundle* b)
{
    // Sums the straight distances between neighbouring samples, then gives each placement the sum
    // at its nearest sample. The result is therefore no finer than the sample spacing. The path
    // needs at least one sample, because best starts at index 0 and is used even if no sample was
    // compared.
    SmPath* path = t.trajectoryCarving->getSmPath();
    std::vector<double> arc(size_t(path->sampleCount()));
    for (long k = 1; k < path->sampleCount(); ++k) {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        path->getPoint(k - 1, x0, y0);
        path->getPoint(k, x1, y1);
        arc[size_t(k)] = arc[size_t(k - 1)] + std::hypot(x1 - x0, y1 - y0);
    }
    std::vector<double> out;
    for (const SplineData* p : b->placements) {
        const TykMath::Vector3d at = p->transform.translation;
        long best = 0;
        double bestD = 1e300;
        for (long k = 0; k < path->sampleCount(); ++k) {
            double x = 0, y = 0;
            path->getPoint(k, x, y);
            const double d = std::hypot(x - at.x, y - at.y);
            // The strict comparison keeps the earlier of two equally near samples. Where a loop's
            // last sample repeats its first, a copy there reads as 0 and not as the full 1000.
            if (d < bestD) {
                bestD = d;
                best = k;
            }
        }
        out.push_back(arc[size_t(best)]);
    }
    return out;
}

// A wrong number of copies ends this helper before the loop could index past the shorter list, but
// the calling test carries on with its other checks. The tolerance of 1.5 units takes up the
// rounding to the nearest path sample.
void expectArcs(const std::vector<double>& got, const std::vector<double>& want, const char* label)
{
    ASSERT_EQ(got.size(), want.size()) << label;
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1.5) << label << " copy " << i;
}

TEST(PatternTrajectory, WorkingBoardIsTwiceTheOutlineWithTheCopyInItsMiddle)
{
    Fixture f;
    // The board is twice the outline plus 20 units in each direction, with 128 as the least: 300 x
    // 100 gives 620 x 220, while 5 x 3 would give 30 x 26 and gets 128 x 128.
    struct Row {
        double w, h;
        int boardW, boardH;
    } rows[] = {{5, 3, 128, 128}, {300, 100, 620, 220}};
    for (const Row& r : rows) {
        Carving* owner = rectangle(f.board.get(), 400, 300, r.w, r.h);
        PatternTrajectory t(owner);
        ASSERT_TRUE(t.board);
        EXPECT_EQ(t.board->faceWidthUnits(0), r.boardW) << r.w;
        EXPECT_EQ(t.board->faceHeightUnits(0), r.boardH) << r.w;
        EXPECT_TRUE(t.board->trajectoryBoard);
        EXPECT_EQ(PatternTrajectory::ofBoard(t.board), &t);
        ASSERT_TRUE(t.trajectoryCarving);
        EXPECT_EQ(t.trajectoryCarving->name, QStringLiteral("Trajectory"));
        EXPECT_FALSE(t.trajectoryCarving->selectable);
        // The copy of the outline carries no trajectory itself, so working boards don't nest.
        EXPECT_EQ(t.trajectoryCarving->trajectory, nullptr);
        double x = 0, y = 0, w = 0, h = 0;
        t.trajectoryCarving->dimensions(&x, &y, &w, &h);
        EXPECT_NEAR(x + w / 2, r.boardW / 2.0, 1) << r.w;
        EXPECT_NEAR(y + h / 2, r.boardH / 2.0, 1) << r.w;
        EXPECT_TRUE(t.dirty);
        EXPECT_TRUE(t.bundles.isEmpty());
    }
}

TEST(PatternTrajectory, CopyAfterTheOwnerGrewBuildsALargerBoardWithBundlesOnTheNewStart)
{
    Fixture f;
    Carving* owner = rectangle(f.board.get(), 400, 300, 300, 100);
    PatternTrajectory t(owner);
    PatternBundle* b = addBead(t, 30, 20);
    // The settings are deliberately uneven, so that one the copy constructor dropped would show up
    // below as a different value.
    b->count = 4;
    b->angle = 30;
    b->hTilt = 15;
    b->center = true;
    b->equalSpacing = false;
    // The owner grows to 500 x 200.
    for (Vertex* v : owner->vertices()) {
        // The outline starts as 400 to 700 by 300 to 400. Moving the far x edge to 900 and the far
        // y edge to 500 leaves the near edges in place and gives 500 x 200.
        if (v->ConsPoint::x > 600)
            v->ConsPoint::set(900, v->ConsPoint::y, nullptr);
        if (v->ConsPoint::y > 350)
            v->ConsPoint::set(v->ConsPoint::x, 500, nullptr);
    }
    // The owner has to be brought up to date before the copy is made, since the copy sizes its
    // board from the owner as it is now: 2 * 500 + 20 = 1020 and 2 * 200 + 20 = 420.
    owner->updateVertices(false);
    owner->setDirty();
    PatternTrajectory copy(t);
    EXPECT_EQ(copy.board->faceWidthUnits(0), 1020);
    EXPECT_EQ(copy.board->faceHeightUnits(0), 420);
    EXPECT_TRUE(copy.dirty);
    // The settings are copied but the rendered pattern is not. The copy starts dirty and without a
    // body, so it has to be generated afresh for the new outline.
    EXPECT_EQ(copy.pattern.body, nullptr);
    ASSERT_EQ(copy.bundles.size(), 1);
    const PatternBundle* c = copy.bundles[0];
    EXPECT_EQ(c->count, 4);
    EXPECT_EQ(c->angle, 30);
    EXPECT_EQ(c->hTilt, 15);
    EXPECT_TRUE(c->center);
    EXPECT_FALSE(c->equalSpacing);
    ASSERT_TRUE(c->carving);
    EXPECT_EQ(c->carving->board(), copy.board);
    EXPECT_TRUE(c->carving->hidden);
    EXPECT_NE(c->outline, b->outline);
    double px = 0, py = 0;
    // The larger board moves the path's first sample, so the bundle's carving must be centred on
    // the copy's own path and not where it lay on the old board.
    copy.trajectoryCarving->getSmPath()->getPoint(0, px, py);
    double x = 0, y = 0, w = 0, h = 0;
    c->carving->dimensions(&x, &y, &w, &h);
    EXPECT_NEAR(x + w / 2, px, 1);
    EXPECT_NEAR(y + h / 2, py, 1);
}

// A pattern of zeros and a pattern without a body both give an empty list of splines, not a null
// result. The caller has to give each result back through SplineData::release.
TEST(PatternTrajectory, AllZeroPatternTracesToNoPaths)
{
    SplineData* empty = PatternTrajectory::outlineSplines(relief(8, 8, 0));
    EXPECT_TRUE(empty->splines->items.isEmpty());
    SplineData::release(empty);
    SplineData* none = PatternTrajectory::outlineSplines(Pattern());
    EXPECT_TRUE(none->splines->items.isEmpty());
    SplineData::release(none);
    SplineData* bead = PatternTrajectory::outlineSplines(relief(8, 4));
    EXPECT_FALSE(bead->splines->items.isEmpty());
    const TykMath::Rect2d box = bead->getBoundingBox();
    EXPECT_NEAR(box.width(), 8, 1);
    EXPECT_NEAR(box.height(), 4, 1);
    SplineData::release(bead);
}

// Every path is 1000 units long. With the count in charge, an open path has a copy at both ends,
// so 5 copies are 1000 / 4 = 250 apart; on a closed one the end meets the start, so they are 1000
// / 5 = 200 apart. With the spacing in charge and a count of 1, the path is filled: 300 fits at 0,
// 300, 600 and 900 when open, but a loop leaves out 900, just 100 short of the start.
TEST(PatternTrajectory, CopiesLandWhereTheCountsAndSpacingsSay)
{
    struct Row {
        const char* label;
        bool closed;
        int count;
        // With 0 the count decides and the update writes the resulting spacing back. With 1 the
        // spacing decides; a count of 1 is then raised to what fits, while a count of 4 at spacing
        // 200 stays at 4 although six copies would fit.
        int spacingSet;
        double spacingUnits; // board units
        // Centred copies spread evenly from the path's middle: three at spacing 100 lie at 400,
        // 500 and 600. A step of zero places nothing and leaves the count as it was.
        bool center;
        int width;
        std::vector<double> arcs;
        int countAfter;
        double spacingAfterUnits; // -1: not checked
    } rows[] = {
        {"count 5 open", false, 5, 0, 0, false, 20, {0, 250, 500, 750, 1000}, 5, 250},
        {"count 5 closed", true, 5, 0, 0, false, 20, {0, 200, 400, 600, 800}, 5, 200},
        {"spacing 300 open", false, 1, 1, 300, false, 20, {0, 300, 600, 900}, 4, -1},
        {"spacing 300 closed", true, 1, 1, 300, false, 20, {0, 300, 600}, 3, -1},
        {"spacing 200 under count 4", false, 4, 1, 200, false, 100, {0, 200, 400, 600}, 4, -1},
        {"spacing 100 centred", false, 3, 1, 100, true, 20, {400, 500, 600}, 3, -1},
        {"zero step", false, 3, 1, 0, false, 20, {}, 3, -1},
    };
    for (const Row& r : rows) {
        Fixture f;
        PatternTrajectory t(f.path(r.closed));
        PatternBundle* b = addBead(t, r.width, 10);
        const double upm = t.board->upm;
        b->count = r.count;
        b->spacingSet = r.spacingSet;
        b->equalSpacing = r.spacingSet == 0;
        // A bundle keeps its lengths divided by the board's upm, so board units are divided by it
        // on the way in and multiplied by it when read back.
        b->spacing = r.spacingUnits / upm;
        b->center = r.center;
        t.update(false);
        EXPECT_FALSE(t.dirty) << r.label;
        expectArcs(arcPositions(t, b), r.arcs, r.label);
        EXPECT_EQ(b->count, r.countAfter) << r.label;
        if (r.spacingAfterUnits >= 0) {
            EXPECT_NEAR(b->spacing * upm, r.spacingAfterUnits, 1.5) << r.label;
        }
    }
}

// While dragging, one copy at the tangent offset stands in for the whole run. The count must
// survive that, because the full update afterwards places the copies from it.
TEST(PatternTrajectory, DragUpdatePlacesOnlyTheFirstCopyAndLeavesTheCount)
{
    Fixture f;
    PatternTrajectory t(f.path(false));
    PatternBundle* b = addBead(t);
    b->count = 5;
    b->tangentOffset = 100.0 / t.board->upm;
    t.update(true);
    expectArcs(arcPositions(t, b), {100}, "drag");
    EXPECT_EQ(b->count, 5);
    // Clean: nothing is placed again until marked.
    t.update(false);
    // The drag update has already cleared the dirty flag, so a full update straight after it
    // changes nothing and the one copy stays. Code that ends a drag has to set dirty first to get
    // all five back.
    EXPECT_EQ(b->placements.size(), 1);
    t.dirty = true;
    t.update(false);
    EXPECT_EQ(b->placements.size(), 5);
}

// The 40 x 10 outline follows a path that runs along y, so the placed copy's box is 10 x 40. The
// bundle's own width and height describe the unturned bead and stay 40 and 10.
TEST(PatternTrajectory, CopiesTurnWithThePathAndKeepTheBundleSize)
{
    Fixture f;
    // Up the board: the outline's x axis turns onto the path direction.
    PatternTrajectory t(polygon(f.board.get(), {{500, 300}, {500, 1300}}, false));
    PatternBundle* b = addBead(t, 40, 10);
    t.update(false);
    ASSERT_EQ(b->placements.size(), 1);
    const TykMath::Rect2d box = b->placements[0]->getBoundingBox();
    EXPECT_NEAR(box.width(), 10, 1.5);
    EXPECT_NEAR(box.height(), 40, 1.5);
    EXPECT_EQ(b->width, 40);
    EXPECT_EQ(b->height, 10);
    // A flipped carving gives a negative size.
    b->carving->hFlip(true);
    // An update of a clean trajectory does nothing, so the flag is set here to make sure the
    // flipped size is measured again.
    t.dirty = true;
    t.update(false);
    EXPECT_EQ(b->width, -40);
}

// The loop is 40 units across, so 20 is the furthest an inward offset can go before the opposite
// sides meet. At 60 there is no curve left: getOffset returns null and flips offsetSide, and the
// copy is moved straight along the normal instead.
TEST(PatternTrajectory, CollapsedOffsetMovesCopiesAlongTheNormalAndFlipsTheSide)
{
    Fixture f;
    // A narrow loop: 40 units across, offset by 60 inwards has no curve.
    PatternTrajectory t(rectangle(f.board.get(), 500, 500, 400, 40));
    PatternBundle* b = addBead(t);
    const double upm = t.board->upm;
    SmPath* path = t.trajectoryCarving->getSmPath();
    double nx0 = 0, ny0 = 0;
    // Find the inward sign: the side whose offset stays inside the loop.
    const bool before = t.offsetSide;
    SmPath* inward = nullptr;
    double d = 0;
    for (double sign : {1.0, -1.0}) {
        // The side is put back before each try, so the check after the loop sees just the flip
        // made by the call that collapsed.
        t.offsetSide = before;
        inward = t.getOffset(path, sign * 60);
        if (!inward) {
            d = sign * 60;
            break;
        }
        // A curve from getOffset belongs to the caller and has to be deleted. The path from
        // getSmPath stays with its carving and is not deleted here.
        delete inward;
        inward = nullptr;
    }
    // d stays 0 when both signs gave a curve, and the rest of the test would then say nothing
    // about a collapsed offset.
    ASSERT_NE(d, 0) << "no side of a 60-unit offset collapsed";
    EXPECT_NE(t.offsetSide, before);
    (void)nx0;
    (void)ny0;
    b->normalOffset = d / upm;
    b->offsetCurve = true;
    t.dirty = true;
    t.update(false);
    ASSERT_EQ(b->placements.size(), 1);
    // The copy sits |d| off the path's first sample, along its normal.
    double px = 0, py = 0;
    path->getPoint(0, px, py);
    const TykMath::Vector3d at = b->placements[0]->transform.translation;
    // Checks the distance from the path's first sample but not the direction, so a copy moved to
    // the other side of the path would pass here too.
    EXPECT_NEAR(std::hypot(at.x - px, at.y - py), std::fabs(d), 1.0);
}

TEST(PatternTrajectory, OffsetCurveIsFollowedWhenItLands)
{
    Fixture f;
    PatternTrajectory t(f.path(false));
    PatternBundle* b = addBead(t);
    SmPath* path = t.trajectoryCarving->getSmPath();
    SmPath* curve = t.getOffset(path, 30);
    ASSERT_TRUE(curve);
    double px = 0, py = 0, cx = 0, cy = 0;
    path->getPoint(0, px, py);
    curve->getPoint(0, cx, cy);
    EXPECT_NEAR(std::hypot(cx - px, cy - py), 30, 2);
    // The same question again comes from the cache with the same answer.
    SmPath* again = t.getOffset(path, 30);
    ASSERT_TRUE(again);
    // The samples are compared and not the pointers: a cached answer still comes back as an object
    // of its own, which is why both curves are deleted below.
    EXPECT_EQ(again->samples(), curve->samples());
    delete curve;
    delete again;
    // The copy rides on the curve: 30 units off the path's start.
    b->normalOffset = 30.0 / t.board->upm;
    t.update(false);
    ASSERT_EQ(b->placements.size(), 1);
    const TykMath::Vector3d at = b->placements[0]->transform.translation;
    EXPECT_NEAR(std::hypot(at.x - px, at.y - py), 30, 2);
}

// Moving a bundle turns a board point into a distance along the path and a signed distance off it.
// The middle sample of the 1000-unit path gives 500 along and 0 off.
TEST(PatternTrajectory, MoveBundleOnThePathAndBeyondItsEnd)
{
    Fixture f;
    PatternTrajectory t(f.path(false));
    PatternBundle* b = addBead(t);
    SmPath* path = t.trajectoryCarving->getSmPath();
    const double upm = t.board->upm;
    double x = 0, y = 0;
    path->getPoint(path->sampleCount() / 2, x, y);
    // Cleared by hand so that the check below proves that moveBundle itself marks the trajectory.
    t.dirty = false;
    EXPECT_TRUE(t.moveBundle(b, int(std::lround(x)), int(std::lround(y))));
    EXPECT_NEAR(b->normalOffset, 0, 1e-9);
    EXPECT_NEAR(b->tangentOffset * upm, 500, 2);
    EXPECT_TRUE(t.dirty);
    double ex = 0, ey = 0;
    path->getPoint(path->sampleCount() - 1, ex, ey);
    t.moveBundle(b, int(ex) + 200, int(ey));
    // The point lies 200 units past the end, but the distance along the path stops at its length:
    // 1000, not 1200.
    EXPECT_NEAR(b->tangentOffset * upm, path->length(), 2);
    // Off to one side: the normal distance, signed.
    t.moveBundle(b, int(std::lround(x)), int(std::lround(y)) + 25);
    EXPECT_NEAR(std::fabs(b->normalOffset * upm), 25, 1);
}

// A face of depth values for the pattern read-back.
struct Face {
    // Cells are stored row by row and addressed as row, then column. A new face is 0 throughout,
    // which means uncarved.
    int w, h;
    std::vector<float> v;
    Face(int w_, int h_) : w(w_), h(h_), v(size_t(w_) * h_, 0) {}
    float& at(int r, int c) { return v[size_t(r) * w + c]; }
    std::function<float(int, int)> depth() const
    {
        // The function holds a pointer to this Face and no copy of its cells, so the Face must
        // outlive it. Later changes to the cells show through it.
        return [this](int r, int c) { return v[size_t(r) * w + c]; };
    }
};

// The pattern turns depths upside down: the deepest cut gets cell value 1 and the shallowest about
// 1048576. Uncarved cells that join up with the border become 0, the background, but an uncarved
// cell shut in by the ring counts as full height.
TEST(PatternTrajectory, RenderedDepthsBecomeTheTrajectoryPattern)
{
    struct Row {
        float low, high;
        int fullScale;
    } rows[] = {{16, 64, 1048575}, {16, 39, 1048574}};
    for (const Row& r : rows) {
        // A carved ring 16 to 64 deep round an uncarved centre cell, on a
        // face of 60 x 40 at 128 units per inch (a margin of 4 cells).
        Face face(60, 40);
        for (int y = 10; y <= 14; ++y)
            for (int x = 20; x <= 24; ++x)
                face.at(y, x) = (x == 22 && y == 12) ? 0 : r.low;
        face.at(10, 20) = r.high;
        int x0 = -1, y0 = -1;
        const Pattern p = PatternTrajectory::patternFromDepths(face.depth(), 60, 40, 128, &x0, &y0);
        ASSERT_TRUE(p.body) << r.high;
        EXPECT_EQ(p.name, QStringLiteral("Trajectory"));
        // The carved cells span columns 20 to 24 and rows 10 to 14. A margin of 4 puts the corner
        // at 16 and 6 and makes each side 5 + 2 * 4 = 13 cells.
        EXPECT_EQ(x0, 16);
        EXPECT_EQ(y0, 6);
        EXPECT_EQ(p.body->width(), 13);
        EXPECT_EQ(p.body->height(), 13);
        EXPECT_EQ(p.body->depth, r.fullScale) << r.high;
        EXPECT_EQ(p.body->resolution, 128);
        // The rise is one less than the difference between the deepest and shallowest cut, divided
        // by 128 * 16. For 64 and 16 that is 47 / 2048, or about 0.023.
        EXPECT_FLOAT_EQ(p.body->rise, float((r.high - r.low - 1) / (128 * 16.0))) << r.high;
        // Takes the row and column on the face and shifts them into the pattern, whose cell()
        // wants the column first.
        auto cell = [&](int y, int x) { return p.body->cell(x - x0, y - y0); };
        EXPECT_EQ(cell(6, 16), 0);            // background joined to the border
        EXPECT_EQ(cell(10, 20), 1);           // the deepest cut
        EXPECT_EQ(cell(12, 22), 1048576);     // enclosed, uncarved
        EXPECT_NEAR(cell(11, 21), 1048576, 1); // the shallowest cut
    }
    Face blank(30, 20);
    // Odd starting values show that a face without any carving leaves the caller's position alone
    // as well as giving a pattern without a body.
    int x0 = 7, y0 = 9;
    const Pattern none = PatternTrajectory::patternFromDepths(blank.depth(), 30, 20, 128, &x0, &y0);
    EXPECT_EQ(none.body, nullptr);
    EXPECT_EQ(x0, 7);
    EXPECT_EQ(y0, 9);
}

TEST(PatternTrajectory, PreviewRendersTheCopiesAndMakesThePatternOnlyWhenAsked)
{
    Fixture f;
    Carving* owner = f.path(false);
    PatternTrajectory t(owner);
    PatternBundle* b = addBead(t, 24, 24);
    b->carving->currentCut->setDepth(40);
    b->count = 3;
    // Marker values: a preview that isn't asked for the pattern must leave the position and depth
    // as they were.
    t.patternX = 11;
    t.patternY = 12;
    t.depth = 13;
    t.genPreview(false);
    EXPECT_EQ(t.pattern.body, nullptr);
    EXPECT_EQ(t.patternX, 11);
    EXPECT_EQ(t.patternY, 12);
    EXPECT_EQ(t.depth, 13);
    // Three preview carvings besides the outline copy and the bundle's.
    EXPECT_EQ(t.board->rootList(0).size(), 5);
    t.genPreview(true);
    EXPECT_EQ(t.board->rootList(0).size(), 5); // the earlier preview went
    ASSERT_TRUE(t.pattern.body);
    // The depth is that of the deepest cut in the render, here the bead's own 40, and replaces the
    // marker 13.
    EXPECT_EQ(t.depth, 40);
    // The run of three beads over a 1000-unit path, with margins.
    EXPECT_GT(t.pattern.width(), 1000);
    // The outer copies are centred on the path's ends, so the run is about 1000 + 2 * 12 for half
    // a bead at each end + 2 * 4 of margin = 1032 wide.
    EXPECT_LT(t.pattern.width(), 1100);
    // Carried over to the owner's board: about the path's start less the
    // bead's half size and the margin.
    EXPECT_NEAR(t.patternX, 300 - 12 - 4, 3);
    // The position is on the owner's board, not the working board: the path starts at 300, 700,
    // which gives about 284 and 684.
    EXPECT_NEAR(t.patternY, 700 - 12 - 4, 3);
}

// Without bundles the render has no cut in it. Asking for the pattern is then not an error: the
// body stays null and the earlier position is kept.
TEST(PatternTrajectory, PreviewWithNothingCarvedGivesAnEmptyPattern)
{
    Fixture f;
    PatternTrajectory t(f.path(false));
    t.patternX = 5;
    t.genPreview(true);
    EXPECT_EQ(t.pattern.body, nullptr);
    EXPECT_EQ(t.patternX, 5);
    EXPECT_EQ(t.depth, 0);
}

// The destructor's body runs before the members go, so the carving is deleted while its board
// still exists. A failed load leaves a null pointer, which delete accepts.
struct Loaded {
    std::unique_ptr<Board> board = makeBoard(128, 3000, 2000);
    Carving* carving = nullptr;
    QString error;
    ~Loaded() { delete carving; }
};

// The bytes are taken by value because QBuffer needs a QByteArray it may change, and the test's
// own record must stay as it was. The error text is copied out since the Fio ends with this
// function.
std::unique_ptr<Loaded> loaded(QByteArray bytes)
{
    auto r = std::make_unique<Loaded>();
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Read);
    r->carving = static_cast<Carving*>(CarvingNode::load(&fio, r->board.get(), 0, false));
    r->error = fio.errorText;
    return r;
}

// A trajectory laid along an open path with up to three bundles, set on its owner.
Carving* withTrajectory(Fixture& f, int bundles)
{
    Carving* owner = f.path(false);
    auto* t = new PatternTrajectory(owner);
    for (int i = 0; i < bundles; ++i) {
        // Each setting varies with i, so a field that is skipped, swapped with its neighbour or
        // read from the wrong bundle comes back different. The fractions are exact in binary.
        PatternBundle* b = addBead(*t, 20 + 4 * i, 10 + i);
        b->count = 2 + i;
        b->spacing = 0.5 + i;
        b->spacingSet = i % 2;
        b->hTilt = 10 * i;
        b->vTilt = -5 * i;
        b->tangentOffset = 0.25 * i;
        b->normalOffset = -0.125 * i;
        b->center = i == 1;
        b->offsetCurve = i != 2;
        b->equalSpacing = false;
        b->angle = 15 * i;
    }
    t->genPreview(true);
    // Set after genPreview, which writes these three itself. The distinct bytes let the tests find
    // this place in the saved record.
    t->patternX = 0x11223344;
    t->patternY = 0x55667788;
    t->depth = 0x0A0B0C0D;
    owner->setPatternTrajectory(t, false);
    t->dirty = false; // the carving marks it on taking it
    return owner;
}

TEST(PatternTrajectory, RecordReadsBackInsideItsCarving)
{
    for (int n : {0, 1, 3}) {
        Fixture f;
        Carving* owner = withTrajectory(f, n);
        const PatternTrajectory* t = owner->trajectory;
        const QByteArray bytes = saved(owner);
        auto r = loaded(bytes);
        ASSERT_TRUE(r->carving) << n << qPrintable(r->error);
        const PatternTrajectory* back = r->carving->trajectory;
        ASSERT_TRUE(back) << n;
        EXPECT_EQ(back->carving, r->carving);
        ASSERT_TRUE(back->board);
        EXPECT_FALSE(back->board->trajectoryBoard); // a read board is only read
        ASSERT_TRUE(back->trajectoryCarving);
        EXPECT_EQ(back->trajectoryCarving->name, QStringLiteral("Trajectory"));
        EXPECT_EQ(back->patternX, 0x11223344);
        EXPECT_EQ(back->patternY, 0x55667788);
        EXPECT_EQ(back->depth, 0x0A0B0C0D);
        EXPECT_FALSE(back->dirty);
        ASSERT_TRUE(back->pattern.body);
        // With no bundles there is no pattern to save, yet the record reads back with a body one
        // cell wide. A loaded trajectory therefore can't be told to be empty by its body being
        // null.
        EXPECT_EQ(back->pattern.width(), n ? t->pattern.width() : 1);
        ASSERT_EQ(back->bundles.size(), n);
        for (int i = 0; i < n; ++i) {
            const PatternBundle* a = t->bundles[i];
            const PatternBundle* c = back->bundles[i];
            EXPECT_EQ(c->Pattern::width(), a->Pattern::width()) << i;
            EXPECT_EQ(c->angle, a->angle) << i;
            EXPECT_EQ(c->width, a->width) << i;
            EXPECT_EQ(c->height, a->height) << i;
            EXPECT_EQ(c->count, a->count) << i;
            EXPECT_DOUBLE_EQ(c->spacing, a->spacing) << i;
            EXPECT_EQ(c->spacingSet, a->spacingSet) << i;
            EXPECT_EQ(c->hTilt, a->hTilt) << i;
            EXPECT_EQ(c->vTilt, a->vTilt) << i;
            EXPECT_DOUBLE_EQ(c->tangentOffset, a->tangentOffset) << i;
            EXPECT_DOUBLE_EQ(c->normalOffset, a->normalOffset) << i;
            EXPECT_EQ(c->center, a->center) << i;
            EXPECT_EQ(c->offsetCurve, a->offsetCurve) << i;
            EXPECT_TRUE(c->equalSpacing) << i; // not stored
            ASSERT_TRUE(c->carving) << i;
            EXPECT_EQ(c->carving->board(), back->board) << i;
            EXPECT_TRUE(c->outline) << i;
        }
        // Each item takes four bytes, high byte first, so the 20 bytes searched for are five
        // integers. The dirty item is 0 because withTrajectory cleared the flag before saving.
        if (n == 0) {
            // Items 5 to 9 end the record: x, y, depth, dirty 0, count 0.
            EXPECT_TRUE(bytes.contains(QByteArray::fromHex("11223344556677880A0B0C0D0000000000000000")));
        }
    }
}

TEST(PatternTrajectory, DamagedRecordsFailTheCarvingCleanly)
{
    Fixture f;
    const QByteArray bytes = saved(withTrajectory(f, 1));
    const QByteArray tail = QByteArray::fromHex("11223344556677880A0B0C0D00000000");
    const qsizetype at = bytes.indexOf(tail);
    ASSERT_GT(at, 0);
    // The tail is 16 bytes: x, y, depth and the dirty flag. The bundle count follows it directly,
    // so the replacements below overwrite four bytes and keep the record's length.
    const qsizetype countAt = at + tail.size();
    struct Row {
        const char* label;
        QByteArray bytes;
    };
    std::vector<Row> rows;
    QByteArray negative = bytes;
    negative.replace(countAt, 4, QByteArray::fromHex("FFFFFFFF"));
    rows.push_back({"negative count", negative});
    QByteArray more = bytes;
    more.replace(countAt, 4, QByteArray::fromHex("7FFFFFFF"));
    rows.push_back({"count past the bundles", more});
    // The cut falls 26 bytes into the first bundle, after the four bytes of the count.
    rows.push_back({"cut in the bundle", bytes.left(countAt + 30)});
    rows.push_back({"cut before the pattern", bytes.left(at - 20)});
    rows.push_back({"cut in the working board", bytes.left(at / 2)});
    for (const Row& r : rows) {
        auto back = loaded(r.bytes);
        // A damaged trajectory fails the whole carving: the loader returns null with an error
        // text, not a carving without its trajectory.
        EXPECT_EQ(back->carving, nullptr) << r.label;
        EXPECT_FALSE(back->error.isEmpty()) << r.label;
    }
}

TEST(PatternTrajectory, MainBoardDrawsTheCopiesAndFollowsAnEditOfThePath)
{
    Fixture f;
    Carving* owner = f.path(false);
    auto* t = new PatternTrajectory(owner);
    PatternBundle* b = addBead(*t, 24, 24);
    b->carving->currentCut->setDepth(40);
    b->count = 3;
    owner->setPatternTrajectory(t, false);
    // Taking the trajectory marked it dirty, so this render has to generate the pattern before
    // drawing. Nothing in the test calls genPreview itself.
    f.board->render(Board::Face0, false, nullptr);
    ASSERT_TRUE(t->pattern.body);
    EXPECT_FALSE(t->dirty);
    const int x = t->patternX, y = t->patternY;
    const BoardFaceSource* face = f.board->faceSource();
    // The middle bead of three lies at the path's middle.
    EXPECT_GT(face->faceDepth(0, 700, 800), 0);
    // faceDepth takes the row before the column. Column 800 is the path's middle, 300 + 500; row
    // 900 is still bare here and becomes the path's row after the move.
    EXPECT_EQ(face->faceDepth(0, 900, 800), 0);
    // The path moves 200 units up the board: the copies follow.
    for (Vertex* v : owner->vertices())
        v->ConsPoint::set(v->ConsPoint::x, 900, nullptr);
    owner->updateVertices(false);
    // Marking the owner dirty passes on to its trajectory, which makes the next render regenerate
    // the copies. The position must then move by exactly the 200 units of the edit.
    owner->setDirty();
    EXPECT_TRUE(t->dirty);
    f.board->renderReal();
    EXPECT_EQ(owner->trajectory, t); // regenerated in place
    EXPECT_EQ(t->patternX, x);
    EXPECT_EQ(t->patternY, y + 200);
    EXPECT_GT(face->faceDepth(0, 900, 800), 0);
    EXPECT_EQ(face->faceDepth(0, 700, 800), 0);
}

TEST(PatternTrajectory, RebuildOnARenderWorkerLeavesTheBoardWithTheWindowsThread)
{
    Fixture f;
    PatternTrajectory t(f.path(false));
    addBead(t, 24, 24);
    // The worker uses t by reference without a lock, so the test waits for it to finish before
    // looking at t again.
    std::unique_ptr<QThread> worker(QThread::create([&t] { t.regenerate(); }));
    worker->start();
    ASSERT_TRUE(worker->wait(60000));
    ASSERT_TRUE(t.board);
    // A QObject belongs to the thread that created it. A board left with the worker would get no
    // queued events once that thread has ended, so a rebuild there must hand it to the
    // application's thread.
    EXPECT_EQ(t.board->thread(), QCoreApplication::instance()->thread());
    EXPECT_TRUE(t.pattern.body);
    EXPECT_FALSE(t.dirty);
}

TEST(PatternTrajectory, GroupRenderedAloneTakesTheTrajectoryRelief)
{
    Fixture f;
    Carving* owner = f.path(false);
    auto* t = new PatternTrajectory(owner);
    addBead(*t, 24, 24)->count = 3;
    t->genPreview(true);
    ASSERT_TRUE(t->pattern.body);
    owner->setPatternTrajectory(t, false);
    owner->currentCut->setDepth(30);
    auto* group = new CarvingGroup(f.board.get(), 0, nullptr);
    auto* inner = new CarvingGroup(f.board.get(), 0, nullptr);
    ASSERT_TRUE(inner->moveTo(group, nullptr));
    ASSERT_TRUE(owner->moveTo(inner, nullptr));
    // Renders the outer group alone; the owner sits two levels down, so the call has to reach
    // through the inner group as well.
    f.board->renderDecorations(group);
    // The same body object is expected, not an equal copy of it. The depth checked last is the
    // owner's own cut depth of 30.
    EXPECT_EQ(owner->renderPattern.body, t->pattern.body);
    EXPECT_EQ(owner->renderX, t->patternX);
    EXPECT_EQ(owner->renderY, t->patternY);
    EXPECT_EQ(owner->renderWidth, t->pattern.width());
    EXPECT_EQ(owner->renderHeight, t->pattern.height());
    EXPECT_EQ(owner->renderDepth, 30);
}

TEST(PatternTrajectory, ReplacedTrajectoriesLiveWhileAnEventHoldsThem)
{
    // An OK after the self-update, undone and redone, then the history
    // cleared. Run under the address sanitizer, a use after free, a double
    // free or a leak shows here.
    Fixture f;
    f.history = std::make_unique<Undo>(50);
    f.board->setUndo(f.history.get());
    Undo* history = f.history.get();
    Carving* owner = f.path(false);
    auto* first = new PatternTrajectory(owner);
    addBead(*first);
    // A checkpoint opens the step that the next change is recorded in, so it has to come before
    // setPatternTrajectory.
    history->checkPoint(QStringLiteral("One"));
    owner->setPatternTrajectory(first, true);
    owner->setDirty();
    f.board->render(Board::Face0, false, nullptr); // the self-update
    EXPECT_EQ(owner->trajectory, first);
    auto* second = new PatternTrajectory(*first);
    history->checkPoint(QStringLiteral("Two"));
    owner->setPatternTrajectory(second, true);
    history->checkPoint(QStringLiteral("Three"));
    // Step "Three" holds no change and costs no undo of its own: this one call already takes back
    // "Two". The same pointer must return, so a replaced trajectory has to stay alive as long as a
    // step can bring it back.
    ASSERT_TRUE(history->undo(nullptr, false));
    EXPECT_EQ(owner->trajectory, first);
    owner->setDirty();
    f.board->render(Board::Face0, false, nullptr);
    ASSERT_TRUE(history->redo(nullptr));
    EXPECT_EQ(owner->trajectory, second);
    owner->setDirty();
    f.board->render(Board::Face0, false, nullptr);
    ASSERT_TRUE(history->undo(nullptr, false));
    ASSERT_TRUE(history->undo(nullptr, false));
    // Before "One" the owner had no trajectory, so now both are kept by the history alone.
    EXPECT_EQ(owner->trajectory, nullptr);
    ASSERT_TRUE(history->redo(nullptr));
    EXPECT_EQ(owner->trajectory, first);
    // A new change drops the redo step and with it the second trajectory.
    history->checkPoint(QStringLiteral("Four"));
    owner->setPatternTrajectory(new PatternTrajectory(*first), true);
    // The steps go while the owner still holds the newest trajectory, which must survive this and
    // be freed once, when the fixture's board goes.
    history->clear();
}

} // namespace trajectorytest
