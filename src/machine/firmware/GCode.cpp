/*
 * Carves an operation by pulling point data through two alternating blocks and sending each
 * decoded point to the board. init() must come first, since it derives the point layout and block
 * size that skip() and run() rely on. run() fills both blocks, then refills each one as soon as it
 * is used up; a block with no bytes ends the loop. Repeated points flush the board and feed a ring
 * of recent stops, from which the resume offset is taken. GCodeProgress separately turns second
 * counters into display lines.
 */
#include "machine/firmware/GCode.h"

#include "machine/firmware/Bit.h"
#include "machine/firmware/Board.h"
#include "machine/firmware/Debug.h"
#include "machine/firmware/ICarveInterrupt.h"
#include "machine/firmware/Machine.h"
#include "machine/firmware/Motion.h"
#include "machine/firmware/ProjectTracker.h"
#include "machine/stream/DataAccessor.h"
#include "machine/stream/OpGCode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
float floatAt(const unsigned char* b)
{
    // The bytes are joined lowest first, so the stream is read as little-endian whatever the
    // host's byte order; memcpy then reinterprets the bits without an aliasing problem.
    uint32_t u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}
} // namespace

GCode::GCode(HB2::Bit* bit, HB2::Board* board, OpGCode* op, DataAccessor* reader, ICarveInterrupt* highLoadListener)
    : _bit(bit), _board(board), _op(op), _reader(reader), _listener(highLoadListener)
{
}

GCode::~GCode()
{
    if (_board)
        _board->setSurfaceOffset(0);
}

Error GCode::init()
{
    if (!_board || !_op || !_reader)
        return ERR_FATAL;
    _fill = 0;
    _consume = 0;
    _bytesLeft = _op->length();
    _shortRead = false;
    _initFormat();
    _initialised = true;
    return ERR_NONE;
}

void GCode::_initFormat()
{
    _formatV2 = _op->pointFormatV2();
    _wAxis = _op->usesWAxis();
    _laser = _op->usesLaser();
    // The newer format grows with its options: with both W and laser a point has 6 floats, 24
    // bytes, and a block holds 50 points. The older one always has 4 floats, whose meaning _parse
    // changes instead.
    _floatsPerPoint = _formatV2 ? 4 + (_wAxis ? 1 : 0) + (_laser ? 1 : 0) : 4;
    _bytesPerPoint = 4 * _floatsPerPoint;
    // A block holds whole points only, so no point is ever split across two blocks.
    _blockSize = BLOCK_SIZE - BLOCK_SIZE % _bytesPerPoint;
}

bool GCode::_readNextBlock()
{
    Block& block = _blocks[_fill];
    uint32_t n = std::min<uint32_t>(_bytesLeft, _blockSize);
    block.count = 0;
    if (n > 0) {
        if (_op->data(_reader, block.bytes, int(n))) {
            // The stream ended inside the operation: nothing of this block
            // is trusted, and the run answers the failure.
            _shortRead = true;
            _bytesLeft = 0;
        } else {
            block.count = n;
            _bytesLeft -= n;
        }
    }
    // The index flips even when nothing was read, so the consumer reaches the empty block and
    // stops.
    _fill ^= 1;
    return block.count != 0;
}

Error GCode::skip(unsigned bytes)
{
    if (!_initialised)
        return ERR_FATAL;
    uint32_t left = bytes == 0 ? _bytesLeft : std::min<uint32_t>(bytes, _bytesLeft);
    unsigned char scratch[BLOCK_SIZE];
    while (left > 0) {
        uint32_t n = std::min<uint32_t>(left, BLOCK_SIZE);
        if (_op->data(_reader, scratch, int(n))) {
            // With nothing left to read, a later _readNextBlock yields an empty block instead of
            // asking the failed stream again.
            _bytesLeft = 0;
            return ERR_FATAL;
        }
        _bytesLeft -= n;
        left -= n;
    }
    return ERR_NONE;
}

