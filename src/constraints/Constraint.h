// The base of the seven constraint kinds: the variables a rule ties together,
// the process-wide registry, switching on by solving in, and the undo of those
// steps.
#pragma once

#include "constraints/DynList.h"
#include "constraints/SolveType.h"

#include "core/UndoTarget.h"

#include <QSet>
#include <QVarLengthArray>

#include <initializer_list>

class ConsFigure;
class ConsPoint;
class ConsRule;
class ConsValue;
class ConsVar;
class Fio;
class Solver;
class Undo;

class Constraint : public UndoTarget {
public:
    enum ConsType {
        Distance = 0,
        Angle = 1,
        Midpoint = 2,
        Spiral = 3,
        Sine = 4,
        Equal = 5,
        LineMirror = 6,
    };
    // The axis of a flip that reflectIfWithin follows: 1 x, 2 y.
    enum Axis { BothAxes = 0, XAxis = 1, YAxis = 2 };

    Constraint(ConsType kind, Undo* undo, std::initializer_list<ConsVar*> vars);
    Constraint(const Constraint&) = delete;
    Constraint& operator=(const Constraint&) = delete;
    ~Constraint() override;

    bool undo(UndoEvent* event, bool redo) override;
    void finalize(UndoEvent* event, bool undone) override;
    // Debug text of the constraint, in its own description buffer.
    virtual const char* desc() = 0;
    // Signed residual; the solver compares its absolute value with the tolerance.
    virtual double error() const = 0;
    // The direct solve: the one coordinate the others determine, or null.
    virtual ConsRule* simpleSolve(Solver* solver) = 0;
    // Appends the scored candidate moves of a violated constraint.
    virtual void query(DynList<ConsRule>& rules, Solver* solver) = 0;

    ConsVar* var(int i) const { return vars[i]; }
    ConsPoint* point(int i) const;
    ConsValue* value(int i) const;
    // Replaces the variable list (used by the record reader on an empty constraint).
    void setVars(ConsVar* const* list, int n);
    // True when the variables match the kind's table in number and type.
    bool hasValidVars() const;

    void insertVars();
    void removeVars();
    bool activate(SolveType type, Undo* undo);
    void deactivate(Undo* undo);
    void remove(Undo* undo);
    void orphan();
    bool isActive() const { return active; }
    bool reflectIfWithin(const QSet<const ConsVar*>& set, Axis axis);

    // The constraint record; composites and substitute angles are never written.
    bool save(Fio* fio) const;
    static Constraint* load(Fio* fio);
    // The constraint list: the registers of the shared constants, then the
    // active constraints (with onlyWritten, those whose points are all in the
    // stream already); reading switches each constraint on.
    static bool saveAll(Fio* fio, bool onlyWritten);
    static bool loadAll(Fio* fio);

    static bool isRegistered(const Constraint* c);
    static DynList<Constraint>& constraints();
    static void clearAll();
    // Repeats the active constraints among from's points on the matching points of to.
    static void copy(const ConsFigure& from, const ConsFigure& to);
    // Makes an inactive, registered constraint of a kind with no variables yet
    // (null for an unknown kind).
    static Constraint* makeEmpty(int kind);

    ConsVar** vars = nullptr;
    int count = 0;
    ConsType kind;
    char descBuf[128] = {};
    bool active = false;
    // The rule search's cached absolute error; -1 when not computed.
    double errCache = 0.0;
    // A temporary variable made for this constraint alone (the target of a
    // move onto a position); it goes when the constraint goes.
    ConsVar* ownedVar = nullptr;

protected:
    // Used by the kinds' desc(): formats into descBuf, cut to fit.
    const char* setDesc(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    void registerSelf();
    void unregisterSelf();
    // Puts a constraint taken out by an undoable removal back at its place
    // in the registry's order.
    void reregisterInOrder();
    // removeVars for an undoable removal: notes where each variable's list
    // held the constraint, so that putting it back restores those lists too.
    void removeVarsNoting();
    // The inverse of removeVarsNoting, when no other change came between.
    void restoreVars();
    static DynList<Constraint>& registry();
    static void compactRegistry();
    bool registered = false;
    // Where the constraint stands in the registry while registered; after an
    // undoable removal, where it stood (a hint for putting it back).
    int slot = -1;
    // The constraint's place in the registry's order, set once at its first
    // registration and increasing with every new one: the registry is
    // sorted by it.
    quint64 order = 0;
    // Per variable, where its list held the constraint before the last
    // undoable removal (-1: not there).
    QVarLengthArray<int, 4> removedAt;
};
