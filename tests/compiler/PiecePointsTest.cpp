// Tool-path points: the reduction of point blocks by a tolerance (one chunk
// and chunks joined in order), the packing of points into the two formats,
// and the merge of near points with the cap on the machine's point rate.
#include "ScriptFixture.h"
#include "SwitchedEnv.h"

#include "compiler/PointReduce.h"

#include "support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace piecepointstest {

using namespace scriptfx;

namespace {

using Pts = std::vector<std::vector<float>>;

// The view borrows the caller's floats, so the vector must stay alive and unchanged until the
// reduction has read it. The count is in floats, not points: three points of stride 4 give 12.
// With dims 3, x, y and z are the coordinates, and the fourth float is the velocity.
GDataType chunkOf(const std::vector<float>& floats, int stride, double tolerance)
{
    GDataType g;
    g.view = floats.data();
    g.count = int(floats.size());
    g.stride = stride;
    g.dims = 3;
    g.tolerance = tolerance;
    return g;
}

// Lays the points end to end without padding, which is the layout a stride describes. A row with a
// different number of floats would shift each point after it.
std::vector<float> flat(const Pts& pts)
{
    std::vector<float> out;
    for (const auto& p : pts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Reads through data() because the result of a reduction is not read from the caller's view. The
// loop condition stops before an incomplete last point, and an empty chunk gives an empty list.
Pts points(const GDataType& g)
{
    Pts out;
    for (int i = 0; i + g.stride <= g.count; i += g.stride)
        out.emplace_back(g.data() + i, g.data() + i + g.stride);
    return out;
}

// The expected points are worked out by hand. In the bend case the line from (0, 0) to (2, 0.01)
// passes 0.005 from (1, 0), more than 0.001, so that point stays. The line from (1, 0) to (3,
// 0.02) runs through (2, 0.01), which goes. A point's velocity belongs to the segment arriving at
// it, so the change at x = 3 keeps x = 2 as the end of the slower run.
TEST(PointReduce, OneChunk)
{
    const struct {
        const char* what;
        Pts in;
        double tolerance;
        Pts out;
    } cases[] = {
        {"collinear triple", {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}}, 0.001, {{0, 0, 0, 1}, {2, 0, 0, 1}}},
        {"one point", {{5, 6, 7, 1}}, 0.001, {{5, 6, 7, 1}}},
        {"two points", {{5, 6, 7, 1}, {5, 6, 7, 1}}, 0.001, {{5, 6, 7, 1}, {5, 6, 7, 1}}},
        {"no points", {}, 0.001, {}},
        {"a bend beyond the tolerance", {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0.01f, 0, 1}, {3, 0.02f, 0, 1}}, 0.001,
         {{0, 0, 0, 1}, {1, 0, 0, 1}, {3, 0.02f, 0, 1}}},
        {"a velocity change ends the run before it",
         {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 2}, {4, 0, 0, 2}, {5, 0, 0, 2}},
         0.001,
         {{0, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 2}, {5, 0, 0, 2}}},
        {"tolerance 0: the last segment never merges",
         {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}},
         0,
         {{0, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}}},
        {"tolerance 0: a straight run merges, a bend stays",
         {{0, 0, 0, 1}, {1, 0.1f, 0, 1}, {2, 0.2f, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}, {5, 0, 0, 1}},
         0,
         {{0, 0, 0, 1}, {2, 0.2f, 0, 1}, {3, 0, 0, 1}, {4, 0, 0, 1}, {5, 0, 0, 1}}},
        {"a coincident point closing a run is written twice",
         {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}, {2, 0, 0, 1}, {2, 1, 0, 1}, {2, 2, 0, 1}, {2, 3, 0, 1}},
         0.001,
         {{0, 0, 0, 1}, {2, 0, 0, 1}, {2, 0, 0, 1}, {2, 3, 0, 1}}},
    };
    for (const auto& c : cases) {
        // The chunk only points into this vector, so it needs a name that lives through the call
        // and the checks after it.
        const std::vector<float> in = flat(c.in);
        const GDataType out = reduceFn(chunkOf(in, 4, c.tolerance));
        // Compared without a tolerance: a kept point has to be an input point copied unchanged,
        // not one moved onto the fitted line.
        EXPECT_EQ(points(out), c.out) << c.what;
        EXPECT_EQ(out.stride, 4) << c.what;
        // The result carries tolerance 0 whatever tolerance went in.
        EXPECT_EQ(out.tolerance, 0) << c.what;
    }
}

