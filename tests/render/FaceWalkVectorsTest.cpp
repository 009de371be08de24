// The vector work of the face walk, with a recording program builder and
// doubles of the pocket and vector group data: the two passes of a pocket
// with a clean reserve, the rotary mirror, closed region paths, laser
// boundary bits, and conforming vectors riding the relief.
#include "render/BoardRenderer.h"
#include "render/FaceWalkVectors.h"

#include "RecordingScript.h"

#include "bits/Bit.h"
#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingPocketData.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/CarvingVectorGroupData.h"
#include "constraints/Vertex.h"
#include "core/TargetNames.h"
#include "geometry/Path.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A builder that also keeps the points it is handed.
class PointScript : public RecordingScript {
public:
    struct Point {
        double x, y, z, support;
    };
    // The base class method is still called, so what it records stays in step with the points list
    // and one run can be checked both ways.
    void vectorOptimal(double x, double y, double z, double support) override
    {
        RecordingScript::vectorOptimal(x, y, z, support);
        points.push_back({x, y, z, support});
    }
    // filter keeps the logged calls that contain the text, in the order they were made, so
    // comparing the list checks number, order and argument at once.
    QStringList begins() const { return calls.filter(QStringLiteral("vectorBegin")); }
    std::vector<Point> points;
};

// The path is an L, not a single segment: along x first, then along y. With close set it goes on
// round to its start, giving five points of a rectangle. When y1 equals y0 the last point repeats
// the one before it. The caller receives a newly allocated Path.
Path* line(double x0, double y0, double x1, double y1, double z, bool close = false)
{
    auto* p = new Path(1);
    p->put(x0, y0, z);
    p->put(x1, y0, z);
    p->put(x1, y1, z);
    if (close) {
        p->put(x0, y1, z);
        p->put(x0, y0, z);
    }
    return p;
}

class RecordingPocket : public CarvingPocketData {
public:
    bool save(Fio*) const override { return true; }
    // Each request is logged as scale, ccw and roughing, with the flags as 0 or 1, so "32 1 1" is
    // a roughing request at scale 32. The answer is the same closed square whatever is asked,
    // which leaves the log as the way to tell the passes apart.
    PathList regionPath(int scale, bool ccw, bool roughing) override
    {
        asked.append(QStringLiteral("%1 %2 %3").arg(scale).arg(ccw).arg(roughing));
        PathList list;
        list.append(line(10, 10, 20, 20, 1, true));
        return list;
    }
    Bit* cutBit() const override { return bit; }
    double cutDepth() const override { return 0.1; }
    QStringList asked;
    Bit* bit = nullptr;
};

class RegionsDouble : public CarvingVectorGroupData {
public:
    bool save(Fio*) const override { return true; }
    void bind(CarvingVectorGroup*) override {}
    bool init(CarvingVectorGroup*, const QList<CarvingNode*>&) override { return true; }
    // The regions are listed out of order on purpose: a walk that took them as given would send
    // region 2 first.
    QList<unsigned short> cutRegions() const override { return {2, 1}; }
    // Region 1 is a closed square and the other an open L, so the two can be told apart in the
    // builder's calls. The depth comes from the z field, which a test may change before the walk.
    PathList regionPaths(unsigned short region, int, bool) const override
    {
        PathList list;
        list.append(region == 1 ? line(10, 10, 30, 30, z, true) : line(40, 10, 50, 20, z, false));
        return list;
    }
    Bit* pocketCutBit() const override { return nullptr; }
    double vectorDepth() const override { return 0.05; }
    double z = 1;
};

class Vectors : public ::testing::Test {
protected:
    Vectors()
    {
        BoardRenderer::install();
        bit.description.toolType = Bit::Endmill;
        // At 128 units per inch this is a bit 4 units wide, and the maximum depth of 1 inch is 128
        // units, far beyond the 1 unit the doubles cut by default.
        bit.description.diameter = 4 / 128.0f;
        bit.description.maxDepth = 1.0f;
        laserBit.description.toolType = Bit::Laser;
        laserBit.description.diameter = 0.01f;
    }

    // Takes board units and shifts them down to a cell of the row-major depth map. Nothing checks
    // the range, so x and y must lie on the face.
    float z(int x, int y, int face = 0)
    {
        const FaceGrid& g = board.grids[face];
        const int s = board.resolutionShift;
        return g.z[static_cast<size_t>(y >> s) * g.columns() + (x >> s)];
    }

