// Carvings: defaults, names, capabilities, the laser operation, mirror
// families, construction from raster and smooth paths, vector group
// membership and destruction in any order.
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingHost.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/Cut.h"

#include "bits/Bit.h"
#include "geometry/Path.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Creates carvings on a test board, links them as copies, crop sources, unions or group members,
// and checks what the links do when an end changes or goes away. Constructing a carving already
// puts it on the board, and the helpers also hand it to the fixture, which destroys the newest
// first. A test that deletes a carving itself must therefore create it without the helpers, or it
// would be destroyed twice. Bits and hosts are locals of a test, so pointers to them are cleared
// before the test ends.
class Carvings : public ::testing::Test {
protected:
    Carving* make(Carving::Type type = Carving::VectorOutline, int face = 0)
    {
        auto* c = new Carving(&board, face, type);
        owned.emplace_back(c);
        return c;
    }
    // An outline of straight lines through the points, without undo.
    Carving* outline(std::initializer_list<QPointF> points, bool closedShape = false, int face = 0)
    {
        // Fills the vertex list directly and sets inList itself, as Vertex::insert would record
        // events. The closed flag is set before updateVertices, so the update already sees the
        // final shape.
        Carving* c = make(Carving::VectorOutline, face);
        for (QPointF p : points) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x(), p.y());
            c->vertices().append(v);
            v->inList = true;
        }
        c->closed = closedShape;
        c->updateVertices(false);
        return c;
    }
    Carving* copyOf(Carving* source, int type)
    {
        // The type is a mirror code such as MirrorX. The constructor also enters the copy in the
        // source's mirrorCopies, so the two objects know each other from here on.
        auto* c = new Carving(source, type, D<double>(), nullptr, -1);
        owned.emplace_back(c);
        return c;
    }
    void TearDown() override
    {
        // Newest first means that a mirror copy goes before its master and a group member before
        // its group, so the teardown does not run through the detaching that the destruction tests
        // check.
        while (!owned.empty())
            owned.pop_back();
    }

    TestBoard board;
    std::vector<std::unique_ptr<CarvingNode>> owned;
};

TEST_F(Carvings, ANewCarvingHasTheDefaults)
{
    Carving* c = make(Carving::OvalOutline);
    EXPECT_EQ(c->type, CarvingNode::CarvingNodeType);
    EXPECT_EQ(c->carvingType(), Carving::OvalOutline);
    EXPECT_TRUE(c->closed);
    EXPECT_EQ(c->name, QStringLiteral("Unnamed"));
    EXPECT_EQ(c->mergeType, CarvingNode::MergeNone);
    EXPECT_EQ(c->tabProfile(), Carving::TabNone);
    EXPECT_TRUE(c->cutInner);
    EXPECT_TRUE(c->floorFeather);
    EXPECT_TRUE(c->dirty);
    ASSERT_NE(c->defaultCut, nullptr);
    // Both pointers name one object at first, so a change made through currentCut also shows in
    // defaultCut.
    EXPECT_EQ(c->currentCut, c->defaultCut);
    EXPECT_EQ(c->defaultCut->bit, nullptr);
    // A zero depth is 1/8 inch, a zero rise 100 percent; tab defaults from the board.
    EXPECT_DOUBLE_EQ(c->defaultCut->depth, 16.0);
    EXPECT_DOUBLE_EQ(c->defaultCut->rise, 100.0);
    EXPECT_EQ(c->defaultCut->tabHeight, 2);
    EXPECT_EQ(c->defaultCut->minimumTabs, 4);
    EXPECT_NE(c->surface.get(), nullptr);
    // The constructor has added the carving to the board; no separate call is needed.
    EXPECT_EQ(board.findNode(c), 0);

    // Whether a new carving starts closed depends on its type: an oval does, a vector outline does
    // not.
    Carving* plain = make(Carving::VectorOutline);
    EXPECT_FALSE(plain->closed);
}

