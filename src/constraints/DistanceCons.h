// A distance between two points held by a value: their straight distance, or
// the signed offset along x or y. A zero read-only distance joins two points.
#pragma once

#include "constraints/Constraint.h"

class DistanceCons : public Constraint {
public:
    // axis: 0 straight distance, 1 along x, 2 along y.
    DistanceCons(ConsPoint* a, ConsPoint* b, ConsValue* c, int axis, Undo* undo);
    // An empty distance for the record reader.
    DistanceCons();

    const char* desc() override;
    double error() const override;
    ConsRule* simpleSolve(Solver* solver) override;
    void query(DynList<ConsRule>& rules, Solver* solver) override;

    ConsRule* solveConnectedMirror(Solver* solver);
    void solveCompanion(DynList<ConsRule>& rules, Solver* solver, ConsPoint* p, ConsPoint* q);
    void solveCompLinear(DynList<ConsRule>& rules, const ConsPoint* p1, const ConsPoint* p2,
                         const ConsPoint* p3, ConsPoint* m, ConsValue* v, const char* label);
    void solveAngLinear(DynList<ConsRule>& rules, const ConsPoint* p, ConsPoint* q, const ConsPoint* r,
                        ConsValue* v, const char* label);
    static bool solveSingle(double* x, double centre, double length, double offset);
    // The value of the first active, straight, read-only distance in owner's
    // list that joins owner and other; else their current distance.
    static double fixedLength(const ConsPoint* owner, const ConsPoint* other);

    ConsPoint* a() const { return point(0); }
    ConsPoint* b() const { return point(1); }
    ConsValue* c() const { return value(2); }

    int axis = 0;
    bool composite = false;
};
