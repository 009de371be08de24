// The flat board fed through the machine on its rollers: board inches to
// machine counts (origin, keep-under-rollers margins, jig offsets), loading
// through homing and edge finding, and moves that lift the bit out of the
// material before travel and lower it near the surface before plunging.
// Under emulation the probes succeed at once with fixed results.
#pragma once

#include "machine/firmware/Board.h"
#include "machine/firmware/SafeHandler.h"
#include "machine/firmware/StallHandler.h"

// Declares the flat-stock board, which also handles its own safety prompts and stall alerts.
// Callers speak in float inches, while the origin, far corner and size are kept as integer counts;
// _target is the declared step from the first to the second. The option setters and the alert
// state share one flag byte, so each change has to leave the other bits alone. The far Y corner is
// derived from origin and size, so both must be final before it is computed.
class Machine;
class Motion;

class BoardNormal : public HB2::Board, public SafeHandler, public StallHandler {
public:
    // Each value is a single bit, so options combine in one byte: feelpoint with the W axis is
    // 0x21. A new flag needs an unused bit, 0x40 or 0x80, or _flags must be widened.
    enum FlagsEnum : uint8_t {
        FLAG_FEELPOINT = 0x01,
        FLAG_FLIPPED = 0x02,
        FLAG_ALERT = 0x04,
        FLAG_AXES_OFF = 0x08,
        FLAG_MANUAL = 0x10,
        FLAG_W_AXIS = 0x20,
    };

    // Unloaded.
    BoardNormal();
    ~BoardNormal() override;

    BoardTypeEnum boardType() const override { return BOARD_FLAT; }
    void useFeelpoint(bool on) override { _setFlag(FLAG_FEELPOINT, on); }
    bool useFeelpoint() const override { return _flags & FLAG_FEELPOINT; }
    void manualPlacement(bool on) override { _setFlag(FLAG_MANUAL, on); }
    bool manualPlacement() const override { return _flags & FLAG_MANUAL; }
    void usesWAxis(bool on) override { _setFlag(FLAG_W_AXIS, on); }
    bool usesWAxis() const override { return _flags & FLAG_W_AXIS; }
    void enableWAxisEncoders() override;
    void disableWAxisEncoders() override;
    void enable() override;
    void disable(bool axesOff) override;
    Error load(FaceEnum face) override;
    Error loadManual(FaceEnum face) override;
    bool isFlipped(FaceEnum face) const override;
    Error measureEdge(Axis axis, HB2::Point<float> p) override;
    void unload() override;
    HB2::Point<float> getSizePhys() const override;
    void setDepthPhys(float depth) override;
    bool isEdgeDoubleSided(HB2::Point<float> p, DirEnum dir, float d) const override;
    // Reports success without queueing a move, so a caller can't assume that the bit has changed
    // place.
    Error moveToLoadPosition() override { return ERR_NONE; }
    Error findSurface(HB2::Point<float>, HB2::Bit*) override;
    Error findSurfaceHere(float, bool, HB2::Bit*) override;
    void setSurfaceOffset(float offset) override;
    void clearSurface() override;
    HB2::Point<float> position() const override;
    bool moveTo(HB2::Point<float> p, bool flush) override;
    void moveTo(HB2::Point<float> p, float velocity, bool flush) override;
    void moveTo(HB2::Point<float> p, float power, float velocity, bool flush) override;
    void axisMoveTo(Axis axis, float x, bool flush) override;
    bool axisMoveBy(Axis axis, float x, bool flush) override;
    void flush(bool aux) override { _flush(aux); }

    void enableZStall(bool on);
    void setCarveMargins(float xMin, float xMax);
    void setJigMargins(float width1, float width2, float length, float corner);
    void setMaxZ(float z) { _maxZ = z; }

    // Answers 0 for the board's own system and 2 for every other one.
    int _safeTest(SafeSystem_enum system) override { return system == SAFE_BOARD ? 0 : 2; }
    // Drops the alert bit whatever the result was; the option bits in the same byte survive.
    void _safePromptComplete(SafeSystem_enum, SafeResult_enum) override { _flags &= ~FLAG_ALERT; }
    void stallAlert(Axis axis, HB2::Point<int> where) override;
    void auxStallAlert(int, int) override;
    void overloadAlert(Axis axis) override;

    // For the board manager and tests: machine counts.
    HB2::Point<int> origin() const { return _origin; }
    // Replaces the origin alone. _far and _sizeCounts keep their values, so a far corner found
    // earlier still refers to the old origin until it is derived again.
    void setOrigin(HB2::Point<int> origin) { _origin = origin; }
    HB2::Point<int> sizeCounts() const { return _sizeCounts; }
    HB2::Point<int> farCorner() const { return _far; }
    int surfaceOffsetCounts() const { return _surfaceOffset; }
    float startMargin() const { return _startMargin; }
    float endMargin() const { return _endMargin; }
    HB2::Point<float> offsets() const { return _offset; }
    uint8_t flags() const { return _flags; }

private:
    bool _moveTo(HB2::Point<int> target, float velocity, bool flush);
    bool _moveToGCode(HB2::Point<int> target, float velocity, bool flush);
    bool _moveToGCode(HB2::Point<int> target, float power, float velocity, bool flush);
    HB2::Point<int> _target(HB2::Point<float> p) const;
    void _clampZ(HB2::Point<int>& target) const;
    bool _canMove() const;
    void _flush(bool aux);
    void _calcSize();
    void _clearSize();
    // The fixed base is one encoder count, not one inch and not zero.
    void _findXBase() { _origin.x = 1; }
    void _findYBase() { _origin.y = 1; }
    // With an origin of 1 and a size of 8000 counts the far edge is 8001. It uses whatever origin
    // and size hold at the time of the call.
    void _findYFar() { _far.y = _origin.y + _sizeCounts.y; }
    void _findXFar(float x);
    // The casts bring the result back to a byte, since | and & work on int. Clearing 0x20 from
    // 0x21 leaves 0x01.
    void _setFlag(uint8_t flag, bool on) { _flags = on ? uint8_t(_flags | flag) : uint8_t(_flags & ~flag); }
    void _stallDetection(bool on);

    float _startMargin = 0, _endMargin = 0;
    float _jigWidth1 = 0, _jigWidth2 = 0, _jigLength = 0, _jigCorner = 0;
    float _maxZ = 0;
    // These two pointers have no default here, unlike the plain numbers around them, so a
    // constructor has to set them before any method reads them.
    Motion* _motion;
    Machine* _machine;
    HB2::Point<int> _origin, _far, _sizeCounts;
    int _surfaceOffset = 0;
    uint8_t _flags = 0;
};
