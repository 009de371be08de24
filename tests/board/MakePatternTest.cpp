// Making a library pattern from a selected group: the extent check, the
// window cut around the heights the group left, and the save offer.
#include "board/Board.h"
#include "board/BoardCarvingInfo.h"
#include "board/BoardCarvingSteps.h"
#include "board/BoardEditorLauncher.h"
#include "board/BoardRenderService.h"
#include "board/CarvingInfo.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/CarvingVectorGroupData.h"
#include "carving/Cut.h"
#include "core/Undo.h"
#include "geometry/Path.h"
#include "geometry/PathList.h"
#include "patterns/Pattern.h"
#include "support/NullRenderService.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each test gets a board of 1536 by 1024 units at 128 per inch, 96 units thick, with its own
// history. The rendering and the save offer go through replaceable hooks, so a test chooses what
// heights a group leaves and whether the pattern is accepted, then reads the results from the
// members below.
class MakePattern : public ::testing::Test {
protected:
    MakePattern()
        : board(new Board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Plank"), false, false, false,
                          false))
    {
        board->setUndo(&history);
    }
    // The hooks are shared state outside the fixture and the lambdas put in them capture this, so
    // they have to be emptied before the fixture dies or a later test could call into a dead
    // object.
    ~MakePattern() override
    {
        BoardEditorLauncher::clear();
        BoardCarving::groupRenderer = nullptr;
        board->setUndo(nullptr);
    }

    // Builds a closed rectangular outline on the face, moves it into a new group and selects that
    // group. The selection matters because make() passes no group: the edit has to find it on the
    // board.
    CarvingGroup* groupOn(int face, double x, double y, double w, double h)
    {
        auto* c = new Carving(board.get(), face, Carving::VectorOutline);
        for (QPointF p : {QPointF(x, y), QPointF(x + w, y), QPointF(x + w, y + h), QPointF(x, y + h)})
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        c->setAutoClose(true);
        auto* g = new CarvingGroup(board.get(), face, nullptr);
        EXPECT_TRUE(c->moveTo(g, nullptr));
        g->setSelected(true, false);
        return g;
    }
    // A renderer that leaves heights on the cells of the rectangle.
    void paintsOnRender(const QRect& r)
    {
        // Stands in for the real group rendering and notes which face was asked for. QRect corners
        // are inclusive, hence the <= in both loops. Heights are stored at 16 per unit, so 160 is
        // a cut 10 units deep.
        BoardCarving::groupRenderer = [this, r](Board* b, int face, CarvingGroup*) {
            renderedFace = face;
            FaceGrid& grid = b->grids[face];
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    grid.z[qsizetype(y) * grid.columns() + x] = 160;
        };
    }
    // Records the size of every offered pattern before answering. An accepted pattern is owned by
    // library from then on; a rejected one is not kept here, so its pointer stays the caller's
    // concern.
    void offersTo(bool accept)
    {
        BoardEditorLauncher::savePattern = [this, accept](Pattern* p) {
            offered.append(QSize(p->width(), p->height()));
            if (accept)
                library.emplace_back(p);
            return accept;
        };
    }
    // Runs the edit with makePattern as the one field set here, after opening a history step for
    // it. The result tells whether the edit applied, not whether a pattern was made, so tests must
    // look at offered as well.
    bool make()
    {
        CarvingInfo info;
        info.makePattern.set = true;
        history.checkPoint(QStringLiteral("Edit Carving"));
        return BoardCarving::setCarvingInfo(board.get(), &info);
    }

    // Declared before board because members are destroyed in reverse order: the history is then
    // still alive while the board goes.
    Undo history{20};
    std::unique_ptr<Board> board;
    // Stays -1 for as long as the painting hook has not run, which lets a test prove that nothing
    // was rendered.
    int renderedFace = -1;
    QList<QSize> offered;
    std::vector<std::unique_ptr<Pattern>> library;
};

