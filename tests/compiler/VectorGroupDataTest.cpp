// Vector group region data: mask and levels, tool modes, problem outlines,
// settings and their paths, the record, carrying choices over, large groups.
#include "PocketFixture.h"
#include "TestBoard.h"

#include "carving/Carving.h"
#include "carving/CarvingVectorGroup.h"
#include "compiler/InsetPointPath.h"
#include "compiler/PocketRegionPointPath.h"
#include "compiler/VectorGroupData.h"
#include "constraints/Vertex.h"
#include "core/Fio.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/SplineOutline.h"
#include "curves/VLinearSpline.h"
#include "curves/VectorGroupPointPath.h"

#include "LogCapture.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <cmath>
#include <functional>
#include <memory>

namespace vectorgroupdatatest {

using namespace PocketTest;

namespace {

// Fixture with one empty vector group on face 0 of a 2000 by 1000 board. The tests draw outlines,
// put them into the group and look at the region data it holds. The fixture owns the outlines
// through carvings; the pointers handed to the tests are borrowed.
class VectorGroups : public StockBits {
protected:
    TestBoard board{2000, 1000};
    std::unique_ptr<CarvingVectorGroup> group;
    std::vector<std::unique_ptr<Carving>> carvings;

    // install() comes before the group is built, because data() casts the group's data to
    // VectorGroupData without a check.
    void SetUp() override
    {
        StockBits::SetUp();
        VectorGroupData::install();
        group = std::make_unique<CarvingVectorGroup>(&board, 0, nullptr);
    }
    // The outlines are deleted while the group still exists, then the group, and the maker and
    // loader hooks are cleared last, so that other tests do not get this data type by accident.
    void TearDown() override
    {
        carvings.clear();
        group.reset();
        CarvingVectorGroupData::setMaker(nullptr);
        CarvingVectorGroupData::setLoader(nullptr);
        StockBits::TearDown();
    }

    // Looks the data up at each call, so after group->setData() it gives the new object. A
    // reference taken from it earlier does not follow.
    VectorGroupData& data() { return *static_cast<VectorGroupData*>(group->vectorGroupData); }

    // Builds an outline from its corners; the first corner is not repeated, the closed flag joins
    // the last one to it. The flag is set before updateVertices(), so that the update already sees
    // the final shape.
    Carving* outline(const Polyline& corners, bool closed = true)
    {
        auto* c = new Carving(&board, 0, Carving::VectorOutline);
        carvings.emplace_back(c);
        for (const Point2d& p : corners) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x, p.y);
            c->vertices().append(v);
            v->inList = true;
        }
        c->closed = closed;
        c->updateVertices(false);
        return c;
    }
    // What a group's first showing does: the tool mode picks the regions.
    void applyMode()
    {
        // keys() returns a list of its own, so the loop is not disturbed if applying the mode
        // changes the regions.
        for (unsigned short id : data().regions.keys())
            data().applyToolModeToRegion(id);
    }
    // Gives the first region of an outline, or 0xFFFF if it has none. A text can own several
    // regions, so tests with letters look them up by position instead.
    unsigned short idOf(Carving* c) { return data().nodeRegions.value(c).value(0, 0xFFFF); }
    unsigned short at(int x, int y) { return data().getRegionId(data().maskIndex(x, y)); }

    // Loads one record from memory. The bytes are taken by value because QBuffer needs an array it
    // can point to for the whole read. The result is null if the record is refused.
    std::unique_ptr<VectorGroupData> read(QByteArray bytes, int* after = nullptr)
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        Fio fio(buffer, Fio::Read);
        std::unique_ptr<VectorGroupData> loaded(VectorGroupData::load(&fio, &board));
        if (after) {
            *after = -1;
            // Reads the number written behind the record. It comes out right only if load()
            // consumed exactly its own bytes; the -1 set before marks a read that failed.
            fio.readInt(after);
        }
        return loaded;
    }
};

