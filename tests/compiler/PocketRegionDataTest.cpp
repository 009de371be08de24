// Pocket region data: settings, the record and its older versions, bits that
// are gone, the roughing allowance, the walls and the passes a carving gets.
#include "PocketFixture.h"
#include "TestBoard.h"

#include "carving/Carving.h"
#include "compiler/PocketRegionData.h"
#include "constraints/Vertex.h"
#include "core/Fio.h"
#include "core/TargetNames.h"

#include "LogCapture.h"

#include <QBuffer>

#include <functional>
#include <memory>

namespace pocketregiondatatest {

using namespace PocketTest;

namespace {

// Gives the machine target name that makes regionPath divide the depth itself:
// OlderLineSplitsTheDepthIntoPasses gets two paths from one call on this board.
class OlderLineBoard : public TestBoard {
public:
    QString machineTargetName() const override { return QString::fromLatin1(klmTargetName); }
};

// Shared state of the record, setter and path tests. Pocket data lives in the test bodies and
// points at carvings held here, so it is gone before TearDown deletes them.
class PocketData : public StockBits {
protected:
    TestBoard board;
    OlderLineBoard older;
    // Owns the carvings that outline() hands out as raw pointers. It is declared after both boards
    // because a carving refers to its board and has to be destroyed first.
    std::vector<std::unique_ptr<Carving>> owned;

    // A closed outline of straight lines, in board units.
    Carving* outline(TestBoard& on, const Polyline& corners)
    {
        auto* c = new Carving(&on, 0, Carving::VectorOutline);
        owned.emplace_back(c);
        // Corners are given without repeating the first one; the closed flag below supplies the
        // last side. It is set before updateVertices so that the update works on a closed outline.
        for (const Point2d& p : corners) {
            auto* v = new Vertex(c, Vertex::OutlinePoint, p.x, p.y);
            c->vertices().append(v);
            v->inList = true;
        }
        c->closed = true;
        c->updateVertices(false);
        return c;
    }
    Carving* square() { return outline(board, rect(20, 20, 200, 200)); }

    // The variable is unset here and not in the test that sets it, so a test that stops early
    // cannot pass its allowance on to the next one.
    void TearDown() override
    {
        owned.clear();
        qunsetenv("HB_POCKET_CLEAN_RADIAL");
        StockBits::TearDown();
    }

