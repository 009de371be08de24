// Project boards from a DXF workspace.
#include "dxf/DXFPieceGen.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "carving/CarvingGroup.h"
#include "constraints/Vertex.h"
#include "curves/SplineUtil.h"
#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFContainerRecursiveIterator.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFGroup.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFShape.h"
#include "dxf/DxfBoardHost.h"
#include "dxf/DxfProgress.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

namespace {

// Shared by the single-entity switch in convertModelItem and the one in addComposite; both warn
// and carry on without the entity.
const char* const kInvalidEntity = "Invalid entity type in DXFPieceGen::convertModelItem().";

// The plotting helpers and splineFit use different point types, so plotted points are copied
// across, same order and count, before a fit.
QList<Point3d<double>> toFitPoints(const QList<TykMath::Point3d>& points)
{
    QList<Point3d<double>> out;
    out.reserve(points.size());
    for (const TykMath::Point3d& p : points)
        out.append(Point3d<double>(p.x, p.y, p.z));
    return out;
}

// Scales about the origin only. The shift to the board's corner comes later, once for the whole
// carving, in convertModelItem.
DoublePoint times(const DoublePoint& p, double e)
{
    return DoublePoint(p.x * e, p.y * e);
}

} // namespace

// A project board is metric or in inches, with no millimetre kind. Millimetre output therefore
// counts as metric and sets _millimetres, which makes _s0() divide by ten: with a conversion
// factor of 1, 50 workspace units become 5 cm.
DXFPieceGen::DXFPieceGen(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE inputUnits,
                         E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE outputUnits)
    : _conversionFactor(DXFCommon::s_rInstance.getMeasurementUnitConversionFactor(inputUnits, outputUnits)),
      _measureSystem(outputUnits == E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_CENTIMETERS ||
                             outputUnits == E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_MILLIMETERS
                         ? Board::Metric
                         : Board::Inches),
      _millimetres(outputUnits == E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_MILLIMETERS)
{}

// Changes no member, and works with the resolution it picks itself instead of boardScale(),
// because _resolution is set only when convert starts to make the board.
DXFPieceGen::BoardPlan DXFPieceGen::plan(const QString& fileName, DXFBoard* board, int resolution) const
{
    BoardPlan p;
    p.board = board;
    p.name = fileName + QLatin1Char('_') + board->name();
    // Dots go from the file name and the board name alike: "a.dxf" with board "Top" gives
    // "a_dxf_Top".
    p.name.replace(QLatin1Char('.'), QLatin1Char('_'));
    const DoubleRect r = board->marginRect();
    p.x1 = r.minX;
    p.y1 = r.minY;
    p.width = r.maxX - r.minX;
    p.height = r.maxY - r.minY;
    const double s0 = _s0();
    // The size test is in inches whatever the board's units.
    const double toInches = _measureSystem == Board::Metric ? 1.0 / 2.54 : 1.0;
    // Both sides must be within 10 inches to count as small. A metric board of 25 x 20 cm is 9.84
    // x 7.87 in and gets 400 units per cm; at 30 x 20 cm the longer side is 11.8 in and the choice
    // drops to 200.
    const bool small = p.width * s0 * toInches <= 10.0 && p.height * s0 * toInches <= 10.0;
    const int choice = _measureSystem == Board::Metric ? (small ? 400 : 200) : (small ? 1024 : 512);
    // The caller's value is only a ceiling: a small inch board with a limit of 600 gets 600, with
    // a limit of 2000 it stays at 1024.
    p.resolution = std::min(choice, resolution);
    const double e = s0 * p.resolution;
    // Left at 0 when beyond what an int holds; convert refuses such a board first.
    const auto units = [](double v) { return v >= 0 && v <= 2e9 ? int(v) : 0; };
    // Fractions are cut off, not rounded. NaN fails the range test in the lambda and gives 0 as
    // well.
    p.widthUnits = units(p.width * e);
    p.heightUnits = units(p.height * e);
    // Three quarters of an inch, or of a centimetre on a metric board: 768 units at a resolution
    // of 1024.
    p.thicknessUnits = int(0.75 * p.resolution);
    return p;
}