// The distance of q from the line through a and b over x, y, z.
double offLine(const float* a, const float* b, const float* q)
{
    // Widened to double before subtracting, so that the rounding of this check stays far below the
    // tolerances it judges.
    double u[3], d[3], uu = 0, dd = 0, du = 0;
    for (int k = 0; k < 3; ++k) {
        u[k] = double(b[k]) - a[k];
        d[k] = double(q[k]) - a[k];
        uu += u[k] * u[k];
        dd += d[k] * d[k];
        du += d[k] * u[k];
    }
    // Pythagoras: the squared distance from a, less the squared part along the line. With a =
    // (0,0,0), b = (2,0,0) and q = (1,0.5,0), uu is 4, dd 1.25 and du 2, which leaves 0.25 and a
    // distance of 0.5. If a and b coincide there is no direction to divide by, and the distance
    // from a counts. The max keeps a tiny negative rounding result from turning into NaN.
    return std::sqrt(std::max(0.0, uu > 1e-18 ? dd - du * du / uu : dd));
}

// A wandering path with long nearly straight runs and velocity changes.
std::vector<float> wander(int n, quint32 seed)
{
    // A fixed seed gives the same path on each run, so a failure reported with its seed can be
    // repeated.
    QRandomGenerator rng(seed);
    std::vector<float> out;
    double x = 0, y = 0, z = 0.1, dx = 0.01, dy = 0;
    float v = 1;
    for (int i = 0; i < n; ++i) {
        // A new heading comes about once in 40 points, which leaves straight stretches long enough
        // to be reduced.
        if (rng.bounded(40) == 0) {
            dx = (rng.generateDouble() - 0.5) * 0.02;
            dy = (rng.generateDouble() - 0.5) * 0.02;
        }
        if (rng.bounded(100) == 0)
            v = float(1 + rng.bounded(4));
        // The jitter is at most 5e-5 a step, a tenth of the 0.0005 tolerance used below, so it
        // does not by itself make each point a bend. The constant 1e-3 adds a steady drift along
        // x.
        x += dx + (rng.generateDouble() - 0.5) * 1e-4 + 1e-3;
        y += dy + (rng.generateDouble() - 0.5) * 1e-4;
        z += (rng.generateDouble() - 0.5) * 1e-4;
        out.insert(out.end(), {float(x), float(y), float(z), v});
    }
    return out;
}

// Checks the promise of the reduction from outside, without knowing how it picks its points: first
// recover which input points were kept, then measure each dropped one against the segment that
// replaced it.
TEST(PointReduce, EveryDroppedPointLiesWithinTheToleranceOfItsKeptSegment)
{
    const double tolerance = 0.0005;
    for (quint32 seed : {1u, 2u, 3u, 4u}) {
        const std::vector<float> in = wander(3000, seed);
        const GDataType out = reduceFn(chunkOf(in, 4, tolerance));
        // The kept points are a subsequence of the input.
        std::vector<int> kept;
        int j = 0;
        // One pass over the input, with j moving on only when the next output point is found. The
        // 16 bytes are the four floats of a point, compared bit for bit. Reaching the end of the
        // output therefore proves both that its points come from the input and that their order is
        // unchanged.
        for (int i = 0; i < int(in.size() / 4) && j < out.count / 4; ++i)
            if (std::memcmp(&in[size_t(i) * 4], out.data() + size_t(j) * 4, 16) == 0) {
                kept.push_back(i);
                ++j;
            }
        ASSERT_EQ(j, out.count / 4) << seed;
        // Both ends have to survive, or the path would start or stop somewhere else.
        EXPECT_EQ(kept.front(), 0);
        EXPECT_EQ(kept.back(), int(in.size() / 4) - 1);
        EXPECT_LT(kept.size(), in.size() / 4) << "nothing was reduced";
        for (size_t k = 0; k + 1 < kept.size(); ++k) {
            const float* a = &in[size_t(kept[k]) * 4];
            const float* b = &in[size_t(kept[k + 1]) * 4];
            for (int i = kept[k] + 1; i < kept[k + 1]; ++i) {
                const float* q = &in[size_t(i) * 4];
                // The extra 1e-7 allows for rounding in the float coordinates.
                EXPECT_LE(offLine(a, b, q), tolerance + 1e-7) << seed << " point " << i;
                // No velocity changes inside a kept segment.
                EXPECT_EQ(q[3], b[3]) << seed << " point " << i;
            }
        }
    }
}

