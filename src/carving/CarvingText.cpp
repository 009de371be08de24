// The text of a pattern carving or of a decorated outline as board geometry:
// its glyph splines placed on the board, as smooth paths, or converted into
// editable vector outlines.
#include "carving/Carving.h"

#include "carving/CarvingGroup.h"
#include "carving/CarvingPatternData.h"
#include "carving/CarvingShapeOps.h"

#include "curves/SmCurve.h"
#include "curves/SplineList.h"
#include "curves/VCubicSpline.h"
#include "curves/VQuadraticSpline.h"
#include "geometry/Transform3d.h"
#include "paths/SmPath.h"

#include <QDebug>

#include <cmath>

using CarvingPatternData::splineDataOf;

namespace {

// An item of the placed splines with its points in board units.
struct PlacedItem {
    // Holds the spline's type() value, which tells which controls are filled: control1 for a
    // quadratic, both for a cubic, neither for other kinds.
    int kind = 0;
    QPointF start, end, control1, control2;
};

// Maps the point in three dimensions, then drops z.
QPointF onBoard(const TykMath::Transform3d& t, const TykMath::Point3d& p)
{
    const TykMath::Point3d m = t.mapped(p);
    return QPointF(m.x, m.y);
}

// Keeps the order of the items, including spacers and markers, because the callers find the end of
// a contour by walking them in sequence. The points are copies, so the result doesn't depend on
// the spline data afterwards.
QList<PlacedItem> placedItems(const SplineData& data, const TykMath::Transform3d& t)
{
    QList<PlacedItem> out;
    for (const VSplineBase* s : data.splines->items) {
        PlacedItem item;
        item.kind = s->type();
        item.start = onBoard(t, s->start);
        item.end = onBoard(t, s->end);
        // The static casts rely on type() naming the real class of the item.
        if (item.kind == VSplineBase::Quadratic) {
            item.control1 = onBoard(t, static_cast<const VQuadraticSpline*>(s)->control);
        } else if (item.kind == VSplineBase::Cubic) {
            item.control1 = onBoard(t, static_cast<const VCubicSpline*>(s)->control1);
            item.control2 = onBoard(t, static_cast<const VCubicSpline*>(s)->control2);
        }
        out.append(item);
    }
    return out;
}

// The cubic handles of a quadratic with control q.
std::pair<QPointF, QPointF> quadraticHandles(const PlacedItem& item)
{
    // Raises the degree without changing the curve. Start (0, 0), control (3, 6) and end (6, 0)
    // give the handles (2, 4) and (4, 4).
    return {item.start / 3 + 2 * item.control1 / 3, item.end / 3 + 2 * item.control1 / 3};
}

// Decides when a contour has come back to its start; exact equality could miss a closure through
// rounding in the transform.
bool near(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y()) <= 0.001;
}

// The transform t followed by a scale about the origin and a move.
TykMath::Transform3d scaledAndMoved(const TykMath::Transform3d& t, double sx, double sy, double dx, double dy)
{
    TykMath::Transform3d out = t;
    const TykMath::Transform3dMatrix scale = TykMath::Transform3dMatrix::scaleFactory(sx, sy, 1);
    // The scale stands on the left, so it acts after the matrix of t.
    out.matrix = scale * t.matrix;
    // The old translation has to be scaled as well: S(Mp + T) + d equals SMp + (ST + d). Without
    // this, text whose transform already carries a move would land in the wrong place.
    const TykMath::Point3d moved = scale.mapped(TykMath::Point3d(t.translation.x, t.translation.y, t.translation.z));
    out.translation = TykMath::Vector3d(moved.x + dx, moved.y + dy, moved.z);
    return out;
}

} // namespace

