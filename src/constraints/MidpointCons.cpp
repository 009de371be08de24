// Midpoint constraints: the per-axis choices of a midpoint move.
#include "constraints/MidpointCons.h"

#include "constraints/ConsMath.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsRule.h"
#include "constraints/ConsText.h"
#include "constraints/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Keeps A at the mean of B and C, solving x and y as two independent problems. When the locks
// leave an axis one clear answer, simpleSolve computes it directly; otherwise query gives the
// search one rule for each pairing of a permitted x choice with a permitted y choice. findRules
// picks an axis's choices from the locks, and makeRule turns a pair of choices into edits. These
// names are indexed by Choice, so their order has to follow the enum.
const char* const choiceNames[5] = {"OK", "BC", "A", "B", "C"};
} // namespace

MidpointCons::MidpointCons(ConsPoint* a, ConsPoint* b, ConsPoint* c, Undo* undo)
    : Constraint(Midpoint, undo, {a, b, c})
{}

MidpointCons::MidpointCons() : Constraint(Midpoint, nullptr, {}) {}

const char* MidpointCons::ruleLabel(int xChoice, int yChoice)
{
    // The table is static because callers keep the returned pointer after the call. The longest
    // label, "Midpoint BC.x BC.y", takes 18 characters and its terminator, so it fits in 20; a
    // longer choice name needs a larger array.
    static char labels[5][5][20];
    static bool made = false;
    if (!made) {
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y)
                std::snprintf(labels[x][y], sizeof labels[x][y], "Midpoint %s.x %s.y", choiceNames[x],
                              choiceNames[y]);
        made = true;
    }
    return labels[xChoice][yChoice];
}

const char* MidpointCons::desc()
{
    if (count < 3)
        return setDesc("Midp (no variables)");
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const ConsPoint* pc = c();
    return setDesc("Midp A%s:%s B%s:%s C%s:%s", ConsText::coord(pa->lockX, pa->x),
                   ConsText::coord(pa->lockY, pa->y), ConsText::coord(pb->lockX, pb->x),
                   ConsText::coord(pb->lockY, pb->y), ConsText::coord(pc->lockX, pc->x),
                   ConsText::coord(pc->lockY, pc->y));
}

double MidpointCons::error() const
{
    if (count < 3)
        return 0.0;
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const ConsPoint* pc = c();
    return std::hypot(pa->x - (pb->x + pc->x) / 2, pa->y - (pb->y + pc->y) / 2);
}

ConsRule* MidpointCons::simpleSolve(Solver* solver)
{
    if (count < 3)
        return nullptr;
    ConsPoint* pa = a();
    ConsPoint* pb = b();
    ConsPoint* pc = c();
    const int level = solver->level;
    ConsRule* rule = ConsRule::alloc(this, "Midpoint Simple");
    for (int axis = 1; axis <= 2; ++axis) {
        const bool onX = axis == 1;
        const int la = onX ? pa->lockX : pa->lockY;
        const int lb = onX ? pb->lockX : pb->lockY;
        const int lc = onX ? pc->lockX : pc->lockY;
        const double va = onX ? pa->x : pa->y;
        const double vb = onX ? pb->x : pb->y;
        const double vc = onX ? pc->x : pc->y;
        ConsPoint* moved = nullptr;
        double to = 0.0;
        // A gives way when its lock is strictly the lowest: with B at 10 and C at 20 it goes to
        // 15.
        if (la < lb && la < lc && la < level) {
            moved = pa;
            to = (vb + vc) / 2;
        } else if (la >= level) {
            // A is held at this level, so an end moves, provided exactly one of them is still
            // free. With A at 15 and C at 20, B goes to 10. Two free ends have many answers, and
            // the choice is left to query.
            if (lb < level && !(lc < level)) {
                moved = pb;
                to = 2 * va - vc;
            } else if (lc < level && !(lb < level)) {
                moved = pc;
                to = 2 * va - vb;
            }
        }
        if (moved)
            rule->set(moved, axis, onX ? to : moved->x, onX ? moved->y : to);
    }
    // An empty rule is handed back and null returned, because callers take a non-null rule as
    // something to apply.
    if (rule->editCount() == 0) {
        rule->free();
        return nullptr;
    }
    return rule;
}

// Carrying both ends along with A takes precedence: once the more strongly locked end may move
// against A, the choices that move a single end are not offered. At level 2 with locks A=1, B=0,
// C=0, A may not move but the ends may, so the result is just the BC bit.
int MidpointCons::findRules(Solver* solver, int a, int b, int c)
{
    int set = 0;
    if (solver->canMove(a, {b, c}))
        set |= 1 << MoveA;
    if (solver->canMove(std::max(b, c), {a}))
        return set | (1 << BC);
    if (solver->canMove(b, {a, c}))
        set |= 1 << MoveB;
    if (solver->canMove(c, {a, b}))
        set |= 1 << MoveC;
    return set;
}

ConsRule* MidpointCons::makeRule(int xChoice, int yChoice)
{
    ConsPoint* pa = a();
    ConsPoint* pb = b();
    ConsPoint* pc = c();
    ConsRule* rule = ConsRule::alloc(this, ruleLabel(xChoice, yChoice));
    for (int axis = 1; axis <= 2; ++axis) {
        const bool onX = axis == 1;
        const int choice = onX ? xChoice : yChoice;
        const auto put = [&](ConsPoint* p, double v) { rule->set(p, axis, onX ? v : p->x, onX ? p->y : v); };
        const double va = onX ? pa->x : pa->y;
        const double vb = onX ? pb->x : pb->y;
        const double vc = onX ? pc->x : pc->y;
        switch (choice) {
        case BC: {
            // Both ends shift by A's travel since the reset, which keeps the segment's length and
            // slope. If A went from 15 to 18, ends reset at 10 and 20 go to 13 and 23, whose mean
            // is 18 again.
            const double shift = va - (onX ? pa->resetX : pa->resetY);
            put(pb, (onX ? pb->resetX : pb->resetY) + shift);
            put(pc, (onX ? pc->resetX : pc->resetY) + shift);
            break;
        }
        case MoveA: put(pa, (vb + vc) / 2); break;
        case MoveB: put(pb, 2 * va - vc); break;
        case MoveC: put(pc, 2 * va - vb); break;
        default: break;
        }
    }
    return rule;
}

void MidpointCons::query(DynList<ConsRule>& rules, Solver* solver)
{
    if (count < 3)
        return;
    const ConsPoint* pa = a();
    const ConsPoint* pb = b();
    const ConsPoint* pc = c();
    // An axis that already fits gets the Ok choice, which makes no edit but still pairs with the
    // other axis. An axis with an empty set yields no rule at all, even when the other axis has
    // choices.
    const int xs = Cons::dimEqual(pa->x, (pb->x + pc->x) / 2)
                       ? 1 << Ok
                       : findRules(solver, pa->lockX, pb->lockX, pc->lockX);
    const int ys = Cons::dimEqual(pa->y, (pb->y + pc->y) / 2)
                       ? 1 << Ok
                       : findRules(solver, pa->lockY, pb->lockY, pc->lockY);
    for (int y = 0; y < 5; ++y) {
        if (!(ys & (1 << y)))
            continue;
        for (int x = 0; x < 5; ++x)
            if (xs & (1 << x))
                makeRule(x, y)->addTo(rules);
    }
}
