// V-bit tool paths from centre-line chains: cutting at the bit's radius,
// circles, joining, depths with offset passes and end caps, and the cutting
// order with retraced stretches.
#include "curves/PathTools.h"

#include "bits/Bit.h"
#include "geometry/Path.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

using TykMath::Point2d;
using Voronoi::Segment;
using Voronoi::SegmentChain;

namespace {

// The bit's radius and depths in board units for one call.
class Gauge {
public:
    // Converts the bit's width to half the groove width in board units: 0.5 inch at 100 units per
    // inch gives a radius of 25. Without a bit the gauge is failed, and radius and full stay 0.
    Gauge(Bit* bit, double unitsPerInch, double depthLimit, QString* error)
        : m_bit(bit), m_upi(unitsPerInch), m_error(error)
    {
        if (!bit) {
            fail(QStringLiteral("Can't centerline without Bit!"));
            return;
        }
        const double width = depthLimit != 0 ? bit->width(float(depthLimit)) : bit->width();
        radius = width * unitsPerInch / 2;
        full = depth(radius);
    }

    // The depth at which the bit cuts a groove of the given half-width; a
    // width the bit has no depth for fails the whole call rather than cut at
    // a made-up depth.
    double depth(double r)
    {
        if (!m_bit)
            return 0;
        const double d = m_bit->findDepth(r / m_upi);
        if (d < 0) {
            fail(QStringLiteral("The bit \"%1\" has no depth for a cut %2 inches wide")
                     .arg(m_bit->description.name)
                     .arg(2 * r / m_upi, 0, 'g', 4));
            return 0;
        }
        return d * m_upi;
    }

    bool failed() const { return m_failed; }

    double radius = 0;
    double full = 0;

private:
    // Keeps the first message and leaves text already in the caller's string alone, but records
    // the failure even when there is nowhere to write it.
    void fail(const QString& text)
    {
        if (!m_failed && m_error && m_error->isEmpty())
            *m_error = text;
        m_failed = true;
    }

