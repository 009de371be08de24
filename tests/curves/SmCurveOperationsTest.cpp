// Curve edits and conversions: intersections, trimming, splitting, joining, fits, control and
// edit points, the depth ramp and the curve record.
#include "curves/SmControlPointArray.h"
#include "curves/SmCurve.h"
#include "curves/SmPointArray.h"

#include "core/Fio.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include <cmath>
#include <cstring>

namespace {

// atan2 answers in (-π, π]. Adding a full turn to the negatives gives [0, 2π), so (0, -10) reads
// 3π/2 instead of -π/2 and can be compared with a sweep angle.
double angleOfPoint(double x, double y)
{
    double a = std::atan2(y, x);
    return a < 0 ? a + 2 * M_PI : a;
}

} // namespace

TEST(SmCurveOperations, CrossingLinesIntersectOnce)
{
    SmCurve a, b;
    a.makeLine(0, 0, 0, 10, 10, 0);
    b.makeLine(0, 10, 0, 10, 0, 0);
    QList<double> pa, pb;
    ASSERT_TRUE(a.intersect(&b, pa, pb));
    ASSERT_EQ(pa.size(), 1);
    ASSERT_EQ(pb.size(), 1);
    // The lines cross at (5, 5), √50 ≈ 7.07 from the start of a, because a line's parameter is the
    // length walked along it.
    EXPECT_NEAR(pa[0], std::sqrt(50.0), 1e-6);
    // The same list for both: only this curve's parameters.
    QList<double> both;
    // With one list passed twice, b's parameter must not be appended as well, or the size would be
    // 2.
    ASSERT_TRUE(a.intersect(&b, both, both));
    EXPECT_EQ(both.size(), 1);
}

// The lines share only the end (10, 0). Touching there returns false and adds nothing, so chained
// curves do not count as crossing.
TEST(SmCurveOperations, MeetingAtAnEndIsNoIntersection)
{
    SmCurve a, b;
    a.makeLine(0, 0, 0, 10, 0, 0);
    b.makeLine(10, 0, 0, 10, 10, 0);
    QList<double> pa, pb;
    EXPECT_FALSE(a.intersect(&b, pa, pb));
    EXPECT_TRUE(pa.isEmpty());
}

TEST(SmCurveOperations, SelfIntersectionReportsOnlyPoints)
{
    SmCurve loop;
    loop.makeBezier(0, 0, 0, 30, 10, 0, -20, 10, 0, 10, 0, 0);
    // The 42 shows that results are appended and the list is not cleared. The loop passes its
    // crossing at two parameters, yet only one entry is added, which makes two in all.
    QList<double> params = {42.0};
    ASSERT_TRUE(loop.intersectSelf(params));
    ASSERT_EQ(params.size(), 2);
    EXPECT_EQ(params[0], 42.0);
}

// The first argument is the cut and the second a parameter on the side to keep. Either one lying
// on an end of the curve is refused.
TEST(SmCurveOperations, TrimKeepsTheNamedSide)
{
    SmCurve c;
    c.makeLine(0, 0, 0, 10, 0, 0);
    EXPECT_FALSE(c.trim(0, 5));
    EXPECT_FALSE(c.trim(5, 10));
    ASSERT_TRUE(c.trim(4, 8));
    double x, y;
    c.startPt(x, y);
    EXPECT_NEAR(x, 4, 1e-12);
    c.endPt(x, y);
    EXPECT_NEAR(x, 10, 1e-12);
    // After the first trim the line runs from 4 to 10 and keeps those parameters. Cutting at 8 and
    // keeping the side of 5 therefore ends it at x = 8; an interval renumbered to 0..6 would not
    // contain 8.
    ASSERT_TRUE(c.trim(8, 5));
    c.endPt(x, y);
    EXPECT_NEAR(x, 8, 1e-12);
}

