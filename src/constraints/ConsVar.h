// A constraint variable: what the constraint system works on, a point (two
// lengths) or a value (a length or an angle). Constraints refer to variables;
// the solver changes them so that the active constraints hold.
#pragma once

#include "constraints/DynList.h"

#include "core/UndoTarget.h"

#include <unordered_set>

class Constraint;
class Fio;
class Undo;

class ConsVar : public UndoTarget {
public:
    enum Type { Value = 0, Point = 1 };
    // Stream magic of a variable record; constraint records find their variables by it.
    static constexpr unsigned short RecordMagic = 0x22E4;

    explicit ConsVar(Type type);
    ConsVar(const ConsVar&) = delete;
    ConsVar& operator=(const ConsVar&) = delete;
    ~ConsVar() override;

    // Undo of the variable's own events (800 to 803); false for other codes.
    bool undo(UndoEvent* event, bool redo) override;
    // Called after the variable's value changed through set, undo or a solver commit.
    virtual void changed() const {}

    bool isPoint() const { return type == Point; }
    bool isValue() const { return type == Value; }
    bool isReadOnly() const { return readOnly; }
    bool isSticky() const { return sticky; }
    void setReadOnly(bool readOnly, Undo* undo);
    void setSticky(bool sticky, Undo* undo);
    // Every coordinate's lock becomes the constant lock.
    void lockAll();

    // Collects the connected component of this variable through active
    // constraints into the two lists; read-only variables join without
    // extending it (except this variable itself).
    void getDependencies(DynList<ConsVar>* vars, DynList<Constraint>* cons);

    // The variable record: head, tag and, on first write, type, flags and body.
    bool save(Fio* fio) const;
    // Reads a variable record; with into the record must describe that very
    // variable, else a new free-standing variable is made. Null on failure.
    static ConsVar* load(Fio* fio, ConsVar* into);
    // The bare tag that binds a constant or a board point to the writer's tag.
    bool saveRegister(Fio* fio) const;
    bool loadRegister(Fio* fio) const;

    static std::unordered_set<const ConsVar*>& liveVars();
    static bool isLive(const ConsVar* var);
    static DynList<ConsVar>& globals();

    const char* className = "ConsVar";
    int type = Value;
    bool readOnly = false;
    bool sticky = false;
    // The walk of direct solves that last indexed the variable, and its place
    // in that walk's index (see Solver::directPasses).
    long long directEpoch = 0;
    int directSlot = 0;
    // Every constraint that refers to this variable, registered or not.
    DynList<Constraint> constraints{false, true};
};

// Builds the process-wide constants, lists and tolerance of the constraint
// system. Safe to call more than once; accessors call it on first use.
void initConstraintGlobals();
