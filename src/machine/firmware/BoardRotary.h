// The round blank turned in the rotary fixture: X along the blank, Y across
// the fixture, Z toward the axis of rotation. No margins or jig offsets; a
// move to the full depth goes a little past the axis. Under emulation the
// probes succeed at once with fixed results.
#pragma once

#include "machine/firmware/Board.h"
#include "machine/firmware/SafeHandler.h"
#include "machine/firmware/StallHandler.h"

class Machine;
class Motion;
class Roller;

class BoardRotary : public HB2::Board, public SafeHandler, public StallHandler {
public:
    BoardRotary();
    // Homes Z first when the home is known, then unloads.
    ~BoardRotary() override;

    BoardTypeEnum boardType() const override { return BOARD_ROTARY; }
    void enable() override;
    void disable(bool axesOff) override;
    Error load(FaceEnum face) override;
    Error measureEdge(Axis axis, HB2::Point<float> p) override;
    void unload() override;
    HB2::Point<float> getSizePhys() const override;
    Error moveToLoadPosition() override { return ERR_NONE; }
    Error findSurface(HB2::Point<float>, HB2::Bit*) override;
    void setSurfaceOffset(float offset) override;
    void clearSurface() override;
    HB2::Point<float> position() const override;
    bool moveTo(HB2::Point<float> p, bool flush) override;
    void moveTo(HB2::Point<float> p, float velocity, bool flush) override;
    void moveTo(HB2::Point<float> p, float power, float velocity, bool flush) override;
    void axisMoveTo(Axis axis, float x, bool flush) override;
    bool axisMoveBy(Axis axis, float x, bool flush) override;
    void flush(bool aux) override;

    uint16_t rotaryFace() const { return _rotaryFace; }
    void _setXBase(int x) { _origin.x = x; }
    void _setYBase(int) {}
    void _setRotaryLength(int n);
    void _setRotaryWidth(int) {}
    void _findYFar(float y);
    void _load();

    int _safeTest(SafeSystem_enum system) override { return system == SAFE_BOARD ? 0 : 2; }
    void _safePromptComplete(SafeSystem_enum, SafeResult_enum) override { _flags &= ~FLAG_ALERT; }
    void stallAlert(Axis axis, HB2::Point<int> where) override;
    void auxStallAlert(int, int) override;

    HB2::Point<int> origin() const { return _origin; }
    HB2::Point<int> sizeCounts() const { return _sizeCounts; }
    int surfaceOffsetCounts() const { return _surfaceOffset; }

private:
    static constexpr uint8_t FLAG_ALERT = 0x02;
    HB2::Point<int> _target(HB2::Point<float> p, bool depthRules) const;
    bool _moveTo(HB2::Point<int> target, float velocity, bool flush);
    bool _canMove() const;
    void _stallDetection(bool on);

    Motion* _motion;
    Roller* _roller;
    Machine* _machine;
    HB2::Point<int> _origin, _far, _sizeCounts;
    int _surfaceOffset = 0;
    uint16_t _rotaryFace = 0;
    uint8_t _flags = 0;
};