TEST(SmCurveOperations, SplitBezierAtHalfItsInterval)
{
    SmCurve c;
    c.makeBezier(0, 0, 3, 0, 10, 3, 30, 10, 3, 30, 0, 3);
    SmCurve* second = new SmCurve;
    // The cut is given in the curve's own parameter, not in 0..1, so the middle is taken from its
    // two ends.
    double mid = 0.5 * (c.startParam() + c.endParam());
    ASSERT_TRUE(c.split(mid, second));
    double x, y, z;
    c.endPt(x, y, z);
    // Bezier parameter 0.5: (0 + 3·0 + 3·30 + 30) / 8 = 15, (3·10 + 3·10) / 8 = 7.5.
    EXPECT_NEAR(x, 15, 1e-9);
    EXPECT_NEAR(y, 7.5, 1e-9);
    // The control points were given z = 3, yet the piece lies flat at z = 0.
    EXPECT_EQ(z, 0.0);
    second->startPt(x, y);
    EXPECT_NEAR(x, 15, 1e-9);
    EXPECT_EQ(second->type(), SmCurve::KindBezier);
    delete second;
}

TEST(SmCurveOperations, SplitPiecesKeepTheirOwnInterval)
{
    SmCurve c;
    ASSERT_TRUE(c.makeArc(0, 0, 0, 10, 0, M_PI, false));
    double len = c.length();
    SmCurve* second = new SmCurve;
    // len is 10π, so the cut is at about 7.85 and the second piece runs from there to 31.42, not
    // from 0. Lengths passed to it count from its own start, while the parameters it returns keep
    // the offset.
    ASSERT_TRUE(c.split(len / 4, second));
    EXPECT_NEAR(second->startParam(), len / 4, 1e-12);
    EXPECT_NEAR(second->endParam(), len, 1e-9);
    EXPECT_EQ(second->type(), SmCurve::KindArc);
    // The middle of the piece is the middle of its own interval (at 5/8 of the half circle).
    double x, y;
    ASSERT_TRUE(second->midPt(x, y));
    EXPECT_NEAR(angleOfPoint(x, y), M_PI * 5 / 8, 1e-8);
    double px, py;
    ASSERT_TRUE(second->getPointAtDistance(second->length(), px, py));
    EXPECT_NEAR(px, -10, 1e-8);
    EXPECT_NEAR(second->paramAtLength(1.0), len / 4 + 1.0, 1e-12);
    delete second;
}

TEST(SmCurveOperations, JoinAppendsTheOther)
{
    SmCurve a, b, empty;
    a.makeLine(0, 0, 0, 10, 0, 0);
    b.makeLine(10, 0, 0, 10, 10, 0);
    ASSERT_TRUE(a.join(&b));
    EXPECT_NEAR(a.length(), 20, 1e-9);
    // An empty curve cannot be appended, but it can take the other as its whole content.
    EXPECT_FALSE(a.join(&empty));
    ASSERT_TRUE(empty.join(&b));
    EXPECT_NEAR(empty.length(), 10, 1e-9);
}

TEST(SmCurveOperations, FitsThroughPointLists)
{
    SmPointArray pts;
    for (int i = 0; i <= 30; ++i)
        pts.appendPoint(i * 2.0, 10 * std::sin(i * 0.2), 0);
    SmCurve c;
    ASSERT_TRUE(c.interpolatePoints(&pts));
    EXPECT_EQ(c.type(), SmCurve::KindBSpline);
    SmCurve out;
    SmCurve* result = &out;
    ASSERT_TRUE(c.fitCurveToPoints(&pts, false, result));
    EXPECT_EQ(out.type(), SmCurve::KindBSpline);
    for (long i = 0; i < pts.getNumberOfPoints(); ++i) {
        double p, d;
        // The query point is in whole units: x is whole already and y is rounded by up to 0.5, so
        // the limit of 1.0 leaves about 0.5 for the fit itself.
        out.closestPoint(int(pts.x(int(i))), int(std::lround(pts.y(int(i)))), p, d);
        EXPECT_LT(d, 1.0);
    }
    // Three points are too few; four and five points get one or two spans instead of none.
    for (int n : {3, 4, 5}) {
        SmPointArray few;
        for (int i = 0; i < n; ++i)
            few.appendPoint(i * 10, (i % 2) * 5, 0);
        SmCurve f;
        SmCurve* r = &f;
        EXPECT_EQ(c.fitCurveToPoints(&few, false, r), n > 3) << n;
        // A refused fit leaves f without a curve; a successful one fills the very object r points
        // to.
        EXPECT_EQ(f.getCurve() != nullptr, n > 3);
    }
}