bool DXFPieceGen::convert(const QString& fileName, DXFModel* model, const QString& machineTarget, int resolution,
                          DxfProgress* progress, DxfBoardHost* host)
{
    // Plans are gathered for all boards before the first one is made, so a refusal halfway through
    // leaves no boards behind.
    QList<BoardPlan> plans;
    for (DXFBoard* b : model->boards()) {
        // An empty board gets no plan and no size test. A model with nothing but empty boards
        // still answers true.
        if (b->childItems().isEmpty())
            continue;
        const BoardPlan p = plan(fileName, b, resolution);
        qDebug("DXF board %s: %.2f x %.2f %s -> resolution %d", qPrintable(p.name), p.width * _s0(),
               p.height * _s0(), _measureSystem == Board::Metric ? "cm" : "in", int(p.resolution));
        // A project record holds no side beyond this; such a board would save but never open.
        // A workspace of a unit change without converting the numbers can ask for one.
        if (!(p.width * _s0() * p.resolution <= Board::MaxRecordUnits) ||
            !(p.height * _s0() * p.resolution <= Board::MaxRecordUnits)) {
            // The tests above are written as negated <= so that a NaN side is refused too; a plain
            // > would let it pass.
            if (host)
                host->importError(
                    QCoreApplication::translate("DXFPieceGen", "Board %1 is too large to carve.").arg(b->name()));
            return false;
        }
        plans.append(p);
    }

    int done = 0;
    for (const BoardPlan& p : plans) {
        // Must be set before boardScale() is read here and before any add method runs, since they
        // all scale by it. Each board brings its own value.
        _resolution = p.resolution;
        const double e = boardScale();
        auto* board = new Board(int(p.resolution), p.widthUnits, p.heightUnits, p.thicknessUnits,
                                Board::MeasureSystem(_measureSystem), QString(), false, false, false, false);
        board->machineTarget = machineTarget;
        board->setFilePath(p.name);
        BoardViewLink* view = host ? host->startCreateBoardWin(board) : nullptr;
        if (view)
            board->setView(view);

        auto* top = new CarvingGroup(board, 0, nullptr);
        top->setName(QFileInfo(fileName).fileName());
        // Board items of the previous board must not be found again. The workspace board itself is
        // entered as a key, so items lying directly on it find the top group as their parent.
        _groupMap.clear();
        _groupMap.insert(p.board, top);

        // Brings the minimum corner of the margin rectangle to the board's origin. With x1 = -0.5
        // and e = 1024 the shift is +512, so workspace x 0 lands 512 units in.
        const DoublePoint offset(-p.x1 * e, -p.y1 * e);
        DXFContainerRecursiveIterator it(p.board);
        // A group has to come up before its children: they look up their carving group in
        // _groupMap, and it is entered there when the group itself is converted.
        for (DXFModelItem* item = it.first(); item; item = it.next()) {
            convertModelItem(item, board, offset);
            if (auto* shape = qobject_cast<DXFShape*>(item); shape && progress) {
                // The count runs on across boards and is not reset, so the progress maximum has to
                // cover the entities of all boards together.
                done += int(shape->entities().size());
                progress->setValue(done);
            }
        }
        if (host)
            host->finishCreateBoardWin(view);
    }

    // Carvings set aside by convertModelItem are removed only now, after the walks over all
    // boards, so groups and sibling order are not disturbed while they are being built.
    for (CarvingNode* node : std::as_const(_smallCarvings)) {
        node->setSelected(false, true);
        // Made in this conversion and never recorded: nothing can bring it back, so the board
        // frees it with its other discarded nodes.
        auto* carving = static_cast<Carving*>(node);
        CarvingBoard* board = carving->board();
        if (node->remove(false) && board)
            board->discardNode(node);
        if (host)
            host->refreshCarving(node);
    }
    _smallCarvings.clear();
    if (host)
        host->updateActions();
    return true;
}

