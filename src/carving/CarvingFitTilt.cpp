// Whole-outline operations of a carving: fitting a profile between two x
// positions, outline positions from points, what the information panel may
// offer, the old circle conversion, the tilt setters and a vertex listing.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingMeasure.h"
#include "carving/CarvingPocketData.h"
#include "carving/Cut.h"

#include "constraints/CenterPt.h"
#include "constraints/MidpointCons.h"
#include "constraints/Vertex.h"
#include "core/Undo.h"
#include "core/UndoEv.h"
#include "geometry/PathIterator.h"
#include "paths/SmPath.h"
#include "patterns/Pattern.h"
#include "patterns/Surface.h"

#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

using CarvingMeasure::same;

// Null gives false, so callers can pass a prevLink without checking it first.
bool isArcVertex(const Vertex* v)
{
    return v && v->form == Vertex::ArcForm && v->center().zero;
}

// The circle through three points; false when they lie on one line.
bool circleThrough(double ax, double ay, double bx, double by, double cx, double cy, double* ox, double* oy)
{
    // This is four times the signed area of the triangle, so it is 0 for points on one line and
    // also when two of them coincide. For (0,0), (2,0), (1,1) it is 4 and the centre comes out as
    // (1, 0).
    const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    // The outputs are left unwritten on this exit, so a caller has to test the result before it
    // uses them.
    if (std::fabs(d) < 1e-9)
        return false;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    *ox = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    *oy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    return std::isfinite(*ox) && std::isfinite(*oy);
}

} // namespace

// ---- Fitting ----

bool Carving::fitVertices(double left, double right)
{
    // Pattern carvings are refused. For the other kinds one pass maps x linearly and rebuilds the
    // arcs, and a second pass puts the midpoints back between their ends. Vertices keep their y
    // throughout.
    if (_carvingType == PatternCarving)
        return false;
    // The width is cut to whole units while left keeps its fraction: left 10.5 and right 110.9
    // give 100. A right below left gives a negative width, which reverses the x order.
    const double width = std::trunc(right - left);
    // The first vertex seeds both ends of the range even when it is not an endpoint. An empty list
    // leaves both at 0 and so ends at the range test below.
    double low = _vertices.isEmpty() ? 0 : std::trunc(_vertices.first()->ConsPoint::x);
    double high = low;
    for (Vertex* v : std::as_const(_vertices)) {
        // Other vertices do not widen the range, but they are still mapped and may land outside
        // left..right.
        if (!v->isEndpoint())
            continue;
        const double x = v->ConsPoint::x;
        if (x < low)
            low = std::trunc(x);
        if (x > high)
            high = std::trunc(x);
    }
    const double range = high - low;
    // Ends on one x give no range to map from: nothing is moved rather than
    // every point landing on a NaN.
    if (range == 0 || !std::isfinite(range))
        return false;
    // With low 10, high 30, left 100 and a width of 40, an x of 15 maps to 5 / 20 * 40 + 100 =
    // 110.
    auto fx = [&](double x) { return (x - low) / range * width + left; };

    // Where each arc end was put, for the arc that starts there.
    QHash<Vertex*, QPointF> placed;
    for (Vertex* v : std::as_const(_vertices)) {
        if (!isArcVertex(v)) {
            // A vertex that follows an arc is positioned as the end of that arc. Mapping it here
            // as well would scale its x twice.
            if (!v->prevLink || !isArcVertex(v->prevLink))
                v->ConsPoint::set(fx(v->ConsPoint::x), v->ConsPoint::y, nullptr);
            continue;
        }
        Vertex* e = v->nextLink ? v->nextLink : v->prevLink;
        // An arc vertex joined to nothing has no arc to fit.
        if (!e)
            continue;
        QPointF start(fx(v->ConsPoint::x), v->ConsPoint::y);
        // The previous arc has already moved this vertex, so its stored x is a mapped one and fx
        // must not be applied to it again. The position kept in placed is the right start.
        if (isArcVertex(v->prevLink) && placed.contains(v))
            start = placed.value(v);
        double mx = 0, my = 0;
        const bool hasMiddle = v->arcMidpoint(&mx, &my);
        const QPointF end(fx(e->ConsPoint::x), e->ConsPoint::y);
        double cx = 0, cy = 0;
        // Stretching x alone would turn a circular arc into part of an ellipse, so a new circle is
        // laid through the mapped start, middle and end. A half circle from (0,0) over (10,10) to
        // (20,0), stretched to twice its width, gets the points (0,0), (20,10), (40,0), hence
        // centre (20,-15) and radius 25.
        const bool circle =
            hasMiddle && circleThrough(start.x(), start.y(), fx(mx), my, end.x(), end.y(), &cx, &cy);
        // Both ends are written after start, middle and end have been worked out, because those
        // are read from the positions that change here.
        v->ConsPoint::set(start.x(), start.y(), nullptr);
        e->ConsPoint::set(end.x(), end.y(), nullptr);
        placed.insert(e, end);
        // Three points on one line have no circle: the arc keeps its centre
        // and radius and only its ends move.
        if (circle) {
            v->setCenter(cx, cy, true, nullptr, true);
            // The radius is measured from the new centre to the new start, so the three stay
            // consistent.
            v->setRadius(std::hypot(start.x() - cx, start.y() - cy), false);
        }
    }
    for (Vertex* v : std::as_const(_vertices)) {
        // This needs its own pass: when a vertex is visited above, its nextLink may not have been
        // moved yet. Only x is averaged, since the fit leaves y alone.
        if (!v->midpoint || !v->nextLink)
            continue;
        v->midpoint->ConsPoint::set((v->ConsPoint::x + v->nextLink->ConsPoint::x) / 2,
                                    v->midpoint->ConsPoint::y, nullptr);
    }
    return true;
}

