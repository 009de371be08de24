// One parametric curve of an outline over the curve kernel layer.
#include "curves/SmCurve.h"

#include "curves/CurveView.h"
#include "curves/SmCompositeCurve.h"
#include "curves/SmControlPointArray.h"
#include "curves/SmKnotArray.h"
#include "curves/SmMap.h"
#include "curves/SmPointArray.h"
#include "curves/SplineUtil.h"
#include "platform/nurbs/CubicFit.h"
#include "platform/nurbs/CurveQueries.h"
#include "platform/nurbs/OffsetBuilder.h"
#include "platform/nurbs/Tessellation.h"

#include "core/Fio.h"
#include "core/JobShare.h"
#include "core/RowThreads.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cmath>

using nurbs::CurveQueries;
using nurbs::Spline;
using nurbs::Vec3;

namespace {

// What one point of a curve measured by length costs, in the cells of work
// RowThreads weighs threads by: a thread for every 64 points or so.
constexpr long long PointCost = 1 << 14;
// The points a thread takes at a time on a long curve.
constexpr int PointChunk = 256;

// Records never hold more control points than this; a larger count is a corrupt record.
constexpr int kMaxRecordPoints = 1000000;

// The side normal of a tangent: to the right of the travel, outward on a counter-clockwise loop.
Vec3 sideNormal(const Vec3& t)
{
    return Vec3(t.y, -t.x, 0).normalized();
}

Spline lineSpline(const Vec3& a, const Vec3& b)
{
    Spline s = Spline::line(a, b);
    s.reparametrizeByArcLength();
    return s;
}

double clampDepth(double v, double depth)
{
    return std::clamp(v, 0.0, std::max(0.0, depth));
}

// Raises each grid row (or column) to the profile's depth where the profile crosses x = the
// row's (or column's) index; the profile is walked forward, so crossings come in order.
void extrudeLines(const Spline& curve, double* grid, int w, int h, double depth, bool rows)
{
    const int lines = rows ? h : w, cells = rows ? w : h;
    double start = curve.startParam();
    for (int k = 0; k < lines; ++k) {
        double t;
        if (!CurveQueries::crossingAtX(curve, k, start, &t))
            continue;
        start = t;
        const double v = clampDepth(depth - curve.point(t).y, depth);
        for (int i = 0; i < cells; ++i) {
            double& cell =
                rows ? grid[size_t(k) * size_t(w) + size_t(i)] : grid[size_t(i) * size_t(w) + size_t(k)];
            if (cell < v)
                cell = v;
        }
    }
}

// Rotation about +z by angle radians, as a row-major 3 x 3 matrix.
void rotationZ(double angle, double m[9])
{
    double c = std::cos(angle), s = std::sin(angle);
    double r[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    std::copy(r, r + 9, m);
}

// Offsets every composite by distance to one side (toward the side normal or away) and gives
// the union of the pieces' boxes.
std::vector<Spline> offsetAll(const std::vector<SmCompositeCurve::KernelComposite>& K, bool towardNormal,
                              bool cornerStyle, double distance)
{
    std::vector<Spline> out;
    for (const SmCompositeCurve::KernelComposite& k : K)
        for (Spline& p : nurbs::OffsetBuilder::offsetChain(
                 k, towardNormal, cornerStyle ? nurbs::OffsetBuilder::Sharp : nurbs::OffsetBuilder::Round,
                 distance))
            out.push_back(std::move(p));
    return out;
}

// The largest distance in [lo, hi] (to within 25 units) at which the offset stays on the board
// box E; its offset curves go to curves (left empty when no distance succeeded).
double bisectOffset(const std::vector<SmCompositeCurve::KernelComposite>& K, bool plusSide, bool cornerStyle,
                    const nurbs::Box& E, std::vector<Spline>& curves, double lo, double hi)
{
    curves.clear();
    for (int guard = 0; guard < 64; ++guard) {
        if (std::fabs(hi) - std::fabs(lo) <= 25.0)
            return lo;
        double mid = 0.5 * (lo + hi);
        std::vector<Spline> pieces = offsetAll(K, plusSide, cornerStyle, mid);
        if (pieces.empty()) {
            hi = mid;
            continue;
        }
        nurbs::Box box;
        for (const Spline& p : pieces) {
            nurbs::Box b;
            if (!CurveQueries::tightBox(p, &b))
                b = p.hullBox();
            box.add(b);
        }
        if (box.isInside(E, 1.0)) {
            curves = std::move(pieces);
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

} // namespace

SmCurve::SmCurve() = default;

SmCurve::SmCurve(const SmCurve& other)
{
    *this = other;
}

SmCurve::~SmCurve() = default;

SmCurve& SmCurve::operator=(const SmCurve& other)
{
    if (this == &other || !other.m_curve)
        return *this;
    m_kind = other.m_kind;
    m_params = other.m_params;
    if (m_kind == KindArc || m_kind == KindEllipse) {
        m_cx = other.m_cx;
        m_cy = other.m_cy;
        m_cz = other.m_cz;
        m_clockwise = other.m_clockwise;
    }
    setCurve(new Spline(*other.m_curve));
    return *this;
}

bool SmCurve::needCurve(const char* warning) const
{
    if (m_curve)
        return true;
    qWarning("%s", warning);
    return false;
}

void SmCurve::setCurve(Spline* curve)
{
    if (!curve)
        return;
    if (curve != m_curve.get())
        m_curve.reset(curve);
    // The tight box is kept for an ellipse alone, the one kind that reads it (its
    // inner distance): the kernel's search for it costs more than everything else
    // a traced outline's curve is made with. Every maker sets the kind first.
    if (m_kind == KindEllipse) {
        if (!m_box)
            m_box = std::make_unique<nurbs::Box>();
        nurbs::Box b;
        if (!CurveQueries::tightBox(*m_curve, &b))
            b = m_curve->hullBox();
        *m_box = b;
    } else {
        m_box.reset();
    }
    if (m_kind == KindNone) {
        if (m_curve->isLinear(0.1))
            m_kind = KindLine;
        else if (m_curve->isCircularArc(1e-6))
            m_kind = KindArc;
        else
            m_kind = KindBSpline;
    }
}

bool SmCurve::createCurve(SmPointArray* points, SmKnotArray* knots, unsigned long degree)
{
    if (!points || !knots || knots->getNumberOfKnots() == 0 || points->getNumberOfPoints() == 0)
        return false;
    std::vector<double> values;
    std::vector<int> runs;
    for (double k : knots->getArray()) {
        if (!values.empty() && k == values.back())
            ++runs.back();
        else {
            values.push_back(k);
            runs.push_back(1);
        }
    }
    Spline s = degree >= 1 && degree <= 15
                   ? Spline::fromKnotRuns(int(degree), points->getArray(), values, runs)
                   : Spline();
    if (!s.isValid()) {
        qWarning("Error creating SmCurve. IwBSplineCurve::CreateCanonical() failed.");
        return false;
    }
    if (s.degree() == 2)
        s.elevateDegree(3);
    setCurve(new Spline(std::move(s)));
    m_kind = KindBSpline;
    return true;
}

bool SmCurve::makeLine(double x0, double y0, double z0, double x1, double y1, double z1)
{
    double dx = x1 - x0, dy = y1 - y0, dz = z1 - z0;
    if (dx * dx + dy * dy + dz * dz < 1e-24)
        return false;
    Spline s = Spline::line({x0, y0, z0}, {x1, y1, z1});
    if (!s.isValid()) {
        qDebug(
            "SmCurve::makeLine: CreateLineSegment failed for (%f, %f, %f) -> (%f, %f, %f) -- no curve made",
            x0, y0, z0, x1, y1, z1);
        return false;
    }
    if (!s.reparametrizeByArcLength()) {
        qDebug("SmCurve::makeLine: ReparametrizeWithArcLength failed for (%f, %f, %f) -> (%f, %f, %f) -- "
               "discarding "
               "the line",
               x0, y0, z0, x1, y1, z1);
        return false;
    }
    m_kind = KindLine;
    setCurve(new Spline(std::move(s)));
    return true;
}

bool SmCurve::makeArc(double xc, double yc, double zc, double radius, double startAngle, double endAngle,
                      bool clockwise)
{
    auto degrees = [](double a) {
        double d = a * 180.0 / M_PI;
        if (d < 0.0)
            d += 360.0;
        if (d > 360.0)
            d = 360.0;
        return d;
    };
    double s = degrees(startAngle), e = degrees(endAngle);
    Spline arc =
        clockwise ? Spline::arc({xc, yc, zc}, radius, e, s) : Spline::arc({xc, yc, zc}, radius, s, e);
    if (!arc.isValid() || !arc.reparametrizeByArcLength())
        return false;
    m_kind = KindArc;
    m_cx = xc;
    m_cy = yc;
    m_cz = zc;
    setCurve(new Spline(std::move(arc)));
    if (clockwise)
        m_curve->reverse();
    m_clockwise = clockwise;
    return true;
}

bool SmCurve::makeCircle(double xc, double yc, double zc, double radiusA, double radiusB, double rotation)
{
    Vec3 a(std::cos(rotation), std::sin(rotation), 0), b(-std::sin(rotation), std::cos(rotation), 0);
    Spline e = Spline::ellipse({xc, yc, zc}, a, b, radiusA, radiusB);
    if (!e.isValid() || !e.reparametrizeByArcLength())
        return false;
    m_kind = KindEllipse;
    m_cx = xc;
    m_cy = yc;
    m_cz = zc;
    setCurve(new Spline(std::move(e)));
    return true;
}

bool SmCurve::makeBezier(double x0, double y0, double z0, double x1, double y1, double z1, double x2,
                         double y2, double z2, double x3, double y3, double z3)
{
    Spline b = Spline::cubicBezier({x0, y0, z0}, {x1, y1, z1}, {x2, y2, z2}, {x3, y3, z3});
    if (!b.isValid()) {
        qDebug("SmCurve::makeBezier: CreateCanonical failed for (%f, %f) (%f, %f) (%f, %f) (%f, %f) -- no "
               "curve made",
               x0, y0, x1, y1, x2, y2, x3, y3);
        return false;
    }
    if (!b.reparametrizeByArcLength()) {
        qDebug("SmCurve::makeBezier: ReparametrizeWithArcLength failed for (%f, %f) -> (%f, %f) -- "
               "discarding the "
               "curve",
               x0, y0, x3, y3);
        return false;
    }
    m_kind = KindBezier;
    setCurve(new Spline(std::move(b)));
    return true;
}

bool SmCurve::makeSpiral(double x, double y, double a, double b, double c)
{
    // Sample the spiral about every 5 degrees and interpolate; ten samples at least.
    int n = std::max(10, int(std::ceil(std::fabs(c) / (5.0 * M_PI / 180.0))));
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || c == 0.0 || n > 100000)
        return false;
    std::vector<Vec3> pts;
    for (int i = 0; i <= n; ++i) {
        double th = c * i / n;
        double r = a + b * std::fabs(th);
        pts.emplace_back(x + r * std::cos(th), y + r * std::sin(th), 0.0);
    }
    Spline s = CurveQueries::interpolate(pts, nullptr, nullptr);
    if (!s.isValid())
        return false;
    m_kind = KindSpiral;
    setCurve(new Spline(std::move(s)));
    return true;
}

double SmCurve::length() const
{
    if (!needCurve("Error in SmCurve::length(), getCurve() failed."))
        return 0.0;
    return m_curve->length();
}

double SmCurve::preciseLengthBetween(double a, double b) const
{
    double plain = m_curve->lengthBetween(a, b);
    double precise = CurveQueries::length(*m_curve, a, b, 0.001);
    if (precise > 2.0 * plain || precise < 0.5 * plain)
        return plain;
    return precise;
}

double SmCurve::preciseLength() const
{
    if (!needCurve("Error in SmCurve::length(), getCurve() failed."))
        return 0.0;
    return preciseLengthBetween(m_curve->startParam(), m_curve->endParam());
}

double SmCurve::polygonLength() const
{
    if (!needCurve("Error in SmCurve::polygonLength(), getCurve() failed."))
        return 0.0;
    const std::vector<Vec3>& p = m_curve->controlPoints();
    double sum = 0.0;
    for (size_t i = 1; i < p.size(); ++i)
        sum += p[i].distanceTo(p[i - 1]);
    return sum;
}

double SmCurve::startParam() const
{
    if (!needCurve("Error in SmCurve::startParam(), startParam() failed."))
        return 0.0;
    return m_curve->startParam();
}

double SmCurve::endParam() const
{
    if (!needCurve("Error in SmCurve::endParam(), getCurve() failed."))
        return 0.0;
    return m_curve->endParam();
}

bool SmCurve::startPt(double& x, double& y) const
{
    double z;
    return startPt(x, y, z);
}

bool SmCurve::startPt(double& x, double& y, double& z) const
{
    if (!needCurve("Error in SmCurve::startPt(), getCurve() failed."))
        return false;
    Vec3 p = m_curve->startPoint();
    x = p.x;
    y = p.y;
    z = p.z;
    return true;
}

bool SmCurve::endPt(double& x, double& y) const
{
    double z;
    return endPt(x, y, z);
}

bool SmCurve::endPt(double& x, double& y, double& z) const
{
    if (!needCurve("Error in SmCurve::endPt(), getCurve() failed."))
        return false;
    Vec3 p = m_curve->endPoint();
    x = p.x;
    y = p.y;
    z = p.z;
    return true;
}

bool SmCurve::midPt(double& x, double& y) const
{
    double z;
    return midPt(x, y, z);
}

bool SmCurve::midPt(double& x, double& y, double& z) const
{
    if (!needCurve("Error in SmCurve::midPt(), getCurve() failed."))
        return false;
    // The middle of the curve's own interval, also for a piece split off another curve.
    double a = m_curve->startParam(), b = m_curve->endParam();
    Vec3 p = m_curve->point(a + 0.5 * (b - a));
    x = p.x;
    y = p.y;
    z = p.z;
    return true;
}

bool SmCurve::getCenter(double& x, double& y) const
{
    double z;
    return getCenter(x, y, z);
}

bool SmCurve::getCenter(double& x, double& y, double& z) const
{
    if (m_kind != KindArc && m_kind != KindEllipse)
        return false;
    x = m_cx;
    y = m_cy;
    z = m_cz;
    return true;
}

bool SmCurve::getPointAtDistance(double d, double& x, double& y) const
{
    if (!needCurve("Error in SmCurve::getPointAtDistance(), getCurve() failed."))
        return false;
    double len = length();
    if (!(d <= len) || !(len > 0.0))
        return false;
    double a = m_curve->startParam(), b = m_curve->endParam();
    Vec3 p = m_curve->point(a + (d / len) * (b - a));
    x = p.x;
    y = p.y;
    return true;
}

bool SmCurve::getPointAtPreciseDistance(double d, double& x, double& y) const
{
    if (!needCurve("Error in SmCurve::getPointAtPreciseDistance(), getCurve() failed."))
        return false;
    double len = preciseLength();
    if (!(d <= len) || !(len > 0.0))
        return false;
    double a = m_curve->startParam(), b = m_curve->endParam();
    Vec3 p = m_curve->point(a + (d / len) * (b - a));
    x = p.x;
    y = p.y;
    return true;
}

double SmCurve::paramAtLength(double s) const
{
    if (!needCurve("Error in SmCurve::paramAtLength(), getCurve() failed."))
        return 0.0;
    if (!(s <= length()))
        return 0.0;
    return m_curve->startParam() + s;
}

double SmCurve::getParam(unsigned int i) const
{
    if (i >= unsigned(m_params.size())) {
        qWarning("Error in SmCurve::getParam(index = %u), index out of bounds (0,%u).", i,
                 unsigned(m_params.size()));
        return 0.0;
    }
    return m_params[qsizetype(i)];
}

bool SmCurve::evaluatePt(double t, double& x, double& y) const
{
    double z;
    return evaluatePt(t, x, y, z);
}

bool SmCurve::evaluatePt(double t, double& x, double& y, double& z) const
{
    if (!needCurve("Error in SmCurve::evaluatePt(), getCurve() failed."))
        return false;
    double a = m_curve->startParam(), b = m_curve->endParam();
    if (a > b) {
        qWarning("SmCurve::evaluatePt(): degenerate curve range [%g,%g] - skipping", a, b);
        x = y = z = 0.0;
        return false;
    }
    Vec3 p = m_curve->point(t);
    x = p.x;
    y = p.y;
    z = p.z;
    return true;
}

bool SmCurve::evaluate(QList<double>& out, double step)
{
    if (!needCurve("Error in SmCurve::evaluate(), getCurve() failed."))
        return false;
    double a = m_curve->startParam(), b = m_curve->endParam();
    double w = b - a;
    double len = length();
    // A step of no length would never end the walk.
    if (!(w > 0.0) || !(len > 0.0) || !(step > 0.0)) {
        qWarning("SmCurve::evaluate(): degenerate curve (paramLen=%g euclidLen=%g) - skipping", w, len);
        return false;
    }
    // A length measured a hair above a whole number of steps (10.000000000000002 for a
    // 10-unit line) must not add a step.
    double n = std::max(1.0, std::ceil(len / step - 1e-9));
    double h = (w / n) * (w / len);
    m_params.reserve(m_params.size() + qsizetype(std::ceil(w / h)) + 1);
    // The parameters first, as the walk adds them up; then the points, which
    // on a curve measured by length each take a few Newton steps, on a few
    // threads for a long curve (the spline is only read).
    std::vector<double> at;
    at.reserve(size_t(std::ceil(w / h)) + 1);
    double t = a;
    while (t < b) {
        m_params.append(t);
        at.push_back(t);
        t += h;
    }
    if (t < b + step / 2) {
        m_params.append(t);
        at.push_back(b);
    }
    std::vector<Vec3> points(at.size());
    const nurbs::Spline& spline = *m_curve;
    if (at.size() >= size_t(PointChunk) * 4) {
        // A long curve (a large disc's outline has thousands of points): on
        // every hardware thread, in chunks to whichever is free. Each point
        // is its own, so the count of threads changes none of them.
        const int chunks = int((at.size() + PointChunk - 1) / PointChunk);
        JobShare::run(chunks, int(RowThreads::hardwareThreads()), JobShare::Helpers::Pool, [&](int chunk) {
            const size_t end = std::min(at.size(), size_t(chunk + 1) * PointChunk);
            for (size_t i = size_t(chunk) * PointChunk; i < end; ++i)
                points[i] = spline.point(at[i]);
        });
    } else {
        RowThreads::run(int(at.size()), static_cast<long long>(at.size()) * PointCost, [&](int first, int last) {
            for (int i = first; i < last; ++i)
                points[size_t(i)] = spline.point(at[size_t(i)]);
        });
    }
    out.reserve(out.size() + 3 * qsizetype(points.size()));
    for (const Vec3& p : points)
        out << p.x << p.y << p.z;
    return true;
}

bool SmCurve::closestPoint(int x, int y, double& param, double& distance) const
{
    if (!m_curve) {
        qWarning("Error in SmCurve::closestPoint(), getCurve() failed.");
        param = 0.0;
        distance = 0.0;
        return false;
    }
    double t, d;
    if (!CurveQueries::closestPoint(*m_curve, Vec3(x, y, 0), &t, &d))
        return false;
    param = t;
    distance = d;
    return true;
}

bool SmCurve::closestPoint(int x, int y, double& distance, int* along, double* px, double* py) const
{
    if (!needCurve("Error in SmCurve::closestPoint(), getCurve() failed."))
        return false;
    double t, d;
    if (!CurveQueries::closestPoint(*m_curve, Vec3(x, y, 0), &t, &d))
        return false;
    distance = d;
    if (along)
        *along = int(m_curve->lengthBetween(m_curve->startParam(), t));
    Vec3 p = m_curve->point(t);
    if (px)
        *px = p.x;
    if (py)
        *py = p.y;
    return true;
}

bool SmCurve::preciseClosestPoint(int x, int y, double& distance, int* along, double* px, double* py) const
{
    if (!needCurve("Error in SmCurve::closestPoint(), getCurve() failed."))
        return false;
    double t, d;
    if (!CurveQueries::closestPoint(*m_curve, Vec3(x, y, 0), &t, &d))
        return false;
    distance = d;
    if (along)
        *along = int(preciseLengthBetween(m_curve->startParam(), t));
    Vec3 p = m_curve->point(t);
    if (px)
        *px = p.x;
    if (py)
        *py = p.y;
    return true;
}

bool SmCurve::isNear(int x, int y, int tolerance) const
{
    if (!needCurve("Error in SmCurve::isNear(), getCurve() failed."))
        return false;
    double t, d = 10.0 * tolerance;
    return CurveQueries::closestPoint(*m_curve, Vec3(x, y, 0), &t, &d) && d < tolerance;
}

bool SmCurve::getBoundingBox(double& minX, double& minY, double& maxX, double& maxY, bool extend) const
{
    double a = m_curve ? m_curve->startParam() : 0.0, b = m_curve ? m_curve->endParam() : 0.0;
    if (!m_curve || !(b - a > 0.0)) {
        if (!m_curve)
            qWarning("Error in SmCurve::getBoundingBox(), getCurve() failed.");
        minX = minY = maxX = maxY = 0.0;
        return false;
    }
    double w = b - a;
    // A curve measured by length spans its length in parameter: no integration
    // is needed to know how many samples one per unit makes.
    double h = w / std::max(m_curve->hasLengthParameter() ? w : length(), 10.0);
    Vec3 p = m_curve->point(a);
    if (extend) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    } else {
        minX = maxX = p.x;
        minY = maxY = p.y;
    }
    long steps = std::max(1L, long(std::floor(w / h + 1e-9)));
    // As many samples as steps of one unit along the curve, taken at even
    // steps of the spline's own parameter: the box needs points on the curve,
    // not their spacing, and each length lookup costs a numerical integration.
    const double ua = m_curve->toInner(a), ub = m_curve->toInner(b);
    const auto widen = [&](double u) {
        const Vec3 q = m_curve->innerPoint(u);
        if (q.x < minX)
            minX = q.x;
        else if (q.x > maxX)
            maxX = q.x;
        if (q.y < minY)
            minY = q.y;
        else if (q.y > maxY)
            maxY = q.y;
    };
    for (long k = 1; k <= steps; ++k)
        widen(k == steps ? ub : ua + (ub - ua) * double(k) / double(steps));
    // The points where the pieces meet too: a circle's pieces meet at its
    // quarter points, its extremes, which a carving's extent (truncated to
    // whole units) must reach.
    double last = ua;
    for (double u : m_curve->innerKnots())
        if (u > ua && u < ub && u != last) {
            widen(u);
            last = u;
        }
    return true;
}

bool SmCurve::getTightBoundingBox(double* minX, double* minY, double* maxX, double* maxY) const
{
    if (minX)
        *minX = 0.0;
    if (minY)
        *minY = 0.0;
    if (maxX)
        *maxX = 0.0;
    if (maxY)
        *maxY = 0.0;
    if (!needCurve("Error in SmCurve::getTightBoundingBox(). IwCurve::getCurve() failed."))
        return false;
    nurbs::Box b;
    if (!CurveQueries::tightBox(*m_curve, &b)) {
        qWarning(
            "Error calculating tight bounding box for SmCurve. IwCurve::CalculateTightBoundingBox() failed.");
        return false;
    }
    if (minX)
        *minX = b.min.x;
    if (minY)
        *minY = b.min.y;
    if (maxX)
        *maxX = b.max.x;
    if (maxY)
        *maxY = b.max.y;
    return true;
}

void SmCurve::transform(double x0, double y0, double x1, double y1, double sx, double sy)
{
    if (!needCurve("Error in SmCurve::transform(), getCurve() failed."))
        return;
    double m[9] = {sx, 0, 0, 0, sy, 0, 0, 0, 1};
    m_curve->transform(m, Vec3(x1 - sx * x0, y1 - sy * y0, 0));
}

bool SmCurve::intersect(SmCurve* other, QList<double>& params, QList<double>& otherParams) const
{
    if (!m_curve || !other || !other->m_curve) {
        qWarning(!m_curve ? "Error1 in SmCurve::intersect(), getCurve() failed."
                          : "Error2 in SmCurve::intersect(), getCurve() failed.");
        params.clear();
        otherParams.clear();
        return false;
    }
    Vec3 s = m_curve->startPoint(), e = m_curve->endPoint();
    bool kept = false;
    for (const nurbs::Intersection& x : CurveQueries::intersect(*m_curve, *other->m_curve, 1e-5)) {
        if (x.kind != 1)
            continue;
        Vec3 p = m_curve->point(x.first);
        if (!(p.distanceTo(s) > 0.1) || !(p.distanceTo(e) > 0.1))
            continue;
        params.append(x.first);
        if (&otherParams != &params)
            otherParams.append(x.second);
        kept = true;
    }
    return kept;
}

bool SmCurve::intersectSelf(QList<double>& params) const
{
    if (!needCurve("Error in SmCurve::intersectSelf(), getCurve() failed."))
        return false;
    // Only crossings at a point have a parameter to report; overlaps are left out.
    bool found = false;
    for (const nurbs::Intersection& x : CurveQueries::intersectSelf(*m_curve, 1e-5)) {
        if (x.kind != 1)
            continue;
        params.append(x.first);
        found = true;
    }
    return found;
}

bool SmCurve::trim(double t, double keep)
{
    if (!needCurve("Error in SmCurve::trim(), getCurve() failed."))
        return false;
    double a = m_curve->startParam(), b = m_curve->endParam();
    if (!(t > a && t < b) || !(keep > a && keep < b))
        return false;
    Spline copy = *m_curve;
    bool ok = t > keep ? copy.trim(a, t) : copy.trim(t, b);
    if (!ok)
        return false;
    *m_curve = std::move(copy);
    return true;
}

bool SmCurve::split(double t, SmCurve*& second)
{
    if (!needCurve("Error in SmCurve::split(), getCurve() failed."))
        return false;
    if (!second)
        return false;
    double a = m_curve->startParam(), b = m_curve->endParam();
    if (!(t > a && t < b))
        return false;
    if (m_kind == KindBezier && m_curve->controlPointCount() >= 4) {
        SmPointArray cps;
        getControlPoints(&cps);
        DoublePoint bz[4], after[4];
        for (int i = 0; i < 4; ++i)
            bz[i] = DoublePoint(cps.x(i), cps.y(i));
        SplineUtil::splitBezier(bz, after, (t - a) / (b - a));
        if (!second->makeBezier(after[0].x, after[0].y, 0, after[1].x, after[1].y, 0, after[2].x, after[2].y,
                                0, after[3].x, after[3].y, 0))
            return false;
        return makeBezier(bz[0].x, bz[0].y, 0, bz[1].x, bz[1].y, 0, bz[2].x, bz[2].y, 0, bz[3].x, bz[3].y, 0);
    }
    Spline first = *m_curve, after;
    if (!first.split(t, after))
        return false;
    if (first.startParam() != a || first.endParam() != t || after.startParam() != t || after.endParam() != b)
        return false;
    *m_curve = std::move(first);
    second->m_kind = m_kind;
    if (m_kind == KindArc || m_kind == KindEllipse) {
        second->m_cx = m_cx;
        second->m_cy = m_cy;
        second->m_cz = m_cz;
    }
    second->setCurve(new Spline(std::move(after)));
    return true;
}

void SmCurve::reverse()
{
    if (m_curve)
        m_curve->reverse();
}

bool SmCurve::join(SmCurve* other)
{
    if (!other || !other->m_curve) {
        qWarning("Error in SmCurve::join(), getCurve() failed.");
        return false;
    }
    if (!m_curve) {
        setCurve(new Spline(*other->m_curve));
        return true;
    }
    return m_curve->join(*other->m_curve);
}

bool SmCurve::interpolatePoints(SmPointArray* points)
{
    if (!points || points->getNumberOfPoints() < 2)
        return false;
    const std::vector<Vec3>& p = points->getArray();
    size_t n = p.size();
    Vec3 t0 = p[1] - p[0], t1 = p[n - 1] - p[n - 2];
    if (p.front() == p.back()) {
        Vec3 both = t0 + t1;
        t0 = t1 = both;
    }
    Spline s = CurveQueries::interpolate(p, &t0, &t1);
    if (s.isValid()) {
        m_kind = KindBSpline;
        setCurve(new Spline(std::move(s)));
    }
    return true;
}

bool SmCurve::fitCurveToPoints(SmPointArray* points, bool closed, SmCurve*& result)
{
    if (!points || !result || points->getNumberOfPoints() < 4)
        return false;
    std::vector<Vec3> p;
    for (const Vec3& q : points->getArray())
        p.emplace_back(q.x, q.y, 0.0);
    size_t n = p.size();
    // Start tangent from a first interpolation through the points.
    Vec3 t0 = p[1] - p[0];
    Spline first = CurveQueries::interpolate(p, nullptr, nullptr);
    if (first.isValid()) {
        Vec3 d;
        first.derivatives(first.startParam(), nullptr, &d);
        if (d.squaredLength() > 0.0)
            t0 = d;
    }
    t0 = t0.normalized();
    Vec3 t1 = ((p[n - 1] - p[n - 2]) + (p[n - 2] - p[n - 3])).normalized();
    if (closed) {
        t0 = t1 = ((p[0] - p[n - 2]) + (p[1] - p[0])).normalized();
    }
    // The span count never drops below 1: short runs of 4 or 5 points get one or two spans.
    int s = int(std::min(double(n) - 5.0, std::max(4.0, 6.0 * std::sqrt(double(n - 1)) - 2.0)));
    s = std::max(1, s);
    Spline fitted;
    bool ok = nurbs::CubicFit::fit(p, t0, t1, s, fitted);
    if (!ok) {
        int low = std::min(4, s - 1), high = s;
        int m = (low + high) / 2;
        for (int tries = 0; tries < 9 && low >= 1; ++tries) {
            Spline attempt;
            if (nurbs::CubicFit::fit(p, t0, t1, m, attempt)) {
                fitted = std::move(attempt);
                ok = true;
                low = m;
            } else {
                high = m;
            }
            int next = (low + high) / 2;
            if (next == m)
                break;
            m = next;
        }
    }
    if (!ok || !fitted.reparametrizeByArcLength())
        return false;
    result->m_kind = KindBSpline;
    result->setCurve(new Spline(std::move(fitted)));
    return true;
}

void SmCurve::getControlPoints(SmPointArray* out) const
{
    if (!m_curve || !out) {
        qDebug("Not an IwBSplineCurve");
        return;
    }
    for (const Vec3& p : m_curve->controlPoints())
        out->appendPoint(p.x, p.y, p.z);
}

long SmCurve::getBezierControlPoints(SmControlPointArray* out) const
{
    if (!needCurve("Error in SmCurve::getBezierControlPoints(), getCurve() failed."))
        return 0;
    std::vector<nurbs::BezierPiece> pieces = m_curve->bezierPieces();
    if (out)
        for (const nurbs::BezierPiece& b : pieces)
            for (const Vec3& p : b.points)
                out->addPoint(p.x, p.y, p.z);
    return long(pieces.size());
}

long SmCurve::getBezierControlPoints(double tolerance, long count, SmPointArray* out) const
{
    if (!needCurve("Error in SmCurve::getBezierControlPoints(), getCurve() failed."))
        return 0;
    nurbs::Tessellation tess = nurbs::Tessellation::of(*m_curve, tolerance, count);
    size_t n = tess.params.size();
    if (n < 2)
        return 0;
    if (out) {
        for (size_t i = 1; i < n; ++i) {
            double dt = tess.params[i] - tess.params[i - 1];
            Vec3 a = tess.points[i - 1], b = tess.points[i];
            Vec3 c1 = a + tess.derivatives[i - 1] * (dt / 3.0), c2 = b - tess.derivatives[i] * (dt / 3.0);
            // Appended as they are: four points per piece, however close (addPoint would drop
            // near ones and break the grouping the callers read).
            out->appendPoint(a.x, a.y, a.z);
            out->appendPoint(c1.x, c1.y, c1.z);
            out->appendPoint(c2.x, c2.y, c2.z);
            out->appendPoint(b.x, b.y, b.z);
        }
    }
    return long(n) - 1;
}

bool SmCurve::tesselate(double tolerance, long count, SmPointArray* out) const
{
    if (!needCurve("Error in SmCurve::tesselate(), getCurve() failed."))
        return false;
    nurbs::Tessellation tess = nurbs::Tessellation::of(*m_curve, tolerance, count);
    if (tess.points.empty()) {
        qWarning("Error tesselating SmCurve.");
        return false;
    }
    if (out)
        for (const Vec3& p : tess.points)
            out->addPointNoDistanceCheck(p.x, p.y, p.z);
    return true;
}

void SmCurve::getEditPoints(SmPointArray* out) const
{
    if (!needCurve("Error in SmCurve::getEditPoints(), getCurve() failed.") || !out)
        return;
    int m = m_curve->controlPointCount();
    // At least one division, so that curves of two or three control points give their ends.
    int d = m - 3 == 1 ? 2 : std::max(1, m - 3);
    double a = m_curve->startParam(), b = m_curve->endParam(), w = b - a;
    for (int k = 0; k <= d; ++k) {
        Vec3 p = m_curve->point(k == d ? b : a + w * k / d);
        out->addPoint(p.x, p.y, p.z);
    }
}

bool SmCurve::getTangentBezPoint(double t, bool forward, double distance, double& x, double& y) const
{
    if (!m_curve)
        return false;
    Vec3 p, d;
    m_curve->derivatives(t, &p, &d);
    d = d.normalized();
    if (!forward)
        d = -d;
    x = p.x + d.x * distance;
    y = p.y + d.y * distance;
    return true;
}

void SmCurve::create3dPath(double depth, double& walked, double& total, bool refine, bool deepening)
{
    if (!needCurve("Error in SmCurve::create3dPath(), getCurve() failed."))
        return;
    if (refine) {
        double step = polygonLength() * 0.25;
        double a = m_curve->startParam(), b = m_curve->endParam();
        double len = m_curve->length();
        if (step > 0.0 && len > 0.0)
            for (double s = step; s < len - 1e-9; s += step)
                m_curve->insertKnot(m_curve->hasLengthParameter() ? a + s : a + (b - a) * s / len);
    }
    std::vector<Vec3> before = m_curve->controlPoints();
    for (size_t i = 0; i < before.size(); ++i) {
        if (i >= 1)
            walked += before[i].distanceTo(before[i - 1]);
        // A chain of no length has no ramp.
        double f = total > 0.0 ? walked / total : 0.0;
        if (!deepening)
            f = 1.0 - f;
        double g = refine ? -f * f : -f;
        Vec3 p = before[i];
        p.z = g * depth;
        m_curve->setControlPoint(int(i), p, m_curve->weight(int(i)));
    }
}

void SmCurve::draw(CurveView* view) const
{
    if (!view)
        return;
    if (!needCurve("Error in SmCurve::draw(), getCurve() failed."))
        return;
    const double t0 = m_curve->startParam();
    const double t1 = m_curve->endParam();
    const double len = m_curve->length();
    QList<QPointF> points;
    double x, y;
    // Two samples per unit of length; a curve of no length is drawn through its two ends.
    if (len > 0.0 && std::isfinite(len) && t1 > t0) {
        const double h = (t1 - t0) / (2.0 * len);
        const long n = static_cast<long>(std::floor((t1 - t0) / h + 1e-9));
        points.reserve(n + 2);
        for (long i = 0; i <= n; ++i)
            if (evaluatePt(t0 + i * h, x, y))
                points.append(QPointF(x, y));
        if (t0 + n * h < t1 - 1e-12 && evaluatePt(t1, x, y))
            points.append(QPointF(x, y));
    } else {
        if (evaluatePt(t0, x, y))
            points.append(QPointF(x, y));
        if (evaluatePt(t1, x, y))
            points.append(QPointF(x, y));
    }
    if (!view->makeCurrent())
        return;
    view->drawLineStrip(points);
}

bool SmCurve::writeToFile(const char* path) const
{
    if (!needCurve("Error in SmCurve::writeToFile(), getCurve() failed.") || !path)
        return false;
    QSaveFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QTextStream out(&file);
    out.setRealNumberPrecision(17);
    out << "degree " << m_curve->degree() << "\n";
    out << "points " << m_curve->controlPointCount() << "\n";
    for (int i = 0; i < m_curve->controlPointCount(); ++i) {
        const Vec3& p = m_curve->controlPoints()[size_t(i)];
        out << p.x << ' ' << p.y << ' ' << p.z << ' ' << m_curve->weight(i) << "\n";
    }
    const std::vector<double>& k = m_curve->innerKnots();
    out << "knots " << k.size() << "\n";
    for (double v : k)
        out << v << "\n";
    out.flush();
    return file.commit();
}

bool SmCurve::save(Fio* fio) const
{
    if (!needCurve("Error in SmCurve::save(), getCurve() failed.") || !fio)
        return false;
    const Spline& s = *m_curve;
    bool rational = s.isRational();
    bool threeD = false;
    for (const Vec3& p : s.controlPoints())
        if (p.z != 0.0)
            threeD = true;
    int n = s.controlPointCount() - 1;
    fio->writeInt(n);
    fio->writeInt(s.degree());
    fio->writeInt(rational ? 1 : 0);
    fio->writeInt(threeD ? 3 : 2);
    for (int i = 0; i <= n; ++i) {
        const Vec3& p = s.controlPoints()[size_t(i)];
        fio->writeFloat(p.x);
        fio->writeFloat(p.y);
        if (threeD)
            fio->writeFloat(p.z);
        if (rational)
            fio->writeFloat(s.weight(i));
    }
    // The knots of the polynomial pieces: a length parameter is not part of the record.
    for (double k : s.innerKnots())
        fio->writeFloat(k);
    return true;
}

bool SmCurve::load(Fio* fio)
{
    if (!fio)
        return false;
    int n = 0, degree = 0, rational = 0, dimension = 0;
    if (!fio->readInt(&n) || !fio->readInt(&degree) || !fio->readInt(&rational) || !fio->readInt(&dimension))
        return false;
    if (n < 1 || n >= kMaxRecordPoints || degree < 1 || degree > n || degree > 15 ||
        (rational != 0 && rational != 1) || (dimension != 2 && dimension != 3)) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return false;
    }
    // Points are read one by one, so a corrupt count ends at the end of the data instead of
    // allocating for it.
    std::vector<Vec3> pts;
    std::vector<double> weights;
    for (int i = 0; i <= n; ++i) {
        Vec3 p;
        double w = 1.0;
        if (!fio->readFloat(&p.x) || !fio->readFloat(&p.y))
            return false;
        if (dimension == 3 && !fio->readFloat(&p.z))
            return false;
        if (rational && !fio->readFloat(&w))
            return false;
        pts.push_back(p);
        weights.push_back(w);
    }
    std::vector<double> knots;
    for (int i = 0; i < n + degree + 2; ++i) {
        double k;
        if (!fio->readFloat(&k))
            return false;
        knots.push_back(k);
    }
    Spline s(degree, std::move(pts), std::move(knots), rational ? std::move(weights) : std::vector<double>{});
    if (!s.isValid()) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return false;
    }
    setCurve(new Spline(std::move(s)));
    return true;
}

