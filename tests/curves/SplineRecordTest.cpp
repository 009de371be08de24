// The records of spline data and spline lists: byte layouts worked out by
// hand, round trips of every item kind, shared lists and objects, the old
// version without warp flag and base list, and refused input.
#include "bits/Bit.h"
#include "bits/BitManager.h"
#include "core/Fio.h"
#include "curves/PointPath.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VLinearSpline.h"
#include "curves/VMarkerSpline.h"
#include "curves/VQuadraticSpline.h"
#include "curves/VSpacerSpline.h"
#include "support/LogCapture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace splinerecordtest {

using TykMath::Point3d;

namespace {

// Bytes of the record encoding, built by hand.
struct Bytes {
    QByteArray data;
    // Two 16-bit numbers, high byte first: 0x534C with version 2 becomes 53 4C 00 02. Like the
    // other builders it returns the object itself, so that calls can be chained.
    Bytes& head(unsigned magic, unsigned version)
    {
        return u8(magic >> 8).u8(magic & 0xFF).u8(version >> 8).u8(version & 0xFF);
    }
    Bytes& u8(unsigned v)
    {
        data.append(char(v));
        return *this;
    }
    // Four bytes, high byte first. Going through unsigned gives negative numbers their two's
    // complement bytes: -1 becomes FF FF FF FF.
    Bytes& i32(int v)
    {
        const unsigned u = unsigned(v);
        return u8(u >> 24).u8((u >> 16) & 0xFF).u8((u >> 8) & 0xFF).u8(u & 0xFF);
    }
    // A real: its "%.10g" text behind a 16-bit length.
    Bytes& real(const char* text)
    {
        // The length counts characters and no closing zero is written: "0.25" becomes 00 04 and
        // its four characters.
        const int n = int(qstrlen(text));
        u8(n >> 8).u8(n & 0xFF);
        data.append(text);
        return *this;
    }
    Bytes& reals(std::initializer_list<const char*> texts)
    {
        for (const char* t : texts)
            real(t);
        return *this;
    }
    // Sixteen reals: the nine of the unit matrix, the rotation 1 0 0 0 and a translation of zero.
    Bytes& identity()
    {
        return reals({"1", "0", "0", "0", "1", "0", "0", "0", "1", "1", "0", "0", "0", "0", "0", "0"});
    }
};

// Runs the body against a writer in memory and returns what it wrote. Records written within one
// body share one Fio and so its tags; two calls of this function start numbering anew. A failing
// body fails the test with the writer's own error text.
QByteArray write(const std::function<bool(Fio*)>& body)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(body(&fio)) << qPrintable(fio.errorText);
    fio.close();
    return bytes;
}

QByteArray save(const SplineData& data)
{
    return write([&](Fio* fio) { return data.save(fio); });
}

// Reads spline data records one after the other until one fails.
struct Reader {
    // Members are built in the order they are declared, not in the order of this list: the bytes
    // first, then the buffer on them, then the Fio on the buffer. Moving the declarations around
    // would have one use another before it exists.
    explicit Reader(const QByteArray& bytes) : copy(bytes), buffer(&copy), fio(buffer, Fio::Read) {}
    // Every record goes through the same Fio, so a later record can refer by tag to an object read
    // earlier.
    SplineData* next() { return SplineData::load(&fio, nullptr); }
    QByteArray copy;
    QBuffer buffer;
    Fio fio;
};

// The object outlives the reader it came from, and the caller owns it. After a failed read this is
// null, so callers check it before use.
SplineData* roundTrip(const SplineData& data)
{
    Reader r(save(data));
    SplineData* back = r.next();
    EXPECT_NE(back, nullptr) << qPrintable(r.fio.errorText);
    return back;
}

} // namespace