// The newer layout is optional w, then x, y, z, optional power, velocity. The older one is x, then
// y or w, then z or laser power, then velocity.
bool GCode::_parse(const unsigned char* b, HB2::Point<float>& point, float& power, float& velocity) const
{
    float f[6];
    for (unsigned i = 0; i < _floatsPerPoint; ++i) {
        f[i] = floatAt(b + 4 * i);
        if (!std::isfinite(f[i]))
            return false;
    }
    point = {};
    power = -1; // none
    if (_formatV2) {
        unsigned i = 0;
        if (_wAxis)
            point.w = f[i++];
        point.x = f[i++];
        point.y = f[i++];
        point.z = f[i++];
        if (_laser)
            power = std::max(0.0f, f[i++]);
        velocity = f[i];
        return _plannable(point, velocity);
    }
    point.x = f[0];
    (_wAxis ? point.w : point.y) = f[1];
    if (_laser) {
        power = f[2] >= 0 ? f[2] : 0.0f;
        // The older laser layout has no depth, so a token Z marks the beam as on: a third value of
        // 0.5 gives power 0.5 and Z 0.001, a negative one gives 0 for both. run() tests this Z to
        // find where a cut begins.
        point.z = f[2] >= 0 ? 0.001f : 0.0f;
    } else {
        point.z = f[2];
    }
    velocity = f[3];
    return _plannable(point, velocity);
}

bool GCode::_plannable(const HB2::Point<float>& point, float velocity)
{
    return Machine::withinReach(point.w) && Machine::withinReach(point.x) && Machine::withinReach(point.y) &&
           Machine::withinReach(point.z) && velocity >= 0;
}

float GCode::_clearance() const
{
    if (_board->boardType() == HB2::Board::BOARD_ROTARY) {
        float size = _board->getSizePhys().z;
        // Negative Z is above the surface. Thinner rotary stock gets a higher approach: size 1.0
        // gives -(1.5 - 1.0 + 0.25) = -0.75, while 1.5 and above keeps -0.25.
        if (size < ROTARY_CLEAR_SIZE)
            return -(ROTARY_CLEAR_SIZE - size - CLEARANCE);
    }
    return CLEARANCE;
}

