// Angle constraints: the angle measure, error, placements of each point and
// the candidate moves.
#include "constraints/AngleCons.h"

#include "constraints/ConsMath.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsRule.h"
#include "constraints/ConsText.h"
#include "constraints/ConsValue.h"
#include "constraints/DistanceCons.h"
#include "constraints/Solver.h"

#include <cmath>

namespace {

// Whether owner's list holds an active, straight, read-only distance to other.
bool hasFixedLength(const ConsPoint* owner, const ConsPoint* other)
{
    const DynList<Constraint>& list = owner->constraints;
    for (int i = 0; i < list.count; ++i) {
        const Constraint* c = list.at(i);
        // A distance with fewer than three variables is passed over before its points and value
        // are read.
        if (!c->active || c->kind != Constraint::Distance || c->count < 3)
            continue;
        auto* d = static_cast<const DistanceCons*>(c);
        if (d->axis == 0 && d->c()->readOnly && (d->a() == other || d->b() == other))
            return true;
    }
    return false;
}

} // namespace

AngleCons::AngleCons(ConsPoint* a, ConsPoint* b, ConsPoint* c, ConsValue* d, Undo* undo)
    : Constraint(Angle, undo, {a, b, c, d})
{}

AngleCons::AngleCons() : Constraint(Angle, nullptr, {}) {}

double AngleCons::angle(const ConsPoint* a, const ConsPoint* b, const ConsPoint* c)
{
    double t = std::atan2(a->y - b->y, a->x - b->x) - std::atan2(c->y - b->y, c->x - b->x);
    // Each atan2 lies between -180 and 180 degrees, so the difference can be negative and one full
    // turn brings it into range. With a at 10 and c at -10 degrees the result is 20; with the two
    // swapped, -20 becomes 340.
    if (t < 0)
        t += 2 * Cons::Pi;
    return t / Cons::DegToRad;
}

const char* AngleCons::describe(const char* word)
{
    // The default constructor attaches no variables, so the count is tested before the accessors
    // are used; error, simpleSolve and query do the same.
    if (count < 4)
        return setDesc("%s (no variables)", word);
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const ConsPoint* pc = c();
    const ConsValue* v = d();
    return setDesc("%s A%s:%s B%s:%s C%s:%s D%s", word, ConsText::coord(pa->lockX, pa->x),
                   ConsText::coord(pa->lockY, pa->y), ConsText::coord(pb->lockX, pb->x),
                   ConsText::coord(pb->lockY, pb->y), ConsText::coord(pc->lockX, pc->x),
                   ConsText::coord(pc->lockY, pc->y), ConsText::coord(v->lock, v->value, 1.0));
}

const char* AngleCons::desc()
{
    return describe("Angl");
}

double AngleCons::error() const
{
    if (count < 4)
        return 0.0;
    const double e = std::fabs(angle(a(), b(), c()) - d()->value);
    if (Cons::dimEqual(e, Cons::tolerance()))
        return e;
    if (e == 0.0)
        return 0.0;
    double t = e * Cons::DegToRad;
    // A miss of more than half a turn is measured the short way round: 350 degrees counts as 10.
    if (t >= Cons::Pi)
        t = 2 * Cons::Pi - t;
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const ConsPoint* pc = c();
    const double len =
        (std::hypot(pa->x - pb->x, pa->y - pb->y) + std::hypot(pc->x - pb->x, pc->y - pb->y)) / 2;
    // The result is a length: the chord that the end of an arm of mean length covers when turned
    // by t, since sin(t) / sin((Pi - t) / 2) equals 2 sin(t / 2). For t = 60 degrees and a mean
    // arm of 10 it is 0.866 * 10 / 0.866 = 10.
    return std::sin(t) * len / std::sin((Cons::Pi - t) / 2);
}

bool AngleCons::solveForAxy(double* x, double* y) const
{
    const ConsPoint* pb = b();
    const ConsPoint* pc = c();
    const double f = DistanceCons::fixedLength(pb, a());
    // Without a positive arm length there is no circle around B to place A on; the negated test
    // turns a NaN away as well.
    if (!(f > 0))
        return false;
    // A lies at the arm's length from B, in the direction of ray B-C turned by the angle. With C
    // at direction 0, an angle of 90 and a length of 5, A lands at (B.x, B.y + 5).
    const double phi = std::atan2(pc->y - pb->y, pc->x - pb->x) + d()->value * Cons::DegToRad;
    *x = pb->x + f * std::cos(phi);
    *y = pb->y + f * std::sin(phi);
    return true;
}

bool AngleCons::solveForCxy(double* x, double* y) const
{
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const double f = DistanceCons::fixedLength(pb, c());
    if (!(f > 0))
        return false;
    // The reverse of solveForAxy: the angle is taken off the direction of ray B-A, so A at
    // direction 90 with an angle of 90 puts C at direction 0.
    const double phi = std::atan2(pa->y - pb->y, pa->x - pb->x) - d()->value * Cons::DegToRad;
    *x = pb->x + f * std::cos(phi);
    *y = pb->y + f * std::sin(phi);
    return true;
}

