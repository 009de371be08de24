// The carving order of a face's work.
#include "ScriptFixture.h"

#include "compiler/OrderCutList.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace ordercuttest {

using namespace scriptfx;

namespace {

// Elements made by hand, owned by the fixture.
struct Work {
    // Elements point to entries and entries to bits. Members are destroyed in reverse order, so
    // each layer goes before the one it points to. The unique_ptrs keep the objects in place when
    // the vectors grow, so the raw pointers handed out stay valid as long as the Work does.
    std::vector<std::unique_ptr<Bit>> bitStore;
    std::vector<std::unique_ptr<BitEntry>> entries;
    std::vector<std::unique_ptr<CutElement>> elements;

    BitEntry* tool(int id, float width, int toolType = Bit::Endmill)
    {
        // Each call makes a new bit and a new entry, even for an id used before.
        bitStore.push_back(makeBit(id, width, Bit::Straight, toolType));
        entries.push_back(std::make_unique<BitEntry>(bitStore.back().get()));
        return entries.back().get();
    }
    // A vector cut (or pocket path) from (x0, y0) to (x1, y1) at depth z.
    VectorElement* vec(BitEntry* t, int x0, int y0, int x1, int y1, double z = 1, uint32_t kind = CutElement::Vector)
    {
        auto e = std::make_unique<VectorElement>(kind, nullptr, t);
        e->addPoint(x0, y0, z, 0);
        e->addPoint(x1, y1, z, 0);
        e->setEnds();
        elements.push_back(std::move(e));
        // The downcast holds because the element just stored was created as a VectorElement.
        // Ownership stays with the fixture.
        return static_cast<VectorElement*>(elements.back().get());
    }
    VectorElement* box(uint32_t kind, BitEntry* t, int x0, int y0, int x1, int y1, double z = 1)
    {
        // The path runs from corner to corner, which fixes where distances are measured. The box
        // is then written by hand and can be changed later without moving the path.
        VectorElement* e = vec(t, x0, y0, x1, y1, z, kind);
        e->xMin = x0;
        e->yMin = y0;
        e->xMax = x1;
        e->yMax = y1;
        return e;
    }
    // A cut marked as clearing a pocket 10 deep over (0, 0)-(100, 100),
    // starting far from the origin, and a cut near the origin inside it.
    std::pair<CutElement*, CutElement*> pocketAndCut(double cutDepth)
    {
        BitEntry* t = tool(1, 0.25f);
        // The path starts at (50, 50), 100 from the origin, and the cut at (1, 1), only 2 away. By
        // distance the cut would go first, so the pocket leads only when the cut has to wait for
        // it. Moving the box corner to (0, 0) puts the cut inside the box.
        VectorElement* p = box(CutElement::Vector, t, 50, 50, 100, 100, 10);
        p->xMin = 0;
        p->yMin = 0;
        p->pocket = true;
        return {p, vec(t, 1, 1, 2, 2, cutDepth)};
    }
    RasterElement* raster(BitEntry* t, int x0, int y0, int x1, int y1)
    {
        auto e = std::make_unique<RasterElement>(nullptr, t);
        e->xMin = x0;
        e->yMin = y0;
        e->xMax = x1;
        e->yMax = y1;
        elements.push_back(std::move(e));
        return static_cast<RasterElement*>(elements.back().get());
    }
};

QList<CutElement*> order(const QList<CutElement*>& in, bool rotary = false, int startX = 0)
{
    // All elements go in before the single sort, and takeNext() is then called until it gives
    // null. The result holds the same pointers as the input, so the Work that owns them must
    // outlive it.
    OrderCutList list(rotary, startX);
    for (CutElement* e : in)
        list.insert(e);
    list.sort();
    QList<CutElement*> out;
    while (CutElement* e = list.takeNext())
        out.append(e);
    return out;
}

} // namespace

