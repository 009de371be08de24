// The substitute angle a composite constraint puts in place of an angle at one
// of its ends while it exists; its parent is off meanwhile.
#pragma once

#include "constraints/AngleCons.h"

class AngleSubCons : public AngleCons {
public:
    // The value is a read-only variable made for the substitute, which it owns.
    AngleSubCons(AngleCons* parent, ConsPoint* a, ConsPoint* b, ConsPoint* c, ConsValue* d);
    ~AngleSubCons() override;

    const char* desc() override;

    AngleCons* parent;

private:
    ConsValue* ownValue;
};
