// An end vertex held on the spiral of a spiral segment: centre B, pitch C (the
// growth of the radius per full turn).
#pragma once

#include "constraints/Constraint.h"

struct ConsXY {
    double x;
    double y;
};

class SpiralCons : public Constraint {
public:
    SpiralCons(ConsPoint* a, ConsPoint* b, ConsValue* pitch, Undo* undo);
    SpiralCons();

    static double pos2Theta(double ax, double ay, double bx, double by, double pitch, bool direction,
                            double phase);
    static ConsXY theta2Pos(double t, double bx, double by, double pitch, bool direction, double phase);

    const char* desc() override;
    double error() const override;
    ConsRule* simpleSolve(Solver* solver) override;
    void query(DynList<ConsRule>& rules, Solver* solver) override;

    ConsPoint* a() const { return point(0); }
    ConsPoint* b() const { return point(1); }
    ConsValue* c() const { return value(2); }

    bool direction = false;
    double phase = 0.0;

private:
    ConsXY onCurve() const;
};