TEST(OrderCutList, Cases)
{
    struct Case {
        const char* what;
        // Builds the inserted elements and the expected order.
        std::function<void(Work&, QList<CutElement*>& in, QList<CutElement*>& expected)> build;
        // Flat board and start 0 unless a case says otherwise; the rotary case sets both.
        bool rotary = false;
        int startX = 0;
    };
    const Case cases[] = {
        {"empty face", [](Work&, QList<CutElement*>&, QList<CutElement*>&) {}},
        {"wider raster bit first",
         [](Work& w, auto& in, auto& ex) {
             // This one starts at the origin and is inserted first, so neither distance nor
             // insertion order could put the 0.5 in bit ahead of it.
             auto* a = w.raster(w.tool(1, 0.25f), 0, 0, 10, 10);
             auto* b = w.raster(w.tool(2, 0.5f), 50, 50, 60, 60);
             in = {a, b};
             ex = {b, a};
         }},
        {"nearer first from the origin",
         [](Work& w, auto& in, auto& ex) {
             BitEntry* t = w.tool(1, 0.25f);
             auto* far = w.vec(t, 10, 0, 20, 0);
             auto* near = w.vec(t, 5, 0, 6, 0);
             in = {far, near};
             ex = {near, far};
         }},
        {"equal distances keep insertion order",
         [](Work& w, auto& in, auto& ex) {
             BitEntry* t = w.tool(1, 0.25f);
             // Distance is |dx| + |dy|, so (0, 5) and (5, 0) are both 5 from the origin.
             auto* a = w.vec(t, 0, 5, 0, 6);
             auto* b = w.vec(t, 5, 0, 6, 0);
             in = {a, b};
             ex = {a, b};
         }},
        {"the last element's tool beats a nearer one",
         [](Work& w, auto& in, auto& ex) {
             BitEntry* a = w.tool(1, 0.25f);
             BitEntry* b = w.tool(2, 0.125f);
             // After the raster, the other tool's cut starts 1 away and the same tool's cut 100
             // away. The tool match is decided before distance.
             auto* r = w.raster(a, 0, 0, 0, 0);
             auto* nearOther = w.vec(b, 1, 0, 2, 0);
             auto* farSame = w.vec(a, 100, 0, 101, 0);
             in = {r, nearOther, farSame};
             ex = {r, farSame, nearOther};
         }},
        {"a pocket path is not displaced by a nearer plain cut",
         [](Work& w, auto& in, auto& ex) {
             BitEntry* t = w.tool(1, 0.25f);
             // The pocket path is 10 from the origin and the plain cut 5. The pocket path is met
             // first and then kept; this protection does not help a pocket path that comes later
             // in the list and is farther away.
             auto* pocket = w.vec(t, 10, 0, 11, 0, 1, CutElement::Pocket);
             auto* plain = w.vec(t, 5, 0, 6, 0);
             in = {pocket, plain};
             ex = {pocket, plain};
         }},
        {"inner cut-out first even when the outer one is nearer",
         [](Work& w, auto& in, auto& ex) {
             BitEntry* t = w.tool(1, 0.25f);
             // The outer box starts at distance 0 and the inner one at 40, so only the nesting can
             // bring the inner one forward.
             auto* outer = w.box(CutElement::CutThru, t, 0, 0, 100, 100);
             auto* inner = w.box(CutElement::CutThru, t, 20, 20, 80, 80);
             in = {outer, inner};
             ex = {inner, outer};
         }},
        {"boxes sharing an edge go by distance",
         [](Work& w, auto& in, auto& ex) {
             BitEntry* t = w.tool(1, 0.25f);
             // Both boxes have xMin = 0, so the small one is not strictly inside the large one and
             // no nesting applies. The large one starts at distance 0, the small one at 30.
             auto* small = w.box(CutElement::CutThru, t, 0, 30, 50, 80);
             auto* large = w.box(CutElement::CutThru, t, 0, 0, 100, 100);
             in = {small, large};
             ex = {large, small};
         }},
        {"0.4 deeper than the pocket does not wait",
         [](Work& w, auto& in, auto& ex) {
             // A cut waits when the pocket's depth is below the cut's depth less 0.5. Here 10.4 -
             // 0.5 = 9.9 is not above 10, so distance decides.
             auto [p, cut] = w.pocketAndCut(10.4);
             in = {p, cut};
             ex = {cut, p};
         }},
        {"0.6 deeper than the pocket waits for it",
         [](Work& w, auto& in, auto& ex) {
             // 10.6 - 0.5 = 10.1 is above 10, so the cut waits although it is much nearer.
             auto [p, cut] = w.pocketAndCut(10.6);
             in = {p, cut};
             ex = {p, cut};
         }},
        {"pocket of another tool: the tool waits too",
         [](Work& w, auto& in, auto& ex) {
             BitEntry* a = w.tool(1, 0.25f);
             BitEntry* b = w.tool(2, 0.5f);
             auto* cut = w.vec(a, 1, 1, 2, 2, 10.6);
             // This shallow cut has no pocket to wait for, but it shares the waiting cut's tool
             // and so also comes after the pocket. From the pocket's end at (100, 100) it is 97 +
             // 97 = 194 away and the deep cut 198, which puts it before the deep cut.
             auto* other = w.vec(a, 3, 3, 4, 4, 1);
             auto* p = w.box(CutElement::Pocket, b, 0, 0, 100, 100, 10);
             p->pocket = true;
             in = {cut, other, p};
             ex = {p, other, cut};
         }},
        {"rotary: measured from (X size, 0) to end points, no pocket waits",
         [](Work& w, auto& in, auto& ex) {
             // From (400, 0) the end points of p, a and b are 400, 70 and 1 away, so b is first.
             // From b's start at (500, 0), a's end is 50 away and p's 500. Both cuts lie in p's
             // box and are 0.6 deeper, so on a flat board they would wait for p.
             BitEntry* t = w.tool(1, 0.25f);
             auto* p = w.box(CutElement::Vector, t, 0, 0, 100, 100, 10);
             p->xMax = 600;
             p->pocket = true;
             auto* a = w.vec(t, 440, 10, 460, 10, 10.6);
             auto* b = w.vec(t, 500, 0, 399, 0, 10.6);
             in = {p, a, b};
             ex = {b, a, p};
         },
         true, 400},
        {"laser after router; all lasers one tool",
         [](Work& w, auto& in, auto& ex) {
             // The router cut goes first although it is farthest from the origin. From its end at
             // (101, 0), l2 is 51 away and l1 101. As separate tools in order of first use, l1
             // would have come before l2.
             auto* l1 = w.vec(w.tool(20, 0.01f, Bit::Laser), 0, 0, 1, 0);
             auto* l2 = w.vec(w.tool(21, 0.02f, Bit::Laser), 50, 0, 51, 0);
             auto* r = w.vec(w.tool(1, 0.25f), 100, 0, 101, 0);
             in = {l1, l2, r};
             ex = {r, l2, l1};
         }},
        {"vector work hands over to the cut-through tool",
         [](Work& w, auto& in, auto& ex) {
             BitEntry* a = w.tool(1, 0.25f);
             BitEntry* b = w.tool(2, 0.5f);
             // This cut is nearest and inserted first, yet it goes after viaA: its tool also does
             // the cut-through work, so doing it last lets that tool carry on without a change.
             auto* viaB = w.vec(b, 0, 0, 1, 0);
             auto* viaA = w.vec(a, 90, 0, 91, 0);
             auto* through = w.box(CutElement::CutThru, b, 10, 10, 20, 20);
             in = {viaB, viaA, through};
             ex = {viaA, viaB, through};
         }},
    };
    for (const Case& c : cases) {
        // A fresh Work for each case. The lists hold pointers, so the comparison is by identity
        // and not by equal contents.
        Work w;
        QList<CutElement*> in, expected;
        c.build(w, in, expected);
        EXPECT_EQ(order(in, c.rotary, c.startX), expected) << c.what;
    }
}

