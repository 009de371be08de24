// Figure construction: the vertices, segment forms, arc centres, handles and
// shape constraints of the figure each drawing tool draws, and the names and
// icons of new carvings.
#include "editor/BoardEditor.h"

#include "editor/EditorTools.h"
#include "editor/EditorUtil.h"

#include "views/ProfileFigurePath.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "constraints/AngleCons.h"
#include "constraints/CenterPt.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/EqualCons.h"
#include "constraints/MidpointCons.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "geometry/legacy/SpaceFunctions.h"
#include "widgets/IconFactory.h"

#include <QDebug>
#include <QIcon>
#include <QImage>

#include <cmath>

namespace {

using T = BoardTool;

using EditorUtil::dimEqual;
using EditorUtil::roundHalfAway;

// Every vertex in these figures is created through here. The default null for before is overridden
// in one place, the insertion branch of the line tools, which passes the vertex that has to come
// after the new one.
Vertex* add(Carving* c, double x, double y, Vertex::Type type, Vertex::Form form, Vertex::Intersect join,
            Vertex* before = nullptr)
{
    return c->addVertex(x, y, type, form, join, before);
}

Vertex* addOutline(Carving* c, double x, double y, Vertex::Form form, Vertex::Intersect join = Vertex::PlainJoin)
{
    return add(c, x, y, Vertex::OutlinePoint, form, join);
}

// Construction points serve as handles, such as a circle's centre or two opposite corners of a
// rounded box. They are looked up again by type on a later call, so the order in which they are
// added matters.
Vertex* addConstruction(Carving* c, double x, double y)
{
    return add(c, x, y, Vertex::ConstructionPoint, Vertex::LineForm, Vertex::PlainJoin);
}

// Sets an arc's centre. An arc's radius is read from its centre only while
// the centre is fixed, so every centre placed here stays fixed.
void placeCentre(Vertex* v, double x, double y, bool)
{
    // The vertex may be null, because callers hand over the result of addOutline without testing
    // it first.
    if (v)
        v->setCenter(x, y, true, nullptr, true);
}

// The result says whether the constraint took hold. Most callers ignore it and keep the figure;
// the rectangle counts it for its log line.
bool activate(Constraint* c, Undo* history)
{
    return c->activate(SolveThorough, history);
}

// Lengths are whole units; a drag shorter than half a unit still makes a figure.
double upi(const Carving* c)
{
    const auto* b = static_cast<const Board*>(c->board());
    // A carving without a board is measured at 128 units per inch, so a corner radius of 0.25
    // still comes out as 32 units.
    return b ? b->unitsPerInch() : 128.0;
}

} // namespace

