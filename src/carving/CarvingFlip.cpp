// Flipping a carving in place and mirroring it across a line. The vertices
// are constraint variables, so the mirror goes through the solver: every
// vertex is pinned at its reflection and the solver settles the rest. Where
// that fails the pure reflection may be committed, and a vertex that cannot
// move becomes the mirror line of one retry.
#include "carving/Carving.h"

#include "carving/CarvingBoard.h"
#include "carving/CarvingMeasure.h"
#include "carving/Cut.h"

#include "constraints/CenterPt.h"
#include "constraints/Constraint.h"
#include "constraints/EditCheckPoint.h"
#include "constraints/Solver.h"
#include "core/Undo.h"
#include "core/UndoEv.h"

#include <QSet>

#include <algorithm>
#include <cmath>

using TykMath::Point2d;

namespace {

using CarvingMeasure::recordToggle;
using CarvingMeasure::sameLength;

// How far (in units) a vertex may end up from its reflection.
constexpr double TargetSlack = 0.5;
// Unsolved constraints listed in a refusal's log line.
constexpr int MaxListedConstraints = 12;

// Sign does not matter, and a deviation equal to the limit within the sameLength tolerance still
// counts as inside it.
bool beyond(double deviation, double limit)
{
    return std::fabs(deviation) > limit && !sameLength(std::fabs(deviation), limit);
}

bool envIs(const char* name, const char* value)
{
    // An unset variable reads as empty and matches neither "1" nor "0", so each switch below then
    // keeps its default.
    return qgetenv(name) == value;
}

// The arc-centre constraints are switched off process-wide while a flip
// solves and while it sets the centres; every way out switches them on again.
class CentreSuppression {
public:
    CentreSuppression() = default;
    // Copying is barred because the destructor of a copy would switch the constraints on again
    // while the original still needs them off.
    CentreSuppression(const CentreSuppression&) = delete;
    CentreSuppression& operator=(const CentreSuppression&) = delete;
    // This runs whether or not on() was called, which covers the early returns.
    ~CentreSuppression() { Vertex::suppressCenterConstraints(false); }
    void on() { Vertex::suppressCenterConstraints(true); }
    void off() { Vertex::suppressCenterConstraints(false); }
};

const char* kindName(int kind)
{
    static const char* const names[] = {"Distance", "Angle", "Midpoint",  "Spiral",
                                        "Sine",     "Equal", "LineMirror"};
    // The names are in the order of the kind values, and a kind outside 0 to 6 gives "?" instead
    // of reading past the table.
    return kind >= 0 && kind < 7 ? names[kind] : "?";
}

// What one vertex was before the flip and where it should go.
struct FlipVertex {
    // The vertex is borrowed from the carving; this record does not own it.
    Vertex* vertex = nullptr;
    // The position before the flip stays unchanged through both passes, so a retry reflects the
    // original place and not a half-moved one.
    double x = 0, y = 0;
    // The centre values below mean something only when this is set.
    bool hasCentre = false;
    // Centres in use are pinned during the solve. The others are put in place afterwards with
    // setCenter.
    bool centreInUse = false;
    double cx = 0, cy = 0;
    // The targets depend on the mirror line, so flipVerticesAbout works them out anew for each
    // pass.
    double tx = 0, ty = 0;
    double tcx = 0, tcy = 0;
};

// The arc centre an outline vertex carries: none when it is at (0, 0) and
// not in use.
bool recordCentre(const Vertex* v, FlipVertex* f)
{
    // On refusal the record keeps its defaults, so hasCentre stays false.
    if (v->vertexType != Vertex::OutlinePoint || !v->centerPt)
        return false;
    const Vertex::CenterPt* c = v->centerPt;
    if (!c->fixed && !c->isNonZero())
        return false;
    f->hasCentre = true;
    f->centreInUse = c->fixed;
    f->cx = c->ConsPoint::x;
    f->cy = c->ConsPoint::y;
    return true;
}

} // namespace