    // Swaps the group's own data for the double. The old data is deleted before the pointer is
    // overwritten, as it would leak otherwise, and the boundary bit is set here so that the walk
    // finds it.
    CarvingVectorGroup* group(RegionsDouble* data, Bit* boundary)
    {
        auto* g = new CarvingVectorGroup(&board, 0, nullptr);
        delete g->vectorGroupData;
        g->vectorGroupData = data;
        data->boundaryBit = boundary;
        return g;
    }

    Board board{128, 64, 64, 96, Board::Inches, "v", false, false, false, false};
    PointScript script;
    Bit bit;
    Bit laserBit;
};

} // namespace

TEST_F(Vectors, CleanReservePocketIsSentTwiceOnTheNewerLine)
{
    board.machineTarget = QLatin1String(tarvishTargetName);
    auto* c = new Carving(&board, 0, Carving::VectorOutline);
    auto* pocket = new RecordingPocket;
    pocket->bit = &bit;
    pocket->trailingCut = true;
    pocket->cleaningPass = true;
    c->pocketData = pocket;
    // The script is attached just for the walk and detached before the checks, so nothing later
    // reaches the recorder.
    board.setScript(&script);
    FaceWalkVectors::nonRasterAndPockets(board, Board::Face0);
    board.setScript(nullptr);
    EXPECT_EQ(script.begins(), (QStringList{"vectorBegin 4096", "vectorBegin 8192"}));
    EXPECT_EQ(script.calls.count(QStringLiteral("vectorMarkPocket")), 2);
    // The roughing pass comes first with both flags set, and the finishing pass follows with both
    // clear.
    EXPECT_EQ(pocket->asked, (QStringList{"32 1 1", "32 0 0"}));
    EXPECT_TRUE(pocket->roughingDone);
}

TEST_F(Vectors, PocketOnTheOlderLineIsOnePass)
{
    board.machineTarget = QLatin1String(klmTargetName);
    auto* c = new Carving(&board, 0, Carving::VectorOutline);
    auto* pocket = new RecordingPocket;
    pocket->bit = &bit;
    // A trailing cut without the cleaning pass, on this target, leaves just the finishing request,
    // the second one of the test above.
    pocket->trailingCut = true;
    c->pocketData = pocket;
    board.setScript(&script);
    FaceWalkVectors::nonRasterAndPockets(board, Board::Face0);
    board.setScript(nullptr);
    EXPECT_EQ(script.begins(), (QStringList{"vectorBegin 8192"}));
    EXPECT_EQ(pocket->asked, (QStringList{"32 0 0"}));
}

// The preview routs the paths the compile cuts (at 32 steps a unit, so that
// a depth between whole units shows as it is cut).
TEST_F(Vectors, PreviewPocketRoutsTheCompilesPaths)
{
    auto* c = new Carving(&board, 0, Carving::VectorOutline);
    auto* pocket = new RecordingPocket;
    pocket->bit = &bit;
    c->pocketData = pocket;
    // With no script attached the walk works on the depth map, and (15, 10) lies on the first side
    // of the square, from (10, 10) to (20, 10).
    FaceWalkVectors::nonRasterAndPockets(board, Board::Face0);
    EXPECT_EQ(pocket->asked, (QStringList{"32 0 0"}));
    EXPECT_GT(z(15, 10), 0) << "the loop is routed into the face";
}

TEST_F(Vectors, RotaryMirrorsTheBuildersX)
{
    board.rotary = true;
    board.setScript(&script);
    std::unique_ptr<Path> p(line(10, 20, 12, 20, 1));
    FaceWalkVectors::PathCut cut;
    cut.bit = &bit;
    FaceWalkVectors::walkPath(board, Board::Face0, *p, cut, nullptr);
    board.setScript(nullptr);
    ASSERT_FALSE(script.points.empty());
    // The face is 64 units wide, so x = 10 is sent as 54 and x = 12 as 52. The depth map is not
    // mirrored, which is why (54, 20) must still be 0.
    EXPECT_DOUBLE_EQ(script.points.front().x, 64 - 10);
    EXPECT_DOUBLE_EQ(script.points.back().x, 64 - 12);
    EXPECT_GT(z(10, 20), 0) << "the preview rout stays where the path is";
    EXPECT_EQ(z(54, 20), 0);
}

TEST_F(Vectors, RegionVectorsInRegionOrderWithTheClosedBit)
{
    auto* data = new RegionsDouble;
    group(data, &bit);
    board.setScript(&script);
    FaceWalkVectors::vectorGroups(board, Board::Face0, false);
    board.setScript(nullptr);
    // Region 1 (closed) before region 2 (open).
    EXPECT_EQ(script.begins(), (QStringList{"vectorBegin 1", "vectorBegin 0"}));
}

