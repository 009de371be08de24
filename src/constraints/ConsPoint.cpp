// Point variables: direct sets, and moves handed to the solver.
#include "constraints/ConsPoint.h"

#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/SnapShot.h"
#include "constraints/Solver.h"

#include "core/Dim.h"
#include "core/Undo.h"
#include "core/UndoEv.h"

#include <cmath>

// Builds points and changes their position in two ways. A direct set writes the coordinates and
// leaves the constraints alone, while a move shifts and locks the requested coordinates, lets a
// Solver adjust the connected variables, and has the solver's finish close the run. Landing on
// another point is expressed as a temporary zero distance between the two, which is activated and
// then removed again.
ConsPoint::ConsPoint() : ConsVar(Point)
{
    init(0.0, 0.0, false);
}

ConsPoint::ConsPoint(double px, double py, bool fixed) : ConsVar(Point)
{
    init(px, py, fixed);
}

ConsPoint::~ConsPoint() = default;

void ConsPoint::init(double px, double py, bool fixed)
{
    className = "ConsPoint";
    x = resetX = targetX = px;
    y = resetY = targetY = py;
    lockX = lockY = 0;
    if (fixed && !readOnly) {
        readOnly = true;
        // Has to follow the zeroing of the locks above, which would otherwise wipe the constant
        // locks.
        lockAll();
    } else if (!fixed && readOnly) {
        readOnly = false;
    }
}

ConsPoint* ConsPoint::global(double px, double py, bool fixed)
{
    auto* p = new ConsPoint(px, py, fixed);
    globals().append(p);
    return p;
}

void ConsPoint::set(double nx, double ny, Undo* undo)
{
    const double dx = nx - x;
    const double dy = ny - y;
    // A shift below 0.01 on both axes is dropped without an undo event or a changed() call; when
    // one axis exceeds that, both are written.
    if (Cons::dimZero(dx) && Cons::dimZero(dy))
        return;
    x = nx;
    y = ny;
    if (undo)
        undo->add(new UndoEv2<Dim, Dim>(this, 801, Dim(dx), Dim(dy)), true);
    changed();
}

D<double> ConsPoint::move(const D<double>& delta, SolveType type, Undo* undo, int ms, SnapShot* snapshot)
{
    const bool zeroRequest = Cons::dimZero(delta.dx) && Cons::dimZero(delta.dy);
    Solver solver(this);
    solver.reset();
    // Only an unlocked coordinate with a shift of 0.01 or more is moved here: a delta of (5,
    // 0.004) shifts and locks x and leaves y unlocked for the solver.
    const bool moveX = !readOnly && lockX == 0 && !Cons::dimZero(delta.dx);
    const bool moveY = !readOnly && lockY == 0 && !Cons::dimZero(delta.dy);
    bool result = false;
    if (moveX || moveY) {
        if (moveX) {
            x += delta.dx;
            lockX = solver.level;
        }
        if (moveY) {
            y += delta.dy;
            lockY = solver.level;
        }
        solver.updateCons(constraints);
        result = solver.solve(type, ms, snapshot);
        if (snapshot && result)
            snapshot->record(&solver);
    }
    solver.finish(result, undo);
    return D<double>(x - resetX, y - resetY, zeroRequest);
}

bool ConsPoint::moveTo(ConsPoint* target, SolveType type, Undo* undo)
{
    return moveOnto(target, type, undo, false);
}

bool ConsPoint::moveOnto(ConsPoint* target, SolveType type, Undo* undo, bool ownTarget)
{
    const bool wasReadOnly = target->readOnly;
    if (!wasReadOnly)
        target->readOnly = true; // the flag only: the solver moves this point, not the target
    auto* join = new DistanceCons(this, target, ConsValue::zero(), 0, undo);
    // A history may keep the removed join for redo, and the join still refers
    // to the target: the target then goes with the join.
    if (ownTarget)
        join->ownedVar = target;
    const bool ok = join->activate(type, undo);
    join->remove(undo);
    // A target owned by the join may be gone once the join is removed without an undo history, so
    // its flag is not touched in that case.
    if (!wasReadOnly && !(ownTarget && !undo))
        target->readOnly = false;
    return ok;
}

bool ConsPoint::moveToXY(ConsPoint* point, double px, double py, SolveType type, Undo* undo)
{
    return point->moveOnto(new ConsPoint(px, py, true), type, undo, true);
}

bool ConsPoint::isCW(const ConsPoint* a, const ConsPoint* b, const ConsPoint* c)
{
    // The angle from arm b-c to arm b-a, wrapped into 0 to 2 pi. With b at the origin, a = (0, 1)
    // and c = (1, 0) give pi/2 and true; swapped, they give -pi/2, wrapped to 3 pi/2, and false. A
    // straight corner gives false.
    double angle = std::atan2(a->y - b->y, a->x - b->x) - std::atan2(c->y - b->y, c->x - b->x);
    if (angle < 0)
        angle += 2 * Cons::Pi;
    return angle < Cons::Pi;
}

bool ConsPoint::isNonZero() const
{
    return !Cons::dimZero(x) || !Cons::dimZero(y);
}
