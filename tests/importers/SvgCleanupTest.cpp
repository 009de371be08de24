// The clean-up after a read: coincident neighbouring points, repeated
// outlines, outlines covered edge for edge, outlines filling the same box and
// specks. The pairwise passes are checked against the plain all-pairs rule on
// a crowd of generated outlines.
#include "SvgTestSupport.h"

#include <QRandomGenerator>

#include <cmath>
#include <functional>

namespace svgtest {

namespace {

using Points = std::vector<QPointF>;

// n points along the rectangle's outline, starting at its top left corner,
// clockwise on the board (x right, y down): the corners first, then more
// points on the top side.
Points rectPoints(double x, double y, double w, double h, int n)
{
    Points p{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    // Extra point i goes in at index i - 3, ahead of the top right corner, at (i - 3) / (n - 2) of
    // the side: for n = 6 at 1/4 and 2/4. This changes the number of points but neither the
    // outline nor its box, which the rows with 5, 12 and 40 points rely on. An n below 4 still
    // gives the four corners.
    for (int i = 4; i < n; ++i)
        p.insert(p.begin() + (i - 3), QPointF(x + w * (i - 3) / double(n - 2), y));
    return p;
}

class Cleanup : public SvgBoard {
protected:
    Cleanup()
    {
        importer = std::make_unique<SvgImporter>(board.get(), 0, &history);
        // No import runs before the passes here, so the group they work on, and which survivors
        // searches, is made by hand.
        importer->group = new CarvingGroup(board.get(), 0, nullptr);
    }

    Carving* add(const Points& points, bool closed)
    {
        auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
        for (const QPointF& p : points)
            c->addVertex(p.x(), p.y(), Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        // Two points are too few for the carving to close itself; the passes
        // read the flag as it stands.
        if (closed && !c->setAutoClose(true))
            c->autoClose = true;
        CarvingGroup* g = importer->group;
        // Each carving goes behind the last one, so the group's order is the order of adding. That
        // matters because removeDuplicates keeps the earlier of two repeats.
        c->moveTo(g, g->children.isEmpty() ? nullptr : g->children.last());
        return c;
    }

    // The indices (in the order added) of the carvings still in the group.
    std::vector<int> survivors(const QList<Carving*>& made) const
    {
        std::vector<int> out;
        // The list may name carvings a pass has taken out, so the pointers are only looked up in
        // the group and nothing is read through them here.
        for (int i = 0; i < made.size(); ++i)
            if (importer->group->findNode(made[i]) >= 0)
                out.push_back(i);
        return out;
    }
};

struct Shape {
    Points points;
    bool closed;
};

struct PassCase {
    const char* label;
    std::vector<Shape> shapes;
    // A pointer to member lets one test body run whichever pass the row names. The call goes
    // through importer.get() because std::unique_ptr has no ->* operator.
    void (SvgImporter::*pass)();
    std::vector<int> kept;
};

class Passes : public Cleanup, public ::testing::WithParamInterface<PassCase> {};

const Points square = rectPoints(100, 100, 40, 40, 4);

Points rotated(Points p, int k)
{
    // Point k comes first afterwards, so k must not exceed the size; rotated(square, 2) starts at
    // (140, 140).
    std::rotate(p.begin(), p.begin() + k, p.end());
    return p;
}

Points reversed(Points p)
{
    std::reverse(p.begin(), p.end());
    return p;
}

Points shifted(Points p, double d)
{
    for (QPointF& q : p)
        q += QPointF(d, 0);
    return p;
}

} // namespace

TEST_P(Passes, KeepTheRightCarvings)
{
    const PassCase& row = GetParam();
    QList<Carving*> made;
    for (const Shape& s : row.shapes)
        made.append(add(s.points, s.closed));
    (importer.get()->*row.pass)();
    EXPECT_EQ(survivors(made), row.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, Passes,
    ::testing::Values(
        PassCase{"repeatIsRemoved", {{square, true}, {square, true}}, &SvgImporter::removeDuplicates, {0}},
        PassCase{"repeatFromAnotherCorner", {{square, true}, {rotated(square, 2), true}},
                 &SvgImporter::removeDuplicates, {0}},
        PassCase{"repeatTheOtherWay", {{square, true}, {reversed(rotated(square, 1)), true}},
                 &SvgImporter::removeDuplicates, {0}},
        PassCase{"extraPointIsNoRepeat", {{square, true}, {rectPoints(100, 100, 40, 40, 5), true}},
                 &SvgImporter::removeDuplicates, {0, 1}},
        PassCase{"withinTheMatchingDistance", {{square, true}, {shifted(square, 1.9), true}},
                 &SvgImporter::removeDuplicates, {0}},
        PassCase{"beyondTheMatchingDistance", {{square, true}, {shifted(square, 2.1), true}},
                 &SvgImporter::removeDuplicates, {0, 1}},
        PassCase{"lineOnASideIsCovered", {{square, true}, {{{100, 100}, {140, 100}}, false}},
                 &SvgImporter::removeSubsetPaths, {0}},
        PassCase{"lineAlongTwoSidesIsNot", {{square, true}, {{{100, 100}, {140, 100}, {140, 140}}, false}},
                 &SvgImporter::removeSubsetPaths, {0, 1}},
        PassCase{"coveringEachOther",
                 {{square, true}, {{{100, 100}, {140, 100}, {140, 140}, {100, 140}, {100, 100}, {140, 100}}, false}},
                 &SvgImporter::removeSubsetPaths, {}},
        PassCase{"boxesOverlappingDropTheCoarser",
                 {{rectPoints(0, 0, 40, 25, 12), true}, {rectPoints(0, 0, 36, 25, 40), true}},
                 &SvgImporter::removeBBoxDuplicates, {1}},
        PassCase{"boxBelowTheSmallestArea", {{rectPoints(0, 0, 19.9, 10, 12), true}, {rectPoints(0, 0, 20, 10, 40), true}},
                 &SvgImporter::removeBBoxDuplicates, {0, 1}},
        PassCase{"boxesTooDifferent", {{rectPoints(0, 0, 40, 25, 12), true}, {rectPoints(0, 0, 32, 25, 40), true}},
                 &SvgImporter::removeBBoxDuplicates, {0, 1}},
        PassCase{"shortLineRemoved", {{{{0, 0}, {7.9, 0}}, false}, {{{0, 10}, {8, 10}}, false}},
                 &SvgImporter::removeTinyPaths, {1}},
        PassCase{"flatTriangleRemoved", {{{{0, 0}, {10, 0}, {5, 1.5}}, true}, {{{0, 0}, {10, 0}, {5, 2}}, true}},
                 &SvgImporter::removeTinyPaths, {1}},
        PassCase{"fewPoints", {{{{0, 0}, {50, 0}}, true}, {{{0, 0}}, false}}, &SvgImporter::removeTinyPaths, {1}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(Cleanup, ZeroLengthLineBeforeACurveLosesTheLine)
{
    auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
    c->addVertex(0, 0, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->addVertex(100, 0, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    Vertex* curve = c->addVertex(100.003, 0, Vertex::OutlinePoint, Vertex::BezierForm, Vertex::PlainJoin, nullptr);
    c->addVertex(200, 50, Vertex::OutlinePoint, Vertex::BezierForm, Vertex::PlainJoin, nullptr);
    importer->fixDuplicates(c);
    const QList<Vertex*> v = outline(c);
    ASSERT_EQ(v.size(), 3);
    // The points at 100 and 100.003 count as one, and the vertex left must be the Bezier one, or
    // the form of the curve would be lost. The pointer is compared because the positions hardly
    // differ.
    EXPECT_EQ(v[1], curve);
}

TEST_F(Cleanup, LongRunOfRepeatedPointsShrinksToOne)
{
    board->setUndo(nullptr);
    auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
    c->addVertex(0, 0, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    // The y values cycle through 50, 50.001 and 50.002, so neighbours coincide without being
    // equal, and a single call has to reduce the whole run.
    for (int i = 0; i < 300; ++i)
        c->addVertex(50, 50 + (i % 3) * 0.001, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    c->addVertex(100, 0, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    importer->fixDuplicates(c);
    const QList<Vertex*> v = outline(c);
    ASSERT_EQ(v.size(), 3);
    EXPECT_NEAR(v[1]->x(), 50, 1e-9);
    board->setUndo(&history);
}

namespace {

// Tells whether b passes through the points of a, each within 2 units, from any starting point and
// in either direction. Both need the same number of points, since b is indexed modulo the size of
// a; duplicatesRef compares the sizes first.
bool repeatsRef(const Points& a, const Points& b)
{
    const size_t m = a.size();
    auto near = [](QPointF p, QPointF q) { return std::hypot(p.x() - q.x(), p.y() - q.y()) <= 2.0; };
    for (size_t k = 0; k < m; ++k) {
        bool all = true;
        for (size_t s = 0; s < m && all; ++s)
            all = near(a[s], b[(k + s) % m]);
        if (all)
            return true;
    }
    // The other direction: with m = 4 and k = 1, s from 0 to 3 visits b at 0, 3, 2, 1. Adding m
    // before s is taken away keeps the unsigned index from wrapping below zero.
    for (size_t k = 0; k < m; ++k) {
        bool all = true;
        for (size_t s = 0; s < m && all; ++s)
            all = near(a[s], b[(k + m - 1 - s) % m]);
        if (all)
            return true;
    }
    return false;
}

// The passes' rules over every pair, as written.
std::vector<int> duplicatesRef(const std::vector<Points>& p)
{
    const int n = int(p.size());
    std::vector<char> marked(n, 0);
    for (int i = 0; i < n; ++i) {
        // A marked outline marks no others, so likeness does not chain: of copies shifted by 0,
        // 1.5 and 3 the second goes, and the third, 3 away from the first, stays.
        if (marked[i] || p[i].size() < 2)
            continue;
        for (int j = i + 1; j < n; ++j)
            if (!marked[j] && p[j].size() == p[i].size() && repeatsRef(p[i], p[j]))
                marked[j] = 1;
    }
    std::vector<int> kept;
    for (int i = 0; i < n; ++i)
        if (!marked[i])
            kept.push_back(i);
    return kept;
}

std::vector<int> boxDuplicatesRef(const std::vector<Points>& p)
{
    const int n = int(p.size());
    std::vector<QRectF> box(n);
    for (int i = 0; i < n; ++i) {
        double x1 = 1e300, y1 = 1e300, x2 = -1e300, y2 = -1e300;
        for (QPointF q : p[i]) {
            x1 = std::min(x1, q.x());
            y1 = std::min(y1, q.y());
            x2 = std::max(x2, q.x());
            y2 = std::max(y2, q.y());
        }
        box[i] = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    }
    auto area = [&](int i) { return box[i].width() * box[i].height(); };
    std::vector<char> marked(n, 0);
    for (int i = 0; i < n; ++i) {
        // The mark of i is read only here, before the inner loop. An outline dropped in favour of
        // a finer j therefore still goes on marking later ones in the same round, and the order of
        // the pairs is part of the result.
        if (marked[i] || area(i) < 200)
            continue;
        for (int j = i + 1; j < n; ++j) {
            if (marked[j] || area(j) < 200)
                continue;
            // A shortcut that changes no outcome: the shared area is at most the smaller area and
            // the union at least the larger, so a pair below 0.85 here would fail the 0.9 as well.
            if (std::min(area(i), area(j)) / std::max(area(i), area(j)) < 0.85)
                continue;
            const double ix1 = std::max(box[i].left(), box[j].left()), ix2 = std::min(box[i].right(), box[j].right());
            const double iy1 = std::max(box[i].top(), box[j].top()), iy2 = std::min(box[i].bottom(), box[j].bottom());
            // Without this, boxes apart in both directions would give two negative spans, whose
            // product is a positive area.
            if (ix2 <= ix1 || iy2 <= iy1)
                continue;
            const double inter = (ix2 - ix1) * (iy2 - iy1);
            if (inter / (area(i) + area(j) - inter) < 0.9)
                continue;
            // Only strictly more points save the later outline; with equal counts it is the one to
            // go.
            const int drop = p[j].size() > p[i].size() ? i : j;
            marked[drop] = 1;
        }
    }
    std::vector<int> kept;
    for (int i = 0; i < n; ++i)
        if (!marked[i])
            kept.push_back(i);
    return kept;
}

} // namespace

// A crowd of outlines of many sizes, a third of them near copies of earlier
// ones (shifted a little, started elsewhere, turned round, grown a little):
// the grid-backed passes must mark exactly what the all-pairs rule marks.
TEST_F(Cleanup, GridPassesMarkWhatAllPairsMark)
{
    board->setUndo(nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        importer = std::make_unique<SvgImporter>(board.get(), 0, nullptr);
        importer->group = new CarvingGroup(board.get(), 0, nullptr);
        // The seed is fixed, so a failure shows up again on the next run, and it differs between
        // the two passes.
        QRandomGenerator rng(1234 + pass);
        std::vector<Points> shapes;
        for (int i = 0; i < 500; ++i) {
            if (i > 10 && rng.bounded(3) == 0) {
                Points p = shapes[rng.bounded(int(shapes.size()))];
                // Up to 1.2 along each axis is at most 1.7 in distance, inside the 2 that counts
                // as a repeat. A copy of a copy can drift further, which puts pairs on both sides
                // of the limit.
                const double dx = rng.generateDouble() * 2.4 - 1.2, dy = rng.generateDouble() * 2.4 - 1.2;
                const double grow = 1 + (rng.generateDouble() - 0.5) * 0.06;
                // Growing scales x about the board's origin, so at x = 1000 three per cent moves a
                // point by 30. That would carry copies out of the 2 units of removeDuplicates, so
                // only the box pass uses it.
                for (QPointF& q : p)
                    q = QPointF(q.x() * (pass ? grow : 1) + dx, q.y() + dy);
                if (rng.bounded(2))
                    p = rotated(p, rng.bounded(int(p.size())));
                if (rng.bounded(2))
                    p = reversed(p);
                shapes.push_back(p);
            } else {
                // Sides start at 3, so boxes can fall below the area of 200 from which the box
                // pass judges them.
                const double w = 3 + rng.generateDouble() * 300, h = 3 + rng.generateDouble() * 200;
                shapes.push_back(rectPoints(rng.generateDouble() * 1200, rng.generateDouble() * 800, w, h,
                                            4 + rng.bounded(6)));
            }
        }
        QList<Carving*> made;
        for (const Points& p : shapes)
            made.append(add(p, true));
        // What each carving holds after adding (points closer than a unit's
        // 128th merge), read back the way the passes read it.
        std::vector<Points> held;
        for (Carving* c : made) {
            Points p;
            for (Vertex* v : outline(c))
                p.emplace_back(v->ConsPoint::x, v->ConsPoint::y);
            held.push_back(p);
        }
        if (pass == 0) {
            // Worked out before the pass takes anything away, and from the points held, which may
            // be fewer than those generated.
            const std::vector<int> expected = duplicatesRef(held);
            ASSERT_LT(expected.size(), held.size() - 50); // the crowd does hold repeats
            importer->removeDuplicates();
            EXPECT_EQ(survivors(made), expected);
        } else {
            const std::vector<int> expected = boxDuplicatesRef(held);
            // More than 20 of the 500 outlines have to go by the rule, so the comparison below
            // cannot succeed merely because there was nothing to remove.
            ASSERT_LT(expected.size(), held.size() - 20);
            importer->removeBBoxDuplicates();
            EXPECT_EQ(survivors(made), expected);
        }
        board->removeAllNodes();
    }
    board->setUndo(&history);
}

} // namespace svgtest
