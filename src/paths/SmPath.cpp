// Building smooth paths (from raster paths, outline vertices, spline data), copying, reversing,
// joining and bounding them, and the retire protocol that keeps a replaced path alive for a
// render that may still read it.
#include "paths/SmPath.h"

#include "constraints/Vertex.h"
#include "constraints/VertexBoard.h"
#include "constraints/VertexCarving.h"
#include "curves/SmCompositeCurve.h"
#include "curves/SmCurve.h"
#include "curves/SplineData.h"
#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VQuadraticSpline.h"
#include "curves/VSplineBase.h"
#include "geometry/Fatal.h"
#include "geometry/Path.h"
#include "geometry/Transform3d.h"

#include <QDebug>
#include <QMutex>

#include <atomic>
#include <cmath>
#include <utility>

namespace {

std::atomic<int> renderCounter{0};

// Made by the first path retired and never destroyed: a renderer that the
// process's exit destroys still ends its renders and frees what they
// retired, after the statics made later than it are gone.
QMutex& retiredMutex()
{
    static QMutex* const mutex = new QMutex;
    return *mutex;
}

// What no render frees before the process ends (a compile's render retires
// paths that the next preview render frees) stays held by the list, which
// the process keeps to its end.
QList<SmPath*>& retiredList()
{
    static QList<SmPath*>* const retired = new QList<SmPath*>;
    return *retired;
}

constexpr double LengthTolerance = 0.01;

bool isZero(double x, double y)
{
    return std::fabs(x) < LengthTolerance && std::fabs(y) < LengthTolerance;
}

// An arc centre answered as (0, 0) and not set: building the arc settles it.
bool unsettledCentre(const D<double>& c)
{
    return isZero(c.dx, c.dy) && !c.zero;
}

// A unit step along the dominant axis of d, (0, 0) when neither dominates.
void unitStep(double dx, double dy, double& sx, double& sy)
{
    sx = sy = 0.0;
    if (std::fabs(dx) > std::fabs(dy))
        sx = dx > 0 ? 1.0 : (dx < 0 ? -1.0 : 0.0);
    else if (std::fabs(dy) > std::fabs(dx))
        sy = dy > 0 ? 1.0 : (dy < 0 ? -1.0 : 0.0);
}

double handleX(const ConsPoint* h)
{
    return h ? h->x : 0.0;
}

double handleY(const ConsPoint* h)
{
    return h ? h->y : 0.0;
}

} // namespace

SmPath::SmPath() = default;

SmPath::SmPath(const Path& path)
{
    fitPoints(path);
}

SmPath::SmPath(const VertexCarving& carving, bool reverse)
{
    generateFromVertices(carving);
    if (reverse && carving.hFlip() != carving.vFlip())
        this->reverse();
}

SmPath::SmPath(const VertexCarving* carving, Vertex* start, Vertex* end)
{
    generateFromVertices(carving, start, end);
}

SmPath::SmPath(SmCurve* curve)
{
    addCurve(curve);
}

SmPath::SmPath(const SplineData* data)
{
    generateFromSplineData(data);
}

SmPath::SmPath(const SmPath& other)
{
    *this = other;
}

SmPath& SmPath::operator=(const SmPath& other)
{
    if (this == &other)
        return *this;
    clearCurves();
    for (const SmCurve* c : other.m_curves) {
        auto* copy = new SmCurve;
        if (c)
            *copy = *c;
        m_curves.append(copy);
    }
    m_minX = other.m_minX;
    m_maxX = other.m_maxX;
    m_minY = other.m_minY;
    m_maxY = other.m_maxY;
    m_startX = other.m_startX;
    m_startY = other.m_startY;
    m_oval = other.m_oval;
    m_samples = other.m_samples;
    m_hitCurves = other.m_hitCurves;
    m_hitParams = other.m_hitParams;
    return *this;
}

SmPath::~SmPath()
{
    clearCurves();
}

void SmPath::clearCurves()
{
    qDeleteAll(m_curves);
    m_curves.clear();
}

void SmPath::addCurve(SmCurve* curve)
{
    if (curve)
        m_curves.append(curve);
}