TEST(OrderCutList, KindsAboveSixAreLeftOut)
{
    Work w;
    auto* e = w.vec(w.tool(1, 0.25f), 0, 0, 1, 1);
    auto* odd = w.vec(w.tool(1, 0.25f), 0, 0, 1, 1);
    // Overwritten after creation, so the element is an ordinary cut in all but its kind. The null
    // in the input has to be dropped as well.
    odd->kind = 7;
    EXPECT_EQ(order({e, odd, nullptr}), QList<CutElement*>{e});
}

TEST(OrderCutList, NoCutOutBeforeOneInsideIt)
{
    // The fixed seed gives the same boxes on every run, so a failing round can be repeated from
    // its number.
    QRandomGenerator rng(1234);
    for (int round = 0; round < 50; ++round) {
        Work w;
        BitEntry* t = w.tool(1, 0.25f);
        QList<CutElement*> in;
        for (int i = 0; i < 30; ++i) {
            const int x = int(rng.bounded(200)), y = int(rng.bounded(200));
            // The upper bound is excluded, so sides are 1 to 99 and no box is empty.
            const int wd = int(rng.bounded(1, 100)), ht = int(rng.bounded(1, 100));
            in.append(w.box(CutElement::CutThru, t, x, y, x + wd, y + ht));
        }
        const QList<CutElement*> out = order(in);
        // Checked first because the pair loop below would pass on a list that had lost elements.
        ASSERT_EQ(out.size(), in.size());
        for (int i = 0; i < out.size(); ++i)
            for (int j = i + 1; j < out.size(); ++j) {
                const CutElement* o = out[i];
                const CutElement* later = out[j];
                // Strict on all four sides: boxes that share an edge may come in either order, as
                // in the shared-edge case above.
                const bool inside = o->xMin < later->xMin && o->yMin < later->yMin && later->xMax < o->xMax &&
                                    later->yMax < o->yMax;
                ASSERT_FALSE(inside) << "round " << round << ": " << i << " taken before " << j << " inside it";
            }
    }
}