// A (outer) round B (inner), grouped.
class NestedGroup : public VectorGroups {
protected:
    Carving* a = nullptr;
    Carving* b = nullptr;
    // A covers 10 to 110 and B 40 to 70 in both directions, so B lies wholly inside A without
    // touching it. That gives three depths: outside, A and B.
    void SetUp() override
    {
        VectorGroups::SetUp();
        a = outline(rect(10, 10, 100, 100));
        b = outline(rect(40, 40, 30, 30));
        ASSERT_TRUE(group->init({a, b}));
    }
};

} // namespace

TEST_F(NestedGroup, MaskLevelsAndChildren)
{
    // The ids are looked up and not assumed, since their numbering is no part of what is tested.
    const unsigned short ia = idOf(a), ib = idOf(b);
    ASSERT_NE(ia, ib);
    struct Cell {
        int x, y;
        unsigned short id;
    };
    // Cells on an outline belong to the region it encloses: x = 10 and x = 110 = 10 + 100 are both
    // A's, and x = 40 is already B's. The cells at 9 and 115 lie outside and give 0.
    for (const Cell& c : {Cell{9, 50, 0}, {10, 50, ia}, {20, 50, ia}, {40, 55, ib}, {55, 55, ib}, {110, 60, ia},
                          {115, 60, 0}})
        EXPECT_EQ(at(c.x, c.y), c.id) << c.x << "," << c.y;
    EXPECT_EQ(data().regions[VectorGroupData::UNKNOWN].level, 1);
    EXPECT_EQ(data().regions[ia].level, 2);
    EXPECT_EQ(data().regions[ib].level, 3);
    EXPECT_EQ(data().regions[ia].children, QList<unsigned short>{ib});
    // The outside region lists no children, although A lies in it one level deeper. Code that
    // walks the children from there will not reach A.
    EXPECT_TRUE(data().regions[VectorGroupData::UNKNOWN].children.isEmpty());
    EXPECT_TRUE(data().problemNodes.isEmpty());
}

// One sequence in which each step starts from the state the last one left, so the steps cannot be
// reordered.
TEST_F(NestedGroup, ToolModes)
{
    VectorGroupData& d = data();
    const unsigned short ia = idOf(a), ib = idOf(b), out = VectorGroupData::UNKNOWN;
    const auto on = [&](unsigned short id) { return d.state(id) == RegionInfo::On; };
    EXPECT_EQ(d.fillParity(), 0);
    // The even levels come on: the ring between A and B.
    applyMode();
    EXPECT_TRUE(on(ia));
    EXPECT_FALSE(on(ib));
    EXPECT_FALSE(on(out));
    EXPECT_EQ(d.fillParity(), 0);
    EXPECT_TRUE(d.isOnPixel(20, 50));
    EXPECT_FALSE(d.isOnPixel(55, 55));

    // Clicking B makes its odd level the reference.
    d.changed = false;
    // B has level 3, so the odd levels come on: the outside with level 1 and B. A with level 2
    // goes off.
    d.centerlineRegion(55, 55, VectorGroupData::Alternating);
    EXPECT_TRUE(on(out));
    EXPECT_TRUE(on(ib));
    EXPECT_FALSE(on(ia));
    EXPECT_TRUE(d.changed);
    EXPECT_NE(dynamic_cast<VectorGroupPointPath*>(d.regions[ib].regionPath.get()), nullptr);
    // A region that goes off loses its path, so a non-null regionPath goes together with being
    // cut.
    EXPECT_EQ(d.regions[ia].regionPath, nullptr);

    // Toggle flips the clicked region alone.
    d.centerlineRegion(20, 50, VectorGroupData::Toggle);
    EXPECT_TRUE(on(ia));
    EXPECT_TRUE(on(ib));
    // The second click undoes the first for A, but the mode stays Toggle, as the check on toolMode
    // shows.
    d.centerlineRegion(20, 50, VectorGroupData::Toggle);
    EXPECT_FALSE(on(ia));
    EXPECT_EQ(d.toolMode, VectorGroupData::Toggle);

    // All turns every region on, the outside included.
    d.centerlineRegion(55, 55, VectorGroupData::All);
    EXPECT_TRUE(on(ia));
    EXPECT_TRUE(on(ib));
    EXPECT_TRUE(on(out));
    // The outside region has no outline of its own: no paths, and no failure.
    EXPECT_TRUE(d.regionPaths(out, 32, false).isEmpty());
    EXPECT_FALSE(d.regionPaths(ib, 32, false).isEmpty());

    d.clearAll();
    // Clearing also takes off the outside region, which All had turned on, and brings the parity
    // back to 0.
    EXPECT_EQ(d.cutRegions(), QList<unsigned short>());
    EXPECT_EQ(d.fillParity(), 0);
}