SmPath& SmPath::reverse()
{
    QList<SmCurve*> reversed;
    reversed.reserve(m_curves.size());
    for (qsizetype i = m_curves.size() - 1; i >= 0; --i) {
        if (m_curves[i])
            m_curves[i]->reverse();
        reversed.append(m_curves[i]);
    }
    m_curves = reversed;
    return *this;
}

// ---- Retire protocol ----

void SmPath::renderBegin()
{
    renderCounter.fetch_add(1);
}

void SmPath::renderEnd()
{
    renderCounter.fetch_sub(1);
}

int SmPath::renderCount()
{
    return renderCounter.load();
}

void SmPath::retire(SmPath* path)
{
    if (!path)
        return;
    if (renderCounter.load() == 0) {
        delete path;
        return;
    }
    QMutexLocker lock(&retiredMutex());
    retiredList().append(path);
}

void SmPath::flushRetired()
{
    if (renderCounter.load() != 0)
        return;
    QList<SmPath*> taken;
    {
        QMutexLocker lock(&retiredMutex());
        taken.swap(retiredList());
    }
    qDeleteAll(taken);
}

int SmPath::retiredCount()
{
    QMutexLocker lock(&retiredMutex());
    return static_cast<int>(retiredList().size());
}

// ---- Fitting a raster path ----

void SmPath::fitPoints(const Path& path)
{
    if (!path.isEmpty()) {
        const double inv = 1.0 / path.scale();
        struct P {
            double x, y, z;
        };
        QList<P> run;
        bool first = true;
        for (const Path::GridPoint& g : path.gridPoints()) {
            const P p{g.x * inv, g.y * inv, g.z * inv};
            // The start is listed on its own and also opens the first run.
            if (first) {
                m_fitPoints.addPoint(p.x, p.y, p.z);
                first = false;
            } else if (!run.isEmpty()) {
                const P& r = run.first();
                const double dx = p.x - r.x, dy = p.y - r.y, dz = p.z - r.z;
                if (dx * dx + dy * dy + dz * dz > 9.0) {
                    P avg{0, 0, 0};
                    for (const P& q : run) {
                        avg.x += q.x;
                        avg.y += q.y;
                        avg.z += q.z;
                    }
                    const double n = static_cast<double>(run.size());
                    m_fitPoints.addPoint(avg.x / n, avg.y / n, avg.z / n);
                    run.clear();
                }
            }
            run.append(p);
        }
        if (!run.isEmpty())
            m_fitPoints.addPoint(run.last().x, run.last().y, run.last().z);

        closeFitPoints(m_fitPoints);
        SmCurve fitter;
        auto* fitted = new SmCurve;
        if (m_fitPoints.getNumberOfPoints() > 3 && fitter.fitCurveToPoints(&m_fitPoints, true, fitted))
            m_curves.append(fitted);
        else
            delete fitted;
        m_fitPoints.reset();
    }
    resetBoundingBox();
}

void SmPath::closeFitPoints(SmPointArray& points)
{
    // Tail trim: a path that came back exactly onto its start ends there.
    const long n = points.getNumberOfPoints();
    if (n > 1) {
        const double fx = points.x(0), fy = points.y(0);
        for (long i = n - 1; i >= std::max(1L, n - 9); --i) {
            if (points.x(int(i)) == fx && points.y(int(i)) == fy) {
                while (points.getNumberOfPoints() > i + 1)
                    points.delLast();
                break;
            }
        }
    }
    // Near-close snap: an end within two units of the start in x and y closes on it.
    const long m = points.getNumberOfPoints();
    if (m > 1) {
        const double fx = points.x(0), fy = points.y(0);
        const double lx = points.x(int(m - 1)), ly = points.y(int(m - 1));
        if (std::fabs(lx - fx) < 2 && std::fabs(ly - fy) < 2 && !(lx == fx && ly == fy)) {
            points.delLast();
            points.appendPoint(fx, fy, 0.0);
        }
    }
}

// ---- Building from outline vertices ----

