// A carving's outline drawn into raster paths: the segment walk of vector
// outlines with its sine, spiral and arc generators, circles, four-centre
// ovals, the board edge, drills, path carvings and keyholes, and the
// accessors that hand the raster outline out.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingMeasure.h"
#include "carving/Cut.h"

#include "bits/Bit.h"
#include "constraints/ConsPoint.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "geometry/Path.h"
#include "geometry/PathIterator.h"
#include "geometry/PathSpline.h"
#include "paths/SmPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using CarvingMeasure::DimTolerance;

constexpr double Pi = std::numbers::pi;
constexpr double TwoPi = 2 * std::numbers::pi;
// Lengths closer than this are the same length.
double handleX(const ConsPoint* h)
{
    return h ? h->x : 0.0;
}

double handleY(const ConsPoint* h)
{
    return h ? h->y : 0.0;
}

// The scale that stretches a spline extent onto a box side; a spline without
// extent along the axis (a straight stroke) keeps its own size there.
double stretch(double side, double splineSide)
{
    return splineSide > 0 ? side / splineSide : 1.0;
}

} // namespace

// ---- Accessors ----

PathList Carving::paths()
{
    if (dirty)
        updateCarving(0);
    return pathList;
}

PathList Carving::paths(int scale)
{
    if (dirty || (!pathList.isEmpty() && pathList.at(0)->scale() != scale))
        updateCarving(scale);
    return pathList;
}

Path* Carving::closedPath(int)
{
    if (dirty)
        updateCarving(0);
    if (closed || autoClose)
        return pathList.isEmpty() ? nullptr : pathList.at(0);
    // Nothing fills the cache: an open outline has no closed path. Its cut
    // paths are built here all the same, as cutting reads them next; only
    // when missing, or every call would add another copy.
    if (cutPathList.isEmpty())
        updateCut();
    return nullptr;
}

// ---- genPath ----

void Carving::genPath(Path* path, int scale, double offset, Vertex* vertex)
{
    path->init(scale);
    const double z = path->lastZ();
    switch (_carvingType) {
    case VectorOutline:
        if (arcOval)
            genArcOval(path, offset);
        else
            genLines(path, offset, vertex);
        break;
    case OvalOutline:
        genCircle(path, offset);
        break;
    case EdgeRout: {
        const double w = _board ? _board->faceWidth(0) : 0.0;
        const double h = _board ? _board->faceHeight(0) : 0.0;
        path->put(0, 0, z);
        path->put(0, h, z);
        path->put(w, h, z);
        path->put(w, 0, z);
        path->put(0, 0, z);
        break;
    }
    case Drill:
        if (!_vertices.isEmpty() && defaultCut) {
            const double r = defaultCut->diameter / 2;
            path->putOval(_vertices[0]->x(), _vertices[0]->y(), r, r, z, 0);
        }
        break;
    case PathCarving:
        if (pathSpline && _vertices.size() >= 3) {
            const double x0 = _vertices[0]->x(), y0 = _vertices[0]->y();
            const double x2 = _vertices[2]->x(), y2 = _vertices[2]->y();
            // Ties go to the third vertex.
            const bool sameX = std::fabs(x0 - x2) < DimTolerance;
            const bool sameY = std::fabs(y0 - y2) < DimTolerance;
            const double left = sameX ? x2 : std::min(x0, x2);
            const double right = sameX ? x2 : std::max(x0, x2);
            const double bottom = sameY ? y2 : std::min(y0, y2);
            const double top = sameY ? y2 : std::max(y0, y2);
            pathSpline->_genPath(path, stretch(right - left, pathSpline->width()),
                                 stretch(top - bottom, pathSpline->height()), 1.0, left, bottom, 0);
        }
        break;
    case Keyhole: {
        Bit* head = defaultCut ? defaultCut->bit : nullptr;
        if (!head || !_board || _vertices.isEmpty())
            break;
        Bit* slot = defaultCut->cutBit;
        const double upi = _board->unitsPerInch();
        const double bigR = head->width() * upi / 2;
        const double r = slot ? slot->width() * upi / 2 : 0.0;
        const double x0 = _vertices[0]->x(), y0 = _vertices[0]->y();
        const bool hasSlot = _vertices.size() > 1;
        const double x1 = hasSlot ? _vertices[1]->x() : x0, y1 = hasSlot ? _vertices[1]->y() : y0;
        if (!(bigR > 0))
            break;
        // A cut-out bit as wide as the head leaves no keyhole shape: the
        // larger circle is what the two bits clear about the head.
        if (r >= bigR) {
            path->putOval(x0, y0, r, r, z, 0);
            break;
        }
        if (bigR - r > std::hypot(x1 - x0, y1 - y0)) {
            path->putOval(x0, y0, bigR, bigR, z, 0);
            break;
        }
        const double phi = std::atan2(y1 - y0, x1 - x0);
        const double a = std::asin(r / bigR);
        // The head, away from the slot; the slot's edges run parallel to its
        // axis because R sin a = r.
        path->putArc(x0, y0, bigR, phi + a, TwoPi + phi - a);
        path->putLine(x0 + bigR * std::cos(phi - a), y0 + bigR * std::sin(phi - a),
                      x1 + r * std::cos(phi - Pi / 2), y1 + r * std::sin(phi - Pi / 2));
        path->putArc(x1, y1, r, phi - Pi / 2, phi + Pi / 2);
        path->putLine(x1 + r * std::cos(phi + Pi / 2), y1 + r * std::sin(phi + Pi / 2),
                      x0 + bigR * std::cos(phi + a), y0 + bigR * std::sin(phi + a));
        // Lines and arcs leave out their ends; the loop closes on the head.
        path->put(x0 + bigR * std::cos(phi + a), y0 + bigR * std::sin(phi + a), z);
        break;
    }
    default:
        break;
    }
    path->end();
}

