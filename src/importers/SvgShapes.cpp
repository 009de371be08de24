// The SVG importer's basic shapes: circles and ellipses as four arcs about one
// centre, rectangles held square by angle constraints or with Bezier corners,
// lines, polygons and polylines; each stays editable as if drawn with the
// matching drawing tool.
#include "importers/SvgImporter.h"

#include "importers/SvgLog.h"
#include "importers/SvgNumberScanner.h"

#include "carving/Carving.h"
#include "constraints/AngleCons.h"
#include "constraints/ConsValue.h"
#include "constraints/Vertex.h"

#include <cmath>

using TykMath::Point2d;

namespace {

// An attribute as a plain number; anything else (a unit or percent suffix, a
// missing attribute, and "nan" or "inf", which QString reads as numbers) is 0.
double number(const QXmlStreamAttributes& attributes, const char* name)
{
    bool ok = false;
    const double v = attributes.value(QLatin1StringView(name)).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

bool shapeFinite(const Point2d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

Vertex* addPoint(Carving* c, const Point2d& p, Vertex::Form form)
{
    return c->addVertex(p.x, p.y, Vertex::OutlinePoint, form, Vertex::PlainJoin, nullptr);
}

} // namespace

void SvgImporter::_addCubicOutline(const QString& name, const char* icon, const QList<Point2d>& points)
{
    Carving* c = _newCarving(name, icon);
    const Point2d start = _map(points[0]);
    Vertex* first = addPoint(c, start, Vertex::LineForm);
    Vertex* last = first;
    for (qsizetype k = 1; k + 2 < points.size(); k += 3) {
        const Point2d c1 = _map(points[k]), c2 = _map(points[k + 1]), e = _map(points[k + 2]);
        if (last) {
            last->_setForm(Vertex::BezierForm, true);
            last->nextHandle->set(c1.x - last->ConsPoint::x, c1.y - last->ConsPoint::y, nullptr);
        }
        if (Vertex* v = addPoint(c, e, Vertex::BezierForm)) {
            v->prevHandle->set(c2.x - e.x, c2.y - e.y, nullptr);
            last = v;
        }
    }
    // The outline ends where it began: the first point takes the last one's
    // incoming handle and the figure is closed.
    if (first && last && first != last &&
        std::hypot(last->ConsPoint::x - first->ConsPoint::x, last->ConsPoint::y - first->ConsPoint::y) <
            MIN_VERTEX_DIST) {
        first->prevHandle->set(last->prevHandle->x, last->prevHandle->y, nullptr);
        c->delVertex(last);
    }
    c->setAutoClose(true);
    _place(c, true);
}

bool SvgImporter::_addArcShape(const QXmlStreamAttributes& attributes, bool circle)
{
    const double cx = number(attributes, "cx"), cy = number(attributes, "cy");
    const double rx = number(attributes, circle ? "r" : "rx"), ry = number(attributes, circle ? "r" : "ry");
    const Point2d m = _map(cx, cy);
    if (circle)
        qCDebug(lcSvg, "cx = %f, cy = %f, r = %f", m.x, m.y, _length(rx));
    else
        qCDebug(lcSvg, "cx = %f, cy = %f, rx = %f, ry = %f", m.x, m.y, _length(rx), _length(ry));
    // Round figures stay four arcs about their centre, as the drawing tools
    // make them; any other ellipse (unequal radii, or a transform that does
    // not keep proportions) is four cubic quarters, which meet the ellipse
    // at its ends and run along it between, where arcs of one centre would
    // bulge out of it.
    const bool round = rx == ry && _similar();
    if (!round) {
        // Four quarters from the end of the x radius, with the usual factor
        // that makes each cubic's midpoint lie on the ellipse.
        const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1.0);
        const double a = rx, b = ry;
        const QList<Point2d> pts = {
            {cx + a, cy},          {cx + a, cy + k * b}, {cx + k * a, cy + b}, {cx, cy + b},
            {cx - k * a, cy + b},  {cx - a, cy + k * b}, {cx - a, cy},         {cx - a, cy - k * b},
            {cx - k * a, cy - b},  {cx, cy - b},         {cx + k * a, cy - b}, {cx + a, cy - k * b},
            {cx + a, cy},
        };
        for (const Point2d& p : pts)
            if (!shapeFinite(_map(p)))
                return false;
        if (previewPass) {
            // The box of the mapped ellipse itself, not of its control points.
            const double hx = std::hypot(_ctm.m11() * a, _ctm.m21() * b) * scale;
            const double hy = std::hypot(_ctm.m12() * a, _ctm.m22() * b) * scale;
            _grow(Point2d(m.x - hx, m.y - hy));
            _grow(Point2d(m.x + hx, m.y + hy));
            return true;
        }
        _addCubicOutline(circle ? QStringLiteral("circle") : QStringLiteral("ellipse"),
                         circle ? ":/Circle Tool" : ":/Oval Tool", pts);
        return true;
    }
    const double r = _length(rx);
    const Point2d quarter[5] = {{m.x + r, m.y}, {m.x, m.y + r}, {m.x - r, m.y}, {m.x, m.y - r}, {m.x + r, m.y}};
    for (const Point2d& p : quarter)
        if (!shapeFinite(p))
            return false;
    if (previewPass) {
        for (int i = 0; i < 4; ++i)
            _grow(quarter[i]);
        return true;
    }

    Carving* c = _newCarving(circle ? QStringLiteral("circle") : QStringLiteral("ellipse"),
                             circle ? ":/Circle Tool" : ":/Oval Tool");
    if (circle)
        c->setAspectRatio(1.0);
    Vertex* last = nullptr;
    for (const Point2d& p : quarter)
        last = addPoint(c, p, Vertex::ArcForm);
    c->updateVertices(false);
    // The four vertices that start an arc get the centre; the fifth, which
    // closes the figure, starts none.
    for (Vertex* v = c->first(Vertex::OutlinePoint); v && v->next(Vertex::OutlinePoint);
         v = v->next(Vertex::OutlinePoint))
        v->setCenter(m.x, m.y, false, nullptr, true);
    c->updateVertices(true);
    if (last)
        last->allowMotion(false, false, true);
    _place(c, true);
    return true;
}

bool SvgImporter::addCircle(QXmlStreamAttributes attributes, QString&)
{
    return _addArcShape(attributes, true);
}

bool SvgImporter::addEllipse(QXmlStreamAttributes attributes, QString&)
{
    return _addArcShape(attributes, false);
}

bool SvgImporter::addRect(QXmlStreamAttributes attributes, QString&)
{
    // In the element's own coordinates; every point is mapped as it is made.
    const double x = number(attributes, "x"), y = number(attributes, "y");
    double rx = number(attributes, "rx");
    double ry = number(attributes, "ry");
    const double w = number(attributes, "width");
    const double h = number(attributes, "height");
    qCDebug(lcSvg, "x = %f, y = %f, rx = %f, ry = %f, width = %f, height = %f", _map(x, y).x, _map(x, y).y,
            _length(rx), _length(ry), _length(w), _length(h));
    // A corner with one radius zero would be an arc of no size in one
    // direction: the missing radius takes the other, as SVG has it.
    if (rx == 0 && ry != 0)
        rx = ry;
    else if (ry == 0 && rx != 0)
        ry = rx;
    const Point2d a0 = _map(x, y), b0 = _map(x, y + h), c0 = _map(x + w, y + h), d0 = _map(x + w, y);
    if (!shapeFinite(a0) || !shapeFinite(b0) || !shapeFinite(c0) || !shapeFinite(d0) || !std::isfinite(rx) ||
        !std::isfinite(ry) || !shapeFinite(_map(x + w - rx, y + h - ry)))
        return false;
    // Each corner: where the straight edge before it ends, and where its
    // quarter arc ends.
    const Point2d corners[4][2] = {
        {{x + w - rx, y}, {x + w, y + ry}},
        {{x + w, y + h - ry}, {x + w - rx, y + h}},
        {{x + rx, y + h}, {x, y + h - ry}},
        {{x, y + ry}, {x + rx, y}},
    };
    const bool rounded = rx != 0 || ry != 0;
    if (previewPass) {
        if (!rounded) {
            for (const Point2d& p : {a0, b0, c0, d0})
                _grow(p);
            return true;
        }
        // The corner arcs, finely enough that a turned rectangle's box is
        // its outline's.
        for (const auto& corner : corners) {
            double ccx = 0, ccy = 0, t1 = 0, dt = 0;
            calcEllipticArc(corner[0].x, corner[0].y, corner[1].x, corner[1].y, rx, ry, 0.0, 0, 1, ccx, ccy, t1, dt);
            for (int i = 0; i <= 32; ++i) {
                const double t = t1 + dt * i / 32;
                _grow(_map(ccx + rx * std::cos(t), ccy + ry * std::sin(t)));
            }
        }
        return true;
    }

    Carving* c = _newCarving(QStringLiteral("rect"), ":/Rectangle Tool");
    // Square on the board: equal sides under a transform that keeps
    // proportions.
    const bool square = w == h && _similar();
    if (square)
        c->setAspectRatio(1.0);
    if (!rounded) {
        Vertex* a = addPoint(c, a0, Vertex::LineForm);
        Vertex* b = addPoint(c, b0, Vertex::LineForm);
        Vertex* cc = addPoint(c, c0, Vertex::LineForm);
        Vertex* d = addPoint(c, d0, Vertex::LineForm);
        c->setAutoClose(true);
        // A rectangle of no width or height has no corners to hold square:
        // the solver would pull its points apart. A skewed one has none
        // either: its corners are not right angles on the board.
        if (a && b && cc && d && w != 0 && h != 0 && _keepsAxesSquare()) {
            ConsValue* right = ConsValue::square();
            AngleCons* k[4];
            // One constraint per corner, all measuring in the same turning sense.
            if (ConsPoint::isCW(d, a, b)) {
                k[0] = new AngleCons(d, a, b, right, undo);
                k[1] = new AngleCons(a, b, cc, right, undo);
                k[2] = new AngleCons(b, cc, d, right, undo);
                k[3] = new AngleCons(cc, d, a, right, undo);
            } else {
                k[0] = new AngleCons(b, a, d, right, undo);
                k[1] = new AngleCons(cc, b, a, right, undo);
                k[2] = new AngleCons(d, cc, b, right, undo);
                k[3] = new AngleCons(a, d, cc, right, undo);
            }
            for (AngleCons* con : k)
                con->activate(SolveThorough, undo);
        }
        if (square)
            for (Vertex* v : c->vertices())
                if (v->vertexType == Vertex::OutlinePoint || v->vertexType == Vertex::MidPoint)
                    v->allowMotion(v->allowX, v->allowY, true);
    } else {
        for (const auto& corner : corners) {
            const Point2d s0 = corner[0], e0 = corner[1];
            const Point2d s = _map(s0);
            Vertex* v = addPoint(c, s, Vertex::LineForm);
            if (!v)
                continue;
            v->_setForm(Vertex::BezierForm, true);
            double ccx = 0, ccy = 0, t1 = 0, dt = 0;
            calcEllipticArc(s0.x, s0.y, e0.x, e0.y, rx, ry, 0.0, 0, 1, ccx, ccy, t1, dt);
            const double alpha = std::sin(dt) * (std::sqrt(4 + 3 * std::pow(std::tan(dt / 2), 2)) - 1) / 3;
            const double t2 = t1 + dt;
            const Point2d p1(ccx + rx * std::cos(t1), ccy + ry * std::sin(t1));
            const Point2d p2(ccx + rx * std::cos(t2), ccy + ry * std::sin(t2));
            const Point2d c1 = _map(p1.x + alpha * -rx * std::sin(t1), p1.y + alpha * ry * std::cos(t1));
            const Point2d c2 = _map(p2.x - alpha * -rx * std::sin(t2), p2.y - alpha * ry * std::cos(t2));
            const Point2d end = _map(p2);
            v->nextHandle->set(c1.x - v->ConsPoint::x, c1.y - v->ConsPoint::y, nullptr);
            if (Vertex* ev = addPoint(c, end, Vertex::BezierForm))
                ev->prevHandle->set(c2.x - end.x, c2.y - end.y, nullptr);
        }
        c->setAutoClose(true);
    }
    fixDuplicates(c);
    _place(c, true);
    return true;
}

bool SvgImporter::addLine(QXmlStreamAttributes attributes, QString&)
{
    const Point2d a = _map(number(attributes, "x1"), number(attributes, "y1"));
    const Point2d b = _map(number(attributes, "x2"), number(attributes, "y2"));
    qCDebug(lcSvg, "x1 = %f, y1 = %f, x2 = %f, y2 = %f", a.x, a.y, b.x, b.y);
    if (!shapeFinite(a) || !shapeFinite(b))
        return false;
    if (previewPass) {
        _grow(a);
        _grow(b);
        return true;
    }
    Carving* c = _newCarving(QStringLiteral("line"), ":/Line Segment Tool");
    addPoint(c, a, Vertex::LineForm);
    addPoint(c, b, Vertex::LineForm);
    fixDuplicates(c);
    _place(c, true);
    return true;
}

QList<double> SvgImporter::pointValues(const QString& points, bool* partial, bool* ok)
{
    QList<double> raw;
    bool allFinite = true;
    SvgNumberScanner scan(points);
    while (!scan.atEnd()) {
        double v = 0;
        bool isFinite = false;
        if (scan.number(&v, &isFinite)) {
            if (!isFinite)
                allFinite = false;
            raw.append(isFinite ? v : 0.0);
            scan.separator();
        } else {
            // Text that is neither a number nor a separator is passed over.
            scan.advance();
            scan.separator();
        }
    }
    if (partial)
        *partial = raw.size() % 2 != 0;
    if (ok)
        *ok = allFinite;
    QList<double> out;
    out.reserve(raw.size() & ~qsizetype(1));
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
        const Point2d p = _map(raw[i], raw[i + 1]);
        out.append(p.x);
        out.append(p.y);
    }
    if (lcSvg().isDebugEnabled()) {
        QStringList text;
        for (double v : out)
            text.append(QString::number(v));
        qCDebug(lcSvg, "points: %s", qPrintable(text.join(u' ')));
    }
    return out;
}