// A construction point decides the mirror line if there is one; otherwise it is the middle of the
// bounds. An x of 20 with a width of 60 gives 50.
double Carving::flipMid(bool horizontal)
{
    if (const Vertex* c = first(Vertex::ConstructionPoint))
        return horizontal ? c->ConsPoint::x : c->ConsPoint::y;
    double x = 0, y = 0, w = 0, h = 0;
    dimensions(&x, &y, &w, &h);
    return horizontal ? x + w / 2 : y + h / 2;
}

// This only computes positions; flip() stores them. An empty result means there are no tabs to
// move or to restore. About a mid of 50, a tab at 30 goes to 70.
QList<Point2d> Carving::reflectedTabs(bool horizontal, double mid) const
{
    QList<Point2d> out;
    if (!currentCut || !currentCut->tabAnchors)
        return out;
    for (const Point2d& p : std::as_const(*currentCut->tabAnchors))
        out.append(horizontal ? Point2d(2 * mid - p.x, p.y) : Point2d(p.x, 2 * mid - p.y));
    return out;
}

bool Carving::hFlip(bool flipped)
{
    return flip(true, flipped, nullptr);
}

bool Carving::vFlip(bool flipped)
{
    return flip(false, flipped, nullptr);
}

// Just the coordinate along the flip axis is used, here p.x; the vertical form uses p.y.
bool Carving::hFlip(bool flipped, const Point2d& p)
{
    return flip(true, flipped, &p);
}

bool Carving::vFlip(bool flipped, const Point2d& p)
{
    return flip(false, flipped, &p);
}

// Every public flip ends up here. It handles centring, the family, the tabs and the flag, and
// leaves moving the vertices to flipVertices.
bool Carving::flip(bool horizontal, bool flipped, const Point2d* p)
{
    bool Carving::*flag = horizontal ? &Carving::hFlipped : &Carving::vFlipped;
    const int event = horizontal ? HFlipEvent : VFlipEvent;
    // A carving already in the wanted state needs no work and reports success.
    if (flipped == this->*flag)
        return true;

    // Centring would pull the figure back while it flips; it is put back last.
    Carving* root = centringRoot();
    const bool wasH = root->hCentered;
    const bool wasV = root->vCentered;
    if (wasH) {
        recordToggle(root, HCenterEvent);
        root->hCentered = false;
    }
    if (wasV) {
        recordToggle(root, VCenterEvent);
        root->vCentered = false;
    }

    bool ok = false;
    // The source is asked for the opposite of its own flag, so the early return at its start does
    // not apply and the flip really takes place.
    if (_master) {
        // A copy does not flip itself: its source flips the family.
        ok = _master->flip(horizontal, !(_master->*flag), p);
    } else {
        // The line is fixed before anything moves, so tabs and vertices are mirrored about the
        // same one.
        const double mid = p ? (horizontal ? p->x : p->y) : flipMid(horizontal);
        // A copy of the tabs is kept by value, because the stored list is replaced before the
        // outcome is known.
        const QList<Point2d> kept =
            currentCut && currentCut->tabAnchors ? *currentCut->tabAnchors : QList<Point2d>();
        const QList<Point2d> mirrored = reflectedTabs(horizontal, mid);
        if (!mirrored.isEmpty())
            currentCut->setTabAnchors(mirrored, true);
        ok = p ? flipVertices(horizontal, *p) : flipVertices(horizontal);
        if (!mirrored.isEmpty()) {
            // On failure the old tabs come back. On success the mirrored ones are written again if
            // the list changed while the vertices moved.
            const QList<Point2d>& wanted = ok ? mirrored : kept;
            if (!currentCut->tabAnchors || *currentCut->tabAnchors != wanted)
                currentCut->setTabAnchors(wanted, true);
        }
        // The flag changes only once the vertices have moved, so a failed flip leaves it as it
        // was.
        if (ok) {
            recordToggle(this, event);
            this->*flag = !(this->*flag);
            setDirty();
            // Outlines and ovals carry their copies along through the
            // constraints; the other kinds flip every member themselves.
            if (_carvingType != VectorOutline && _carvingType != OvalOutline) {
                for (const Sibling& s : siblings()) {
                    Carving* member = of(s);
                    // Each member flips about its own middle, not about p. One that refuses is
                    // logged and skipped, and the result for the whole flip stays true.
                    if (!member->flipVertices(horizontal)) {
                        qDebug("flip: family member %s would not flip", qPrintable(member->name));
                        continue;
                    }
                    recordToggle(member, event);
                    member->*flag = !(member->*flag);
                    member->setDirty();
                }
            }
        }
    }

    // Centring is restored on success and on failure alike, on the root it was taken from.
    root->hCenter(wasH);
    root->vCenter(wasV);
    return ok;
}

