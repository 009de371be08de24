// Laser mode of a board: the laser tools made from the material and from
// each carving's settings, the material itself, the edit mode, the laser
// head settings and the head shift of a job that also needs the router.
#include "board/Board.h"

#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "board/BoardCarvingInfo.h"
#include "board/CarvingInfo.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "carving/CarvingVectorGroup.h"
#include "carving/CarvingVectorGroupData.h"
#include "carving/Cut.h"
#include "core/TargetNames.h"
#include "core/TykSettings.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace boardlasertest {

namespace {

// A board of 12 by 8 in and 96 units thick, at 128 units per inch. The tests work their depths out
// from the 96: two raster passes give 48, three cut passes give 32. The target is written after
// construction, so a test that needs a router board passes another name here.
std::unique_ptr<Board> plank(const char* target = tarvishTargetName)
{
    auto board = std::make_unique<Board>(128, 12 * 128, 8 * 128, 96, Board::Inches, QStringLiteral("Plank"), false,
                                         false, false, false);
    board->machineTarget = QLatin1String(target);
    return board;
}

// The constructor puts the new carving on the board's face list and the board deletes it, so
// callers hold a plain pointer that must not be used once the board is gone. With null settings
// the carving has none of its own.
Carving* outline(Board* board, const LaserSettings* settings = nullptr)
{
    auto* c = new Carving(board, 0, Carving::VectorOutline);
    if (settings)
        c->setLaserSettings(*settings, false);
    return c;
}

// Sets the operation, speed and pass count and leaves the other fields at their defaults. That is
// why raster(2) ends up on a tool named with 60% and 200dpi.
LaserSettings raster(float speed, int passes = 1)
{
    LaserSettings s;
    s.op = LaserSettings::Raster;
    s.raster.speed = speed;
    s.rasterPasses = passes;
    return s;
}

// A router bit that is not in the bit library.
Bit& routerBit()
{
    // Static, so that each call returns the same address: the tests compare bit pointers and
    // carvings keep the pointer. All tests share this one bit, so a test that changed it would
    // change it for those that run after it.
    static Bit bit = [] {
        Bit b;
        b.description.name = QStringLiteral("1/4\" Endmill");
        b.description.toolType = Bit::Endmill;
        b.description.diameter = 0.25f;
        return b;
    }();
    return bit;
}

} // namespace

TEST(BoardLaser, LaserModeMakesTheThreeBaseTools)
{
    auto board = plank();
    // The base tools are read through static functions of Board, so laser mode is switched on
    // before the table below takes their pointers.
    board->setLaser(true);
    struct Tool {
        Bit* bit;
        qint32 id;
        int power;
        float speed;
    };
    const Tool tools[] = {
        {Board::rasteringBit(), 0x40000100, 60, 1.3f},
        {Board::etchingBit(), 0x40000101, 50, 1.0f},
        {Board::cuttingBit(), 0x40000102, 100, 0.3f},
    };
    for (const Tool& t : tools) {
        ASSERT_NE(t.bit, nullptr) << t.id;
        EXPECT_EQ(t.bit->description.id, t.id);
        EXPECT_EQ(t.bit->description.toolType, int(Bit::Laser));
        EXPECT_EQ(t.bit->description.power, t.power);
        EXPECT_FLOAT_EQ(t.bit->description.plungeVel, t.speed);
    }
    EXPECT_FLOAT_EQ(Board::rasteringBit()->description.diameter, 0.005f);
    // 0.75 in in three cut passes.
    EXPECT_FLOAT_EQ(Board::cuttingBit()->description.maxPass, 0.25f);
    EXPECT_EQ(board->patternBit(), Board::rasteringBit());

    // Another setting gets its own tool, named by its values.
    LaserSettings fast;
    fast.op = LaserSettings::Raster;
    // Zero speed and zero step are the edge cases here. The tool made from them still gets usable
    // values: a speed of 0.03125 and a diameter of 0.005, the same width as the base raster tool.
    fast.raster.speed = 0;
    fast.stepOver = 0;
    Bit* tool = board->laserBitFor(fast);
    ASSERT_NE(tool, nullptr);
    // The id is the low 23 bits of the name's hash with bit 23 set on top, so it lies between
    // 0x40800000 and 0x40FFFFFF and cannot meet the base ids at 0x40000100 to 0x40000102. The
    // fixed seed 0 makes equal names give equal ids.
    EXPECT_EQ(tool->description.id, qint32((qHash(tool->description.name, 0) & 0x7FFFFF) | 0x40800000));
    EXPECT_FLOAT_EQ(tool->description.plungeVel, 0.03125f);
    EXPECT_FLOAT_EQ(tool->description.diameter, 0.005f);
    // Settings with no operation chosen describe no tool, so callers must expect null.
    EXPECT_EQ(board->laserBitFor(LaserSettings()), nullptr);
}