TEST(SplineRecord, ListLayoutByHand)
{
    SplineList list;
    list.append(new VLinearSpline({0, 0, 0}, {1, 0, 0}));
    list.append(new VQuadraticSpline({1, 0, 0}, {1.5, 2, 0}, {2, 0, 0}));
    // An item is its kind, then both ends, then its control points: the quadratic's control 1.5 2
    // 0 comes after its end 2 0 0, although the constructor takes it in the middle. A list on its
    // own gets tag 0.
    const QByteArray expected = Bytes()
                                    .head(0x534C, 2)
                                    .i32(0) // tag
                                    .i32(2) // count
                                    .i32(1)
                                    .reals({"0", "0", "0", "1", "0", "0"})
                                    .i32(2)
                                    .reals({"1", "0", "0", "2", "0", "0", "1.5", "2", "0"})
                                    .data;
    // Compared as spaced hex text, so a failure shows which byte differs.
    EXPECT_EQ(write([&](Fio* fio) { return list.save(fio); }).toHex(' '), expected.toHex(' '));
}

TEST(SplineRecord, DataLayoutByHand)
{
    SplineData data;
    data.splines->append(new VCubicSpline({0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0.25}));
    // Output x = 2x + 3y: the matrix is written row by row.
    data.transform.setMatrix(TykMath::Transform3dMatrix(2, 3, 0, 0, 1, 0, 0, 0, 1));
    data.transform.setTranslation(0.5, -1, 0);
    data.warpToFit = true;
    data.centerline = 1;
    // Tags are numbered across all objects of the stream: the data takes 0 and the list inside it
    // 1. The list carries its own head and version. The cubic's end 3 0 0.25 stands before its two
    // control points.
    const QByteArray expected = Bytes()
                                    .head(0x5344, 3)
                                    .i32(0) // tag
                                    .i32(1) // centre line
                                    .i32(0) // no bit
                                    .i32(1) // warp to fit
                                    .reals({"2", "3", "0", "0", "1", "0", "0", "0", "1"})
                                    .reals({"1", "0", "0", "0"})
                                    .reals({"0.5", "-1", "0"})
                                    .head(0x534C, 2)
                                    .i32(1) // the list's tag
                                    .i32(1)
                                    .i32(3)
                                    .reals({"0", "0", "0", "3", "0", "0.25", "1", "1", "0", "2", "1", "0"})
                                    .i32(0) // no base list
                                    .data;
    EXPECT_EQ(save(data).toHex(' '), expected.toHex(' '));
}

TEST(SplineRecord, EveryKindRoundTrips)
{
    SplineData data;
    data.splines->append(new VLinearSpline({0, 0, 0}, {1.25, -2, 3}));
    data.splines->append(new VQuadraticSpline({1, 2, 3}, {4, 5, 6}, {7, 8, 9}));
    data.splines->append(new VSpacerSpline());
    data.splines->append(new VCubicSpline({1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}));
    data.splines->append(new VMarkerSpline({-1, -2, 0}, {3, 4, 0}));
    data.baseSplines = new SplineList();
    data.baseSplines->append(new VLinearSpline({9, 9, 0}, {8, 8, 0}));
    // A unit quaternion, as four times 0.25 is 1, whose parts are exact both in binary and as
    // decimal text.
    data.transform.rotate(TykMath::Quaternion(0.5, 0.5, 0.5, 0.5));
    data.transform.scale({2, -1, 0.5});
    data.transform.translate({3, 4, 5});
    data.centerline = 1;

    std::unique_ptr<SplineData> back(roundTrip(data));
    ASSERT_NE(back, nullptr);
    // Compared exactly, although reals travel as text of ten digits. That holds as long as the
    // values need no more digits than these.
    EXPECT_EQ(back->transform, data.transform);
    EXPECT_EQ(back->centerline, 1);
    // Nothing set the flag above, so this is the default of a new object, written and read back.
    EXPECT_FALSE(back->warpToFit);
    EXPECT_EQ(back->bit, nullptr);
    EXPECT_EQ(back->splines->refs(), 1);
    EXPECT_EQ(back->splines->size(), 5u * 56u);
    ASSERT_EQ(back->splines->items.size(), 5);
    for (int i = 0; i < 5; ++i) {
        const VSplineBase* a = data.splines->items[i];
        const VSplineBase* b = back->splines->items[i];
        // An assertion that ends the test, because the casts below rely on the kinds being right.
        ASSERT_EQ(b->type(), a->type());
        EXPECT_EQ(b->start, a->start);
        EXPECT_EQ(b->end, a->end);
    }
    // The control points are looked at separately, as the loop compares only the ends that all
    // kinds have.
    EXPECT_EQ(static_cast<VQuadraticSpline*>(back->splines->items[1])->control, Point3d(4, 5, 6));
    EXPECT_EQ(static_cast<VCubicSpline*>(back->splines->items[3])->control1, Point3d(4, 5, 6));
    EXPECT_EQ(static_cast<VCubicSpline*>(back->splines->items[3])->control2, Point3d(7, 8, 9));
    ASSERT_NE(back->baseSplines, nullptr);
    ASSERT_EQ(back->baseSplines->items.size(), 1);
    EXPECT_EQ(back->baseSplines->items[0]->start, Point3d(9, 9, 0));
}

