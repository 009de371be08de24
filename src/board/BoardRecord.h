// The project board record: one board with its fields, bits, the node trees
// of its six faces, its pictures, anchor registers, constraints, laser
// material and a closing digest. Written at version 32 (33 with notes); every
// version from 1 on is read. The same pair copies a board in memory.
#pragma once

#include <array>

class Board;
class Fio;

class BoardRecord {
public:
    static constexpr unsigned short Magic = 7768;
    static constexpr unsigned short Version = 32;
    static constexpr unsigned short NotesVersion = 33;
    // Sizes a record may give, in board units.
    static constexpr int MaxSize = 200000;

    // Writes the record at the stream's position; false on the first failed
    // write, or when the stream holds an error at the end. A dead pattern or
    // roughing bit is dropped from the board (logged), not written.
    static bool save(Board* board, Fio* fio);
    // Reads a record into a new board, or answers the board read before
    // under the same tag. Null on failure with the error in the stream;
    // whatever the read made (nodes, constraints, bit registrations) is
    // freed with the half-built board.
    static Board* load(Fio* fio);

    // The stored carve band of a tile board: its tile number (from 1), the
    // number of tiles, and the design rows [start, end).
    static std::array<int, 4> bandValues(const Board* board);
    static void setBandValues(Board* board, const std::array<int, 4>& values);
};
