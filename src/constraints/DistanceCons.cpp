// Distance constraints: description, error, direct solves, candidate moves and
// the geometric constructions those moves use.
#include "constraints/DistanceCons.h"

#include "constraints/AngleCons.h"
#include "constraints/ConsMath.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsRule.h"
#include "constraints/ConsText.h"
#include "constraints/ConsValue.h"
#include "constraints/Solver.h"

#include <cmath>

namespace {

// Strictly lowest: a tie with another lock, or with the level, fails. With level 3, lock 1 against
// {2, 2} passes and lock 1 against {1, 2} does not, so among a set of competing locks at most one
// can win.
bool lowest(int m, std::initializer_list<int> others, int level)
{
    if (m >= level)
        return false;
    for (int o : others)
        if (m >= o)
            return false;
    return true;
}

// The root centre +- sqrt(s) nearer current; the minus root on a tie.
double nearerRoot(double current, double centre, double s)
{
    // Callers check that s is not negative before they come here, since the root would otherwise
    // be NaN. With centre 10 and s 9 the candidates are 13 and 7; a current value of 12 gives 13.
    const double root = std::sqrt(s);
    const double plus = centre + root;
    const double minus = centre - root;
    return std::fabs(plus - current) < std::fabs(minus - current) ? plus : minus;
}

// Null means that p is neither end of the constraint; callers skip such a constraint.
ConsPoint* otherEnd(const Constraint* c, const ConsPoint* p)
{
    if (c->point(0) == p)
        return c->point(1);
    if (c->point(1) == p)
        return c->point(0);
    return nullptr;
}

// Any axis other than 1 reads as y, so callers must have ruled out axis 0 first. lockOf follows
// the same convention.
double coordOf(const ConsPoint* p, int axis)
{
    return axis == 1 ? p->x : p->y;
}

int lockOf(const ConsPoint* p, int axis)
{
    return axis == 1 ? p->lockX : p->lockY;
}

} // namespace

// The base constructor has already registered the constraint, listed it with its three variables
// and stored the undo step by the time axis is set.
DistanceCons::DistanceCons(ConsPoint* a, ConsPoint* b, ConsValue* c, int ax, Undo* undo)
    : Constraint(Distance, undo, {a, b, c}), axis(ax)
{}

// Starts without variables, as makeEmpty needs it. Until setVars supplies them count is 0, and the
// methods that test count < 3 give up early.
DistanceCons::DistanceCons() : Constraint(Distance, nullptr, {}) {}

// Prefers a prescribed length to the measured one, so a construction aims at the length the two
// points ought to have. If a read-only distance says 50 and the points stand 48 apart, the answer
// is 50. Searching the owner's list is enough, because a constraint is listed with both of its
// ends.
double DistanceCons::fixedLength(const ConsPoint* owner, const ConsPoint* other)
{
    const DynList<Constraint>& list = owner->constraints;
    for (int i = 0; i < list.count; ++i) {
        const Constraint* c = list.at(i);
        if (!c->active || c->kind != Distance || c->count < 3)
            continue;
        auto* d = static_cast<const DistanceCons*>(c);
        // Distances along one axis give only a component of the length. Values that are not
        // read-only are passed over because a rule, such as the one solveCompLinear builds, may be
        // about to change them.
        if (d->axis != 0 || !d->c()->readOnly)
            continue;
        if (d->a() == other || d->b() == other)
            return d->c()->value;
    }
    return std::hypot(other->x - owner->x, other->y - owner->y);
}

const char* DistanceCons::desc()
{
    if (count < 3)
        return setDesc("Distance (no variables)");
    const char* word = axis == 0 ? "Both" : (axis == 1 ? "XAxs" : "YAxs");
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const ConsValue* v = c();
    return setDesc("%s A%s:%s B%s:%s C%s", word, ConsText::coord(pa->lockX, pa->x),
                   ConsText::coord(pa->lockY, pa->y), ConsText::coord(pb->lockX, pb->x),
                   ConsText::coord(pb->lockY, pb->y), ConsText::coord(v->lock, v->value));
}

