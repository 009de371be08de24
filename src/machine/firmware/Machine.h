// The newer-line machine model: encoder resolutions and travel limits per
// axis, the machine's fixed geometry and the defaults of its settings, and
// the conversions between inches and encoder counts. The table conversions
// are static: the motion planner and the board managers call them while no
// Machine exists (under emulation none is ever created).
#pragma once

#include "machine/firmware/Axis.h"
#include "machine/firmware/LinkedListStack.h"
#include "machine/firmware/MachineUpdate.h"
#include "machine/firmware/SettingsUpdate.h"
#include "machine/stream/Point.h"

#include <cstdint>

class Machine : public SettingsUpdate {
public:
    enum MachineMode : int {
        MODE_NORMAL = 0,
        MODE_ROTARY = 2,
    };

    // Encoder counts per inch and travel limits in inches, W X Y Z.
    static const int _inToEncoder[AXIS_COUNT];
    static const float _limitInches[AXIS_COUNT];

    static constexpr float AUX_ROLLER_WIDTH = 0.2f;
    static constexpr float ROLLER_DIST = 3.125f;
    static constexpr float KEEP_UNDER_ROLLERS_MARGIN = 3.5f;
    static constexpr float BOARD_SURFACE_OFFSET_Y = 0.5f;
    static constexpr float BOARD_SURFACE_OFFSET_Z = 0.15f;
    static constexpr float LASER_PROBE_TOWARD_HOME = 0.5f;
    static constexpr float LASER_PROBE_FORWARD = 0.65f;
    static constexpr float LASER_PROBE_BELOW_BEAM = 0.125f;
    static constexpr float TOUCH_SEARCH_MIN_Z = 0.01f;
    static constexpr float FOURTH_AXIS_START_OFFSET_X = 1.188f;
    static constexpr float FOURTH_AXIS_TOUCH_RADIUS = 1.775f;
    static constexpr float CUT_DEPTH = 0.75f;
    static constexpr float SEARCH_FAST = 9.0f; // inches per second
    static constexpr float SEARCH_NORMAL = 6.0f;
    static constexpr float SEARCH_SLOW = 0.5f;
    static constexpr float SEARCH_STALL = 0.25f;
    static constexpr uint8_t LOW_DRIVE_Y = 70; // percent
    static constexpr uint8_t LOW_DRIVE_Z = 50;
    static constexpr uint8_t HW_TYPE = 1;
    static constexpr uint8_t HW_VERSION = 22;
    static constexpr float MACHINE_LIM_W = 168.0f;
    static constexpr float MACHINE_LIM_X = 168.0f;
    static constexpr float MACHINE_LIM_Y = 15.75f;
    static constexpr float MACHINE_LIM_Z = 2.84f;
    static constexpr float MACHINE_AUX_ENC = 1101.19f; // counts per inch
    static constexpr float MACHINE_ROTARY_AUX_ENC = 1297.66f;
    static constexpr uint16_t MACHINE_ENC_W = 550; // counts per inch
    static constexpr uint16_t MACHINE_ENC_X = 38400; // the finest: the planner's normalized counts
    static constexpr uint16_t MACHINE_ENC_Y = 6580;
    static constexpr uint16_t MACHINE_ENC_Z = 6580;
    static constexpr float SERVO_TICK_SECONDS = 0.001f; // one servo point
    static constexpr float DFLT_SURFACE_OFFSET = -0.01294f;
    static constexpr float DFLT_Y_EDGE_OFFSET = 0.15f;
    static constexpr float DFLT_AUX_EDGE_ADJ_ON = 255.0f;
    static constexpr float DFLT_AUX_EDGE_ADJ_OFF = 325.0f;
    static constexpr float DFLT_AUX_EDGE_WEIGHT_ADJ = 2.0f;
    static constexpr float DFLT_TPLATE_Y_OFFSET = 1.572f;
    static constexpr float DFLT_TPLATE_Z_OFFSET = 0.295f;
    static constexpr float DFLT_JIG_X_OFFSET = 0.0f;
    static constexpr float DFLT_JIG_Y_OFFSET = 0.0f;
    static constexpr float DFLT_JIG_Z_OFFSET = 0.0f;
    static constexpr float ROTARY_MIN_DIA = 1.0f;
    static constexpr float ROTARY_DIA = 4.25f;
    static constexpr float ROTARY_CIRC = 8.497f;
    static constexpr float ROTARY_LEN = 14.0f;
    static constexpr float ROTARY_JIG_H = 1.735f;
    static constexpr float ROTARY_KO_S = 0.5f;
    static constexpr float ROTARY_KO_N = 0.3f;
    static constexpr float ROTARY_KO_R = 1.375f;
    static constexpr float ROTARY_RAMP_LEN = 0.1f;
    static constexpr float ROTARY_Y_ORIGIN = 1.25f;
    static constexpr float ROTARY_Y_BITFIND = 0.15f;

    // Becomes the instance and listens to the aux and encoder settings.
    Machine();
    ~Machine() override;

    static Machine* instance() { return s_instance; }

    // Truncated toward zero; false (counts untouched) for a length that is
    // no number or whose counts no int holds.
    static bool inToEncoder(Axis axis, float inches, int& counts);
    // Truncated toward zero. A length the counts cannot hold is saturated
    // and marks the run fatal (Debug::fatal): callers bound what they convert.
    static int inToEncoder(Axis axis, float inches);
    static HB2::Point<int> inToEncoder(const HB2::Point<float>& inches);
    static float encoderToIn(Axis axis, int counts);
    static HB2::Point<float> encoderToIn(const HB2::Point<int>& counts);
    static float axisLimitIn(Axis axis);
    // Whether a length of a program (a board's size, margin or jig offset, a
    // point's coordinate) lies within the machine's longest travel (X's)
    // either side of zero: no board it takes is longer. False for NaN.
    static bool withinReach(float inches);
    // The slowest feed the planner follows, inches per second: one
    // normalized count per servo tick (a slower feed, or none, runs at it).
    static float slowestFeed();
    // Servo ticks of the longest move the machine makes: the diagonal of
    // its travel at the slowest feed.
    static double longestMoveTicks();
    int axisLimitEnc(Axis axis) const;

    int inToAux(float inches) const;
    float auxToIn(int aux) const;
    // Aux counts as X counts.
    int auxToX(int aux) const;

    MachineMode mode() const { return _mode; }
    // Stores the mode, rescales the aux roller and tells the mode listeners.
    void setMode(MachineMode mode);

    // The mode listeners, newest first.
    static void registerUpdate(MachineUpdate* listener);
    static void deregisterUpdate(MachineUpdate* listener);
    static const LinkedListStack& updateList() { return _machineUpdateList; }

    void _settingsChange(tagSettingsEnum, int, Axis) override;
    void _settingsChange(tagSettingsEnum, float, Axis) override;

private:
    void _update();

    float _auxPerIn = MACHINE_AUX_ENC;
    float _xPerAux = 0;
    int _limitEnc[AXIS_COUNT];
    MachineMode _mode = MODE_NORMAL;

    static inline Machine* s_instance = nullptr;
    static inline LinkedListStack _machineUpdateList;
};