TEST(BoardLaser, MaterialAndEditMode)
{
    auto board = plank();
    board->setLaser(true);
    LaserMaterial slow;
    slow.name = QStringLiteral("Slow");
    slow.cut = {90, 0.2f};
    board->setLaserMaterial(slow);
    EXPECT_EQ(board->laserMaterial().name, QStringLiteral("Slow"));
    EXPECT_EQ(Board::cuttingBit()->description.power, 90);

    // A router board of the older line leaves the tools alone.
    auto router = plank(klmTargetName);
    LaserMaterial other = slow;
    other.cut = {40, 0.5f};
    router->setLaserMaterial(other);
    // The tools belong to the class and not to one board, so a write through the router board
    // would show here as 40.
    EXPECT_EQ(Board::cuttingBit()->description.power, 90);
    // Puts the default material back, since the changed cutting tool would otherwise outlast this
    // board.
    board->setLaserMaterial(LaserMaterial());

    auto* c = new Carving(board.get(), 0, Carving::VectorOutline);
    // Selected before the switch, so the last check shows that entering the edit mode drops a
    // selection it finds.
    c->setSelected(true, false);
    board->setLaserEditMode(true);
    EXPECT_TRUE(board->inLaserEditMode());
    EXPECT_FALSE(c->selected);
}

TEST(BoardLaser, HeadSettingsAreKeptInTheStore)
{
    // A negative lag is clamped to 0, and the clamped value is also what reaches the store.
    Board::setLaserScanLag(-5);
    EXPECT_EQ(Board::laserScanLag(), 0.0);
    EXPECT_EQ(TykSettings().value(QStringLiteral("laser/scanLagMs")).toDouble(), 0.0);
    Board::setLaserScanLag(1.5);
    EXPECT_EQ(Board::laserScanLag(), 1.5);
    Board::setLaserHeadOffsets(0.5, 3);
    EXPECT_EQ(Board::laserHeadXOffset(), 0.5);
    EXPECT_EQ(Board::laserHeadYOffset(), 3.0);
    // Read through a fresh settings object, which shows that the setter wrote the store and not
    // just the value held in memory.
    EXPECT_EQ(TykSettings().value(QStringLiteral("laser/headOffsetX")).toDouble(), 0.5);
    EXPECT_EQ(TykSettings().value(QStringLiteral("laser/headOffsetY")).toDouble(), 3.0);
    // The offsets and the lag are shared by the whole process and kept in the store. Other tests
    // compare with 0.14 and 2.85, so those values go back in.
    Board::setLaserHeadOffsets(0.14, 2.85);
    Board::setLaserScanLag(0);
}

