// Runs one G-code operation of the command stream on the emulated machine:
// streams its points in two alternating blocks, turns each into a board
// move, comes to rest where the tool path repeats a point, and keeps the
// progress figure and the resume offset.
#pragma once

#include "machine/stream/Error.h"
#include "machine/stream/Point.h"

#include <cstdint>

class DataAccessor;
class ICarveInterrupt;
class OpGCode;

namespace HB2 {
class Bit;
class Board;
} // namespace HB2

class GCode {
public:
    static constexpr unsigned BLOCK_SIZE = 1200;
    // The tool's height above the surface when it comes to a path.
    static constexpr float CLEARANCE = -0.25f;
    static constexpr float ROTARY_CLEAR_SIZE = 1.5f;

    GCode(HB2::Bit* bit, HB2::Board* board, OpGCode* op, DataAccessor* reader,
          ICarveInterrupt* highLoadListener = nullptr);
    // Sets the board's surface offset back to 0.
    ~GCode();
    GCode(const GCode&) = delete;
    GCode& operator=(const GCode&) = delete;

    // ERR_FATAL unless board, operation and reader are given.
    Error init();
    void _initFormat();
    // Reads past `bytes` of point data (all that is left for 0) without
    // moving.
    Error skip(unsigned bytes);
    bool _readNextBlock();
    // Carves the operation. `progress` gets per-mille values. The value
    // behind `trackerOffset` (when given) is the stream offset of the point
    // data, or 0; it is cleared and then receives the resume offsets.
    // `skipBytes` of point data were carved before a resume.
    Error run(int& progress, unsigned* trackerOffset, unsigned skipBytes);

    unsigned floatsPerPoint() const { return _floatsPerPoint; }
    unsigned bytesPerPoint() const { return _bytesPerPoint; }
    unsigned blockSize() const { return _blockSize; }
    unsigned pointCounter() const { return _pointCounter; }
    unsigned plungeIndex() const { return _plungeIndex; }
    unsigned heldZWarnings() const { return _heldZ; }

private:
    struct Block {
        unsigned char bytes[BLOCK_SIZE];
        uint32_t count = 0;
    };

    // False for a point the machine cannot carry out: a value that is no
    // number or an infinity, a coordinate past the machine's reach, or a
    // feed below zero (the run ends with ERR_INVALID_PARAMETERS). A feed
    // of 0, which the compiler writes, or one slower than a count per tick
    // runs at the slowest the planner follows, as it always has.
    bool _parse(const unsigned char* bytes, HB2::Point<float>& point, float& power, float& velocity) const;
    static bool _plannable(const HB2::Point<float>& point, float velocity);
    float _clearance() const;

    HB2::Bit* _bit;
    HB2::Board* _board;
    OpGCode* _op;
    DataAccessor* _reader;
    ICarveInterrupt* _listener;
    bool _initialised = false;
    bool _wAxis = false;
    bool _laser = false;
    bool _formatV2 = false;
    unsigned _floatsPerPoint = 4;
    unsigned _bytesPerPoint = 16;
    unsigned _blockSize = BLOCK_SIZE;
    uint32_t _bytesLeft = 0;
    // Set when the stream gave fewer bytes than the operation holds.
    bool _shortRead = false;
    Block _blocks[2];
    int _fill = 0;
    int _consume = 0;
    unsigned _pointCounter = 0;
    unsigned _stopRing[4] = {};
    unsigned _ringIndex = 0;
    unsigned _plungeIndex = 0;
    bool _aboveSurface = true;
    unsigned _heldZ = 0;
    char _lastHighLoad = 0;
};

// The three countdown lines the machine shows while operations run.
class GCodeProgress {
public:
    static constexpr int LINE_SIZE = 32;

    // Carve seconds done and in total, per line: the project, the current
    // bit record (its seconds to the next change) and the current face.
    struct Counters {
        unsigned projectDone = 0, projectTotal = 0;
        unsigned bitDone = 0, bitTotal = 0;
        unsigned faceDone = 0, faceTotal = 0;
        uint16_t face = 0; // FaceEnum
    };

    static const char* label(int line);
    // "Time Remaining: 01h:02m": whole hours, then the minutes left over
    // rounded up; "--h:--m" when nothing remains. Hours are not wrapped.
    static void formatLine(char* out, const char* label, unsigned elapsed, unsigned total);
    // Fills the three lines; on face 1 the face line is empty and the bit
    // line too unless the bit record counts down to a change.
    static void fill(const Counters& counters, char lines[3][LINE_SIZE]);
};
