// Told by the G-code runner when the motion reports a new high-load axis.
#pragma once

class ICarveInterrupt {
public:
    virtual ~ICarveInterrupt() = default;
    // The axis letter ('X', 'Y' or 'Z').
    virtual void onHighLoad(char axis) = 0;
};