TEST_F(Carvings, DrawingToolNamesAreNumbered)
{
    // Counters are process-wide: compare with the first number given here.
    Carving* a = make();
    a->setName(QStringLiteral("Line"));
    // "Line" has four letters, so the number starts at index 4. toInt gives 0 when no number
    // follows, and the next check turns that into a failure.
    const int first = a->name.mid(4).toInt();
    ASSERT_GT(first, 0);
    Carving* b = make();
    b->setName(QStringLiteral("Line"));
    EXPECT_EQ(b->name, QStringLiteral("Line%1").arg(first + 1));
    Carving* c = make();
    c->setName(QStringLiteral("Circle"));
    EXPECT_TRUE(c->name.startsWith(QStringLiteral("Circle")));
    EXPECT_GT(c->name.mid(6).toInt(), 0);
    Carving* d = make();
    // The tool names are matched with their case, so "line" is an ordinary name and is kept as
    // given.
    d->setName(QStringLiteral("line"));
    EXPECT_EQ(d->name, QStringLiteral("line"));
    d->setName(QStringLiteral("Connected Lines"));
    EXPECT_TRUE(d->name.startsWith(QStringLiteral("Connected Lines")));
    // A name of several words is numbered too. Only the change is checked, as the number depends
    // on what ran before.
    EXPECT_NE(d->name, QStringLiteral("Connected Lines"));
}

// Each drawing-tool name is unique on its board: the second rectangle is
// "Rectangle2", one after a "Rectangle7" read from a file is "Rectangle8",
// and a carving does not count its own old name.
TEST_F(Carvings, DrawingToolNamesAreUniqueOnTheirBoard)
{
    Carving* a = make();
    a->setName(QStringLiteral("Rectangle"));
    EXPECT_EQ(a->name, QStringLiteral("Rectangle1"));
    Carving* b = make();
    b->setName(QStringLiteral("Rectangle"));
    EXPECT_EQ(b->name, QStringLiteral("Rectangle2"));
    // If its own "Rectangle2" counted, the second naming would give "Rectangle3".
    b->setName(QStringLiteral("Rectangle"));
    EXPECT_EQ(b->name, QStringLiteral("Rectangle2"));
    Carving* read = make();
    // Assigned to the field directly, the way a name arrives without the numbering in setName.
    read->name = QStringLiteral("Rectangle7");
    // Names that only begin alike do not count.
    Carving* other = make();
    // With the blank the rest is not a plain number after the prefix. If it counted, the next name
    // would be "Rectangle13".
    other->name = QStringLiteral("Rectangle 12");
    Carving* c = make();
    // The new number is one more than the highest in use, 7, and does not fill the gap left
    // between 2 and 7.
    c->setName(QStringLiteral("Rectangle"));
    EXPECT_EQ(c->name, QStringLiteral("Rectangle8"));
}

TEST_F(Carvings, TabsGoOnlyOnABitlessThreeVertexOutline)
{
    struct Case {
        int vertices;
        bool withBit;
        bool expected;
    } const cases[] = {{2, false, false}, {3, false, true}, {4, false, false}, {3, true, false}};
    Bit bit;
    for (const Case& k : cases) {
        Carving* c = make();
        // The points lie on one line at y = 5, so the cases differ in the number of vertices and
        // not in the shape.
        for (int i = 0; i < k.vertices; ++i) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, 10.0 * i, 5.0);
            c->vertices().append(v);
            v->inList = true;
        }
        c->currentCut->bit = k.withBit ? &bit : nullptr;
        EXPECT_EQ(c->canPlaceTabs(), k.expected) << k.vertices << " vertices, bit " << k.withBit;
        // The bit is a local of this test while the carving lives until the teardown, so the
        // pointer must not stay behind.
        c->currentCut->bit = nullptr;
    }
    EXPECT_FALSE(make(Carving::PatternCarving)->canPlaceTabs());
}