TEST(OrderCutList, SameOrderEveryRun)
{
    // Tool groups follow the first use of each tool, never memory addresses.
    for (int run = 0; run < 20; ++run) {
        Work w;
        QList<CutElement*> in;
        QList<BitEntry*> tools;
        for (int i = 0; i < 6; ++i)
            tools.append(w.tool(i + 1, 0.1f * float(i + 1)));
        // Inserted from x = 50 down to x = 0, so going by distance from the origin would give the
        // reverse of the expected order.
        for (int i = 5; i >= 0; --i)
            in.append(w.vec(tools[i], 10 * i, 0, 10 * i + 1, 0));
        EXPECT_EQ(order(in), in) << run;
    }
}

// The nearest-next rule written plainly, as a reference: from the last
// element's end (start on a rotary board), the nearest start (end) among the
// elements whose pockets are done (all, when none is), the last element's
// tool first, a pocket kept against a nearer cut that is not one, the first
// of equals in the list's order.
QList<CutElement*> nearestNext(QList<CutElement*> list, CutElement*& last, bool rotary, int startX,
                               const QHash<CutElement*, QList<CutElement*>>& deps)
{
    // The list is a private copy that is used up. `last` is read and written through the
    // reference: it is null before the first group, and afterwards carries the final element over,
    // so that the next tool's first choice is measured from there.
    QList<CutElement*> out;
    QSet<CutElement*> done;
    // Differences are taken in 64 bits because coordinates may reach 1 << 30 in either direction.
    // From (2^30, -2^30) to (50, 50) the sum is 2^31, one more than an int holds but within
    // uint32_t.
    auto distance = [](const CutPoint& a, const CutPoint& b) {
        return uint32_t(std::llabs((long long)a.x - b.x) + std::llabs((long long)a.y - b.y));
    };
    // A missing entry matches nothing, not even another missing entry.
    auto same = [](const BitEntry* a, const BitEntry* b) { return a && b && a->sameTool(b); };
    while (!list.isEmpty()) {
        // On a flat board the reference is the last element's end and candidates are measured to
        // their start. A rotary board swaps both, so the two choices of point must change
        // together.
        const CutPoint ref = last ? (rotary ? last->startPoint() : last->endPoint())
                                  : (rotary ? CutPoint{startX, 0, 0} : CutPoint{});
        QList<CutElement*> candidates;
        for (CutElement* e : list) {
            bool ready = true;
            // An element without an entry in deps gets an empty list and is ready at once. `done`
            // knows only elements placed in this call, so a pocket in another tool's list would
            // never count as done.
            for (CutElement* p : deps.value(e))
                ready = ready && done.contains(p);
            if (ready)
                candidates.append(e);
        }
        // Without this fallback `best` would stay null, nothing would be removed from the list and
        // the loop would not end.
        if (candidates.isEmpty())
            candidates = list;
        // The scan depends on list order. A tool match that differs between the two decides alone;
        // otherwise the strict comparison keeps the first of equals. A pocket path at 10 followed
        // by a plain cut at 5 stays, while in the opposite order the plain cut stays.
        CutElement* best = nullptr;
        uint32_t bestD = 0;
        for (CutElement* c : candidates) {
            const uint32_t d = distance(rotary ? c->endPoint() : c->startPoint(), ref);
            bool take = !best;
            if (best && last && same(c->bitEntry, last->bitEntry) != same(best->bitEntry, last->bitEntry))
                take = same(c->bitEntry, last->bitEntry);
            else if (best)
                take = d < bestD && !(best->kind == CutElement::Pocket && c->kind != CutElement::Pocket);
            if (take) {
                best = c;
                bestD = d;
            }
        }
        // Removal keeps the order of the remaining elements, on which the choice among equals
        // relies.
        list.removeOne(best);
        out.append(best);
        done.insert(best);
        last = best;
    }
    return out;
}