// ---- The segment walk ----

void Carving::genLines(Path* path, double offset, Vertex* vertex)
{
    Vertex* start = vertex;
    if (start && start->vertexType != Vertex::OutlinePoint)
        return;
    if (!start)
        start = first(Vertex::OutlinePoint);
    if (!start)
        return;
    const double z = path->lastZ();
    if (!start->nextLink) {
        path->put(start->x(), start->y(), z);
    } else {
        const bool compiling = _board && _board->script();
        // A link cycle that misses the start vertex (a half-done edit, a
        // damaged record) ends after as many segments as there are vertices.
        qsizetype budget = _vertices.size();
        for (Vertex* v = start; v && budget-- > 0;) {
            Vertex* n = v->nextLink;
            auto ends = [&](bool corner, double& sx, double& sy, double& ex, double& ey) {
                if (offset == 0) {
                    sx = v->x();
                    sy = v->y();
                    ex = n->x();
                    ey = n->y();
                } else {
                    v->calcOffset(offset, &sx, &sy, corner);
                    n->calcOffset(offset, &ex, &ey, corner);
                }
            };
            double sx = 0, sy = 0, ex = 0, ey = 0;
            switch (v->form) {
            case Vertex::LineForm: {
                const bool curved = v->join == Vertex::PathJoin || n->join == Vertex::PathJoin;
                ends(!curved, sx, sy, ex, ey);
                path->put(sx, sy, z);
                if (curved)
                    path->putBezier(sx + handleX(v->nextHandle), sy + handleY(v->nextHandle), z,
                                    ex + handleX(n->prevHandle), ey + handleY(n->prevHandle), z, ex, ey, z);
                else
                    path->put(ex, ey, z);
                break;
            }
            case Vertex::SineForm:
                genSine(path, v, offset);
                break;
            case Vertex::SpiralForm:
                genSpiral(path, v, offset);
                break;
            case Vertex::ArcForm:
                genArc(path, v, offset);
                break;
            case Vertex::BezierForm:
                ends(false, sx, sy, ex, ey);
                path->put(sx, sy, z);
                path->putBezier(sx + handleX(v->nextHandle), sy + handleY(v->nextHandle), z,
                                ex + handleX(n->prevHandle), ey + handleY(n->prevHandle), z, ex, ey, z);
                break;
            default:
                break;
            }
            if (vertex)
                break;
            // The machine program slows down at the corners it is told of.
            if (n->nextLink && n->join == Vertex::PlainJoin && compiling)
                path->setMark(path->stepCount(), 0);
            if (!n->nextLink || n == start)
                break;
            v = n;
        }
    }
    // An outline the smooth path could not describe (sines, spirals) gets
    // one fitted to its raster. Drawing a single segment never stands in for
    // the whole outline.
    if (!vertex && !path->isEmpty() && (!smPath || smPath->curveCount() == 0)) {
        replaceSmPath(new SmPath(*path));
        smPathStale = false;
    }
}

