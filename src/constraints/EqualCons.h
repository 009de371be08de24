// Two value variables held equal (for example the corner radii of a figure).
#pragma once

#include "constraints/Constraint.h"

class EqualCons : public Constraint {
public:
    EqualCons(ConsValue* a, ConsValue* b, Undo* undo);
    EqualCons();

    const char* desc() override;
    double error() const override;
    ConsRule* simpleSolve(Solver* solver) override;
    void query(DynList<ConsRule>& rules, Solver* solver) override;

    ConsValue* a() const { return value(0); }
    ConsValue* b() const { return value(1); }
};