// Random faces of vector cuts and pocket paths on a few tools (some entries
// of one bit, so that tools match across entries), crowded so that equal
// distances are common, flat and rotary, with and without pockets that cuts
// wait for: the order is the reference rule's, tool by tool in the order of
// first use (one tool where pockets wait, whose order among tools is its own
// rule).
TEST(OrderCutList, NearestNextOnRandomFaces)
{
    QRandomGenerator random(137);
    for (int round = 0; round < 300; ++round) {
        Work w;
        // Rounds cycle through three setups: flat without waits, flat with pockets that cuts wait
        // for, and rotary without waits.
        const bool rotary = round % 3 == 2;
        const bool pockets = round % 3 == 1;
        QList<BitEntry*> entries;
        entries.append(w.tool(1, 0.25f));
        entries.append(w.tool(2, 0.125f));
        if (!pockets) {
            // Another entry of each bit: the same tools.
            entries.append(std::make_unique<BitEntry>(entries[0]->bit).release());
            // Hands the released entry back to the fixture, which frees it; `entries` holds plain
            // pointers only.
            w.entries.emplace_back(entries.back());
            entries.append(std::make_unique<BitEntry>(entries[1]->bit).release());
            w.entries.emplace_back(entries.back());
        }
        const int n = 1 + int(random.bounded(60));
        QList<CutElement*> in;
        for (int i = 0; i < n; ++i) {
            BitEntry* t = pockets ? entries[0] : entries[random.bounded(int(entries.size()))];
            const int x0 = random.bounded(20), y0 = random.bounded(20);
            const int x1 = random.bounded(20), y1 = random.bounded(20);
            const uint32_t kind = random.bounded(4) == 0 ? CutElement::Pocket : CutElement::Vector;
            VectorElement* e = w.vec(t, x0, y0, x1, y1, 1 + random.bounded(12), kind);
            // The flag makes other cuts wait, whereas the kind drawn above only affects
            // displacement by a nearer cut. With maxZ at 1, a cut of depth 2 inside the box waits,
            // since 1 < 2 - 0.5. A flagged element never waits itself, since 1 < 1 - 0.5 is false,
            // so no two can wait for each other.
            if (pockets && random.bounded(5) == 0) {
                e->pocket = true;
                e->maxZ = 1;
                e->xMin = 0;
                e->yMin = 0;
                e->xMax += random.bounded(10);
                e->yMax += random.bounded(10);
            }
            in.append(e);
        }
        // The tools' lists in the order of their first use; the waits as the
        // ordering finds them (a pocket holding a deeper cut inside it).
        QList<BitEntry*> keys;
        // The groups are walked through `keys`, which keeps first-use order; a QHash has no
        // dependable order.
        QHash<BitEntry*, QList<CutElement*>> byTool;
        for (CutElement* e : in) {
            // Found with sameTool() and not by pointer, so two entries of one bit fall into one
            // group under the entry seen first.
            BitEntry* key = nullptr;
            for (BitEntry* k : keys)
                if (k->sameTool(e->bitEntry))
                    key = k;
            if (!key)
                keys.append(key = e->bitEntry);
            byTool[key].append(e);
        }
        QHash<CutElement*, QList<CutElement*>> deps;
        if (!rotary)
            for (CutElement* e : in)
                for (CutElement* p : in) {
                    auto* ev = static_cast<VectorElement*>(e);
                    auto* pv = static_cast<VectorElement*>(p);
                    // The bounds are inclusive, unlike the nesting of cut-outs: a cut touching the
                    // pocket's edge from inside still waits.
                    if (p != e && pv->pocket && e->boxValid() && p->boxValid() && pv->maxZ < ev->maxZ - 0.5 &&
                        p->xMin <= e->xMin && e->xMax <= p->xMax && p->yMin <= e->yMin && e->yMax <= p->yMax)
                        deps[e].append(p);
                }
        QList<CutElement*> expected;
        // Shared by all the groups, so the travel from one tool's work to the next is part of the
        // expected order.
        CutElement* last = nullptr;
        for (BitEntry* key : keys)
            expected += nearestNext(byTool[key], last, rotary, 7, deps);
        ASSERT_EQ(order(in, rotary, 7), expected) << "round " << round << ", " << n << " elements";
    }
}