Error GCode::run(int& progress, unsigned* trackerOffset, unsigned skipBytes)
{
    // The base is saved before the caller's value is cleared; a base of 0 turns off the recording
    // of resume offsets below.
    unsigned baseOffset = 0;
    if (trackerOffset) {
        baseOffset = *trackerOffset;
        *trackerOffset = 0;
    }
    if (!_initialised)
        return ERR_FATAL;
    bool raster = _op->opType() == GCODE_RASTER;
    if (!_bit || _bit->setOperation(raster ? BIT_CARVE_RASTER : BIT_CARVE_VECTOR))
        return ERR_FATAL;

    Error error = ERR_NONE;
    _board->setVelocity(_bit);
    if ((error = _bit->enableCutMotor()))
        return error;
    if (_laser && (error = _bit->enableLaser()))
        return error;

    _pointCounter = 0;
    std::fill(std::begin(_stopRing), std::end(_stopRing), 0u);
    _ringIndex = 0;
    _plungeIndex = 0;
    _aboveSurface = true;
    // After two reads _fill is back at the block consumed first, which is why each later refill
    // lands in the block just emptied.
    _readNextBlock();
    _readNextBlock();

    const uint32_t length = _op->length();
    const bool laserPower = _formatV2 && _laser;
    bool first = true;
    HB2::Point<float> lastSent, lastFlushed;
    uint32_t at = 0;
    while (_blocks[_consume].count >= _bytesPerPoint) {
        // The product needs 64 bits: with 16-byte points it would overflow 32 bits after about
        // 268,000 points.
        if (length != 0)
            progress = int(std::min<uint64_t>(1000, uint64_t(_pointCounter) * _bytesPerPoint * 1000 / length));
        ++_pointCounter;

        if (skipBytes == 0) {
            if (Motion* motion = Motion::instance()) {
                char axis = motion->highLoadAxis();
                // The listener hears of an axis once per change; a reading of 0 in between lets
                // the same axis be reported again.
                if (axis && axis != _lastHighLoad && _listener)
                    _listener->onHighLoad(axis);
                _lastHighLoad = axis;
            }
        }

        HB2::Point<float> point;
        float power = 0, velocity = 0;
        if (!_parse(_blocks[_consume].bytes + at, point, power, velocity)) {
            error = ERR_INVALID_PARAMETERS;
            break;
        }

        if (_wAxis) {
            float size = _board->getSizePhys().z;
            if (size > 0 && point.z > size) {
                if (_heldZ++ == 0)
                    Debug::warning("GCode: Z %.3f past the axis at %.3f -- held", double(point.z), double(size));
                point.z = size;
            }
        }

        // Depth, or power for the newer laser layout, tells cutting from travelling. Skipped
        // points pass through here too, so the plunge index, the zero-based point where the latest
        // cut began, is right after a resume.
        float test = laserPower ? power : point.z;
        if (test > 0 && _aboveSurface)
            _plungeIndex = _pointCounter > 0 ? _pointCounter - 1 : 0;
        _aboveSurface = test <= 0;

        if (skipBytes > 0) {
            // A partial point counts as a whole one: 40 bytes with 16-byte points go 40, 24, 8, 0
            // and skip three points.
            skipBytes = skipBytes > _bytesPerPoint ? skipBytes - _bytesPerPoint : 0;
        } else {
            // The first point that is not skipped, also after a resume, is approached at clearance
            // height with the laser at zero power, and the flush completes that move before
            // carving starts.
            if (first) {
                first = false;
                HB2::Point<float> clear(point.w, point.x, point.y, _clearance());
                if (_laser)
                    _board->moveTo(clear, 0.0f, velocity, false);
                else
                    _board->moveTo(clear, velocity, false);
                _board->flush(true);
                lastSent = clear;
                lastFlushed = clear;
            }
            if (!(point == lastSent)) {
                if (_laser)
                    _board->moveTo(point, power, velocity, false);
                else
                    _board->moveTo(point, velocity, false);
                lastSent = point;
            } else {
                // A repeated point: the machine stands still here.
                if (!(point == lastFlushed)) {
                    // Further repeats of the same point do not flush again.
                    _board->flush(true);
                    lastFlushed = point;
                }
                if (baseOffset != 0) {
                    // The slot about to be overwritten holds the stop four back, so the published
                    // offset trails the current one. With 16-byte points, base 1000 and stops at
                    // counts 10, 20, 30, 40 and 50, the fifth publishes 10 * 16 + 1000 = 1160.
                    unsigned entry = _stopRing[_ringIndex];
                    if (entry != 0 && trackerOffset) {
                        *trackerOffset = entry * _bytesPerPoint + baseOffset;
                        if (ProjectTracker::_pInstance)
                            ProjectTracker::_pInstance->setOffset(*trackerOffset);
                    }
                    _stopRing[_ringIndex] = _pointCounter;
                    _ringIndex = (_ringIndex + 1) % 4;
                }
            }
        }

        at += _bytesPerPoint;
        if (at + _bytesPerPoint > _blocks[_consume].count) {
            at = 0;
            _consume ^= 1;
            _readNextBlock();
        }
        if (error)
            break;
    }
    // The points delivered before the stream failed have been carved by now; the failure is only
    // reported here.
    if (_shortRead)
        error |= ERR_FATAL;

    // A rejected point breaks out of the loop rather than returning, so Z is still brought to 0
    // and the laser switched off. The cut motor is left on unless this operation ends its chain.
    _board->axisMoveTo(AXIS_Z, 0, true);
    if (_op->chainEnd())
        error |= _bit->disableCutMotor();
    _bit->disableLaser();
    _board->setVelocity(static_cast<Velocity*>(nullptr));
    return error;
}

const char* GCodeProgress::label(int line)
{
    static const char* const labels[3] = {"Time Remaining:", "Bit Change in:", "Flip Board in:"};
    return line >= 0 && line < 3 ? labels[line] : "";
}

void GCodeProgress::formatLine(char* out, const char* label, unsigned elapsed, unsigned total)
{
    // Clamped because the unsigned difference would wrap to a huge time once elapsed passes total.
    unsigned left = total > elapsed ? total - elapsed : 0;
    if (left == 0) {
        std::snprintf(out, LINE_SIZE, "%s --h:--m", label);
        return;
    }
    unsigned hours = left / 3600;
    unsigned minutes = (left % 3600 + 59) / 60;
    std::snprintf(out, LINE_SIZE, "%s %02uh:%02um", label, hours, minutes);
}

void GCodeProgress::fill(const Counters& c, char lines[3][LINE_SIZE])
{
    formatLine(lines[0], label(0), c.projectDone, c.projectTotal);
    // On any other face the bit line is shown even with a total of 0, and then reads as dashes.
    bool firstFace = c.face == 1;
    if (firstFace && c.bitTotal == 0)
        lines[1][0] = '\0';
    else
        formatLine(lines[1], label(1), c.bitDone, c.bitTotal);
    if (firstFace)
        lines[2][0] = '\0';
    else
        formatLine(lines[2], label(2), c.faceDone, c.faceTotal);
}
