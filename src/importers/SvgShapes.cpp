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

bool SvgImporter::_addArcShape(const QXmlStreamAttributes& attributes, bool circle)
{
    const Point2d m = _map(number(attributes, "cx"), number(attributes, "cy"));
    double a = 0, b = 0;
    if (circle) {
        a = b = _length(number(attributes, "r"));
        qCDebug(lcSvg, "cx = %f, cy = %f, r = %f", m.x, m.y, a);
    } else {
        a = _length(number(attributes, "rx"));
        b = _length(number(attributes, "ry"));
        qCDebug(lcSvg, "cx = %f, cy = %f, rx = %f, ry = %f", m.x, m.y, a, b);
    }
    if (_recordDefinition(circle ? QStringLiteral("circle") : QStringLiteral("ellipse"), attributes))
        return true;
    const Point2d quarter[5] = {{m.x + a, m.y}, {m.x, m.y + b}, {m.x - a, m.y}, {m.x, m.y - b}, {m.x + a, m.y}};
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
    const Point2d corner = _map(number(attributes, "x"), number(attributes, "y"));
    double rx = _length(number(attributes, "rx"));
    double ry = _length(number(attributes, "ry"));
    const double w = _length(number(attributes, "width"));
    const double h = _length(number(attributes, "height"));
    qCDebug(lcSvg, "x = %f, y = %f, rx = %f, ry = %f, width = %f, height = %f", corner.x, corner.y, rx, ry, w, h);
    if (_recordDefinition(QStringLiteral("rect"), attributes))
        return true;
    // A corner with one radius zero would be an arc of no size in one
    // direction: the missing radius takes the other, as SVG has it.
    if (rx == 0 && ry != 0)
        rx = ry;
    else if (ry == 0 && rx != 0)
        ry = rx;
    const double x = corner.x, y = corner.y;
    const Point2d far(x + w, y + h);
    if (!shapeFinite(corner) || !shapeFinite(far) || !std::isfinite(rx) || !std::isfinite(ry) ||
        !shapeFinite(Point2d(x + w - rx, y + h - ry)))
        return false;
    if (previewPass) {
        _grow(corner);
        _grow(far);
        return true;
    }

    Carving* c = _newCarving(QStringLiteral("rect"), ":/Rectangle Tool");
    const bool square = w == h;
    if (square)
        c->setAspectRatio(1.0);
    if (rx == 0 && ry == 0) {
        Vertex* a = addPoint(c, Point2d(x, y), Vertex::LineForm);
        Vertex* b = addPoint(c, Point2d(x, y + h), Vertex::LineForm);
        Vertex* cc = addPoint(c, Point2d(x + w, y + h), Vertex::LineForm);
        Vertex* d = addPoint(c, Point2d(x + w, y), Vertex::LineForm);
        c->setAutoClose(true);
        // A rectangle of no width or height has no corners to hold square:
        // the solver would pull its points apart.
        if (a && b && cc && d && w != 0 && h != 0) {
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
        // Each corner: where the straight edge before it ends, and where its
        // quarter arc ends.
        const Point2d corners[4][2] = {
            {{x + w - rx, y}, {x + w, y + ry}},
            {{x + w, y + h - ry}, {x + w - rx, y + h}},
            {{x + rx, y + h}, {x, y + h - ry}},
            {{x, y + ry}, {x + rx, y}},
        };
        for (const auto& corner2 : corners) {
            const Point2d s = corner2[0], e = corner2[1];
            Vertex* v = addPoint(c, s, Vertex::LineForm);
            if (!v)
                continue;
            v->_setForm(Vertex::BezierForm, true);
            double cx = 0, cy = 0, t1 = 0, dt = 0;
            calcEllipticArc(s.x, s.y, e.x, e.y, rx, ry, 0.0, 0, 1, cx, cy, t1, dt);
            const double alpha = std::sin(dt) * (std::sqrt(4 + 3 * std::pow(std::tan(dt / 2), 2)) - 1) / 3;
            const double t2 = t1 + dt;
            const Point2d p1(cx + rx * std::cos(t1), cy + ry * std::sin(t1));
            const Point2d p2(cx + rx * std::cos(t2), cy + ry * std::sin(t2));
            const Point2d c1(p1.x + alpha * -rx * std::sin(t1), p1.y + alpha * ry * std::cos(t1));
            const Point2d c2(p2.x - alpha * -rx * std::sin(t2), p2.y - alpha * ry * std::cos(t2));
            v->nextHandle->set(c1.x - v->ConsPoint::x, c1.y - v->ConsPoint::y, nullptr);
            Vertex* end = addPoint(c, p2, Vertex::BezierForm);
            if (end)
                end->prevHandle->set(c2.x - p2.x, c2.y - p2.y, nullptr);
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
    if (_recordDefinition(QStringLiteral("line"), attributes))
        return true;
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
    if (_recordDefinition(polygon ? QStringLiteral("polygon") : QStringLiteral("polyline"), attributes))
        return true;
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