// Splitting the work over threads must not show in the bytes: the same call gives the same block
// again, and that block equals the chunks reduced one by one and put together by position.
TEST(PointReduce, ChunksAreJoinedInOrderAndTheResultDoesNotDependOnTiming)
{
    const std::vector<float> in = wander(4000, 9);
    const QByteArray block(reinterpret_cast<const char*>(in.data()), qsizetype(in.size() * 4));
    auto board = makeBoard();
    Piece piece(nullptr, nullptr, board.get(), BOARD_FLAT);
    // The arguments after the block are the thread count, the floats per point, the coordinates
    // that count for distance, and the tolerance.
    const QByteArray four = piece._reducePoints(block, 4, 4, 3, 0.001);
    EXPECT_EQ(piece._reducePoints(block, 4, 4, 3, 0.001), four);
    // Four chunks of 1000 points, each reduced alone, in order.
    QByteArray joined;
    for (int c = 0; c < 4; ++c) {
        // Offsets are in floats: 4000 floats are 1000 points of stride 4. Each chunk keeps its own
        // first and last point, so both points at a joint survive even where the path runs
        // straight through.
        const std::vector<float> part(in.begin() + c * 4000, in.begin() + (c + 1) * 4000);
        const GDataType r = reduceFn(chunkOf(part, 4, 0.001));
        joined.append(reinterpret_cast<const char*>(r.data()), r.count * 4);
    }
    EXPECT_EQ(four, joined);
    // More threads than points: one chunk a point at most.
    const QByteArray few = block.left(3 * 16);
    // Three points of 16 bytes for eight threads. A chunk of one point has nothing to drop, so the
    // block comes back as it was.
    EXPECT_EQ(piece._reducePoints(few, 8, 4, 3, 0.001), few);
    EXPECT_TRUE(piece._reducePoints(QByteArray(), 4, 4, 3, 0.001).isEmpty());
    // The counter is shared by all pieces and other tests may have raised it already, so only a
    // lower bound can be checked. Three of the calls above had points to reduce.
    EXPECT_GE(Piece::_reduceCalls.load(), 3);
}

// A reduction takes the room an earlier one handed back: whatever that room
// held (the points of a larger block reduced on two threads in stretches, or
// of a short one), each block comes back with its own points, the same as its
// halves reduced one after the other.
TEST(PointReduce, RoomReusedFromAnEarlierReductionHoldsNoneOfItsPoints)
{
    auto board = makeBoard();
    Piece piece(nullptr, nullptr, board.get(), BOARD_FLAT);
    // Builds the expected result directly with reduceFn, without going through the piece, so it
    // cannot be touched by reused room.
    auto halvesOneByOne = [](const std::vector<float>& in) {
        // Dividing by 8 before multiplying by 4 puts the cut on a whole point: 1200000 floats give
        // 600000, the first 150000 points. Cutting elsewhere would mix the coordinates of
        // neighbouring points.
        const size_t half = in.size() / 8 * 4;
        QByteArray joined;
        for (const auto& part : {std::vector<float>(in.begin(), in.begin() + qsizetype(half)),
                                 std::vector<float>(in.begin() + qsizetype(half), in.end())}) {
            const GDataType r = reduceFn(chunkOf(part, 4, 0.001));
            joined.append(reinterpret_cast<const char*>(r.data()), r.count * 4);
        }
        return joined;
    };
    // Halves long enough to be cut into stretches, and a block of a few points.
    const std::vector<float> large = wander(300000, 21);
    const std::vector<float> small = wander(600, 22);
    const QByteArray wantLarge = halvesOneByOne(large);
    const QByteArray wantSmall = halvesOneByOne(small);
    // The small result has to be far shorter than the large one, so that points left over from the
    // large block would show in its size or content.
    ASSERT_LT(wantSmall.size(), wantLarge.size() / 10);
    const QByteArray largeBlock(reinterpret_cast<const char*>(large.data()), qsizetype(large.size() * 4));
    const QByteArray smallBlock(reinterpret_cast<const char*>(small.data()), qsizetype(small.size() * 4));
    // Alternating the sizes over several rounds makes the small block follow the large one and the
    // large one follow the small one.
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(piece._reducePoints(largeBlock, 2, 4, 3, 0.001), wantLarge) << "round " << round;
        EXPECT_EQ(piece._reducePoints(smallBlock, 2, 4, 3, 0.001), wantSmall) << "round " << round;
    }
}

// Copies the bytes instead of casting the pointer, so the block's alignment does not matter. The
// size is in bytes, four to a float.
std::vector<float> floatsOf(const QByteArray& block)
{
    std::vector<float> out(size_t(block.size() / 4));
    std::memcpy(out.data(), block.constData(), out.size() * 4);
    return out;
}