SmCurve* SmPath::segment(const VertexCarving& carving, Vertex* v, Vertex* n)
{
    // A link between two vertices on the same spot (the closing point of a circle drawn as four
    // arcs, say) has no length: an arc there would sweep a whole extra turn and a Bezier without
    // handles a tiny curl. A single vertex linked to itself is a whole circle and keeps its arc.
    if (v != n && isZero(n->x() - v->x(), n->y() - v->y())) {
        const bool handles = v->form != Vertex::ArcForm &&
                             (!isZero(handleX(v->nextHandle), handleY(v->nextHandle)) ||
                              !isZero(handleX(n->prevHandle), handleY(n->prevHandle)));
        if (!handles)
            return nullptr;
    }
    switch (v->form) {
    case Vertex::BezierForm: {
        const double vx = v->x(), vy = v->y(), nx = n->x(), ny = n->y();
        const double o1x = handleX(v->nextHandle), o1y = handleY(v->nextHandle);
        const double i2x = handleX(n->prevHandle), i2y = handleY(n->prevHandle);
        double h1x = o1x, h1y = o1y, h2x = i2x, h2y = i2y;
        // A zero handle becomes a unit step toward the other end's handle point, so that the
        // curve still leaves the vertex in a direction.
        if (isZero(o1x, o1y))
            unitStep(nx + i2x - vx, ny + i2y - vy, h1x, h1y);
        if (isZero(i2x, i2y))
            unitStep(vx + o1x - nx, vy + o1y - ny, h2x, h2y);
        auto* c = new SmCurve;
        c->makeBezier(vx, vy, 0, vx + h1x, vy + h1y, 0, nx + h2x, ny + h2y, 0, nx, ny, 0);
        return c;
    }
    case Vertex::ArcForm: {
        const double sx = v->x(), sy = v->y(), ex = n->x(), ey = n->y();
        D<double> c = v->center();
        if (unsettledCentre(c)) {
            double cx = 0, cy = 0;
            const int dir = v->getCenterForTangentArc(int(ex), int(ey), &cx, &cy, false);
            // Settled without undo: the update that builds the path may run on the
            // render thread, where nothing may be recorded.
            if (dir != 0) {
                v->setCenter(cx, cy, false, nullptr, true);
                v->reverseArc(dir == 1, false);
            } else {
                const VertexBoard* board = carving.board();
                const int w = board ? int(board->faceWidth(carving.face())) : 0;
                const int h = board ? int(board->faceHeight(carving.face())) : 0;
                v->getCenterForFreeArc(int(ex), int(ey), w, h, &cx, &cy);
                v->setCenter(cx, cy, false, nullptr, true);
            }
            c = v->center();
        }
        const double r = std::hypot(sx - c.dx, sy - c.dy);
        if (r == 0.0)
            return nullptr;
        auto* arc = new SmCurve;
        arc->makeArc(c.dx, c.dy, 0, r, std::atan2(sy - c.dy, sx - c.dx), std::atan2(ey - c.dy, ex - c.dx),
                     (v->flags & Vertex::ArcReversed) != 0);
        return arc;
    }
    case Vertex::LineForm: {
        auto* line = new SmCurve;
        bool ok;
        if (v->join == Vertex::PathJoin || n->join == Vertex::PathJoin) {
            const double vx = v->x(), vy = v->y(), nx = n->x(), ny = n->y();
            ok = line->makeBezier(vx, vy, 0, vx + handleX(v->nextHandle), vy + handleY(v->nextHandle), 0,
                                  nx + handleX(n->prevHandle), ny + handleY(n->prevHandle), 0, nx, ny, 0);
        } else {
            ok = line->makeLine(v->x(), v->y(), 0, n->x(), n->y(), 0);
        }
        if (!ok) {
            delete line;
            return nullptr;
        }
        return line;
    }
    default: return nullptr;
    }
}

bool SmPath::settlesArcCentre(const Vertex& v)
{
    if (v.form != Vertex::ArcForm)
        return false;
    return unsettledCentre(v.center());
}