TEST_F(Vectors, LaserBoundaryBitIsSentButNotPreviewed)
{
    auto* data = new RegionsDouble;
    group(data, &laserBit);
    FaceWalkVectors::vectorGroups(board, Board::Face0, false);
    // (20, 10) is on the edge of region 1's square, where an endmill would have left a depth.
    EXPECT_EQ(z(20, 10), 0) << "no preview";
    board.setScript(&script);
    FaceWalkVectors::vectorGroups(board, Board::Face0, false);
    board.setScript(nullptr);
    EXPECT_EQ(script.begins().size(), 2);
}

TEST_F(Vectors, ConformingVectorRidesTheRelief)
{
    // 0.2 inch deep at 128 units per inch: 25.6 units, 409.6 sixteenths.
    FaceGrid& g = board.grids[0];
    std::fill(g.z.get(), g.z.get() + static_cast<size_t>(g.columns()) * g.rows(), 409.6f);
    // The snapshot must follow the fill, or it would hold the empty face instead of the relief.
    board.takeZSnapshot(0);
    auto* data = new RegionsDouble;
    data->z = 0;
    CarvingVectorGroup* vg = group(data, &bit);
    vg->conform = true;
    board.setScript(&script);
    FaceWalkVectors::vectorGroups(board, Board::Face0, false);
    board.setScript(nullptr);
    ASSERT_FALSE(script.points.empty());
    // Lifted by 0.2 inch less the 0.04 inch clearance, truncated to 5 units.
    EXPECT_NEAR(script.points.front().z, (0.2 - 5.0 / 128) * 128, 1e-4);
    EXPECT_FALSE(vg->tooDeep);
    board.clearZSnapshot();
}

TEST_F(Vectors, ConformingVectorBeyondTheBitIsTooDeep)
{
    FaceGrid& g = board.grids[0];
    std::fill(g.z.get(), g.z.get() + static_cast<size_t>(g.columns()) * g.rows(), 409.6f);
    board.takeZSnapshot(0);
    bit.description.maxDepth = 0.1f; // 12 units
    auto* data = new RegionsDouble;
    // At 20 units the path is already past the bit's 12 before the relief adds any lift.
    data->z = 20;
    CarvingVectorGroup* vg = group(data, &bit);
    vg->conform = true;
    board.setScript(&script);
    FaceWalkVectors::vectorGroups(board, Board::Face0, false);
    board.setScript(nullptr);
    EXPECT_TRUE(vg->tooDeep);
    // The next render starts clear.
    vg->conform = false;
    // The path is still 20 deep here, so this shows both that the flag is reset and that a vector
    // that does not conform leaves it clear.
    FaceWalkVectors::vectorGroups(board, Board::Face0, false);
    EXPECT_FALSE(vg->tooDeep);
    board.clearZSnapshot();
}

TEST_F(Vectors, ConformingPointsAreTestedAgainstTheirOwnFace)
{
    // A board whose side face is narrower than the top: a point beyond the
    // side face's width reads nothing there.
    Board wide(128, 64, 32, 8, Board::Inches, "w", false, false, false, false);
    int narrow = -1;
    for (int f = 1; f < Board::FaceCount; ++f)
        if (wide.faceWidthUnits(f) < wide.faceWidthUnits(0) && !wide.grids[f].isEmpty())
            narrow = f;
    // Stops the test when no narrower face with a grid was found, since -1 would index outside the
    // grids below.
    ASSERT_GE(narrow, 0);
    FaceGrid& g = wide.grids[narrow];
    std::fill(g.z.get(), g.z.get() + static_cast<size_t>(g.columns()) * g.rows(), 160.0f);
    wide.takeZSnapshot(narrow);
    FaceWalkVectors::ConformState state;
    // Two units past the edge, a row-major index can run on into the next row, which also holds
    // 160. A test against the top face's width would then let the point through and give a lift
    // instead of 0.
    const int x = wide.faceWidthUnits(narrow) + 2;
    const auto beyond = FaceWalkVectors::conformLift(wide, static_cast<Board::Face>(narrow), x, 1, &bit, &state);
    EXPECT_EQ(beyond.lift, 0);
    const auto on = FaceWalkVectors::conformLift(wide, static_cast<Board::Face>(narrow), 2, 1, &bit, &state);
    // 160 sixteenths are 10 whole units, and no clearance is taken off at this level.
    EXPECT_EQ(on.lift, 10);
    wide.clearZSnapshot();
}