bool AngleCons::solveForBxy(bool which, double* x, double* y) const
{
    // The triangle is solved from the angle at B, the side A-C and one arm. The flag picks the
    // arm: B is placed from C when it is set, from A otherwise.
    const ConsPoint* p = which ? c() : a();
    const ConsPoint* q = which ? a() : c();
    double t = d()->value * Cons::DegToRad;
    const bool reflex = t > Cons::Pi;
    // A triangle has no angle above 180 degrees, so 300 is solved as 60 and B goes to the other
    // side of the line p-q.
    if (reflex)
        t = 2 * Cons::Pi - t;
    const double armA = DistanceCons::fixedLength(p, b());
    const double side = DistanceCons::fixedLength(p, q);
    // The angle at p. The law of sines gives the angle at q, which faces the arm p-B, and the
    // three add up to 180. With t = 90 degrees, an arm of 3 and a side of 5, the angle at q is
    // 36.9 and g is 53.1.
    const double g = Cons::Pi - (std::asin(std::sin(t) * armA / side) + t);
    // When the arm is too long for the triangle to close, asin gives NaN, which fails this range
    // test.
    if (!(g >= 0 && g <= Cons::Pi))
        return false;
    const double base = std::atan2(q->y - p->y, q->x - p->x);
    // Picks the side of the line on which the turn from B-C to B-A equals the value and not 360
    // minus it. Placed from A, with C at direction 0 and a value of 90, B lies below the line.
    const double psi = which == reflex ? base - g : base + g;
    *x = p->x + armA * std::cos(psi);
    *y = p->y + armA * std::sin(psi);
    return true;
}

ConsRule* AngleCons::positionRule(ConsPoint* p, bool ok, double x, double y, const char* label)
{
    // Null means nothing to do: either no position was found or the point is already there within
    // dimEqual. Callers must test for it.
    if (!ok || (Cons::dimEqual(x, p->x) && Cons::dimEqual(y, p->y)))
        return nullptr;
    ConsRule* rule = ConsRule::alloc(this, label);
    rule->set(p, ConsRuleEdit::Both, x, y);
    return rule;
}

ConsRule* AngleCons::solveAxy()
{
    double x = 0.0;
    double y = 0.0;
    const bool ok = solveForAxy(&x, &y);
    return positionRule(a(), ok, x, y, "Angle Axy");
}

ConsRule* AngleCons::solveBxy(bool which)
{
    double x = 0.0;
    double y = 0.0;
    const bool ok = solveForBxy(which, &x, &y);
    return positionRule(b(), ok, x, y, "Angle Bxy");
}

ConsRule* AngleCons::solveCxy()
{
    double x = 0.0;
    double y = 0.0;
    const bool ok = solveForCxy(&x, &y);
    return positionRule(c(), ok, x, y, "Angle Cxy");
}

ConsRule* AngleCons::simpleSolve(Solver*)
{
    if (count < 4)
        return nullptr;
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const ConsPoint* pc = c();
    const int ld = d()->lock;
    // Strict test: both locks of p are lower than the same lock of each other point, and lower
    // than the value's.
    const auto below = [&](const ConsPoint* p, const ConsPoint* o1, const ConsPoint* o2) {
        return p->lockX < o1->lockX && p->lockX < o2->lockX && p->lockX < ld && p->lockY < o1->lockY &&
               p->lockY < o2->lockY && p->lockY < ld;
    };
    // Weaker test: one lower axis against each other point is enough, though both locks must stay
    // below the value's. Locks of 0 and 2 pass against points locked 1 and 1 if the value's lock
    // is 3.
    const auto partlyBelow = [&](const ConsPoint* p, const ConsPoint* o1, const ConsPoint* o2) {
        return (p->lockX < o1->lockX || p->lockY < o1->lockY) &&
               (p->lockX < o2->lockX || p->lockY < o2->lockY) && p->lockX < ld && p->lockY < ld;
    };
    if (below(pa, pb, pc))
        if (ConsRule* rule = solveAxy())
            return rule;
    if (below(pc, pb, pa))
        if (ConsRule* rule = solveCxy())
            return rule;
    // The weaker lock test counts only together with a read-only arm length. A solve that yields
    // no rule falls through to the next case.
    if (partlyBelow(pa, pb, pc) && hasFixedLength(pa, pb))
        if (ConsRule* rule = solveAxy())
            return rule;
    if (partlyBelow(pc, pb, pa) && hasFixedLength(pb, pc))
        return solveCxy();
    return nullptr;
}

void AngleCons::query(DynList<ConsRule>& rules, Solver* solver)
{
    if (count < 4)
        return;
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const ConsPoint* pc = c();
    ConsValue* v = d();
    // Unlike simpleSolve, which returns the first rule it finds, this collects a candidate for
    // each part that may move, judged by its lock against the locks of the parts that stay put.
    if (solver->canMove(pa->maxLock(), {pb->lockX, pb->lockY, pc->lockX, pc->lockY, v->lock}))
        if (ConsRule* rule = solveAxy())
            rule->addTo(rules);
    if (solver->canMove(pb->maxLock(), {pa->lockX, pa->lockY, pc->lockX, pc->lockY, v->lock})) {
        // The two calls start from different arms and can give two different places for B, so both
        // are offered.
        if (ConsRule* rule = solveBxy(false))
            rule->addTo(rules);
        if (ConsRule* rule = solveBxy(true))
            rule->addTo(rules);
    }
    if (solver->canMove(pc->maxLock(), {pa->lockX, pa->lockY, pb->lockX, pb->lockY, v->lock}))
        if (ConsRule* rule = solveCxy())
            rule->addTo(rules);
    if (solver->canMove(v->lock, {pa->lockX, pa->lockY, pb->lockX, pb->lockY, pc->lockX, pc->lockY})) {
        ConsRule* rule = ConsRule::alloc(this, "Angle D");
        // The value takes the angle the points make now. There is no equality test here, so the
        // rule is added even when the value already matches.
        rule->set(v, angle(pa, pb, pc));
        rule->addTo(rules);
    }
}
