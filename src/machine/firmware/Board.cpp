/*
 * Keeps a mutex-guarded linked list of the live boards, so that a velocity source about to vanish
 * can be taken out of each of them. It also plans the moves for the concrete boards, splitting one
 * that crosses the surface into two queued moves, of which only the last may wait.
 */
#include "machine/firmware/Board.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace HB2 {

const char* const Board::_pFaceNameTable[5] = {"Any", "Front", "Back", "Left", "Right"};

namespace {
// Guards the list of boards (test doubles may live on any thread).
std::mutex s_boardsMutex;
} // namespace

Board::Board()
{
    std::lock_guard<std::mutex> lock(s_boardsMutex);
    _nextBoard = _boards;
    _boards = this;
}

Board::~Board()
{
    std::lock_guard<std::mutex> lock(s_boardsMutex);
    // Walking the links rather than the boards lets the head be removed like any other entry.
    for (Board** at = &_boards; *at; at = &(*at)->_nextBoard) {
        if (*at == this) {
            *at = _nextBoard;
            break;
        }
    }
}

void Board::setName(const char* name)
{
    // strncpy leaves no terminator when it cuts a long name, so the last byte is set by hand.
    std::strncpy(_name, name ? name : "", sizeof _name - 1);
    _name[sizeof _name - 1] = 0;
}

const char* Board::faceName(FaceEnum face) { return face <= FACE_RIGHT ? _pFaceNameTable[face] : "None"; }

void Board::_forgetVelocitySource(Velocity* source)
{
    std::lock_guard<std::mutex> lock(s_boardsMutex);
    for (Board* b = _boards; b; b = b->_nextBoard)
        if (b->_source == source)
            b->setVelocity(static_cast<Velocity*>(nullptr));
}

} // namespace HB2

#include "machine/firmware/Machine.h"
#include "machine/firmware/Motion.h"

namespace HB2 {

bool Board::_rapidAndPlunge(Motion* motion, Point<int> origin, int surfaceOffset, Point<int> target, float velocity,
                            bool flush)
{
    const Motion::FlushEnum mode = flush ? Motion::FLUSH_WAIT : Motion::FLUSH_NONE;
    if (origin.z == 0)
        return motion->moveToPoint(target, velocity, mode);
    const Point<int> end = motion->endingPosition();
    const int plane = origin.z - surfaceOffset; // larger Z is deeper
    const bool bitBelow = end.z > plane;
    const bool targetBelow = target.z > plane;
    Velocity* source = _source;
    if (bitBelow && !targetBelow) {
        Point<int> rise = end;
        rise.z = target.z;
        bool ok = motion->moveToPoint(rise, 6.0f, Motion::FLUSH_NONE);
        // The move stands before `&& ok` so that it is issued even when the first one was refused.
        return motion->moveToPoint(target, source->cruiseVelocity(), mode) && ok;
    }
    if (!bitBelow && targetBelow) {
        Point<int> above = target;
        // Takes the deeper of the two heights, so the approach does not rise. If 0.1 inch were 400
        // counts and the surface at 5000, a bit at 1000 would go to 4600 and one at 4800 would
        // stay there.
        above.z = std::max(end.z, origin.z - Machine::inToEncoder(AXIS_Z, 0.1f));
        bool ok = motion->moveToPoint(above, source->cruiseVelocity(), Motion::FLUSH_NONE);
        return motion->moveToPoint(target, source->plungeVelocity(), mode) && ok;
    }
    if (!bitBelow && !targetBelow)
        return motion->moveToPoint(target, source->cruiseVelocity(), mode);
    return motion->moveToPoint(target, velocity, mode);
}

} // namespace HB2