bool Carving::flipVertices(bool horizontal)
{
    // A pattern has no vertices to mirror here; the flag that flip() toggles carries the change.
    if (_carvingType == PatternCarving)
        return true;
    return flipVerticesAbout(horizontal, flipMid(horizontal), false);
}

bool Carving::flipVertices(bool horizontal, const Point2d& p)
{
    if (_carvingType == PatternCarving)
        return true;
    return flipVerticesAbout(horizontal, horizontal ? p.x : p.y, true);
}

// Each vertex is reflected about mid, the solver settles the result, and centres and control
// points follow. A failure is undone as a whole. pointForm affects nothing but the log output.
bool Carving::flipVerticesAbout(bool horizontal, double mid, bool pointForm)
{
    if (_carvingType == PatternCarving || _vertices.isEmpty())
        return true;
    CentreSuppression suppression;
    Undo* undo = history();
    EditCheckPoint checkPoint(undo);

    QList<FlipVertex> flips;
    flips.reserve(_vertices.size());
    for (Vertex* v : std::as_const(_vertices)) {
        FlipVertex f;
        f.vertex = v;
        f.x = v->ConsPoint::x;
        f.y = v->ConsPoint::y;
        recordCentre(v, &f);
        flips.append(f);
    }
    auto aim = [&](double line) {
        for (FlipVertex& f : flips) {
            // About a line at x = 50, a vertex at (30, 12) gets the target (70, 12); the other
            // axis is left alone.
            f.tx = horizontal ? 2 * line - f.x : f.x;
            f.ty = horizontal ? f.y : 2 * line - f.y;
            f.tcx = horizontal ? 2 * line - f.cx : f.cx;
            f.tcy = horizontal ? f.cy : 2 * line - f.cy;
        }
    };

    QList<Vertex*> reversedArcs;
    // This is off unless the variable is "1". Only arcs that agreed to reverse are listed, so that
    // a failure turns back exactly those.
    if (envIs("HB_FLIP_REVARC", "1")) {
        for (const FlipVertex& f : std::as_const(flips))
            if (f.hasCentre && f.vertex->form == Vertex::ArcForm &&
                f.vertex->reverseArc(!f.vertex->isArcReversed()))
                reversedArcs.append(f.vertex);
    }

    // These are the carving's own vertices and centres. The set is handed to reflectIfWithin as
    // the bounds of what may be reflected.
    QSet<const ConsVar*> variables;
    for (const FlipVertex& f : std::as_const(flips)) {
        variables.insert(f.vertex);
        if (f.vertex->centerPt)
            variables.insert(f.vertex->centerPt);
    }
    const Constraint::Axis axis = horizontal ? Constraint::XAxis : Constraint::YAxis;
    QList<Constraint*> reflected;
    if (envIs("HB_FLIP_CONS", "1")) {
        // A constraint can hang on several points and would be met once for each. A second
        // reflectIfWithin reverses the first, as the failure branch relies on, so each constraint
        // is offered once.
        QSet<Constraint*> offered;
        for (const FlipVertex& f : std::as_const(flips)) {
            for (const ConsPoint* p : {static_cast<const ConsPoint*>(f.vertex),
                                       static_cast<const ConsPoint*>(f.vertex->centerPt)}) {
                // A vertex without a centre gives a null entry in the pair.
                if (!p)
                    continue;
                for (int i = 0; i < p->constraints.count; ++i) {
                    Constraint* c = p->constraints.at(i);
                    if (!c || offered.contains(c))
                        continue;
                    offered.insert(c);
                    if (c->reflectIfWithin(variables, axis))
                        reflected.append(c);
                }
            }
        }
        if (!reflected.isEmpty())
            qDebug("flip: reflected %d of this carving's own constraint(s)", int(reflected.size()));
    }

    // The first vertex exists, since an empty list has returned above.
    Solver solver(_vertices.first());
    for (const FlipVertex& f : std::as_const(flips)) {
        solver.addVar(f.vertex);
        if (f.hasCentre)
            solver.addVar(f.vertex->centerPt);
    }
    // The exact reflection is on by default; only "0" turns it off.
    const bool exact = !envIs("HB_FLIP_EXACT", "0");
    if (exact)
        suppression.on();

    // Sets and pins every vertex (and its centre) at its target; the index of
    // the first that cannot get there, or -1.
    auto pinAll = [&]() -> int {
        for (int i = 0; i < flips.size(); ++i) {
            const FlipVertex& f = flips[i];
            solver.set(f.vertex, f.tx, f.ty);
            solver.pin(f.vertex);
            if (f.hasCentre && f.centreInUse) {
                solver.set(f.vertex->centerPt, f.tcx, f.tcy);
                solver.pin(f.vertex->centerPt);
            }
            // The vertex is read back after being set, because the solver may have kept it in
            // place. Stopping at the first mismatch tells the caller which vertex to retry about.
            if (!sameLength(f.vertex->ConsPoint::x, f.tx) || !sameLength(f.vertex->ConsPoint::y, f.ty))
                return i;
        }
        return -1;
    };

    double line = mid;
    bool success = false;
    // There are at most two passes: one about the given line and one about the vertex that stopped
    // the first. If that vertex is at x = 30, its new target is 2 * 30 - 30 = 30, its own place.
    for (int pass = 0; pass < 2 && !success; ++pass) {
        aim(line);
        solver.reset();
        // Vertices held by fixed points become constants here, so that they
        // refuse a target they cannot reach.
        solver.findConstants();
        // Constraints that were already broken must not block the flip, so the solve also passes
        // when it leaves no more of them than this.
        const int before = solver.broken.count;
        int stoppedAt = pinAll();
        if (stoppedAt < 0) {
            success = solver.solve(SolveThorough, 0, nullptr) || solver.broken.count <= before;
            if (!success && exact) {
                // The failed attempt is dropped and everything is pinned afresh, because the solve
                // may have shifted vertices. If all reach their targets again, the reflection is
                // committed even with constraints unsolved.
                solver.finish(false, nullptr);
                solver.reset();
                solver.findConstants();
                stoppedAt = pinAll();
                if (stoppedAt < 0) {
                    solver.solve(SolveCommit, 0, nullptr);
                    qDebug("flip: committed the exact reflection (NoSolve)");
                    success = true;
                }
            } else if (!success) {
                // No single vertex is to blame for a failed solve, so the last one supplies the
                // line for the retry.
                stoppedAt = int(flips.size()) - 1;
                if (pointForm) {
                    QString list;
                    for (int i = 0; i < solver.broken.count && i < MaxListedConstraints; ++i) {
                        Constraint* c = solver.broken.at(i);
                        list += QStringLiteral("\n        %1 %2 err=%3")
                                    .arg(QLatin1String(kindName(c->kind)), QString::fromLatin1(c->desc()))
                                    .arg(c->error(), 0, 'f', 2);
                    }
                    qDebug("flip: %s pass %d could not mirror -- %d constraint(s) left unsolved:%s",
                           qPrintable(name), pass, solver.broken.count, qPrintable(list));
                }
            }
            if (success) {
                for (int i = 0; i < flips.size(); ++i) {
                    const FlipVertex& f = flips[i];
                    const double dx = f.vertex->ConsPoint::x - f.tx;
                    const double dy = f.vertex->ConsPoint::y - f.ty;
                    // A solve can succeed and still let a vertex drift. With a target of 70,
                    // ending at 70.4 is accepted, while 70.6 fails the pass and makes this vertex
                    // the next mirror line.
                    if (beyond(dx, TargetSlack) || beyond(dy, TargetSlack)) {
                        if (pointForm)
                            qDebug("fail (%f, %f)", dx, dy);
                        success = false;
                        stoppedAt = i;
                        break;
                    }
                }
            }
        }
        // Each pass is closed here, failed ones included, before the next one resets the solver.
        solver.finish(success, undo);
        if (success) {
            int off = 0;
            double worst = 0;
            for (const FlipVertex& f : std::as_const(flips)) {
                const double d = std::max(std::fabs(f.vertex->ConsPoint::x - f.tx),
                                          std::fabs(f.vertex->ConsPoint::y - f.ty));
                // This count is for the log; it does not change the outcome.
                if (beyond(d, TargetSlack)) {
                    ++off;
                    worst = std::max(worst, d);
                }
            }
            if (off)
                qDebug("flip: after finish, %d of %d off target (worst %.1f)", off, int(flips.size()), worst);
            break;
        }
        // Retry about the vertex that would not move, so that it lies on the
        // mirror line and keeps its place.
        if (stoppedAt >= 0)
            line = horizontal ? flips[stoppedAt].x : flips[stoppedAt].y;
        else
            break;
    }

    // Suppression is needed for setting the centres too, also when the exact mode was off during
    // the solve.
    suppression.on();
    if (success) {
        for (const FlipVertex& f : std::as_const(flips)) {
            // Control points are not solver variables, so they are mirrored here once the vertices
            // are final.
            f.vertex->flipBezControlPoints(horizontal);
            if (!f.hasCentre)
                continue;
            const Vertex::CenterPt* c = f.vertex->centerPt;
            const double cx = c ? c->ConsPoint::x : 0, cy = c ? c->ConsPoint::y : 0;
            // A centre already within the slack is left alone. One that is missing or was not
            // pinned into place is set to its target now.
            if (!c || beyond(cx - f.tcx, TargetSlack) || beyond(cy - f.tcy, TargetSlack)) {
                if (!f.vertex->setCenter(f.tcx, f.tcy, true, nullptr, false)) {
                    qDebug("flip: setCenter refused -- centre at (%.1f,%.1f) wanted (%.1f,%.1f)", cx, cy,
                           f.tcx, f.tcy);
                    // One refused centre fails the whole flip, and the block below then takes back
                    // the vertices as well.
                    success = false;
                    break;
                }
            }
        }
    }
    // The constraints are active again before any roll-back starts.
    suppression.off();

    if (!success) {
        // Reflecting a second time restores these constraints. It is done by hand, before the
        // roll-back of the rest.
        for (Constraint* c : std::as_const(reflected))
            c->reflectIfWithin(variables, axis);
        // With a history the roll-back restores the arcs as well.
        if (!undo)
            for (Vertex* v : std::as_const(reversedArcs))
                v->reverseArc(!v->isArcReversed());
        checkPoint.rollBack();
        if (pointForm)
            qDebug("!success - undoing");
    } else {
        int off = 0;
        double worst = 0;
        for (const FlipVertex& f : std::as_const(flips)) {
            const double d =
                std::max(std::fabs(f.vertex->ConsPoint::x - f.tx), std::fabs(f.vertex->ConsPoint::y - f.ty));
            if (beyond(d, TargetSlack)) {
                ++off;
                worst = std::max(worst, d);
            }
        }
        if (off)
            qDebug("flip: after the centre block, %d of %d off (worst %.1f)", off, int(flips.size()), worst);
    }
    if (pointForm)
        qDebug("returning %d", int(success));
    setDirty();
    return success;
}