// Looking up a missing key with the non-const operator[] of a Qt map inserts it. The queries must
// not do that, or asking about id 999 would leave an empty region behind; the size is compared for
// this reason.
TEST_F(NestedGroup, QueriesDoNotAddRegions)
{
    const VectorGroupData& d = data();
    const qsizetype before = d.regions.size();
    EXPECT_EQ(d.state(999), RegionInfo::Off);
    EXPECT_EQ(d.type(999), RegionInfo::None);
    EXPECT_TRUE(d.boundaryPts(999).isEmpty());
    EXPECT_TRUE(d.regionPaths(999, 1, false).isEmpty());
    // A point off the mask has to be answered with "not on" and not looked up in the cells.
    EXPECT_FALSE(d.isOnPixel(-50, -50));
    EXPECT_EQ(d.regions.size(), before);
}

TEST_F(VectorGroups, ProblemOutlinesStopRegionFinding)
{
    // An open outline cannot join: the grouping is given up, nothing ends.
    Carving* closed = outline(rect(10, 10, 50, 50));
    Carving* open = outline(rect(100, 10, 50, 50), false);
    // The failed init() still fills problemNodes, so a caller can tell which outline was to blame.
    // The closed one is not listed.
    EXPECT_FALSE(group->init({closed, open}));
    EXPECT_TRUE(data().problemNodes.contains(open));
    EXPECT_FALSE(data().problemNodes.contains(closed));

    // A member that opens later, and two outlines sharing cells.
    closed->closed = false;
    data().init(group.get());
    // The list is made anew by each init(): it holds just the outline that was opened now, and the
    // one refused before is gone from it.
    EXPECT_EQ(data().problemNodes, QList<CarvingNode*>{closed});
    for (const RegionInfo& r : std::as_const(data().regions))
        EXPECT_EQ(r.level, -1);
    closed->closed = true;
    // Its left side is at x = 60, which is also the right side of the first outline, 10 + 50. Both
    // claim the cells of that column, so both are reported, not just the one added last.
    Carving* touching = outline(rect(60, 10, 40, 50));
    ASSERT_TRUE(touching->moveTo(group.get(), nullptr));
    data().init(group.get());
    EXPECT_TRUE(data().problemNodes.contains(closed));
    EXPECT_TRUE(data().problemNodes.contains(touching));
    // Level -1 means that no nesting was worked out. With a problem outline this holds for all
    // regions, also for those that would be fine by themselves.
    for (const RegionInfo& r : std::as_const(data().regions))
        EXPECT_EQ(r.level, -1);
}

TEST_F(VectorGroups, TinyOutlineIsNobodysChild)
{
    Carving* big = outline(rect(10, 10, 100, 100));
    // A square from 50.2 to 51.2, inside the big one. By nesting it would be level 3, but at this
    // size it is left at -1. It neither makes init() fail nor disturbs the big outline's level 2.
    Carving* tiny = outline(rect(50.2, 50.2, 1, 1));
    ASSERT_TRUE(group->init({big, tiny}));
    EXPECT_EQ(data().regions[idOf(big)].level, 2);
    EXPECT_EQ(data().regions[idOf(tiny)].level, -1);
}

