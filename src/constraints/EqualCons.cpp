// Equal constraints between two values.
#include "constraints/EqualCons.h"

#include "constraints/ConsMath.h"
#include "constraints/ConsRule.h"
#include "constraints/ConsValue.h"
#include "constraints/Solver.h"

#include <cmath>

// Holds two values equal by setting one to the other's current number. simpleSolve commits to one
// direction, chosen by the locks, while query tests both directions independently and may add two
// rules, one or none. Neither proposes anything once Cons::dimEqual accepts the pair, and with
// fewer than two variables the constraint counts as met.
EqualCons::EqualCons(ConsValue* a, ConsValue* b, Undo* undo) : Constraint(Equal, undo, {a, b}) {}

EqualCons::EqualCons() : Constraint(Equal, nullptr, {}) {}

const char* EqualCons::desc()
{
    if (count < 2)
        return setDesc("Equal (no variables)");
    return setDesc("Equal %.2f = %.2f", a()->value, b()->value);
}

double EqualCons::error() const
{
    if (count < 2)
        return 0.0;
    const double d = a()->value - b()->value;
    // A difference that dimZero accepts keeps its sign, so the result can be negative.
    return Cons::dimZero(d) ? d : std::fabs(d);
}

ConsRule* EqualCons::simpleSolve(Solver* solver)
{
    if (count < 2)
        return nullptr;
    ConsValue* va = a();
    ConsValue* vb = b();
    if (Cons::dimEqual(va->value, vb->value))
        return nullptr;
    ConsRule* rule = ConsRule::alloc(this, "Equal Simple");
    // The lower lock gives way and a tie moves b: with both locks 1 at level 2, b takes a's value.
    if (va->lock < vb->lock) {
        if (va->lock < solver->level)
            rule->set(va, vb->value);
    } else if (vb->lock < solver->level) {
        rule->set(vb, va->value);
    }
    if (rule->editCount() == 0) {
        rule->free();
        return nullptr;
    }
    return rule;
}

void EqualCons::query(DynList<ConsRule>& rules, Solver* solver)
{
    if (count < 2)
        return;
    ConsValue* va = a();
    ConsValue* vb = b();
    if (Cons::dimEqual(va->value, vb->value))
        return;
    if (solver->canMove(va->lock, {vb->lock})) {
        ConsRule* rule = ConsRule::alloc(this, "Equal A=B");
        rule->set(va, vb->value);
        rule->addTo(rules);
    }
    if (solver->canMove(vb->lock, {va->lock})) {
        ConsRule* rule = ConsRule::alloc(this, "Equal B=A");
        rule->set(vb, va->value);
        rule->addTo(rules);
    }
}