// Handles one item of the walk: a group becomes a carving group and is entered in the map, a shape
// becomes one vector outline, anything else is passed over. The offset is in board units, and
// _resolution must already hold the board's value.
void DXFPieceGen::convertModelItem(DXFModelItem* item, Board* board, DoublePoint offset)
{
    CarvingGroup* parentGroup = _groupMap.value(item->parentItem(), nullptr);
    if (auto* group = qobject_cast<DXFGroup*>(item)) {
        auto* made = new CarvingGroup(board, 0, parentGroup);
        made->setName(group->name());
        _groupMap.insert(group, made);
        return;
    }
    auto* shape = qobject_cast<DXFShape*>(item);
    // Only a damaged workspace holds a shape without entities: there is nothing to carve.
    if (!shape || shape->entities().isEmpty())
        return;

    auto* carving = new Carving(board, 0, Carving::VectorOutline);
    // A lone entity is turned into exact vertices whatever its size; only shapes of several
    // entities have short pieces merged into a fitted curve.
    if (shape->entities().size() == 1) {
        DXFEntity* entity = shape->entities().first();
        bool ellipse = false;
        switch (entity->entityType()) {
        case E_DXF_ENTITY_TYPE_LINE: addLine(entity, carving, false); break;
        case E_DXF_ENTITY_TYPE_CIRCULAR_ARC: addCircularArc(entity, carving, false); break;
        case E_DXF_ENTITY_TYPE_BEZIER_SPLINE: addBezierSpline(entity, carving, false); break;
        case E_DXF_ENTITY_TYPE_ELLIPSE:
            // Passed by address because a turned ellipse swaps in a new carving; everything below
            // must work on the pointer that comes back.
            addEllipse(entity, &carving, board);
            ellipse = true;
            break;
        default: qWarning("%s", kInvalidEntity); break;
        }
        // Ellipses are left out because addEllipse has already brought its own outline back to its
        // start.
        if (!ellipse && shape->isClosed())
            _closeOutline(carving);
    } else {
        addComposite(shape, carving);
    }

    carving->setName(shape->name());
    int w = 0, h = 0;
    carving->dimensionsRounded(nullptr, nullptr, &w, &h);
    // Set aside only when both hold: no more than one vertex, and a width or height of at most one
    // unit. A straight horizontal line is also one unit high or less, but its two vertices keep
    // it.
    if (carving->vertices().size() <= 1 && (w <= 1 || h <= 1))
        _smallCarvings.append(carving);
    carving->setSelected(true, true);
    // Done after the outline is complete, as the add methods place vertices in scaled but
    // unshifted workspace coordinates.
    carving->offset(offset.x, offset.y, false);
    // Inserted behind the last child, so the group keeps the order of the walk.
    if (parentGroup)
        carving->moveTo(parentGroup, parentGroup->children.isEmpty() ? nullptr : parentGroup->children.last());
}

// Joins the two ends of an open outline. Without vertices, or with a single one that is both first
// and last, there is nothing to join.
void DXFPieceGen::_closeOutline(Carving* carving)
{
    Vertex* first = carving->first(Vertex::OutlinePoint);
    Vertex* last = carving->last(Vertex::OutlinePoint);
    if (first && last && first != last)
        first->connect(last);
}