// ---- Outline positions ----

bool Carving::distanceAtPoint(double x, double y, int* position)
{
    SmPath* path = getSmPath();
    // An outline without curves has no position to report, and *position is then left as it was.
    if (!path || path->curveCount() == 0)
        return false;
    int along = 0;
    // The point is cut to whole units before the search, and along comes back as a distance along
    // the path.
    if (!path->closestPoint(int(x), int(y), &along))
        return false;
    const double length = path->length();
    // A null position is allowed for callers that want just the yes or no. The length test keeps
    // the division below from dividing by zero.
    if (position && length > 0) {
        // The position is a share of the length on a scale of 0 to 10000, so 250 along a path of
        // 1000 gives 2500. A flip on one axis reverses the direction of travel and gives 7500
        // instead; flips on both axes cancel out.
        const double share = along / length * 10000;
        *position = hFlipped != vFlipped ? int(10000 - share) : int(share);
    }
    return true;
}

// ---- Capabilities ----

namespace {

bool plain(const Carving* c)
{
    // A current cut without a bit still counts as plain.
    return !c->decorated && !c->trajectory && !(c->currentCut && c->currentCut->bit);
}

bool closedOutline(const Carving* c)
{
    // An outline that closes itself automatically counts as closed, even when its closed flag is
    // not set.
    return c->closed || c->autoClose;
}

bool textWithOutline(const Pattern& p)
{
    // Each pointer is tested before it is followed, so a pattern without a body gives false.
    return p.body && p.body->text && p.body->vdata;
}

} // namespace

bool Carving::canExtrude() const
{
    return closedOutline(this) && plain(this);
}

bool Carving::canRevolve()
{
    // An oval qualifies by its type alone. A vector outline has to be closed and must also own a
    // construction point.
    const bool shape = _carvingType == OvalOutline || (_carvingType == VectorOutline && closedOutline(this) &&
                                                       first(Vertex::ConstructionPoint));
    if (!shape || !plain(this))
        return false;
    SmPath* path = getSmPath();
    // The path is fetched last, after the cheaper tests. An oval outline whose path reports itself
    // as an oval is turned down.
    return path && !(_carvingType == OvalOutline && path->isOval());
}

