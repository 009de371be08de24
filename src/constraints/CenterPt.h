// The explicit centre of an arc segment, owned by the arc's start vertex. While
// it is fixed it keeps the arc's radius and tangency constraints up to date.
#pragma once

#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/Vertex.h"

class Undo;

class Vertex::CenterPt : public ConsPoint {
public:
    CenterPt(Vertex* owner, double x, double y);
    ~CenterPt() override;

    // Marks the owner's carving and every other member of its mirror family dirty.
    void changed() const override;
    // Brings the centre's radius and tangency constraints in line with the arc;
    // false when one cannot be switched on, or for a centre of a mirror copy.
    bool checkConstraints(bool undo);
    // The same, recording into the given history (none for null).
    bool checkConstraints(Undo* history);

    Vertex* owner = nullptr;
    bool fixed = false;
    // Part of the centre, not free-standing: the radius is free, the two
    // tangency angles read-only. Destroyed in-tangent first, radius last.
    ConsValue radius;
    ConsValue outTangent;
    ConsValue inTangent;
};