TEST(SplineRecord, ASpacerAlwaysReadsAtTheOrigin)
{
    SplineData data;
    data.splines->append(new VSpacerSpline({1, 2, 3}, {4, 5, 6}));
    std::unique_ptr<SplineData> back(roundTrip(data));
    ASSERT_NE(back, nullptr);
    // The points given to the spacer are lost on the way: it comes back at the origin whatever it
    // held.
    EXPECT_EQ(back->splines->items[0]->start, Point3d());
    EXPECT_EQ(back->splines->items[0]->end, Point3d());
}

TEST(SplineRecord, ASharedListIsWrittenOnceAndReadShared)
{
    SplineData source;
    source.splines->append(new VLinearSpline({0, 0, 0}, {1, 0, 0}));
    SplineData copy(source);
    // Only the copy's transform changes; the item list stays the one it shares with the source.
    copy.transform.translate({5, 0, 0});
    const QByteArray one = save(source);
    // Both records go through one writer, which therefore knows the list by its tag when the
    // second one comes.
    const QByteArray both = write([&](Fio* fio) { return source.save(fio) && copy.save(fio); });
    // The second record: head and tag, three ints, sixteen one-digit reals, a
    // list head with its tag only, and the base flag.
    EXPECT_EQ(both.size() - one.size(), 8 + 12 + 16 * 3 + 8 + 4);

    Reader r(both);
    // The order matters: the second record holds only the list's tag, which means something once
    // the first has been read.
    std::unique_ptr<SplineData> a(r.next());
    std::unique_ptr<SplineData> b(r.next());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->splines, b->splines);
    EXPECT_EQ(a->splines->refs(), 2);
    EXPECT_EQ(b->transform.translation.x, 5);
}

TEST(SplineRecord, AnObjectWrittenTwiceIsReadOnceAndShared)
{
    SplineData data;
    data.splines->append(new VLinearSpline({0, 0, 0}, {1, 0, 0}));
    // The second save of the same object leaves just a reference to its tag.
    const QByteArray bytes = write([&](Fio* fio) { return data.save(fio) && data.save(fio); });
    Reader r(bytes);
    SplineData* first = r.next();
    SplineData* second = r.next();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    // Each read hands its caller a reference of their own, so the two pointers to one object must
    // both be released. Deleting it through either would pull it away from the other.
    EXPECT_EQ(first->refs(), 2);
    SplineData::release(second);
    EXPECT_EQ(first->refs(), 1);
    EXPECT_EQ(first->splines->items.size(), 1); // still whole for its other holder
    SplineData::release(first);
}