Spline* SmCurve::getOrientedWidthAndHeight(double angle, int& width, int& height,
                                           SmCompositeCurve* startGuide, SmCompositeCurve* endGuide,
                                           SmCompositeCurve* middleGuide, SmCompositeCurve* baseGuide) const
{
    if (!needCurve("Error in SmCurve::getOrientedWidthAndHeight(), getCurve() failed."))
        return nullptr;
    nurbs::Box box;
    if (!CurveQueries::tightBox(*m_curve, &box))
        box = m_curve->sampledBox(m_curve->startParam(), m_curve->endParam(), 256);
    Vec3 P1(box.max.x, box.max.y, 0), P2(box.min.x, box.max.y, 0), P3(box.min.x, box.min.y, 0),
        P4(box.max.x, box.min.y, 0);
    double D = std::max({std::fabs(box.min.x), std::fabs(box.min.y), std::fabs(box.min.z),
                         std::fabs(box.max.x), std::fabs(box.max.y), std::fabs(box.max.z)});
    Vec3 S, E;
    if (angle == 0.0) {
        S = P3;
        E = P2;
    } else if (angle == 90.0) {
        S = P2;
        E = P1;
    } else if (angle == 180.0) {
        S = P4;
        E = P1;
    } else if (angle > 0.0 && angle < 180.0) {
        // The top side turned about one of its ends by (90 - angle) degrees counter-clockwise,
        // then lengthened at that end so that it reaches past the outline.
        Vec3 pivot = angle < 90.0 ? P2 : P1;
        double m[9];
        rotationZ((90.0 - angle) * M_PI / 180.0, m);
        auto turn = [&](const Vec3& p) {
            Vec3 v = p - pivot;
            return pivot + Vec3(m[0] * v.x + m[1] * v.y, m[3] * v.x + m[4] * v.y, v.z);
        };
        S = turn(P2);
        E = turn(P1);
        Vec3 dir = (E - S).normalized();
        if (angle < 90.0)
            S = S - dir * D;
        else
            E = E + dir * D;
    } else {
        return nullptr;
    }
    Vec3 d = (E - S).normalized();
    double minT = 9999, maxT = -9999, maxDistance = -9999;
    for (const Vec3& p : m_curve->controlPoints()) {
        Vec3 v = p - S;
        double t = v.dot(d);
        double dist = (v - d * t).length();
        minT = std::min(minT, t);
        maxT = std::max(maxT, t);
        maxDistance = std::max(maxDistance, dist);
    }
    Vec3 A = S + d * minT, B = S + d * maxT;
    width = int(A.distanceTo(B));
    height = int(maxDistance);
    Spline* base = new Spline(A.distanceTo(B) > 0.0 ? lineSpline(A, B) : Spline());
    if (!base->isValid()) {
        // An outline of no extent along the direction still answers a (point-like) base line.
        *base = Spline(1, {A, B}, {0, 0, 1, 1});
    }
    if (startGuide && endGuide && middleGuide && baseGuide) {
        Vec3 N = sideNormal(d);
        double h = double(height);
        Vec3 M = (A + B) * 0.5;
        M.z = 0;
        Spline g1 = lineSpline(A, A + N * h), g2 = lineSpline(B, B + N * h), g3 = lineSpline(M, M + N * h);
        startGuide->addCurve(&g1);
        endGuide->addCurve(&g2);
        middleGuide->addCurve(&g3);
        baseGuide->addCurve(base);
    }
    return base;
}