// Value minus measured distance. Along an axis the distance is signed, B minus A: with A.x = 10
// and B.x = 4 a value of -6 gives error 0. With axis 0 it is the plain length, so (0,0) and (3,4)
// satisfy a value of 5.
double DistanceCons::error() const
{
    // An empty or orphaned constraint has count 0 and no usable variables; it counts as satisfied.
    if (count < 3)
        return 0.0;
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const double v = c()->value;
    switch (axis) {
    case 0: return v - std::hypot(pb->x - pa->x, pb->y - pa->y);
    case 1: return v - (pb->x - pa->x);
    case 2: return v - (pb->y - pa->y);
    default: return 0.0;
    }
}

// Pythagoras with length as the hypotenuse and offset as the known leg: length 5 and offset 3 put
// *x at centre + 4 or centre - 4. On entry *x holds the current coordinate, which picks the root;
// on failure it is left unchanged.
bool DistanceCons::solveSingle(double* x, double centre, double length, double offset)
{
    const double s = length * length - offset * offset;
    if (s < 0)
        return false;
    *x = nearerRoot(*x, centre, s);
    return true;
}

// Returns at most one rule, for the coordinate or value whose lock is strictly the lowest and
// below the solver's level. The caller takes over the rule. Where no single coordinate stands out
// the result is null, and query can still offer several candidates.
ConsRule* DistanceCons::simpleSolve(Solver* solver)
{
    if (count < 3)
        return nullptr;
    ConsPoint* pa = a();
    ConsPoint* pb = b();
    ConsValue* v = c();
    const int level = solver->level;
    if (axis == 1 || axis == 2) {
        const bool onX = axis == 1;
        const int la = lockOf(pa, axis);
        const int lb = lockOf(pb, axis);
        const double ca = coordOf(pa, axis);
        const double cb = coordOf(pb, axis);
        const int ruleAxis = onX ? ConsRuleEdit::XOnly : ConsRuleEdit::YOnly;
        // The three cases solve value = B - A for A, for B and for the value. With B.x = 10 and
        // value 4, A.x becomes 6. The coordinate across the axis is passed at its present figure.
        if (lowest(la, {lb, v->lock}, level)) {
            ConsRule* rule = ConsRule::alloc(this, onX ? "DistanceX Simple A" : "DistanceY Simple A");
            rule->set(pa, ruleAxis, onX ? cb - v->value : pa->x, onX ? pa->y : cb - v->value);
            return rule;
        }
        if (lowest(lb, {la, v->lock}, level)) {
            ConsRule* rule = ConsRule::alloc(this, onX ? "DistanceX Simple B" : "DistanceY Simple B");
            rule->set(pb, ruleAxis, onX ? ca + v->value : pb->x, onX ? pb->y : ca + v->value);
            return rule;
        }
        if (lowest(v->lock, {la, lb}, level)) {
            ConsRule* rule = ConsRule::alloc(this, onX ? "DistanceX Simple C" : "DistanceY Simple C");
            // The value keeps its sign and turns negative when B lies before A on the axis.
            rule->set(v, cb - ca);
            return rule;
        }
        return nullptr;
    }
    if (axis != 0)
        return nullptr;
    // The value is tried before the points: it can take up the measured length whatever the
    // positions are, whereas a single coordinate may have no solution.
    if (lowest(v->lock, {pa->lockX, pa->lockY, pb->lockX, pb->lockY}, level)) {
        ConsRule* rule = ConsRule::alloc(this, "Distance Simple C");
        rule->set(v, std::hypot(pb->x - pa->x, pb->y - pa->y));
        return rule;
    }
    // Zero length needs its own branch. The circle formulas below move one coordinate, and with
    // length 0 and any gap in the other coordinate their s would be negative; here x and y can
    // both be edited in one rule.
    if (v->readOnly && Cons::dimZero(v->value)) {
        // Tried first because it moves both points and the shared value together, which keeps
        // distances tied to that value consistent; the plain rule below only brings the two points
        // together.
        if (ConsRule* mirror = solveConnectedMirror(solver))
            return mirror;
        ConsRule* rule = ConsRule::alloc(this, "Distance Simple C=0");
        // Each coordinate is settled separately: the point with the lower lock takes over the
        // other's figure. A may therefore move in x while B moves in y, and a coordinate with
        // equal locks is left alone.
        if (pa->lockX < pb->lockX)
            rule->set(pa, ConsRuleEdit::XOnly, pb->x, pa->y);
        else if (pb->lockX < pa->lockX)
            rule->set(pb, ConsRuleEdit::XOnly, pa->x, pb->y);
        if (pa->lockY < pb->lockY)
            rule->set(pa, ConsRuleEdit::YOnly, pa->x, pb->y);
        else if (pb->lockY < pa->lockY)
            rule->set(pb, ConsRuleEdit::YOnly, pb->x, pa->y);
        // Equal locks in both coordinates leave a rule without edits. It is freed here, as an
        // allocated rule must be either handed on or released.
        if (rule->editCount() == 0) {
            rule->free();
            return nullptr;
        }
        return rule;
    }
    // With one coordinate free, the point lies on a circle of radius len around the other end. For
    // len 5 and a y gap of 3, s is 16 and x lands 4 to the nearer side.
    const double len = v->value;
    // Since lowest is strict, at most one of the four branches can apply; the else chain loses no
    // alternative. A negative s means the gap in the other coordinate already exceeds len, and the
    // method ends with null.
    if (lowest(pa->lockX, {pa->lockY, pb->lockX, pb->lockY, v->lock}, level)) {
        const double s = len * len - (pa->y - pb->y) * (pa->y - pb->y);
        if (s >= 0) {
            ConsRule* rule = ConsRule::alloc(this, "Distance Simple A.x");
            rule->set(pa, ConsRuleEdit::XOnly, nearerRoot(pa->x, pb->x, s), pa->y);
            return rule;
        }
    } else if (lowest(pa->lockY, {pa->lockX, pb->lockX, pb->lockY, v->lock}, level)) {
        const double s = len * len - (pa->x - pb->x) * (pa->x - pb->x);
        if (s >= 0) {
            ConsRule* rule = ConsRule::alloc(this, "Distance Simple A.y");
            rule->set(pa, ConsRuleEdit::YOnly, pa->x, nearerRoot(pa->y, pb->y, s));
            return rule;
        }
    } else if (lowest(pb->lockX, {pb->lockY, pa->lockX, pa->lockY, v->lock}, level)) {
        const double s = len * len - (pa->y - pb->y) * (pa->y - pb->y);
        if (s >= 0) {
            ConsRule* rule = ConsRule::alloc(this, "Distance Simple B.x");
            rule->set(pb, ConsRuleEdit::XOnly, nearerRoot(pb->x, pa->x, s), pb->y);
            return rule;
        }
    } else if (lowest(pb->lockY, {pb->lockX, pa->lockX, pa->lockY, v->lock}, level)) {
        const double s = len * len - (pa->x - pb->x) * (pa->x - pb->x);
        if (s >= 0) {
            ConsRule* rule = ConsRule::alloc(this, "Distance Simple B.y");
            rule->set(pb, ConsRuleEdit::YOnly, pb->x, nearerRoot(pb->y, pa->y, s));
            return rule;
        }
    }
    return nullptr;
}