TEST_F(Carvings, WhatCanBeCutOut)
{
    Carving* square = outline({{100, 100}, {200, 100}, {200, 200}, {100, 200}}, true);
    EXPECT_TRUE(square->canCut());
    // The same square that passes on face 0 is refused on face 1.
    Carving* onSide = outline({{100, 100}, {200, 100}, {200, 200}, {100, 200}}, true, 1);
    EXPECT_FALSE(onSide->canCut());
    // An open line can only separate a piece when it runs across the face. This one starts at x =
    // 0 but stops at 700.
    Carving* endsInside = outline({{0, 500}, {700, 500}});
    EXPECT_FALSE(endsInside->canCut());
    // Reaches x = 1536 at its other end. The bend at (700, 400) does not matter, since the ends
    // decide.
    Carving* across = outline({{0, 500}, {700, 400}, {1536, 500}});
    EXPECT_TRUE(across->canCut());
    // Both points have negative coordinates, so the line lies wholly outside the face.
    Carving* offFace = outline({{-300, -50}, {-10, -50}});
    EXPECT_FALSE(offFace->canCut());
    EXPECT_FALSE(make(Carving::Drill)->canCut());
    // Comes last because the flag changes the answer for the whole board: the square that passed
    // at the top is now refused.
    board.rotary = true;
    EXPECT_FALSE(square->canCut());
}

TEST_F(Carvings, TheLaserOperationComesFromSettingsOrTheLaserBit)
{
    Bit etching;
    etching.description.name = QStringLiteral("Etching 0.2mm");
    // The laser type is what makes the name count; the router below also has a telling name, yet
    // gives no operation.
    etching.description.toolType = Bit::Laser;
    Bit router;
    router.description.name = QStringLiteral("Cutting 1/8");
    Carving* c = make();
    EXPECT_EQ(c->laserOp(), 0);
    c->currentCut->bit = &etching;
    EXPECT_EQ(c->laserOp(), 2);
    c->currentCut->bit = &router; // not a laser tool
    EXPECT_EQ(c->laserOp(), 0);
    c->currentCut->bit = nullptr;
    board.bit = &etching; // the board's pattern bit stands in
    EXPECT_EQ(c->laserOp(), 2);
    // The etching bit is still set on the board when the settings are applied, so the result 1
    // instead of 2 shows that settings win over a bit.
    LaserSettings raster;
    raster.op = LaserSettings::Raster;
    c->setLaserSettings(raster, false);
    EXPECT_EQ(c->laserOp(), 1);
    // The board outlives the local bit, so its pointer is cleared before the test returns.
    board.bit = nullptr;
}

// Codes 1 and 2 flip one axis each and 3 flips both, so two codes combine like bits: 1 with 3
// leaves 2, as the two flips in x cancel. When everything cancels the result is 5, not 0. Codes 4,
// 5 and 8 flip nothing, so the other operand comes back unchanged. Needs no fixture, since
// composeMirror is static.
TEST(MirrorComposition, FollowsTheTable)
{
    struct Case {
        int a, b, expected;
    } const cases[] = {
        {1, 1, 5}, {1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 2, 5}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}, {3, 3, 5},
        {5, 1, 1}, {5, 3, 3}, {1, 5, 1}, {4, 2, 2}, {2, 8, 2}, {5, 5, 5},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Carving::composeMirror(k.a, k.b), k.expected) << k.a << " with " << k.b;
}