    // Reads one record, then the int that follows it (-1 when none).
    std::unique_ptr<PocketRegionData> read(const QByteArray& bytes, Carving* carving, int* after = nullptr,
                                           QString* error = nullptr)
    {
        // QBuffer wants a pointer to a non-const array, hence the copy of the caller's bytes.
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        Fio fio(buffer, Fio::Read);
        std::unique_ptr<PocketRegionData> data(PocketRegionData::load(&fio, carving));
        // A test that writes a known int straight after the record gets it back here only if load
        // consumed exactly the bytes that save wrote. One byte too many or too few shifts the
        // value.
        if (after) {
            *after = -1;
            fio.readInt(after);
        }
        if (error)
            *error = fio.errorText;
        return data;
    }
    // A record of the version written field by field.
    static QByteArray record(int version, Bit* bit, double depth, double pass, double inset = 0,
                             double stepOver = 80, int strategy = 0, int trailing = 0, int cleaning = 0)
    {
        // Fields are added in file order as the version grows: version 1 ends after the pass
        // depth, version 2 adds inset, stepover and strategy, version 3 the two flags. Arguments
        // the version has no place for are ignored, and the && chains stop at the first failed
        // write.
        return recordBytes([&](Fio* fio) {
            bool known = false;
            int tagged = 0;
            bool ok = fio->writeMagic(0x7064, quint16(version)) && fio->writeTag(0x7064, &tagged, &known) &&
                      bit->save(fio) &&
                      fio->writeFloat(depth) && fio->writeFloat(pass);
            if (version >= 2)
                ok = ok && fio->writeFloat(inset) && fio->writeFloat(stepOver) && fio->writeInt(strategy);
            if (version >= 3)
                ok = ok && fio->writeInt(trailing) && fio->writeInt(cleaning);
            return ok;
        });
    }
};

// Takes the first point off the surface in path order, so for a list of several passes it gives
// the depth of the first one. A list that never leaves the surface gives 0.
double cuttingDepth(const PathList& list)
{
    for (const Pt& p : allPoints(list))
        if (p.z != 0)
            return p.z;
    return 0;
}

} // namespace

TEST_F(PocketData, NewDataSavesAndLoadsItsDefaults)
{
    Carving* c = square();
    PocketRegionData data(c);
    ASSERT_EQ(data.bit, endMill());
    // 0x5A5A is the marker that read() looks for after the record.
    const QByteArray bytes = recordBytes([&](Fio* fio) { return data.save(fio) && fio->writeInt(0x5A5A); });
    // Magic 0x7064, version 3, the first tag (0), then the bit record's magic 0x15B2 version 7.
    EXPECT_EQ(bytes.left(10).toHex(), QByteArray("706400030000000015b2"));
    int after = 0;
    const auto loaded = read(bytes, c, &after);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(after, 0x5A5A);
    EXPECT_EQ(loaded->bit, endMill());
    EXPECT_DOUBLE_EQ(loaded->depth, 0.25);
    EXPECT_DOUBLE_EQ(loaded->maxPassDepth, 0.125);
    EXPECT_DOUBLE_EQ(loaded->stepOver, 80);
    EXPECT_EQ(loaded->strategy, 0);
    EXPECT_FALSE(loaded->trailingCut);
    EXPECT_TRUE(loaded->cleaningPass);
    EXPECT_EQ(loaded->carving, c);
}

TEST_F(PocketData, RecordVersions)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        double pass;
        double stepOver;
        int strategy;
        bool trailing;
        bool cleaning;
    };
    Bit* b = endMill();
    // Fields missing from an old record get 80, strategy 0 and both flags off, although new data
    // has its cleaning pass on. A stored pass of 0.1 is below the bit's 0.125 and stays; 0 and 0.5
    // both become 0.125.
    const Case cases[] = {
        {"version 1", record(1, b, 0.3, 0.1), 0.1, 80, 0, false, false},
        {"version 2 keeps its strategy", record(2, b, 0.3, 0.1, 0, 50, 2), 0.1, 50, 2, false, false},
        {"version 3 flags", record(3, b, 0.3, 0.1, 0, 50, 2, 1, 1), 0.1, 50, 2, true, true},
        {"version 3 flags off", record(3, b, 0.3, 0.1, 0, 50, 0, 0, 0), 0.1, 50, 0, false, false},
        {"pass depth 0 is the bit's", record(3, b, 0.3, 0, 0, 80, 0, 0, 1), 0.125, 80, 0, false, true},
        {"pass depth above the bit's", record(3, b, 0.3, 0.5, 0, 80, 0, 0, 1), 0.125, 80, 0, false, true},
    };
    Carving* c = square();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto data = read(k.bytes, c);
        ASSERT_TRUE(data);
        // The exact comparison holds only if the record keeps double precision: 0.3 stored as a
        // 32-bit float would come back as about 0.30000001.
        EXPECT_DOUBLE_EQ(data->depth, 0.3);
        EXPECT_DOUBLE_EQ(data->maxPassDepth, k.pass);
        EXPECT_DOUBLE_EQ(data->stepOver, k.stepOver);
        EXPECT_EQ(data->strategy, k.strategy);
        EXPECT_EQ(data->trailingCut, k.trailing);
        EXPECT_EQ(data->cleaningPass, k.cleaning);
    }
}

