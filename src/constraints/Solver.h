// The short-lived constraint solver over one connected component: it records
// the starting change, propagates constants, runs direct solves, a beam search
// over candidate moves and a least-squares fallback, and then commits the new
// values as undo events or puts every variable back.
#pragma once

#include "constraints/DynList.h"
#include "constraints/SolveType.h"

#include <vector>

class CompositeCons;
class ConsPoint;
class ConsRule;
class ConsValue;
class ConsVar;
class Constraint;
class SnapShot;
class Undo;

class Solver {
public:
    explicit Solver(ConsVar* var = nullptr);
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;
    ~Solver();

    void addVar(ConsVar* var);
    void pin(ConsVar* var);
    void unpinAll();
    void reset();

    // Writes under the level rule, then refreshes that variable's constraints.
    void set(ConsValue* value, double v);
    void set(ConsPoint* point, double x, double y);
    void setx(ConsPoint* point, double x);
    void sety(ConsPoint* point, double y);
    // The level rule alone, without refreshing constraints; true when written.
    bool write(ConsValue* value, double v);
    bool writeX(ConsPoint* point, double x);
    bool writeY(ConsPoint* point, double y);

    void updateCons(const DynList<Constraint>& list);
    void findConstants();
    void solveInit(SnapShot* snapshot);
    bool solve(SolveType type, int ms = 0, SnapShot* snapshot = nullptr);
    double error() const;
    double distance() const;

    bool simplifyCons();
    void unsimplifyCons();
    void removeMidpoints();
    bool buildComposites();
    bool breakComposites();
    void restoreMidpoints();

    void finish(bool ok, Undo* undo);
    void dumpVars() const;

    // The rule search drivers.
    void treeSolve(int width, int maxLevel, int maxStall, int ms);
    Constraint* solveIterative();
    Constraint* solveSingle();
    void fastSolve(int maxLevel, int maxStall, int ms);
    // The least-squares fallback over every free coordinate.
    void nrSolve(int maxIter, int ms);
    // How often this process has logged a system too large for the fallback
    // (only the first five are written).
    static int fallbackSkipsLogged();

    // The move test: may a coordinate group of lock m move against the others?
    bool canMove(int m, std::initializer_list<int> others) const;
    // Applies direct solves over the violated constraints until none applies;
    // each applied rule is handed to keep (or recycled when keep is null).
    void directCascade(class SolveNode* keep);

    int level = 0;
    std::vector<ConsVar*> pinned;
    DynList<ConsVar> vars{false, true};
    DynList<Constraint> cons{false, true};
    DynList<Constraint> broken{false, true};
    DynList<Constraint> removedMidpoints{false, true};
    DynList<CompositeCons> composites{false, false};

private:
    void collect(ConsVar* var);
    int directPasses();
};

// True while Solver::finish tells variables of their new values.
bool solverIsFinishing();