void SmPath::generateFromVertices(const VertexCarving& carving)
{
    // Building settles missing arc centres, an edit of the vertices and not of the list.
    QList<Vertex*>& list = const_cast<VertexCarving&>(carving).vertices();
    if (list.isEmpty()) {
        resetBoundingBox();
        return;
    }
    Vertex* start = carving.first(Vertex::OutlinePoint);
    if (!start)
        start = list.last();

    if (carving.carvingType() == 3) {
        const Vertex* centre = list.first();
        const Vertex* a = start;
        const Vertex* b = a->nextLink;
        if (b) {
            const double cx = centre->x(), cy = centre->y();
            const double r1 = std::hypot(a->x() - cx, a->y() - cy);
            const double r2 = std::hypot(b->x() - cx, b->y() - cy);
            m_oval = std::fabs(r1 - r2) > 0.5;
            auto* ellipse = new SmCurve;
            ellipse->makeCircle(cx, cy, 0, r1, r2, std::atan2(a->y() - cy, a->x() - cx));
            m_curves.append(ellipse);
        }
        resetBoundingBox();
        return;
    }

    // A link cycle that never returns to the start (a half-done edit, a damaged record) would
    // walk for ever: a sound outline has no more segments than outline points.
    int limit = 0;
    for (const Vertex* v : list)
        limit += v->vertexType == Vertex::OutlinePoint ? 1 : 0;
    limit = std::max(limit, 1);
    Vertex* v = start;
    for (int made = 0; v && made < limit; ++made) {
        Vertex* n = v->nextLink;
        if (!n)
            break;
        addCurve(segment(carving, v, n));
        if (n == start)
            break;
        v = n;
    }
    resetBoundingBox();
}

void SmPath::generateFromVertices(const VertexCarving* carving, Vertex* start, Vertex* end)
{
    if (!carving || carving->carvingType() != VertexCarving::DrawnFigure)
        tykFatal("Only CLines Carvings allowed!");
    const QList<Vertex*>& list = const_cast<VertexCarving*>(carving)->vertices();
    const qsizetype i = list.indexOf(start);
    const qsizetype k = list.indexOf(end);
    if (list.isEmpty() || i < 0 || k < 0) {
        const QByteArray message =
            QString::asprintf("Oops, vertex list doesn't containg both start (%p)  and end (%p) vertices",
                              static_cast<void*>(start), static_cast<void*>(end))
                .toLocal8Bit();
        tykFatal(message.constData());
    }
    const qsizetype n = list.size();
    const qsizetype stop = k < i ? k + n : k;
    for (qsizetype j = i; j < stop; ++j) {
        Vertex* v = list[j % n];
        if (v->vertexType != Vertex::OutlinePoint)
            continue;
        Vertex* next = nullptr;
        for (qsizetype m = j + 1; m <= stop; ++m) {
            if (list[m % n]->vertexType == Vertex::OutlinePoint) {
                next = list[m % n];
                break;
            }
        }
        if (!next)
            continue;
        if (v->form == Vertex::ArcForm && !v->nextLink)
            continue;
        addCurve(segment(*carving, v, next));
    }
    resetBoundingBox();
}

// ---- Building from spline data ----

void SmPath::generateFromSplineData(const SplineData* data)
{
    if (!data || !data->splines) {
        resetBoundingBox();
        return;
    }
    const TykMath::Transform3d& t = data->transform;
    const QList<VSplineBase*>& items = data->splines->items;
    int dropped = 0;
    for (const VSplineBase* item : items) {
        const TykMath::Point3d s = t.mapped(item->start);
        const TykMath::Point3d e = t.mapped(item->end);
        switch (item->type()) {
        case VSplineBase::Linear: {
            if (item->start == item->end) {
                ++dropped;
                break;
            }
            auto* c = new SmCurve;
            if (!c->makeLine(s.x, s.y, 0, e.x, e.y, 0)) {
                qDebug("SmCurve::makeLine failed in SmPath::generateFromSplineData");
                delete c;
                break;
            }
            m_curves.append(c);
            break;
        }
        case VSplineBase::Quadratic: {
            if (item->start == item->end) {
                ++dropped;
                break;
            }
            const TykMath::Point3d q = t.mapped(static_cast<const VQuadraticSpline*>(item)->control);
            auto* c = new SmCurve;
            c->makeBezier(s.x, s.y, 0, s.x / 3 + 2 * q.x / 3, s.y / 3 + 2 * q.y / 3, 0,
                          e.x / 3 + 2 * q.x / 3, e.y / 3 + 2 * q.y / 3, 0, e.x, e.y, 0);
            m_curves.append(c);
            break;
        }
        case VSplineBase::Cubic: {
            const auto* cubic = static_cast<const VCubicSpline*>(item);
            if (item->start == item->end && cubic->control1 == item->start && cubic->control2 == item->start) {
                ++dropped;
                break;
            }
            const TykMath::Point3d q1 = t.mapped(cubic->control1);
            const TykMath::Point3d q2 = t.mapped(cubic->control2);
            auto* c = new SmCurve;
            c->makeBezier(s.x, s.y, 0, q1.x, q1.y, 0, q2.x, q2.y, 0, e.x, e.y, 0);
            m_curves.append(c);
            break;
        }
        case VSplineBase::Spacer:
        case VSplineBase::Marker: break;
        default: {
            const QByteArray message = QString::asprintf("Unhandled spline type: %d", item->type()).toLocal8Bit();
            tykFatal(message.constData());
        }
        }
    }
    if (dropped > 0)
        qDebug("SmPath::generateFromSplineData: dropped %d zero-length segment(s) of %d -- smlib cannot "
               "represent a curve with no length",
               dropped, static_cast<int>(items.size()));
    resetBoundingBox();
}