bool Carving::canSweep() const
{
    // One path in the list is required, neither none nor several, unless smPath is set, which is
    // enough without the list.
    return (pathList.count() == 1 || smPath) && _carvingType != EdgeRout && plain(this);
}

bool Carving::canPuff() const
{
    if (closedOutline(this) && plain(this))
        return true;
    // Carvings that fail the first test get a second chance as a pattern or as text decoration. A
    // missing body can occur here only for a pattern carving, and it is accepted.
    if (_carvingType == PatternCarving || (decorated && pattern.body && pattern.body->text))
        return !pattern.body || pattern.body->renderMode == Pattern::Raster;
    return false;
}

bool Carving::hasFlatten() const
{
    const bool kind =
        (_carvingType == PatternCarving && (!pattern.body || pattern.body->renderMode == Pattern::Raster)) ||
        region;
    // Flattening is offered only with a board that is rotary or does fourth-axis work.
    if (!kind || !_board || !(_board->isRotary() || _board->fourthAxisWork()))
        return false;
    // A carving without a surface is treated as TypeNone, which passes the test below.
    const int type = surface ? surface->type : Surface::TypeNone;
    return type != Surface::TypeExtrude && type != Surface::TypeRevolve && type != Surface::TypeSweepCorner &&
           type != Surface::TypeSweepRound;
}

bool Carving::isVectorGroupable() const
{
    switch (_carvingType) {
    case PatternCarving: return textWithOutline(pattern);
    case VectorOutline:
        // Text with vector data makes the carving groupable even when the outline that carries it
        // is open.
        if (decorated && textWithOutline(pattern))
            return true;
        return closedOutline(this);
    case OvalOutline:
    case PathCarving: return closedOutline(this);
    default: return false;
    }
}

// ---- The old circle ----

bool Carving::convertToArcCLines()
{
    // Copies are refused; the conversion is for a carving that has no master.
    if (_carvingType != OvalOutline || _master)
        return false;
    Vertex* centre = first(Vertex::ConstructionPoint);
    if (!centre)
        return false;
    QList<Vertex*> outline;
    for (Vertex* v : std::as_const(_vertices))
        if (v->vertexType == Vertex::OutlinePoint)
            outline.append(v);
    if (outline.size() < 4)
        return false;
    const double cx = centre->ConsPoint::x, cy = centre->ConsPoint::y;
    // The radii keep their signs: the first outline point has to lie beside the centre and the
    // second above or below it. Values of 20 and -20 are refused as well as 20 and 30, so what
    // follows can use rx for both axes' distance from the centre.
    const double rx = outline[0]->ConsPoint::x - cx, ry = outline[1]->ConsPoint::y - cy;
    if (same(rx, 0) || same(ry, 0) || !same(rx, ry))
        return false;

    // Nothing is refused from here on, so all tests must come before this line. Constraints are
    // removed in a pass of their own, while every vertex they may join still exists.
    for (Vertex* v : std::as_const(_vertices))
        v->removeConstraints(false);
    // The member list is emptied before the deletes, so it never holds a deleted vertex. The
    // centre goes too, which is why its coordinates were copied to cx and cy.
    const QList<Vertex*> old = _vertices;
    _vertices.clear();
    for (Vertex* v : old) {
        v->inList = false;
        delete v;
    }
    _carvingType = VectorOutline;
    closed = true;
    autoClose = false;
    // Centring is switched off while the outline is rebuilt. The flags are put back at the end,
    // just before recenter() acts on them.
    const bool h = hCentered, v = vCentered;
    hCentered = vCentered = false;

    // For a centre of (50, 50) and a radius of 20 the points are (70,50), (50,70), (30,50),
    // (50,30) and (70,50) again.
    const QPointF corners[5] = {{cx + rx, cy}, {cx, cy + ry}, {cx - rx, cy}, {cx, cy - ry}, {cx + rx, cy}};
    QList<Vertex*> points;
    for (const QPointF& p : corners) {
        auto* n = new Vertex(this, Vertex::OutlinePoint, p.x(), p.y());
        n->form = Vertex::ArcForm;
        n->join = Vertex::PlainJoin;
        // Appending does not set inList, so the two are kept in step by hand here and for the
        // centre below.
        _vertices.append(n);
        n->inList = true;
        points.append(n);
    }
    auto* c = new Vertex(this, Vertex::ConstructionPoint, cx, cy);
    _vertices.append(c);
    c->inList = true;
    updateVertices(false);
    // Four quarter arcs about the centre; the fifth point closes the outline over the first and
    // starts no arc of its own, as with a circle the circle tool draws.
    for (int i = 0; i < 4; ++i)
        points[i]->setCenter(cx, cy, false, nullptr, true);
    updateVertices(true);

    // The centre is tied to the middle of two opposite points, numbers 2 and 0.
    auto* mid = new MidpointCons(c, points[2], points[0], nullptr);
    mid->activate(SolveThorough, nullptr);
    // Points 0 and 2 lie level with the centre and points 1 and 3 in line above and below it, so
    // the first two flags alternate. The closing point lies over point 0 and gets just the third
    // flag.
    points[0]->allowMotion(true, false, false);
    points[1]->allowMotion(false, true, false);
    points[2]->allowMotion(true, false, false);
    points[3]->allowMotion(false, true, false);
    points[4]->allowMotion(false, false, true);

    hCentered = h;
    vCentered = v;
    recenter();
    return true;
}

