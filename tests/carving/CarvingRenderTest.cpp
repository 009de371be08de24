// A carving cut into its face: cut flags, depth profiles, the walk with its
// sections and plunges, conforming floors and rides, insets, the tools,
// cut-outs with holding tabs and their extent, region reliefs, and what the
// program builder receives while compiling.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingScript.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"
#include "carving/CutExtent.h"
#include "carving/RegionSurface.h"

#include "bits/Bit.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "geometry/Path.h"
#include "paths/SmPath.h"

#include "support/StubOutline.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHash>
#include <QPoint>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// One raster tool call: kind r rout, s routScaled, d drill, k keyhole, e edge rout.
struct ToolCall {
    // The meaning of the fields depends on kind. For s, depth is in sixteenths of a unit; for r it
    // is in whole units. For e, x is the start, y the length and face the edge. extra is the
    // radius for d, the packed second point for k and the inset for e.
    char kind;
    int x;
    int y;
    int depth;
    int id;
    int face;
    Bit* bit;
    int extra = 0;
};

// A board holding a plain height grid per face and a pocket floor map, that
// records every raster tool call instead of cutting.
class RenderBoard : public TestBoard {
public:
    // All six faces and the snapshot start flat at 0. Their values are sixteenths of a unit, so
    // 160 stands for a depth of 10.
    RenderBoard(int width = 64, int height = 48) : TestBoard(width, height)
    {
        for (auto& g : heights)
            g.assign(static_cast<size_t>(width) * height, 0.0f);
        snapshot.assign(static_cast<size_t>(width) * height, 0.0f);
    }
    ~RenderBoard() override
    {
        // The nodes are freed one after another, so a mirror copy could still be there when its
        // master is gone. Cutting the links first means no copy holds a pointer to a freed master.
        // The cast passes over nodes that are not carvings.
        for (auto& n : nodes)
            if (auto* c = dynamic_cast<Carving*>(n.get()))
                c->_master = nullptr;
        // Cleared in this destructor's body, while the board's own overrides and members still
        // exist for nodes that call back into it.
        nodes.clear();
    }

    void rout(int x, int y, int depth, int id, Bit* bit, int face) override
    {
        calls.push_back({'r', x, y, depth, id, face, bit});
    }
    void routScaled(int x, int y, int depth16, int id, Bit* bit, int face) override
    {
        // The depth is kept as it arrives, so a cut 4 units deep shows up here as 64.
        calls.push_back({'s', x, y, depth16, id, face, bit});
    }
    void drill(int x, int y, int depth, int radius, int id, int face) override
    {
        calls.push_back({'d', x, y, depth, id, face, nullptr, radius});
    }
    void keyhole(int x0, int y0, Bit* bit, int x1, int y1, Bit*, int depth, int id, int face) override
    {
        // The end point is packed into one number: (10, 21) becomes 10021. This can be read back
        // as long as y1 is from 0 to 999.
        calls.push_back({'k', x0, y0, depth, id, face, bit, x1 * 1000 + y1});
    }
    void edgeRout(int start, int length, int depth, Bit* bit, int edge, int inset, int id) override
    {
        calls.push_back({'e', start, length, depth, id, edge, bit, inset});
    }
    // Cells without an entry have a pocket floor of 0.
    int pocketFloorZ(int x, int y) const override { return pocket.value(QPoint(x, y), 0); }
    double faceDepth(int) const override { return thickness; }
    int cellFactor() const override { return factor; }
    // One snapshot serves whichever face is asked for, whereas cellDepth keeps a grid for each
    // face.
    float snapshotDepth(int, int x, int y) const override { return at(snapshot, x, y); }
    float cellDepth(int face, int x, int y) const override { return at(heights[face], x, y); }

    float at(const std::vector<float>& g, int x, int y) const
    {
        const int W = static_cast<int>(w), H = static_cast<int>(h);
        // A read outside the grid gives 0 instead of failing, since paths and tool footprints may
        // reach over the edge of the face.
        return x >= 0 && y >= 0 && x < W && y < H ? g[static_cast<size_t>(y) * W + x] : 0.0f;
    }
    // Unlike at, this does not check the range: x and y must lie on the face.
    void set(std::vector<float>& g, int x, int y, float v) { g[static_cast<size_t>(y) * static_cast<int>(w) + x] = v; }

    std::vector<ToolCall> of(char kind) const
    {
        // The copies keep the order in which the calls were made.
        std::vector<ToolCall> out;
        for (const ToolCall& c : calls)
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }

    // All kinds share one list, so the order between different kinds of call can be checked as
    // well.
    std::vector<ToolCall> calls;
    std::vector<std::unique_ptr<CarvingNode>> nodes;
    std::array<std::vector<float>, 6> heights;
    std::vector<float> snapshot;
    QHash<QPoint, int> pocket;
    double thickness = 96;
    int factor = 1;
};

// A builder that writes down what it is handed.
class RecordingScript : public CarvingScript {
public:
    // Most calls are written to log as one line of text, so a test can compare a whole sequence at
    // once. The optimal points and the flushes stay out of it: points go to their own list and
    // flushes are only counted, which keeps the expected logs short.
    struct Point {
        double x, y, depth, ride;
    };
    void vectorBegin(Bit* bit, unsigned short flags, double passDepth) override
    {
        log.push_back("begin " + std::to_string(flags));
        begins.push_back({bit, flags, passDepth});
    }
    void vectorOptimal(double x, double y, double depth, double ride) override { points.push_back({x, y, depth, ride}); }
    void vectorPoint(int x, int y, int depth) override
    {
        log.push_back("point " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(depth));
    }
    void vectorFlush() override { ++flushes; }
    void vectorEnd() override { log.push_back("end"); }
    void cutBegin(unsigned short flags, int faceLow, int oppositeLow, int oppositeHigh, int xMin, int xMax, int yMin,
                  int yMax, unsigned short tabHeight, unsigned short minimumTabs, unsigned short tabSpacing,
                  unsigned short passDepth, Bit* cutOutBit, Path*, unsigned short tabWidth) override
    {
        // The values are stored in the order of the members of CutArgs, which is not the parameter
        // order: tabWidth comes last in both, but the bit and the path before it are left out.
        cut = {flags, faceLow, oppositeLow, oppositeHigh, xMin, xMax, yMin, yMax, tabHeight, minimumTabs, tabSpacing,
               passDepth, tabWidth};
        cutBit = cutOutBit;
        log.push_back("cutBegin " + std::to_string(flags));
    }
    // Keeps the pointer itself, so a test can check that the carving's own list was handed over.
    void cutSetTabList(QList<TykMath::Point2d>* list) override { tabs = list; }
    void cutEnd() override { log.push_back("cutEnd"); }
    void drill(int face, Bit*, double diameter, double x, double y, unsigned short passDepth) override
    {
        // The overload without a depth means a hole through the board. The word "through" in its
        // line tells it from the overload below, and the casts cut off fractions.
        log.push_back("drill through " + std::to_string(face) + " " + std::to_string(int(diameter)) + " " +
                      std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(passDepth));
    }
    void drill(int face, Bit*, double diameter, double x, double y, double depth, unsigned short passDepth) override
    {
        log.push_back("drill " + std::to_string(face) + " " + std::to_string(int(diameter)) + " " +
                      std::to_string(int(x)) + " " + std::to_string(int(y)) + " " + std::to_string(int(depth)) + " " +
                      std::to_string(passDepth));
    }
    void keyhole(int x0, int y0, Bit*, int x1, int y1, int depth) override
    {
        log.push_back("keyhole " + std::to_string(x0) + " " + std::to_string(y0) + " " + std::to_string(x1) + " " +
                      std::to_string(y1) + " " + std::to_string(depth));
    }
    void edgeRout(Bit*, int depth, int inset, unsigned short passDepth, bool cleanPass) override
    {
        log.push_back("edgeRout " + std::to_string(depth) + " " + std::to_string(inset) + " " +
                      std::to_string(passDepth) + " " + std::to_string(cleanPass));
    }

    struct Begin {
        Bit* bit;
        unsigned short flags;
        double passDepth;
    };
    struct CutArgs {
        int flags, faceLow, oppositeLow, oppositeHigh, xMin, xMax, yMin, yMax, tabHeight, minimumTabs, tabSpacing,
            passDepth, tabWidth;
    };
    std::vector<std::string> log;
    std::vector<Begin> begins;
    std::vector<Point> points;
    int flushes = 0;
    CutArgs cut{};
    Bit* cutBit = nullptr;
    QList<TykMath::Point2d>* tabs = nullptr;
};

Path* line(double x0, double y0, double x1, double y1, int scale = 1, double z = 0)
{
    auto* p = new Path(scale);
    p->put(x0, y0, z);
    p->put(x1, y1, z);
    p->end();
    return p;
}

class CarvingRender : public ::testing::Test {
protected:
    CarvingRender()
    {
        bit.description.toolType = Bit::Endmill;
        bit.description.diameter = 3 / 128.0f; // a 3 x 3 footprint at 128 units an inch
        // The second bit starts with the same type and diameter, so a test that tells the two
        // apart does not rest on their size.
        other = bit;
        cutter.description.toolType = Bit::Endmill;
        // 0.125 inch is 16 units at 128 units an inch.
        cutter.description.diameter = 0.125f;
    }

    // The board deletes the nodes while it is still whole.
    template <typename T> T* keep(RenderBoard& b, T* node)
    {
        // The node now belongs to the board and the returned pointer is borrowed. The bits are
        // members of the fixture and so outlive a board local to a test.
        b.nodes.emplace_back(node);
        return node;
    }