bool SmCurve::getBoardDimensions(bool cornerStyle, int& widthOrMinus, int& heightOrPlus,
                                 int& innerDistanceOut, int& outerDistanceOut, SmCompositeCurve* innerCurves,
                                 SmCompositeCurve* outerCurves, bool& reversed)
{
    double W = widthOrMinus, H = heightOrPlus;
    Spline R(1, {{0, 0, 0}, {W, 0, 0}, {W, H, 0}, {0, H, 0}, {0, 0, 0}}, {0, 0, 1, 2, 3, 4, 4});
    if (!m_curve) {
        qWarning("Error in SmCurve::getBoardDimensions(), getCurve() failed.");
        widthOrMinus = heightOrPlus = innerDistanceOut = outerDistanceOut = 0;
        return false;
    }
    if (CurveQueries::loopNormal({m_curve.get()}).z < 0) {
        m_curve->reverse();
        reversed = true;
    }
    double minPlus = W + H, minMinus = W + H, maxPlus = 0, maxMinus = 0;
    for (double t : m_curve->distinctKnots()) {
        Vec3 P, T;
        m_curve->derivatives(t, &P, &T);
        Vec3 N = sideNormal(T);
        for (int side = 0; side < 2; ++side) {
            Vec3 far = side == 0 ? P + N * W : P - N * W;
            if (!(far.distanceTo(P) > 0.0))
                continue;
            Spline probe = lineSpline(P, far);
            std::vector<nurbs::Intersection> xs = CurveQueries::intersect(probe, R, 0.1);
            if (xs.empty() || xs.front().kind != 1)
                continue; // a probe that meets no edge, or only along one, counts nothing
            double c = probe.point(xs.front().first).distanceTo(P);
            if (side == 0) {
                minPlus = std::min(minPlus, c);
                maxPlus = std::max(maxPlus, c);
            } else {
                minMinus = std::min(minMinus, c);
                maxMinus = std::max(maxMinus, c);
            }
        }
    }
    SmCompositeCurve path;
    path.addCurve(m_curve.get());
    std::vector<SmCompositeCurve::KernelComposite> K;
    path.buildCompositeCurve(K);
    nurbs::Box E;
    E.add({0, 0, 0});
    E.add({W, H, 0});
    std::vector<Spline> inner, outer;
    double innerDistance = 0, outerDistance = 0;
    if (m_curve->isClosed(1.0)) {
        if (m_kind == KindRectangle) {
            double minX, minY, maxX, maxY;
            getBoundingBox(minX, minY, maxX, maxY, false);
            double w = maxX - minX, h = maxY - minY;
            double cx = 0.5 * (minX + maxX), cy = 0.5 * (minY + maxY);
            if (std::fabs(w - h) < (std::max(std::fabs(w), std::fabs(h)) + 1) * 1e-12) {
                inner.push_back(Spline::arc({cx, cy, 0}, 10, 0, 360));
                innerDistance = w / 2;
            } else {
                double m = std::min(w, h);
                // Along the longer side, so that a tall rectangle gets a line too.
                if (w >= h)
                    inner.push_back(lineSpline({minX + m / 2, cy, 0}, {maxX - m / 2, cy, 0}));
                else
                    inner.push_back(lineSpline({cx, minY + m / 2, 0}, {cx, maxY - m / 2, 0}));
                innerDistance = m / 2;
            }
        } else if (m_kind == KindEllipse) {
            inner.push_back(Spline::arc({m_cx, m_cy, 0}, 20, 0, 360));
            double sx = m_box ? m_box->max.x - m_box->min.x : 0, sy = m_box ? m_box->max.y - m_box->min.y : 0;
            innerDistance = std::min(sx, sy) / 2;
        } else {
            std::vector<Vec3> Q;
            for (double t : m_curve->distinctKnots())
                Q.push_back(m_curve->point(t));
            double A = 0, Sx = 0, Sy = 0;
            for (size_t i = 1; i < Q.size(); ++i) {
                const Vec3 &a = Q[i - 1], &b = Q[i];
                A += (b.y + a.y) * (b.x - a.x) / 2;
                Sx += (a.x * b.y - b.x * a.y) * (a.x + b.x);
                Sy += (a.x * b.y - b.x * a.y) * (a.y + b.y);
            }
            Vec3 C = A != 0.0 ? Vec3(std::fabs(Sx / (6 * A)), std::fabs(Sy / (6 * A)), 0) : Q.front();
            double D = Q.empty() ? 0.0 : C.distanceTo(Q.back());
            innerDistance = bisectOffset(K, false, cornerStyle, E, inner, D / 3, D);
            if (inner.empty())
                inner.push_back(Spline::arc(C, 3, 0, 360));
        }
        outer = offsetAll(K, true, cornerStyle, minPlus);
        outerDistance = minPlus;
        if (std::fabs(minMinus - innerDistance) > 15)
            maxMinus = innerDistance;
    } else {
        innerDistance = bisectOffset(K, false, cornerStyle, E, inner, 0, minMinus);
        outerDistance = bisectOffset(K, true, cornerStyle, E, outer, 0, minPlus);
    }
    if (innerCurves)
        for (const Spline& s : inner)
            innerCurves->addCurve(&s);
    if (outerCurves)
        for (const Spline& s : outer)
            outerCurves->addCurve(&s);
    widthOrMinus = int(maxMinus);
    heightOrPlus = int(maxPlus);
    innerDistanceOut = int(innerDistance);
    outerDistanceOut = int(outerDistance);
    return true;
}