// ---- Tilt ----

namespace {

// The value as the mirror copy of the type sees it.
float mirrored(float value, int mirrorType, bool horizontal)
{
    // MirrorXY negates the value on both axes, while MirrorX and MirrorY each negate it on one.
    // Applying the same type twice gives the value back.
    const bool flips = horizontal ? (mirrorType == Carving::MirrorX || mirrorType == Carving::MirrorXY)
                                  : (mirrorType == Carving::MirrorY || mirrorType == Carving::MirrorXY);
    return flips ? -value : value;
}

} // namespace

// The angle is translated up to the topmost master, stored there, and then handed to each sibling
// in that sibling's own sense.
bool Carving::setHTiltAngle(float a)
{
    constexpr float tolerance = 0.001f;
    if (std::fabs(a - hTiltAngle) <= tolerance)
        return true;
    Carving* c = this;
    float value = a;
    // Each step up undoes the mirroring of the carving it leaves. Setting 5 on a MirrorX copy
    // stores -5 on its master, and the copy gets 5 again in the sibling loop.
    while (c->_master) {
        value = mirrored(value, c->_mirrorType, true);
        c = c->_master;
        if (std::fabs(c->hTiltAngle - value) <= tolerance)
            return true;
    }
    auto store = [](Carving* k, float v) {
        // The event takes the old angle from the carving, so it has to be built before the
        // assignment.
        k->recordEvent(new UndoEv2<float, float>(k, HTiltEvent, v, k->hTiltAngle));
        k->hTiltAngle = v;
        k->tiltChanged = true;
        k->setDirty();
    };
    store(c, value);
    for (const Sibling& s : c->siblings()) {
        Carving* m = of(s);
        store(m, mirrored(value, m->_mirrorType, true));
    }
    return true;
}