    // A carving whose raster paths are handed in as they are: a union
    // without a smooth path keeps the list it has.
    Carving* routed(RenderBoard& b, std::initializer_list<Path*> paths)
    {
        auto* c = keep(b, new Carving(&b, 0, Carving::Union));
        // With both flags down, a render finds nothing to rebuild and uses the list filled below.
        // Adding a vertex later calls for clearing dirty again before rendering.
        c->dirty = false;
        c->smPathStale = false;
        for (Path* p : paths)
            c->pathList.append(p);
        c->defaultCut->bit = &bit;
        c->defaultCut->depth = 4;
        // An id other than 0, so that the calls can be seen to carry the carving's id.
        c->renderId = 7;
        return c;
    }

    Vertex* vertex(Carving* c, Vertex::Type type, double x, double y)
    {
        auto* v = new Vertex(c, type, x, y);
        c->vertices().append(v);
        // Set by hand because the vertex is appended directly. The vertex is returned so that a
        // test can set its join or cut.
        v->inList = true;
        return v;
    }

    Carving* square(RenderBoard& b, bool clockwise, Carving::Type type = Carving::VectorOutline)
    {
        auto* c = keep(b, new Carving(&b, 0, type));
        const QPointF corners[4] = {{100, 100}, {300, 100}, {300, 200}, {100, 200}};
        for (int i = 0; i < 4; ++i) {
            // Backwards, the same rectangle starts at (100, 200) and runs the other way round. Its
            // box is 100 to 300 by 100 to 200 either way, so only the direction differs.
            const QPointF p = corners[clockwise ? i : 3 - i];
            vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        }
        // Set before updateVertices, so that the update sees a closed outline.
        c->closed = true;
        c->updateVertices(false);
        c->defaultCut->bit = &bit;
        return c;
    }

    Bit bit;
    Bit other;
    Bit cutter;
};

} // namespace

TEST_F(CarvingRender, CutFlagsOfTheRouts)
{
    // Chooses whether the carving gets a vertex with a cut of its own, and whether that cut shares
    // the default cut's bit.
    enum CutPoint { None, SameBit, OtherBit };
    struct Case {
        const char* label;
        Carving::Type type;
        bool closed;
        bool withBit;
        Vertex::Intersect firstJoin;
        CutPoint cutPoint;
        unsigned short flags;
        // Read off the rows, a closed path with a bit gets 1, and 2 is added when its first join
        // is tangent or the type is an oval. A cut point makes the path sectioned in both cases,
        // but only a different bit clears the flags.
        bool sectioned;
    } const cases[] = {
        {"closed outline, tangent first join", Carving::VectorOutline, true, true, Vertex::TangentJoin, None, 3,
         false},
        {"closed outline, plain first join", Carving::VectorOutline, true, true, Vertex::PlainJoin, None, 1, false},
        {"open outline", Carving::VectorOutline, false, true, Vertex::TangentJoin, None, 0, false},
        {"closed outline without a bit", Carving::VectorOutline, true, false, Vertex::TangentJoin, None, 0, false},
        {"closed oval ignores the join", Carving::OvalOutline, true, true, Vertex::PlainJoin, None, 3, false},
        {"cut point with the same bit", Carving::VectorOutline, true, true, Vertex::TangentJoin, SameBit, 3, true},
        {"cut point with another bit", Carving::VectorOutline, true, true, Vertex::TangentJoin, OtherBit, 0, true},
    };
    RenderBoard board;
    for (const Case& k : cases) {
        auto* c = keep(board, new Carving(&board, 0, k.type));
        vertex(c, Vertex::OutlinePoint, 0, 0)->join = k.firstJoin;
        // The second join is tangent in each case, so only the first one can make the difference.
        vertex(c, Vertex::OutlinePoint, 10, 0)->join = Vertex::TangentJoin;
        c->closed = k.closed;
        c->defaultCut->bit = k.withBit ? &bit : nullptr;
        if (k.cutPoint != None) {
            Vertex* v = vertex(c, Vertex::DistancePoint, 5, 0);
            // The cut comes from the carving, which frees it; the vertex only points to it.
            v->cut = c->makeCut();
            v->cut->bit = k.cutPoint == SameBit ? &bit : &other;
        }
        bool sectioned = false;
        // The flags are returned and the second answer comes back through the pointer.
        EXPECT_EQ(c->routFlags(&sectioned), k.flags) << k.label;
        EXPECT_EQ(sectioned, k.sectioned) << k.label;
    }
}

TEST_F(CarvingRender, ProfileDepths)
{
    RenderBoard board;
    auto* c = keep(board, new Carving(&board, 0, Carving::VectorOutline));
    // One mate shared by the rows that need it. Only its presence and the leading flag matter to
    // them.
    Cut mate(c, nullptr, 10, 0, 0, 0);
    struct Case {
        const char* label;
        int profile;
        int mirror;
        bool withMate;
        bool leads;
        bool reversed;
        // Depths at the start, the middle and the end of a section, for a cut 10 deep. Profile 1
        // falls evenly, giving 5 half way. Profile 2 falls slowly first: 10 x (1 - 0.25) is 7.5
        // half way, and the same value holds when it runs backwards.
        double at0, atHalf, at1;
    } const cases[] = {
        {"1 plain", 1, 0, false, false, false, 10, 5, 0},
        {"1 reversed", 1, 0, false, false, true, 0, 5, 10},
        {"1 leading mate", 1, 0, true, true, false, 0, 5, 10},
        {"1 mate follows its leading flag", 1, 0, true, false, true, 10, 5, 0},
        {"2 plain", 2, 0, false, false, false, 10, 7.5, 0},
        {"2 reversed", 2, 0, false, false, true, 0, 7.5, 10},
        {"3 plain", 3, 0, false, false, false, 10, 5, 0},
        {"3 mirror type 1", 3, 1, false, false, false, 0, 5, 10},
        {"3 mirror type 2", 3, 2, false, false, false, 0, 5, 10},
        {"3 mirror type 3 runs plain", 3, 3, false, false, false, 10, 5, 0},
        {"4 mirror type 1", 4, 1, false, false, false, 0, 7.5, 10},
        {"4 mirror type 2, reversed", 4, 2, false, false, true, 10, 7.5, 0},
        {"5 plain", 5, 0, false, false, false, 0, 10, 0},
        {"5 mirror type 1: the tip", 5, 1, false, false, false, 8, 8, 8},
        {"5 reversed: the tip", 5, 0, false, false, true, 8, 8, 8},
        {"5 mirror type 2 and reversed", 5, 2, false, false, true, 0, 10, 0},
        {"5 leading mate: the tip", 5, 0, true, true, false, 8, 8, 8},
        {"none takes the path's depth", 0, 1, false, false, false, 3.5, 3.5, 3.5},
    };
    for (const Case& k : cases) {
        Cut cut(c, nullptr, 10, 0, 0, 0);
        cut.depth = 10;
        cut.profile = static_cast<Cut::Profile>(k.profile);
        cut.mate = k.withMate ? &mate : nullptr;
        // With a mate, this flag decides the direction and profileReversed is ignored: the row
        // with a mate, leads false and reversed true still runs from 10 down to 0. Without a mate,
        // mirror types 1 and 2 turn the direction and a reversed profile turns it back.
        cut.leadsPair = k.leads;
        cut.profileReversed = k.reversed;
        // 3.5 is the path's own depth. Only the row without a profile returns it; the others work
        // from the cut's depth of 10.
        EXPECT_DOUBLE_EQ(Carving::profileDepth(&cut, k.mirror, 0, 3.5, 128), k.at0) << k.label;
        EXPECT_DOUBLE_EQ(Carving::profileDepth(&cut, k.mirror, 0.5, 3.5, 128), k.atHalf) << k.label;
        EXPECT_DOUBLE_EQ(Carving::profileDepth(&cut, k.mirror, 1, 3.5, 128), k.at1) << k.label;
        // Unlinked before this cut goes out of scope, because later rows use the same mate again.
        cut.mate = nullptr;
    }
}

TEST_F(CarvingRender, PathOfNoLengthIsOnePlunge)
{
    RenderBoard board;
    // A path with a single point has no length to walk. Its z decides the depth: 0 leaves it to
    // the cut, anything deeper such as the 3 below is taken as it is.
    auto* flat = new Path(1);
    flat->put(10, 12, 0);
    auto* deep = new Path(1);
    deep->put(20, 22, 3);
    Carving* c = routed(board, {flat, deep});
    RecordingScript script;
    board.activeScript = &script;
    c->renderRouts();
    const std::vector<ToolCall> routs = board.of('r');
    ASSERT_EQ(routs.size(), 2u);
    EXPECT_EQ(routs[0].x, 10);
    EXPECT_EQ(routs[0].y, 12);
    EXPECT_EQ(routs[0].depth, 4) << "the cut's depth";
    EXPECT_EQ(routs[0].id, 7);
    EXPECT_EQ(routs[0].bit, &bit);
    EXPECT_EQ(routs[1].depth, 3) << "the path's own depth";
    // A plunge goes to the board as a plain rout in whole units, not through the scaled call that
    // the walk uses.
    EXPECT_TRUE(board.of('s').empty());
    // Each plunge is a run of its own for the builder, opened and closed around one point.
    EXPECT_EQ(script.log, (std::vector<std::string>{"begin 8", "point 10 12 4", "end", "begin 8", "point 20 22 3",
                                                   "end"}));
}

