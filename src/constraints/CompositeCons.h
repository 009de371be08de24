// The temporary distance the solver puts in place of a rigid corner (a fixed
// angle between two fixed arm lengths) while it searches: the corner's vertex
// leaves the search and is placed again from the solved arm ends.
#pragma once

#include "constraints/DistanceCons.h"

class AngleCons;
class AngleSubCons;

class CompositeCons : public DistanceCons {
public:
    static CompositeCons* create(AngleCons* angle, DistanceCons* distA, DistanceCons* distC);
    ~CompositeCons() override;

    const char* desc() override;
    void demolish();
    void appendNew(DynList<Constraint>& list);
    void removeNew(DynList<Constraint>& list);

    DistanceCons* distA = nullptr;
    DistanceCons* distC = nullptr;
    AngleCons* angle = nullptr;
    double angleA = 0.0; // degrees
    double angleC = 0.0;
    DynList<AngleSubCons> subs{true, false};

private:
    CompositeCons(ConsPoint* a, ConsPoint* c, ConsValue* length);
    ConsValue* ownLength = nullptr;
};
