// The firmware's workpiece: name, size, face, loaded state and velocity
// source, with moves in board inches that the concrete kinds (the flat and
// the rotary board) convert to machine counts for Motion.
#pragma once

#include "machine/firmware/Axis.h"
#include "machine/firmware/BoardHandler.h"
#include "machine/firmware/Velocity.h"
#include "machine/stream/Error.h"
#include "machine/stream/Point.h"
#include "machine/stream/StreamFormat.h"

class Motion;

namespace HB2 {

class Bit;

class Board : public Velocity {
public:
    enum BoardTypeEnum : int {
        BOARD_FLAT = 0,
        BOARD_ROTARY = 2,
    };
    enum DirEnum : int {
        DIR_X_MIN = 1,
        DIR_Y_MIN = 2,
        DIR_X_MAX = 4,
        DIR_Y_MAX = 8,
    };

    Board();
    ~Board() override;
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    float velocity() override { return _velocity; }
    float velocity(float) override { return _velocity; }
    float cruiseVelocity() override { return _velocity; }
    float plungeVelocity() override { return _velocity; }
    float cleanVelocity() override { return _velocity; }

    virtual BoardTypeEnum boardType() const = 0;
    // Keeps at most 19 characters and the terminator.
    virtual void setName(const char* name);
    virtual const char* name() const { return _name; }
    virtual void useFeelpoint(bool) {}
    virtual bool useFeelpoint() const { return false; }
    virtual void manualPlacement(bool) {}
    virtual bool manualPlacement() const { return false; }
    virtual void usesWAxis(bool) {}
    virtual bool usesWAxis() const { return false; }
    virtual void enableWAxisEncoders() {}
    virtual void disableWAxisEncoders() {}
    virtual void enable() {}
    virtual void disable(bool) {}
    virtual Error load(FaceEnum) { return ERR_DRIVER_UNAVAILABLE; }
    virtual Error loadManual(FaceEnum) { return ERR_DRIVER_UNAVAILABLE; }
    virtual bool isFlipped(FaceEnum) const { return false; }
    virtual void findEdge(Axis) {}
    virtual Error measureEdge(Axis, Point<float>) { return ERR_DRIVER_UNAVAILABLE; }
    virtual bool isLoaded() const { return _loaded; }
    virtual void unload() {}
    virtual void setSize(Point<float> size) { _size = size; }
    virtual Point<float> getSize() const { return _size; }
    // W, X length, Y width, Z thickness (or the rotary size), inches, as
    // measured.
    virtual Point<float> getSizePhys() const = 0;
    virtual void setDepthPhys(float) {}
    virtual bool isValid(DirEnum dir) const { return (int(dir) & ~_validDirs) == 0; }
    virtual bool isEdgeDoubleSided(Point<float>, DirEnum, float) const { return false; }
    virtual Error moveToLoadPosition() { return ERR_NONE; }
    virtual Error findSurface(Point<float>, Bit*) { return ERR_DRIVER_UNAVAILABLE; }
    virtual Error findSurfaceHere(float, bool, Bit*) { return ERR_DRIVER_UNAVAILABLE; }
    virtual void setSurfaceOffset(float offset) = 0;
    virtual void clearSurface() {}
    // Board inches of the machine's current position.
    virtual Point<float> position() const { return {}; }
    // A move at the velocity source's feed for the depth, lifted out of and
    // lowered into the material as needed; true when every move was
    // accepted. Waits when `wait`.
    virtual bool moveTo(Point<float>, bool) { return false; }
    // A move at the given feed (the runner's points) without waiting unless
    // `wait`; the second form with a laser power.
    virtual void moveTo(Point<float> point, float velocity, bool wait) = 0;
    virtual void moveTo(Point<float> point, float power, float velocity, bool wait) = 0;
    // Z to 0 means the clearance above the surface.
    virtual void axisMoveTo(Axis axis, float value, bool wait) = 0;
    virtual bool axisMoveBy(Axis, float, bool) { return false; }
    // Comes to rest and waits; true also flushes the aux roller with its
    // flag.
    virtual void flush(bool aux) = 0;

    // The board's own feed; a null source makes the board its own again.
    void setVelocity(float velocity)
    {
        _velocity = velocity;
        _source = this;
    }
    void setVelocity(Velocity* source)
    {
        if (source)
            _source = source;
        else
            setVelocity(1.7f);
    }
    Velocity* velocitySource() const { return _source; }

    FaceEnum face() const { return FaceEnum(_face); }
    static const char* faceName(FaceEnum face);
    static const char* const _pFaceNameTable[5];

    // Every board whose velocity source is `source` takes its own feed
    // again (a bit being deleted calls it).
    static void _forgetVelocitySource(Velocity* source);

protected:
    // The move of the flat and the rotary board, in machine counts: with
    // the surface found (origin Z not 0) the bit rises straight out of the
    // material before travelling and travels to just above the surface
    // before plunging. True when every move was accepted.
    bool _rapidAndPlunge(Motion* motion, Point<int> origin, int surfaceOffset, Point<int> target, float velocity,
                         bool flush);
    static void _updateHandler(BoardStateEnum state) { BoardHandler::updateBoardHandlers(state); }

    Velocity* _source = this;
    int _validDirs = DIR_X_MIN | DIR_Y_MIN | DIR_X_MAX | DIR_Y_MAX;
    bool _loaded = false;
    uint16_t _face = FACE_ANY;
    Point<float> _offset;
    Point<float> _size;
    char _name[20] = "Board";
    float _velocity = 1.7f;

private:
    Board* _nextBoard = nullptr;
    static inline Board* _boards = nullptr;
};

} // namespace HB2
