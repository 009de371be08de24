// Value variables: named user values, direct sets, and moves handed to the solver.
#include "constraints/ConsValue.h"

#include "constraints/ConsMath.h"
#include "constraints/SnapShot.h"
#include "constraints/Solver.h"

#include "core/Dim.h"
#include "core/Undo.h"
#include "core/UndoEv.h"

// Creates value variables, finds them by name and changes them. A direct set records the
// difference for undo and reports the change, while a move shifts and locks the value and lets a
// Solver adjust the variables connected to it. Named values live in the same process-wide list as
// the other free-standing variables.
ConsValue::ConsValue() : ConsVar(Value)
{
    init(0.0, false);
}

ConsValue::ConsValue(double v, bool fixed) : ConsVar(Value)
{
    init(v, fixed);
}

ConsValue::~ConsValue() = default;

void ConsValue::init(double v, bool fixed)
{
    className = "ConsValue";
    value = resetValue = targetValue = v;
    lock = 0;
    if (fixed && !readOnly) {
        readOnly = true;
        lockAll();
    } else if (!fixed && readOnly) {
        readOnly = false;
    }
}

ConsValue* ConsValue::global(double v, bool fixed)
{
    auto* value = new ConsValue(v, fixed);
    globals().append(value);
    return value;
}

ConsValue* ConsValue::global(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    // The list holds points as well as values, hence the type test before the cast. The first
    // match in list order is returned.
    const DynList<ConsVar>& list = globals();
    for (int i = 0; i < list.count; ++i) {
        ConsVar* var = list.at(i);
        if (var->isValue() && static_cast<ConsValue*>(var)->name == name)
            return static_cast<ConsValue*>(var);
    }
    return nullptr;
}

ConsValue* ConsValue::global(const QString& name, double v, bool fixed)
{
    if (name.isEmpty())
        return nullptr;
    // An existing value is returned as it stands; v and fixed matter only when a new one is made.
    if (ConsValue* found = global(name))
        return found;
    ConsValue* value = global(v, fixed);
    value->name = name;
    return value;
}

void ConsValue::set(double v, Undo* undo)
{
    const double d = v - value;
    // A change below 0.01 is ignored: no write, no undo event and no changed() call.
    if (Cons::dimZero(d))
        return;
    value = v;
    if (undo)
        undo->add(new UndoEv1<Dim>(this, 800, Dim(d)), true);
    changed();
}

double ConsValue::move(double delta, SolveType type, Undo* undo, int ms, SnapShot* snapshot)
{
    Solver solver(this);
    solver.reset();
    bool result = false;
    // A locked or read-only value is left alone, but the solver is still finished, with a failed
    // result.
    if (lock == 0 && !readOnly) {
        value += delta;
        lock = solver.level;
        solver.updateCons(constraints);
        result = solver.solve(type, ms, snapshot);
        if (snapshot && result)
            snapshot->record(&solver);
    }
    solver.finish(result, undo);
    return value - resetValue;
}
