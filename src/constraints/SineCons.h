// An end vertex held on the wave of a sine segment: reference point B (phase
// 0), amplitude C and wavelength D along x.
#pragma once

#include "constraints/SpiralCons.h"

class SineCons : public Constraint {
public:
    SineCons(ConsPoint* a, ConsPoint* b, ConsValue* amplitude, ConsValue* wavelength, Undo* undo);
    SineCons();

    static double pos2Theta(double ax, double ay, double bx, double by, double amplitude, double wavelength,
                            bool direction, double phase);
    static ConsXY theta2Pos(double t, double bx, double by, double amplitude, double wavelength,
                            bool direction, double phase);

    const char* desc() override;
    double error() const override;
    ConsRule* simpleSolve(Solver* solver) override;
    void query(DynList<ConsRule>& rules, Solver* solver) override;

    ConsPoint* a() const { return point(0); }
    ConsPoint* b() const { return point(1); }
    ConsValue* c() const { return value(2); }
    ConsValue* d() const { return value(3); }

    bool direction = false;
    double phase = 0.0;

private:
    ConsXY onCurve() const;
};
