// An angle at a vertex B between the arms B to A and B to C, held equal to a
// value in degrees.
#pragma once

#include "constraints/Constraint.h"

class AngleCons : public Constraint {
public:
    AngleCons(ConsPoint* a, ConsPoint* b, ConsPoint* c, ConsValue* d, Undo* undo);
    AngleCons();

    // The turn from ray b-c to ray b-a in degrees, in [0, 360).
    static double angle(const ConsPoint* a, const ConsPoint* b, const ConsPoint* c);

    const char* desc() override;
    double error() const override;
    ConsRule* simpleSolve(Solver* solver) override;
    void query(DynList<ConsRule>& rules, Solver* solver) override;

    bool solveForAxy(double* x, double* y) const;
    bool solveForCxy(double* x, double* y) const;
    bool solveForBxy(bool which, double* x, double* y) const;
    ConsRule* solveAxy();
    ConsRule* solveBxy(bool which);
    ConsRule* solveCxy();

    ConsPoint* a() const { return point(0); }
    ConsPoint* b() const { return point(1); }
    ConsPoint* c() const { return point(2); }
    ConsValue* d() const { return value(3); }

    bool subAngle = false;

protected:
    const char* describe(const char* word);

private:
    ConsRule* positionRule(ConsPoint* p, bool ok, double x, double y, const char* label);
};