// Builds one outline from end-to-end entities. Beziers and short lines and arcs pile up as points
// in a run, which flush fits as a curve; long lines and arcs become exact vertices. Once something
// is placed, continuing tells the next piece to start from the last vertex instead of adding its
// own start.
void DXFPieceGen::addComposite(DXFShape* shape, Carving* carving)
{
    const double e = boardScale();
    // 32 board units in workspace units: shorter pieces go through the fitted curve.
    const double threshold = 32.0 / e;
    QList<TykMath::Point3d> points;
    bool continuing = false;
    // Must run before any exact piece is added, or the waiting points would be placed after it.
    // The points are cleared so that no run is fitted twice, and an empty run leaves continuing as
    // it was.
    const auto flush = [&] {
        if (points.isEmpty())
            return;
        QList<Point3d<double>> fit = toFitPoints(points);
        SplineUtil::splineFit(fit, carving, continuing, 0.5, 0.1);
        points.clear();
        continuing = true;
    };
    const QList<DXFEntity*>& entities = shape->entities();
    for (int i = 0; i < entities.size(); ++i) {
        DXFEntity* entity = entities[i];
        switch (entity->entityType()) {
        case E_DXF_ENTITY_TYPE_BEZIER_SPLINE: {
            auto* bez = static_cast<DXFBezierSpline*>(entity);
            // Beziers join the run whatever their length. The control points go in unscaled with e
            // beside them, while arcs and lines are scaled before their call.
            SplineUtil::plotBez(points, bez->_cpts, e, 1.0, i == entities.size() - 1);
            break;
        }
        case E_DXF_ENTITY_TYPE_CIRCULAR_ARC: {
            auto* arc = static_cast<DXFCircularArc*>(entity);
            const double span = arc->_angles.range();
            // Needs a span under 45 degrees and an arc length under the threshold. With a
            // threshold of 0.03125, radius 0.05 and span 0.5 give 0.025 and are plotted; radius
            // 0.01 and span 1 give only 0.01, but the span is too wide, so the arc stays exact.
            if (span < M_PI / 4 && span * arc->_radius < threshold) {
                SplineUtil::plotArc(points, times(arc->_centerPoint, e), arc->_radius * e, arc->_angles.start(),
                                    arc->_angles.end(), 1.0, arc->_reversed, true);
            } else {
                flush();
                addCircularArc(arc, carving, continuing);
                continuing = true;
            }
            break;
        }
        case E_DXF_ENTITY_TYPE_LINE: {
            auto* line = static_cast<DXFLine*>(entity);
            const double length =
                std::hypot(line->_endPoint.x - line->_startPoint.x, line->_endPoint.y - line->_startPoint.y);
            if (length < threshold) {
                SplineUtil::plotLine(points, times(line->_startPoint, e), times(line->_endPoint, e), 1.0, true);
            } else {
                flush();
                addLine(line, carving, continuing);
                continuing = true;
            }
            break;
        }
        default: qWarning("%s", kInvalidEntity); break;
        }
    }
    // The last run has to be placed before closing, as _closeOutline joins whatever vertex is last
    // at that moment.
    flush();
    if (shape->isClosed())
        _closeOutline(carving);
}

// A vertex carries the form of the segment that leaves it. When continuing, the existing last
// vertex is therefore switched to a line and the entity's own start point is ignored, which relies
// on the entities meeting end to start.
void DXFPieceGen::addLine(DXFEntity* entity, Carving* carving, bool continuing)
{
    auto* line = static_cast<DXFLine*>(entity);
    const double e = boardScale();
    Vertex* last = continuing ? carving->last(Vertex::OutlinePoint) : nullptr;
    if (last)
        last->_setForm(Vertex::LineForm, true);
    else
        carving->addVertex(line->_startPoint.x * e, line->_startPoint.y * e, Vertex::OutlinePoint, Vertex::LineForm,
                           Vertex::PlainJoin, nullptr);
    carving->addVertex(line->_endPoint.x * e, line->_endPoint.y * e, Vertex::OutlinePoint, Vertex::LineForm,
                       Vertex::PlainJoin, nullptr);
}

void DXFPieceGen::addCircularArc(DXFEntity* entity, Carving* carving, bool continuing)
{
    auto* arc = static_cast<DXFCircularArc*>(entity);
    const double e = boardScale();
    const auto ends = arc->getEndPoints();
    Vertex* start = continuing ? carving->last(Vertex::OutlinePoint) : nullptr;
    if (start)
        start->_setForm(Vertex::ArcForm, true);
    else
        start = carving->addVertex(ends.first.x * e, ends.first.y * e, Vertex::OutlinePoint, Vertex::ArcForm,
                                   Vertex::PlainJoin, nullptr);
    carving->addVertex(ends.second.x * e, ends.second.y * e, Vertex::OutlinePoint, Vertex::ArcForm,
                       Vertex::PlainJoin, nullptr);
    if (!start)
        return;
    // Radius and centre belong to the start vertex and are set once the end vertex exists, so the
    // segment has both its ends.
    start->setRadius(arc->_radius * e, false);
    start->setCenter(arc->_centerPoint.x * e, arc->_centerPoint.y * e, false, nullptr, true);
    // Two ends, a centre and a radius still leave two ways round; a reversed arc takes the other
    // one.
    if (arc->_reversed)
        start->reverseArc(true);
}