// Looks for a symmetric chain r - p, q - w along one axis, where the distances r-p and q-w share
// the same value variable. Then r and w stay put, the shared value is computed from the span
// between them, and p and q are placed by it. Null when there is no such chain.
ConsRule* DistanceCons::solveConnectedMirror(Solver*)
{
    ConsPoint* p = a();
    ConsPoint* q = b();
    const double z = c()->value;
    ConsRule* rule = nullptr;
    const DynList<Constraint>& onP = p->constraints;
    for (int i = 0; i < onP.count; ++i) {
        const Constraint* sc = onP.at(i);
        if (sc->kind != Distance || sc->count < 3)
            continue;
        auto* s = static_cast<const DistanceCons*>(sc);
        if (s->axis != 1 && s->axis != 2)
            continue;
        // With axis 0 both x and y chains qualify; otherwise only chains along the constraint's
        // own axis do.
        if (axis != 0 && s->axis != axis)
            continue;
        ConsPoint* r = otherEnd(s, p);
        ConsValue* v = s->c();
        // r acts as an anchor, so p and the shared value must both have lower locks than r on this
        // axis. The same is asked of q against w further down.
        if (!r || lockOf(p, s->axis) >= lockOf(r, s->axis) || v->lock >= lockOf(r, s->axis))
            continue;
        const DynList<Constraint>& onQ = q->constraints;
        for (int j = 0; j < onQ.count; ++j) {
            const Constraint* tc = onQ.at(j);
            // The same constraint can turn up in both lists when it joins p and q directly; it
            // cannot serve as both halves of the chain.
            if (tc == sc || tc->kind != Distance || tc->count < 3)
                continue;
            auto* t = static_cast<const DistanceCons*>(tc);
            // The variable itself must be shared; two values that merely hold equal numbers do not
            // count.
            if (t->axis != s->axis || t->c() != v)
                continue;
            ConsPoint* w = otherEnd(t, q);
            // Two chains hanging on the same point have no span to divide.
            if (!w || w == r || lockOf(q, s->axis) >= lockOf(w, s->axis))
                continue;
            const double rc = coordOf(r, s->axis);
            const double wc = coordOf(w, s->axis);
            // Anchors at 0 and 100 with a gap of 20 leave 40 for each side, so p goes to 40 and q
            // to 60. With a gap of 0 both meet at 50.
            const double half = (std::fabs(rc - wc) - z) / 2;
            // One rule collects the edits of all chains found, so an x chain and a y chain are
            // carried out as a single move.
            if (!rule)
                rule = ConsRule::alloc(this, "Distance Conn Mirror");
            rule->set(v, half);
            // An axis distance is B minus A, so the side on which p lies follows from its role in
            // s: as A it is half below r, as B half above. The same holds for q and w.
            const double pc = s->a() == p ? rc - half : rc + half;
            const double qc = t->a() == q ? wc - half : wc + half;
            if (s->axis == 1) {
                rule->set(p, ConsRuleEdit::XOnly, pc, p->y);
                rule->set(q, ConsRuleEdit::XOnly, qc, q->y);
            } else {
                rule->set(p, ConsRuleEdit::YOnly, p->x, pc);
                rule->set(q, ConsRuleEdit::YOnly, q->x, qc);
            }
        }
    }
    return rule;
}