TEST_F(CarvingRender, PlungesWithoutDepthOrBitCutNothing)
{
    RenderBoard board;
    Carving* c = routed(board, {});
    RecordingScript script;
    board.activeScript = &script;
    // Three ways to cut nothing: a depth within the tolerance, a negative depth and no bit. The
    // board and the builder must both stay untouched, because an opened run without a point would
    // still show in the log.
    c->renderPoint(c->defaultCut, &bit, 5, 5, 0.005);
    c->renderPoint(c->defaultCut, &bit, 5, 5, -2);
    c->renderPoint(c->defaultCut, nullptr, 5, 5, 4);
    EXPECT_TRUE(board.calls.empty());
    EXPECT_TRUE(script.log.empty());
    // Brackets the tolerance between 0.005 and 0.02. Only the number of calls is checked, as the
    // board takes whole units.
    c->renderPoint(c->defaultCut, &bit, 5, 5, 0.02);
    EXPECT_EQ(board.of('r').size(), 1u) << "just above the tolerance";
}

TEST_F(CarvingRender, DrillWithoutDepthGoesThrough)
{
    RenderBoard board;
    auto* c = keep(board, new Carving(&board, 0, Carving::Drill));
    // The fractions are cut off, not rounded: 20.7 becomes 20.
    vertex(c, Vertex::OutlinePoint, 20.7, 30.2);
    c->dirty = false;
    c->renderId = 3;
    // A depth of 0 stands for a hole through the face: the board is given the face's 96 and the
    // builder the overload that has no depth.
    c->defaultCut->depth = 0;
    c->defaultCut->diameter = 6;
    c->defaultCut->cutMaxPassDepth = 12;
    RecordingScript script;
    board.activeScript = &script;
    c->render();
    c->defaultCut->depth = 5;
    c->render();
    const std::vector<ToolCall> drills = board.of('d');
    ASSERT_EQ(drills.size(), 2u);
    EXPECT_EQ(drills[0].x, 20);
    EXPECT_EQ(drills[0].y, 30);
    EXPECT_EQ(drills[0].depth, 96) << "the face's depth";
    // The radius, half the diameter of 6.
    EXPECT_EQ(drills[0].extra, 3);
    EXPECT_EQ(drills[0].id, 3);
    EXPECT_EQ(drills[1].depth, 5);
    // 12 is the cut's pass depth. Drilling reaches both the board and the builder while compiling,
    // unlike the edge rout below.
    EXPECT_EQ(script.log, (std::vector<std::string>{"drill through 0 6 20 30 12", "drill 0 6 20 30 5 12"}));
}

TEST_F(CarvingRender, KeyholeNeedsABit)
{
    RenderBoard board;
    auto* c = keep(board, new Carving(&board, 0, Carving::Keyhole));
    vertex(c, Vertex::OutlinePoint, 10.9, 11.2);
    vertex(c, Vertex::OutlinePoint, 10.9, 21.6);
    c->dirty = false;
    c->defaultCut->depth = 6;
    // Taken away explicitly, so that the first render can show that neither the board nor the
    // builder hears of a keyhole without a bit.
    c->defaultCut->bit = nullptr;
    RecordingScript script;
    board.activeScript = &script;
    c->render();
    EXPECT_TRUE(board.calls.empty());
    EXPECT_TRUE(script.log.empty());
    c->defaultCut->bit = &bit;
    c->render();
    ASSERT_EQ(board.of('k').size(), 1u);
    // The second point cut to whole units, (10, 21), packed by the board as 10021.
    EXPECT_EQ(board.of('k')[0].extra, 10 * 1000 + 21);
    EXPECT_EQ(script.log, (std::vector<std::string>{"keyhole 10 11 10 21 6"}));
}

TEST_F(CarvingRender, EdgeRoutCutsFourEdgesInAPreviewAndOnlyTheBuilderWhileCompiling)
{
    RenderBoard board(64, 48);
    auto* c = keep(board, new Carving(&board, 0, Carving::EdgeRout));
    c->dirty = false;
    c->defaultCut->bit = &bit;
    // Depth and inset carry fractions to show that they are cut off: 5.7 arrives as 5 and 2.4 as
    // 2.
    c->defaultCut->depth = 5.7;
    c->defaultCut->inset = 2.4;
    c->defaultCut->routMaxPassDepth = 3;
    c->hidden = true; // still cut
    c->render();
    const std::vector<ToolCall> edges = board.of('e');
    ASSERT_EQ(edges.size(), 4u);
    // The edge faces in the order they are cut. The first two run along the board's width of 64,
    // the last two along its height of 48.
    const int faces[4] = {1, 4, 5, 2};
    const int lengths[4] = {64, 64, 48, 48};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(edges[i].face, faces[i]);
        EXPECT_EQ(edges[i].x, 0);
        EXPECT_EQ(edges[i].y, lengths[i]);
        EXPECT_EQ(edges[i].depth, 5);
        EXPECT_EQ(edges[i].extra, 2);
    }
    board.calls.clear();
    RecordingScript script;
    board.activeScript = &script;
    c->render();
    EXPECT_TRUE(board.calls.empty());
    // A single line covers the four edges, since the builder gets no start or length.
    EXPECT_EQ(script.log, (std::vector<std::string>{"edgeRout 5 2 3 1"}));
}

TEST_F(CarvingRender, HiddenCarvingCutsNoRoutsDrillsOrKeyhole)
{
    RenderBoard board;
    // Each of the three carvings has the points, and the routs and the keyhole also the bit, that
    // they need to cut, so hiding alone keeps the calls away.
    Carving* routes = routed(board, {line(0, 5, 20, 5)});
    routes->hidden = true;
    routes->render();
    auto* drill = keep(board, new Carving(&board, 0, Carving::Drill));
    vertex(drill, Vertex::OutlinePoint, 3, 3);
    drill->hidden = true;
    drill->render();
    auto* keyhole = keep(board, new Carving(&board, 0, Carving::Keyhole));
    vertex(keyhole, Vertex::OutlinePoint, 3, 3);
    vertex(keyhole, Vertex::OutlinePoint, 3, 9);
    keyhole->defaultCut->bit = &bit;
    keyhole->hidden = true;
    keyhole->render();
    EXPECT_TRUE(board.calls.empty());
}

TEST_F(CarvingRender, OneRoutPerCellEntered)
{
    struct Case {
        int factor;
        // The walk stops half a unit short of the path's end, so a line from 0 to 10 leaves its
        // last rout in cell 9. With a factor of 2, cells are two units wide and an odd position
        // moves up to the next even one: 9 gives 10, and y 5 gives 6.
        std::vector<int> cells;
    } const cases[] = {
        {1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {2, {0, 2, 4, 6, 8, 10}},
    };
    for (const Case& k : cases) {
        RenderBoard board;
        board.factor = k.factor;
        Carving* c = routed(board, {line(0, 5, 10, 5, 32)});
        c->renderRouts();
        std::vector<int> cells;
        for (const ToolCall& r : board.of('s')) {
            cells.push_back(r.x);
            EXPECT_EQ(r.y, k.factor == 1 ? 5 : 6);
            // The cut's depth of 4 in sixteenths.
            EXPECT_EQ(r.depth, 64);
            EXPECT_EQ(r.id, 7);
        }
        EXPECT_EQ(cells, k.cells) << "factor " << k.factor;
    }
}

TEST_F(CarvingRender, RoutingAgainWalksTheSameCellsAndFollowsAGrownPath)
{
    RenderBoard board;
    Carving* c = routed(board, {line(0, 5, 10, 5, 32)});
    // Clears the earlier calls first, so that each result holds one walk only.
    auto cells = [&] {
        board.calls.clear();
        c->renderRouts();
        std::vector<int> xs;
        for (const ToolCall& r : board.of('s'))
            xs.push_back(r.x);
        return xs;
    };
    const std::vector<int> first = cells();
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(cells(), first) << "the kept length ends the walk where the scan did";
    // Growing the path makes the kept length out of date. If it were used again, the walk would
    // still stop at cell 9 and not reach 13.
    c->pathList.at(0)->put(14, 5, 0);
    EXPECT_EQ(cells(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})) << "a grown path";
}

TEST_F(CarvingRender, SectionsFollowTheCutPoints)
{
    struct Case {
        const char* label;
        bool otherBit;
        unsigned short flags;
    } const cases[] = {
        {"same bit keeps the closed flags", false, 3},
        {"another bit clears them for every section", true, 0},
    };
    for (const Case& k : cases) {
        RenderBoard board;
        Carving* c = routed(board, {line(0, 5, 40, 5)});
        c->closed = true;
        // The cut point lies half way along the line, so both sections have points of their own to
        // check.
        Vertex* v = vertex(c, Vertex::DistancePoint, 20, 5);
        // The carving keeps the cuts it makes and frees them.
        Cut* own = c->makeCut();
        own->bit = k.otherBit ? &other : &bit;
        own->depth = 9;
        v->cut = own;
        c->dirty = false; // keep the handed-in path
        RecordingScript script;
        board.activeScript = &script;
        c->renderRouts();
        // The builder gets one run for each section, not one for the whole path.
        ASSERT_EQ(script.begins.size(), 2u) << k.label;
        // Both sections carry the same flags: a different bit in the second clears the closed
        // flags of the first as well, since the tool no longer runs the whole loop.
        EXPECT_EQ(script.begins[0].flags, k.flags | 0x800) << k.label;
        EXPECT_EQ(script.begins[1].flags, k.flags | 0x800) << k.label;
        EXPECT_EQ(script.begins[0].bit, &bit);
        EXPECT_EQ(script.begins[1].bit, own->bit);
        // Both sections' points: up to the cut point at the first cut's depth,
        // from it on at the point's own.
        for (const RecordingScript::Point& p : script.points)
            EXPECT_DOUBLE_EQ(p.depth, p.x < 19.5 ? 4.0 : 9.0) << k.label << " at " << p.x;
    }
}