TEST(PiecePoints, PackingInBothFormats)
{
    auto board = makeBoard(); // 256 units long at 32 units per inch: 8 in
    Piece piece(nullptr, nullptr, board.get(), BOARD_FLAT);
    // Each point is x, y, z, velocity and power. The first format leaves the power out; the second
    // puts it before the velocity when there is a laser.
    const QList<Piece::VelPoint> pts{{1, 2, 0.5, 3, 40}, {4, 5, 0.25, 5, 60}};
    // The three flags choose the second format, the fourth axis and the laser, in that order; the
    // last two numbers are the head offsets in x and y.
    QByteArray first = piece._writePoints(pts, false, false, false, 0, 0);
    EXPECT_EQ(first.size(), 2 * 16);
    EXPECT_EQ(floatsOf(first), std::vector<float>({1, 2, 0.5f, 3, 4, 5, 0.25f, 5}));
    // A laser on a flat board: the head offsets move it.
    first = piece._writePoints(pts, false, false, true, 0.25, 1.5);
    EXPECT_EQ(floatsOf(first), std::vector<float>({1.25f, 3.5f, 0.5f, 3, 4.25f, 6.5f, 0.25f, 5}));
    // Five floats a point now, with the power in front of the velocity, while the offsets are
    // applied as in the first format.
    QByteArray laser = piece._writePoints(pts, true, false, true, 0.25, 1.5);
    EXPECT_EQ(floatsOf(laser), std::vector<float>({1.25f, 3.5f, 0.5f, 40, 3, 4.25f, 6.5f, 0.25f, 60, 5}));
    // The fourth axis with a laser: w, x, 0, z, power, velocity; the
    // velocity scaled by one turn over the board length and capped.
    const float scale = float(18.84955592153876 / 8);
    QByteArray w = piece._writePoints(pts, true, true, true, 0.25, 1.5);
    // Six floats a point, 24 bytes.
    EXPECT_EQ(w.size(), 2 * 24);
    const std::vector<float> f = floatsOf(w);
    // The first float is the point's y without the 1.5 offset; x still gets its 0.25.
    EXPECT_EQ(std::vector<float>(f.begin(), f.begin() + 5), std::vector<float>({2, 1.25f, 0, 0.5f, 40}));
    // The scale is about 2.356, so velocity 3 becomes about 7.07 and stays under the cap of 9.
    EXPECT_FLOAT_EQ(f[5], std::min(3 * scale, 9.0f));
    // The second point's velocity, 5, would become about 11.8 and is held at 9.
    EXPECT_EQ(f[11], 9.0f);
    // Without a laser the fourth axis keeps its velocity.
    const std::vector<float> plain = floatsOf(piece._writePoints(pts, true, true, false, 0.25, 1.5));
    // Without a laser neither head offset is applied and no power is written, so a point has five
    // floats.
    EXPECT_EQ(plain, std::vector<float>({2, 1, 0, 0.5f, 3, 5, 4, 0, 0.25f, 5}));
    EXPECT_TRUE(piece._writePoints({}, false, false, false, 0, 0).isEmpty());
}