// Offers moves of q that satisfy this distance to p and a second active distance from q to some r
// at once. Moving q for one distance alone would usually break the other.
void DistanceCons::solveCompanion(DynList<ConsRule>& rules, Solver*, ConsPoint* p, ConsPoint* q)
{
    const double b = c()->value;
    ConsValue* value = c();
    const DynList<Constraint> around =
        q->constraints; // shared body: appends elsewhere cannot disturb the walk
    for (int i = 0; i < around.count; ++i) {
        Constraint* oc = around.at(i);
        if (oc == this || !oc->active || oc->kind != Distance || oc->count < 3)
            continue;
        auto* other = static_cast<DistanceCons*>(oc);
        if (other->axis != 0)
            continue;
        ConsPoint* r = otherEnd(other, q);
        if (!r || r == p)
            continue;
        const double cl = other->c()->value;
        // The base of the triangle p, q, r; a read-only length between r and p takes precedence
        // over their present positions.
        const double a = fixedLength(r, p);
        // Zero sides would divide by zero in the cosine rule, and with a >= b + cl the circles
        // around p and r do not cross at two points.
        if (b > 0 && a > 0 && a < b + cl) {
            const double phi = std::atan2(r->y - p->y, r->x - p->x);
            // The angle at p by the cosine rule. With p at (0,0), r at (5,0), b = 3 and cl = 4 its
            // cosine is 18/30 = 0.6, which puts q at (1.8, 2.4) or (1.8, -2.4).
            const double beta = std::acos((a * a + b * b - cl * cl) / (2 * a * b));
            // Both crossings are offered as separate rules; choosing between them is left to the
            // search.
            ConsRule* one = ConsRule::alloc(this, "Distance Companion 1");
            one->set(q, ConsRuleEdit::Both, p->x + b * std::cos(phi + beta), p->y + b * std::sin(phi + beta));
            one->addTo(rules);
            ConsRule* two = ConsRule::alloc(this, "Distance Companion 2");
            two->set(q, ConsRuleEdit::Both, p->x + b * std::cos(phi - beta), p->y + b * std::sin(phi - beta));
            two->addTo(rules);
        }
        // When both distances use one changeable value, q only has to be equally far from p and r,
        // and the value can follow. That opens further moves: along the line from r or p through
        // q, or along a direction set by an angle constraint.
        if (other->c() == value && !value->readOnly) {
            solveCompLinear(rules, p, q, r, q, value, "Distance CLinear ABC");
            solveCompLinear(rules, r, q, p, q, value, "Distance CLinear CBA");
            // Worth trying only if q is freer than p in at least one coordinate; the second call
            // asks the same against r.
            if (q->lockX < p->lockX || q->lockY < p->lockY)
                solveAngLinear(rules, p, q, r, value, "Distance ALinear ABC");
            if (q->lockX < r->lockX || q->lockY < r->lockY)
                solveAngLinear(rules, r, q, p, value, "Distance ALinear CBA");
        }
    }
}