TEST_F(CarvingRender, RotaryBuilderGetsMirroredRoutsButPlainCutOuts)
{
    RenderBoard board(64, 48);
    board.rotary = true;
    RecordingScript script;
    board.activeScript = &script;
    // A path with one point covers the plunge as well, which reaches the builder through
    // vectorPoint and not through vectorOptimal.
    auto* dot = new Path(1);
    dot->put(10, 12, 0);
    Carving* c = routed(board, {line(0, 5, 4, 5), dot});
    c->renderRouts();
    ASSERT_FALSE(script.points.empty());
    // Mirrored across the width of 64: the first point 0 becomes 64 and the last one walked, 3,
    // becomes 61. The plunge at 10 becomes 54.
    EXPECT_DOUBLE_EQ(script.points.front().x, 64.0);
    EXPECT_DOUBLE_EQ(script.points.back().x, 61.0);
    EXPECT_NE(std::find(script.log.begin(), script.log.end(), "point 54 12 4"), script.log.end());
    EXPECT_EQ(board.of('s').front().x, 0) << "the height field is not mirrored";

    script.points.clear();
    c->currentCut->cutBit = &cutter;
    std::unique_ptr<Path> cut(line(10, 20, 14, 20));
    // renderCut only borrows the path, so the test keeps it in a unique_ptr. The first point
    // handed over stays at 10 instead of turning into 54.
    c->renderCut(cut.get(), 4);
    ASSERT_FALSE(script.points.empty());
    EXPECT_DOUBLE_EQ(script.points.front().x, 10.0);
}

TEST_F(CarvingRender, VectorReliefInsideAVectorGroupRendersNothing)
{
    RenderBoard board;
    auto* group = keep(board, new CarvingVectorGroup(&board, 0, nullptr));
    // Made without a board and given one afterwards, before the group takes it in.
    auto* c = keep(board, new Carving(nullptr, 0, Carving::PatternCarving));
    c->setBoard(&board);
    c->pattern = Pattern(QStringLiteral("r"));
    c->pattern.body = new Pattern::Data(4, 4, nullptr, true);
    c->pattern.body->text = new QString(QStringLiteral("A"));
    c->pattern.body->vdata = new StubOutline;
    c->pattern.body->renderMode = Pattern::Outline;
    ASSERT_TRUE(group->addNode(c, 0, false));
    // The parent is set by hand, as this is what the render goes by to find that it is inside a
    // group.
    c->parent = group;
    c->dirty = false;
    // Raised so that a render which refreshed the vector paths would be seen to lower it.
    c->vectorStale = true;
    c->render();
    EXPECT_TRUE(c->vectorStale) << "the group draws it";
    EXPECT_TRUE(board.calls.empty());

    // The same pattern on a carving without a group: the difference in the result comes from the
    // parent alone.
    auto* alone = keep(board, new Carving(&board, 0, Carving::PatternCarving));
    alone->pattern = c->pattern;
    alone->dirty = false;
    alone->render();
    EXPECT_FALSE(alone->vectorStale) << "outside a group the vector paths are refreshed";
}

TEST_F(CarvingRender, ConformingCutRidesTheSnapshotAndThePocketFloor)
{
    RenderBoard board;
    std::fill(board.snapshot.begin(), board.snapshot.end(), 160.0f); // 10 units
    // A single shallow cell beside the pocket, which the 3 x 3 footprint touches from the cells
    // next to it.
    board.set(board.snapshot, 9, 5, 0.0f);
    board.pocket.insert(QPoint(10, 5), 48); // 3 units
    Carving* c = routed(board, {line(0, 5, 20, 5)});
    c->defaultCut->conform = true;

    // Preview: floor and ride are the surface itself.
    c->renderRouts();
    std::map<int, int> preview;
    for (const ToolCall& r : board.of('s'))
        preview[r.x] = r.depth;
    // In the preview, the cut's 4 is added to the surface under the cell: 4 + 10 on the snapshot,
    // 4 alone over the shallow cell, and 4 + 10 + 3 where the pocket lies, each in sixteenths.
    EXPECT_EQ(preview[8], (4 + 10) * 16);
    EXPECT_EQ(preview[9], 4 * 16);
    EXPECT_EQ(preview[10], (4 + 13) * 16);

    // Compiling: the bit keeps 0.04 inch (5.12 units) above the floor and
    // rides the lowest of its footprint.
    RecordingScript script;
    board.activeScript = &script;
    // Gives the bit a short reach, so that the deep stretch must raise conformFailed.
    other.description.maxDepth = 0.05f; // 6.4 units
    c->defaultCut->bit = &other;
    // Cleared because the preview has walked the same path; only the compile may set it again for
    // the check below.
    c->conformFailed = false;
    c->renderRouts();
    std::map<int, RecordingScript::Point> points;
    for (const RecordingScript::Point& p : script.points)
        points[int(p.x)] = p;
    // The floor comes from the cell under the centre, while the ride takes the whole footprint. At
    // 8 the footprint covers the shallow cell 9, so the ride drops to trunc(0 - 5.12) = -5
    // sixteenths although the floor is 8.88.
    EXPECT_NEAR(points[8].depth, 4 + 10 - 5.12, 1e-9);
    EXPECT_DOUBLE_EQ(points[8].ride, -5 / 16.0) << "the footprint reaches the shallow cell";
    EXPECT_NEAR(points[10].depth, 4 + 13 - 5.12, 1e-9);
    EXPECT_DOUBLE_EQ(points[10].ride, 42 / 16.0) << "trunc(0 + 48 - 5.12)";
    // From 11 on, the footprint no longer reaches cell 9, so the ride follows the snapshot: 10 -
    // 5.12 is 4.88.
    EXPECT_DOUBLE_EQ(points[11].ride, 78 / 16.0) << "the candidate trunc(4.88 x 16)";
    EXPECT_TRUE(c->conformFailed) << "4 + 7.88 - 3 is deeper than the bit reaches";
}

TEST_F(CarvingRender, InsetSideByType)
{
    struct Case {
        const char* label;
        Carving::Type type;
        bool clockwise;
        double inset;
        // The leftmost rout expected around a left edge at 100. A positive inset moves an outline
        // outwards to 95 but a path inwards to 105. The direction it was drawn in must make no
        // difference to either.
        double left;
    } const cases[] = {
        {"outline, positive inset", Carving::VectorOutline, true, 5, 95},
        {"outline drawn the other way", Carving::VectorOutline, false, 5, 95},
        {"outline, negative inset", Carving::VectorOutline, true, -5, 105},
        {"outline, negative inset, other way", Carving::VectorOutline, false, -5, 105},
        {"path, positive inset", Carving::PathCarving, true, 5, 105},
        {"path drawn the other way", Carving::PathCarving, false, 5, 105},
        {"path, negative inset", Carving::PathCarving, true, -5, 95},
    };
    for (const Case& k : cases) {
        // Large enough to hold the rectangle with its inset on each side.
        RenderBoard board(1536, 1024);
        Carving* c = nullptr;
        if (k.type == Carving::PathCarving) {
            Path loop(1);
            // The path names its first corner again at the end, which closes the loop; the outline
            // is closed by its flag instead.
            const QPointF corners[5] = {{100, 100}, {300, 100}, {300, 200}, {100, 200}, {100, 100}};
            for (int i = 0; i < 5; ++i) {
                const QPointF p = corners[k.clockwise ? i : 4 - i];
                loop.put(p.x(), p.y(), 0);
            }
            c = keep(board, new Carving(&board, 0, &loop, 100, 100, 200, 100));
            c->defaultCut->bit = &bit;
        } else {
            c = square(board, k.clockwise, k.type);
        }
        c->defaultCut->inset = k.inset;
        c->renderRouts();
        // Starts far to the right, so the first rout replaces it.
        int left = 1 << 30;
        for (const ToolCall& r : board.of('s'))
            left = std::min(left, r.x);
        EXPECT_NEAR(left, k.left, 1.0) << k.label;
    }
}

TEST_F(CarvingRender, TabsOnACutOut)
{
    RenderBoard board(160, 48);
    board.upi = 128;
    Carving* c = routed(board, {});
    c->currentCut->cutBit = &cutter; // 1/8 inch
    c->currentCut->tabWidth = 2;
    c->currentCut->tabHeight = 1;
    c->currentCut->setTabAnchors({TykMath::Point2d(50, 10)}, false);
    std::unique_ptr<Path> path(line(0, 10, 100, 10));
    c->renderCut(path.get(), 4);
    // Keeps the last depth routed at each x. A cell never routed reads as 0 and so fails the
    // comparison below.
    std::map<int, int> depth;
    for (const ToolCall& r : board.of('r')) {
        depth[r.x] = r.depth;
        EXPECT_EQ(r.bit, &cutter);
    }
    const int T = 96;
    struct Case {
        int x;
        int depth;
    } const cases[] = {{50, T - 16}, {38, T - 16}, {62, T - 16}, {66, T - 8}, {34, T - 8},
                       {70, T},      {30, T},      {0, T},       {100, T}};
    for (const Case& k : cases)
        EXPECT_EQ(depth[k.x], k.depth) << "at " << k.x;

    // A thin board: what is left under the tab is not routed.
    board.calls.clear();
    // The tab's 16 is more than the board's 10. The depth is held at 0 where it would otherwise be
    // 10 - 16 = -6.
    board.thickness = 10;
    c->renderCut(path.get(), 4);
    for (const ToolCall& r : board.of('r')) {
        if (r.x == 50) {
            EXPECT_EQ(r.depth, 0);
        }
    }
}