// Sets both the name and the icon from the tool. A tool without a case of its own ends with an
// empty name and a null icon, overwriting what the carving had; the pattern tool is the exception
// and returns before the name is touched.
void BoardEditor::setCarvingName(Carving* carving, Tool tool)
{
    if (!carving)
        return;
    QString name;
    QString icon;
    switch (tool) {
    case T::SegmentsTool: name = QStringLiteral("Line"), icon = QStringLiteral(":/Line Segment Tool"); break;
    case T::ConnectedTool:
        name = QStringLiteral("Connected Lines"), icon = QStringLiteral(":/Connected Lines Tool");
        break;
    case T::BezierTool:
    case T::SmartBezierTool: name = QStringLiteral("Bezier"), icon = QStringLiteral(":/Spline Tool"); break;
    case T::SplineTool: name = QStringLiteral("Spline"), icon = QStringLiteral(":/Spline Tool"); break;
    case T::SquareTool: name = QStringLiteral("Square"), icon = QStringLiteral(":/Square Tool"); break;
    case T::RectangleTool: name = QStringLiteral("Rectangle"), icon = QStringLiteral(":/Rectangle Tool"); break;
    case T::RoundedRectangleTool:
        name = QStringLiteral("Rounded Rectangle"), icon = QStringLiteral(":/Rounded Rectangle Tool");
        break;
    case T::ScallopedRectangleTool:
        name = QStringLiteral("Scalloped Rectangle"), icon = QStringLiteral(":/Scalloped Rectangle Tool");
        break;
    case T::CircleTool: name = QStringLiteral("Circle"), icon = QStringLiteral(":/Circle Tool"); break;
    case T::BezierOvalTool: name = QStringLiteral("Oval"), icon = QStringLiteral(":/Oval Tool"); break;
    case T::PolygonTool: name = QStringLiteral("Polygon"), icon = QStringLiteral(":/Polygon Tool"); break;
    case T::StarTool: name = QStringLiteral("Star"), icon = QStringLiteral(":/Star Tool"); break;
    case T::GearTool: name = QStringLiteral("Gear"), icon = QStringLiteral(":/Gear Tool"); break;
    case T::SineTool: name = QStringLiteral("Sine"), icon = QStringLiteral(":/Delete"); break;
    case T::SpiralTool: name = QStringLiteral("Spiral"), icon = QStringLiteral(":/Delete"); break;
    case T::TextTool:
    case T::TrimTool:
        // The name is the text itself. A carving whose pattern has no body or no text gets an
        // empty name, while the icon is still set.
        if (carving->pattern.body && carving->pattern.body->text)
            name = *carving->pattern.body->text;
        icon = tool == T::TextTool ? QStringLiteral(":/Text Tool") : QStringLiteral(":/Trim Tool");
        break;
    case T::ArcTool: name = QStringLiteral("Arc"), icon = QStringLiteral(":/Arc Tool"); break;
    case T::DrillTool: name = QStringLiteral("Drill"), icon = QStringLiteral(":/Drill Tool"); break;
    case T::KeyholeTool: name = QStringLiteral("Keyhole"), icon = QStringLiteral(":/Keyhole Function"); break;
    case T::CoveTool: name = QStringLiteral("Cove"), icon = QStringLiteral(":/Cove Tool"); break;
    case T::ClassicOgeeTool:
        name = QStringLiteral("Classic Ogee"), icon = QStringLiteral(":/Classic Ogee Tool");
        break;
    case T::RomanOgeeTool: name = QStringLiteral("Roman Ogee"), icon = QStringLiteral(":/Roman Ogee Tool"); break;
    case T::CoveAndBeadTool:
        name = QStringLiteral("Cove and Bead"), icon = QStringLiteral(":/Cove and Bead Tool");
        break;
    case T::PatternTool: {
        QImage thumb;
        // The icon is a 16 pixel thumbnail of the carving's own pattern. If none can be made, the
        // old image is cleared so that it cannot show a pattern the carving no longer has.
        if (carving->pattern.body && carving->pattern.body->genThumbnail(thumb, 16))
            carving->iconImage = thumb;
        else
            carving->iconImage = QImage();
        // Leaving here skips setName below, which would replace the carving's present name with
        // the empty string.
        return;
    }
    default: break;
    }
    carving->setName(name);
    carving->iconImage = icon.isEmpty() ? QImage() : QImage(icon);
}

// The base is a path without size or extension: "x" asks for x_22.png, x_22BW.png, x_32.png and
// x_32BW.png, in that order.
QIcon BoardEditor::createIconSet(const QString& base)
{
    return IconFactory::createIconSet(base + QStringLiteral("_22.png"), base + QStringLiteral("_22BW.png"),
                                      base + QStringLiteral("_32.png"), base + QStringLiteral("_32BW.png"));
}