TEST_F(Carvings, SiblingsOfAYCopyOfAnXCopy)
{
    Carving* m = outline({{100, 100}, {200, 100}, {200, 300}});
    Carving* x = copyOf(m, Carving::MirrorX);
    Carving* y = copyOf(x, Carving::MirrorY);
    // A copy works with its master's cut and has none of its own until the master goes.
    EXPECT_EQ(x->currentCut, m->defaultCut);
    ASSERT_EQ(y->vertices().size(), 3);

    // The codes are relative to the carving asked. From y the source x is one flip away, 2, and m
    // is two, where 1 and 2 combine to 3. The root of the family comes first in the list.
    const auto s = y->siblings();
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0].carving, m);
    EXPECT_EQ(s[0].mirror, 3);
    EXPECT_EQ(s[1].carving, x);
    EXPECT_EQ(s[1].mirror, 2);
    // Follows the chain of sources to its root, so the answer is m and not the direct source x.
    EXPECT_EQ(y->master().carving, m);
    EXPECT_EQ(y->master().mirror, 3);
    EXPECT_TRUE(y->isSiblingOf(m));
    EXPECT_TRUE(y->isMirror());
    EXPECT_TRUE(x->isMirrorOf(m));
    EXPECT_TRUE(m->isMirrorOf(x));
    // The relation holds both ways between a copy and its direct source, but not across two steps:
    // y and m are siblings only.
    EXPECT_FALSE(y->isMirrorOf(m));
    EXPECT_TRUE(x->hFlipped);
    // The flips add up along the chain: y takes the horizontal one from x and adds its own
    // vertical one.
    EXPECT_TRUE(y->hFlipped && y->vFlipped);
}

TEST_F(Carvings, MapToSiblingUsesTheFirstOutlinePoints)
{
    // The first points, (10, 20) and (100, 200), are the references. The point (15, 25) is (5, 5)
    // away from the first, so code 1 gives (100 - 5, 200 + 5) = (95, 205). Codes 4 and 5 keep both
    // signs and give (105, 205).
    Carving* a = outline({{10, 20}, {30, 40}});
    Carving* b = outline({{100, 200}, {300, 400}});
    struct Case {
        int mirror;
        double x, y;
    } const cases[] = {{1, 95, 205}, {2, 105, 195}, {3, 95, 195}, {5, 105, 205}, {4, 105, 205}};
    for (const Case& k : cases) {
        const D<double> p = a->mapToSibling(VertexCarving::Sibling{b, k.mirror}, 15, 25);
        // The zero flag is true for a mapped point. It has to be checked before dx and dy, because
        // a failed mapping returns 0 for both, which could also be a real place.
        EXPECT_TRUE(p.zero) << k.mirror;
        EXPECT_DOUBLE_EQ(p.dx, k.x) << k.mirror;
        EXPECT_DOUBLE_EQ(p.dy, k.y) << k.mirror;
    }
    // Without an outline point there is no reference to measure from, so nothing can be mapped.
    Carving* empty = make();
    const D<double> none = empty->mapToSibling(VertexCarving::Sibling{b, 1}, 15, 25);
    EXPECT_FALSE(none.zero);
    EXPECT_EQ(none.dx, 0);
    EXPECT_EQ(none.dy, 0);
}

TEST_F(Carvings, DestroyingACopyLeavesItsMastersList)
{
    auto* m = new Carving(&board, 0, Carving::VectorOutline);
    owned.emplace_back(m);
    // Kept out of the owned list because the test deletes it below.
    auto* x = new Carving(m, Carving::MirrorX, D<double>(), nullptr, -1);
    ASSERT_EQ(m->mirrorCopies.size(), 1);
    // The copy's destructor has to take it out of the master's list; otherwise the master would
    // keep a pointer to freed memory and siblings() would follow it.
    delete x;
    EXPECT_TRUE(m->mirrorCopies.isEmpty());
    EXPECT_TRUE(m->siblings().isEmpty());
}