TEST_F(CarvingRender, TabsTakeTheNearestAnchorWhateverTheirOrder)
{
    // Flat 12, ramp 8, tab depth 16 as above; the anchors are listed out of
    // order along the path, two of them close together and one far off it
    // (it lands on the path's start).
    RenderBoard board(260, 48);
    board.upi = 128;
    Carving* c = routed(board, {});
    c->currentCut->cutBit = &cutter;
    c->currentCut->tabWidth = 2;
    c->currentCut->tabHeight = 1;
    // On the path these land at 150, 45, 0 and 40. They are not in path order, so finding the
    // nearest one cannot rely on the order of the list.
    c->currentCut->setTabAnchors({TykMath::Point2d(150, 10), TykMath::Point2d(45, 30), TykMath::Point2d(-400, 12),
                                  TykMath::Point2d(40, 10)},
                                 false);
    std::unique_ptr<Path> path(line(0, 10, 200, 10));
    c->renderCut(path.get(), 4);
    std::map<int, int> depth;
    for (const ToolCall& r : board.of('r'))
        depth[r.x] = r.depth;
    const int T = 96;
    struct Case {
        int x;
        int depth;
    } const cases[] = {
        {0, T - 16},   {12, T - 16}, {16, T - 8},  {20, T},      {24, T - 8}, {28, T - 16}, {42, T - 16},
        {57, T - 16},  {60, T - 10}, {65, T},      {100, T},     {130, T},    {134, T - 8}, {138, T - 16},
        {162, T - 16}, {166, T - 8}, {170, T},     {200, T},
    };
    for (const Case& k : cases)
        EXPECT_EQ(depth[k.x], k.depth) << "at " << k.x;
}

TEST_F(CarvingRender, WalkCellsRoundHalfAwayFromZeroOnEitherSide)
{
    // A path crossing x = 0 and lying at y = -1: cell borders at -2.5, -1.5,
    // -0.5 and 0.5 are points of the path at scale 32 (not at scale 3).
    struct Case {
        int scale;
        int factor;
        std::vector<int> routs;
        std::vector<int> cuts;
        int y;
    } const cases[] = {
        {32, 1, {-3, -2, -1, 0, 1}, {-3, -2, -1, 0, 1, 2}, -1},
        {32, 2, {-2, 0, 2}, {-3, -2, -1, 0, 1, 2}, 0},
        {3, 1, {-3, -2, -1, 0, 1}, {-3, -2, -1, 0, 1, 2}, -1},
        {1, 1, {-3, -2, -1, 0, 1}, {-3, -2, -1, 0, 1, 2}, -1},
    };
    for (const Case& k : cases) {
        RenderBoard board;
        board.factor = k.factor;
        Carving* c = routed(board, {line(-3.25, -1, 2, -1, k.scale)});
        c->renderRouts();
        std::vector<int> routs;
        for (const ToolCall& r : board.of('s')) {
            routs.push_back(r.x);
            EXPECT_EQ(r.y, k.y) << "scale " << k.scale << " factor " << k.factor;
        }
        EXPECT_EQ(routs, k.routs) << "scale " << k.scale << " factor " << k.factor;

        // The same line as a cut-out on the same board. It is recorded under r while the routs
        // went under s, so the earlier calls need not be cleared.
        c->currentCut->cutBit = &cutter;
        std::unique_ptr<Path> cut(line(-3.25, -1, 2, -1, k.scale));
        c->renderCut(cut.get(), 4);
        std::vector<int> cuts;
        for (const ToolCall& r : board.of('r')) {
            cuts.push_back(r.x);
            EXPECT_EQ(r.y, -1);
        }
        EXPECT_EQ(cuts, k.cuts) << "scale " << k.scale;
    }
}

TEST_F(CarvingRender, MarkedCornersFlushTheRun)
{
    RenderBoard board;
    RecordingScript script;
    board.activeScript = &script;
    Path* path = line(0, 5, 10, 5, 32);
    // Steps 40 and 100 are corners; a mark of another value is not.
    path->setMark(100, 0);
    path->setMark(40, 0);
    path->setMark(70, 1);
    // The walk covers 10 x 32 - 16 = 304 points, so this step is never reached.
    path->setMark(5000, 0); // beyond the walk
    Carving* c = routed(board, {path});
    c->renderRouts();
    EXPECT_EQ(script.flushes, 2);
    c->renderRouts();
    // The counter runs on over both walks, so 4 means that the first walk did not use up the
    // marks.
    EXPECT_EQ(script.flushes, 4) << "the same corners on the next walk";
}

TEST_F(CarvingRender, CompiledWalkHandsEachPointOnceWithItsFlushAndRoutInStepOrder)
{
    // A builder logging into the board's list, so that points, flushes,
    // section ends and routs come in one order. A point logs its grid x.
    class LoggingScript : public RecordingScript {
    public:
        explicit LoggingScript(RenderBoard& b) : board(b) {}
        void vectorOptimal(double x, double, double, double) override
        {
            // Back to whole grid steps: x is in units and the lines have 32 steps in each, so 1.5
            // is logged as 48. Only x is needed, as the lines are level.
            board.calls.push_back({'p', static_cast<int>(std::lround(x * 32)), 0, 0, 0, 0, nullptr});
        }
        void vectorFlush() override { board.calls.push_back({'f', 0, 0, 0, 0, 0, nullptr}); }
        void vectorEnd() override { board.calls.push_back({'E', 0, 0, 0, 0, 0, nullptr}); }
        // The same board that receives the routs, which is what puts both streams into one list.
        RenderBoard& board;
    };
    // Lines at scale 32 (32 steps a unit), with corners about multiples of
    // 32 steps and cut points that each start a section of their own.
    struct Case {
        double length;
        std::vector<int> corners;
        std::vector<double> cutPoints;
    } const cases[] = {
        {1, {0, 15}, {}},
        {2, {31, 32, 33}, {}},
        {3, {63, 64, 65, 79}, {1.5}},
        {4, {1, 95, 96}, {1.5, 3}},
        {6, {127, 128, 150}, {1.75, 3.25, 5}},
    };
    for (const Case& k : cases) {
        RenderBoard board;
        LoggingScript script(board);
        board.activeScript = &script;
        Path* path = line(0, 5, k.length, 5, 32);
        for (int step : k.corners)
            path->setMark(step, 0);
        Carving* c = routed(board, {path});
        for (double at : k.cutPoints) {
            Cut* own = c->makeCut();
            // The same bit and depth as the default cut, so the cut point does nothing but split
            // the walk.
            own->bit = &bit;
            own->depth = 4;
            vertex(c, Vertex::DistancePoint, at, 5)->cut = own;
        }
        c->dirty = false;
        c->renderRouts();

        const std::string label = "length " + std::to_string(k.length);
        // The nearest whole unit for steps from 0 up: 15 still belongs to cell 0, while 16 is the
        // first step of cell 1.
        auto cell = [](int g) { return (g + 16) >> 5; };
        // Every point once, in step order, up to half a unit short of the end.
        std::vector<int> points;
        for (const ToolCall& e : board.calls)
            if (e.kind == 'p')
                points.push_back(e.x);
        // A length of 1 gives 32 - 16 = 16 points, 0 to 15. The count is asserted before the loop,
        // so that a missing or repeated point is reported once and not for each point after it.
        ASSERT_EQ(points.size(), static_cast<size_t>(k.length * 32 - 16)) << label;
        for (size_t i = 0; i < points.size(); ++i)
            ASSERT_EQ(points[i], static_cast<int>(i)) << label;
        // The builder's calls and the routs are two streams: the builder may
        // take a stretch of points at once, the routs go to the board as the
        // walk leaves each cell. In the builder's stream a flush comes right
        // after its corner's point; in each section the routs are the cells
        // left, in order, and the last cell, all before the section's end.
        int flushes = 0, sections = 0, last = -1;
        char previous = 0; // the builder's last call
        std::vector<int> cellsLeft, routed;
        for (size_t i = 0; i < board.calls.size(); ++i) {
            const ToolCall& e = board.calls[i];
            if (e.kind == 'p') {
                // Moving on to another cell means that the one before is finished and owes a rout.
                if (last >= 0 && cell(e.x) != cell(last))
                    cellsLeft.push_back(cell(last));
                last = e.x;
                previous = 'p';
            } else if (e.kind == 'f') {
                ++flushes;
                EXPECT_NE(std::find(k.corners.begin(), k.corners.end(), last), k.corners.end())
                    << label << " flush after " << last;
                // Only another p may come before a flush in the builder's own stream. Routs may
                // lie between the two in the shared list, which is why previous is not updated for
                // them.
                EXPECT_EQ(previous, 'p') << label;
                previous = 'f';
            } else if (e.kind == 's') {
                routed.push_back(e.x);
            } else if (e.kind == 'E') {
                ++sections;
                ASSERT_GE(last, 0) << label;
                // No later point leaves the last cell, so it is added when the section ends and
                // only then are the two lists compared.
                cellsLeft.push_back(cell(last));
                EXPECT_EQ(routed, cellsLeft) << label << " section " << sections;
                // The assertion on last above proves that at least one call came before this one,
                // so the index is valid.
                EXPECT_EQ(board.calls[i - 1].kind, 's') << label << " the last cell is routed before the end";
                cellsLeft.clear();
                routed.clear();
                // Each section starts afresh: its first cell may be the one where the section
                // before it ended.
                last = -1;
                previous = 'E';
            }
        }
        // Together with the check at each flush, the count shows that no corner was left out or
        // flushed twice.
        EXPECT_EQ(flushes, static_cast<int>(k.corners.size())) << label;
        EXPECT_EQ(sections, static_cast<int>(k.cutPoints.size()) + 1) << label;
    }
}