TEST(SplineRecord, VersionOneHasNoWarpFlagAndNoBaseList)
{
    // After the tag come just the centre line and the bit flag, then the transform at once, and
    // the record ends with the list. The list is of version 1 too, with items laid out as in
    // version 2.
    const QByteArray v1 = Bytes()
                              .head(0x5344, 1)
                              .i32(0)
                              .i32(0)
                              .i32(0)
                              .identity()
                              .head(0x534C, 1)
                              .i32(1)
                              .i32(1)
                              .i32(1)
                              .reals({"0", "0", "0", "2", "2", "0"})
                              .data;
    Reader r(v1);
    std::unique_ptr<SplineData> data(r.next());
    ASSERT_NE(data, nullptr) << qPrintable(r.fio.errorText);
    // An old record has no such flag, and the reader sets it to true. A new object has false, so
    // the default cannot stand in for this.
    EXPECT_TRUE(data->warpToFit);
    EXPECT_EQ(data->baseSplines, nullptr);
    ASSERT_EQ(data->splines->items.size(), 1);
    EXPECT_EQ(data->splines->items[0]->end, Point3d(2, 2, 0));
    // Nothing may be left over: the reader must have taken exactly the fields of version 1.
    EXPECT_TRUE(r.fio.assertEOF());
}

TEST(SplineRecord, AnEmptyListIsStillRegisteredUnderItsTag)
{
    // A tag not met before announces an object whose content follows; a known one is a reference
    // and ends there. So the first list has tag 0 and a count of 0, the second the tag alone.
    const QByteArray bytes = Bytes().head(0x534C, 2).i32(0).i32(0).head(0x534C, 2).i32(0).data;
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    Fio fio(buffer, Fio::Read);
    SplineList* first = SplineList::load(&fio);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->items.isEmpty());
    SplineList* again = SplineList::load(&fio);
    // If the reader skipped registering a list because it has no items, this tag would lead
    // nowhere and the read would fail.
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->refs(), 2);
    SplineList::release(again);
    SplineList::release(first);
}

// Damaged input: each fails the whole record, and the object's tag leads
// nowhere afterwards.
TEST(SplineRecord, DamagedRecordsAreRefused)
{
    // A sound data record up to and including its transform. The cases add a list behind it, which
    // has tag 1 since the data took 0. They work on copies, because the builders change the object
    // they are called on.
    const Bytes good = Bytes().head(0x5344, 3).i32(0).i32(0).i32(0).i32(0).identity();
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    };
    // Each case breaks one thing. The first has a good item before the bad one, so the list is
    // already partly filled when it fails. The short list promises three items and ends after two
    // reals of the first. The last case sets the bit flag, and no bit follows.
    const Case cases[] = {
        {"item kind 5",
         Bytes(good)
             .head(0x534C, 2)
             .i32(1)
             .i32(2)
             .i32(1)
             .reals({"0", "0", "0", "1", "1", "0"})
             .i32(5)
             .reals({"0", "0", "0", "1", "1", "0"})
             .data,
         "Corrupted"},
        {"negative item kind",
         Bytes(good).head(0x534C, 2).i32(1).i32(1).i32(-1).reals({"0", "0", "0", "1", "1", "0"}).data,
         "Corrupted"},
        {"short list", Bytes(good).head(0x534C, 2).i32(1).i32(3).i32(1).reals({"0", "0"}).data, ""},
        {"quadratic without control",
         Bytes(good).head(0x534C, 2).i32(1).i32(1).i32(2).reals({"0", "0", "0", "1", "1", "0"}).data, ""},
        {"no base flag", Bytes(good).head(0x534C, 2).i32(1).i32(0).data, ""},
        {"wrong magic", Bytes().head(0x5345, 3).i32(0).data, "Corrupted"},
        {"newer version", Bytes().head(0x5344, 4).i32(0).data, ""},
        {"bit record missing", Bytes().head(0x5344, 3).i32(0).i32(1).i32(1).data, ""},
    };
    // Every case gets a reader of its own, so neither an error nor a tag carries over to the next
    // one.
    for (const Case& c : cases) {
        Reader r(c.bytes);
        EXPECT_EQ(r.next(), nullptr) << c.name;
        // A null result is not enough: the reader must also have said why.
        EXPECT_FALSE(r.fio.errorText.isEmpty()) << c.name;
        EXPECT_TRUE(r.fio.errorText.contains(QLatin1String(c.error)))
            << c.name << ": " << qPrintable(r.fio.errorText);
    }
}

