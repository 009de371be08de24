// A copy point held at the reflection of a source point across the line
// through two further points (the vertices of a mirrored figure).
#pragma once

#include "constraints/Constraint.h"

class LineMirrorCons : public Constraint {
public:
    LineMirrorCons(ConsPoint* copy, ConsPoint* source, ConsPoint* l1, ConsPoint* l2, Undo* undo);
    LineMirrorCons();

    const char* desc() override;
    double error() const override;
    ConsRule* simpleSolve(Solver* solver) override;
    void query(DynList<ConsRule>& rules, Solver* solver) override;

    // The reflection of the source; the source itself when the line points lie
    // less than one unit apart.
    void _reflect(double& x, double& y) const;

    ConsPoint* copyPoint() const { return point(0); }
    ConsPoint* source() const { return point(1); }
    ConsPoint* l1() const { return point(2); }
    ConsPoint* l2() const { return point(3); }

private:
    ConsRule* rule(Solver* solver, bool query);
};