TEST_F(CarvingRender, CompiledCutOutHandsItsExtentAndTabs)
{
    RenderBoard board(64, 48);
    std::fill(board.heights[0].begin(), board.heights[0].end(), 80.0f);
    // 48 sixteenths, or 3 units, beside the path but within the disc. It must win over the 5 units
    // around it.
    board.set(board.heights[0], 11, 9, 48.0f);
    board.set(board.heights[0], 30, 30, 8.0f); // out of reach
    // Rows on the opposite face run the other way, so this is the cell behind (12, 11), one row
    // off the path.
    board.set(board.heights[3], 12, 48 - 1 - 11, 160.0f);
    Carving* c = routed(board, {});
    Bit narrow;
    narrow.description.diameter = 2 / 128.0f; // two units: the disc's radius as handed over
    c->currentCut->cutBit = &narrow;
    c->currentCut->tabHeight = 2;
    c->currentCut->tabWidth = 3;
    c->currentCut->minimumTabs = 4;
    c->currentCut->tabSpacing = 5;
    c->currentCut->cutMaxPassDepth = 7;
    c->currentCut->setTabAnchors({TykMath::Point2d(12, 10)}, false);
    RecordingScript script;
    board.activeScript = &script;
    std::unique_ptr<Path> path(line(10, 10, 14, 10));
    c->renderCut(path.get(), 4 | 0x800);
    // The flags go through to the builder as they were passed in.
    EXPECT_EQ(script.cut.flags, 4 | 0x800);
    // Sixteenths become whole units here: 48 gives 3, and 160 on the opposite face gives 10. The 8
    // at (30, 30) would have given 0 if it had been read.
    EXPECT_EQ(script.cut.faceLow, 3);
    EXPECT_EQ(script.cut.oppositeLow, 0);
    EXPECT_EQ(script.cut.oppositeHigh, 10);
    // The box covers the path's own points and is not widened by the radius of the disc.
    EXPECT_EQ(script.cut.xMin, 10);
    EXPECT_EQ(script.cut.xMax, 14);
    EXPECT_EQ(script.cut.yMin, 10);
    EXPECT_EQ(script.cut.yMax, 10);
    EXPECT_EQ(script.cut.tabHeight, 2);
    EXPECT_EQ(script.cut.minimumTabs, 4);
    EXPECT_EQ(script.cut.tabSpacing, 5);
    EXPECT_EQ(script.cut.passDepth, 7);
    EXPECT_EQ(script.cut.tabWidth, 3);
    EXPECT_EQ(script.cutBit, &narrow);
    // The builder receives the cut's own list, not a copy of it.
    EXPECT_EQ(script.tabs, c->currentCut->tabAnchors);
    EXPECT_EQ(script.log.back(), "cutEnd");
    // The points 10 to 14, the end included, as a cut-out is walked to its last point.
    EXPECT_EQ(script.points.size(), 5u);
}

TEST_F(CarvingRender, CompiledCutOutRoutsEachCellItsPointsRoundToAcrossZeroAndHalves)
{
    // Scale 32 lines through negative places and half units: a point on a
    // half rounds away from zero, so the cells about zero differ in width.
    // Lines that end on a half have their last point alone in its cell.
    struct Case {
        double x0, y0, x1, y1;
    } const cases[] = {
        {-1.5, -0.5, 1.5, -0.5}, {1.5, 0.5, -1.5, 0.5},       {-1.5, -1.5, 1.5, 1.5},
        {0.5, 2.5, 0.5, -2.5},   {-2.5, 0.25, 0.75, -1.25},   {1.5, 0.25, -0.5, 0.25},
        {-1.5, 0.25, 0.5, 0.25}, {0.25, 1.5, 0.25, -0.5},     {0.25, -1.5, 0.25, 0.5},
        {2.25, 1.25, 1.5, 1.25}, {-2.25, -1.25, -1.5, -1.25},
    };
    for (const Case& k : cases) {
        RenderBoard board(16, 16);
        Carving* c = routed(board, {});
        Bit narrow;
        narrow.description.diameter = 2 / 128.0f;
        c->currentCut->cutBit = &narrow;
        RecordingScript script;
        board.activeScript = &script;
        std::unique_ptr<Path> path(line(k.x0, k.y0, k.x1, k.y1, 32));
        c->renderCut(path.get(), 4);

        const std::string label = "from " + std::to_string(k.x0) + "," + std::to_string(k.y0);
        std::vector<QPoint> expected;
        // The expected cells are worked out point by point from the grid. std::round takes halves
        // away from zero, so cell 0 holds only the steps -15 to 15, 31 of them, while cell 1 holds
        // 16 to 47, which is 32.
        for (const Path::GridPoint& g : path->gridPoints()) {
            const QPoint cell(static_cast<int>(std::round(g.x / 32.0)),
                              static_cast<int>(std::round(g.y / 32.0)));
            // Only repeats in a row are dropped. A cell that the path came back to would be
            // expected again.
            if (expected.empty() || expected.back() != cell)
                expected.push_back(cell);
        }
        std::vector<QPoint> routs;
        for (const ToolCall& e : board.calls)
            if (e.kind == 'r')
                routs.emplace_back(e.x, e.y);
        EXPECT_EQ(routs, expected) << label;
        // The box handed to the builder must be that of the rounded cells, so it is taken from the
        // expected list and not from the line's ends.
        int xMin = expected[0].x(), xMax = xMin, yMin = expected[0].y(), yMax = yMin;
        for (const QPoint& p : expected) {
            xMin = std::min(xMin, p.x());
            xMax = std::max(xMax, p.x());
            yMin = std::min(yMin, p.y());
            yMax = std::max(yMax, p.y());
        }
        EXPECT_EQ(script.cut.xMin, xMin) << label;
        EXPECT_EQ(script.cut.xMax, xMax) << label;
        EXPECT_EQ(script.cut.yMin, yMin) << label;
        EXPECT_EQ(script.cut.yMax, yMax) << label;
    }
}

TEST_F(CarvingRender, CutExtentFirstCellOffTheFace)
{
    RenderBoard board(16, 16);
    std::fill(board.heights[0].begin(), board.heights[0].end(), 32.0f);
    CutExtent extent(&board, 0, 1);
    extendCutExtent(extent, -5, -5); // no cell of its disc on the face
    // The depths are up to date only after this call, since extending may merely note the cells to
    // be read.
    readCutExtent(extent);
    // Nothing on the face was read yet, so the next depth must be taken as the first one and not
    // compared with the starting values.
    EXPECT_TRUE(extent.firstCell);
    extendCutExtent(extent, 3, 4);
    readCutExtent(extent);
    // The box and the depths are kept apart: the box counts points off the face, while the depths
    // come from cells on it.
    EXPECT_EQ(extent.xMin, -5) << "the box keeps the first point";
    EXPECT_EQ(extent.yMax, 4);
    // The extent holds the raw sixteenths; the change to units comes later.
    EXPECT_FLOAT_EQ(extent.faceLow, 32.0f);
}

namespace {

// A face of uneven depths that counts the cells read.
class CountingBoard : public RenderBoard {
public:
    CountingBoard() : RenderBoard(40, 30)
    {
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                set(heights[0], x, y, static_cast<float>((x * 7 + y * 13) % 23));
                set(heights[3], x, y, static_cast<float>((x * 5 + y * 11) % 19));
            }
    }
    float cellDepth(int face, int x, int y) const override
    {
        // Counts only reads made through the board's interface. The full scan uses at and does not
        // add to it.
        ++reads;
        return RenderBoard::cellDepth(face, x, y);
    }
    // Mutable because cellDepth is const in the interface.
    mutable long reads = 0;
};

// What a full scan finds in the disc of cells around each cell visited: on
// the face, and on the opposite face with its rows flipped; cells off the
// face are left out.
struct ScannedBounds {
    // Each bound starts beyond any depth in use, so the first cell on the face sets it.
    float faceLow = 1e9f, faceHigh = -1e9f, oppositeLow = 1e9f, oppositeHigh = -1e9f;

    void add(const CountingBoard& board, QPoint at, int radius)
    {
        for (int j = -radius; j <= radius; ++j)
            for (int i = -radius; i <= radius; ++i) {
                const int x = at.x() + i, y = at.y() + j;
                // A cell belongs to the disc when its offset is within the radius, the rim
                // included; a radius of 0 leaves the centre alone. 40 and 30 are the size of
                // CountingBoard.
                if (i * i + j * j > radius * radius || x < 0 || y < 0 || x >= 40 || y >= 30)
                    continue;
                faceLow = std::min(faceLow, board.at(board.heights[0], x, y));
                faceHigh = std::max(faceHigh, board.at(board.heights[0], x, y));
                // The row on the opposite face is counted from the other end: 29 - y on a face of
                // 30 rows.
                oppositeLow = std::min(oppositeLow, board.at(board.heights[3], x, 29 - y));
                oppositeHigh = std::max(oppositeHigh, board.at(board.heights[3], x, 29 - y));
            }
    }
};

} // namespace

TEST_F(CarvingRender, CutExtentReadsEachDiscCellAsAFullScanWould)
{
    // Neighbouring cells, diagonal steps, jumps, a return and cells off the
    // face's edges.
    const std::vector<QPoint> cells = {{5, 5},   {6, 5},   {7, 6},  {7, 7},   {6, 8},  {12, 8}, {12, 20},
                                       {11, 21}, {-2, 21}, {-3, 0}, {39, 29}, {38, 29}, {6, 5},  {20, 14}};
    for (int radius : {0, 1, 3, 6}) {
        CountingBoard board;
        CutExtent extent(&board, 0, radius);
        ScannedBounds scan;
        for (const QPoint& at : cells) {
            // Read after each step, so that a wrong bound is reported at the cell that caused it
            // and cannot be hidden by a later one.
            extendCutExtent(extent, at.x(), at.y());
            readCutExtent(extent);
            scan.add(board, at, radius);
            EXPECT_FLOAT_EQ(extent.faceLow, scan.faceLow) << "radius " << radius << " at " << at.x() << "," << at.y();
            EXPECT_FLOAT_EQ(extent.faceHigh, scan.faceHigh) << "radius " << radius;
            EXPECT_FLOAT_EQ(extent.oppositeLow, scan.oppositeLow) << "radius " << radius;
            EXPECT_FLOAT_EQ(extent.oppositeHigh, scan.oppositeHigh) << "radius " << radius;
        }
        // The box includes the points off the face, such as x = -3.
        EXPECT_EQ(extent.xMin, -3);
        EXPECT_EQ(extent.xMax, 39);
        EXPECT_EQ(extent.yMin, 0);
        EXPECT_EQ(extent.yMax, 29);

        // A step to the neighbouring cell reads one new cell per row of the
        // disc, on both faces.
        board.reads = 0;
        extendCutExtent(extent, 21, 14);
        readCutExtent(extent);
        // For a radius of 3 the disc has 7 rows, each with one new cell at its leading end, so 14
        // reads on two faces. Reading the whole disc again would give the same bounds but fail
        // here.
        EXPECT_EQ(board.reads, 2 * (2 * radius + 1)) << "radius " << radius;
    }
}