// The cap is 1000 points a second, approached to 0.999 of it: a segment of 0.002 in at 4 in/s
// would need 2000, so its velocity drops to 0.002 x 1000 x 0.999 = 1.998. In the laser case the
// second point is near the first but differs in power and stays, slowed; the third has the
// second's power and merges.
TEST(PiecePoints, NearPointsMergeAndFastSegmentsSlowDown)
{
    auto board = makeBoard();
    Piece piece(nullptr, nullptr, board.get(), BOARD_FLAT);
    const struct {
        const char* what;
        Pts in;
        bool formatV2, wAxis, laser;
        Pts out;
        int merged, slowed;
    } cases[] = {
        {"a point 0.0004 in on merges",
         {{0, 0, 0, 1}, {0.0004f, 0, 0, 1}, {1, 0, 0, 1}},
         false, false, false,
         {{0, 0, 0, 1}, {1, 0, 0, 1}},
         1, 0},
        {"the last point stays",
         {{0, 0, 0, 1}, {1, 0, 0, 1}, {1.0004f, 0, 0, 1}},
         false, false, false,
         {{0, 0, 0, 1}, {1, 0, 0, 1}, {1.0004f, 0, 0, float(0.0004 * 1000 * 0.999)}},
         0, 1},
        {"0.002 in at 4 in/s", {{0, 0, 0, 4}, {0.002f, 0, 0, 4}}, false, false, false,
         {{0, 0, 0, 4}, {0.002f, 0, 0, float(0.002 * 1000 * 0.999)}}, 0, 1},
        {"a fourth-axis move in w alone keeps its points and counts its length",
         {{0, 1, 0, 0.1f, 2}, {0.0003f, 1, 0, 0.1f, 2}, {0.1f, 1, 0, 0.1f, 2}, {0.2f, 1, 0, 0.1f, 2}},
         true, true, false,
         {{0, 1, 0, 0.1f, 2}, {0.1f, 1, 0, 0.1f, 2}, {0.2f, 1, 0, 0.1f, 2}},
         1, 0},
        {"w counts in the rate",
         {{0, 1, 0, 0.1f, 2}, {0.001f, 1, 0, 0.1f, 2}},
         true, true, false,
         {{0, 1, 0, 0.1f, 2}, {0.001f, 1, 0, 0.1f, float(0.001 * 1000 * 0.999)}},
         0, 1},
        {"laser points whose power differs never merge",
         {{0, 0, 0.1f, 50, 1}, {0.0001f, 0, 0.1f, 60, 1}, {0.0002f, 0, 0.1f, 60, 1}, {1, 0, 0.1f, 60, 1}},
         true, false, true,
         {{0, 0, 0.1f, 50, 1}, {0.0001f, 0, 0.1f, 60, float(0.0001 * 1000 * 0.999)}, {1, 0, 0.1f, 60, 1}},
         1, 1},
    };
    for (const auto& c : cases) {
        std::vector<float> block = flat(c.in);
        const int stride = int(c.in.front().size());
        // Started at -1 so that a count the call failed to set cannot pass for zero.
        int merged = -1, slowed = -1;
        // Works inside the given block and returns the bytes still in use, so the vector has to be
        // cut to that size before its points are read.
        const int bytes = piece._capPointRate(block.data(), int(block.size() * 4), stride, c.formatV2, c.wAxis,
                                              c.laser, merged, slowed);
        block.resize(size_t(bytes / 4));
        Pts out;
        for (size_t i = 0; i < block.size(); i += size_t(stride))
            out.emplace_back(block.begin() + i, block.begin() + i + stride);
        ASSERT_EQ(out.size(), c.out.size()) << c.what;
        for (size_t i = 0; i < out.size(); ++i)
            for (int k = 0; k < stride; ++k)
                EXPECT_NEAR(out[i][k], c.out[i][k], 1e-4) << c.what << " point " << i << " float " << k;
        EXPECT_EQ(merged, c.merged) << c.what;
        EXPECT_EQ(slowed, c.slowed) << c.what;
    }
    int merged = -1, slowed = -1;
    float one[4] = {1, 2, 3, 4};
    // A single point has no segment to merge or slow and keeps its 16 bytes.
    EXPECT_EQ(piece._capPointRate(one, 16, 4, false, false, false, merged, slowed), 16);
    EXPECT_EQ(merged + slowed, 0);
    EXPECT_EQ(piece._capPointRate(nullptr, 0, 4, false, false, false, merged, slowed), 0);
}

TEST(PiecePoints, TheDeepestPointRaisesThePieceDepth)
{
    auto board = makeBoard();
    Piece piece(nullptr, nullptr, board.get(), BOARD_FLAT);
    // With the flag set the points are not counted, even the one 0.5 in deep.
    piece._noteDepth({{0, 0, 0.2, 1, -1}, {0, 0, 0.5, 1, -1}, {0, 0, -0.1, 1, -1}}, true);
    EXPECT_EQ(piece.maxZ, 0);
    piece._noteDepth({{0, 0, 0.2, 1, -1}, {0, 0, 0.51, 1, -1}}, false);
    EXPECT_EQ(piece.maxZ, 17); // ceil(32 x 0.51)
    // This block alone would give ceil(32 x 0.1) = 4; the depth only rises, so 17 stays.
    piece._noteDepth({{0, 0, 0.1, 1, -1}}, false);
    EXPECT_EQ(piece.maxZ, 17);
}

} // namespace

