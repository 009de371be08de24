// Candidate moves of the solver: recording, scoring, applying and undoing them.
#include "constraints/ConsRule.h"

#include "constraints/ConsMath.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/Solver.h"
#include "core/LogStream.h"

#include <cmath>
#include <map>
#include <string>

namespace {

// Carries a candidate move from proposal to execution. A rule is taken from a free list, collects
// at most one edit per variable through set, and is scored by end, which tries the new values,
// measures the touched constraints and puts the old values back. The solver can then compare
// scored rules, apply one for real and unapply it again. Non-finite values are refused before they
// become edits, and the refusals are counted per label for the whole process.
struct Refusals {
    std::map<std::string, long> perLabel;
    long total = 0;
};

Refusals& refusals()
{
    static auto* r = new Refusals;
    return *r;
}

double pointDistance(double x1, double y1, double x2, double y2)
{
    return std::hypot(x2 - x1, y2 - y1);
}

} // namespace

DynList<ConsRule>& ConsRule::freeRules()
{
    // Never destroyed; the module's exit hook frees what it holds.
    static auto* list = new DynList<ConsRule>(false, false);
    return *list;
}

ConsRule* ConsRule::alloc(Constraint* c, const char* text)
{
    DynList<ConsRule>& pool = freeRules();
    // A recycled rule arrives without edits because free() cleared them, so only the plain fields
    // need resetting below.
    ConsRule* rule = pool.count ? pool.takeAt(pool.count - 1) : new ConsRule;
    rule->constraint = c;
    rule->label = text;
    rule->fixedCount = 0;
    rule->brokenCount = 0;
    rule->cost = 0.0;
    rule->drift = 0.0;
    rule->ended = false;
    return rule;
}

void ConsRule::free()
{
    edits.clear(); // the edits go to their free list
    freeRules().append(this);
}

void DynListDeleter<ConsRule>::destroy(ConsRule* rule)
{
    rule->free();
}

long ConsRule::nonFiniteTotal()
{
    return refusals().total;
}

int ConsRule::nonFiniteLabels()
{
    return static_cast<int>(refusals().perLabel.size());
}

void ConsRule::refuse(char which, double v)
{
    Refusals& r = refusals();
    // The text is the map key, so rules with the same label share one log line, and rules without
    // a label are counted together.
    const std::string text = label ? label : "(unnamed)";
    ++r.total;
    if (r.perLabel[text]++ == 0)
        logPrintf("ConsRule::set: non-finite %c=%.3f: %s (further copies suppressed)\n", which, v,
                  text.c_str());
}

ConsRule::Edit* ConsRule::findEdit(const ConsVar* var) const
{
    for (int i = 0; i < edits.count; ++i)
        if (edits.at(i)->var == var)
            return edits.at(i);
    return nullptr;
}

void ConsRule::set(ConsValue* value, double v)
{
    // A NaN must not reach the scoring: an error computed from it compares as not violated, so a
    // useless move would look like a repair.
    if (!std::isfinite(v)) {
        refuse('v', v);
        return;
    }
    Edit* edit = findEdit(value);
    if (!edit) {
        edit = Edit::alloc();
        edit->var = value;
        edit->axis = Edit::Both;
        edits.append(edit);
    }
    edit->newX = v;
}

void ConsRule::set(ConsPoint* point, Axis axis, double x, double y)
{
    if (!std::isfinite(x)) {
        refuse('x', x);
        return;
    }
    if (!std::isfinite(y)) {
        refuse('y', y);
        return;
    }
    Edit* edit = findEdit(point);
    if (edit) {
        // A second set on the other axis widens the edit instead of adding one: XOnly with x = 3,
        // then YOnly with y = 4, becomes Both with (3, 4).
        if (edit->axis != axis)
            edit->axis = Edit::Both;
    } else {
        edit = Edit::alloc();
        edit->var = point;
        edit->axis = axis;
        // Starting from the current position keeps the axis that is not set at its present value;
        // end() writes both coordinates whatever the axis says.
        edit->newX = point->x;
        edit->newY = point->y;
        edits.append(edit);
    }
    if (axis != Edit::YOnly)
        edit->newX = x;
    if (axis != Edit::XOnly)
        edit->newY = y;
}