TEST_F(VectorGroups, BoundsThatAreNotNumbersFallBackToTheBoard)
{
    const double nan = std::nan("");
    // One coordinate that is not a number discards the whole rectangle, including its three good
    // values. The fallback spans the face from 0 to the last cell, hence 1999 and 999 on a board
    // of 2000 by 1000.
    const TykMath::Rect2d fallback = VectorGroupData::finiteOrFace(TykMath::Rect2d(nan, 10, 40, 40), &board, 0);
    EXPECT_EQ(fallback.x1, 0);
    EXPECT_EQ(fallback.y1, 0);
    EXPECT_EQ(fallback.width(), 1999);
    EXPECT_EQ(fallback.height(), 999);
    // Without a board there is no face to fall back to, so the result is a default rectangle.
    EXPECT_EQ(VectorGroupData::finiteOrFace(TykMath::Rect2d(nan, 0, 1, 1), nullptr, 0), TykMath::Rect2d());
    const TykMath::Rect2d kept = VectorGroupData::finiteOrFace(TykMath::Rect2d(5, 6, 7, 8), &board, 0);
    EXPECT_EQ(kept.x1, 5);
    EXPECT_EQ(kept.width(), 7);

    // An outline with a point that is not a number still gives finite bounds.
    Carving* broken = outline({Point2d(nan, 10), Point2d(50, 10), Point2d(50, 50)});
    ASSERT_TRUE(broken->moveTo(group.get(), nullptr));
    // computeBounds() takes no group, so the data has to be bound to one first.
    data().bind(group.get());
    const TykMath::Rect2d box = data().computeBounds();
    EXPECT_TRUE(std::isfinite(box.x1) && std::isfinite(box.y1) && std::isfinite(box.width()) &&
                std::isfinite(box.height()));
}

TEST_F(NestedGroup, SettingsKeepThePathsInStep)
{
    VectorGroupData& d = data();
    applyMode();
    const unsigned short ia = idOf(a);
    // This raw pointer is kept to show that a change of V-bit updates the path object in place and
    // does not replace it.
    auto* path = dynamic_cast<VectorGroupPointPath*>(d.regions[ia].regionPath.get());
    ASSERT_NE(path, nullptr);
    EXPECT_DOUBLE_EQ(path->depthLimit(), 0.375);

    // The current values change nothing.
    d.changed = false;
    // Each setter gets the value already held and must not mark the data as changed. That also
    // fixes the starting values: no pocket bit, pass depth 0 and step-over 80.
    d.setBit(d.boundaryBit);
    d.setMaxDepth(d.maxDepth);
    d.setPocketBit(nullptr);
    d.setMaxPassDepth(0);
    d.setStepOverPercent(80);
    EXPECT_FALSE(d.changed);

    // Another V-bit: the same path, at the bit's full width.
    d.setBit(stock("60 Degree V"));
    EXPECT_TRUE(d.changed);
    EXPECT_EQ(d.regions[ia].regionPath.get(), path);
    EXPECT_EQ(path->bit(), stock("60 Degree V"));
    EXPECT_DOUBLE_EQ(path->depthLimit(), 0);

    // An end mill cuts the walls with inset passes.
    d.setBit(endMill());
    // Another kind of bit needs another class of path, so the region now holds a new object. The
    // pointer in path belongs to the old one and must not be used from here on.
    auto* inset = dynamic_cast<InsetPointPath*>(d.regions[ia].regionPath.get());
    ASSERT_NE(inset, nullptr);
    EXPECT_EQ(inset->bit, endMill());

    // A pocket bit gives each cut region a clearing path that keeps off the wall pass.
    d.setPocketBit(endMill());
    auto* pocket = dynamic_cast<PocketRegionPointPath*>(d.regions[ia].pocketPath.get());
    ASSERT_NE(pocket, nullptr);
    EXPECT_NEAR(pocket->outlineOffset, 0.0625 + 0.0625, 1e-6);
    // The depth reaches both existing paths, the wall pass and the clearing path. The pointers
    // taken above stay valid because the objects are changed, not rebuilt.
    d.setMaxDepth(0.2);
    EXPECT_DOUBLE_EQ(inset->depth, 0.2);
    EXPECT_DOUBLE_EQ(pocket->depth, 0.2);
    d.setMaxPassDepth(0.05);
    EXPECT_DOUBLE_EQ(pocket->maxPassDepth, 0.05);
    d.setPocketBit(nullptr);
    // Without a pocket bit the clearing path is removed, so the pointer in pocket ends its use
    // here.
    EXPECT_EQ(d.regions[ia].pocketPath, nullptr);
}