namespace {

// Earlier pockets, at 32 units per inch (cells of one unit, allowance 1.6).
class EarlierPockets : public ::testing::Test {
protected:
    // The entry is held by pointer so that its address stays good while the list grows. The
    // fixture keeps ownership of both entry and element; tests work with the bare pointer.
    VectorElement* element(uint32_t kind, Bit* bit, bool pocket)
    {
        entries.push_back(std::make_unique<BitEntry>(bit));
        auto* e = new VectorElement(kind, &piece, entries.back().get());
        e->pocket = pocket;
        owned.push_back(std::unique_ptr<VectorElement>(e));
        return e;
    }
    // Keeps what goes with the points in step by hand: one depth offset per point, the bounding
    // box and the deepest cut. The box is in whole units, so fractions of a coordinate are cut
    // off.
    void add(VectorElement* e, double x, double y, double z)
    {
        e->points.append({x, y, z});
        e->depthOffsets.append(0);
        e->xMin = std::min(e->xMin, int(x));
        e->xMax = std::max(e->xMax, int(x));
        e->yMin = std::min(e->yMin, int(y));
        e->yMax = std::max(e->yMax, int(y));
        e->maxCut = std::max(e->maxCut, z);
    }
    // A pocket cleared 0.3 in deep over [10, 40] x [10, 40], row by row.
    VectorElement* pocket(Bit* bit, bool marked = true)
    {
        VectorElement* p = element(CutElement::Pocket, bit, marked);
        // Even rows run from x = 10 to 40 and odd rows back, so each row begins at the side where
        // the one before it ended and the path never crosses the pocket between rows.
        for (int y = 10; y <= 40; ++y) {
            add(p, y % 2 ? 40 : 10, y, 0.3 * 32);
            add(p, y % 2 ? 10 : 40, y, 0.3 * 32);
        }
        return p;
    }
    // A cut across the pocket: 0.1 in deep, 0.5 in deep, then a move.
    VectorElement* cut(Bit* bit)
    {
        // Depths are in units, 32 to the inch. The two points at depth 0 are the move, and the
        // last point, at x = 60, lies well outside the pocket.
        VectorElement* v = element(CutElement::Vector, bit, false);
        add(v, 20, 25, 0.1 * 32);
        add(v, 22, 25, 0.5 * 32);
        add(v, 24, 25, 0);
        add(v, 26, 25, 0);
        add(v, 60, 25, 0.1 * 32);
        return v;
    }

    // Members are destroyed in reverse order: the elements go first, then their entries, then the
    // two bits, the piece and the board. Moving a declaration up or down changes what is still
    // alive at that moment.
    std::unique_ptr<Board> board = makeBoard();
    Piece piece{nullptr, nullptr, board.get(), BOARD_FLAT};
    std::unique_ptr<Bit> flat = makeBit(1, 0.25f);
    std::unique_ptr<Bit> small = makeBit(2, 0.125f);
    std::vector<std::unique_ptr<BitEntry>> entries;
    std::vector<std::unique_ptr<VectorElement>> owned;
};

// The floor is 0.3 x 32 = 9.6 units and the allowance 1.6, so a shallower point inside the pocket
// goes down to 8 units, 0.25 in. A deeper point keeps its depth and only begins its passes at 9.6.
TEST_F(EarlierPockets, ALaterCutStartsAtThePocketFloor)
{
    VectorElement* p = pocket(flat.get());
    VectorElement* v = cut(small.get());
    LogCapture log;
    // The list is in cutting order, and only pockets in front of a cut count for it.
    piece._useEarlierPockets({p, v});
    // The 0.1 in point drops to the floor less the allowance; both points
    // over the pocket start their passes at min(floor, depth).
    // (The grids hold floats.)
    EXPECT_NEAR(v->points[0].z, 0.25 * 32, 1e-5);
    EXPECT_NEAR(v->depthOffsets[0], 0.25 * 32, 1e-5);
    EXPECT_NEAR(v->points[1].z, 0.5 * 32, 1e-9);
    EXPECT_NEAR(v->depthOffsets[1], 0.3 * 32, 1e-6);
    // Outside the pocket nothing changes.
    EXPECT_NEAR(v->points[4].z, 0.1 * 32, 1e-9);
    EXPECT_EQ(v->depthOffset(4), 0);
    // The move inside the pocket stays 0.25 in deep.
    ASSERT_EQ(v->skipDepths.size(), 5);
    EXPECT_NEAR(v->skipDepths[2], 0.25 * 32, 1e-5);
    EXPECT_NEAR(v->skipDepths[3], 0.25 * 32, 1e-5);
    EXPECT_EQ(v->skipDepths[0], 0);
    EXPECT_NEAR(v->maxZ, 0.5 * 32, 1e-9);
    // After the lift this is the deepest bite instead of the deepest point: 16 - 9.6 = 6.4 units,
    // or 0.2 in.
    EXPECT_NEAR(v->maxCut, 0.2 * 32, 1e-6);
    EXPECT_TRUE(log.contains(QStringLiteral("earlier pockets: 2 point(s) lifted, deepest bite 0.5000 -> 0.2000 in, "
                                            "1 skip(s) kept low")))
        << log.lines().join("\n").toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("earlier pockets: 1 cut(s) lifted at 2 point(s), 1 skip(s) kept low")));
}

