// A point A held halfway between two points B and C (the midpoint vertex a
// drawn line segment carries).
#pragma once

#include "constraints/Constraint.h"

class MidpointCons : public Constraint {
public:
    // The per-axis choices of a midpoint rule.
    enum Choice { Ok = 0, BC = 1, MoveA = 2, MoveB = 3, MoveC = 4 };

    MidpointCons(ConsPoint* a, ConsPoint* b, ConsPoint* c, Undo* undo);
    MidpointCons();

    const char* desc() override;
    double error() const override;
    ConsRule* simpleSolve(Solver* solver) override;
    void query(DynList<ConsRule>& rules, Solver* solver) override;

    // The choice set of one axis from the locks of A, B and C (bit i = choice i).
    int findRules(Solver* solver, int a, int b, int c);
    ConsRule* makeRule(int xChoice, int yChoice);
    static const char* ruleLabel(int xChoice, int yChoice);

    ConsPoint* a() const { return point(0); }
    ConsPoint* b() const { return point(1); }
    ConsPoint* c() const { return point(2); }
};