TEST_F(NestedGroup, CopiesAreDeep)
{
    VectorGroupData& d = data();
    applyMode();
    const unsigned short ia = idOf(a);
    VectorGroupData copy(d);
    PointPath* mine = d.regions[ia].regionPath.get();
    // constFind() reads the copy without detaching its container, so the comparison sees the path
    // just as the copy constructor left it.
    const auto* theirs = dynamic_cast<const VectorGroupPointPath*>(copy.regions.constFind(ia)->regionPath.get());
    ASSERT_NE(theirs, nullptr);
    EXPECT_NE(static_cast<const PointPath*>(theirs), mine);
    // If the two shared a path, this depth would show up in the original, which has to keep its
    // 0.375.
    copy.setMaxDepth(0.1);
    EXPECT_DOUBLE_EQ(static_cast<VectorGroupPointPath*>(mine)->depthLimit(), 0.375);
    EXPECT_EQ(copy.mask, d.mask);
    // The masks are equal at first; writing one cell of the copy must leave the original's cells
    // alone.
    copy.mask[0] = 7;
    EXPECT_NE(copy.mask, d.mask);
}

TEST_F(VectorGroups, RecordOfVersionOne)
{
    Bit* v = stock("90 Degree V");
    const QByteArray bytes = recordBytes([&](Fio* fio) {
        bool known = false;
        int tagged = 0;
        // The && chain writes the fields in record order and stops at the first failure: magic and
        // version, tag, a count of one region, a zero, the bit, then two shorts and the id 3 for
        // that region. Step-over, pocket bit and depth are not in it, so the values checked below
        // are the defaults.
        return fio->writeMagic(0x6764, 1) && fio->writeTag(0x6764, &tagged, &known) && fio->writeInt(1) &&
               fio->writeInt(0) && v->save(fio) && fio->writeShort(1) && fio->writeShort(1) && fio->writeInt(3);
    });
    const auto d = read(bytes);
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->stepOverPercent, 80);
    EXPECT_EQ(d->pocketBit, nullptr);
    EXPECT_DOUBLE_EQ(d->maxDepth, 0);
    EXPECT_EQ(d->toolMode, VectorGroupData::Alternating);
    EXPECT_EQ(d->boundaryBit, v);
    EXPECT_EQ(d->state(3), RegionInfo::On);
    EXPECT_EQ(d->type(3), RegionInfo::Centerline);
}

TEST_F(NestedGroup, RecordRoundTrip)
{
    VectorGroupData& d = data();
    applyMode();
    // With B switched on by hand the saved states differ from what Alternating would give, so a
    // loader that worked them out afresh would be caught.
    d.centerlineRegion(55, 55, VectorGroupData::Toggle);
    d.setPocketBit(endMill());
    d.setMaxDepth(0.1);
    d.setStepOverPercent(60);
    // This field and the flags below are set directly, without a setter, so the paths are not
    // updated; here just the record matters.
    d.boundaryMaxPassDepth = 0.05;
    d.hidden = true;
    d.laser = true;
    d.boundaryEnabled = false;
    const QByteArray bytes = recordBytes([&](Fio* fio) { return d.save(fio) && fio->writeInt(0x5A5A); });
    // Magic "dg" 0x6764, version 4, the first tag, 3 regions, flags: hidden,
    // laser, no boundary, Toggle (0) + 1 in bits 4-5.
    EXPECT_EQ(bytes.left(16).toHex(), QByteArray("6764000400000000000000030000001d"));
    int after = 0;
    const auto loaded = read(bytes, &after);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(after, 0x5A5A);
    EXPECT_EQ(loaded->toolMode, VectorGroupData::Toggle);
    EXPECT_TRUE(loaded->hidden);
    EXPECT_TRUE(loaded->laser);
    EXPECT_FALSE(loaded->boundaryEnabled);
    EXPECT_FALSE(loaded->cleanPass);
    EXPECT_EQ(loaded->pocketBit, endMill());
    // Reals come back through 32-bit floats.
    EXPECT_EQ(loaded->maxDepth, double(0.1f));
    EXPECT_NEAR(loaded->maxDepth, 0.100000001490116, 1e-15);
    EXPECT_EQ(loaded->stepOverPercent, 60);
    EXPECT_EQ(loaded->boundaryMaxPassDepth, double(0.05f));
    for (unsigned short id : d.regions.keys()) {
        EXPECT_EQ(loaded->state(id), d.state(id)) << id;
        EXPECT_EQ(loaded->type(id), d.type(id)) << id;
    }
}