TEST(BoardLaser, CarvingsRunOnTheToolsOfTheirSettings)
{
    // 0.75 in thick at 128 units per inch.
    auto board = plank();
    board->setLaser(true);
    const LaserSettings fast = raster(2);
    Carving* a = outline(board.get(), &fast);
    Carving* b = outline(board.get(), &fast);
    LaserSettings twice = raster(1.3f, 2);
    Carving* two = outline(board.get(), &twice);
    LaserSettings full = raster(1.3f);
    // Full power wins over the carving's own figure: the power of 20 set next must come out as 100
    // on the tool.
    full.fullPowerRaster = true;
    full.raster.power = 20;
    Carving* solid = outline(board.get(), &full);
    LaserSettings cut;
    // Nothing but the operation is set, so the values match the material's and the carving gets
    // the base cutting tool instead of one of its own.
    cut.op = LaserSettings::Cut;
    Carving* through = outline(board.get(), &cut);
    Carving* plain = outline(board.get());
    plain->defaultCut->bit = &routerBit();
    board->applyLaserSettings();

    Bit* shared = a->defaultCut->bit;
    ASSERT_NE(shared, nullptr);
    // The name spells out power, speed, resolution and passes. Carvings with equal settings reach
    // the same name and so share one tool; 200 dpi is a line step of 1/200 = 0.005 in.
    EXPECT_EQ(shared->description.name, QStringLiteral("Rastering 60% 2ips 200dpi 1x"));
    EXPECT_EQ(b->defaultCut->bit, shared);
    EXPECT_FLOAT_EQ(shared->description.plungeVel, 2.0f);
    EXPECT_EQ(double(a->defaultCut->depth), 96.0);
    // The thickness is split over the passes: 96 units in two passes is 48 each, while the single
    // pass of a takes all 96.
    EXPECT_EQ(double(two->defaultCut->depth), 48.0);
    EXPECT_EQ(solid->defaultCut->bit->description.power, 100);
    EXPECT_EQ(through->defaultCut->bit, Board::cuttingBit());
    // The cutting tool's pass depth of 0.25 in times 128 units per inch gives 32, a third of the
    // 96 units of thickness.
    EXPECT_EQ(double(through->defaultCut->routMaxPassDepth), 32.0);
    EXPECT_EQ(double(through->defaultCut->cutMaxPassDepth), 32.0);
    // A carving on a router bit without settings keeps its cut.
    EXPECT_EQ(plain->defaultCut->bit, &routerBit());

    // A changed setting moves the carving onto another tool; the old tool
    // keeps its values for the carving that still shares it.
    EXPECT_TRUE(a->setLaserSettings(raster(3), false));
    board->applyLaserSettings();
    EXPECT_NE(a->defaultCut->bit, shared);
    EXPECT_EQ(b->defaultCut->bit, shared);
    EXPECT_FLOAT_EQ(shared->description.plungeVel, 2.0f);
}

TEST(BoardLaser, TheEditRecordSetsLaserSettingsAndRegions)
{
    auto board = plank();
    board->setLaser(true);
    Carving* c = outline(board.get());
    // The edit record names no carving, so the target is selected before the record is handed to
    // the board.
    c->setSelected(true, false);
    CarvingInfo info;
    // The flag marks the value as given; the rest of the record stays at its defaults.
    info.laser.set = true;
    info.laser.value = raster(2);
    ASSERT_TRUE(BoardCarving::setCarvingInfo(board.get(), &info));
    EXPECT_EQ(c->laserSettings.op, int(LaserSettings::Raster));
    ASSERT_NE(c->defaultCut->bit, nullptr);
    // The tool is in place without a call to applyLaserSettings here, so the edit itself assigns
    // it.
    EXPECT_EQ(c->defaultCut->bit->description.name, QStringLiteral("Rastering 60% 2ips 200dpi 1x"));
}

TEST(BoardLaser, HeadShiftsOnlyForAJobWithRouterWork)
{
    // Nothing has changed the head settings of this process yet: the
    // defaults of an empty store.
    EXPECT_DOUBLE_EQ(Board::laserHeadXOffset(), 0.14);
    EXPECT_DOUBLE_EQ(Board::laserHeadYOffset(), 2.85);

    auto board = plank();
    board->setLaser(true);
    outline(board.get()); // on the pattern bit, "Rastering"
    const LaserSettings cut = [] {
        LaserSettings s;
        s.op = LaserSettings::Cut;
        return s;
    }();
    outline(board.get(), &cut);
    board->applyLaserSettings();
    // Both carvings run on laser tools, so the job has no router positions to line up with and the
    // shift stays 0, although the offsets are set.
    EXPECT_FALSE(board->hasNonLaserWork());
    EXPECT_EQ(board->laserXShift(), 0.0);
    EXPECT_EQ(board->laserYShift(), 0.0);

    Carving* routed = outline(board.get());
    routed->defaultCut->bit = &routerBit();
    // One carving on a router bit is enough to shift the laser moves of the whole job by the full
    // head offsets.
    EXPECT_TRUE(board->hasNonLaserWork());
    EXPECT_DOUBLE_EQ(board->laserXShift(), 0.14);
    EXPECT_DOUBLE_EQ(board->laserYShift(), 2.85);
    {
        // The compile says so first (with or without a program builder).
        LogCapture log;
        QString error;
        // The result of the compile is not checked, just the log line, which prints the offsets
        // with three decimals.
        board->compile(0, QStringLiteral("mixed"), QualityEnum(1), {}, error);
        EXPECT_TRUE(log.contains(QStringLiteral("laser mount: mixed job, offsetting laser moves by x 0.140\" y 2.850\"")))
            << log.lines().join('\n').toStdString();
    }
    // Hidden carvings don't count as work, so the shift falls back to 0 while this one is out of
    // sight.
    routed->hide(true, false);
    EXPECT_EQ(board->laserXShift(), 0.0);
    routed->hide(false, false);

    // A router cut-out of a laser carving is router work.
    routed->hide(true, false);
    Carving* cutOut = outline(board.get());
    cutOut->cutOut = true;
    cutOut->defaultCut->cutBit = &routerBit();
    EXPECT_TRUE(board->hasNonLaserWork());
    cutOut->defaultCut->cutBit = Board::cuttingBit();
    EXPECT_FALSE(board->hasNonLaserWork());
}