TEST_F(PocketData, BadRecordsAreRefused)
{
    Carving* c = square();
    const QByteArray good = record(3, endMill(), 0.3, 0.1);
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The header is big-endian: bytes 0 and 1 are the magic, 2 and 3 the version. Setting byte 3
    // to 4 therefore makes version 4, and setting byte 1 to 0x65 makes the magic 0x7065.
    QByteArray newer = good;
    newer[3] = 4;
    QByteArray otherMagic = good;
    otherMagic[1] = 0x65;
    const Case cases[] = {
        {"newer version", newer},
        {"other magic", otherMagic},
        {"cut short in the fields", good.left(good.size() - 3)},
        {"cut short in the bit", good.left(20)},
        {"empty", QByteArray()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        QString error;
        EXPECT_FALSE(read(k.bytes, c, nullptr, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(PocketData, FailedRecordLeavesNoTagBehind)
{
    // A record cut short after its tag was taken, then a reference to that
    // tag: the reference must not reach the deleted object.
    Carving* c = square();
    const QByteArray shortRecord = record(3, endMill(), 0.3, 0.1).left(40);
    // Where a full record has a new tag, this one has 0, the tag already taken by the short
    // record. Both must go through the same Fio, since the reader keeps the list of tags.
    const QByteArray reference = recordBytes([](Fio* fio) { return fio->writeMagic(0x7064, 3) && fio->writeInt(0); });
    QByteArray bytes = shortRecord + reference;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Fio fio(buffer, Fio::Read);
    EXPECT_EQ(PocketRegionData::load(&fio, c), nullptr);
    // The failed load may have read on into the reference's bytes, so the position is set to where
    // the reference starts.
    buffer.seek(shortRecord.size());
    EXPECT_EQ(PocketRegionData::load(&fio, c), nullptr);
}

TEST_F(PocketData, DeletedBitStillSavesAWholeRecord)
{
    Carving* c = square();
    PocketRegionData data(c);
    auto* gone = new Bit(*endMill());
    gone->description.maxPass = 0.05f;
    data.setBit(gone);
    data.setDepth(0.4);
    // From here data.bit dangles. save() has to notice that before it writes the bit's part of the
    // record, and puts the default end mill in its place; the depth of 0.4 is kept.
    delete gone;
    LogCapture log;
    const QByteArray bytes = recordBytes([&](Fio* fio) { return data.save(fio) && fio->writeInt(0x5A5A); });
    EXPECT_TRUE(log.contains(QStringLiteral("-- dropping it")));
    EXPECT_EQ(data.bit, endMill());
    int after = 0;
    const auto loaded = read(bytes, c, &after);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(after, 0x5A5A);
    EXPECT_EQ(loaded->bit, endMill());
    EXPECT_DOUBLE_EQ(loaded->depth, 0.4);
}

TEST_F(PocketData, NoBitAnywhereFailsBeforeTheFirstByte)
{
    Carving* c = square();
    PocketRegionData data(c);
    data.bit = nullptr;
    // A library without the default bit.
    QFile stockFile(work.filePath(QStringLiteral("hbbits.xml")));
    ASSERT_TRUE(stockFile.open(QIODevice::ReadOnly));
    QByteArray xml = stockFile.readAll();
    stockFile.close();
    // The name holds a double quote, which the XML file spells as &quot;. Renaming the entry takes
    // away the fallback that a pocket without a bit would otherwise get.
    xml.replace("1/8&quot; Cutting", "Eighth Cutting");
    ASSERT_TRUE(stockFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stockFile.write(xml);
    stockFile.close();
    // Rereads the library from the current folder, which SetUp made the scratch one, so the stock
    // file itself is not touched.
    BitManager::getInstance()->revert();
    ASSERT_EQ(endMill(), nullptr);

    // recordBytes expects its writer to succeed, so the failing save gets a buffer of its own. It
    // must stay empty: a header without a bit would leave a broken record in the output.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Fio fio(buffer, Fio::Write);
    EXPECT_FALSE(data.save(&fio));
    fio.close();
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(fio.errorText.contains(QStringLiteral("no bit")));
}

TEST_F(PocketData, SettersMarkForRebuildOnlyOnChange)
{
    PocketRegionData data(square());
    // The calls below repeat the default values, pass a null bit or pass the current bit. None of
    // them counts as a change, so the flag must stay down.
    data.rebuild = false;
    data.setDepth(0.25);
    data.setStepOver(80);
    data.setStrategy(0);
    data.setBit(nullptr);
    data.setBit(data.bit);
    EXPECT_FALSE(data.rebuild);
    // NaN is unequal to any number, so setting it counts as a change.
    data.setInset(std::nan(""));
    EXPECT_TRUE(data.rebuild);

    // A new bit lowers a pass depth it cannot take, and fills in 0.
    Bit deep(*endMill());
    deep.description.maxPass = 0.05f;
    data.setMaxPassDepth(0.1);
    data.setBit(&deep);
    // The limit is a float, so the expected value is 0.05f widened to double, which differs from
    // 0.05.
    EXPECT_DOUBLE_EQ(data.maxPassDepth, 0.05f);
    Bit other(*endMill());
    other.description.maxPass = 0.2f;
    // A bit that allows more, 0.2, does not raise the pass depth again; it stays at 0.05.
    data.setBit(&other);
    EXPECT_DOUBLE_EQ(data.maxPassDepth, 0.05f);
    data.setMaxPassDepth(0);
    data.setBit(endMill());
    EXPECT_DOUBLE_EQ(data.maxPassDepth, 0.125);
}

TEST_F(PocketData, StepOverOutsideTenToHundredIsReset)
{
    Carving* c = square();
    // The setter stores what it is given, and regionPath corrects it. A value out of range goes
    // back to the default of 80, not to the nearer limit: 5 and 150 both become 80, while 10 and
    // 100 are still in range.
    for (const auto& [given, kept] : {std::pair{5.0, 80.0}, {150.0, 80.0}, {10.0, 10.0}, {100.0, 100.0}}) {
        SCOPED_TRACE(given);
        PocketRegionData data(c);
        data.setStepOver(given);
        EXPECT_DOUBLE_EQ(data.stepOver, given);
        data.regionPath(1, false, false);
        EXPECT_DOUBLE_EQ(data.stepOver, kept);
    }
}

TEST_F(PocketData, RoughingAllowance)
{
    Carving* c = square();
    Bit wide(*endMill());
    wide.description.cleanDepth = 0.2f;
    struct Case {
        const char* name;
        const char* env;
        Bit* bit;
        double allowance;
    };
    // The variable is in inches and goes before the bit's clean depth. Too large a value is cut
    // down, 0.5 to 0.25 here, and a negative one becomes 0. Without the variable, a clean depth of
    // 0.2 is capped at the end mill's width of 0.125.
    const Case cases[] = {
        {"above the limit", "0.5", stock("1/4\" Cutting"), 0.25},
        {"negative", "-1", endMill(), 0},
        {"unset: the clean depth", nullptr, endMill(), 0.05},
        {"unset: capped at the cutter", nullptr, &wide, 0.125},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.env)
            qputenv("HB_POCKET_CLEAN_RADIAL", k.env);
        else
            qunsetenv("HB_POCKET_CLEAN_RADIAL");
        PocketRegionData data(c);
        data.setBit(k.bit);
        data.regionPath(1, false, true);
        // The clean depth is a float, so 0.05 is matched with a tolerance.
        EXPECT_NEAR(data.wallAllowance, k.allowance, 1e-6);
    }
}

TEST_F(PocketData, RoughingAndFinishingPasses)
{
    Carving* c = square();
    PocketRegionData data(c);
    // The second argument asks for the finishing pass and the third for roughing. At 128 units per
    // inch the floor is at 32 units and the clean depth is 6.4, so roughing stops at 25.6, rounded
    // to 26.
    const PathList rough = data.regionPath(1, false, true);
    const PathList finish = data.regionPath(1, true, false);
    ASSERT_EQ(rough.count(), 1);
    ASSERT_EQ(finish.count(), 1);
    // Roughing stops the clean depth (0.05 in) short of the 0.25 in floor.
    EXPECT_EQ(cuttingDepth(rough), 26);
    EXPECT_EQ(cuttingDepth(finish), 32);
    // The roughing pass keeps the allowance (6.4 units) off the wall too.
    const Polylines walls{rect(20, 20, 200, 200)};
    double roughNearest = 1e9, finishNearest = 1e9;
    for (const Pt& p : allPoints(rough))
        if (p.z != 0)
            roughNearest = std::min(roughNearest, wallDistance(walls, p.x, p.y));
    for (const Pt& p : allPoints(finish))
        if (p.z != 0)
            finishNearest = std::min(finishNearest, wallDistance(walls, p.x, p.y));
    // The cutter's radius is 8 units, less half a unit for rasterising the outline.
    EXPECT_GE(finishNearest, 7.5);
    // The full allowance would be 6.4 units; 5 leaves room for rounding to whole cells on both
    // paths.
    EXPECT_GE(roughNearest, finishNearest + 5);
    // A square without islands has one wall per pass, and the finishing call leaves the roughing
    // wall in place.
    ASSERT_EQ(data.finishWall.size(), 1);
    ASSERT_EQ(data.roughWall.size(), 1);
}

TEST_F(PocketData, OlderLineSplitsTheDepthIntoPasses)
{
    Carving* c = outline(older, rect(20, 20, 200, 200));
    PocketRegionData data(c);
    // 0.25 in in passes of at most 0.125 in: 16 and 32 units.
    const PathList list = data.regionPath(1, false, false);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(cuttingDepth(PathList(list)), 16);
}

TEST_F(PocketData, InsetWallsFollowTheInsetOutline)
{
    Carving* c = square();
    PocketRegionData data(c);
    data.setInset(0.1); // 12.8 units
    data.regionPath(1, false, false);
    ASSERT_FALSE(data.outline.isEmpty());
    ASSERT_EQ(data.finishWall.size(), 1);
    // Width along x is enough to follow the inset, as the outline is a square.
    const auto extent = [](const Polyline& line) {
        double x0 = 1e9, x1 = -1e9;
        for (const Point2d& p : line) {
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
        }
        return x1 - x0;
    };
    const double outlineWidth = extent(data.outline);
    // The inset moves both sides by 12.8 units, 25.6 in all. The absolute value accepts an outline
    // that grows or shrinks.
    EXPECT_NEAR(std::abs(outlineWidth - 200), 25.6, 2);
    // The finishing wall lies inside the inset outline and moves with it.
    const double wallWidth = extent(data.finishWall.first());
    EXPECT_LT(wallWidth, outlineWidth);
    PocketRegionData plain(c);
    plain.regionPath(1, false, false);
    ASSERT_EQ(plain.finishWall.size(), 1);
    // This comparison keeps the sign: the wall must change width in the same direction as the
    // outline and by about as much.
    EXPECT_NEAR(wallWidth - extent(plain.finishWall.first()), outlineWidth - 200, 8);
}

TEST_F(PocketData, WithoutABitThereAreNoPaths)
{
    PocketRegionData data(square());
    // The field is cleared directly because setBit treats null as no change.
    data.bit = nullptr;
    LogCapture log;
    EXPECT_TRUE(data.regionPath(1, false, false).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("no bit")));
}

TEST_F(PocketData, CopiesShareThePointPath)
{
    PocketRegionData data(square());
    data.regionPath(1, false, false);
    PocketRegionData copy(data);
    EXPECT_EQ(copy.pointPath(), data.pointPath());
    // Self-assignment must not drop the shared point path or the bit.
    copy = copy;
    EXPECT_EQ(copy.pointPath(), data.pointPath());
    EXPECT_EQ(copy.bit, data.bit);
}

TEST_F(PocketData, CarvingRecordReadsThroughTheInstalledLoader)
{
    // Registers the loader that CarvingPocketData::load calls, so the base class can read a pocket
    // record. That is also what makes the static_cast below valid.
    PocketRegionData::installLoader();
    Carving* c = square();
    PocketRegionData data(c);
    data.setStrategy(2);
    const QByteArray bytes = recordBytes([&](Fio* fio) { return data.save(fio); });
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    Fio fio(buffer, Fio::Read);
    std::unique_ptr<CarvingPocketData> loaded(CarvingPocketData::load(&fio, c));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(static_cast<PocketRegionData*>(loaded.get())->strategy, 2);
    // The loader is static and would otherwise stay installed for tests that run later in the same
    // process.
    CarvingPocketData::setLoader(nullptr);
}

} // namespace pocketregiondatatest