TEST_F(Carvings, DestroyingAMasterDetachesItsCopiesWithCutsOfTheirOwn)
{
    // Built by hand, since the outline helper would give the fixture ownership of a carving this
    // test deletes.
    auto* m = new Carving(&board, 0, Carving::VectorOutline);
    for (QPointF p : {QPointF(100, 100), QPointF(300, 100)}) {
        auto* v = new Vertex(m, Vertex::OutlinePoint, p.x(), p.y());
        m->vertices().append(v);
        v->inList = true;
    }
    // Differs from the default depth of 16, so a cut taken over from the master can be told from a
    // fresh one.
    m->defaultCut->depth = 40;
    Carving* x = copyOf(m, Carving::MirrorX);
    Carving* y = copyOf(x, Carving::MirrorY);
    // Makes sure the cut is really shared before the master goes; a copy with its own cut would
    // pass the checks below without any detaching.
    ASSERT_EQ(x->defaultCut, m->defaultCut);
    // The cut belongs to m and goes with it, so x needs a replacement with the same values during
    // the destructor. Only the direct copy is detached: y keeps x as its source, and x becomes the
    // new head of the family.
    delete m;
    EXPECT_EQ(x->mirrorSource(), nullptr);
    EXPECT_EQ(y->mirrorSource(), x);
    ASSERT_NE(x->defaultCut, nullptr);
    EXPECT_DOUBLE_EQ(x->defaultCut->depth, 40);
    // The replacement must name x as its carving, not the destroyed master.
    EXPECT_EQ(x->defaultCut->carving, x);
    // The new cut has to travel down the chain as well, or y would still point at the freed one.
    EXPECT_EQ(y->defaultCut, x->defaultCut);
    EXPECT_EQ(y->currentCut, x->defaultCut);
    EXPECT_EQ(y->master().carving, x);
}

TEST_F(Carvings, DestroyingACropSourceClearsTheCrop)
{
    Carving* cropped = make(Carving::PatternCarving);
    auto* source = new Carving(&board, 0, Carving::VectorOutline);
    cropped->cropSources.append(source);
    // The name serves as a marker: once it is gone, the stored pattern has been reset.
    cropped->cropPattern = Pattern(QStringLiteral("uncropped"));
    // The link is needed in both directions. The source's destructor finds the carvings that
    // depend on it through this list and can then clear their crop.
    source->addDerivedDependent(cropped);
    delete source;
    EXPECT_TRUE(cropped->cropSources.isEmpty());
    EXPECT_EQ(cropped->cropPattern.name, QString());
}

TEST_F(Carvings, AUnionOnTheBoardShadowsItsSources)
{
    Carving* a = make();
    Carving* u = make(Carving::Union);
    // The union knows its sources and each source knows the union; the test sets both halves
    // because it builds the union by hand.
    u->derivedSources.append(a);
    a->addDerivedDependent(u);
    EXPECT_EQ(a->getDerivedUnion(), u);
    EXPECT_TRUE(a->shadowedByUnion());
    // Removing the union from the board is enough to end the shadowing, although the object itself
    // lives on until the teardown.
    ASSERT_TRUE(u->remove(false));
    EXPECT_FALSE(a->hasDerivedUnion());
}

TEST_F(Carvings, ARasterPathBecomesAPathCarvingInItsBox)
{
    Path path(1);
    // Two straight legs of 41 points each, from (10, 10) to (50, 10) and on to (50, 50); the
    // corner is put in twice.
    for (int i = 0; i <= 40; ++i)
        path.put(10 + i, 10, 0);
    for (int i = 0; i <= 40; ++i)
        path.put(50, 10 + i, 0);
    auto* c = new Carving(&board, 0, &path, 10, 20, 100, 50);
    owned.emplace_back(c);
    EXPECT_EQ(c->carvingType(), Carving::PathCarving);
    EXPECT_EQ(c->name, QStringLiteral("Path"));
    ASSERT_NE(c->pathSpline, nullptr);
    ASSERT_EQ(c->vertices().size(), 4);
    // The four vertices are the corners of the box given to the constructor and not points of the
    // path: the corner opposite (10, 20) is (10 + 100, 20 + 50) = (110, 70).
    EXPECT_DOUBLE_EQ(c->vertices()[2]->ConsPoint::x, 110);
    EXPECT_DOUBLE_EQ(c->vertices()[2]->ConsPoint::y, 70);
    EXPECT_EQ(c->iconImage.size(), QSize(24, 24));
    EXPECT_EQ(board.findNode(c), 0);
}

