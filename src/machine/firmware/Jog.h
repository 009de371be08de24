// Jogging the head with the keypad, under emulation: every jog returns at
// once without moving and without an error.
#pragma once

#include "machine/firmware/JogHook.h"
#include "machine/firmware/StallHandler.h"
#include "machine/firmware/UIKeypadCallback.h"
#include "machine/stream/Error.h"

namespace HB2 {
class Board;
}

class Jog : public JogHook, public UIKeypadCallback, public StallHandler {
public:
    enum JogMode : int {
        JOG_FREE = 0,
        JOG_SURFACE = 1,
        JOG_ORIGIN = 2,
        JOG_BIT = 3,
    };

    // The states the keys lead to; see _key2State.
    enum StateEnum : int {
        STATE_IDLE = 0,
        STATE_MOVE = 1,
        STATE_STOP = 2,
        STATE_HELP = 16,
        STATE_LASER = 17,
        STATE_JOG = 18,
        STATE_SPEED = 19,
        STATE_HOME = 97,
    };

    explicit Jog(HB2::Board* board) : _board(board) {}
    ~Jog() override = default;

    Error run(JogMode mode, const char* title, const char* text1, const char* text2, HB2::Point<int>* result);
    Error run(JogMode mode, HB2::Point<float> minIn, HB2::Point<float> maxIn, const char* title,
              const char* text1, const char* text2, HB2::Point<int>* result);

    int jogUpdate() override { return int(_result.code()); }
    unsigned _updateFrequency() const override { return 1000; }
    HB2::Point<float> posIn() const { return {}; }

    virtual void _checkProbe() {}
    void _keypadEvent(KeyMaskEnum, int) override {}
    void stallAlert(Axis, HB2::Point<int>) override {}

    bool _init(JogMode, HB2::Point<float>, HB2::Point<float>, HB2::Point<int>*) { return true; }
    bool _move(bool go) { return go; }
    bool _lower() { return false; }
    bool _enforceLimits(bool) { return false; }
    bool _userEntry(HB2::Point<float>) { return false; }
    void _newState(StateEnum state);
    void _restore() {}
    void _stopLowering() {}
    // The state of the lowest key of bits 0 to 16 in the mask; STATE_IDLE
    // when none of them is set.
    static StateEnum _key2State(KeyMaskEnum mask);

    HB2::Board* board() const { return _board; }
    StateEnum state() const { return _state; }
    unsigned stepCount() const { return _steps; }

    static const StateEnum _key2StateTable[17];

private:
    HB2::Board* _board;
    StateEnum _state = STATE_IDLE;
    unsigned _steps = 0;
    Error _result = Error(ERR_NONE);
};
