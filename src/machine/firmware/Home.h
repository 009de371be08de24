// Homing under emulation: home is found at once without moving. The home
// point is shared by every Home; a zero component means home was not found
// on that axis, and under emulation nothing ever makes one non-zero.
#pragma once

#include "machine/firmware/StallHandler.h"

class Motion;

class Home : public StallHandler {
public:
    explicit Home(Motion* motion) : _motion(motion) {}

    // False without a motion or for an axis past Z. An axis without a home
    // (or forced) is homed at once, Z first; otherwise the head moves home.
    bool homeAxis(Axis axis, bool force);
    // Z, then Y when Z succeeded; X and W are not homed.
    bool homeAll(bool force);
    // AXIS_ALL (or any value past Z) asks for both Y and Z.
    static bool isHomeFound(Axis axis);
    // Any value past Z clears all four.
    static void clearHome(Axis axis);

    void stallAlert(Axis axis, HB2::Point<int> point) override;
    int stallPosition(Axis axis) const;

    bool _tryHome(Axis axis);
    bool _moveHome(Axis axis);

    static inline HB2::Point<int> _homePoint;

private:
    Motion* _motion;
    int _stallPos[AXIS_COUNT] = {};
};