// ---- Joining and bounds ----

SmCurve* SmPath::join(bool fixUndercuts) const
{
    if (m_curves.isEmpty())
        return new SmCurve;
    SmCompositeCurve chain;
    for (const SmCurve* c : m_curves) {
        if (c)
            chain.addCurve(c->getCurve());
    }
    SmCurve* joined = nullptr;
    if (!chain.join(joined) || !joined) {
        delete joined;
        return new SmCurve;
    }
    if (!fixUndercuts)
        return joined;
    SmCurve* fixed = this->fixUndercuts(joined);
    delete joined;
    return fixed;
}

SmCurve* SmPath::fixUndercuts(SmCurve* curve) const
{
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (!curve || !curve->getBoundingBox(minX, minY, maxX, maxY, false))
        return new SmCurve;
    const qsizetype columns = static_cast<qsizetype>(std::ceil(maxX - minX + 1));
    struct Column {
        double x, y;
    };
    QList<Column> lowest(std::max<qsizetype>(columns, 0), Column{minX - 1, maxY + 1});
    const double end = curve->endParam();
    for (double t = curve->startParam(); t <= end; t += 0.5) {
        double x = 0, y = 0;
        curve->evaluatePt(t, x, y);
        const qsizetype c = static_cast<qsizetype>(x - minX + 0.5);
        if (c >= 0 && c < lowest.size() && y < lowest[c].y)
            lowest[c] = Column{x, y};
    }
    SmPointArray points;
    for (const Column& c : lowest) {
        if (c.x > minX - 0.5)
            points.addPoint(c.x, c.y, 0);
    }
    auto* fitted = new SmCurve;
    SmCurve fitter;
    if (!fitter.fitCurveToPoints(&points, false, fitted)) {
        delete fitted;
        return new SmCurve;
    }
    return fitted;
}

bool SmPath::resetBoundingBox()
{
    // Worked out aside and kept only where it changed: the window asks for
    // the box of a path a render may be reading, and an unchanged box is then
    // only read.
    bool ok = true;
    bool first = true;
    double minX = m_minX, maxX = m_maxX, minY = m_minY, maxY = m_maxY, startX = m_startX, startY = m_startY;
    for (const SmCurve* c : std::as_const(m_curves)) {
        if (!c)
            continue;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        ok = c->getBoundingBox(x0, y0, x1, y1, false);
        if (!ok)
            continue;
        if (first) {
            minX = x0;
            maxX = x1;
            minY = y0;
            maxY = y1;
            c->startPt(startX, startY);
            first = false;
            continue;
        }
        for (double x : {x0, x1}) {
            if (x < minX)
                minX = x;
            else if (x > maxX)
                maxX = x;
        }
        for (double y : {y0, y1}) {
            if (y < minY)
                minY = y;
            else if (y > maxY)
                maxY = y;
        }
    }
    const auto keep = [](double& member, double value) {
        if (member != value)
            member = value;
    };
    keep(m_minX, minX);
    keep(m_maxX, maxX);
    keep(m_minY, minY);
    keep(m_maxY, maxY);
    keep(m_startX, startX);
    keep(m_startY, startY);
    return ok;
}