// The inner control points are shared out between the ends: the second belongs to the start vertex
// as its outgoing handle, the third to the end vertex as its incoming one.
void DXFPieceGen::addBezierSpline(DXFEntity* entity, Carving* carving, bool continuing)
{
    auto* bez = static_cast<DXFBezierSpline*>(entity);
    const double e = boardScale();
    const DoublePoint p0 = times(bez->_cpts[0], e), p1 = times(bez->_cpts[1], e), p2 = times(bez->_cpts[2], e),
                      p3 = times(bez->_cpts[3], e);
    Vertex* start = continuing ? carving->last(Vertex::OutlinePoint) : nullptr;
    if (start)
        start->_setForm(Vertex::BezierForm, true);
    else
        start = carving->addVertex(p0.x, p0.y, Vertex::OutlinePoint, Vertex::BezierForm, Vertex::TangentJoin,
                                   nullptr);
    Vertex* end =
        carving->addVertex(p3.x, p3.y, Vertex::OutlinePoint, Vertex::BezierForm, Vertex::TangentJoin, nullptr);
    if (start)
        start->setNextBezierControlPoint(p1.x, p1.y, nullptr);
    if (end)
        end->setPrevBezierControlPoint(p2.x, p2.y, nullptr);
}

// An ellipse whose major axis lies along x or y becomes four arc segments around its centre; any
// other is traced and fitted. The major axis end is a point in the drawing, not a vector from the
// centre.
void DXFPieceGen::addEllipse(DXFEntity* entity, Carving** carving, Board* board)
{
    auto* ellipse = static_cast<DXFEllipse*>(entity);
    const double e = boardScale();
    const DoublePoint C = times(ellipse->_centerPoint, e), A = times(ellipse->_majorAxisEndPoint, e);
    const DoublePoint& c = ellipse->_centerPoint;
    const DoublePoint& m = ellipse->_majorAxisEndPoint;
    if (c.x != m.x && c.y != m.y) {
        // Turned: traced and fitted into a new carving.
        if ((*carving)->remove(false))
            board->discardNode(*carving);
        *carving = new Carving(board, 0, Carving::VectorOutline);
        QList<TykMath::Point3d> points;
        SplineUtil::plotEllipse(points, C, A, ellipse->_ratio, 1.0);
        QList<Point3d<double>> fit = toFitPoints(points);
        SplineUtil::splineFit(fit, *carving, false, 0.5, 0.1);
        _closeOutline(*carving);
        return;
    }
    // Half extents along x and y, whichever of them is the major axis. Centre (1, 1), axis end (1,
    // 4) and ratio 0.5 give a = 1.5 and b = 3, each times e.
    double a, b;
    if (c.x == m.x) {
        a = std::fabs(ellipse->_ratio * (m.y - c.y)) * e;
        b = std::fabs(m.y - c.y) * e;
    } else {
        a = std::fabs(m.x - c.x) * e;
        b = std::fabs(ellipse->_ratio * (m.x - c.x)) * e;
    }
    Carving* k = *carving;
    // Four extreme points and the first one again. The repeated point closes the outline, so
    // _closeOutline is not needed on this path.
    const double xs[5] = {C.x + a, C.x, C.x - a, C.x, C.x + a};
    const double ys[5] = {C.y, C.y + b, C.y, C.y - b, C.y};
    Vertex* closing = nullptr;
    for (int i = 0; i < 5; ++i)
        closing = k->addVertex(xs[i], ys[i], Vertex::OutlinePoint, Vertex::ArcForm, Vertex::PlainJoin, nullptr);
    k->updateVertices(false);
    // Five vertices bound four arcs: the last has no successor, starts no segment and gets no
    // centre.
    for (Vertex* v = k->first(Vertex::OutlinePoint); v; v = v->next(Vertex::OutlinePoint))
        if (v->next(Vertex::OutlinePoint))
            v->setCenter(C.x, C.y, false, nullptr, true);
    k->updateVertices(true);
    if (closing)
        closing->allowMotion(false, false, true);
}