void Carving::genSine(Path* path, Vertex* v, double offset)
{
    Vertex* n = v->nextLink;
    Vertex* m = v->midpoint;
    if (!n || !m)
        return;
    const double z = path->lastZ();
    const double x0 = m->x(), y0 = m->y();
    const double theta0 = v->pos2Theta(v->x(), v->y());
    const double theta1 = v->pos2Theta(n->x(), n->y());
    double a = v->amplitude();
    double l = v->wavelength();
    // The steps of one wave: the perimeter of the ellipse of semi-axes A/2 and L/2.
    const double ha = a / 2, hl = l / 2;
    const double k = std::trunc(Pi * std::sqrt(2 * (ha * ha + hl * hl) - 0.5 * (hl - ha) * (hl - ha)));
    if (vFlipped)
        a = -a;
    if (hFlipped)
        l = -l;
    auto at = [&](double t) { path->put(x0 + l * t / TwoPi, y0 - a * std::sin(t) + offset, z); };
    const double perStep = k * path->scale();
    if (perStep > 0) {
        const double step = TwoPi / perStep;
        // Counted, so that a step lost in a huge angle still ends the walk.
        const double count = std::ceil(std::fabs(theta1 - theta0) / step);
        const double dir = theta1 >= theta0 ? 1.0 : -1.0;
        for (double i = 0; i < count; ++i)
            at(theta0 + dir * i * step);
    } else {
        at(theta0);
    }
    at(theta1);
}

void Carving::genSpiral(Path* path, Vertex* v, double offset)
{
    Vertex* n = v->nextLink;
    Vertex* m = v->midpoint;
    if (!n || !m)
        return;
    const double z = path->lastZ();
    const double x0 = m->x(), y0 = m->y();
    const double theta0 = v->pos2Theta(v->x(), v->y());
    const double theta1 = v->pos2Theta(n->x(), n->y());
    const double g = v->amplitude() / TwoPi;
    const double sx = hFlipped ? -1.0 : 1.0;
    const double sy = vFlipped ? -1.0 : 1.0;
    const int scale = path->scale();
    auto at = [&](double t) {
        const double r = g * t + offset;
        path->put(x0 + sx * r * std::cos(t), y0 - sy * r * std::sin(t), z);
    };
    // Chunks of at most half a turn, each with as many steps as a half
    // circle at its outer radius is long in raster cells.
    const bool up = theta1 > theta0;
    double t = theta0;
    while (up ? t < theta1 : t > theta1) {
        const double end = up ? std::min(theta1, t + Pi) : std::max(theta1, t - Pi);
        const double steps = std::trunc(scale * Pi * g * (up ? t + Pi : t));
        // A count of 0 or less (no growth, or growth the other way) puts the
        // chunk's first point only.
        if (steps > 0) {
            const double step = Pi / steps;
            const double count = std::ceil(std::fabs(end - t) / step);
            for (double i = 0; i < count; ++i)
                at(up ? t + i * step : t - i * step);
        } else {
            at(t);
        }
        if (end == t)
            break;
        t = end;
    }
    at(theta1);
}

void Carving::genArc(Path* path, Vertex* v, double offset)
{
    Vertex* n = v->nextLink;
    if (!n)
        return;
    D<double> c = v->center();
    if (std::fabs(c.dx) < DimTolerance && std::fabs(c.dy) < DimTolerance && !v->hasCenter()) {
        double cx = 0, cy = 0;
        const int ex = static_cast<int>(std::lround(n->x())), ey = static_cast<int>(std::lround(n->y()));
        const int dir = v->getCenterForTangentArc(ex, ey, &cx, &cy, false);
        // Without undo: the update that draws the path may run on the render
        // thread, where nothing may be recorded.
        if (dir != 0) {
            v->setCenter(cx, cy, false, nullptr, true);
            v->reverseArc(dir == 1, false);
        } else {
            const int w = _board ? static_cast<int>(_board->faceWidth(0)) : 0;
            const int h = _board ? static_cast<int>(_board->faceHeight(0)) : 0;
            v->getCenterForFreeArc(ex, ey, w, h, &cx, &cy);
            v->setCenter(cx, cy, false, nullptr, true);
        }
        c = v->center();
    }
    double sx = v->x(), sy = v->y(), ex = n->x(), ey = n->y();
    if (offset != 0) {
        v->calcOffset(offset, &sx, &sy, false);
        n->calcOffset(offset, &ex, &ey, false);
    }
    const double r0 = std::hypot(sx - c.dx, sy - c.dy);
    const double r1 = std::hypot(ex - c.dx, ey - c.dy);
    const double a0 = std::atan2(sy - c.dy, sx - c.dx);
    const double a1 = std::atan2(ey - c.dy, ex - c.dx);
    // Counter-clockwise in board angles unless reversed; an arc back onto its
    // start is a full turn.
    double sweep = v->isArcReversed() ? -std::fmod(a0 - a1 + 2 * TwoPi, TwoPi) : std::fmod(a1 - a0 + 2 * TwoPi, TwoPi);
    if (sweep == 0)
        sweep = v->isArcReversed() ? -TwoPi : TwoPi;
    const double z = path->lastZ();
    // One point per raster cell of arc; the radius runs from the start's to
    // the end's, which differ only for an offset outline.
    const double steps = std::max(2.0, std::ceil(std::fabs(sweep) * std::max(r0, r1) * path->scale()));
    if (!std::isfinite(steps) || steps > 1e7)
        return;
    for (double j = 0; j <= steps; ++j) {
        const double f = j / steps;
        const double r = r0 + (r1 - r0) * f;
        const double t = a0 + sweep * f;
        path->put(c.dx + r * std::cos(t), c.dy + r * std::sin(t), z);
    }
}