TEST_F(CarvingRender, CutExtentOfALongPathReadsInBatchesAsAFullScanWould)
{
    // A path of a few thousand cells (straight runs both ways, diagonals,
    // returns over itself), its runs joined where a step adds cells next to
    // earlier ones, or kept in order: then more runs than one batch holds.
    std::vector<QPoint> cells;
    QPoint at(2, 3);
    const QPoint moves[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int leg = 0; leg < 60; ++leg)
        for (int k = 0; k < 3 + leg % 9; ++k) {
            // The direction jumps by three eighths of a turn with each leg, so the path keeps
            // crossing itself.
            at += moves[(leg * 3) % 8];
            // Allows three cells beyond each edge of the 40 x 30 face, so part of the path lies
            // off it.
            at.setX(std::clamp(at.x(), -3, 42));
            at.setY(std::clamp(at.y(), -3, 32));
            cells.push_back(at);
        }
    for (int radius : {2, 5})
        for (bool inOrder : {false, true}) {
            CountingBoard board;
            CutExtent extent(&board, 0, radius);
            // With this set, runs are not joined, so they pile up until a batch is full.
            extent.inOrder = inOrder;
            ScannedBounds scan;
            // The path has 411 cells, so ten rounds visit 4110. The bounds do not change after the
            // first round, but the pending runs do.
            for (int round = 0; round < 10; ++round)
                for (const QPoint& p : cells) {
                    extendCutExtent(extent, p.x(), p.y());
                    scan.add(board, p, radius);
                }
            if (inOrder) {
                // Checked before readCutExtent is called, so these reads can only have come from
                // extending.
                EXPECT_GT(board.reads, 0) << "read in batches on the way";
            }
            readCutExtent(extent);
            EXPECT_FLOAT_EQ(extent.faceLow, scan.faceLow) << "radius " << radius;
            EXPECT_FLOAT_EQ(extent.faceHigh, scan.faceHigh) << "radius " << radius;
            EXPECT_FLOAT_EQ(extent.oppositeLow, scan.oppositeLow) << "radius " << radius;
            EXPECT_FLOAT_EQ(extent.oppositeHigh, scan.oppositeHigh) << "radius " << radius;
            // The depths are all numbers, so the order of reading does not matter and the flag
            // stays down.
            EXPECT_FALSE(extent.unordered);
        }
}

