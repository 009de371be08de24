// Recording what a successful drag step moved.
#include "constraints/SnapShot.h"

#include "constraints/ConsMath.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/Solver.h"

// Walks the solver's live variables and stores the current values of those that differ from their
// reset values, replacing the previous recording. A later solveInit reads the first "used" entries
// back.
void SnapShot::record(const Solver* solver)
{
    used = 0;
    for (int i = 0; i < solver->vars.count; ++i) {
        ConsVar* var = solver->vars.at(i);
        if (!ConsVar::isLive(var))
            continue;
        double x = 0.0;
        double y = 0.0;
        if (var->isPoint()) {
            auto* p = static_cast<ConsPoint*>(var);
            if (Cons::dimEqual(p->x, p->resetX) && Cons::dimEqual(p->y, p->resetY))
                continue;
            x = p->x;
            y = p->y;
        } else {
            auto* v = static_cast<ConsValue*>(var);
            if (Cons::dimEqual(v->value, v->resetValue))
                continue;
            x = v->value;
        }
        // Edit objects are reused between recordings and the list grows when it runs out, so
        // entries beyond "used" are stale.
        if (used >= edits.count)
            edits.append(new Edit);
        Edit* e = edits.at(used++);
        e->var = var;
        e->x = x;
        e->y = y;
    }
}