// The join between two curves is smooth only when the previous curve's end
// tangent and the next one's start tangent point the same way.
TEST_F(Carvings, SmoothPathJoins)
{
    // The first curve runs from a to b, so its end tangent points along (1, 0). Each second curve
    // starts at b and is judged against that direction.
    const QPointF a(100, 100), b(200, 100);
    struct Case {
        const char* label;
        OutlineCurve second;
        // A bezier starts towards its first control point: from (200, 100) to (250, 100) is
        // straight on, while (200, 50) is a right angle. The arc with tangent (1, 0.01) is only
        // about 0.6 degrees off and already counts as a corner.
        Vertex::Intersect expected;
    } const cases[] = {
        {"tangent arc", OutlineCurve::arc(b, {250, 150}, {200, 150}, {1, 0}, {0, 1}), Vertex::TangentJoin},
        {"arc turned by 0.01", OutlineCurve::arc(b, {250, 150}, {200, 150}, {1, 0.01}, {0, 1}), Vertex::PlainJoin},
        {"straight on", OutlineCurve::line(b, {300, 100}), Vertex::TangentJoin},
        // A reversal has the same slope but is a corner.
        {"reversal", OutlineCurve::line(b, {150, 100}), Vertex::PlainJoin},
        {"smooth bezier", OutlineCurve::bezier(b, {250, 100}, {300, 150}, {300, 200}), Vertex::TangentJoin},
        {"corner bezier", OutlineCurve::bezier(b, {200, 50}, {300, 150}, {300, 200}), Vertex::PlainJoin},
    };
    for (const Case& k : cases) {
        auto* c = new Carving(&board, 0, QList<OutlineCurve>{OutlineCurve::line(a, b), k.second}, false);
        owned.emplace_back(c);
        EXPECT_EQ(c->carvingType(), Carving::VectorOutline) << k.label;
        EXPECT_EQ(c->name, QStringLiteral("Path")) << k.label;
        QList<Vertex*> points;
        // The list also holds vertices of other types, such as the midpoint of an arc, so an index
        // into it is not the number of a joint.
        for (Vertex* v : c->vertices())
            if (v->vertexType == Vertex::OutlinePoint)
                points.append(v);
        ASSERT_EQ(points.size(), 3) << k.label;
        // Point 1 is where the curves meet, and the join is stored there.
        EXPECT_EQ(points[1]->join, k.expected) << k.label;
        EXPECT_EQ(points[0]->form, Vertex::LineForm) << k.label;
    }
}

TEST_F(Carvings, SmoothPathCurvesBecomeTheirForms)
{
    // The third curve ends at (100, 100), where the first one starts, so the path closes on
    // itself.
    const QList<OutlineCurve> curves = {
        OutlineCurve::line({100, 100}, {200, 100}),
        OutlineCurve::arc({200, 100}, {200, 200}, {200, 150}, {1, 0}, {-1, 0}),
        OutlineCurve::bezier({200, 200}, {150, 220}, {120, 180}, {100, 100}),
    };
    auto* c = new Carving(&board, 0, curves, true);
    owned.emplace_back(c);
    EXPECT_TRUE(c->closed);
    QList<Vertex*> points;
    int midpoints = 0;
    for (Vertex* v : c->vertices()) {
        if (v->vertexType == Vertex::OutlinePoint)
            points.append(v);
        midpoints += v->vertexType == Vertex::MidPoint;
    }
    // Three curves give three start points and one final end. The end is kept as a point of its
    // own although it lies on the first.
    ASSERT_EQ(points.size(), 4);
    // The one midpoint belongs to the arc; the line and the bezier add none.
    EXPECT_EQ(midpoints, 1);
    EXPECT_EQ(points[0]->form, Vertex::LineForm);
    // The form of a curve is stored at the point where it starts, so point 1 describes the arc and
    // point 2 the bezier.
    EXPECT_EQ(points[1]->form, Vertex::ArcForm);
    EXPECT_TRUE(points[1]->hasCenter());
    EXPECT_EQ(points[2]->form, Vertex::BezierForm);
    double hx = 0, hy = 0;
    ASSERT_TRUE(points[2]->getNextBezierControlPoint(hx, hy));
    // The handle comes back in board coordinates and equals the first control point given, (150,
    // 220).
    EXPECT_NEAR(hx, 150, 1e-6);
    EXPECT_NEAR(hy, 220, 1e-6);
}