TEST_F(MakePattern, TheExtentIsClampedToTheFaceBeforeItIsChecked)
{
    // Corners are inclusive, so 100 to 200 is 101 units wide. An empty QRect as the expected value
    // means the extent is refused.
    struct Case {
        QRect extent;
        QRect expected;
    } const cases[] = {
        {QRect(QPoint(100, 100), QPoint(200, 150)), QRect(QPoint(100, 100), QPoint(200, 150))},
        {QRect(QPoint(-20, -5), QPoint(10, 10)), QRect(QPoint(0, 0), QPoint(10, 10))},
        // Width 1 at the right edge: clamped to W - 2, narrower than 2 units.
        {QRect(QPoint(1535, 100), QPoint(1535, 150)), QRect()},
        {QRect(QPoint(100, 100), QPoint(100, 150)), QRect()},
        // Reaching the last row: clamped to H - 2.
        {QRect(QPoint(100, 900), QPoint(200, 1023)), QRect(QPoint(100, 900), QPoint(200, 1022))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoardCarving::patternWindow(*board, 0, c.extent), c.expected) << c.extent.x();
}

TEST_F(MakePattern, TheWindowKeepsAOneCellMarginClippedToTheFace)
{
    FaceGrid& grid = board->grids[0];
    // With a shift of 0 one cell is one board unit, so the cell indexes below can be compared
    // directly with the rectangle.
    ASSERT_EQ(board->resolutionShift, 0);
    // The two marked cells span columns 100 to 149 and rows 50 to 59; one cell of margin on each
    // side gives 99 to 150 and 49 to 60.
    grid.z[qsizetype(50) * grid.columns() + 100] = 16;
    grid.z[qsizetype(59) * grid.columns() + 149] = -1; // cut through counts too
    EXPECT_EQ(BoardCarving::renderedBounds(*board, 0), QRect(QPoint(99, 49), QPoint(150, 60)));
    // The corner cell's margin would start at -1, -1 and is cut off at 0, 0, while the far corner
    // stays where the other cell put it.
    grid.z[0] = 16;
    EXPECT_EQ(BoardCarving::renderedBounds(*board, 0), QRect(QPoint(0, 0), QPoint(150, 60)));
}

TEST_F(MakePattern, AGroupIsRenderedAloneAndItsHeightsOffered)
{
    groupOn(0, 100, 100, 200, 100);
    new Carving(board.get(), 0, Carving::PatternCarving); // not in the group, not rendered
    paintsOnRender(QRect(QPoint(100, 100), QPoint(299, 199)));
    offersTo(true);
    EXPECT_TRUE(make());
    EXPECT_EQ(renderedFace, 0);
    EXPECT_EQ(offered.size(), 1);
    EXPECT_EQ(library.size(), 1u);
}

// A decorated outline's relief is the carving's transformed pattern, placed
// where the outline lies, with the depth of its cut.
TEST_F(MakePattern, ADecoratedOutlineIsRenderedFromItsTransformedRelief)
{
    CarvingGroup* group = groupOn(0, 100, 100, 200, 100);
    auto* outline = static_cast<Carving*>(group->children.first());
    std::vector<float> heights(64 * 32);
    // Each row climbs from 0 to 63 and starts again at index 64, so the largest height matches the
    // 63 passed to the pattern below.
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = float(i % 64);
    outline->pattern = Pattern(QStringLiteral("Ramp"), 64, 32, heights.data(), 63, 0, 0, 64, int(heights.size()));
    outline->setDecorated(true);
    // An outline without a current cut falls back on its default one; the depth has to be set on
    // the cut that is in force.
    Cut* cut = outline->currentCut ? outline->currentCut : outline->defaultCut;
    ASSERT_NE(cut, nullptr);
    cut->depth = 24;
    // Shows that the relief found afterwards comes from renderDecorations and was not there
    // already.
    ASSERT_FALSE(outline->renderPattern.body);

    board->renderDecorations(group);
    ASSERT_TRUE(outline->renderPattern.body);
    EXPECT_GT(outline->renderWidth, 0);
    EXPECT_EQ(outline->renderWidth, outline->renderPattern.width());
    EXPECT_EQ(outline->renderHeight, outline->renderPattern.height());
    EXPECT_NEAR(outline->renderX, 100, 1);
    EXPECT_NEAR(outline->renderY, 100, 1);
    EXPECT_EQ(outline->renderDepth, 24);
}

TEST_F(MakePattern, AGroupOnASideFaceUsesThatFace)
{
    // Side faces have their own size, so it is checked first that the box from 5 to 15 fits well
    // inside.
    const int w = board->faceWidthUnits(1);
    const int h = board->faceHeightUnits(1);
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 20);
    groupOn(1, 5, 5, 10, 10);
    paintsOnRender(QRect(QPoint(5, 5), QPoint(14, 14)));
    offersTo(true);
    EXPECT_TRUE(make());
    EXPECT_EQ(renderedFace, 1);
    EXPECT_EQ(offered.size(), 1);
}