// Spline data is sampled along its length into an outline with int sides: a
// point beyond 2^29 under the transform is refused as the outline readers
// refuse such boxes, and a long path inside the bound samples in bounded time.
TEST(SplineRecord, PointsBeyondTheOutlineReachAreRefused)
{
    // Builds a whole data record with one straight item under the given matrix. With base set, it
    // adds a base list, tag 2, whose item ends at 10^9, so that the fault can lie there while the
    // main list is in range.
    auto record = [](std::initializer_list<const char*> matrix, std::initializer_list<const char*> item,
                     bool base = false) {
        Bytes b;
        b.head(0x5344, 3)
            .i32(0)
            .i32(0)
            .i32(0)
            .i32(0)
            .reals(matrix)
            .reals({"1", "0", "0", "0"})
            .reals({"0", "0", "0"});
        b.head(0x534C, 2).i32(1).i32(1).i32(1).reals(item);
        if (!base)
            return b.i32(0).data;
        return b.i32(1).head(0x534C, 2).i32(2).i32(1).i32(1).reals({"0", "0", "0", "1e9", "0", "0"}).data;
    };
    // A named list keeps its array alive as long as the variable itself, so the cases below can
    // all read from it.
    const std::initializer_list<const char*> identity = {"1", "0", "0", "0", "1", "0", "0", "0", "1"};
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The bound itself is refused: 2^29 is 536870912. The scaled case has an item of only 1000
    // units, which the matrix stretches by 10^6 to 10^9, so the check must look at mapped points.
    // Depth counts as well as x and y.
    const Case cases[] = {
        {"end at 10^9", record(identity, {"0", "0", "0", "1e9", "0", "0"})},
        {"start at -2^29", record(identity, {"0", "-536870912", "0", "1", "1", "0"})},
        {"scaled past the bound",
         record({"1e6", "0", "0", "0", "1", "0", "0", "0", "1"}, {"0", "0", "0", "1000", "0", "0"})},
        {"not a number", record(identity, {"0", "0", "0", "nan", "0", "0"})},
        {"infinite depth", record(identity, {"0", "0", "inf", "1", "0", "0"})},
        {"base list past the bound", record(identity, {"0", "0", "0", "1", "0", "0"}, true)},
    };
    for (const Case& c : cases) {
        Reader r(c.bytes);
        EXPECT_EQ(r.next(), nullptr) << c.name;
        EXPECT_EQ(r.fio.errorText, QLatin1String("Corrupted or not a recognized format.")) << c.name;
    }

    // Just inside the bound: read, and sampled in at most 2^20 steps.
    Reader r(record(identity, {"0", "0", "0", "536870911", "0", "0"}));
    SplineData* data = r.next();
    ASSERT_NE(data, nullptr) << qPrintable(r.fio.errorText);
    data->update();
    ASSERT_NE(data->getPointPath(), nullptr);
    ASSERT_EQ(data->getPointPath()->polylines().size(), 1);
    const QList<TykMath::Point2d>& line = data->getPointPath()->polylines().first();
    // 2^20 steps have one point more than steps. At this length a step is about 512 units.
    EXPECT_LE(line.size(), (1 << 20) + 1);
    // The end is met exactly, however coarse the steps in between.
    EXPECT_EQ(line.last().x, 536870911.0);
    SplineData::release(data);
}

