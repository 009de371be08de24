// Substitute angles of a composite constraint.
#include "constraints/AngleSubCons.h"

#include "constraints/ConsValue.h"

AngleSubCons::AngleSubCons(AngleCons* p, ConsPoint* a, ConsPoint* b, ConsPoint* c, ConsValue* d)
    : AngleCons(a, b, c, d, nullptr), parent(p), ownValue(d)
{
    subAngle = true;
}

AngleSubCons::~AngleSubCons()
{
    active = false;
    parent->active = true;
    // The variables are detached while the value still exists, and its slot is cleared so the base
    // destructor finds no pointer to freed memory.
    removeVars();
    vars[3] = nullptr;
    delete ownValue;
}

const char* AngleSubCons::desc()
{
    return describe("ASub");
}