TEST_F(MakePattern, NothingIsMadeFromANarrowGroupOrOneThatLeftNoHeights)
{
    offersTo(true);
    groupOn(0, 1535, 100, 1, 50);
    // The hook would leave usable heights if it were called, so an untouched renderedFace shows
    // that the extent is refused before any rendering.
    paintsOnRender(QRect(QPoint(10, 10), QPoint(20, 20)));
    EXPECT_TRUE(make()); // the rest of the edit still applies
    EXPECT_EQ(renderedFace, -1);
    EXPECT_TRUE(offered.isEmpty());

    // The second half needs a board without the narrow group, which is still selected. The history
    // is detached and emptied before the old board is destroyed, then attached to the new one.
    board->setUndo(nullptr);
    history.clear();
    board.reset(
        new Board(128, 1536, 1024, 96, Board::Inches, QStringLiteral("Plank"), false, false, false, false));
    board->setUndo(&history);
    groupOn(0, 100, 100, 200, 100);
    // The extent is valid this time, but the face stays blank, so there are no heights to cut a
    // window around and no offer follows.
    BoardCarving::groupRenderer = [](Board*, int, CarvingGroup*) {};
    EXPECT_TRUE(make());
    EXPECT_TRUE(offered.isEmpty());
}

TEST_F(MakePattern, ARejectedSaveLeavesTheLibraryAlone)
{
    groupOn(0, 100, 100, 200, 100);
    paintsOnRender(QRect(QPoint(100, 100), QPoint(299, 199)));
    offersTo(false);
    EXPECT_TRUE(make());
    EXPECT_EQ(offered.size(), 1);
    EXPECT_TRUE(library.empty());
}

} // namespace

namespace {

// Records the routs the board hands to the renderer.
class RoutRecorder : public NullRenderService {
public:
    // The defaulted comparison covers all five fields, so comparing two lists checks the order of
    // the routs as well as their values.
    struct Rout {
        int x, y, depth;
        Bit* bit;
        int face;
        bool operator==(const Rout&) const = default;
    };
    void rout(Board*, int x, int y, int depth, int, Bit* bit, int face) override
    {
        routs.append({x, y, depth, bit, face});
    }
    QList<Rout> routs;
};

TEST_F(MakePattern, APathIsRoutedPointByPointAndRidesTheSnapshotWhenItConforms)
{
    RoutRecorder recorder;
    BoardRenderService::setInstance(&recorder);
    // A made-up address that serves as an identity to compare; there is no Bit behind it, so it
    // must not be dereferenced.
    Bit* bit = reinterpret_cast<Bit*>(0x10);
    Path path(1);
    path.put(10, 10, 5);
    path.put(12, 10, 5);
    path.put(12, 12, 5);
    path.end();

    BoardCarving::routePath(*board, path, bit, 0, false);
    // The gaps between the path's points are filled one unit at a time, and the corner at 12, 10
    // is routed once although two segments share it.
    const QList<RoutRecorder::Rout> flat = {{10, 10, 5, bit, 0},
                                            {11, 10, 5, bit, 0},
                                            {12, 10, 5, bit, 0},
                                            {12, 11, 5, bit, 0},
                                            {12, 12, 5, bit, 0}};
    EXPECT_EQ(recorder.routs, flat);

    // Conforming over a face cut 2 units deep everywhere: every rout is 2 deeper.
    recorder.routs.clear();
    FaceGrid& grid = board->grids[0];
    // One height per cell, at 16 per unit: 32 is 2 units, which turns the path's depth of 5 into
    // 7. The face number beside it says which face the snapshot was taken from.
    board->zSnapshot.assign(size_t(grid.columns()) * grid.rows(), 32.0f);
    board->zSnapshotFace = 0;
    BoardCarving::routePath(*board, path, bit, 0, true);
    ASSERT_EQ(recorder.routs.size(), flat.size());
    for (const RoutRecorder::Rout& r : recorder.routs)
        EXPECT_EQ(r.depth, 7);
    // Without conforming the snapshot is not read.
    recorder.routs.clear();
    BoardCarving::routePath(*board, path, bit, 0, false);
    EXPECT_EQ(recorder.routs, flat);
    board->zSnapshot.clear();
    board->zSnapshotFace = -1;

    // An empty path routs nothing.
    recorder.routs.clear();
    BoardCarving::routePath(*board, Path(1), bit, 0, false);
    EXPECT_TRUE(recorder.routs.isEmpty());
    // The recorder is a local object, so the service must stop pointing at it before the test
    // returns.
    BoardRenderService::setInstance(nullptr);
}

} // namespace