bool SmCurve::alignForExtrude(const Vec3& direction, const Vec3& origin, float depth, Spline& curve)
{
    // Upright: a quarter turn back about +x puts the profile in the plane y = 0, height along -z.
    double up[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
    curve.transform(up, {0, 0, 0});
    double m[9];
    rotationZ(std::atan2(direction.y, direction.x), m);
    curve.transform(m, {0, 0, 0});
    double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    curve.transform(id, origin);
    curve.transform(id, {0, 0, double(depth)});
    return true;
}

bool SmCurve::extrude(double* grid, SmCurve* outline, int x0, int y0, int w, int h, int depth, double angle)
{
    int width = 0, height = 0;
    std::unique_ptr<Spline> base;
    if (outline && outline->getCurve())
        base.reset(
            outline->getOrientedWidthAndHeight(angle, width, height, nullptr, nullptr, nullptr, nullptr));
    if (!needCurve("Error in SmCurve::extrude(), getCurve() failed."))
        return false;
    m_curve->reparametrizeByArcLength();
    double t0 = m_curve->startParam(), t1 = m_curve->endParam();
    for (double x : {0.0, double(width)}) {
        Spline wall = lineSpline({x, 0, 0}, {x, double(depth), 0});
        if (!wall.isValid())
            continue;
        std::vector<nurbs::Intersection> xs = CurveQueries::intersect(wall, *m_curve, 0.1);
        if (xs.empty() || xs.front().kind != 1)
            continue;
        double e = xs.front().second;
        if (std::fabs(e - t0) < std::fabs(e - t1))
            t0 = e;
        else
            t1 = e;
    }
    if (t0 < t1)
        m_curve->trim(t0, t1);
    if (angle == 0.0)
        return extrudeMapHoriz(grid, w, h, depth);
    if (angle == 90.0)
        return extrudeMapVertical(grid, w, h, depth);
    if (!base)
        return false;
    return extrudeMapAtAngle(grid, base.get(), height, x0, y0, w, h, depth, false);
}

bool SmCurve::extrudeMapHoriz(double* grid, int w, int h, double depth)
{
    if (!needCurve("Error in SmCurve::extrudeMapHoriz(), getCurve() failed.") || !grid)
        return false;
    extrudeLines(*m_curve, grid, w, h, depth, true);
    return true;
}

bool SmCurve::extrudeMapVertical(double* grid, int w, int h, double depth)
{
    if (!needCurve("Error in SmCurve::extrudeMapVertical(), getCurve() failed.") || !grid)
        return false;
    extrudeLines(*m_curve, grid, w, h, depth, false);
    return true;
}

bool SmCurve::extrudeMapAtAngle(double* grid, const Spline* baseLine, double height, int x0, int y0, int w,
                                int h, double depth, bool flip)
{
    if (!m_curve || !baseLine || !grid)
        return false;
    Spline copy = *m_curve;
    Vec3 S = baseLine->startPoint(), E = baseLine->endPoint();
    int n = int(std::ceil(S.distanceTo(E)));
    Vec3 u = (E - S).normalized();
    Vec3 N = sideNormal(u);
    if (flip)
        N = -N;
    alignForExtrude(u, S, float(depth), copy);
    double start = copy.startParam();
    for (int k = 0; k < n; ++k) {
        double t;
        if (!CurveQueries::crossingAtX(copy, u.x * k + S.x, start, &t))
            continue;
        start = t;
        Vec3 P = copy.point(t);
        double v = std::min(depth, std::max(0.0, P.z));
        for (int s = 0; s < height; ++s) {
            int i = int(P.x + s * N.x) - x0, j = int(P.y + s * N.y) - y0;
            if (i < 0 || j < 0 || i >= w || j >= h)
                continue;
            double& cell = grid[size_t(j) * size_t(w) + size_t(i)];
            if (v > cell)
                cell = v;
        }
    }
    return true;
}

bool SmCurve::revolve(double* grid, int x0, int y0, int w, int h, int depth)
{
    if (!needCurve("Error in SmCurve::revolve(), getCurve() failed.") || !grid)
        return false;
    m_curve->reparametrizeByArcLength();
    double t0 = m_curve->startParam(), t1 = m_curve->endParam();
    int found = 0;
    for (double x : {0.0, double(w / 2)}) {
        Spline wall = lineSpline({x, 0, 0}, {x, double(depth), 0});
        if (!wall.isValid())
            continue;
        std::vector<nurbs::Intersection> xs = CurveQueries::intersect(wall, *m_curve, 0.1);
        if (xs.empty() || xs.front().kind != 1)
            continue;
        if (found++ == 0)
            t0 = xs.front().second;
        else
            t1 = xs.front().second;
    }
    if (t0 < t1)
        m_curve->trim(t0, t1);
    double cx = x0 + w / 2, cy = y0 + h / 2;
    double ax = m_curve->startPoint().x, bx = m_curve->endPoint().x;
    double lo = std::min(ax, bx), hi = std::max(ax, bx);
    double start = m_curve->startParam();
    SmMap map;
    for (double r = lo;; r += 1.0) {
        double t;
        if (CurveQueries::crossingAtX(*m_curve, r, start, &t)) {
            start = t;
            double v = clampDepth(depth - m_curve->point(t).y, depth);
            Spline circle = Spline::arc({cx, cy, 0}, r, 0, 360);
            if (circle.isValid())
                map.mapCurve(&circle, v, grid, x0, y0, w, h);
        }
        if (!(r + 1.0 < hi))
            break;
    }
    return true;
}

bool SmCurve::sweep(SmCurve* profile, double position, int depth, bool flip, double*& grid, int& x0, int& y0,
                    int& w, int& h)
{
    if (!profile || !profile->m_curve || !m_curve) {
        qWarning(!profile || !profile->m_curve ? "Error1 in SmCurve::sweep(), getCurve() failed."
                                               : "Error2 in SmCurve::sweep(), getCurve() failed.");
        x0 = y0 = w = h = 0;
        return false;
    }
    Spline& prof = *profile->m_curve;
    prof.reparametrizeByArcLength();
    m_curve->reparametrizeByArcLength();
    double e = prof.startPoint().x, g = prof.endPoint().x;
    int n = int(g - e);
    // A profile less than one unit wide gives no table to read from.
    if (n < 1 || !grid)
        return true;
    double step = (g - e) / n;
    // Entries whose sample has no crossing stay unset, and cells that would read them are left.
    std::vector<double> table(size_t(n), 0.0);
    std::vector<bool> set(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        double t;
        if (CurveQueries::crossingAtX(prof, e + i * step, prof.startParam(), &t)) {
            table[size_t(i)] = depth - prof.point(t).y;
            set[size_t(i)] = true;
        }
    }
    double last = m_curve->startParam();
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            Vec3 Q(x0 + i, y0 + j, 0);
            double t, d;
            if (!CurveQueries::localClosestPoint(*m_curve, Q, last, &t, &d) &&
                !CurveQueries::closestPoint(*m_curve, Q, &t, &d))
                continue;
            last = t;
            Vec3 P, T;
            m_curve->derivatives(t, &P, &T);
            double D = Q.distanceTo(P);
            Vec3 sn = sideNormal(T);
            if (!flip)
                sn = -sn;
            double s = sn.dot((P - Q).normalized());
            double x = position + (s > 0 ? -D : D);
            if (!(x > e && x < g))
                continue;
            size_t k = size_t((x - e) / step);
            if (k < table.size() && set[k])
                grid[size_t(j) * size_t(w) + size_t(i)] = table[k];
        }
    }
    return true;
}