// Returns the text's splines with the transform that puts them on the board. A pattern carving's
// text is turned and stretched to the carving's extent; a decorated outline's text is laid along
// its path. The caller owns one reference to the result and has to release it. On null the
// transform is left as it was.
SplineData* Carving::textSplinesPlaced(TykMath::Transform3d& transform)
{
    const bool textCarving = _carvingType == PatternCarving || (_carvingType == VectorOutline && decorated);
    if (!textCarving || !pattern.body || !pattern.body->text)
        return nullptr;
    // Splines deformed by an envelope take precedence; the pattern's own are used when there is no
    // envelope or it yields none.
    SplineData* splines = nullptr;
    if (envelope)
        if (CarvingShapeOps* ops = CarvingShapeOps::instance())
            splines = ops->deformedSplines(envelope);
    if (!splines) {
        splines = splineDataOf(pattern);
        if (!splines)
            return nullptr;
        // The pattern's data gets an extra reference because both sources are released in the same
        // way below. Without it that release would take away the pattern's own.
        splines->addRef();
    }

    if (_carvingType == PatternCarving) {
        SplineData* turned = splines->rotated(-angle * M_PI / 180.0);
        SplineData::release(splines);
        // Measured after the turn, since it is the turned text that has to fill the extent.
        const TykMath::Rect2d box = turned->getBoundingBox();
        double x = 0, y = 0, w = 0, h = 0;
        dimensions(&x, &y, &w, &h);
        const double bw = box.x2 - box.x1, bh = box.y2 - box.y1;
        // A text without width (a single vertical stroke) or height (a dash)
        // keeps its proportions on the axis it lacks; one without either
        // cannot be placed.
        const bool hasW = std::isfinite(bw) && bw > 1e-9, hasH = std::isfinite(bh) && bh > 1e-9;
        if (!hasW && !hasH) {
            qDebug("textSplinesPlaced: the text has no extent to place");
            SplineData::release(turned);
            return nullptr;
        }
        // A width of 200 over a box 50 wide gives sx = 4. For a dash, whose box has no height, sy
        // then takes that 4 as well.
        double sx = hasW ? w / bw : 0, sy = hasH ? h / bh : 0;
        if (!hasW)
            sx = sy;
        if (!hasH)
            sy = sx;
        // The move brings the scaled box corner to the carving's corner. With x1 = 10, sx = 4 and
        // x = 100 it is 60, and 10 * 4 + 60 is 100 again.
        transform = scaledAndMoved(turned->transform, sx, sy, x - box.x1 * sx, y - box.y1 * sy);
        return turned;
    }

    // No path, or one that fails to evaluate, leaves the points empty; the function then ends with
    // null after releasing the splines.
    SmPath* path = getSmPath();
    QList<TykMath::Point2d> points;
    if (path && path->evaluate(1.0))
        for (long i = 0; i < path->sampleCount(); ++i) {
            double px = 0, py = 0;
            path->getPoint(i, px, py);
            points.append(TykMath::Point2d(px, py));
        }
    SplineData* laid = points.isEmpty() ? nullptr : splines->pathTransformed(points, pattern.body->align);
    SplineData::release(splines);
    if (!laid) {
        qDebug("textSplinesPlaced: text on a path could not be laid on its path");
        return nullptr;
    }
    transform = laid->transform;
    return laid;
}

// Appends new heap paths to the list, one for each contour; the caller has to delete them. Items
// become curves in sequence, and a contour ends where an item returns to the contour's start.
bool Carving::textOutlinePaths(QList<SmPath*>& paths)
{
    TykMath::Transform3d transform;
    SplineData* placed = textSplinesPlaced(transform);
    if (!placed)
        return false;
    int dropped = 0;
    SmPath* current = nullptr;
    QPointF start;
    for (const PlacedItem& item : placedItems(*placed, transform)) {
        auto* curve = new SmCurve;
        bool made = false;
        switch (item.kind) {
        case VSplineBase::Linear:
            // A line without length leaves made false, so it is counted as dropped rather than
            // added to the path.
            made = item.start != item.end &&
                   curve->makeLine(item.start.x(), item.start.y(), 0, item.end.x(), item.end.y(), 0);
            break;
        case VSplineBase::Quadratic:
            if (item.start != item.end) {
                const auto [b1, b2] = quadraticHandles(item);
                made = curve->makeBezier(item.start.x(), item.start.y(), 0, b1.x(), b1.y(), 0, b2.x(), b2.y(), 0,
                                         item.end.x(), item.end.y(), 0);
            }
            break;
        case VSplineBase::Cubic:
            // Equal ends alone don't rule out a cubic, which may be a loop; it is dropped only
            // when its handles coincide with them too.
            if (!(item.start == item.end && item.start == item.control1 && item.start == item.control2))
                made = curve->makeBezier(item.start.x(), item.start.y(), 0, item.control1.x(), item.control1.y(),
                                         0, item.control2.x(), item.control2.y(), 0, item.end.x(), item.end.y(),
                                         0);
            break;
        default: // spacers and markers
            // These are no segments, so they don't count as dropped, and the contour under way
            // stays open across them.
            delete curve;
            continue;
        }
        if (!made) {
            delete curve;
            ++dropped;
            continue;
        }
        if (!current) {
            current = new SmPath;
            start = item.start;
        }
        current->addCurve(curve);
        // The next segment kept after this starts a new path with a start of its own.
        if (near(item.end, start)) {
            paths.append(current);
            current = nullptr;
        }
    }
    // A last contour that didn't come back to its start is still delivered, as an open path.
    if (current)
        paths.append(current);
    if (dropped)
        qDebug("Carving::textOutlinePaths: dropped %d zero-length segment(s)", dropped);
    SplineData::release(placed);
    return !paths.isEmpty();
}