TEST_F(Carvings, VectorGroupMembership)
{
    // Created before its members, so the teardown destroys the members first.
    auto* g = new CarvingVectorGroup(&board, 0, nullptr);
    owned.emplace_back(g);
    EXPECT_EQ(g->name, QStringLiteral("VectorGroup"));
    EXPECT_EQ(g->icon().size(), QSize(24, 24));
    struct Case {
        Carving::Type type;
        bool closedShape;
        bool joins;
    } const cases[] = {
        {Carving::VectorOutline, false, false}, {Carving::VectorOutline, true, true},
        {Carving::OvalOutline, true, true},     {Carving::PathCarving, true, true},
        {Carving::PathCarving, false, false},   {Carving::EdgeRout, true, false},
        {Carving::Drill, true, false},          {Carving::Keyhole, true, false},
        {Carving::Union, true, false},          {Carving::PatternCarving, true, false},
    };
    for (const Case& k : cases) {
        Carving* c = make(k.type);
        // Overwrites the state the type starts with, so every row tests exactly the combination it
        // names.
        c->closed = k.closedShape;
        EXPECT_EQ(c->moveTo(g, nullptr), k.joins) << k.type;
        // A carving is either in the group or on the board. A refused move must leave it on the
        // board with its parent unchanged.
        EXPECT_EQ(c->parent == g, k.joins) << k.type;
        EXPECT_EQ(board.findNode(c) >= 0, !k.joins) << k.type;
    }
    Carving* open = make();
    for (QPointF p : {QPointF(0, 0), QPointF(10, 0), QPointF(10, 10)}) {
        auto* v = new Vertex(open, Vertex::OutlinePoint, p.x(), p.y());
        open->vertices().append(v);
        v->inList = true;
    }
    open->updateVertices(false);
    // addNode refuses the open outline as well, so the rule cannot be passed by leaving out
    // moveTo.
    EXPECT_FALSE(g->addNode(open, 0, false));
    // With auto close the same three points count as a closed shape, and the move that follows
    // succeeds.
    EXPECT_TRUE(open->setAutoClose(true));
    EXPECT_TRUE(open->moveTo(g, nullptr));
    CarvingGroup* plain = new CarvingGroup(&board, 0, nullptr);
    owned.emplace_back(plain);
    // Only carvings may join; another group is refused even when it is empty.
    EXPECT_FALSE(plain->moveTo(g, nullptr));
    EXPECT_EQ(open->enclosingVectorGroup(), g);
}

