/*
 * Checks the byte layout and the loading of transform-matrix and path-spline records, all in
 * memory. written() runs a save and returns its bytes, Reader opens bytes for a load, and real()
 * builds a number as the format stores it, so expected records can be put together by hand. Both
 * record types are compared with fixed bytes, round-tripped, and then fed damaged or cut-off data.
 */
#include "core/Fio.h"
#include "core/PathSplineRecord.h"
#include "core/TransformMatrixRecord.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "geometry/PathSpline.h"
#include "geometry/legacy/TransformMatrix.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace geometryrecordtest {

namespace {

// A failed save is reported through EXPECT, since ASSERT works only in functions returning void;
// the bytes written so far are still returned.
QByteArray written(const std::function<bool(Fio&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    Fio fio(buffer, Fio::Write);
    EXPECT_TRUE(write(fio)) << fio.errorText.toStdString();
    fio.close();
    return bytes;
}

struct Reader {
    // The member order is needed: buffer points at bytes and fio reads from buffer. Holding an own
    // copy lets the caller pass a temporary.
    QByteArray bytes;
    QBuffer buffer;
    Fio fio;
    explicit Reader(const QByteArray& b) : bytes(b), buffer(&bytes) { fio.open(buffer, Fio::Read); }
};

// A real as the record format writes it: a 16-bit length and the "%.10g" text.
QByteArray real(const char* text)
{
    QByteArray b;
    const int n = int(qstrlen(text));
    // The length goes high byte first and the text has no terminating zero: "1" becomes 00 01 31.
    b.append(char(n >> 8)).append(char(n & 0xFF)).append(text);
    return b;
}

PathSpline sampleSpline(bool withZ)
{
    Path p(1);
    p.putOval(50, 40, 20, 10, 0, 0.3);
    if (withZ) {
        // The one extra point with a third coordinate is what makes hasZ() true for the spline.
        p.put(p.lastX() + 5, p.lastY(), 2);
    }
    return PathSpline(PathIterator(p, 0), 1.5, 32);
}

} // namespace

TEST(TransformMatrixRecord, IdentityBytes)
{
    const QByteArray bytes =
        written([](Fio& f) { return TransformMatrixRecord::save(&f, TransformMatrix()); });
    // Eight fixed bytes, the last four being version 1, then nine numbers of three bytes each: 35
    // bytes in all.
    QByteArray expected = QByteArray::fromHex("5472616e00000001");
    for (const char* v : {"1", "0", "0", "0", "1", "0", "0", "0", "1"})
        expected += real(v);
    EXPECT_EQ(bytes, expected);
}

TEST(TransformMatrixRecord, RoundTripAndVersions)
{
    TransformMatrix m;
    m.factory(TransformMatrix::ThreeAngles, 0.25, -1.5, 2);
    Reader r(written([&](Fio& f) { return TransformMatrixRecord::save(&f, m); }));
    TransformMatrix back;
    ASSERT_TRUE(TransformMatrixRecord::load(&r.fio, &back));
    // Ten significant digits are stored, so the rounding error grows with the value; the tolerance
    // scales with it but does not drop below 1e-9.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(back.at(i), m.at(i), 1e-9 * std::max(1.0, std::abs(m.at(i))));
    EXPECT_FALSE(TransformMatrixRecord::load(&r.fio, nullptr));

    QByteArray body;
    // The value 2 differs from the 1 that a fresh matrix has in a11, so a11 tells whether a record
    // was taken.
    for (int i = 0; i < 9; ++i)
        body += real("2");
    struct Case {
        const char* head;
        bool accepted;
    };
    // Version 0 is still read, while 2 and ffffffff are refused. The last case has a valid version
    // but one changed byte in front of it.
    for (const Case& c : {Case{"5472616e00000000", true}, Case{"5472616e00000002", false},
                          Case{"5472616effffffff", false}, Case{"5472616f00000001", false}}) {
        Reader v(QByteArray::fromHex(c.head) + body);
        TransformMatrix t;
        EXPECT_EQ(TransformMatrixRecord::load(&v.fio, &t), c.accepted) << c.head;
        EXPECT_EQ(t.a11, c.accepted ? 2 : 1) << c.head; // a refused record changes nothing
        // A refused head is signalled by the return value alone; running out of data, as below,
        // sets the error text.
        EXPECT_TRUE(v.fio.errorText.isEmpty()) << c.head;
    }

    // Cut short inside the coefficients: the ones read stay.
    Reader cut(QByteArray::fromHex("5472616e00000001") + real("3") + real("4"));
    TransformMatrix t;
    EXPECT_FALSE(TransformMatrixRecord::load(&cut.fio, &t));
    EXPECT_EQ(t.a11, 3);
    // The second number stored belongs to a21, not a12. After a failed load the matrix may be
    // partly overwritten, so its contents cannot be relied on.
    EXPECT_EQ(t.a21, 4);
    EXPECT_FALSE(cut.fio.errorText.isEmpty());
}

TEST(PathSplineRecord, HandWorkedBytes)
{
    PathSpline s;
    const QByteArray points = QByteArray::fromHex("00000000200000004000");
    // Without Z, the two zero Z values are left out of the record. The flags are 1 for closed, and
    // the scale 32 takes two bytes, 0020.
    s.assign(32, 1, 2, 0, 3, 4, 0, points.left(9), true, false);
    const QByteArray bytes = written([&](Fio& f) { return PathSplineRecord::save(&f, s); });
    EXPECT_EQ(bytes, QByteArray::fromHex("00000001"
                                         "0020") +
                         real("1") + real("2") + real("3") + real("4") + QByteArray::fromHex("00000009") +
                         points.left(9));

    PathSpline z;
    z.assign(-1, 1, 2, 5, 3, 4, 6, QByteArray(13, '\0'), false, true);
    const QByteArray withZ = written([&](Fio& f) { return PathSplineRecord::save(&f, z); });
    EXPECT_TRUE(withZ.startsWith(QByteArray::fromHex("00000002ffff")));
    // With Z, flag 2 is set and the origin and depth in Z follow after the points, not beside the
    // other numbers.
    EXPECT_TRUE(withZ.endsWith(QByteArray(13, '\0') + real("5") + real("6")));

    Reader r(withZ);
    PathSpline back;
    ASSERT_TRUE(PathSplineRecord::load(&r.fio, &back));
    EXPECT_EQ(back.scale(), -1); // 0xFFFF is sign-extended
    EXPECT_EQ(back.originZ(), 5);
    EXPECT_EQ(back.depth(), 6);
}

TEST(PathSplineRecord, RoundTrip)
{
    for (bool withZ : {false, true}) {
        const PathSpline s = sampleSpline(withZ);
        ASSERT_EQ(s.hasZ(), withZ);
        Reader r(written([&](Fio& f) { return PathSplineRecord::save(&f, s); }));
        PathSpline back;
        ASSERT_TRUE(PathSplineRecord::load(&r.fio, &back)) << r.fio.errorText.toStdString();
        // Points are stored as raw bytes and must match exactly; the numbers below pass through
        // decimal text and may differ slightly.
        EXPECT_EQ(back.points(), s.points());
        EXPECT_EQ(back.scale(), s.scale());
        EXPECT_EQ(back.isClosed(), s.isClosed());
        EXPECT_EQ(back.hasZ(), withZ);
        EXPECT_NEAR(back.originX(), s.originX(), 1e-6);
        EXPECT_NEAR(back.width(), s.width(), 1e-6);
        EXPECT_NEAR(back.depth(), s.depth(), 1e-6);
        EXPECT_TRUE(r.fio.assertEOF());
    }
}

TEST(PathSplineRecord, BadRecords)
{
    PathSpline s;
    s.assign(1, 0, 0, 0, 0, 0, 0, QByteArray(9, '\0'), false, false);
    QByteArray good = written([&](Fio& f) { return PathSplineRecord::save(&f, s); });

    // An unknown flag bit: refused after the whole record is read.
    QByteArray flagged = good;
    // The flags are stored high byte first, so index 3 is the lowest byte and the flags become 4.
    flagged[3] = 0x04;
    Reader a(flagged);
    PathSpline out;
    EXPECT_FALSE(PathSplineRecord::load(&a.fio, &out));
    EXPECT_EQ(a.fio.errorText, QStringLiteral("Corrupted or not a recognized format."));
    EXPECT_TRUE(a.fio.assertEOF());

    // A byte count past the end of the record, and a negative one.
    const int countAt = good.size() - 9 - 4;
    // The count is the four bytes just before the nine point bytes. As signed numbers these values
    // are 2147483647 and -1.
    for (const char* count : {"7fffffff", "ffffffff"}) {
        QByteArray bad = good.left(countAt) + QByteArray::fromHex(count) + good.mid(countAt + 4);
        Reader b(bad);
        EXPECT_FALSE(PathSplineRecord::load(&b.fio, &out)) << count;
        EXPECT_FALSE(b.fio.errorText.isEmpty()) << count;
    }
    Reader negative(good.left(countAt) + QByteArray::fromHex("ffffffff"));
    EXPECT_FALSE(PathSplineRecord::load(&negative.fio, &out));
    EXPECT_EQ(negative.fio.errorText, QStringLiteral("Path read error"));

    // Cut short in the head.
    Reader c(good.left(5));
    EXPECT_FALSE(PathSplineRecord::load(&c.fio, &out));
}

} // namespace geometryrecordtest