// ---- Round figures ----

void Carving::genCircle(Path* path, double offset)
{
    if (_vertices.size() < 3)
        return;
    const Vertex* p0 = _vertices[0];
    const Vertex* p1 = _vertices[1];
    const Vertex* p2 = _vertices[2];
    const double cx = p0->x(), cy = p0->y();
    path->putOval(cx, cy, std::hypot(p1->x() - cx, p1->y() - cy) + offset,
                  std::hypot(p2->x() - cx, p2->y() - cy) + offset, path->lastZ(),
                  std::atan2(-(p2->y() - cy), p2->x() - cx));
}

namespace {

// The centre and the first and fourth outline vertices of an arc oval.
struct OvalFrame {
    const Vertex* centre = nullptr;
    const Vertex* p0 = nullptr;
    const Vertex* p3 = nullptr;
};

OvalFrame ovalFrame(const QList<Vertex*>& vertices)
{
    OvalFrame f;
    int outline = 0;
    for (const Vertex* v : vertices) {
        if (v->vertexType == Vertex::ConstructionPoint && !f.centre)
            f.centre = v;
        if (v->vertexType == Vertex::OutlinePoint) {
            if (outline == 0)
                f.p0 = v;
            if (outline == 3)
                f.p3 = v;
            ++outline;
        }
    }
    return f;
}

} // namespace

bool Carving::arcOvalArcs(ArcOvalArc* arcs, double offset) const
{
    const OvalFrame f = ovalFrame(_vertices);
    if (!f.centre || !f.p0 || !f.p3)
        return false;
    const double cx = f.centre->x(), cy = f.centre->y();
    const double a = std::max(1.0, std::hypot(f.p0->x() - cx, f.p0->y() - cy) + offset);
    const double b = std::max(1.0, std::hypot(f.p3->x() - cx, f.p3->y() - cy) + offset);
    const double theta = std::atan2(f.p0->y() - cy, f.p0->x() - cx);
    const double bigA = std::max(a, b), bigB = std::min(a, b);
    const double major = a >= b ? theta : theta + Pi / 2;

    // E lies on the chord from (A, 0) to (0, B), A - B from its minor end.
    const double len = std::hypot(bigA, bigB);
    const double k = bigB * (bigA - bigB) / len;
    const double m = bigA * (bigA - bigB) / len;
    if (std::fabs(bigB - k) < 1e-9 || std::fabs(a - b) < 1.0 || std::fabs(m - bigA) < 1e-9)
        return false;
    // The perpendicular bisector of (A, 0)-E meets the axes at the centres.
    const double h = (m + bigA) / 2 + (bigB - k) * (bigB - k) / (2 * (m - bigA));
    const double g = (bigB - k) / 2 + (m - bigA) * (m + bigA) / (2 * (bigB - k));
    const double bigR = bigB - g, r = bigA - h;
    const double tu = h * bigR / (bigR - r), tv = -g * r / (bigR - r);

    const double cu = std::cos(major), su = std::sin(major);
    auto place = [&](double u, double v, double* out) {
        out[0] = cx + u * cu - v * su;
        out[1] = cy + u * su + v * cu;
    };
    const double local[4][6] = {
        {tu, -tv, h, 0, bigA, 0},
        {tu, tv, 0, g, 0, bigB},
        {-tu, tv, -h, 0, -bigA, 0},
        {-tu, -tv, 0, -g, 0, -bigB},
    };
    for (int i = 0; i < 4; ++i) {
        place(local[i][0], local[i][1], arcs[i].start);
        place(local[i][2], local[i][3], arcs[i].centre);
        place(local[i][4], local[i][5], arcs[i].through);
    }
    return true;
}