namespace {

// Region data of one region with a boundary path and a pocket path.
class OneRegion : public CarvingVectorGroupData {
public:
    bool save(Fio*) const override { return true; }
    void bind(CarvingVectorGroup*) override {}
    bool init(CarvingVectorGroup*, const QList<CarvingNode*>&) override { return true; }
    QList<unsigned short> cutRegions() const override { return {1}; }
    // The two kinds of path lie on different rows, 20 + 100 = 120 for the boundary and 40 + 100 =
    // 140 for the pocket, so a rout can be told apart by its y as well as its bit.
    PathList regionPaths(unsigned short, int, bool) const override { return line(20); }
    PathList pocketPaths(unsigned short, int, bool) const override { return line(40); }
    Bit* pocketCutBit() const override { return pocket; }
    // A horizontal line from x 110 to 113, which is four routs once the points between are filled
    // in.
    static PathList line(int y)
    {
        auto* p = new Path(1);
        p->put(110, y + 100, 3);
        p->put(113, y + 100, 3);
        p->end();
        PathList list;
        list.append(p);
        return list;
    }
    Bit* pocket = reinterpret_cast<Bit*>(0x20);
};

TEST_F(MakePattern, AVisibleVectorGroupRoutesItsRegionsAndAHiddenOneNothing)
{
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden);
        RoutRecorder recorder;
        BoardRenderService::setInstance(&recorder);
        CarvingGroup* g = groupOn(0, 100, 100, 200, 100);
        auto* vg = new CarvingVectorGroup(board.get(), 0, nullptr);
        auto* data = new OneRegion();
        data->hidden = hidden;
        data->boundaryBit = reinterpret_cast<Bit*>(0x10);
        // The data the group already holds is freed first, since overwriting the pointer would
        // leak it.
        delete vg->vectorGroupData;
        vg->vectorGroupData = data;
        ASSERT_TRUE(vg->moveTo(g, nullptr));
        paintsOnRender(QRect(QPoint(100, 100), QPoint(299, 199)));
        offersTo(false);
        EXPECT_TRUE(make());
        if (hidden) {
            EXPECT_TRUE(recorder.routs.isEmpty());
        } else {
            int boundary = 0, pocket = 0;
            for (const RoutRecorder::Rout& r : recorder.routs) {
                // A rout counts when both bit and row match, so a boundary path cut with the
                // pocket bit, or the reverse, would leave the totals short of 4.
                boundary += r.bit == data->boundaryBit && r.y == 120;
                pocket += r.bit == data->pocket && r.y == 140;
            }
            EXPECT_EQ(boundary, 4);
            EXPECT_EQ(pocket, 4);
        }
        BoardRenderService::setInstance(nullptr);
        // The group stays on the board for the next pass; deselecting it leaves the hidden group
        // as the one being edited, so the visible regions are not routed again.
        g->setSelected(false, false);
    }
}

} // namespace