// Each row breaks one condition and must leave the cut exactly as built: first point at 3.2 units,
// no offset, no skip depths.
TEST_F(EarlierPockets, OnlyMarkedMillingPocketsLift)
{
    const struct {
        const char* what;
        bool marked;
        bool laserPocket;
        bool laserCut;
    } cases[] = {
        {"unmarked", false, false, false},
        {"a laser pocket", true, true, false},
        {"a laser cut", true, false, true},
    };
    std::unique_ptr<Bit> laser = makeBit(3, 0.01f, Bit::Straight, Bit::Laser);
    for (const auto& c : cases) {
        VectorElement* p = pocket(c.laserPocket ? laser.get() : flat.get(), c.marked);
        VectorElement* v = cut(c.laserCut ? laser.get() : small.get());
        // Elements from earlier rows still exist but are not in the list, so they have no
        // influence here.
        piece._useEarlierPockets({p, v});
        EXPECT_NEAR(v->points[0].z, 0.1 * 32, 1e-9) << c.what;
        EXPECT_EQ(v->depthOffset(0), 0) << c.what;
        EXPECT_TRUE(v->skipDepths.isEmpty()) << c.what;
    }
    // A pocket after the cut in the order does not lift it either.
    VectorElement* v = cut(small.get());
    VectorElement* p = pocket(flat.get());
    // Same kinds of element as in the lifting test, with only the order swapped.
    piece._useEarlierPockets({v, p});
    EXPECT_EQ(v->depthOffset(0), 0);
}

TEST_F(EarlierPockets, AVBitPocketClearsLessAwayFromItsPath)
{
    // A 90 degree V bit: its profile stands as high above the tip as it is
    // far from the axis.
    Bit vee(QStringLiteral("V"), Bit::VGroove, 0.25f, 90, 0);
    vee.description.toolType = Bit::VBit;
    // A 90 degree cone 0.125 in high reaches 0.125 in, or 4 units, out from its axis, so the cut 3
    // units beside the pass is still within its width.
    vee.description.maxDepth = 0.125f;
    // One pass along y = 20, 0.3 in deep.
    VectorElement* p = element(CutElement::Pocket, &vee, true);
    for (int x = 10; x <= 40; x += 2)
        add(p, x, 20, 0.3 * 32);
    // A fine cut 3 units (0.094 in) beside the pass, and one on it.
    std::unique_ptr<Bit> fine = makeBit(5, 0.01f);
    VectorElement* beside = element(CutElement::Vector, fine.get(), false);
    add(beside, 25, 23, 0.01 * 32);
    add(beside, 25, 19, 0.01 * 32); // its box reaches the pocket's
    VectorElement* on = element(CutElement::Vector, fine.get(), false);
    add(on, 25, 20, 0.01 * 32);
    piece._useEarlierPockets({p, beside, on});
    EXPECT_NEAR(on->points[0].z, 0.25 * 32, 1e-5);
    // Beside the pass the floor is 3 units higher: 6.6 less the allowance.
    EXPECT_NEAR(beside->points[0].z, 0.3 * 32 - 3 - 1.6, 0.01);
    entries.clear(); // before the bit goes
    owned.clear();
}

} // namespace

namespace {

TEST(PiecePoints, TheAuditDumpsAndSumsUpABlock)
{
    // A zigzag cut: four points over 0.3 in of XY, 0.001 in steps at the end.
    const std::vector<float> f{0, 0, 0.1f, 1, 0.1f, 0, 0.1f, 1, 0.2f, 0, 0.1f, 1, 0.1f, 0, 0.1f, 2, 0.101f, 0, 0.1f, 2};
    const QByteArray block(reinterpret_cast<const char*>(f.data()), qsizetype(f.size() * 4));
    QTemporaryDir dir;
    const QString was = QDir::currentPath();
    // The dump is written under a relative name, so the working directory decides where it lands;
    // the temporary one keeps it apart from other files.
    QDir::setCurrent(dir.path());
    LogCapture log;
    {
        // The switches hold for this block only. The call after it runs without them and must
        // neither log nor write.
        const SwitchedEnv dump("HB_POINT_DUMP", "pts");
        const SwitchedEnv audit("HB_POINT_AUDIT", "1");
        Piece::_auditPoints("raster", block, 4, false, false);
        Piece::_auditPoints("tiny", block.left(32), 4, false, false); // two points: nothing
    }
    Piece::_auditPoints("off", block, 4, false, false);
    const QStringList files = QDir(dir.path()).entryList({QStringLiteral("*.xyz")});
    // Restored before the first ASSERT, which would leave the test at once and strand later tests
    // in a directory about to be deleted.
    QDir::setCurrent(was);
    // One file only, which shows that the short block and the call without switches wrote none.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^pts_\\d\\d_raster\\.xyz$")).match(files[0]).hasMatch());
    QFile file(dir.filePath(files[0]));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    // Nine significant digits are enough to give back a float exactly, which is why 0.1f appears
    // with its rounding error.
    EXPECT_EQ(lines[1], QStringLiteral("0.100000001 0 0.100000001 1"));
    // The steps are 0.1, 0.1, 0.1 and 0.001 in: 0.301 in all, and 0.07525 on average over four
    // segments.
    EXPECT_TRUE(log.contains(QStringLiteral("POINT AUDIT raster             5 pts,     0.30 in, spacing min 0.00100 mean 0.07525 in")))
        << log.lines().join("\n").toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("   bbox x 0.000..0.200  y 0.000..0.000 in")));
    // The last step is 0.001 in at 2 in/s: 2000 points a second.
    EXPECT_TRUE(log.contains(QStringLiteral("-- 1 of 4 segments OVER (25.0%)")));
    // X goes up, up, down, up, so the direction turns at 0.2 and again at 0.1.
    EXPECT_TRUE(log.contains(QStringLiteral("X reverses 2 times over 4 cutting pts (50.0%), 2 of those after a run of <=2 pts")));
    EXPECT_FALSE(log.contains(QStringLiteral("POINT AUDIT tiny")));
    EXPECT_FALSE(log.contains(QStringLiteral("POINT AUDIT off")));
}

} // namespace