// The list edits of vertices record their events on the carving's board and
// undo there.
TEST_F(Carvings, VertexListEditsUndoOnARealCarving)
{
    Carving* a = outline({{0, 0}, {100, 0}});
    Carving* b = outline({{0, 50}, {100, 50}});
    Undo* history = board.undoHistory();
    history->checkPoint(QStringLiteral("start"));

    auto* v = new Vertex(a, Vertex::OutlinePoint, 50, 20);
    ASSERT_TRUE(v->insert(1, true, true, true));
    history->checkPoint(QStringLiteral("insert"));
    EXPECT_EQ(a->vertices().indexOf(v), 1);
    // The position is one past the last event. The checkpoint took position - 1, so the event of
    // the insert is at position - 2.
    EXPECT_EQ(history->events[history->position - 2]->code, 402);

    // After the insert a holds three vertices, so index 2 is its old end at (100, 0).
    Vertex* moving = a->vertices()[2];
    ASSERT_TRUE(moving->remove(true, true, false));
    // The order matters: the vertex leaves the list of a, changes its carving, and only then
    // enters the list of b. All three calls come before one checkpoint, so a single undo reverts
    // them together.
    ASSERT_TRUE(moving->reparent(b));
    ASSERT_TRUE(moving->insert(-1, true, true, false));
    history->checkPoint(QStringLiteral("move"));
    EXPECT_EQ(moving->carving, b);
    EXPECT_EQ(b->vertices().size(), 3);
    EXPECT_EQ(a->vertices().size(), 2);

    ASSERT_TRUE(history->undo(nullptr, false));
    EXPECT_EQ(moving->carving, a);
    EXPECT_EQ(a->vertices().indexOf(moving), 2);
    EXPECT_EQ(b->vertices().size(), 2);
    ASSERT_TRUE(history->undo(nullptr, false));
    EXPECT_EQ(a->vertices().size(), 2);
    // Undoing the insert takes the vertex out of the list but keeps the object, which is why the
    // redo below can put the same pointer back.
    EXPECT_FALSE(v->inList);
    ASSERT_TRUE(history->redo(nullptr));
    EXPECT_EQ(a->vertices().indexOf(v), 1);
    ASSERT_TRUE(history->redo(nullptr));
    EXPECT_EQ(moving->carving, b);
}

// Stands in for the application and notes which action icons are requested, in order. It returns
// plain images of the size asked for, so the width of the composed icon can be worked out; the
// remaining overrides do nothing.
class IconHost : public CarvingHost {
public:
    int currentTool() const override { return 0; }
    QImage actionIcon(const QString& action, int w, int h) const override
    {
        asked.append(action);
        QImage i(w, h, QImage::Format_ARGB32_Premultiplied);
        i.fill(Qt::red);
        return i;
    }
    void information(int) override {}
    void editText() override {}
    bool scaleCarvings(const QList<Carving*>&, double, Undo*) override { return false; }
    void refreshCarvingList() override {}
    // Mutable because actionIcon is const and still has to note its calls.
    mutable QStringList asked;
};

TEST_F(Carvings, TheIconAppendsTheActionsThatDescribeTheWork)
{
    IconHost host;
    CarvingHost::setInstance(&host);
    Bit laser;
    laser.description.name = QStringLiteral("Cutting 3mm");
    laser.description.toolType = Bit::Laser;
    Carving* c = outline({{100, 100}, {200, 100}, {200, 200}}, true);
    // Blue, so that the carving's own image differs from the red ones of the host.
    c->iconImage = QImage(24, 24, QImage::Format_ARGB32_Premultiplied);
    c->iconImage.fill(Qt::blue);
    EXPECT_EQ(c->icon().size(), QSize(24, 24));
    // Without a bit and without cutOut there is nothing to add, and the host is not asked at all.
    EXPECT_TRUE(host.asked.isEmpty());

    c->currentCut->bit = &laser;
    // Asks for the second action; the first comes from the laser bit, whose name begins with
    // "Cutting".
    c->cutOut = true;
    const QImage icon = c->icon();
    EXPECT_EQ(host.asked, (QStringList{QStringLiteral("Laser Cut"), QStringLiteral("Cut Path")}));
    // Own image, two actions and the 7-pixel stripe.
    EXPECT_EQ(icon.width(), 24 * 3 + 7);
    // Column 2 lies inside the stripe, which is therefore at the left edge. Its colour is (200, 0,
    // 0), a darker red than the 255 of the host's images, so the two cannot be mixed up.
    EXPECT_EQ(QColor(icon.pixel(2, 10)).rgb(), QColor::fromHsv(0, 255, 200).rgb());
    c->currentCut->bit = nullptr;
    // The instance is a global pointer to a local object, so it is reset before the host goes out
    // of scope. With no host, tool() answers NoTool.
    CarvingHost::setInstance(nullptr);
    EXPECT_EQ(CarvingHost::tool(), CarvingHost::NoTool);
}

} // namespace