bool Carving::convertToCLines()
{
    if (_carvingType == PathCarving) {
        Carving* made = buildSmoothCLinesFromOutline(1.0);
        if (!made)
            return false;
        // The selection passes from the source to the new figure.
        setSelected(false, true);
        made->setSelected(true, true);
        return true;
    }
    const bool text = pattern.body && pattern.body->text;
    if (!text || !(_carvingType == PatternCarving || (_carvingType == VectorOutline && decorated)))
        return false;
    TykMath::Transform3d transform;
    SplineData* placed = textSplinesPlaced(transform);
    if (!placed) {
        qDebug("convertToCLines:textSplines is NULL");
        return false;
    }
    auto* group = new CarvingGroup(_board, _face, nullptr);
    group->name = QStringLiteral("_converted_text");
    // Turns false only for an unknown item kind. The loop goes on, so the figures made from the
    // other items remain even when the result is false.
    bool ok = true;
    Carving* figure = nullptr;
    QPointF start;
    // Ends the figure under way, which must not be null. Clearing the pointer makes the next
    // drawable item begin a new figure.
    auto close = [&] {
        figure->setAutoClose(true);
        figure->setDirty();
        figure->setSelected(true, true);
        figure->moveTo(group, nullptr);
        figure = nullptr;
    };
    for (const PlacedItem& item : placedItems(*placed, transform)) {
        // Relies on Marker being the highest known kind in the enumeration.
        if (item.kind > VSplineBase::Marker) {
            qDebug("convertToCLines: got unknown Spline type");
            ok = false;
            continue;
        }
        if (item.kind == VSplineBase::Spacer || item.kind == VSplineBase::Marker)
            continue;
        if (item.kind == VSplineBase::Quadratic && item.start == item.end)
            continue;
        const bool line = item.kind == VSplineBase::Linear;
        if (!figure) {
            figure = new Carving(_board, _face, VectorOutline);
            figure->name = QStringLiteral("text");
            figure->addVertex(item.start.x(), item.start.y(), Vertex::OutlinePoint,
                              line ? Vertex::LineForm : Vertex::BezierForm, Vertex::PlainJoin, nullptr);
            start = item.start;
        }
        if (line) {
            // The closing line adds no vertex, since auto close joins the last vertex to the
            // first. A vertex here would double the start.
            if (near(item.end, start))
                close();
            else
                figure->addVertex(item.end.x(), item.end.y(), Vertex::OutlinePoint, Vertex::LineForm,
                                  Vertex::PlainJoin, nullptr);
            continue;
        }
        // A cubic uses its own two handles; a quadratic's single control is first turned into a
        // pair.
        QPointF b1 = item.control1, b2 = item.control2;
        if (item.kind == VSplineBase::Quadratic)
            std::tie(b1, b2) = quadraticHandles(item);
        // The handles belong to the vertices: b1 is the outgoing handle of the vertex before the
        // curve, b2 the incoming one of the vertex after it. The vertex before may have been made
        // by a line, hence the change of form.
        if (Vertex* last = figure->last(Vertex::OutlinePoint)) {
            last->_setForm(Vertex::BezierForm, true);
            last->setNextBezierControlPoint(b1.x(), b1.y(), nullptr);
        }
        // The closing curve ends on the first vertex, so its incoming handle goes there and no new
        // vertex is added.
        if (near(item.end, start)) {
            if (Vertex* first = figure->first(Vertex::OutlinePoint)) {
                first->_setForm(Vertex::BezierForm, true);
                first->setPrevBezierControlPoint(b2.x(), b2.y(), nullptr);
            }
            close();
        } else if (Vertex* v = figure->addVertex(item.end.x(), item.end.y(), Vertex::OutlinePoint,
                                                 Vertex::BezierForm, Vertex::PlainJoin, nullptr)) {
            v->setPrevBezierControlPoint(b2.x(), b2.y(), nullptr);
        }
    }
    SplineData::release(placed);
    setSelected(false, true);
    return ok;
}