void Carving::genArcOval(Path* path, double offset)
{
    const double z = path->lastZ();
    ArcOvalArc arcs[4];
    if (arcOvalArcs(arcs, offset)) {
        for (int i = 0; i < 4; ++i) {
            const ArcOvalArc& arc = arcs[i];
            const double* next = arcs[(i + 1) % 4].start;
            const double ccx = arc.centre[0], ccy = arc.centre[1];
            const double rho = std::hypot(arc.start[0] - ccx, arc.start[1] - ccy);
            const double alpha0 = std::atan2(arc.start[1] - ccy, arc.start[0] - ccx);
            const double s1 = std::fmod(std::atan2(next[1] - ccy, next[0] - ccx) - alpha0 + 2 * TwoPi, TwoPi);
            const double s2 =
                std::fmod(std::atan2(arc.through[1] - ccy, arc.through[0] - ccx) - alpha0 + 2 * TwoPi, TwoPi);
            const double sweep = s2 <= s1 + 1e-9 ? s1 : s1 - TwoPi;
            // Counted in board units whatever the scale; the gap fill of the
            // raster joins the points.
            const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) * rho)));
            for (int j = 0; j < n; ++j) {
                const double t = alpha0 + j * sweep / n;
                path->put(ccx + rho * std::cos(t), ccy + rho * std::sin(t), z);
            }
        }
        path->put(arcs[0].start[0], arcs[0].start[1], z);
        return;
    }
    const OvalFrame f = ovalFrame(_vertices);
    if (!f.centre)
        return;
    const double cx = f.centre->x(), cy = f.centre->y();
    const double r0 = f.p0 ? std::hypot(f.p0->x() - cx, f.p0->y() - cy) : 0.0;
    const double theta = f.p0 ? std::atan2(f.p0->y() - cy, f.p0->x() - cx) : 0.0;
    const double r3 = f.p3 ? std::hypot(f.p3->x() - cx, f.p3->y() - cy) : 0.0;
    path->putOval(cx, cy, std::max(1.0, r0 + offset), std::max(1.0, r3 + offset), z, theta);
}

// ---- Path carvings ----

void Carving::genPathOutline(Path& path)
{
    if (_carvingType != PathCarving || !pathSpline)
        return;
    double x = 0, y = 0, w = 0, h = 0;
    dimensions(&x, &y, &w, &h);
    const auto narrow = [](double v) { return static_cast<double>(static_cast<float>(v)); };
    pathSpline->_genPath(&path, narrow(stretch(w, pathSpline->width())), narrow(stretch(h, pathSpline->height())),
                         1.0, narrow(x), narrow(y), 0);
}

void Carving::setPathOutline(const Path& path, Undo* undo)
{
    if (_carvingType != PathCarving)
        return;
    auto* spline = new PathSpline(PathIterator(&path, PathIterator::Plain), 1.5, 32);
    PathSpline* old = pathSpline;
    if (undo)
        undo->add(new UndoEv2<PathSpline*, PathSpline*>(this, PathSplineEvent, spline, old), true);
    else
        delete old;
    pathSpline = spline;
    closed = spline->isClosed();

    if (!path.isEmpty()) {
        const std::vector<Path::GridPoint> points = path.gridPoints();
        int minX = points.front().x, maxX = minX, minY = points.front().y, maxY = minY;
        for (const Path::GridPoint& p : points) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        const double s = path.scale();
        const double corners[4][2] = {{minX / s, minY / s}, {maxX / s, minY / s}, {maxX / s, maxY / s}, {minX / s, maxY / s}};
        for (qsizetype i = 0; i < 4 && i < _vertices.size(); ++i)
            _vertices[i]->ConsPoint::set(corners[i][0], corners[i][1], undo);
    }
    setDirty();
}

// ---- Points along the outline ----

bool Carving::pointAtDistance(int permyriad, Dim* x, Dim* y, Vertex** before, Vertex** after, Vertex::Type type)
{
    double px = 0, py = 0;
    if (!pointAtDistance(permyriad, &px, &py, before, after, type))
        return false;
    if (x)
        *x = px;
    if (y)
        *y = py;
    return true;
}