// This works as setHTiltAngle does, but the sign changes for MirrorY and MirrorXY; a MirrorX copy
// keeps its master's value.
bool Carving::setVTiltAngle(float a)
{
    constexpr float tolerance = 0.001f;
    if (std::fabs(a - vTiltAngle) <= tolerance)
        return true;
    Carving* c = this;
    float value = a;
    while (c->_master) {
        value = mirrored(value, c->_mirrorType, false);
        c = c->_master;
        if (std::fabs(c->vTiltAngle - value) <= tolerance)
            return true;
    }
    auto store = [](Carving* k, float v) {
        k->recordEvent(new UndoEv2<float, float>(k, VTiltEvent, v, k->vTiltAngle));
        k->vTiltAngle = v;
        k->tiltChanged = true;
        k->setDirty();
    };
    store(c, value);
    for (const Sibling& s : c->siblings()) {
        Carving* m = of(s);
        store(m, mirrored(value, m->_mirrorType, false));
    }
    return true;
}

// A switch has no sign, so the value passes through the family unchanged. Unlike the angle
// setters, this leaves tiltChanged alone.
bool Carving::setTiltMaskFallThrough(bool on)
{
    if (on == tiltMaskFallThrough)
        return true;
    Carving* c = this;
    while (c->_master) {
        c = c->_master;
        if (c->tiltMaskFallThrough == on)
            return true;
    }
    auto store = [on](Carving* k) {
        k->recordEvent(new UndoEv2<bool, bool>(k, TiltMaskEvent, on, k->tiltMaskFallThrough));
        k->tiltMaskFallThrough = on;
        k->setDirty();
    };
    store(c);
    for (const Sibling& s : c->siblings())
        store(of(s));
    return true;
}

// ---- The margin walk ----

bool Carving::walkToMargin(PathIterator& it, double& x, double& y, bool forward, double w, double h, double m)
{
    // The walk follows the path step by step until it meets a margin line, m outside the w by h
    // area. The iterator, x and y belong to the caller and keep the state reached, also when the
    // result is false.
    if (!it.path || !it.table)
        return false;
    // The nearer of the two margin lines is the target on each axis. With w 100, m 10 and x 30,
    // the distances are 40 and 80, so tx is -10; a tie goes to the far side.
    const double tx = std::fabs(x + m) < std::fabs(x - (w + m)) ? -m : w + m;
    const double ty = std::fabs(y + m) < std::fabs(y - (h + m)) ? -m : h + m;
    double bestX = std::fabs(x - tx), bestY = std::fabs(y - ty);
    // A scale of zero or less is replaced by 1, because the deltas are divided by it.
    const double scale = it.path->scale() > 0 ? it.path->scale() : 1;
    for (;;) {
        int code = 0;
        if (forward) {
            if (it.index >= it.path->stepCount())
                return false;
            // The index stands between two steps: forward reads and then advances, backward steps
            // down and then reads. Turning round therefore retraces the step just taken.
            code = Path::stepCode(it.path->step(it.index++));
        } else {
            if (it.index <= 0)
                return false;
            code = Path::stepCode(it.path->step(--it.index));
        }
        const PathIterator::Delta& delta = it.table[code];
        const double sign = forward ? 1 : -1;
        const double nx = x + sign * delta.dx / scale, ny = y + sign * delta.dy / scale;
        // The distance travelled grows in both directions; the sign applies to the position alone.
        it.travelled += delta.length;
        // This is a step from outside the area back onto it, such as x going from -3 to 2. It is
        // tested before the margin, so it ends the walk even if the same step meets a margin line.
        const bool backInX = (x < 0 && nx >= 0) || (x > w && nx <= w);
        const bool backInY = (y < 0 && ny >= 0) || (y > h && ny <= h);
        // A product of zero or less means the step landed on the line or crossed it. With tx -10,
        // going from -8 to -11 gives 2 * -1 = -2. One axis is enough.
        const bool reaches = (x - tx) * (nx - tx) <= 0 || (y - ty) * (ny - ty) <= 0;
        x = nx;
        y = ny;
        if (backInX || backInY)
            return false;
        if (reaches)
            return true;
        const double dx = std::fabs(x - tx), dy = std::fabs(y - ty);
        // The walk gives up once it is farther from both lines than its closest approach so far.
        // Moving away on one axis is tolerated, as when the path runs along an edge.
        if (dx > bestX && dy > bestY)
            return false;
        bestX = std::min(bestX, dx);
        bestY = std::min(bestY, dy);
    }
}