TEST_F(NestedGroup, DeletedBoundaryBitStillSavesAWholeRecord)
{
    VectorGroupData& d = data();
    // The bits are heap copies, so that they can be deleted while the data still refers to them
    // and the shared stock stays whole.
    auto* gone = new Bit(*stock("60 Degree V"));
    d.setBit(gone);
    auto* pocketGone = new Bit(*endMill());
    d.setPocketBit(pocketGone);
    delete gone;
    delete pocketGone;
    LogCapture log;
    // The record needs a boundary bit at its place even when the real one is gone, or all later
    // fields would shift. The number written behind it proves that the length is right.
    const QByteArray bytes = recordBytes([&](Fio* fio) { return d.save(fio) && fio->writeInt(0x5A5A); });
    EXPECT_TRUE(log.contains(QStringLiteral("DEAD boundary bit")));
    EXPECT_TRUE(log.contains(QStringLiteral("DEAD pocket bit")));
    int after = 0;
    const auto loaded = read(bytes, &after);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(after, 0x5A5A);
    // A dead boundary bit is replaced by the 90 Degree V on loading, while a dead pocket bit
    // simply becomes none, since pocketing is optional.
    EXPECT_EQ(loaded->boundaryBit, stock("90 Degree V"));
    EXPECT_EQ(loaded->pocketBit, nullptr);
}

TEST_F(VectorGroups, BadRecordsAreRefused)
{
    VectorGroupData d;
    const QByteArray good = recordBytes([&](Fio* fio) { return d.save(fio); });
    QByteArray newer = good;
    // Bytes 2 and 3 hold the version with the high byte first, so this turns version 4 into 5.
    newer[3] = 5;
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"newer version", newer},
        {"cut short", good.left(good.size() - 2)},
        {"cut short in the bit", good.left(20)},
        {"negative count", recordBytes([](Fio* fio) {
             bool known = false;
             int tagged = 0;
             return fio->writeMagic(0x6764, 4) && fio->writeTag(0x6764, &tagged, &known) && fio->writeInt(-1) &&
                    fio->writeInt(0);
         })},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_FALSE(read(k.bytes));
    }
    // A failed record leaves no tag that a later reference could reach.
    QByteArray both = good.left(30) + recordBytes([](Fio* fio) { return fio->writeMagic(0x6764, 4) && fio->writeInt(0); });
    QBuffer buffer(&both);
    buffer.open(QIODevice::ReadOnly);
    // Both loads go through the same Fio, because the tags are kept per Fio; a fresh one would
    // have nothing to find.
    Fio fio(buffer, Fio::Read);
    EXPECT_EQ(VectorGroupData::load(&fio, &board), nullptr);
    // Goes to the start of the second record, wherever the failed load stopped reading.
    buffer.seek(30);
    EXPECT_EQ(VectorGroupData::load(&fio, &board), nullptr);
}