void ConsRule::end()
{
    // A rule is scored once. Another pass would add to fixedCount and brokenCount, which are not
    // reset here, and edits set after the first pass do not change the score.
    if (ended)
        return;
    ended = true;
    cost = 0.0;
    drift = 0.0;
    if (edits.isEmpty())
        return;
    // An errCache of -1 means not measured yet. Clearing all touched constraints first lets one
    // that is reached through two edited variables count once in the sum before the move.
    for (int i = 0; i < edits.count; ++i) {
        const DynList<Constraint>& list = edits.at(i)->var->constraints;
        for (int j = 0; j < list.count; ++j)
            list.at(j)->errCache = -1.0;
    }
    double before = 0.0;
    for (int i = 0; i < edits.count; ++i) {
        const DynList<Constraint>& list = edits.at(i)->var->constraints;
        for (int j = 0; j < list.count; ++j) {
            Constraint* c = list.at(j);
            if (!c->active || c->errCache >= 0.0)
                continue;
            const double err = std::fabs(c->error());
            c->errCache = err;
            if (Cons::violated(err))
                before += err;
        }
    }
    double driftSum = 0.0;
    for (int i = 0; i < edits.count; ++i) {
        Edit* e = edits.at(i);
        if (e->var->isPoint()) {
            auto* p = static_cast<ConsPoint*>(e->var);
            // The trial writes go straight into the variables, past locks and solver, so the old
            // values must be kept for the restore at the end.
            e->oldX = p->x;
            e->oldY = p->y;
            // Drift is the change in distance to the target, summed over sticky variables: going
            // from 5 units away to 2 adds -3, and the lower drift ranks better.
            if (p->sticky)
                driftSum -= pointDistance(p->x, p->y, p->targetX, p->targetY);
            p->x = e->newX;
            p->y = e->newY;
            if (p->sticky)
                driftSum += pointDistance(p->x, p->y, p->targetX, p->targetY);
        } else {
            auto* v = static_cast<ConsValue*>(e->var);
            e->oldX = v->value;
            if (v->sticky)
                driftSum -= std::fabs(v->value - v->targetValue);
            v->value = e->newX;
            if (v->sticky)
                driftSum += std::fabs(v->value - v->targetValue);
        }
    }
    drift = driftSum;
    double after = 0.0;
    for (int i = 0; i < edits.count; ++i) {
        const DynList<Constraint>& list = edits.at(i)->var->constraints;
        for (int j = 0; j < list.count; ++j) {
            Constraint* c = list.at(j);
            // The cache still holds the error from before the move. It is set back to -1 once
            // compared, so a constraint shared by two edits is skipped on its second visit.
            if (!c->active || c->errCache < 0.0)
                continue;
            const double err = std::fabs(c->error());
            const bool wasViolated = Cons::violated(c->errCache);
            if (Cons::violated(err)) {
                after += err;
                if (!wasViolated)
                    ++brokenCount;
            } else if (wasViolated) {
                ++fixedCount;
            }
            c->errCache = -1.0;
        }
    }
    // A negative cost is an improvement. Errors of 3 and 0 that become 1 and 0.5 give 1.5 - 3 =
    // -1.5, with one constraint counted as broken and none as fixed.
    cost = after - before;
    for (int i = edits.count - 1; i >= 0; --i) {
        Edit* e = edits.at(i);
        if (e->var->isPoint()) {
            auto* p = static_cast<ConsPoint*>(e->var);
            p->x = e->oldX;
            p->y = e->oldY;
        } else {
            static_cast<ConsValue*>(e->var)->value = e->oldX;
        }
    }
}

void ConsRule::addTo(DynList<ConsRule>& list)
{
    // Scoring comes first so that the rules in the list can be compared by cost and drift.
    end();
    list.append(this);
}

bool ConsRule::apply(Solver* solver)
{
    bool changedAny = false;
    for (int i = 0; i < edits.count; ++i) {
        Edit* e = edits.at(i);
        if (e->var->isPoint()) {
            auto* p = static_cast<ConsPoint*>(e->var);
            e->oldX = p->x;
            e->oldY = p->y;
            e->oldLockX = p->lockX;
            e->oldLockY = p->lockY;
            if (e->axis != Edit::YOnly)
                solver->writeX(p, e->newX);
            if (e->axis != Edit::XOnly)
                solver->writeY(p, e->newY);
            // The solver decides what a write really does, so the outcome is read back from the
            // variable rather than assumed from the edit. A changed lock counts even when the
            // value stays the same.
            changedAny = changedAny || p->x != e->oldX || p->y != e->oldY || p->lockX != e->oldLockX ||
                         p->lockY != e->oldLockY;
        } else {
            auto* v = static_cast<ConsValue*>(e->var);
            e->oldX = v->value;
            e->oldLockX = v->lock;
            solver->write(v, e->newX);
            changedAny = changedAny || v->value != e->oldX || v->lock != e->oldLockX;
        }
        solver->updateCons(e->var->constraints);
    }
    return changedAny;
}

void ConsRule::unapply(Solver* solver)
{
    // Needs a preceding apply(), which stores the old locks; end() saves values only. The
    // constraints are handed to the solver again because their errors change back with the values.
    for (int i = edits.count - 1; i >= 0; --i) {
        Edit* e = edits.at(i);
        if (e->var->isPoint()) {
            auto* p = static_cast<ConsPoint*>(e->var);
            p->x = e->oldX;
            p->y = e->oldY;
            p->lockX = e->oldLockX;
            p->lockY = e->oldLockY;
        } else {
            auto* v = static_cast<ConsValue*>(e->var);
            v->value = e->oldX;
            v->lock = e->oldLockX;
        }
        solver->updateCons(e->var->constraints);
    }
}

int ConsRule::compareTo(const ConsRule* other) const
{
    // Drift decides only between costs less than 0.01 apart: -2.000 and -2.005 tie, so a drift of
    // 1 then beats a drift of 4.
    if (!Cons::dimEqual(cost, other->cost))
        return cost < other->cost ? 1 : -1;
    if (!Cons::dimEqual(drift, other->drift))
        return drift < other->drift ? 1 : -1;
    return 0;
}