// ---- Pocket data ----

void Carving::setPocketData(CarvingPocketData* data)
{
    // Setting the same data again must stop here, since without a history the delete below would
    // free the data that is being set.
    if (data == pocketData)
        return;
    // With a history the event holds both pointers, and undo may bring the old data back, so it
    // must stay alive. finalizePocketData frees it later. Without a history nothing else frees it,
    // so it goes at once.
    if (history())
        recordEvent(
            new UndoEv2<CarvingPocketData*, CarvingPocketData*>(this, PocketDataEvent, data, pocketData));
    else
        delete pocketData;
    pocketData = data;
    setDirty();
}

bool Carving::undoPocketData(UndoEvent* event, bool redo)
{
    // False tells the caller that the event is of another kind and was not handled.
    if (event->code != PocketDataEvent)
        return false;
    auto* e = static_cast<UndoEv2<CarvingPocketData*, CarvingPocketData*>*>(event);
    // value1 is the new data and value2 the old, in the order setPocketData recorded them.
    pocketData = redo ? e->value1 : e->value2;
    setDirty();
    return true;
}

// The event is cast without looking at its code, so only pocket data events may be passed in.
void Carving::finalizePocketData(UndoEvent* event, bool undone)
{
    // The data no longer reachable: the old one once the change is final,
    // the new one once it was undone for good.
    auto* e = static_cast<UndoEv2<CarvingPocketData*, CarvingPocketData*>*>(event);
    CarvingPocketData* dropped = undone ? e->value1 : e->value2;
    // Data in use is spared. After changes from A to B and back to A, finalizing the first change
    // finds A as its old value while A is current again.
    if (dropped != pocketData)
        delete dropped;
}

// ---- Listing ----

void Carving::dumpVertices() const
{
    // The tables list the names for values starting at 1, so look-ups below subtract 1 and
    // anything out of range prints an error text. A new enum value needs a name here and a wider
    // range check there.
    static const char* const types[] = {"VDimension", "VMidpoint", "VRotate", "VSegment",
                                        "VCenter",    "VCutout",   "VAnchor"};
    static const char* const forms[] = {"FLine", "FSine", "FSpiral", "FOldArc", "FArc", "FBezier", "FSpline"};
    static const char* const joins[] = {"ICorner", "ISpline", "ITangent", "IBezier"};
    static const char* const flagNames[] = {"VSticky", "VArcRev", "VMovingX", "VMovingY", "VHilite"};
    const QByteArray flipped =
        QByteArray("(H:") + (hFlipped ? "yes" : "no") + ") | (V:" + (vFlipped ? "yes" : "no") + ")";
    qDebug("Vertices for Carving \"%s\": Flipped %.18s", qPrintable(name), flipped.constData());
    int index = 0;
    for (const Vertex* v : _vertices) {
        const int t = int(v->vertexType), f = int(v->form), j = int(v->join);
        QStringList set;
        // Bit 0 is the first name, so flags of 5 print as VSticky and VMovingX.
        for (int bit = 0; bit < 5; ++bit)
            if (v->flags & (1 << bit))
                set.append(QString::fromLatin1(flagNames[bit]));
        const QByteArray flags = "Flags: " + set.join(QStringLiteral(", ")).toLatin1();
        qDebug("Vertex (%d): type %s, (%8.3f, %8.3f), form %.12s, intersect %.12s, flags %.30s", index++,
               t >= 1 && t <= 7 ? types[t - 1] : "*** ERROR Invalid Vertex Type ***", v->ConsPoint::x,
               v->ConsPoint::y, f >= 1 && f <= 7 ? forms[f - 1] : "*** ERROR Invalid Vertex Form ***",
               j >= 1 && j <= 4 ? joins[j - 1] : "*** ERROR Invalid Vertex Intersect ***", flags.constData());
    }
    qDebug("********************");
}