    Bit* m_bit;
    double m_upi;
    QString* m_error;
    bool m_failed = false;
};

// In the chains handed to genPaths z is the half-width of the groove; in those that genCircle and
// addPathDepth return it is a depth.
TykMath::Point3d startOf(const Segment& s)
{
    return {s.startX, s.startY, s.startZ};
}

TykMath::Point3d endOf(const Segment& s)
{
    return {s.endX, s.endY, s.endZ};
}

TykMath::Point3d chainStart(const SegmentChain* c)
{
    return startOf(c->segments.first());
}

TykMath::Point3d chainEnd(const SegmentChain* c)
{
    return endOf(c->segments.last());
}

Segment makeSegment(const TykMath::Point3d& a, const TykMath::Point3d& b, const Segment& sites)
{
    Segment s = sites;
    s.startX = a.x;
    s.startY = a.y;
    s.startZ = a.z;
    s.endX = b.x;
    s.endY = b.y;
    s.endZ = b.z;
    return s;
}

double xyDistance(const TykMath::Point3d& a, const TykMath::Point3d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The bit's centre when its flank touches the outline at site a, towards p.
TykMath::Point3d offsetPoint(double ax, double ay, const TykMath::Point3d& p, double radius, double depth)
{
    double dx = p.x - ax, dy = p.y - ay;
    const double n = std::hypot(dx, dy);
    // If p lies on the site there is no direction, and the result is the site itself. Otherwise
    // site (0, 0), p (30, 40) and radius 10 give (6, 8).
    if (n > 0) {
        dx /= n;
        dy /= n;
    }
    return {ax + radius * dx, ay + radius * dy, depth};
}

void freeAll(QList<SegmentChain*>& chains)
{
    qDeleteAll(chains);
    chains.clear();
}

} // namespace

// Runs the steps in a fixed order: split at the radius, then either one circle or joining and
// depths, then the cutting order. The caller's chains stay its own; each intermediate list is
// freed here, on failure too.
PathList PathTools::genPaths(const QList<SegmentChain*>& chains, int scale, Bit* bit, double unitsPerInch,
                             TykMath::Point3d* position, double depthLimit, QString* error)
{
    Gauge gauge(bit, unitsPerInch, depthLimit, error);
    if (gauge.failed())
        return {};
    QList<SegmentChain*> divided = divideAtRadius(chains, gauge.radius);
    QList<SegmentChain*> cut;
    // The steps report into a local string, so a failure is noticed even if the caller passed no
    // error pointer or one that already holds text.
    QString failure;
    if (isCircle(divided)) {
        cut = genCircle(divided, bit, unitsPerInch, depthLimit, &failure);
    } else {
        QList<SegmentChain*> joined = connectNearbyEndpoints(divided);
        // Counts how many chain ends meet at each point after joining. addPathDepth caps an end
        // only where the count is 1, so this has to follow connectNearbyEndpoints.
        EndCounts counts;
        for (const SegmentChain* c : std::as_const(joined)) {
            const TykMath::Point3d s = chainStart(c), e = chainEnd(c);
            ++counts[Point2d(s.x, s.y)];
            ++counts[Point2d(e.x, e.y)];
        }
        cut = addPathDepth(joined, counts, bit, unitsPerInch, depthLimit, &failure);
        freeAll(joined);
    }
    freeAll(divided);
    if (!failure.isEmpty()) {
        freeAll(cut);
        if (error && error->isEmpty())
            *error = failure;
        return {};
    }
    PathList paths = outputPaths(cut, scale, position);
    freeAll(cut);
    return paths;
}

// Returns new chains, owned by the caller, in which no segment passes from below the radius to
// above it; addPathDepth can then switch between one line and two exactly at a segment's end.
QList<SegmentChain*> PathTools::divideAtRadius(const QList<SegmentChain*>& chains, double radius)
{
    static const double spokeAngle = 5 * std::numbers::pi / 180;
    QList<SegmentChain*> result;
    for (const SegmentChain* chain : chains) {
        auto* copy = new SegmentChain();
        for (const Segment& s : chain->segments) {
            const double m1x = (s.leftX + s.rightX) / 2, m1y = (s.leftY + s.rightY) / 2;
            const double m2x = (s.startX + s.endX) / 2, m2y = (s.startY + s.endY) / 2;
            const double sites = std::hypot(s.leftX - s.rightX, s.leftY - s.rightY);
            // The angle shrinks as the two sites lie close together compared with their distance
            // from the segment. Sites 2 apart and 20 away give 2.9 degrees and the segment is
            // dropped; sites 10 apart and 5 away give 45 and it stays.
            if (std::abs(std::atan2(sites / 2, std::hypot(m1x - m2x, m1y - m2y))) < spokeAngle)
                continue;
            if ((s.startZ > radius && s.endZ <= radius) || (s.startZ <= radius && s.endZ > radius)) {
                // The two ends lie on different sides of the radius, so the divisor is not 0. From
                // 8 to 16 with radius 10, u is 0.25 and the split falls a quarter of the way
                // along.
                const double u = (radius - s.startZ) / (s.endZ - s.startZ);
                const TykMath::Point3d x(s.startX + u * (s.endX - s.startX),
                                         s.startY + u * (s.endY - s.startY), radius);
                copy->addSegment(makeSegment(startOf(s), x, s));
                copy->addSegment(makeSegment(x, endOf(s), s));
            } else {
                copy->addSegment(s);
            }
        }
        if (copy->isEmpty())
            delete copy;
        else
            result.append(copy);
    }
    return result;
}

// Takes the segment end with the largest half-width as the centre and asks whether all sites lie
// about that far from it.
bool PathTools::isCircle(const QList<SegmentChain*>& chains)
{
    if (chains.isEmpty())
        return false;
    double best = -std::numeric_limits<double>::infinity();
    Point2d c;
    for (const SegmentChain* chain : chains)
        for (const Segment& s : chain->segments)
            if (std::max(s.startZ, s.endZ) > best) {
                best = std::max(s.startZ, s.endZ);
                c = s.startZ > s.endZ ? Point2d(s.startX, s.startY) : Point2d(s.endX, s.endY);
            }
    // The range starts at that half-width, so the sites must agree with it and not just with each
    // other: 50 with sites from 49.6 to 50.5 spreads 0.9 and passes, 49.4 to 50.5 spreads 1.1 and
    // fails.
    double smallest = best, largest = best;
    for (const SegmentChain* chain : chains)
        for (const Segment& s : chain->segments) {
            for (const double d :
                 {std::hypot(s.leftX - c.x, s.leftY - c.y), std::hypot(s.rightX - c.x, s.rightY - c.y)}) {
                smallest = std::min(smallest, d);
                largest = std::max(largest, d);
                if (largest - smallest > 1)
                    return false;
            }
        }
    return true;
}

QList<SegmentChain*> PathTools::genCircle(const QList<SegmentChain*>& chains, Bit* bit, double unitsPerInch,
                                          double depthLimit, QString* error)
{
    Gauge gauge(bit, unitsPerInch, depthLimit, error);
    if (gauge.failed() || chains.isEmpty())
        return {};
    const double n = double(chains.size());
    TykMath::Point3d s, e;
    double rMax = -std::numeric_limits<double>::infinity();
    for (const SegmentChain* c : chains) {
        const TykMath::Point3d a = chainStart(c), b = chainEnd(c);
        s.x += a.x / n;
        s.y += a.y / n;
        e.x += b.x / n;
        e.y += b.y / n;
        rMax = std::max({rMax, a.z, b.z});
    }
    const double cx = (s.x + e.x) / 2, cy = (s.y + e.y) / 2;
    auto* circle = new SegmentChain();
    // The circle is wider than the bit, whose centre then runs inside the outline at full depth. A
    // half-width of 50 and a radius of 10 give a ring of radius 40 in 502 segments, about two per
    // unit of length.
    if (rMax > gauge.radius) {
        const double r = rMax - gauge.radius;
        const double depth = gauge.full;
        const int count = int(r * 2 * std::numbers::pi * 2);
        const auto at = [&](int k) {
            // The last point is the first one again, exactly: the circle closes.
            const double a = k == count ? 0.0 : 2 * std::numbers::pi * k / count;
            return TykMath::Point3d(cx + r * std::cos(a), cy + r * std::sin(a), depth);
        };
        for (int k = 0; k < count; ++k)
            circle->addSegment(makeSegment(at(k), at(k + 1), Segment()));
    } else {
        // The bit can cover the circle in one go, so a single straight segment from the mean start
        // to the mean end is cut at the depth for the largest half-width.
        const double depth = gauge.depth(rMax);
        circle->addSegment(
            makeSegment(TykMath::Point3d(s.x, s.y, depth), TykMath::Point3d(e.x, e.y, depth), Segment()));
    }
    if (gauge.failed()) {
        delete circle;
        return {};
    }
    return {circle};
}

// Compares a candidate distance with the best so far: 1 takes the candidate, 0 ignores it and -1
// says that both are too alike to choose. From the starting value 2 a candidate of 0.25 is taken;
// a second of 0.25 then gives -1, while best 0.05 against 0.25 gives 0.
int PathTools::connectionTest(double best, double candidate, double scale)
{
    const double a = best / scale;
    const double b = candidate / scale;
    if (b < 0.1)
        return a > 0.3 ? 1 : a < 0.2 ? -1 : 0;
    if (b < 0.3)
        return a > 0.7 ? 1 : (a > 0.1 && a < 0.5) ? -1 : 0;
    if (b < 0.5)
        return a > 0.8 ? 1 : (a > 0.2 && a < 0.7) ? -1 : 0;
    if (b < 1)
        return a > 1 ? 1 : (a > 0.3 && a < 0.5) ? -1 : 0;
    return 0; // 1 or more, or not a number
}

// Grows a copy of each unused chain at both ends until neither end has a clear partner. On an
// input chain flag means it is used up; on a returned chain it means leave it out, which
// addPathDepth obeys.
QList<SegmentChain*> PathTools::connectNearbyEndpoints(const QList<SegmentChain*>& chains)
{
    const auto dist = [](const Voronoi::ChainPoint& a, const Voronoi::ChainPoint& b) {
        return Voronoi::distance(a, b);
    };
    QList<SegmentChain*> result;
    for (SegmentChain* input : chains) {
        if (input->flag || input->isEmpty())
            continue;
        // Copied before the flag is set, since addPathDepth would skip a copy that carried it.
        auto* work = new SegmentChain(*input);
        input->flag = true;
        // The chains that now supply the two ends are left out of the search for that end, as
        // their own endpoint would be the nearest.
        const SegmentChain* lastFront = input;
        const SegmentChain* lastBack = input;
        // Each round that goes on has flagged one more chain, so the loop ends.
        for (;;) {
            const Voronoi::ChainPoint s = work->startPoint(), e = work->endPoint();
            double frontBest = 2, backBest = 2;
            SegmentChain* front = nullptr;
            SegmentChain* back = nullptr;
            bool frontOpen = true, backOpen = true;
            // Used chains take part in the comparison too: one of them can make an end ambiguous
            // or be its nearest, and then that end is not extended.
            for (SegmentChain* c : chains) {
                if (c->isEmpty())
                    continue;
                const Voronoi::ChainPoint cs = c->startPoint(), ce = c->endPoint();
                if (frontOpen && c != lastFront) {
                    const double d = std::min(dist(s, cs), dist(s, ce));
                    const int t = connectionTest(frontBest, d, 1);
                    if (t == 1) {
                        front = c;
                        frontBest = d;
                    } else if (t == -1) {
                        // Two chains about equally near mean a junction, and this end stays closed
                        // for the rest of the round.
                        frontOpen = false;
                    }
                }
                if (backOpen && c != lastBack) {
                    const double d = std::min(dist(e, cs), dist(e, ce));
                    const int t = connectionTest(backBest, d, 1);
                    if (t == 1) {
                        back = c;
                        backBest = d;
                    } else if (t == -1) {
                        backOpen = false;
                    }
                }
            }
            const bool frontJoined = frontOpen && frontBest <= 1 && front && !front->flag;
            if (frontJoined) {
                if (dist(front->endPoint(), s) < dist(front->startPoint(), s))
                    work->prepend(front);
                else
                    work->prependReversed(front);
                front->flag = true;
            }
            const bool backConsidered = backOpen && backBest <= 1 && back;
            if (!backConsidered) {
                if (frontJoined) {
                    lastFront = front;
                    continue;
                }
                result.append(work);
                break;
            }
            // This also catches a chain just joined at the front in the same round: one that
            // closes a ring fits both ends and must not be added twice.
            if (back->flag) {
                if (frontJoined) {
                    lastFront = front;
                    continue;
                }
                result.append(work);
                break;
            }
            if (dist(back->startPoint(), e) < dist(back->endPoint(), e))
                work->append(back);
            else
                work->appendReversed(back);
            back->flag = true;
            if (frontJoined)
                lastFront = front;
            lastBack = back;
        }
    }
    // Short pieces that touch nothing else are left uncut.
    for (SegmentChain* c : std::as_const(result)) {
        if (c->length >= 1)
            continue;
        const Voronoi::ChainPoint s = c->startPoint(), e = c->endPoint();
        bool alone = true;
        for (const SegmentChain* o : std::as_const(result)) {
            if (o == c)
                continue;
            const Voronoi::ChainPoint os = o->startPoint(), oe = o->endPoint();
            if (dist(s, os) < 1 || dist(s, oe) < 1 || dist(e, os) < 1 || dist(e, oe) < 1) {
                alone = false;
                break;
            }
        }
        if (alone)
            c->flag = true;
    }
    return result;
}

// Turns half-widths into depths. Where the groove is no wider than the bit, one middle chain
// follows the centre line; where it is wider, a left and a right chain run at full depth, each one
// radius from its side of the outline. A change between the two closes the current run and starts
// the next.
QList<SegmentChain*> PathTools::addPathDepth(const QList<SegmentChain*>& chains, const EndCounts& endCounts,
                                             Bit* bit, double unitsPerInch, double depthLimit, QString* error)
{
    Gauge gauge(bit, unitsPerInch, depthLimit, error);
    if (gauge.failed())
        return {};
    const double R = gauge.radius;
    QList<SegmentChain*> result;
    // Hands the chain to the result, or frees it when empty, and puts a fresh one in the variable,
    // so c is usable after the call and the last fresh one must be deleted.
    const auto keep = [&result](SegmentChain*& c) {
        if (c->isEmpty())
            delete c;
        else
            result.append(c);
        c = new SegmentChain();
    };
    for (const SegmentChain* chain : chains) {
        if (chain->flag || chain->isEmpty())
            continue;
        auto* middle = new SegmentChain();
        auto* left = new SegmentChain();
        auto* right = new SegmentChain();
        const Segment& first = chain->segments.first();
        const Segment& last = chain->segments.last();
        const TykMath::Point3d p0 = startOf(first), pn = endOf(last);
        const double r0 = first.startZ, rn = last.endZ;
        // Keeps the two sides apart from one segment to the next. When a wide run opens from the
        // centre line both sides start at middlePt, so which one is called left does not matter.
        Point2d lastLeft(0, 0);
        TykMath::Point3d leftPt, rightPt, middlePt;
        bool wide = r0 >= R;
        if (wide) {
            leftPt = offsetPoint(first.leftX, first.leftY, p0, R, gauge.full);
            rightPt = offsetPoint(first.rightX, first.rightY, p0, R, gauge.full);
            lastLeft = Point2d(leftPt.x, leftPt.y);
        } else {
            middlePt = TykMath::Point3d(p0.x, p0.y, gauge.depth(r0));
        }
        for (const Segment& s : chain->segments) {
            const TykMath::Point3d e = endOf(s);
            if (s.endZ > R) {
                if (!middle->isEmpty())
                    keep(middle);
                // With R = 10, sites at (0, 0) and (30, 0) and the end midway at (15, 0), the
                // bit's centres are (10, 0) and (20, 0).
                const TykMath::Point3d oa = offsetPoint(s.leftX, s.leftY, e, R, gauge.full);
                const TykMath::Point3d ob = offsetPoint(s.rightX, s.rightY, e, R, gauge.full);
                // A segment's left and right sites may be swapped against the previous one. The
                // site nearer to the last left point stays left; otherwise the two chains would
                // jump across the groove.
                const bool aLeft = std::hypot(s.leftX - lastLeft.x, s.leftY - lastLeft.y) <=
                                   std::hypot(s.rightX - lastLeft.x, s.rightY - lastLeft.y);
                const TykMath::Point3d newLeft = aLeft ? oa : ob;
                const TykMath::Point3d newRight = aLeft ? ob : oa;
                const TykMath::Point3d fromLeft = wide ? leftPt : middlePt;
                const TykMath::Point3d fromRight = wide ? rightPt : middlePt;
                left->addSegment(makeSegment(fromLeft, newLeft, s));
                right->addSegment(makeSegment(fromRight, newRight, s));
                leftPt = newLeft;
                rightPt = newRight;
                lastLeft = Point2d(newLeft.x, newLeft.y);
                wide = true;
            } else {
                const TykMath::Point3d end(e.x, e.y, gauge.depth(s.endZ));
                if (wide) {
                    left->addSegment(makeSegment(leftPt, end, s));
                    right->addSegment(makeSegment(rightPt, end, s));
                    if (!left->isEmpty()) {
                        keep(left);
                        keep(right);
                    }
                } else {
                    middle->addSegment(makeSegment(middlePt, end, s));
                }
                middlePt = end;
                wide = false;
            }
        }
        if (!middle->isEmpty())
            keep(middle);
        if (!left->isEmpty()) {
            // The ends must be read before keep replaces left and right with empty chains.
            const Voronoi::ChainPoint ls = left->startPoint(), le = left->endPoint();
            const Voronoi::ChainPoint rs = right->startPoint(), re = right->endPoint();
            keep(left);
            keep(right);
            const auto freeEnd = [&](const TykMath::Point3d& p) {
                const auto it = endCounts.find(Point2d(p.x, p.y));
                return it != endCounts.end() && it->second == 1;
            };
            // Distance between the chain's ends with the change of half-width as third coordinate:
            // a chain that returns to its start has 0 and gets no cap.
            const double span = std::sqrt((p0.x - pn.x) * (p0.x - pn.x) + (p0.y - pn.y) * (p0.y - pn.y) +
                                          (r0 - rn) * (r0 - rn));
            if (freeEnd(p0) && r0 > R && span > 1) {
                SegmentChain* cap =
                    genArc(TykMath::Point3d(p0.x, p0.y, r0), TykMath::Point3d(ls.x, ls.y, ls.z),
                           TykMath::Point3d(rs.x, rs.y, rs.z));
                // The cap now belongs to the result or is already freed; cap points to a fresh
                // empty chain, which is what delete removes.
                keep(cap);
                delete cap;
            }
            if (freeEnd(pn) && rn > R && span > 1) {
                SegmentChain* cap =
                    genArc(TykMath::Point3d(pn.x, pn.y, rn), TykMath::Point3d(le.x, le.y, le.z),
                           TykMath::Point3d(re.x, re.y, re.z));
                keep(cap);
                delete cap;
            }
        }
        delete middle;
        delete left;
        delete right;
    }
    // One width without a depth discards all chains built so far, so no partial cut is returned.
    if (gauge.failed()) {
        freeAll(result);
        return {};
    }
    return result;
}

// Approximates the shorter arc between the two points around centre, at the depth of from. It runs
// by increasing angle, so it may begin at to.
SegmentChain* PathTools::genArc(const TykMath::Point3d& centre, const TykMath::Point3d& from,
                                const TykMath::Point3d& to)
{
    auto* arc = new SegmentChain();
    const double r = xyDistance(centre, from);
    const auto angleOf = [&](const TykMath::Point3d& p) {
        double a = std::atan2(p.y - centre.y, p.x - centre.x);
        if (a <= 0)
            a += 2 * std::numbers::pi;
        return a;
    };
    const double a1 = angleOf(from), a2 = angleOf(to);
    double start = std::min(a1, a2), stop = std::max(a1, a2);
    // The way across angle 0 is shorter: 10 and 350 degrees become 350 to 370, a span of 20
    // instead of 340.
    if (stop - start > std::numbers::pi) {
        std::swap(start, stop);
        stop += 2 * std::numbers::pi;
    }
    const double span = stop - start;
    // About two segments per unit of arc. An arc shorter than half a unit gives n = 0 and an empty
    // chain, and at, which divides by n, is not called.
    const int n = int(2 * r * span);
    const auto at = [&](int k) {
        const double a = start + span * k / n;
        return TykMath::Point3d(centre.x + r * std::cos(a), centre.y + r * std::sin(a), from.z);
    };
    for (int k = 0; k < n; ++k)
        arc->addSegment(makeSegment(at(k), at(k + 1), Segment()));
    return arc;
}

void PathTools::pathMove(Path* path, const TykMath::Point3d& from, const TykMath::Point3d& to,
                         bool allowShallow)
{
    const double length = from.distanceTo(to);
    // At scale 2 a length of 3 gives 6 points in between and then the exact end, so the spacing is
    // 3/7 and stays below 1 / scale.
    const int n = int(path->scale() * length);
    const auto put = [&](double x, double y, double z) {
        path->put(x, y, allowShallow ? z : std::max(z, MinDepth));
    };
    for (int i = 1; i <= n; ++i) {
        const double u = double(i) / (n + 1);
        put(from.x + u * (to.x - from.x), from.y + u * (to.y - from.y), from.z + u * (to.z - from.z));
    }
    put(to.x, to.y, to.z);
}

void PathTools::rampZ(Path* path, double depth)
{
    const double x = path->isEmpty() ? 0.0 : path->lastX();
    const double y = path->isEmpty() ? 0.0 : path->lastY();
    const double z = path->isEmpty() ? 0.0 : path->lastZ();
    // From 1 to 2.6 at scale 2 this gives 1.5, 2 and 2.5, and the last line puts the exact 2.6.
    const int n = int(std::abs(z - depth) * path->scale());
    const double step = (depth > z ? 1.0 : -1.0) / path->scale();
    for (int i = 1; i <= n; ++i)
        path->put(x, y, z + i * step);
    path->put(x, y, depth);
}

// Follows chains that are already cut, at MinDepth, from the first endpoint of the route to the
// last, then sinks to the depth of the last. The route must not be empty.
void PathTools::pathBackTrack(Path* path, const QList<EndPoint*>& route, const EndsMap& ends)
{
    Path retrace(path->scale());
    const auto travel = [&](TykMath::Point3d& at, const TykMath::Point3d& to) {
        const TykMath::Point3d target(to.x, to.y, MinDepth);
        const int n = int(path->scale() * xyDistance(at, target));
        for (int i = 1; i <= n; ++i) {
            const double u = double(i) / (n + 1);
            retrace.put(at.x + u * (target.x - at.x), at.y + u * (target.y - at.y), MinDepth);
        }
        retrace.put(target.x, target.y, MinDepth);
        at = target;
    };
    for (qsizetype i = 0; i + 1 < route.size(); ++i) {
        const EndPoint* from = route[i];
        const EndPoint* to = route[i + 1];
        SegmentChain* chain = nullptr;
        // Neighbours on the route are linked by a chain that stands in the done list of both.
        for (SegmentChain* c : from->done)
            if (to->done.contains(c)) {
                chain = c;
                break;
            }
        if (!chain)
            continue;
        const Ends chainEnds = ends.value(chain);
        if (to != chainEnds.end) {
            TykMath::Point3d at = chainEnds.end->position;
            for (qsizetype k = chain->segments.size() - 1; k >= 0; --k)
                travel(at, startOf(chain->segments[k]));
        } else {
            TykMath::Point3d at = chainEnds.start->position;
            for (const Segment& s : chain->segments)
                travel(at, endOf(s));
        }
    }
    // The order matters: the bit goes to MinDepth where it stands, then travels, then goes down at
    // the far end.
    rampZ(path, MinDepth);
    path->append(&retrace);
    rampZ(path, route.last()->position.z);
}

// Orders the chains by a walk through a graph. Each endpoint lists its uncut chains in chains and
// its cut ones in done; stack holds the endpoints to return to. The walk goes on from where it
// stands, else retraces to an endpoint with work left, else jumps. The first and last segments of
// the chains may be altered, and position is read as the start and left at the last endpoint
// reached.
PathList PathTools::outputPaths(const QList<SegmentChain*>& chains, int scale, TykMath::Point3d* position)
{
    PathList result;
    QList<EndPoint*> endpoints;
    EndsMap ends;
    for (SegmentChain* chain : chains) {
        if (chain->isEmpty())
            continue;
        EndPoint* startEp = nullptr;
        EndPoint* endEp = nullptr;
        const TykMath::Point3d s = chainStart(chain), e = chainEnd(chain);
        for (EndPoint* ep : std::as_const(endpoints)) {
            // The else keeps one endpoint from serving both ends of a chain, so a closed chain
            // gets two and the direction test against chainEnds.start stays unambiguous.
            if (!startEp && xyDistance(ep->position, s) <= 0.01)
                startEp = ep;
            else if (!endEp && xyDistance(ep->position, e) <= 0.01)
                endEp = ep;
        }
        if (startEp) {
            // Snapped onto the shared endpoint, depth included, so chains that meet there have no
            // small step.
            Segment& f = chain->segments.first();
            f.startX = startEp->position.x;
            f.startY = startEp->position.y;
            f.startZ = startEp->position.z;
        } else {
            startEp = new EndPoint{s, true, {}, {}};
            endpoints.append(startEp);
        }
        if (endEp) {
            Segment& l = chain->segments.last();
            l.endX = endEp->position.x;
            l.endY = endEp->position.y;
            l.endZ = endEp->position.z;
        } else {
            endEp = new EndPoint{e, true, {}, {}};
            endpoints.append(endEp);
        }
        ends.insert(chain, Ends{startEp, endEp});
        for (EndPoint* ep : {startEp, endEp}) {
            ep->chains.append(chain);
            // leaf is settled here, while all chains are uncut; cutting empties chains later but
            // does not change leaf.
            if (ep->chains.size() != 1)
                ep->leaf = false;
        }
    }

    auto* path = new Path(scale);
    QList<EndPoint*> stack;
    EndPoint* current = nullptr;
    TykMath::Point3d at = *position;
    for (;;) {
        EndPoint* next = nullptr;
        if (current) {
            if (!current->chains.isEmpty()) {
                next = current;
            } else if (!stack.isEmpty()) {
                // Each popped endpoint goes into the route, even without work left, because
                // pathBackTrack needs neighbours that share a cut chain. If none has work, the
                // stack is empty and the search below takes over.
                QList<EndPoint*> route{current};
                EndPoint* found = nullptr;
                while (!stack.isEmpty()) {
                    EndPoint* ep = stack.takeLast();
                    route.append(ep);
                    if (!ep->chains.isEmpty()) {
                        found = ep;
                        break;
                    }
                }
                if (found) {
                    path->setMark(path->stepCount(), 0);
                    pathBackTrack(path, route, ends);
                    path->setMark(path->stepCount(), 0);
                    current = found;
                    next = found;
                }
            }
            at = current->position;
        }
        if (!next) {
            double best = std::numeric_limits<double>::infinity();
            bool leafSeen = false;
            for (EndPoint* ep : std::as_const(endpoints)) {
                if (ep->chains.isEmpty())
                    continue;
                const double d = xyDistance(at, ep->position);
                // The first leaf replaces any endpoint found so far, however near, and from then
                // on just leaves compete. So the nearest leaf wins, or the nearest endpoint if no
                // leaf has work.
                if (ep->leaf && !leafSeen) {
                    leafSeen = true;
                    next = ep;
                    best = d;
                } else if (ep->leaf == leafSeen && d < best) {
                    next = ep;
                    best = d;
                }
            }
            if (!next)
                break;
        }
        SegmentChain* chain = next->chains.first();
        for (SegmentChain* c : std::as_const(next->chains))
            if (c->length < chain->length)
                chain = c;
        next->chains.removeOne(chain);
        next->done.append(chain);
        // A leaf has one chain and so nothing to come back for. Other endpoints are pushed on each
        // departure, which makes the stack the trail of the current walk.
        if (!next->leaf)
            stack.append(next);
        // After going on or retracing, at equals the new start, so this holds only after a jump of
        // more than 0.5; a shorter jump stays in the same path.
        if (xyDistance(at, next->position) > 0.5 && !path->isEmpty()) {
            // A path of one point is dropped here as at the end: carried on,
            // its point would be joined to the far endpoint by a cut straight
            // through the material.
            if (path->stepCount() > 0) {
                path->end();
                result.append(path);
            } else {
                delete path;
            }
            path = new Path(scale);
        }
        const Ends chainEnds = ends.value(chain);
        const bool forward = chainEnds.start == next;
        TykMath::Point3d from = next->position;
        const auto stretch = [&](const TykMath::Point3d& to) {
            pathMove(path, from, to, false);
            from = to;
        };
        if (forward) {
            for (const Segment& s : chain->segments)
                stretch(endOf(s));
        } else {
            for (qsizetype k = chain->segments.size() - 1; k >= 0; --k)
                stretch(startOf(chain->segments[k]));
        }
        EndPoint* reached = forward ? chainEnds.end : chainEnds.start;
        current = reached;
        *position = reached->position;
        // Removed at both ends, or the chain would be cut a second time from the far side.
        reached->chains.removeOne(chain);
        reached->done.append(chain);
    }
    if (path->stepCount() > 0) {
        path->end();
        result.append(path);
    } else {
        delete path;
    }
    qDeleteAll(endpoints);
    return result;
}
