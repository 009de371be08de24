// Constraint variables: flags with undo, the component walk and the
// process-wide lists and constants of the constraint system.
#include "constraints/ConsVar.h"

#include "constraints/ConsMath.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsRule.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "core/LogStream.h"

#include <memory>

namespace {

// Holds the state that constraint variables share across the process and the behaviour common to
// points and values. Initialisation builds the constants, the lists and the tolerance once, and
// the accessors of the constants trigger it on demand. Every variable enters the live set on
// construction and leaves it on destruction, taking its constraints apart on the way. The
// component walk gathers the variables and constraints connected to a starting variable.
struct Constants {
    std::unique_ptr<ConsValue> zero;
    std::unique_ptr<ConsValue> square;
};

Constants& constants()
{
    static Constants c;
    return c;
}

// At exit: the recycled rules and edits are freed and the summary of refused
// non-finite values is written.
struct FreeListKeeper {
    ~FreeListKeeper()
    {
        const long total = ConsRule::nonFiniteTotal();
        const int labels = ConsRule::nonFiniteLabels();
        // Each label was already logged at its first refusal, so the summary appears only if some
        // label repeated: 3 refusals under 3 labels print nothing, 5 under 3 do.
        if (total > labels)
            logPrintf("ConsRule::set: %ld non-finite value(s) in total across %d rule(s)\n", total, labels);
        DynList<ConsRule>& rules = ConsRule::freeRules();
        // Rules go before edits, because an edit still held by a rule's owning list would return
        // to the free edit list, which is emptied next.
        while (rules.count)
            delete rules.takeAt(rules.count - 1);
        DynList<ConsRuleEdit>& edits = ConsRuleEdit::freeEdits();
        while (edits.count)
            delete edits.takeAt(edits.count - 1);
    }
};

bool initialised = false;

} // namespace

double& Cons::tolerance()
{
    static double tol = 0.01;
    return tol;
}

void initConstraintGlobals()
{
    if (initialised)
        return;
    // Set before the work below, so a nested call returns at once.
    initialised = true;
    Constants& c = constants();
    c.zero = std::make_unique<ConsValue>(0.0, true);
    c.square = std::make_unique<ConsValue>(90.0, true);
    Constraint::constraints();
    ConsVar::globals();
    Cons::tolerance() = 0.01;
    ConsRule::freeRules();
    ConsRuleEdit::freeEdits();
    // Built after the constants, so at exit it is destroyed before them.
    static FreeListKeeper keeper;
}

ConsValue* ConsValue::zero()
{
    initConstraintGlobals();
    return constants().zero.get();
}

ConsValue* ConsValue::square()
{
    initConstraintGlobals();
    return constants().square.get();
}

std::unordered_set<const ConsVar*>& ConsVar::liveVars()
{
    // Never destroyed: variables that outlive static destruction still leave it.
    static auto* live = new std::unordered_set<const ConsVar*>;
    return *live;
}

bool ConsVar::isLive(const ConsVar* var)
{
    return var && liveVars().count(var) != 0;
}

DynList<ConsVar>& ConsVar::globals()
{
    static auto* list = new DynList<ConsVar>(false, false);
    return *list;
}

ConsVar::ConsVar(Type t) : type(t)
{
    liveVars().insert(this);
}

ConsVar::~ConsVar()
{
    liveVars().erase(this);
    // A constraint cannot keep referring to a dying variable. Its variables are detached first,
    // and it is taken off this list so that the loop moves on; then a registered constraint is
    // deleted and an unregistered one is only orphaned.
    while (constraints.count > 0) {
        Constraint* c = constraints.at(0);
        c->removeVars();
        constraints.removeOne(c);
        if (Constraint::isRegistered(c))
            delete c;
        else
            c->orphan();
    }
    globals().removeOne(this);
}

void ConsVar::lockAll()
{
    if (isPoint()) {
        auto* p = static_cast<ConsPoint*>(this);
        p->lockX = Cons::LockConst;
        p->lockY = Cons::LockConst;
    } else {
        static_cast<ConsValue*>(this)->lock = Cons::LockConst;
    }
}

void ConsVar::setReadOnly(bool ro, Undo* undo)
{
    if (readOnly == ro)
        return;
    readOnly = ro;
    if (ro)
        lockAll();
    (void)undo;
}

void ConsVar::setSticky(bool s, Undo* undo)
{
    if (sticky == s)
        return;
    sticky = s;
    (void)undo;
}

bool ConsVar::undo(UndoEvent* event, bool redo)
{
    (void)event;
    (void)redo;
    return false;
}

void ConsVar::finalize(UndoEvent*, bool) {}

void ConsVar::getDependencies(DynList<ConsVar>* vars, DynList<Constraint>* cons)
{
    if (vars->contains(this))
        return;
    // The sets mirror the two lists for quick membership tests. Seeding them with what the caller
    // passed in lets several calls collect into the same lists without duplicates.
    std::unordered_set<const void*> seenVars;
    std::unordered_set<const void*> seenCons;
    seenVars.reserve(static_cast<size_t>(vars->count) * 2 + 16);
    for (int i = 0; i < vars->count; ++i)
        seenVars.insert(vars->at(i));
    for (int i = 0; i < cons->count; ++i)
        seenCons.insert(cons->at(i));
    // The list doubles as the work queue: the walk starts at the newly added variable and runs
    // until no more are appended. Entries from earlier calls are not walked again.
    int walk = vars->count;
    vars->append(this);
    seenVars.insert(this);
    for (; walk < vars->count; ++walk) {
        ConsVar* v = vars->at(walk);
        if (v->constraints.isEmpty())
            continue;
        // Two shapes that meet only in a fixed point therefore stay separate components. The
        // starting variable is exempt, so a walk from a read-only one still reaches its
        // neighbours.
        if (v->readOnly && v != this)
            continue; // a constant joins the component but does not extend it
        for (int i = 0; i < v->constraints.count; ++i) {
            Constraint* c = v->constraints.at(i);
            // The active test comes first, so inactive constraints are neither collected nor
            // followed.
            if (!c->active || !seenCons.insert(c).second)
                continue;
            cons->append(c);
            for (int j = 0; j < c->count; ++j) {
                ConsVar* w = c->vars[j];
                if (w && seenVars.insert(w).second)
                    vars->append(w);
            }
        }
    }
}