TEST(SmCurveOperations, ControlBezierAndEditPoints)
{
    SmCurve b;
    b.makeBezier(0, 0, 0, 10, 10, 0, 20, 10, 0, 30, 0, 0);
    SmPointArray cps;
    b.getControlPoints(&cps);
    ASSERT_EQ(cps.getNumberOfPoints(), 4);
    EXPECT_EQ(cps.x(1), 10.0);
    SmControlPointArray segs;
    EXPECT_EQ(b.getBezierControlPoints(&segs), 1);
    EXPECT_EQ(segs.getNumberOfPoints(), 4);
    SmPointArray edit;
    b.getEditPoints(&edit);
    // A cubic gives its two ends and the point at its middle, x = (3·10 + 3·20 + 30) / 8 = 15. A
    // line has just its ends.
    ASSERT_EQ(edit.getNumberOfPoints(), 3);
    EXPECT_NEAR(edit.x(1), 15, 1e-9);
    SmCurve line;
    line.makeLine(0, 0, 0, 10, 0, 0);
    SmPointArray lineEdit;
    line.getEditPoints(&lineEdit);
    EXPECT_EQ(lineEdit.getNumberOfPoints(), 2);
    SmPointArray tess;
    SmCurve arc;
    arc.makeArc(0, 0, 0, 10, 0, M_PI, false);
    ASSERT_TRUE(arc.tesselate(0.01, 4, &tess));
    for (long i = 0; i < tess.getNumberOfPoints(); ++i)
        EXPECT_NEAR(std::hypot(tess.x(int(i)), tess.y(int(i))), 10, 1e-9);
    SmPointArray bez;
    long n = arc.getBezierControlPoints(0.01, 4, &bez);
    EXPECT_GE(n, 4);
}

TEST(SmCurveOperations, TangentPointAndTransform)
{
    SmCurve c;
    c.makeLine(0, 0, 0, 10, 0, 0);
    double x, y;
    // With false the point lies 2 before parameter 5, at x = 3.
    ASSERT_TRUE(c.getTangentBezPoint(5, false, 2, x, y));
    EXPECT_NEAR(x, 3, 1e-12);
    // Scaling about (0, 0) comes before the shift: 10·2 + 100 = 120. Shifting first would give
    // 220.
    c.transform(0, 0, 100, 50, 2, 3);
    c.endPt(x, y);
    EXPECT_NEAR(x, 120, 1e-12);
    EXPECT_NEAR(y, 50, 1e-12);
}

TEST(SmCurveOperations, DepthRampAlongAChain)
{
    SmCurve c;
    c.makeLine(0, 0, 0, 10, 0, 0);
    double walked = 0, total = 20;
    // walked carries the length from one curve of a chain to the next: it enters as 0 and leaves
    // as 10. The depth follows the share of the total covered so far, -4 · 10 / 20 = -2 at this
    // end.
    c.create3dPath(4, walked, total, false, true);
    EXPECT_EQ(walked, 10);
    double x, y, z;
    c.startPt(x, y, z);
    EXPECT_EQ(z, 0.0);
    c.endPt(x, y, z);
    EXPECT_NEAR(z, -2.0, 1e-12);
    SmCurve d;
    d.makeLine(0, 0, 0, 10, 0, 0);
    double w = 0, none = 0;
    d.create3dPath(4, w, none, false, true); // a chain of no length: no NaN depths
    d.endPt(x, y, z);
    EXPECT_EQ(z, 0.0);
}

