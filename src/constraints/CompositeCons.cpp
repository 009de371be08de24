// The composite distance of a rigid corner and the substitute angles at its ends.
#include "constraints/CompositeCons.h"

#include "constraints/AngleCons.h"
#include "constraints/AngleSubCons.h"
#include "constraints/ConsMath.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsText.h"
#include "constraints/ConsValue.h"

#include <cmath>

namespace {

AngleSubCons* makeAngleSubCons(AngleCons* replaced, ConsPoint* a, ConsPoint* b, ConsPoint* c, double offset)
{
    // The new value is the replaced angle shifted by the turn between the arm to the corner and
    // the chord, read-only so that solving does not alter it.
    auto* value = new ConsValue(replaced->d()->value + offset, true);
    auto* sub = new AngleSubCons(replaced, a, b, c, value);
    // The two flags change together, so the old angle and its substitute do not both act on the
    // same end.
    replaced->active = false;
    sub->active = true;
    return sub;
}

// The interior angle of the triangle at the end whose adjacent arm is `adjacent`
// and whose opposite arm is `opposite`, in degrees, signed like the corner's
// turn. The law of cosines keeps obtuse end angles right.
double endAngle(double adjacent, double opposite, double chord, double sinTheta)
{
    // Both lengths are divisors below; a zero or NaN one gives an angle of 0.
    if (!(adjacent > 0) || !(chord > 0))
        return 0.0;
    // With an adjacent arm of 3, an opposite one of 4 and a chord of 5 this is (9 + 25 - 16) / 30
    // = 0.6, or 53.1 degrees.
    double cosine = (adjacent * adjacent + chord * chord - opposite * opposite) / (2 * adjacent * chord);
    // Rounding can carry a flat triangle's cosine just past 1, where acos would give NaN.
    cosine = std::max(-1.0, std::min(1.0, cosine));
    const double angle = std::acos(cosine) / Cons::DegToRad;
    return sinTheta < 0 ? -angle : angle;
}

} // namespace

CompositeCons::CompositeCons(ConsPoint* a, ConsPoint* c, ConsValue* length)
    : DistanceCons(a, c, length, 0, nullptr), ownLength(length)
{
    composite = true;
}

CompositeCons* CompositeCons::create(AngleCons* angle, DistanceCons* distA, DistanceCons* distC)
{
    const double l1 = distA->c()->value;
    const double l2 = distC->c()->value;
    const double theta = angle->d()->value * Cons::DegToRad;
    // The law of cosines gives the chord between the ends: arms of 3 and 4 at 90 degrees give 5.
    // The lower limit of 0 keeps a rounding error from reaching the square root as a negative
    // number.
    const double lc = std::sqrt(std::max(0.0, l1 * l1 + l2 * l2 - 2 * l1 * l2 * std::cos(theta)));
    auto* length = new ConsValue(lc, true);
    auto* comp = new CompositeCons(angle->a(), angle->c(), length);
    comp->angle = angle;
    comp->distA = distA;
    comp->distC = distC;
    const double sinTheta = std::sin(theta);
    comp->angleA = endAngle(l1, l2, lc, sinTheta);
    comp->angleC = endAngle(l2, l1, lc, sinTheta);

    ConsPoint* b = angle->b();
    ConsPoint* ends[2] = {angle->a(), angle->c()};
    for (int k = 0; k < 2; ++k) {
        ConsPoint* p = ends[k];
        ConsPoint* o = ends[1 - k];
        // Seen from A the chord lies angleA further round than the arm to B; seen from C it lies
        // angleC back. With A at (0, 3), B at (0, 0) and C at (4, 0) that is 53.1 on and 36.9
        // back.
        const double sign = k == 0 ? 1.0 : -1.0;
        const double offset = k == 0 ? comp->angleA : comp->angleC;
        const DynList<Constraint> around = p->constraints; // the substitutes join p's list as they are made
        for (int i = 0; i < around.count; ++i) {
            Constraint* c = around.at(i);
            if (!c->active || c->kind != Constraint::Angle || c->count < 4)
                continue;
            auto* other = static_cast<AngleCons*>(c);
            if (other->b() != p)
                continue;
            // The arm to B is swapped for the chord to the other end. As the angle's first arm it
            // adds the shift, as its second arm it subtracts it.
            if (other->a() == b)
                comp->subs.append(makeAngleSubCons(other, o, p, other->c(), sign * offset));
            else if (other->c() == b)
                comp->subs.append(makeAngleSubCons(other, other->a(), p, o, -sign * offset));
        }
    }
    return comp;
}

CompositeCons::~CompositeCons()
{
    subs.clear(); // each substitute switches its parent on again
    // As in the substitute, the length is detached and its slot cleared before it is freed. The
    // corner's own three constraints are not switched on here; removeNew does that.
    removeVars();
    vars[2] = nullptr;
    delete ownLength;
}

const char* CompositeCons::desc()
{
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const ConsValue* v = c();
    return setDesc("Comp A%s:%s B%s:%s C%s", ConsText::coord(pa->lockX, pa->x),
                   ConsText::coord(pa->lockY, pa->y), ConsText::coord(pb->lockX, pb->x),
                   ConsText::coord(pb->lockY, pb->y), ConsText::coord(v->lock, v->value));
}

void CompositeCons::appendNew(DynList<Constraint>& list)
{
    // Puts the composite and its substitutes in force in place of the corner's angle and two
    // distances, which create leaves switched on. removeNew is the exact reverse, so the two can
    // be called in turn on one composite.
    list.append(this);
    active = true;
    angle->active = false;
    distA->active = false;
    distC->active = false;
    for (int i = 0; i < subs.count; ++i) {
        AngleSubCons* sub = subs.at(i);
        list.append(sub);
        sub->active = true;
        sub->parent->active = false;
    }
}

void CompositeCons::removeNew(DynList<Constraint>& list)
{
    list.removeOne(this);
    active = false;
    angle->active = true;
    distA->active = true;
    distC->active = true;
    for (int i = 0; i < subs.count; ++i) {
        AngleSubCons* sub = subs.at(i);
        list.removeOne(sub);
        sub->active = false;
        sub->parent->active = true;
    }
}

void CompositeCons::demolish()
{
    const ConsPoint* pa = a();
    const ConsPoint* pc = b();
    ConsPoint* vertex = angle->b();
    // Puts the corner back on its rigid triangle after the ends have moved: from A, along the
    // chord turned back by angleA, for the length of the A arm. With A at (0, 3) and C at (4, 0),
    // -36.9 - 53.1 = -90 degrees and a length of 3 give (0, 0).
    const double phi = std::atan2(pc->y - pa->y, pc->x - pa->x);
    const double len = distA->c()->value;
    const double bx = pa->x + len * std::cos(phi - angleA * Cons::DegToRad);
    const double by = pa->y + len * std::sin(phi - angleA * Cons::DegToRad);
    // A vertex that is already in place is left alone, so no change is reported for it.
    if (Cons::dimEqual(bx, vertex->x) && Cons::dimEqual(by, vertex->y))
        return;
    vertex->x = bx;
    vertex->y = by;
    // The coordinates were written directly, so the vertex has to be told of the change here.
    vertex->changed();
}
