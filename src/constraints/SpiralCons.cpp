// Spiral constraints: an end vertex kept on its segment's spiral.
#include "constraints/SpiralCons.h"

#include "constraints/ConsMath.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsRule.h"
#include "constraints/ConsText.h"
#include "constraints/ConsValue.h"
#include "constraints/Solver.h"

#include "geometry/PointFunctions.h"

#include <climits>
#include <cmath>

// Turns a point's position into a spiral angle and back, and takes the result as where the point
// belongs. The error and two of the three proposed moves rest on that round trip. Only the end
// point a is ever moved; the centre b and the pitch are just read. The solving methods hand back
// rules and write no coordinates themselves.
SpiralCons::SpiralCons(ConsPoint* a, ConsPoint* b, ConsValue* pitch, Undo* undo)
    : Constraint(Spiral, undo, {a, b, pitch})
{}

SpiralCons::SpiralCons() : Constraint(Spiral, nullptr, {}) {}

double SpiralCons::pos2Theta(double ax, double ay, double bx, double by, double pitch, bool dir, double ph)
{
    const double dx = ax - bx;
    const double dy = dir ? by - ay : ay - by;
    const double w = TykMath::slopeAngle(TykMath::Point2d(0, 0), TykMath::Point2d(dx, dy));
    double a = w - ph;
    if (a < 0)
        a += 2 * Cons::Pi;
    // On the centre the division below would compare near zeros, so no whole turns are added.
    if (Cons::dimZero(dx) && Cons::dimZero(dy))
        return a;
    const double perTurn = pitch / (2 * Cons::Pi);
    const double e = Cons::dimZero(dx) ? dy / (std::sin(a) * -perTurn) : dx / (perTurn * std::cos(a));
    // With phase 0, a = 0, pitch 10 and dx 20, e is 4 pi, so n is 2 and the radius comes back as
    // 20.
    const double n = std::round((e - a) / (2 * Cons::Pi));
    // A zero pitch ends here too; angle 0 gives radius 0, which is the centre itself.
    if (!std::isfinite(n) || n < 0 || n > INT_MAX)
        return 0.0;
    return a + 2 * Cons::Pi * n;
}

ConsXY SpiralCons::theta2Pos(double t, double bx, double by, double pitch, bool dir, double ph)
{
    const double r = pitch * t / (2 * Cons::Pi);
    const double u = t + ph;
    return {bx + r * std::cos(u), dir ? by + r * std::sin(u) : by - r * std::sin(u)};
}

// Reads all three variables unchecked, so callers must test count first.
ConsXY SpiralCons::onCurve() const
{
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const double pitch = c()->value;
    return theta2Pos(pos2Theta(pa->x, pa->y, pb->x, pb->y, pitch, direction, phase), pb->x, pb->y, pitch,
                     direction, phase);
}

const char* SpiralCons::desc()
{
    if (count < 3)
        return setDesc("Spir (no variables)");
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const ConsValue* v = c();
    return setDesc("Spir A%s:%s B%s:%s C%s", ConsText::coord(pa->lockX, pa->x),
                   ConsText::coord(pa->lockY, pa->y), ConsText::coord(pb->lockX, pb->x),
                   ConsText::coord(pb->lockY, pb->y), ConsText::coord(v->lock, v->value));
}

double SpiralCons::error() const
{
    if (count < 3)
        return 0.0;
    const ConsXY p = onCurve();
    return std::hypot(a()->x - p.x, a()->y - p.y);
}

ConsRule* SpiralCons::simpleSolve(Solver*)
{
    if (count < 3)
        return nullptr;
    ConsPoint* pa = a();
    const int la = pa->maxLock();
    // Both locks must be strictly higher: 3 and 2 against 2 yields no rule.
    if (!(b()->maxLock() > la && c()->lock > la))
        return nullptr;
    const ConsXY p = onCurve();
    ConsRule* rule = ConsRule::alloc(this, "Spiral Simple A");
    rule->set(pa, ConsRuleEdit::Both, p.x, p.y);
    return rule;
}

void SpiralCons::query(DynList<ConsRule>& rules, Solver*)
{
    if (count < 3)
        return;
    ConsPoint* pa = a();
    const ConsPoint* pb = b();
    ConsRule* rule = nullptr;
    if (pb->maxLock() > pa->maxLock()) {
        rule = ConsRule::alloc(this, "Spiral MP");
        // Carries a along with b from their reset positions: b going from 10 to 15 takes a from 30
        // to 35, wherever a is now.
        rule->set(pa, ConsRuleEdit::Both, pa->resetX + (pb->x - pb->resetX),
                  pa->resetY + (pb->y - pb->resetY));
    } else {
        const ConsXY p = onCurve();
        rule = ConsRule::alloc(this, "Spiral A");
        rule->set(pa, ConsRuleEdit::Both, p.x, p.y);
    }
    rule->addTo(rules);
}
