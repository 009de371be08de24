// How fast to move: the motion code asks a velocity source (a bit, or the
// board itself) for feeds in inches per second.
#pragma once

class Velocity {
public:
    virtual ~Velocity() = default;
    virtual float velocity() = 0;
    virtual float velocity(float depth) = 0;
    virtual float cruiseVelocity() = 0;
    virtual float plungeVelocity() = 0;
    virtual float cleanVelocity() = 0;
};