// A record that refers back to a spline data object whose reading failed
// gets no object from the failed read.
TEST(SplineRecord, AFailedObjectIsNotHandedOutLater)
{
    // The item kind 9 fails the first record only after the data's tag 0 and the list's tag 1 have
    // been read, so the object was already begun when it had to be given up.
    const QByteArray bytes = Bytes()
                                 .head(0x5344, 3)
                                 .i32(0)
                                 .i32(0)
                                 .i32(0)
                                 .i32(0)
                                 .identity()
                                 .head(0x534C, 2)
                                 .i32(1)
                                 .i32(1)
                                 .i32(9)
                                 .reals({"0", "0", "0", "0", "0", "0"})
                                 .head(0x5344, 3)
                                 .i32(0) // the failed object's tag
                                 .data;
    Reader r(bytes);
    EXPECT_EQ(r.next(), nullptr);
    // Through the same reader as the failed record, so a tag left registered could have led back
    // to the dropped object.
    EXPECT_EQ(r.next(), nullptr);
}

// Gives each test a directory of its own with a copy of the stock bits, so the bit manager works
// on that and not on files of the machine.
class SplineRecordBits : public ::testing::Test {
protected:
    QTemporaryDir work;
    QString oldCurrent;
    void SetUp() override
    {
        // The current directory belongs to the whole process, so it is noted here and put back
        // after each test.
        oldCurrent = QDir::currentPath();
        ASSERT_TRUE(QFile::copy(HB_STOCK_BITS, work.filePath("hbbits.xml")));
        // The copied file is in place and its directory is current before the manager reverts, so
        // the order of these steps must stay.
        QDir::setCurrent(work.path());
        BitManager::getInstance()->revert();
    }
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time that is removed.
    void TearDown() override { QDir::setCurrent(oldCurrent); }
};

TEST_F(SplineRecordBits, TheBitTravelsWithTheRecord)
{
    Bit* v = BitManager::getInstance()->getBit(QStringLiteral("90 Degree V"));
    ASSERT_NE(v, nullptr);
    SplineData data;
    data.splines->append(new VLinearSpline({0, 0, 0}, {1, 0, 0}));
    data.centerline = 1;
    data.bit = v;
    // Written twice, the second time as a reference: the tags of the data,
    // its bit and its list must be numbered alike on both sides.
    const QByteArray bytes = write([&](Fio* fio) { return data.save(fio) && data.save(fio); });
    Reader r(bytes);
    SplineData* back = r.next();
    ASSERT_NE(back, nullptr) << qPrintable(r.fio.errorText);
    // The very object the manager handed out, not a second bit with the same values.
    EXPECT_EQ(back->bit, v);
    EXPECT_EQ(back->centerline, 1);
    // The second record resolves to the same object, and with it comes a second reference, hence
    // the two releases.
    EXPECT_EQ(r.next(), back);
    SplineData::release(back);
    SplineData::release(back);
}

TEST(SplineRecord, ADestroyedBitIsDroppedNotWritten)
{
    // Set up before the save, so that it is listening when the message is logged.
    LogCapture log;
    auto* gone = new Bit(QStringLiteral("Passing V"), Bit::VGroove, 0.5f, 90, 0);
    SplineData data;
    data.bit = gone;
    // The data still has the bit set when it is destroyed; the save below has to notice this by
    // itself.
    delete gone;
    SplineData plain;
    const QByteArray withDeadBit = save(data);
    // Byte for byte the record of an object that never had a bit, so a reader will not look for
    // one.
    EXPECT_EQ(withDeadBit, save(plain));
    // The save also clears the pointer, so the data no longer refers to the destroyed bit.
    EXPECT_EQ(data.bit, nullptr);
    EXPECT_TRUE(log.contains("SplineData::save: DEAD bit"));
}

} // namespace splinerecordtest
