// The SVG importer's path data: one vector carving per subpath, line vertices
// for the straight commands, Bezier vertices with handles for the curves, and
// elliptic arcs cut into cubic pieces of at most 45 degrees.
#include "importers/SvgImporter.h"

#include "importers/SvgLog.h"
#include "importers/SvgNumberScanner.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/Vertex.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

using TykMath::Point2d;

namespace {

// Looked at once per run: the path reader's trace lines.
bool tracing()
{
    static const bool on = !qEnvironmentVariable("HB_SVG_TRACE").isEmpty();
    return on;
}

#define SVG_TRACE(...)                                                                                               \
    do {                                                                                                             \
        if (tracing())                                                                                               \
            qDebug(__VA_ARGS__);                                                                                     \
    } while (0)

bool finitePoint(const Point2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

int argumentCount(QChar command)
{
    switch (command.toUpper().unicode()) {
    case u'M':
    case u'L':
    case u'T': return 2;
    case u'H':
    case u'V': return 1;
    case u'Q':
    case u'S': return 4;
    case u'C': return 6;
    case u'A': return 7;
    default: return 0;
    }
}

double angleBetween(double ux, double uy, double vx, double vy)
{
    const double len = std::hypot(ux, uy) * std::hypot(vx, vy);
    double c = len > 0 ? (ux * vx + uy * vy) / len : 1.0;
    c = std::max(-1.0, std::min(1.0, c));
    const double a = std::acos(c);
    return ux * vy - uy * vx < 0 ? -a : a;
}

// The state of one path element while its data is read.
struct PathState {
    Carving* carving = nullptr;
    // The second control point of the previous cubic, and of the cubic that
    // carried the previous quadratic. A flag of their own: a control point at
    // the board's origin is a control point like any other.
    std::optional<Point2d> lastCubicControl;
    std::optional<Point2d> lastQuadControl;
    // Set by a move until something is drawn from its point: a move alone
    // draws nothing, so it neither widens the drawing's extent nor makes a
    // carving (and a carving of one point would count as a repeat of
    // another lone move at its place).
    bool moveAlone = false;
};

} // namespace

void SvgImporter::calcEllipticArc(double x1, double y1, double x2, double y2, double rx, double ry, double phi,
                                  int largeArc, int sweep, double& centreX, double& centreY, double& theta1,
                                  double& dtheta)
{
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    const double cp = std::cos(phi), sp = std::sin(phi);
    const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
    const double x1p = cp * dx + sp * dy;
    const double y1p = -sp * dx + cp * dy;
    const double lambda = x1p * x1p / (rx * rx) + y1p * y1p / (ry * ry);
    if (lambda > 1) {
        const double s = std::sqrt(lambda);
        rx *= s;
        ry *= s;
    }
    const double rx2 = rx * rx, ry2 = ry * ry;
    const double den = rx2 * y1p * y1p + ry2 * x1p * x1p;
    double factor = den > 0 ? std::sqrt(std::max(0.0, (rx2 * ry2 - rx2 * y1p * y1p - ry2 * x1p * x1p) / den)) : 0.0;
    if (largeArc == sweep)
        factor = -factor;
    const double cxp = factor * rx * y1p / ry;
    const double cyp = -factor * ry * x1p / rx;
    centreX = cp * cxp - sp * cyp + (x1 + x2) / 2;
    centreY = sp * cxp + cp * cyp + (y1 + y2) / 2;
    const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
    const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
    theta1 = angleBetween(1, 0, ux, uy);
    dtheta = angleBetween(ux, uy, vx, vy);
    if (sweep == 0 && dtheta > 0)
        dtheta -= 2 * std::numbers::pi;
    else if (sweep == 1 && dtheta < 0)
        dtheta += 2 * std::numbers::pi;
}

bool SvgImporter::addPath(QXmlStreamAttributes attributes, QString&)
{
    const QString data = attributes.value(QLatin1StringView("d")).toString();
    SVG_TRACE("path data: %s", qPrintable(data));

    // The reader's points are in the element's own coordinates; each is
    // mapped (its transforms, then the fit) as it becomes a vertex.
    pathCommand = QChar();
    currentPoint = Point2d(0, 0);
    PathState st;
    if (data.isEmpty())
        return true;
    // A point is usable when it and its board image are finite.
    auto pathFinite = [this](const Point2d& p) { return finitePoint(p) && finitePoint(_map(p)); };

    // A relative point, against the current point at the start of the command.
    auto rel = [](const Point2d& from, double dx, double dy) { return Point2d(from.x + dx, from.y + dy); };
    // Starts the carving of a subpath at p (final pass).
    auto startCarving = [&](const Point2d& at) {
        const Point2d p = _map(at);
        st.carving = _newCarving(QStringLiteral("path"), ":/Spline Tool");
        st.carving->addVertex(p.x, p.y, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
    };
    // A drawing command from the current point: in the preview pass the
    // point it starts from joins the extent when a move put it there; in the
    // final pass a subpath not yet open (after a move or a closepath) starts
    // there, as SVG has it. Called before the command moves the current point.
    auto ensureCarving = [&]() {
        if (previewPass) {
            if (st.moveAlone)
                _grow(_map(currentPoint));
        } else if (!st.carving || st.moveAlone) {
            // The subpath before a move is finished only now: were the move
            // the data's last, it would be the path's last subpath drawn.
            if (st.carving) {
                fixDuplicates(st.carving);
                _place(st.carving, false);
            }
            startCarving(currentPoint);
        }
        st.moveAlone = false;
    };
    auto lineTo = [&](const Point2d& to) {
        ensureCarving();
        currentPoint = to;
        const Point2d e = _map(to);
        if (previewPass) {
            _grow(e);
        } else {
            st.carving->addVertex(e.x, e.y, Vertex::OutlinePoint, Vertex::LineForm, Vertex::PlainJoin, nullptr);
        }
    };
    auto emitCubic = [&](const Point2d& c1Own, const Point2d& c2Own, const Point2d& eOwn) {
        const Point2d c1 = _map(c1Own), c2 = _map(c2Own), e = _map(eOwn);
        SVG_TRACE("draw cubic bezier: cp1:(%f, %f), cp2:(%f, %f), endpt:(%f, %f)", c1.x, c1.y, c2.x, c2.y, e.x,
                  e.y);
        ensureCarving();
        if (previewPass) {
            _grow(c1);
            _grow(c2);
            _grow(e);
            return;
        }
        if (Vertex* last = st.carving->last(Vertex::OutlinePoint)) {
            last->_setForm(Vertex::BezierForm, true);
            last->nextHandle->set(c1.x - last->ConsPoint::x, c1.y - last->ConsPoint::y, nullptr);
        }
        if (Vertex* v = st.carving->addVertex(e.x, e.y, Vertex::OutlinePoint, Vertex::BezierForm, Vertex::PlainJoin,
                                              nullptr))
            v->prevHandle->set(c2.x - e.x, c2.y - e.y, nullptr);
    };
    // Deletes the last outline point when it lies on the first, the first
    // taking its incoming handle; answers the distance between them.
    auto closeGap = [&](Carving* c) {
        Vertex* first = c->first(Vertex::OutlinePoint);
        Vertex* last = c->last(Vertex::OutlinePoint);
        if (!first || !last)
            return 0.0;
        const double d =
            std::hypot(last->ConsPoint::x - first->ConsPoint::x, last->ConsPoint::y - first->ConsPoint::y);
        if (d < MIN_VERTEX_DIST) {
            first->prevHandle->set(last->prevHandle->x, last->prevHandle->y, nullptr);
            c->delVertex(last);
        }
        return d;
    };

    SvgNumberScanner scan(data);
    bool ok = true;
    double args[7];
    while (true) {
        scan.whiteSpace();
        if (scan.atEnd())
            break;
        const QChar c = scan.peek();
        if (_pathCommands.contains(c)) {
            // The first command must open a subpath; anything else has
            // nothing to draw from.
            const bool opens = !pathCommand.isNull() || c == u'M' || c == u'm';
            pathCommand = c;
            scan.advance();
            if (!opens) {
                SVG_TRACE("unknown command character");
                ok = false;
                break;
            }
            SVG_TRACE("command char is %c, pos: (%f, %f)", char(c.unicode()), currentPoint.x, currentPoint.y);
        } else if (pathCommand == u'Z' || pathCommand == u'z') {
            ok = false;
            break;
        }
        if (pathCommand.isNull()) {
            SVG_TRACE("unknown command character");
            ok = false;
            break;
        }

        // The arguments.
        const qsizetype argStart = scan.position();
        const int n = argumentCount(pathCommand);
        const bool arc = pathCommand == u'A' || pathCommand == u'a';
        bool read = true;
        for (int i = 0; i < n && read; ++i) {
            scan.separator();
            if (arc && (i == 3 || i == 4)) {
                int f = 0;
                read = scan.flag(&f);
                args[i] = f;
            } else {
                bool isFinite = false;
                read = scan.number(&args[i], &isFinite) && isFinite;
            }
        }
        SVG_TRACE("command string: %s", qPrintable(scan.text().mid(argStart, scan.position() - argStart).toString()));
        if (!read) {
            ok = false;
            break;
        }

        const QChar cmd = pathCommand;
        const bool relative = cmd.isLower();
        const Point2d from = currentPoint;
        auto point = [&](int i) { return relative ? rel(from, args[i], args[i + 1]) : Point2d(args[i], args[i + 1]); };

        switch (cmd.toUpper().unicode()) {
        case u'M': {
            const Point2d p = point(0);
            if (!pathFinite(p)) {
                ok = false;
                break;
            }
            currentPoint = p;
            subpathStart = p;
            SVG_TRACE("moved to (%f, %f)", p.x, p.y);
            pathCommand = relative ? QChar(u'l') : QChar(u'L');
            st.lastCubicControl.reset();
            st.lastQuadControl.reset();
            // The open subpath ends here; the next one starts with the first
            // command that draws from this point.
            st.moveAlone = true;
            break;
        }
        case u'L':
        case u'H':
        case u'V': {
            Point2d e = from;
            const QChar u = cmd.toUpper();
            if (u == u'L') {
                e = point(0);
            } else if (u == u'H') {
                e.x = relative ? from.x + args[0] : args[0];
            } else {
                e.y = relative ? from.y + args[0] : args[0];
            }
            st.lastCubicControl.reset();
            st.lastQuadControl.reset();
            if (!pathFinite(e)) {
                ok = false;
                break;
            }
            if (u == u'L')
                SVG_TRACE("draw line from (%f, %f) to (%f, %f)", from.x, from.y, e.x, e.y);
            else if (u == u'H')
                SVG_TRACE("draw horizontal line from (%f, %f) to (%f, %f)", from.x, from.y, e.x, e.y);
            else
                SVG_TRACE("draw vertical line from (%f, %f) to (%f, %f)", from.x, from.y, e.x, e.y);
            const bool same = u == u'H' ? e.x == from.x : (u == u'V' ? e.y == from.y : e == from);
            if (!same)
                lineTo(e);
            break;
        }
        case u'C':
        case u'S': {
            Point2d c1, c2, e;
            if (cmd.toUpper() == u'C') {
                c1 = point(0);
                c2 = point(2);
                e = point(4);
            } else {
                c1 = st.lastCubicControl ? Point2d(2 * from.x - st.lastCubicControl->x,
                                                   2 * from.y - st.lastCubicControl->y)
                                         : from;
                c2 = point(0);
                e = point(2);
            }
            if (!pathFinite(c1) || !pathFinite(c2) || !pathFinite(e)) {
                ok = false;
                break;
            }
            st.lastQuadControl.reset();
            if (e == from)
                break;
            emitCubic(c1, c2, e);
            currentPoint = e;
            st.lastCubicControl = c2;
            break;
        }
        case u'Q':
        case u'T': {
            Point2d q, e;
            if (cmd.toUpper() == u'Q') {
                q = point(0);
                e = point(2);
            } else {
                e = point(0);
                const Point2d prev = st.lastQuadControl ? Point2d(1.5 * st.lastQuadControl->x - 0.5 * from.x,
                                                                  1.5 * st.lastQuadControl->y - 0.5 * from.y)
                                                        : from;
                q = Point2d(2 * from.x - prev.x, 2 * from.y - prev.y);
            }
            if (!pathFinite(q) || !pathFinite(e)) {
                ok = false;
                break;
            }
            st.lastCubicControl.reset();
            if (e == from)
                break;
            const Point2d c1(from.x + 2.0 / 3 * (q.x - from.x), from.y + 2.0 / 3 * (q.y - from.y));
            const Point2d c2(e.x + 2.0 / 3 * (q.x - e.x), e.y + 2.0 / 3 * (q.y - e.y));
            emitCubic(c1, c2, e);
            currentPoint = e;
            st.lastQuadControl = c2;
            break;
        }
        case u'A': {
            const double rx = args[0], ry = args[1];
            const double phi = args[2] * std::numbers::pi / 180;
            const int large = int(args[3]), sweep = int(args[4]);
            const Point2d e = point(5);
            SVG_TRACE("draw elliptical arc: r:(%f, %f), angle: %f, laf:%d, sf:%d, (%f, %f)", rx, ry, phi, large,
                      sweep, e.x, e.y);
            st.lastCubicControl.reset();
            st.lastQuadControl.reset();
            if (!pathFinite(e) || !std::isfinite(rx) || !std::isfinite(ry) || !std::isfinite(phi)) {
                ok = false;
                break;
            }
            if (e == from)
                break;
            if (rx == 0 || ry == 0) {
                lineTo(e);
                break;
            }
            double cx = 0, cy = 0, t1 = 0, dt = 0;
            calcEllipticArc(from.x, from.y, e.x, e.y, rx, ry, phi, large, sweep, cx, cy, t1, dt);
            SVG_TRACE("center: (%f, %f) start angle: %f, range %f", cx, cy, t1, dt);
            if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(t1) || !std::isfinite(dt)) {
                ok = false;
                break;
            }
            // The radii as the conversion used them (grown when too small to
            // reach the end point).
            double arx = std::fabs(rx), ary = std::fabs(ry);
            {
                const double cp = std::cos(phi), sp = std::sin(phi);
                const double dx = (from.x - e.x) / 2, dy = (from.y - e.y) / 2;
                const double x1p = cp * dx + sp * dy, y1p = -sp * dx + cp * dy;
                const double lambda = x1p * x1p / (arx * arx) + y1p * y1p / (ary * ary);
                if (lambda > 1) {
                    arx *= std::sqrt(lambda);
                    ary *= std::sqrt(lambda);
                }
            }
            const int pieces = std::max(1, int(std::ceil(std::fabs(dt) / (std::numbers::pi / 4))));
            const double delta = dt / pieces;
            const double alpha = std::sin(delta) * (std::sqrt(4 + 3 * std::pow(std::tan(delta / 2), 2)) - 1) / 3;
            const double cp = std::cos(phi), sp = std::sin(phi);
            auto P = [&](double t) {
                const double px = arx * std::cos(t), py = ary * std::sin(t);
                return Point2d(cx + cp * px - sp * py, cy + sp * px + cp * py);
            };
            auto D = [&](double t) {
                const double px = -arx * std::sin(t), py = ary * std::cos(t);
                return Point2d(cp * px - sp * py, sp * px + cp * py);
            };
            for (int k = 0; k < pieces; ++k) {
                const double ta = t1 + k * delta, tb = ta + delta;
                const Point2d pa = P(ta), pb = P(tb), da = D(ta), db = D(tb);
                const Point2d c1(pa.x + alpha * da.x, pa.y + alpha * da.y);
                const Point2d c2(pb.x - alpha * db.x, pb.y - alpha * db.y);
                emitCubic(c1, c2, pb);
            }
            // The next command starts from the point read, not the last one
            // computed (they differ by rounding only).
            currentPoint = e;
            break;
        }
        case u'Z': {
            SVG_TRACE("close path");
            st.lastCubicControl.reset();
            st.lastQuadControl.reset();
            // A move closed at once closes nothing drawn.
            if (st.carving && !st.moveAlone) {
                closeGap(st.carving);
                fixDuplicates(st.carving);
                st.carving->setAutoClose(true);
                _place(st.carving, true);
                st.carving = nullptr;
            }
            currentPoint = subpathStart;
            break;
        }
        default: ok = false; break;
        }
        if (!ok)
            break;
    }

    // The subpath being built is finished and placed also after a failure.
    if (st.carving) {
        Carving* c = st.carving;
        const double d = closeGap(c);
        fixDuplicates(c);
        const QString fill = attributes.value(QLatin1StringView("fill")).trimmed().toString();
        const double upi = board->unitsPerInch();
        if (fill.compare(u"none", Qt::CaseInsensitive) != 0 || d <= 0.02 * upi)
            c->setAutoClose(true);
        _place(c, true);
    }
    return ok;
}