// Places m on the ray from p3 through p2 so that it is equally far from p1 and p3, and sets v to
// that distance. The points p1, m and p3 then form an isosceles triangle with base angle alpha at
// p3.
void DistanceCons::solveCompLinear(DynList<ConsRule>& rules, const ConsPoint* p1, const ConsPoint* p2,
                                   const ConsPoint* p3, ConsPoint* m, ConsValue* v, const char* label)
{
    double alpha =
        std::fabs(std::atan2(p1->y - p3->y, p1->x - p3->x) - std::atan2(p2->y - p3->y, p2->x - p3->x));
    // The difference of two atan2 results can exceed half a turn: 170 and -170 degrees differ by
    // 340, which folds back to the true 20.
    if (alpha > Cons::Pi)
        alpha = 2 * Cons::Pi - alpha;
    // The angle at the apex must be positive. From 90 degrees on, the ray never reaches the
    // perpendicular bisector of the base, so no equidistant point exists.
    if (Cons::Pi - 2 * alpha <= 0)
        return;
    const double r = fixedLength(p1, p3);
    const double t = fixedLength(p2, p3);
    // With p2 on p3 there is no direction to follow, and the scaling below would divide by zero.
    if (t <= 0)
        return;
    // Sine rule: for a base of 10 and alpha of 45 degrees w is about 7.07, which puts m 5 along
    // the base and 5 away from it.
    const double w = r * std::sin(alpha) / std::sin(Cons::Pi - 2 * alpha);
    ConsRule* rule = ConsRule::alloc(this, label);
    // The point and the value are edited in the same rule, since changing only one of them would
    // leave the two distances violated.
    rule->set(m, ConsRuleEdit::Both, p3->x + w * (p2->x - p3->x) / t, p3->y + w * (p2->y - p3->y) / t);
    rule->set(v, w);
    rule->addTo(rules);
}