// Large faces of one tool without pockets, whose nearest next comes from a
// grid of the starts: crowded starts with many equal distances and repeated
// points, sparse ones, flat and rotary, the first reference off the starts,
// and coordinates too far apart for the grid (ordered by the scan from the
// first such reference on). The order is the reference rule's.
TEST(OrderCutList, NearestNextOnLargeFacesOfOneTool)
{
    QRandomGenerator random(2027);
    for (int round = 0; round < 80; ++round) {
        Work w;
        // The cycles of 3, 10 and 4 rounds are independent, so they mix: of the far rounds 7, 17
        // to 77, rounds 17, 47 and 77 are rotary.
        const bool rotary = round % 3 == 2;
        const bool far = round % 10 == 7;
        BitEntry* t = w.tool(1, 0.25f);
        const int spread = std::array<int, 4>{6, 40, 700, 100000}[size_t(round % 4)];
        // At least 64 elements. With a spread of 6 there are only 36 possible points, so repeated
        // starts are certain.
        const int n = 64 + int(random.bounded(500));
        QList<CutElement*> in;
        for (int i = 0; i < n; ++i) {
            // The offset of 50 keeps the points away from both first references, the origin and
            // (7, 0).
            auto at = [&] { return 50 + int(random.bounded(spread)); };
            int x0 = at(), y0 = at(), x1 = at(), y1 = at();
            // Only the end is moved far out. On a flat board the element is still chosen by its
            // ordinary start, and its end then becomes the reference; on a rotary board the far
            // end is what the distance to it is measured from.
            if (far && i == n / 2) {
                x1 = 1 << 30;
                y1 = -(1 << 30);
            }
            in.append(w.vec(t, x0, y0, x1, y1, 1 + random.bounded(12)));
        }
        CutElement* last = nullptr;
        const QList<CutElement*> expected = nearestNext(in, last, rotary, 7, {});
        ASSERT_EQ(order(in, rotary, 7), expected) << "round " << round << ", " << n << " elements";
        // The switch is shared by all lists, so it is set back before the assertion: a failing
        // ASSERT_EQ leaves the test at once and would otherwise leave the grid off for whatever
        // runs next.
        OrderCutList::nearestByGrid = false;
        const QList<CutElement*> scanned = order(in, rotary, 7);
        OrderCutList::nearestByGrid = true;
        ASSERT_EQ(scanned, expected) << "round " << round;
    }
}

} // namespace ordercuttest
