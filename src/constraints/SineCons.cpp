// Sine constraints: an end vertex kept on its segment's wave.
#include "constraints/SineCons.h"

#include "constraints/ConsMath.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsRule.h"
#include "constraints/ConsText.h"
#include "constraints/ConsValue.h"
#include "constraints/Solver.h"

#include <cmath>

// Holds A on a sine wave that starts at B. pos2Theta turns A's x offset from B into a phase and
// theta2Pos turns a phase into a point of the wave; onCurve chains them, so A's x is kept and the
// error is the vertical gap to the wave. No direct solve is offered, and query gives the search a
// single rule, which either carries A along with B or drops A onto the wave.
SineCons::SineCons(ConsPoint* a, ConsPoint* b, ConsValue* amplitude, ConsValue* wavelength, Undo* undo)
    : Constraint(Sine, undo, {a, b, amplitude, wavelength})
{}

SineCons::SineCons() : Constraint(Sine, nullptr, {}) {}

double SineCons::pos2Theta(double ax, double, double bx, double, double, double wavelength, bool, double)
{
    // One wavelength is a full turn: with a wavelength of 8, a point 2 to the right of B has phase
    // Pi/2, where the wave is one amplitude away from B's y.
    return (ax - bx) * 2 * Cons::Pi / wavelength;
}

ConsXY SineCons::theta2Pos(double t, double bx, double by, double amplitude, double wavelength, bool dir,
                           double)
{
    const double x = bx + wavelength * t / (2 * Cons::Pi);
    // The direction flag mirrors the wave about B's y; x is the same either way.
    return {x, dir ? by + amplitude * std::sin(t) : by - amplitude * std::sin(t)};
}

ConsXY SineCons::onCurve() const
{
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const double t = pos2Theta(pa->x, pa->y, pb->x, pb->y, c()->value, d()->value, direction, phase);
    return theta2Pos(t, pb->x, pb->y, c()->value, d()->value, direction, phase);
}

const char* SineCons::desc()
{
    if (count < 4)
        return setDesc("Sine (no variables)");
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    return setDesc("Sine A%s:%s B%s:%s C%s D%s", ConsText::coord(pa->lockX, pa->x),
                   ConsText::coord(pa->lockY, pa->y), ConsText::coord(pb->lockX, pb->x),
                   ConsText::coord(pb->lockY, pb->y), ConsText::coord(c()->lock, c()->value),
                   ConsText::coord(d()->lock, d()->value));
}

double SineCons::error() const
{
    if (count < 4)
        return 0.0;
    const ConsXY p = onCurve();
    const double e = std::hypot(a()->x - p.x, a()->y - p.y);
    // A zero wavelength has no wave to measure against; a non-finite error
    // would poison the sums of the search and the fallback.
    return std::isfinite(e) ? e : 0.0;
}

ConsRule* SineCons::simpleSolve(Solver*)
{
    return nullptr;
}

void SineCons::query(DynList<ConsRule>& rules, Solver*)
{
    if (count < 4)
        return;
    ConsPoint* pa = a();
    const ConsPoint* pb = b();
    ConsRule* rule = nullptr;
    // B was settled at a higher level than A, so A repeats B's travel since the reset and keeps
    // its phase: B going from 0 to 5 takes A from 2 to 7. On equal locks A goes to the wave
    // instead.
    if (pb->maxLock() > pa->maxLock()) {
        rule = ConsRule::alloc(this, "Sine MP");
        rule->set(pa, ConsRuleEdit::Both, pa->resetX + (pb->x - pb->resetX),
                  pa->resetY + (pb->y - pb->resetY));
    } else {
        const ConsXY p = onCurve();
        rule = ConsRule::alloc(this, "Sine A");
        rule->set(pa, ConsRuleEdit::Both, p.x, p.y);
    }
    rule->addTo(rules);
}