// Combines the equal distances with an angle. For each active angle constraint that has p as its
// b() and q as its a() or c(), it asks where the angle wants q and uses that position as the
// direction from p.
void DistanceCons::solveAngLinear(DynList<ConsRule>& rules, const ConsPoint* p, ConsPoint* q,
                                  const ConsPoint* r, ConsValue* v, const char* label)
{
    const DynList<Constraint> around = q->constraints;
    for (int i = 0; i < around.count; ++i) {
        Constraint* c = around.at(i);
        if (!c->active || c->kind != Angle || c->count < 4)
            continue;
        auto* angle = static_cast<AngleCons*>(c);
        if (angle->b() != p)
            continue;
        double tx = 0.0;
        double ty = 0.0;
        bool ok = false;
        if (angle->a() == q)
            ok = angle->solveForAxy(&tx, &ty);
        else if (angle->c() == q)
            ok = angle->solveForCxy(&tx, &ty);
        if (!ok)
            continue;
        const ConsPoint target(tx, ty, false);
        // The target only gives the direction; q itself goes to the point on that ray which is
        // equally far from r and p.
        solveCompLinear(rules, r, &target, p, q, v, label);
    }
}

// Unlike simpleSolve, the tests here are independent, so one violated constraint can add several
// rules. Each rule passes to the list through addTo, and what may move is decided by the solver's
// canMove rather than by the strict lowest test.
void DistanceCons::query(DynList<ConsRule>& rules, Solver* solver)
{
    if (count < 3)
        return;
    ConsPoint* pa = a();
    ConsPoint* pb = b();
    ConsValue* v = c();
    if (axis == 1 || axis == 2) {
        const bool onX = axis == 1;
        const int la = lockOf(pa, axis);
        const int lb = lockOf(pb, axis);
        const double ca = coordOf(pa, axis);
        const double cb = coordOf(pb, axis);
        const int ruleAxis = onX ? ConsRuleEdit::XOnly : ConsRuleEdit::YOnly;
        // The same three equations as in simpleSolve, each offered as its own candidate.
        if (solver->canMove(la, {lb, v->lock})) {
            ConsRule* rule = ConsRule::alloc(this, onX ? "XDistance A" : "YDistance A");
            rule->set(pa, ruleAxis, onX ? cb - v->value : pa->x, onX ? pa->y : cb - v->value);
            rule->addTo(rules);
        }
        if (solver->canMove(lb, {la, v->lock})) {
            ConsRule* rule = ConsRule::alloc(this, onX ? "XDistance B" : "YDistance B");
            rule->set(pb, ruleAxis, onX ? ca + v->value : pb->x, onX ? pb->y : ca + v->value);
            rule->addTo(rules);
        }
        if (solver->canMove(v->lock, {la, lb})) {
            ConsRule* rule = ConsRule::alloc(this, onX ? "XDistance C" : "YDistance C");
            rule->set(v, cb - ca);
            rule->addTo(rules);
        }
        return;
    }
    if (axis != 0)
        return;
    const double len = v->value;
    // Moves that change both coordinates of a point are judged by its maxLock, moves of one
    // coordinate by that coordinate's own lock.
    const int ma = pa->maxLock();
    const int mb = pb->maxLock();
    // Moves of A around B.
    if (solver->canMove(ma, {pb->lockX, pb->lockY, v->lock}) && ma < mb)
        solveCompanion(rules, solver, pb, pa);
    // Slides A along its line through B until the distance is len: from (6,8) with B at the origin
    // and len 5 it goes to (3,4). It is offered on wider terms than the companion moves, also when
    // A is only freer than the value.
    if (solver->canMove(ma, {pb->lockX, pb->lockY, v->lock}) && (ma < mb || ma < v->lock)) {
        const double d = std::hypot(pa->x - pb->x, pa->y - pb->y);
        ConsRule* rule = ConsRule::alloc(this, "Distance A.xy");
        // Coinciding points have no line between them, and dividing by d would fail.
        if (d > 0)
            rule->set(pa, ConsRuleEdit::Both, pb->x + len * (pa->x - pb->x) / d,
                      pb->y + len * (pa->y - pb->y) / d);
        else
            rule->set(pa, ConsRuleEdit::Both, pb->x, pb->y);
        rule->addTo(rules);
    }
    if (solver->canMove(pa->lockX, {pa->lockY, pb->lockX, pb->lockY, v->lock})) {
        const double s = len * len - (pa->y - pb->y) * (pa->y - pb->y);
        // A negative s means that no x reaches the circle at this y; the candidate is simply left
        // out and the others are still tried.
        if (s >= 0) {
            ConsRule* rule = ConsRule::alloc(this, "Distance A.x");
            rule->set(pa, ConsRuleEdit::XOnly, nearerRoot(pa->x, pb->x, s), pa->y);
            rule->addTo(rules);
        }
    }
    if (solver->canMove(pa->lockY, {pa->lockX, pb->lockX, pb->lockY, v->lock})) {
        const double s = len * len - (pa->x - pb->x) * (pa->x - pb->x);
        if (s >= 0) {
            ConsRule* rule = ConsRule::alloc(this, "Distance A.y");
            rule->set(pa, ConsRuleEdit::YOnly, pa->x, nearerRoot(pa->y, pb->y, s));
            rule->addTo(rules);
        }
    }
    // Moves of B around A.
    if (solver->canMove(mb, {pa->lockX, pa->lockY, v->lock}) && mb < ma)
        solveCompanion(rules, solver, pa, pb);
    // The same moves with the roles of A and B exchanged. The strict comparison of ma and mb means
    // that companion moves are offered for one of the two points at most.
    if (solver->canMove(mb, {pa->lockX, pa->lockY, v->lock}) && (mb < ma || mb < v->lock)) {
        const double d = std::hypot(pb->x - pa->x, pb->y - pa->y);
        ConsRule* rule = ConsRule::alloc(this, "Distance B.xy");
        if (d > 0)
            rule->set(pb, ConsRuleEdit::Both, pa->x + len * (pb->x - pa->x) / d,
                      pa->y + len * (pb->y - pa->y) / d);
        else
            rule->set(pb, ConsRuleEdit::Both, pa->x, pa->y);
        rule->addTo(rules);
    }
    if (solver->canMove(pb->lockX, {pb->lockY, pa->lockX, pa->lockY, v->lock})) {
        const double s = len * len - (pa->y - pb->y) * (pa->y - pb->y);
        if (s >= 0) {
            ConsRule* rule = ConsRule::alloc(this, "Distance B.x");
            rule->set(pb, ConsRuleEdit::XOnly, nearerRoot(pb->x, pa->x, s), pb->y);
            rule->addTo(rules);
        }
    }
    if (solver->canMove(pb->lockY, {pb->lockX, pa->lockX, pa->lockY, v->lock})) {
        const double s = len * len - (pa->x - pb->x) * (pa->x - pb->x);
        if (s >= 0) {
            ConsRule* rule = ConsRule::alloc(this, "Distance B.y");
            rule->set(pb, ConsRuleEdit::YOnly, pb->x, nearerRoot(pb->y, pa->y, s));
            rule->addTo(rules);
        }
    }
    // Leaves both points where they are and lets the value take the measured length, which
    // satisfies this constraint at once.
    if (solver->canMove(v->lock, {pa->lockX, pa->lockY, pb->lockX, pb->lockY})) {
        ConsRule* rule = ConsRule::alloc(this, "Distance C");
        rule->set(v, std::hypot(pb->x - pa->x, pb->y - pa->y));
        rule->addTo(rules);
    }
}