TEST(SmCurveOperations, RecordOfAPlanarCubic)
{
    SmCurve c;
    c.makeBezier(0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0);
    QBuffer buf;
    {
        Fio fio(buf, Fio::Write);
        ASSERT_TRUE(c.save(&fio));
        fio.close();
    }
    QByteArray bytes = buf.data();
    // n = 3, degree 3, not rational, two dimensions.
    const unsigned char head[16] = {0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 2};
    ASSERT_GE(bytes.size(), 16);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(head), 16), bytes.left(16));
    // Then 8 point reals and 8 knots, each a short length and its "%.10g" text.
    QByteArray rest = bytes.mid(16);
    QByteArray want;
    // The x, y pairs come first, then the knots; z is left out of a two-dimensional record. The
    // text "2" becomes the bytes 00 01 32.
    for (const char* t : {"0", "0", "1", "2", "3", "2", "4", "0", "0", "0", "0", "0", "1", "1", "1", "1"}) {
        want.append(char(0));
        want.append(char(std::strlen(t)));
        want.append(t);
    }
    EXPECT_EQ(rest, want);

    buf.close();
    // Opening the buffer again puts the read position back at its first byte.
    buf.open(QIODevice::ReadOnly);
    SmCurve back;
    {
        Fio fio(buf, Fio::Read);
        ASSERT_TRUE(back.load(&fio));
    }
    double x, y;
    // The saved knots run from 0 to 1, so 0.5 is the middle: x = (3·1 + 3·3 + 4) / 8 = 2 and y =
    // (3·2 + 3·2) / 8 = 1.5.
    back.evaluatePt(0.5, x, y);
    EXPECT_NEAR(x, 2.0, 1e-12);
    EXPECT_NEAR(y, 1.5, 1e-12);
}

TEST(SmCurveOperations, RationalThreeDRecordRoundTrip)
{
    SmCurve c;
    ASSERT_TRUE(c.makeArc(1, 2, 0, 5, 0, 2, false));
    // The arc is made at z = 0. Lifting it makes the record carry a third dimension, seen below in
    // the low byte of the fourth big-endian integer.
    c.getCurve()->translate({0, 0, 1.5});
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        Fio fio(buf, Fio::Write);
        ASSERT_TRUE(c.save(&fio));
    }
    QByteArray data = buf.data();
    EXPECT_EQ(data[11], 1); // rational
    EXPECT_EQ(data[15], 3); // with z
    SmCurve back;
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    Fio fio(in, Fio::Read);
    ASSERT_TRUE(back.load(&fio));
    double x, y, z, a, b, d;
    back.endPt(x, y, z);
    c.endPt(a, b, d);
    // The text keeps ten significant digits, so reloaded coordinates are rounded and need a
    // tolerance.
    EXPECT_NEAR(x, a, 1e-8);
    EXPECT_NEAR(y, b, 1e-8);
    EXPECT_NEAR(z, 1.5, 1e-12);
}

TEST(SmCurveOperations, CorruptRecordsAreRefused)
{
    SmCurve c;
    c.makeBezier(0, 0, 0, 1, 2, 0, 3, 2, 0, 4, 0, 0);
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    {
        Fio fio(buf, Fio::Write);
        c.save(&fio);
    }
    QByteArray full = buf.data();
    QByteArray huge = full;
    huge[0] = char(0x7F); // a count far beyond the data
    QByteArray badKnots = full;
    badKnots[badKnots.size() - 1] = '0'; // the last knot below the others
    // The last knot takes three bytes (two of length, one digit), so the first case lacks exactly
    // that knot. The second claims n = 0x7F000003, and the third ends its knots 1, 1, 1, 0, which
    // decreases.
    for (const QByteArray& bytes : {full.left(full.size() - 3), huge, badKnots}) {
        QByteArray copy = bytes;
        QBuffer in(&copy);
        in.open(QIODevice::ReadOnly);
        Fio fio(in, Fio::Read);
        SmCurve back;
        // The line loaded beforehand would show a load that overwrites the curve before it has
        // checked the whole record.
        back.makeLine(0, 0, 0, 1, 0, 0);
        EXPECT_FALSE(back.load(&fio));
        double x, y;
        back.endPt(x, y);
        EXPECT_EQ(x, 1.0); // unchanged
    }
}