TEST_F(CarvingRender, CutExtentWithANaNDepthTakesTheCellsInOrder)
{
    // Read cell by cell, a NaN met after the first cell leaves the bounds as
    // they were (min and max keep their first operand). Joined runs lose
    // that order: the compiled cut-out then gathers its cells again in order
    // and hands over what a cell-by-cell read gives.
    RenderBoard board(64, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            board.set(board.heights[0], x, y, static_cast<float>(16 + x));
    board.set(board.heights[0], 20, 10, std::numeric_limits<float>::quiet_NaN());
    CutExtent joined(&board, 0, 0);
    // A radius of 0 reads just the cells of the row, the NaN at 20 among them.
    for (int x = 10; x <= 30; ++x)
        extendCutExtent(joined, x, 10);
    readCutExtent(joined);
    // This flag is the sign that the joined bounds cannot be relied on and the cells must be taken
    // again in order.
    EXPECT_TRUE(joined.unordered);

    Carving* c = routed(board, {});
    Bit point;
    point.description.diameter = 0.25f / 128.0f; // a disc of one cell
    c->currentCut->cutBit = &point;
    RecordingScript script;
    board.activeScript = &script;
    std::unique_ptr<Path> path(line(10, 10, 30, 10));
    c->renderCut(path.get(), 4);
    EXPECT_EQ(script.cut.faceLow, 1) << "26 / 16, the NaN passed over";
}

TEST_F(CarvingRender, CompileReusesTheCutPathsUntilTheCutChanges)
{
    RenderBoard board(1536, 1024);
    Carving* c = square(board, true);
    c->currentCut->cutBit = &cutter;
    c->cutOut = true;
    // Brings the carving up to date before the first cut-out, so that the rebuilds seen below come
    // from the changes and not from the first set-up.
    c->updateCarving(0);
    RecordingScript script;
    board.activeScript = &script;
    auto routs = [&] {
        board.calls.clear();
        c->renderCutOut();
        // Position and depth are enough to tell two cuts apart; the bit is left out because two of
        // the changes concern it.
        std::vector<std::array<int, 3>> out;
        for (const ToolCall& r : board.of('r'))
            out.push_back({r.x, r.y, r.depth});
        return out;
    };

    // A preview builds the cut path at its own scale; the compile builds it
    // again at the compile's, with the wide path, and then keeps both.
    board.activeScript = nullptr;
    routs();
    ASSERT_FALSE(c->cutPathList.isEmpty());
    EXPECT_EQ(c->cutPathList.at(0)->scale(), 1);
    board.activeScript = &script;
    const auto first = routs();
    ASSERT_FALSE(c->cutPathList.isEmpty());
    // Held here, a replaced path cannot hand its address to a new one.
    PathList held = c->cutPathList;
    const Path* wide = c->wideCutPath;
    EXPECT_EQ(held.at(0)->scale(), 32);
    ASSERT_NE(wide, nullptr);
    // The same routs come out of the kept path. The pointer checks after this show that it was not
    // simply built again with the same result.
    EXPECT_EQ(routs(), first);
    EXPECT_EQ(c->cutPathList.at(0), held.at(0)) << "kept";
    EXPECT_EQ(c->wideCutPath, wide);

    // Whatever the paths are made of builds them again.
    struct Change {
        const char* label;
        // The changes add up, as none is taken back. Each is therefore compared with the result
        // just before it and not with the first.
        std::function<void()> apply;
    } const changes[] = {
        {"inset", [&] { c->currentCut->cutInset = 4; }},
        {"side", [&] { c->cutInner = !c->cutInner; }},
        {"bit", [&] { c->currentCut->cutBit = &bit; }},
        {"bit's width", [&] { bit.description.diameter = 0.25f; }},
        {"direction", [&] { c->currentCut->cutReversed = true; }},
        {"outline", [&] {
             c->vertices()[1]->ConsPoint::set(320, 100, nullptr);
             // Moving the vertex directly does not mark the carving, so this tells it that the
             // outline has changed.
             c->setDirty();
         }},
    };
    std::vector<std::array<int, 3>> before = first;
    for (const Change& k : changes) {
        k.apply();
        // Taken before the render, so that the old path is still alive when the new one is made
        // and the two addresses must differ.
        held = c->cutPathList;
        const auto now = routs();
        ASSERT_FALSE(c->cutPathList.isEmpty()) << k.label;
        EXPECT_NE(c->cutPathList.at(0), held.at(0)) << k.label;
        // A new path must also lead to other routs, which shows that the change reached the cut
        // itself.
        EXPECT_NE(now, before) << k.label;
        before = now;
    }
}

TEST_F(CarvingRender, TabsFollowTheirAnchorsWhenTheCutPathIsKept)
{
    RenderBoard board(1536, 1024);
    Carving* c = square(board, true);
    c->currentCut->cutBit = &cutter;
    c->currentCut->tabWidth = 2;
    c->currentCut->tabHeight = 1;
    c->cutOut = true;
    c->updateCarving(0);
    RecordingScript script;
    board.activeScript = &script;
    auto shallowest = [&] {
        board.calls.clear();
        c->renderCutOut();
        std::vector<ToolCall> routs = board.of('r');
        // The least deep rout is one on the tab; among equals the first is returned.
        return *std::min_element(routs.begin(), routs.end(),
                                 [](const ToolCall& a, const ToolCall& b) { return a.depth < b.depth; });
    };
    // The render reads the tabs as placed; the cut path stays the same.
    ASSERT_NE(c->placedTabs, nullptr);
    *c->placedTabs = {TykMath::Point2d(200, 100)};
    const ToolCall top = shallowest();
    PathList held = c->cutPathList;
    *c->placedTabs = {TykMath::Point2d(200, 200)};
    const ToolCall bottom = shallowest();
    // The tabs are not part of what the path is made of, so moving them must not build it again.
    EXPECT_EQ(c->cutPathList.at(0), held.at(0));
    EXPECT_EQ(top.depth, 96 - 16);
    EXPECT_EQ(bottom.depth, 96 - 16);
    // The square runs from y 100 to 200, so 150 tells its top edge from its bottom one.
    EXPECT_LT(top.y, 150) << "under the top edge";
    EXPECT_GT(bottom.y, 150) << "under the bottom edge";
}

TEST_F(CarvingRender, ClosedCutOutFlags)
{
    RenderBoard board(1536, 1024);
    Carving* c = square(board, true);
    c->currentCut->cutBit = &cutter;
    c->currentCut->cleanPassEnabled = true;
    c->cutOut = true;
    RecordingScript script;
    board.activeScript = &script;
    c->renderCutOut();
    ASSERT_FALSE(script.log.empty());
    // Compared as a whole, so that a flag too many fails as well as one missing.
    EXPECT_EQ(script.cut.flags, 4 | 1 | 0x800);
    EXPECT_FALSE(board.of('r').empty());

    board.calls.clear();
    c->renderId = 2;
    // The bit and the outline are still in place, so only this flag keeps the cut from being made.
    c->cutOut = false;
    c->renderCutOut();
    EXPECT_TRUE(board.calls.empty()) << "only cut-outs";
}

namespace {

// A puff surface with a placement of its own: its relief is a block of the
// region's size.
class PlacedPuff : public Surface, public RegionSurface {
public:
    // Being both a Surface and a RegionSurface, it can be filled like any surface and can also be
    // asked for and given a position. The using line after it brings back the base's other fill
    // overloads, which the override would hide.
    PlacedPuff() : Surface(TypePuff) {}
    using Surface::fill;
    // Assignment from any surface stays the base's, beside the class's own copy.
    using Surface::operator=;
    Pattern* fill(float, int width, int height, int*, int*) override
    {
        // A flat block of 2.0 with the size that was asked for, so the width of the pattern shows
        // the width of the region.
        std::vector<float> cells(static_cast<size_t>(width) * height, 2.0f);
        *pattern = Pattern(QStringLiteral("puff"), width, height, cells.data(), 2, 0, 0, 0, 0);
        // The depth is set apart from the cell values, 6 against 2, so a test can tell which of
        // the two was used.
        _patternDepth = 6;
        return pattern;
    }
    void placement(int* x, int* y) const override
    {
        *x = px;
        *y = py;
    }
    void setPlacement(int x, int y) override
    {
        px = x;
        py = y;
    }
    int px = 0;
    int py = 0;
};

} // namespace

TEST_F(CarvingRender, RegionMirrorCopyIsPlacedAcrossTheFace)
{
    // Both carvings are drawn at the same place. Any shift of the copy must therefore come from
    // mirroring the master's placement.
    RenderBoard board(1536, 1024);
    Carving* master = square(board, true);
    master->region = true;
    master->decorated = true;
    master->surface = TykPtr<Surface>(new PlacedPuff);
    Carving* copy = square(board, true);
    copy->region = true;
    copy->decorated = true;
    copy->surface = TykPtr<Surface>(new PlacedPuff);
    // Linked by hand. The board's destructor clears the link before it frees the nodes.
    copy->_master = master;
    copy->_mirrorType = Carving::MirrorX;
    master->surface->regionChanged = true;
    copy->surface->regionChanged = true;
    // Only the copy is asked, yet the checks after it find the master placed as well, so the
    // copy's turn brings its master up to date first.
    copy->genSurfacePattern();
    EXPECT_EQ(master->renderX, 100);
    EXPECT_EQ(master->renderY, 100);
    const int pw = copy->renderPattern.width();
    EXPECT_EQ(pw, 200);
    // Mirrored across the board's width, with the pattern's own width taken off so that its left
    // edge is named: 1536 - (100 + 200) = 1236.
    EXPECT_EQ(copy->renderX, 1536 - (100 + pw));
    EXPECT_EQ(copy->renderY, 100);
    EXPECT_EQ(copy->renderSurfaceHeight, 6) << "the master's height";
    EXPECT_DOUBLE_EQ(copy->currentCut->depth, 6);
    // Lowered by the fill, so that the next render does not fill the region again.
    EXPECT_FALSE(copy->surface->regionChanged);
}

TEST_F(CarvingRender, NothingReachesTheHistoryFromARenderThread)
{
    RenderBoard board(1536, 1024);
    Carving* outline = square(board, true);
    outline->currentCut->cutBit = &cutter;
    outline->cutOut = true;
    Carving* region = square(board, false);
    region->region = true;
    region->pattern = Pattern(QStringLiteral("r"));
    region->pattern.body = new Pattern::Data(4, 4, nullptr, true);
    region->hTiltAngle = 10;
    // Meant for a single fill; the check near the end expects it to be used up.
    region->setRiseOnce = true;
    region->surface = TykPtr<Surface>(new PlacedPuff);
    Undo* history = board.undoHistory();
    const qsizetype before = history->events.size();
    history->modified = false;
    // The first fill after a load changes nothing the file holds.
    region->surface->regionChanged = true;
    region->genSurfacePattern();
    // A mark for the document may be waiting in the event queue, so the queue is emptied before
    // the flag is read.
    QCoreApplication::processEvents();
    EXPECT_FALSE(history->modified) << "the first fill";
    // A refill for a changed region does, marked by the GUI thread.
    region->surface->regionChanged = true;
    // Raised again, because the first fill has gone by and the worker's fill has to use it up.
    region->setRiseOnce = true;
    std::thread worker([&] {
        outline->render();
        outline->renderCutOut();
        region->genSurfacePattern();
    });
    // Joined before anything is read, so the checks do not race with the worker.
    worker.join();
    EXPECT_EQ(history->events.size(), before);
    // Must be read before the next processEvents: the mark has been queued by now but not yet
    // delivered.
    EXPECT_FALSE(history->modified) << "not from the render thread";
    EXPECT_FALSE(board.calls.empty());
    EXPECT_EQ(region->renderX, 100);
    EXPECT_FALSE(region->setRiseOnce);
    // This thread plays the part of the GUI thread and delivers what the worker posted.
    QCoreApplication::processEvents();
    EXPECT_TRUE(history->modified) << "the GUI thread marks the document";
    // Marking the document as modified adds no undo event.
    EXPECT_EQ(history->events.size(), before);
}

// Renders of an unchanged board, a plain region among them, leave it unchanged.
TEST_F(CarvingRender, ARenderOfAPlainRegionLeavesTheBoardUnchanged)
{
    RenderBoard board(1536, 1024);
    // The region is given a pattern but no surface, which makes it the plain kind.
    Carving* region = square(board, false);
    region->region = true;
    region->pattern = Pattern(QStringLiteral("r"));
    region->pattern.body = new Pattern::Data(4, 4, nullptr, true);
    Undo* history = board.undoHistory();
    history->modified = false;
    region->genSurfacePattern();
    // Twice, because a first fill may be treated differently from a refill.
    region->genSurfacePattern();
    QCoreApplication::processEvents();
    EXPECT_FALSE(history->modified);
}

// A compile's outline paths built ahead on helper threads are the paths each
// outline's turn would build; an outline whose smooth path is out of date is
// left to its turn.
TEST_F(CarvingRender, OutlinePathsBuiltAheadAreThoseBuiltInTurn)
{
    RenderBoard board(512, 512);
    std::vector<Carving*> outlines;
    for (int k = 0; k < 6; ++k) {
        // Quadrilaterals of several slants and sizes, drawn both ways round.
        auto* c = keep(board, new Carving(&board, 0, Carving::VectorOutline));
        // The fractions grow with k, so each outline has its own slants, and many of its points
        // fall between whole units.
        const QPointF corners[4] = {{100.0 + 3 * k, 100.0 + 7.25 * k},
                                    {300.0 + 11.5 * k, 100.0 - 4 * k},
                                    {300.0 + 2 * k, 200.0 + 9.5 * k},
                                    {100.0 - 5.75 * k, 200.0 + k}};
        for (int i = 0; i < 4; ++i) {
            // Odd ones run in the listed order, even ones backwards.
            const QPointF p = corners[k % 2 ? i : 3 - i];
            vertex(c, Vertex::OutlinePoint, p.x(), p.y());
        }
        c->closed = true;
        c->updateVertices(false);
        c->defaultCut->bit = &bit;
        // Makes the smooth path, from which the rout paths are built.
        c->updateCarving(0);
        ASSERT_NE(c->getSmPath(), nullptr);
        // Lowered so that the outline counts as up to date when the paths are built ahead.
        c->dirty = false;
        outlines.push_back(c);
    }
    Carving* stale = outlines.back();
    // Only the last outline is marked, so one call covers both the built and the skipped case.
    stale->smPathStale = true;
    Carving::prepareRoutPaths(outlines, 32);
    for (Carving* c : outlines) {
        // A failure then names the index of the outline it happened on.
        SCOPED_TRACE(std::find(outlines.begin(), outlines.end(), c) - outlines.begin());
        if (c == stale) {
            // No path at this scale may be found: either the list belongs to another scale or it
            // is empty.
            EXPECT_TRUE(c->pathListScale != 32 || c->pathList.isEmpty());
            continue;
        }
        ASSERT_EQ(c->pathList.count(), 1);
        const Path* ahead = c->pathList.at(0);
        // The key and the scale are what the outline's own turn compares to decide whether the
        // list can be used, so both must match or the work would be done again.
        EXPECT_EQ(c->pathListKey, c->smPath);
        EXPECT_EQ(c->pathListScale, 32);
        // The same conversion done here on one thread, at the same scale, as the measure for the
        // path built ahead.
        Path inTurn(32);
        c->smPath->convertToOld(&inTurn);
        inTurn.end();
        // Asserted before the steps are compared, since std::equal reads as many steps from the
        // second path as the first one has.
        ASSERT_EQ(ahead->stepCount(), inTurn.stepCount());
        // Guards against two paths that are equal only because both are nearly empty; an outline
        // about 600 units round has many thousand steps at scale 32.
        EXPECT_GT(ahead->stepCount(), 1000);
        EXPECT_EQ(ahead->startX(), inTurn.startX());
        EXPECT_EQ(ahead->startY(), inTurn.startY());
        EXPECT_EQ(ahead->length(), inTurn.length());
        EXPECT_TRUE(std::equal(ahead->steps(), ahead->steps() + ahead->stepCount(), inTurn.steps()));
    }
}