TEST(BoardLaser, SkippedRasterLeavesPlainReliefsOutOfRouterWork)
{
    struct Row {
        const char* label;
        Carving::Type type;
        bool region;
        bool cutOut;
        bool skipRaster;
        bool router;
    };
    // Skipping the raster drops work that is pure area carving: a plain relief or a region. A
    // relief that is also cut out, and an outline, still need the router, so they count as before.
    const Row rows[] = {
        {"relief, raster carved", Carving::PatternCarving, false, false, false, true},
        {"relief, raster skipped", Carving::PatternCarving, false, false, true, false},
        {"relief cut out, raster skipped", Carving::PatternCarving, false, true, true, true},
        {"region, raster skipped", Carving::VectorOutline, true, false, true, false},
        {"outline, raster skipped", Carving::VectorOutline, false, false, true, true},
    };
    for (const Row& row : rows) {
        // A new board for each row, since a carving left from an earlier row would count as router
        // work too.
        auto board = plank();
        board->skipRaster = row.skipRaster;
        auto* c = new Carving(board.get(), 0, row.type);
        c->region = row.region;
        c->cutOut = row.cutOut;
        c->defaultCut->bit = &routerBit();
        EXPECT_EQ(board->hasNonLaserWork(), row.router) << row.label;
    }
}

TEST(BoardLaser, GroupSummaryOfTheSettingsInUse)
{
    auto board = plank();
    board->setLaser(true);
    auto* group = new CarvingGroup(board.get(), 0, nullptr);
    Carving* a = outline(board.get());
    Carving* b = outline(board.get());
    Carving* routed = outline(board.get());
    routed->defaultCut->bit = &routerBit();
    for (Carving* c : {a, b, routed})
        ASSERT_TRUE(c->moveTo(group, nullptr));
    board->applyLaserSettings();

    const LaserMaterial material;
    LaserSettings first;
    bool found = false, differ = false;
    // Carvings without settings of their own count with the material's raster values, so a and b
    // agree. The routed carving is left out; otherwise it could not come to found without differ.
    Board::collectGroupLaserSettings(group, material, &first, &found, &differ);
    EXPECT_TRUE(found);
    EXPECT_FALSE(differ);
    EXPECT_EQ(first.op, int(LaserSettings::Raster));
    EXPECT_TRUE(first.sameAs(LaserSettings::fromMaterial(material, LaserSettings::Raster)));

    ASSERT_TRUE(b->setLaserSettings(raster(2), false));
    // The flags are cleared by the caller before the group is collected again, so that a true left
    // from the first call cannot pass for a new result.
    found = differ = false;
    Board::collectGroupLaserSettings(group, material, &first, &found, &differ);
    EXPECT_TRUE(found);
    EXPECT_TRUE(differ);
}

// The compile pass reads the shifts on the render thread while the laser
// page may set the head offsets on the GUI thread.
TEST(BoardLaser, ShiftsReadOnAnotherThreadWhileTheOffsetsChange)
{
    auto board = plank();
    board->setLaser(true);
    Carving* routed = outline(board.get());
    // Without router work the shift would be 0, which the reader would count as an odd value.
    routed->defaultCut->bit = &routerBit();
    std::atomic<bool> stop{false};
    std::atomic<int> odd{0};
    std::thread reader([&] {
        while (!stop) {
            const double x = board->laserXShift();
            // The writer stores just 0.14 and 0.5, so a third value would be a torn read or a
            // shift worked out from a half-made change. The thread counts these and the check
            // waits until after the join.
            if (x != 0.14 && x != 0.5)
                ++odd;
            (void)Board::laserScanLag();
        }
    });
    for (int i = 0; i < 200; ++i) {
        Board::setLaserHeadOffsets(i % 2 ? 0.5 : 0.14, 2.85);
        Board::setLaserScanLag(i % 3);
    }
    stop = true;
    reader.join();
    EXPECT_EQ(odd, 0);
    // The loop ends at i = 199 with an offset of 0.5 and a lag of 1, so both are put back for
    // other tests.
    Board::setLaserHeadOffsets(0.14, 2.85);
    Board::setLaserScanLag(0);
}