bool Carving::reflectAcrossLine(double ax, double ay, double ux, double uy)
{
    // The direction may come with any length; a zero one names no line.
    const double length = std::hypot(ux, uy);
    // Written as a negated comparison so that a NaN length is refused too; the second test catches
    // an infinite one.
    if (!(length > 1e-12) || !std::isfinite(length)) {
        qDebug("flip: reflectAcrossLine refused a zero direction");
        return false;
    }
    // The projection below needs a unit direction. With a longer one, d * u would grow with the
    // square of its length.
    ux /= length;
    uy /= length;
    auto reflect = [&](double px, double py) {
        // d is how far along the line the foot of the perpendicular lies, and the image is twice
        // the foot minus the point. For a line through (0,0) along (1,1), the point (3,1) has its
        // foot at (2,2) and goes to (1,3).
        const double d = (px - ax) * ux + (py - ay) * uy;
        return Point2d(2 * ax + 2 * d * ux - px, 2 * ay + 2 * d * uy - py);
    };

    EditCheckPoint checkPoint(history());
    if (_carvingType == PatternCarving) {
        for (Vertex* v : std::as_const(_vertices)) {
            const Point2d to = reflect(v->ConsPoint::x, v->ConsPoint::y);
            // Vertices move one by one, so a refusal halfway has to take back those already moved.
            if (!v->move(to.x, to.y, nullptr))
                return checkPoint.rollBack();
        }
        // A pattern records the reflection in its horizontal flag whatever the direction of the
        // line. The other kinds leave both flags alone here.
        recordToggle(this, HFlipEvent);
        hFlipped = !hFlipped;
        setDirty();
        return true;
    }
    if (_vertices.isEmpty())
        return true;

    CentreSuppression suppression;
    QList<FlipVertex> flips;
    for (Vertex* v : std::as_const(_vertices)) {
        FlipVertex f;
        f.vertex = v;
        f.x = v->ConsPoint::x;
        f.y = v->ConsPoint::y;
        const Point2d t = reflect(f.x, f.y);
        f.tx = t.x;
        f.ty = t.y;
        if (recordCentre(v, &f)) {
            const Point2d tc = reflect(f.cx, f.cy);
            f.tcx = tc.x;
            f.tcy = tc.y;
        }
        flips.append(f);
    }
    bool ok = true;
    // A reflection turns a clockwise arc into a counterclockwise one, so the sense of each arc
    // with a centre is switched.
    for (const FlipVertex& f : std::as_const(flips))
        if (f.hasCentre && f.vertex->form == Vertex::ArcForm)
            f.vertex->reverseArc(!f.vertex->isArcReversed());

    Solver solver(_vertices.first());
    for (const FlipVertex& f : std::as_const(flips)) {
        solver.addVar(f.vertex);
        if (f.hasCentre)
            solver.addVar(f.vertex->centerPt);
    }
    solver.reset();
    // Targets are set but not pinned, unlike in flipVerticesAbout, so the solver may still adjust
    // vertices to satisfy the constraints. Centres take part as variables and get their targets
    // after the solve.
    for (const FlipVertex& f : std::as_const(flips))
        solver.set(f.vertex, f.tx, f.ty);
    ok = solver.solve(SolveInteractive, 0, nullptr);
    solver.finish(ok, history());
    if (ok) {
        suppression.on();
        for (const FlipVertex& f : std::as_const(flips)) {
            // The control points take the direction after it was scaled to length 1.
            f.vertex->reflectBezControlPoints(ux, uy);
            if (f.hasCentre && !f.vertex->setCenter(f.tcx, f.tcy, true, nullptr, false)) {
                qDebug("flip: setCenter refused -- wanted (%.1f,%.1f)", f.tcx, f.tcy);
                ok = false;
                break;
            }
        }
        suppression.off();
    }
    // A failed solve and a refused centre both end here, and the checkpoint takes back the changes
    // made since it was set.
    if (!ok)
        return checkPoint.rollBack();
    setDirty();
    return true;
}