// HB_NO_RATE_CAP (set and not empty) leaves a block as it came.
TEST(PiecePoints, TheRateCapSwitchLeavesTheBlockAlone)
{
    auto board = makeBoard();
    Piece piece(nullptr, nullptr, board.get(), BOARD_FLAT);
    const struct {
        const char* value;
        bool capped;
    } rows[] = {{nullptr, true}, {"", true}, {"1", false}};
    // The rows run in one process and expect different results, so the switch has to be read at
    // each call and not remembered from the first.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value ? row.value : "(unset)");
        const SwitchedEnv env("HB_NO_RATE_CAP", row.value);
        // At 4 in/s the point 0.0004 in along merges into the first. The next is then 0.002 in
        // from its neighbour, which means 2000 points a second, and is slowed. The long last
        // segment stays as it is.
        std::vector<float> block = flat({{0, 0, 0, 4}, {0.0004f, 0, 0, 4}, {0.002f, 0, 0, 4}, {1, 0, 0, 4}});
        const std::vector<float> before = block;
        int merged = -1, slowed = -1;
        const int bytes =
            piece._capPointRate(block.data(), int(block.size() * 4), 4, false, false, false, merged, slowed);
        if (row.capped) {
            // Three points of four floats are left.
            EXPECT_EQ(bytes, 12 * 4);
            EXPECT_EQ(merged, 1);
            EXPECT_EQ(slowed, 1);
        } else {
            EXPECT_EQ(bytes, 16 * 4);
            EXPECT_EQ(merged + slowed, 0);
            EXPECT_EQ(block, before);
        }
    }
}

// With HB_PERP_AMORTISE=0 a straight run is closed every 511 points at
// most; amortised it runs on.
TEST(PointReduce, WithoutAmortisingRunsEndWithin511Points)
{
    std::vector<float> line;
    for (int i = 0; i < 3000; ++i)
        line.insert(line.end(), {float(i) * 0.01f, 0, 0.1f, 1});
    size_t amortised = 0;
    // The order matters: the amortised count from the first round is what the second round is
    // compared with.
    for (const char* value : {"1", "0"}) {
        SCOPED_TRACE(value);
        const SwitchedEnv env("HB_PERP_AMORTISE", value);
        const GDataType out = reduceFn(chunkOf(line, 4, 0.001));
        const Pts kept = points(out);
        ASSERT_GE(kept.size(), 2u);
        EXPECT_EQ(kept.front(), (std::vector<float>{0, 0, 0.1f, 1}));
        // The fourth float from the end is the last point's x.
        EXPECT_EQ(kept.back()[0], line[line.size() - 4]);
        if (value[0] == '1') {
            amortised = kept.size();
            continue;
        }
        EXPECT_GT(kept.size(), amortised);
        for (size_t i = 1; i < kept.size(); ++i) {
            // The points are 0.01 apart, so the distance divided by that spacing, rounded, gives
            // back how many input points the segment spans. A span of 5.11 is 511 points, the most
            // allowed; 2999 steps therefore need at least six segments.
            const long gap = std::lround((kept[i][0] - kept[i - 1][0]) / 0.01f);
            EXPECT_LE(gap, 511) << i;
            EXPECT_GT(gap, 0) << i;
        }
    }
}

} // namespace piecepointstest