TEST_F(NestedGroup, ChoicesCarryOver)
{
    VectorGroupData& d = data();
    applyMode();
    // B on as well as A, by hand.
    d.centerlineRegion(55, 55, VectorGroupData::Toggle);
    ASSERT_EQ(d.state(idOf(a)), RegionInfo::On);
    ASSERT_EQ(d.state(idOf(b)), RegionInfo::On);

    // A new outline beside A: A and B keep their choice.
    Carving* c = outline(rect(150, 10, 40, 40));
    ASSERT_TRUE(c->moveTo(group.get(), nullptr));
    // init() finds the regions anew, so the ids are asked for again afterwards. The choice follows
    // the outline and not the number.
    d.init(group.get());
    EXPECT_EQ(d.state(idOf(a)), RegionInfo::On);
    EXPECT_EQ(d.state(idOf(b)), RegionInfo::On);

    // B removed: A keeps its choice under its new id.
    for (auto& owned : carvings)
        if (owned.get() == b)
            owned.reset();
    // The outline is deleted by now, which also takes it out of the group; its slot in carvings
    // stays as a null entry.
    b = nullptr;
    d.init(group.get());
    EXPECT_EQ(d.state(idOf(a)), RegionInfo::On);
    EXPECT_EQ(d.regions[idOf(a)].level, 2);

    // Saved and read back: the same regions are on.
    const QList<unsigned short> on = d.cutRegions();
    const QByteArray bytes = recordBytes([&](Fio* fio) { return d.save(fio); });
    auto loaded = read(bytes);
    ASSERT_TRUE(loaded);
    // release() hands the loaded data over to the group. From here on data() is used, as d still
    // names the old object.
    group->setData(loaded.release());
    // The record brings the choices but the regions have to be matched to the group's outlines
    // again; this also builds the paths, as the last check shows.
    data().init(group.get());
    EXPECT_EQ(data().cutRegions(), on);
    EXPECT_NE(data().regions[idOf(a)].regionPath, nullptr);
}

TEST_F(VectorGroups, ManySmallOutlinesAreLabelledInOnePass)
{
    // 5000 squares of 4 units, 8 apart: 100 x 50 of them over 800 x 400 cells.
    QList<CarvingNode*> nodes;
    for (int row = 0; row < 50; ++row)
        for (int col = 0; col < 100; ++col)
            nodes.append(outline(rect(10 + 8 * col, 10 + 8 * row, 4, 4)));
    ASSERT_TRUE(group->init(nodes));
    VectorGroupData& d = data();
    QElapsedTimer timer;
    timer.start();
    // Run once more by itself, so that the time leaves out drawing 5000 outlines and grouping
    // them. The levels checked below are those after this run.
    d.genMask();
    const qint64 elapsed = timer.elapsed();
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
    // An instrumented build runs many times slower; there the labels are
    // checked but not the time.
    EXPECT_LT(elapsed, 3000);
#else
    (void)elapsed;
#endif
    // The 5000 squares and the outside region. A gap of 4 units between neighbours keeps them from
    // sharing cells.
    EXPECT_EQ(d.regions.size(), 5001);
    int atTwo = 0;
    for (auto it = d.regions.cbegin(); it != d.regions.cend(); ++it)
        if (it.key() != VectorGroupData::UNKNOWN && it->level == 2)
            ++atTwo;
    EXPECT_EQ(atTwo, 5000);
    EXPECT_EQ(d.regions[VectorGroupData::UNKNOWN].level, 1);
}

namespace {

// A text relief whose glyph contours are the given closed polygons (glyph
// units), placed on the extent (x, y, w, h).
Carving* textRelief(TestBoard& board, const QList<Polyline>& contours, double x, double y, double w, double h)
{
    auto* data = new SplineData;
    for (const Polyline& contour : contours)
        for (qsizetype i = 0; i < contour.size(); ++i) {
            // The remainder joins the last corner to the first: with 4 corners, i = 3 gives the
            // edge from corner 3 to corner 0. The contour must therefore not repeat its first
            // corner.
            const Point2d a = contour[i], b = contour[(i + 1) % contour.size()];
            data->splines->append(new VLinearSpline(TykMath::Point3d(a.x, a.y, 0), TykMath::Point3d(b.x, b.y, 0)));
        }
    const SplineOutline outline(data);
    const Pattern pattern(QStringLiteral("sign"), QStringLiteral("O"), &outline, {}, QFont(), 0, 0,
                          Pattern::Outline, false);
    // The caller owns the result; the tests below put it into carvings at once, so that it is also
    // freed when an ASSERT ends the test.
    return new Carving(&board, 0, pattern, x, y, w, h, 0);
}

} // namespace