namespace {

// Region data that keeps the tools it is given.
class ToolRecorder : public CarvingVectorGroupData {
public:
    bool save(Fio*) const override { return false; }
    void bind(CarvingVectorGroup*) override {}
    bool init(CarvingVectorGroup*, const QList<CarvingNode*>&) override { return false; }
    // The two setters keep the pointers apart, so a test can tell which tool went to the boundary
    // and which to the pocket. Null means that no tool was handed over.
    void setBit(Bit* bit) override { boundary = bit; }
    void setPocketBit(Bit* bit) override { pocket = bit; }
    void setLaserWorked(bool on) override { laserWorked = on; }
    // Appends instead of setting a flag, so a second refresh of the same group would show.
    void refresh(CarvingVectorGroup* group) override { refreshedFor.append(group); }
    QList<CarvingVectorGroup*> refreshedFor;
    Bit* boundary = nullptr;
    Bit* pocket = nullptr;
    bool laserWorked = false;
};

} // namespace

TEST(BoardLaser, AVectorGroupWithItsOwnSettingsGetsARasterAndAnEtchTool)
{
    auto board = plank();
    board->setLaser(true);
    auto* group = new CarvingVectorGroup(board.get(), 0, nullptr);
    // The group comes with data of its own. It is deleted and replaced at once, with no call on
    // the group in between, because the pointer dangles until the recorder is in. The group then
    // holds the recorder, and data is just a view of it.
    delete group->vectorGroupData;
    auto* data = new ToolRecorder;
    group->vectorGroupData = data;

    // Without settings of its own the group is left alone.
    board->applyLaserSettings();
    EXPECT_EQ(data->pocket, nullptr);
    EXPECT_FALSE(data->laserWorked);

    LaserSettings etch;
    etch.op = LaserSettings::Etch;
    etch.etch = {30, 2.0f};
    ASSERT_TRUE(group->setLaserSettings(etch, false));
    board->applyLaserSettings();
    ASSERT_NE(data->pocket, nullptr);
    ASSERT_NE(data->boundary, nullptr);
    // The pocket gets the base raster tool with its plain name, as no raster values were changed.
    // The boundary gets a tool made from the group's etch values, 30% at 2 ips, in place of the
    // material's 50 at 1.
    EXPECT_EQ(data->pocket->description.name, QStringLiteral("Rastering"));
    EXPECT_EQ(data->boundary->description.name, QStringLiteral("Etching 30% 2ips"));
    EXPECT_EQ(data->boundary->description.power, 30);
    EXPECT_TRUE(data->laserWorked);
}

TEST(BoardDirty, RebuildsNestedVectorGroupsRegionsAndMarksEveryCarving)
{
    auto board = plank();
    auto* outer = new CarvingGroup(board.get(), 0, nullptr);
    // Placed inside another group, so the refresh is reached only if the walk goes down into
    // nested groups.
    auto* group = new CarvingVectorGroup(board.get(), 0, outer);
    delete group->vectorGroupData;
    auto* data = new ToolRecorder;
    group->vectorGroupData = data;
    auto* member = new Carving(board.get(), 0, Carving::VectorOutline);
    member->closed = true;
    ASSERT_TRUE(member->moveTo(group, nullptr));
    auto* onBack = new Carving(board.get(), 5, Carving::VectorOutline);
    // Cleared after the setup, so that a flag found set later comes from setDirty. The second
    // carving is on face 5 to show that the marking is not limited to one face.
    member->dirty = onBack->dirty = false;

    board->setDirty();
    // The list covers the time since the recorder went in, so one entry means that setDirty
    // refreshed the group once and that moving the member in did not refresh it.
    EXPECT_EQ(data->refreshedFor, QList<CarvingVectorGroup*>{group});
    EXPECT_TRUE(member->dirty);
    EXPECT_TRUE(onBack->dirty);
}

} // namespace boardlasertest
