// Line-mirror constraints: a copy point at the reflection of its source.
#include "constraints/LineMirrorCons.h"

#include "constraints/ConsMath.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsRule.h"
#include "constraints/Solver.h"

#include <algorithm>
#include <cmath>

// Keeps a copy point at the reflection of its source across the line through l1 and l2. The target
// is recomputed from current coordinates on each call, and both error and the solving rule use it.
// Rules move only the copy, never the source or the line, so a copy that is locked too high yields
// no rule.
LineMirrorCons::LineMirrorCons(ConsPoint* copy, ConsPoint* source, ConsPoint* l1, ConsPoint* l2, Undo* undo)
    : Constraint(LineMirror, undo, {copy, source, l1, l2})
{}

LineMirrorCons::LineMirrorCons() : Constraint(LineMirror, nullptr, {}) {}

void LineMirrorCons::_reflect(double& x, double& y) const
{
    const ConsPoint* s = source();
    const ConsPoint* p1 = l1();
    const ConsPoint* p2 = l2();
    const double dx = p2->x - p1->x;
    const double dy = p2->y - p1->y;
    const double dd = dx * dx + dy * dy;
    // A line shorter than one unit gives no dependable direction and could divide by zero, so the
    // target becomes the source itself.
    if (dd < 1.0) {
        x = s->x;
        y = s->y;
        return;
    }
    // Foot of the perpendicular as a fraction of the line: for (0,0)-(10,0) and source (3,4), t is
    // 0.3, the foot (3,0) and the reflection (3,-4).
    const double t = ((s->x - p1->x) * dx + (s->y - p1->y) * dy) / dd;
    const double fx = p1->x + t * dx;
    const double fy = p1->y + t * dy;
    x = 2 * fx - s->x;
    y = 2 * fy - s->y;
}

const char* LineMirrorCons::desc()
{
    if (count < 4)
        return setDesc("LineMirror (no variables)");
    return setDesc("LineMirror copy@(%.1f,%.1f) src@(%.1f,%.1f)", copyPoint()->x, copyPoint()->y, source()->x,
                   source()->y);
}

double LineMirrorCons::error() const
{
    if (count < 4)
        return 0.0;
    double x = 0.0;
    double y = 0.0;
    _reflect(x, y);
    return std::hypot(copyPoint()->x - x, copyPoint()->y - y);
}

ConsRule* LineMirrorCons::rule(Solver* solver, bool forQuery)
{
    if (count < 4)
        return nullptr;
    ConsPoint* copy = copyPoint();
    const int m = copy->maxLock();
    int highest = 0;
    for (int i = 1; i < 4; ++i)
        highest = std::max(highest, point(i)->maxLock());
    // The copy must be locked below the solver's level and below at least one of the other three
    // points.
    if (!(m < solver->level && m < highest))
        return nullptr;
    double x = 0.0;
    double y = 0.0;
    _reflect(x, y);
    // Only query drops a copy already in place; simpleSolve still gets a rule for it.
    if (forQuery && Cons::dimEqual(x, copy->x) && Cons::dimEqual(y, copy->y))
        return nullptr;
    ConsRule* r = ConsRule::alloc(this, "LineMirror");
    r->set(copy, ConsRuleEdit::Both, x, y);
    r->end();
    return r;
}

ConsRule* LineMirrorCons::simpleSolve(Solver* solver)
{
    return rule(solver, false);
}

void LineMirrorCons::query(DynList<ConsRule>& rules, Solver* solver)
{
    if (ConsRule* r = rule(solver, true))
        rules.append(r);
}