bool SvgImporter::_addPolyElement(const QXmlStreamAttributes& attributes, QString& error, bool polygon)
{
    const QString points = attributes.value(QLatin1StringView("points")).toString();
    qCDebug(lcSvg, "points attribute: %s", qPrintable(points));
    bool partial = false, ok = true;
    const QList<double> values = pointValues(points, &partial, &ok);
    if (partial)
        error += polygon ? QStringLiteral("polygon: a partial point was ignored")
                         : QStringLiteral("polyline: a partial point was ignored");
    // A number with the form but no finite value (1e999) fails the element.
    if (!ok)
        return false;
    for (qsizetype i = 0; i + 1 < values.size(); i += 2)
        if (!std::isfinite(values[i]) || !std::isfinite(values[i + 1]))
            return false;
    if (previewPass) {
        for (qsizetype i = 0; i + 1 < values.size(); i += 2)
            _grow(Point2d(values[i], values[i + 1]));
        return true;
    }
    Carving* c = polygon ? _newCarving(QStringLiteral("polygon"), ":/Connected Lines Tool")
                         : _newCarving(QStringLiteral("polyline"), ":/Spline Tool");
    for (qsizetype i = 0; i + 1 < values.size(); i += 2)
        addPoint(c, Point2d(values[i], values[i + 1]), Vertex::LineForm);
    if (polygon) {
        Vertex* first = c->first(Vertex::OutlinePoint);
        Vertex* last = c->last(Vertex::OutlinePoint);
        if (first && last &&
            std::hypot(last->ConsPoint::x - first->ConsPoint::x, last->ConsPoint::y - first->ConsPoint::y) <
                MIN_VERTEX_DIST)
            c->delVertex(last);
        fixDuplicates(c);
        c->setAutoClose(true);
    } else {
        fixDuplicates(c);
    }
    _place(c, true);
    return true;
}

bool SvgImporter::addPolygon(QXmlStreamAttributes attributes, QString& error)
{
    return _addPolyElement(attributes, error, true);
}

bool SvgImporter::addPolyline(QXmlStreamAttributes attributes, QString& error)
{
    return _addPolyElement(attributes, error, false);
}