TEST_F(VectorGroups, TextGivesOneRegionPerGlyphContourNestedAsDrawn)
{
    // An "O": a 10 x 20 ring with a 4 x 12 hole wound the other way (as a
    // font draws holes), drawn 5 times larger.
    Carving* text = textRelief(board, {rect(0, 0, 10, 20), reversedLine(rect(3, 4, 4, 12))}, 200, 100, 50, 100);
    carvings.emplace_back(text);
    ASSERT_TRUE(group->init({text}));
    const QList<unsigned short> ids = data().nodeRegions.value(text);
    // One carving gives two regions here, unlike a plain outline, so nodeRegions holds a list for
    // each node.
    ASSERT_EQ(ids.size(), 2);
    // Five times larger, the ring covers x 200 to 250 and the hole x 215 to 235, y 120 to 180. So
    // 205 is in the ring's left stroke and 225 in the middle of the hole.
    const unsigned short ring = at(205, 150), hole = at(225, 150);
    EXPECT_TRUE(ids.contains(ring) && ids.contains(hole) && ring != hole);
    EXPECT_EQ(at(195, 150), 0);
    EXPECT_EQ(data().regions[ring].level, 2);
    EXPECT_EQ(data().regions[hole].level, 3);
    // The hole is a child of the ring like a separate outline would be, although both come from
    // the same carving.
    EXPECT_EQ(data().regions[ring].children, QList<unsigned short>{hole});
    EXPECT_TRUE(data().problemNodes.isEmpty());
}

TEST_F(VectorGroups, OverlappingGlyphsAreUnitedIntoOneOutline)
{
    // The squares cover 0 to 10 and 6 to 16. Drawn 5 times larger from x = 100, they reach from
    // 100 to 150 and from 130 to 180 and overlap between 130 and 150.
    Carving* text = textRelief(board, {rect(0, 0, 10, 10), rect(6, 0, 10, 10)}, 100, 100, 80, 50);
    carvings.emplace_back(text);
    ASSERT_TRUE(group->init({text}));
    ASSERT_EQ(data().nodeRegions.value(text).size(), 1);
    const unsigned short id = idOf(text);
    // x = 120 lies in the first square alone and x = 160 in the second alone; the same id at both
    // shows that they became one region.
    EXPECT_EQ(at(120, 125), id);
    EXPECT_EQ(at(160, 125), id);
    // Two separate outlines that share cells are a problem, but overlapping glyphs of one text are
    // not.
    EXPECT_TRUE(data().problemNodes.isEmpty());
}

TEST_F(VectorGroups, ASignOfBorderAndTextCutsItsRegionsAndReloadsThemOn)
{
    Carving* border = outline(rect(10, 10, 300, 200));
    Carving* text = textRelief(board, {rect(0, 0, 10, 20), reversedLine(rect(3, 4, 4, 12))}, 100, 60, 50, 100);
    carvings.emplace_back(text);
    ASSERT_TRUE(group->init({border, text}));
    VectorGroupData& d = data();
    // Set before the mode is applied, so the regions that come on get their clearing path together
    // with the wall path.
    d.setPocketBit(endMill());
    applyMode();
    // Alternating from the outside: the sign's field is cut, the letter's
    // ring is left standing, its hole is cut again.
    const unsigned short field = at(30, 30), ring = at(105, 110), hole = at(125, 110);
    // The border is level 2, the ring 3 and the hole 4. The even levels are on, so field and hole
    // are cut and the ring stays.
    EXPECT_EQ(d.state(field), RegionInfo::On);
    EXPECT_NE(d.state(ring), RegionInfo::On);
    EXPECT_EQ(d.state(hole), RegionInfo::On);
    for (unsigned short id : d.cutRegions()) {
        EXPECT_NE(d.regions[id].regionPath, nullptr) << id;
        EXPECT_NE(d.regions[id].pocketPath, nullptr) << id;
    }

    const QByteArray bytes = recordBytes([&](Fio* fio) { return d.save(fio); });
    auto loaded = read(bytes);
    ASSERT_TRUE(loaded);
    // Here the loaded data is not given to the group. It is bound first and then refreshed against
    // the same outlines, which must bring back the same ids with the same states.
    loaded->bind(group.get());
    loaded->refresh(group.get());
    EXPECT_EQ(loaded->cutRegions(), d.cutRegions());
    for (unsigned short id : d.regions.keys())
        EXPECT_EQ(loaded->state(id), d.state(id)) << id;
}

} // namespace vectorgroupdatatest