// Builds a figure in one call or two. With start alone it places the first point or handle, with
// end alone it completes the figure from what the carving already holds, and with both it does the
// two steps together. The returned vertex depends on the tool, and null does not by itself mean
// that nothing was added.
Vertex* BoardEditor::makeCarving(Carving* carving, BoardPixel* start, BoardPixel* end, Tool tool, bool flag)
{
    if (!carving || (!start && !end))
        return nullptr;
    Undo* history = undoHistory;
    // A missing point reads as 0,0. That is a placeholder and not a position, so each branch has
    // to test start or end before it uses these values.
    const double Sx = start ? start->x : 0, Sy = start ? start->y : 0;
    const double Ex = end ? end->x : 0, Ey = end ? end->y : 0;

    switch (tool) {
    // A gear is built whole from its start point; a call that has just an end makes nothing.
    case T::GearTool: return start ? makeGear(carving, *start) : nullptr;
    case T::SegmentsTool:
    case T::ConnectedTool:
    case T::BezierTool:
    case T::SmartBezierTool:
    case T::SplineTool:
    case T::ArcTool:
    case T::DrillTool: {
        Vertex::Form form = Vertex::LineForm;
        Vertex::Intersect join = Vertex::PlainJoin;
        const bool bezier = tool == T::BezierTool || tool == T::SmartBezierTool;
        if (bezier) {
            form = Vertex::BezierForm;
            // The plain Bezier tool makes smooth points each time, the smart one only when flag is
            // set; otherwise its point is a corner.
            join = (tool == T::BezierTool || flag) ? Vertex::TangentJoin : Vertex::PlainJoin;
        } else if (tool == T::SplineTool) {
            join = Vertex::PathJoin;
        } else if (tool == T::ArcTool) {
            form = Vertex::ArcForm;
        }
        // A smart Bezier call that has both points adds only the end, so its start must already be
        // in the carving.
        if (start && !(tool == T::SmartBezierTool && end))
            addOutline(carving, Sx, Sy, form, join);
        // The start vertex is in the carving by now, although null is returned: no segment has
        // been made yet.
        if (!end) {
            if (bezier)
                carving->calcBezier();
            return nullptr;
        }
        Vertex* made = nullptr;
        // The vertex that drawing continues from decides between three cases: none appends to the
        // outline, one with a successor gets the new vertex inserted behind it, and one at the end
        // of the outline is extended.
        Vertex* P = drawVertex;
        if (!P) {
            // When the previous point is a corner whose outgoing handle has no length, the segment
            // leaving it would be a curve without a bend, so it is turned into a true line before
            // the next point is added.
            if (tool == T::SmartBezierTool && !flag) {
                Vertex* last = carving->last(Vertex::OutlinePoint);
                if (last && last->join == Vertex::PlainJoin && last->nextHandle && !last->nextHandle->isNonZero())
                    last->_setForm(Vertex::LineForm, false);
            }
            made = addOutline(carving, Ex, Ey, form, join);
        } else if (Vertex* after = P->next(Vertex::OutlinePoint)) {
            // Passing the successor splits the old segment P to after into P to made and made to
            // after. A vertex's form describes the segment that starts at it, so the tool's form
            // lands on the second half and P keeps its own.
            made = add(carving, Ex, Ey, Vertex::OutlinePoint, form, join, after);
            if (tool == T::SplineTool) {
                // The join at P is reset to a plain corner where its old kind does not fit the new
                // neighbour: a Bezier point met by a spline, a path join met by another tool, or a
                // Bezier point met by a tool that draws no Bezier.
                if (P->form == Vertex::BezierForm)
                    P->_setIntersect(Vertex::PlainJoin, false);
            } else if (P->join == Vertex::PathJoin) {
                P->_setIntersect(Vertex::PlainJoin, false);
            } else if (!bezier && P->form == Vertex::BezierForm) {
                P->_setIntersect(Vertex::PlainJoin, false);
            }
            if (tool == T::ArcTool && made)
                made->reverseArc(true);
            // Moving on to the new vertex makes the next click insert behind it, which keeps a run
            // of inserted points in click order.
            if (made)
                drawVertex = made;
        } else {
            // P was the last vertex, so its form described no drawn segment until now. The new
            // segment starts at P and needs the tool's form there, while the new end takes over
            // P's old one. With the arc tool and a line-form P, P becomes the arc and the new end
            // gets the line form. The new end must be made first, since it reads P's form before
            // that is overwritten.
            if (tool == T::SegmentsTool || tool == T::ConnectedTool) {
                made = addOutline(carving, Ex, Ey, P->form, Vertex::PlainJoin);
                P->_setForm(form, false);
                P->_setIntersect(join, false);
            } else if (tool == T::ArcTool || tool == T::DrillTool) {
                made = addOutline(carving, Ex, Ey, P->form, P->join);
                P->_setForm(form, false);
                P->_setIntersect(join, false);
            } else {
                made = addOutline(carving, Ex, Ey, form, join);
                P->_setForm(form, false);
                // Bezier and spline points keep P's join, except on the first point after
                // continuing an existing end: a tangent join there becomes a corner. Clearing the
                // flag limits this to that one point.
                if (continuedEnd && P->join == Vertex::TangentJoin)
                    P->_setIntersect(Vertex::PlainJoin, false);
                continuedEnd = false;
            }
            if (made)
                drawVertex = made;
        }
        if (bezier) {
            carving->calcBezier();
            return made;
        }
        if (!made)
            return nullptr;
        made->fixControlPts();
        // Without flag a new arc gets a default bulge. The third point lies a quarter of the chord
        // away from its middle, at right angles to it. For a chord from 0,0 to 8,0 that is 4,2,
        // and the circle through the three points has its centre at 4,-3 and radius 5.
        if (tool == T::ArcTool && !flag) {
            Vertex* v = made->prev(Vertex::OutlinePoint);
            Vertex* n = v ? v->next(Vertex::OutlinePoint) : nullptr;
            if (v && n && v->form == Vertex::ArcForm) {
                const double x1 = v->x(), y1 = v->y(), x2 = n->x(), y2 = n->y();
                const double ex = x2 - x1, ey = y2 - y1;
                // Ends that coincide give no direction for the bulge and no single circle, so such
                // an arc is left without a placed centre.
                if (std::hypot(ex, ey) > 1e-6) {
                    double cx = 0, cy = 0;
                    if (findCenter(x1, y1, x2, y2, (x1 + x2) / 2 - ey / 4, (y1 + y2) / 2 + ex / 4, &cx, &cy))
                        placeCentre(v, cx, cy, true);
                }
            }
        }
        return made;
    }

    case T::SquareTool:
    case T::RectangleTool: {
        if (tool == T::SquareTool && start)
            carving->setAspectRatio(1);
        // On an end-only call the anchor is the outline point that the earlier start call added;
        // without one there is nothing to complete.
        Vertex* V0 = start ? addOutline(carving, Sx, Sy, Vertex::LineForm) : carving->first(Vertex::OutlinePoint);
        if (!V0 || !end)
            return nullptr;
        double dx = Ex - V0->x(), dy = Ey - V0->y();
        if (tool == T::SquareTool) {
            // The longer side of the drag sets the size and each axis keeps its own direction: a
            // drag of 30,-50 gives 50,-50. An axis with practically no movement counts as
            // positive, so 0,-50 also gives 50,-50.
            const double s = dimEqual(std::fabs(dx), std::fabs(dy)) ? dy : (std::fabs(dx) > std::fabs(dy) ? dx : dy);
            const double m = std::fabs(s);
            dx = (dx < 0 && !dimEqual(dx, 0)) ? -m : m;
            dy = (dy < 0 && !dimEqual(dy, 0)) ? -m : m;
        }
        const double x0 = V0->x(), y0 = V0->y();
        // The corners run round the box from the anchor V0: V1 shares its x, V2 lies diagonally
        // opposite and V3 shares its y. The constraints below depend on this order.
        Vertex* V1 = addOutline(carving, x0, y0 + dy, Vertex::LineForm);
        Vertex* V2 = addOutline(carving, x0 + dx, y0 + dy, Vertex::LineForm);
        Vertex* V3 = addOutline(carving, x0 + dx, y0, Vertex::LineForm);
        carving->setAutoClose(true);
        if (V1 && V2 && V3) {
            ConsValue* square = ConsValue::square();
            // The direction of the drag decides which way the corners turn. Dragging to one side
            // instead of the other mirrors the box, so the three points of each angle are passed
            // in reverse to keep the same turn for the right angle.
            if (ConsPoint::isCW(V3, V0, V1)) {
                activate(new AngleCons(V3, V0, V1, square, history), history);
                activate(new AngleCons(V0, V1, V2, square, history), history);
                activate(new AngleCons(V1, V2, V3, square, history), history);
                activate(new AngleCons(V2, V3, V0, square, history), history);
            } else {
                activate(new AngleCons(V1, V0, V3, square, history), history);
                activate(new AngleCons(V2, V1, V0, square, history), history);
                activate(new AngleCons(V3, V2, V1, square, history), history);
                activate(new AngleCons(V0, V3, V2, square, history), history);
            }
            // A zero distance along one axis keeps a side parallel to the board: 1 is used for
            // pairs that share an x, such as V0 and V1, and 2 for pairs that share a y, such as V1
            // and V2.
            ConsValue* zero = ConsValue::zero();
            int locks = 0;
            locks += activate(new DistanceCons(V0, V1, zero, 1, history), history);
            locks += activate(new DistanceCons(V1, V2, zero, 2, history), history);
            locks += activate(new DistanceCons(V2, V3, zero, 1, history), history);
            locks += activate(new DistanceCons(V3, V0, zero, 2, history), history);
            qDebug("rectangle: %d/4 board-axis locks active", locks);
        }
        if (tool == T::SquareTool)
            for (Vertex* v : carving->vertices())
                if (v->vertexType == Vertex::OutlinePoint || v->vertexType == Vertex::MidPoint)
                    v->allowMotion(v->allowX, v->allowY, true);
        // V2 is the corner opposite the anchor, on the side the drag went to.
        return V2;
    }

    case T::RoundedRectangleTool:
    case T::ScallopedRectangleTool: {
        // Pressing places just the anchor handle. The box has to wait for the end point, because
        // its outline cannot be derived from one corner.
        if (start && !end) {
            addConstruction(carving, Sx, Sy);
            return nullptr;
        }
        const bool rounded = tool == T::RoundedRectangleTool;
        // The radius is kept in inches, separately for rounded and scalloped corners. The lower
        // limit stops a zero radius from putting an arc's ends and centre on one spot.
        const double r = std::max(0.01, upi(carving) * cornerRadius[rounded ? 0 : 1]);
        double ax = 0, ay = 0;
        if (start) {
            addConstruction(carving, Sx, Sy);
            ax = Sx;
            ay = Sy;
        } else {
            Vertex* A = carving->first(Vertex::ConstructionPoint);
            if (!A)
                return nullptr;
            ax = A->x();
            ay = A->y();
        }
        double x0 = std::min(ax, Ex), x1 = std::max(ax, Ex), y0 = std::min(ay, Ey), y1 = std::max(ay, Ey);
        // The anchor stays a corner: a box too small grows away from it, and
        // the second handle goes to the corner diagonally opposite, so that
        // the two handles span the box whichever way the drag went.
        const bool anchorLeft = ax <= Ex, anchorTop = ay <= Ey;
        // Two radii plus a hundredth leave each straight side a positive length. With r at 32 the
        // least width is 64.01, so a drag from x 100 left to 90 keeps x1 at 100 and moves x0 to
        // 35.99.
        const double least = 2 * r + 0.01;
        if (x1 - x0 < least) {
            if (anchorLeft)
                x1 = x0 + least;
            else
                x0 = x1 - least;
        }
        if (y1 - y0 < least) {
            if (anchorTop)
                y1 = y0 + least;
            else
                y0 = y1 - least;
        }
        const double cx = anchorLeft ? x1 : x0;
        const double cy = anchorTop ? y1 : y0;
        Vertex* C = addConstruction(carving, cx, cy);
        // The outline goes down the left side, along the bottom, up the right side and back along
        // the top. Odd points start a straight side and even ones a corner arc; closing the
        // outline supplies the end of the last arc, from P8 to P1.
        Vertex* P1 = addOutline(carving, x0, y0 + r, Vertex::LineForm);
        Vertex* P2 = addOutline(carving, x0, y1 - r, Vertex::ArcForm);
        Vertex* P3 = addOutline(carving, x0 + r, y1, Vertex::LineForm);
        Vertex* P4 = addOutline(carving, x1 - r, y1, Vertex::ArcForm);
        Vertex* P5 = addOutline(carving, x1, y1 - r, Vertex::LineForm);
        Vertex* P6 = addOutline(carving, x1, y0 + r, Vertex::ArcForm);
        Vertex* P7 = addOutline(carving, x1 - r, y0, Vertex::LineForm);
        Vertex* P8 = addOutline(carving, x0 + r, y0, Vertex::ArcForm);
        carving->updateVertices(false);
        // Each centre lies one radius inside the box on both axes, at distance r from both ends of
        // its arc: for P2 at x0,y1-r and P3 at x0+r,y1 that is x0+r,y1-r.
        placeCentre(P2, x0 + r, y1 - r, false);
        placeCentre(P4, x1 - r, y1 - r, false);
        placeCentre(P6, x1 - r, y0 + r, false);
        placeCentre(P8, x0 + r, y0 + r, false);
        if (rounded)
            for (Vertex* v : {P2, P4, P6, P8})
                if (v)
                    v->reverseArc(true);
        carving->updateVertices(true);
        carving->setAutoClose(true);
        if (P1 && P2 && P3 && P4 && P5 && P6 && P7 && P8) {
            // Each straight side is held parallel to its board axis; the corner arcs get no
            // constraint here.
            ConsValue* zero = ConsValue::zero();
            activate(new DistanceCons(P1, P2, zero, 1, history), history);
            activate(new DistanceCons(P3, P4, zero, 2, history), history);
            activate(new DistanceCons(P5, P6, zero, 1, history), history);
            activate(new DistanceCons(P7, P8, zero, 2, history), history);
        }
        // A scallop has its centre on the box corner itself, which is also at distance r from both
        // ends of the arc, so the curve bites into the box instead of rounding it off.
        if (!rounded) {
            placeCentre(P2, x0, y1, false);
            placeCentre(P4, x1, y1, false);
            placeCentre(P6, x1, y0, false);
            placeCentre(P8, x0, y0, false);
        }
        return C;
    }

    case T::CircleTool:
    case T::BezierOvalTool:
    case T::PolygonTool:
    case T::StarTool: {
        Vertex* C = nullptr;
        // Set only when this call places the first point. An end-only call therefore returns null
        // even though the figure has been drawn.
        Vertex* result = nullptr;
        if (start) {
            if (tool == T::CircleTool)
                carving->setAspectRatio(1);
            C = result = addConstruction(carving, Sx, Sy);
        } else {
            C = carving->first(Vertex::ConstructionPoint);
        }
        if (!C || !end)
            return result;
        const double cx = C->x(), cy = C->y();
        if (tool == T::CircleTool) {
            // The radius is rounded to a whole unit, so a drag of 3.2,4.1 gives 5. A drag that
            // rounds to zero gets radius 1, which keeps the four arcs apart from their centre.
            double r = std::floor(std::hypot(Ex - cx, Ey - cy) + 0.5);
            if (dimEqual(r, 0))
                r = 1;
            QList<Vertex*> q;
            // Five points make four quarter arcs: the fifth repeats the first and only ends the
            // last arc, which is why the loop below gives centres to four.
            const double px[5] = {cx + r, cx, cx - r, cx, cx + r};
            const double py[5] = {cy, cy + r, cy, cy - r, cy};
            for (int i = 0; i < 5; ++i)
                q.append(addOutline(carving, px[i], py[i], Vertex::ArcForm));
            carving->updateVertices(false);
            for (int i = 0; i < 4; ++i)
                placeCentre(q[i], cx, cy, false);
            carving->updateVertices(true);
            // The points on the horizontal axis may move in x and those on the vertical axis in y,
            // so dragging one changes the radius. The fifth point may not move by itself, since it
            // doubles the first.
            const bool mx[5] = {true, false, true, false, false};
            const bool my[5] = {false, true, false, true, false};
            for (int i = 0; i < 5; ++i)
                if (q[i])
                    q[i]->allowMotion(mx[i], my[i], true);
            carving->closed = true;
            return result;
        }
        if (tool == T::BezierOvalTool) {
            // The radii keep the sign of the drag. A drag to the left gives a negative rx, and the
            // points and handles mirror together because both are derived from it.
            double rx = Ex - cx, ry = Ey - cy;
            if (dimEqual(rx, 0))
                rx = 1;
            const bool flat = dimEqual(ry, 0);
            if (flat)
                ry = 1;
            const double hx = roundHalfAway(rx * Vertex::Kappa);
            const double hy = roundHalfAway(flat ? Vertex::Kappa : ry * Vertex::Kappa);
            QList<Vertex*> q;
            const double px[5] = {cx + rx, cx, cx - rx, cx, cx + rx};
            const double py[5] = {cy, cy + ry, cy, cy - ry, cy};
            for (int i = 0; i < 5; ++i)
                q.append(addOutline(carving, px[i], py[i], Vertex::BezierForm));
            carving->updateVertices(false);
            // The handles and constraints use all five points, so they are skipped together if one
            // is missing.
            if (q[0] && q[1] && q[2] && q[3] && q[4]) {
                // Handles are given below as offsets from their vertex; these two helpers turn
                // them into board positions.
                const auto out = [](Vertex* v, double x, double y) {
                    v->setNextBezierControlPoint(v->x() + x, v->y() + y, nullptr);
                };
                const auto in = [](Vertex* v, double x, double y) {
                    v->setPrevBezierControlPoint(v->x() + x, v->y() + y, nullptr);
                };
                // At each point the incoming and outgoing handles are equal and opposite, which
                // makes the curve smooth there. The closing point is shared out: q[0] holds the
                // outgoing handle and q[4], on the same spot, the incoming one.
                out(q[0], 0, hy);
                in(q[1], hx, 0);
                out(q[1], -hx, 0);
                in(q[2], 0, hy);
                out(q[2], 0, -hy);
                in(q[3], -hx, 0);
                out(q[3], hx, 0);
                in(q[4], 0, -hy);
                carving->updateVertices(true);
                C->setSticky(true, nullptr);
                // The centre is tied to the middle of both axes, and the zero distance holds the
                // last point on the first. With its own motion switched off, q[4] follows q[0] and
                // the outline cannot be pulled open.
                activate(new MidpointCons(C, q[2], q[0], nullptr), nullptr);
                activate(new MidpointCons(C, q[3], q[1], nullptr), nullptr);
                activate(new DistanceCons(q[0], q[4], ConsValue::zero(), 0, nullptr), nullptr);
                q[4]->allowMotion(false, false, true);
            }
            carving->closed = true;
            return result;
        }
        const int n = tool == T::PolygonTool ? polygonSides : starPoints;
        if (n > 0) {
            const double R = std::max(1.0, std::hypot(Ex - cx, Ey - cy));
            // A star has an outer and an inner vertex for each point, hence twice the count at
            // half the angle. With five points that is ten vertices 36 degrees apart.
            const int count = tool == T::PolygonTool ? n : 2 * n;
            for (int i = 0; i < count; ++i) {
                // Starting a quarter turn back puts the first vertex straight above the centre, as
                // y grows downwards.
                const double t =
                    tool == T::PolygonTool ? 2 * M_PI * i / n - M_PI / 2 : M_PI * i / n - M_PI / 2;
                // Odd vertices are the inner ones, and the setting is a percentage: 40 with R at
                // 100 puts them 40 units from the centre.
                const double q = (tool == T::StarTool && (i & 1)) ? R * starInnerRadius / 100.0 : R;
                addOutline(carving, cx + q * std::cos(t) + 0.5, cy + q * std::sin(t) + 0.5, Vertex::LineForm);
            }
        }
        carving->updateVertices(true);
        carving->setAutoClose(true);
        return result;
    }

    case T::CoveTool:
    case T::ClassicOgeeTool:
    case T::RomanOgeeTool:
    case T::CoveAndBeadTool: {
        Vertex* V0 = nullptr;
        Vertex* result = nullptr;
        if (start)
            V0 = result = addOutline(carving, Sx, Sy, Vertex::LineForm);
        else
            V0 = carving->first(Vertex::OutlinePoint);
        if (!V0 || !end)
            return result;
        double dx = Ex - V0->x(), dy = Ey - V0->y();
        // Each axis spans at least one unit in the direction of the drag, so -0.3 becomes -1 and 0
        // becomes 1.
        if (std::fabs(dx) < 1)
            dx = dx < 0 ? -1 : 1;
        if (std::fabs(dy) < 1)
            dy = dy < 0 ? -1 : 1;
        const QList<ProfileSegment> segs = buildProfileFigurePath(tool, V0->x(), V0->y(), dx, dy);
        if (segs.isEmpty())
            return result;
        // Entry k is the vertex at which segment k starts. A null vertex is kept in the list as
        // well, since the loops below use one index for both lists.
        QList<Vertex*> starts{V0};
        V0->_setForm(segs[0].arc ? Vertex::ArcForm : Vertex::LineForm, false);
        for (int k = 1; k < segs.size(); ++k) {
            const Vertex::Intersect join =
                segs[k - 1].arc && segs[k].arc ? Vertex::TangentJoin : Vertex::PlainJoin;
            starts.append(addOutline(carving, segs[k].startX, segs[k].startY,
                                     segs[k].arc ? Vertex::ArcForm : Vertex::LineForm, join));
        }
        // No segment starts at the last vertex, so its line form draws nothing. The profile is
        // left open.
        Vertex* last = addOutline(carving, segs.last().endX, segs.last().endY, Vertex::LineForm);
        carving->updateVertices(false);
        QList<Vertex*> arcs;
        for (int k = 0; k < segs.size(); ++k) {
            Vertex* v = starts[k];
            if (!segs[k].arc || !v)
                continue;
            const double a1 = std::atan2(v->y() - segs[k].centreY, v->x() - segs[k].centreX);
            const double a2 = std::atan2(segs[k].endY - segs[k].centreY, segs[k].endX - segs[k].centreX);
            // The sweep is measured in the direction of growing angle and brought into the range
            // above 0 up to a full turn. From 170 to -100 degrees the difference is -270, which
            // becomes 90. From 0 to 270 degrees it stays 270, more than half a turn, and the arc
            // is reversed.
            double sweep = a2 - a1;
            while (sweep <= 0)
                sweep += 2 * M_PI;
            while (sweep > 2 * M_PI)
                sweep -= 2 * M_PI;
            if (sweep > M_PI)
                v->reverseArc(true);
            placeCentre(v, segs[k].centreX, segs[k].centreY, false);
            arcs.append(v);
        }
        carving->updateVertices(true);
        QList<Vertex*> centred;
        for (Vertex* v : arcs)
            if (v->centerPt)
                centred.append(v);
        // In a profile with exactly two arcs the radii are tied together, so a change to one
        // carries over to the other. The constraint points into the centre points, which is why
        // arcs without one were left out above.
        if (centred.size() == 2)
            activate(new EqualCons(&centred[0]->centerPt->radius, &centred[1]->centerPt->radius, history),
                     history);
        bool tangent = false;
        for (int k = 1; k < segs.size(); ++k)
            if (segs[k - 1].arc && segs[k].arc && starts[k]) {
                // The join between two arcs was already given when the vertex was made. It is set
                // again now that both centres are in place, and the outline is marked dirty and
                // updated once more to take it in.
                starts[k]->_setIntersect(Vertex::TangentJoin, false);
                tangent = true;
            }
        if (tangent) {
            carving->setDirty();
            carving->updateVertices(true);
        }
        return last ? last : result;
    }

    // Tools without a figure of their own here, such as text and pattern, leave the carving
    // unchanged.
    default: return nullptr;
    }
}
