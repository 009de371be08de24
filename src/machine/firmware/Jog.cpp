/*
 * Translates key masks into jog states and restarts the step count on each state change, while
 * both run overloads just return the stored result.
 */
#include "machine/firmware/Jog.h"

// Indexed by key bit number, so the entries must stay in bit order.
const Jog::StateEnum Jog::_key2StateTable[17] = {
    STATE_IDLE, // up
    STATE_MOVE, STATE_MOVE, STATE_MOVE, STATE_MOVE, STATE_MOVE,
    STATE_MOVE, STATE_MOVE, STATE_MOVE, STATE_MOVE, STATE_MOVE, // down .. pause
    STATE_STOP,  STATE_HOME,  STATE_JOG, STATE_SPEED, STATE_LASER, STATE_HELP,
};

Error Jog::run(JogMode, const char*, const char*, const char*, HB2::Point<int>*) { return _result; }

Error Jog::run(JogMode, HB2::Point<float>, HB2::Point<float>, const char*, const char*, const char*,
               HB2::Point<int>*)
{
    return _result;
}

void Jog::_newState(StateEnum state)
{
    _state = state;
    _steps = 0;
}

Jog::StateEnum Jog::_key2State(KeyMaskEnum mask)
{
    // Mask 0x802 has bits 1 and 11 set and gives STATE_MOVE, not STATE_STOP.
    for (unsigned bit = 0; bit < 17; ++bit)
        if (uint32_t(mask) & (1u << bit))
            return _key2StateTable[bit];
    // A mask without any key of the table would read past it.
    return STATE_IDLE;
}
