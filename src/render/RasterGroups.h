// The raster groups of a face render: relief carvings close enough to be
// worked as one rectangle are gathered into a group, lifted into the board
// when they stand above it, feathered and drafted, merged with the placed
// tabs over them, and handed to the bit application (queued tasks for a
// preview, in line for a compile, which also emits the group). Laser
// reliefs form groups of their own.
#pragma once

#include "board/Board.h"

#include <QList>

#include <vector>

class Bit;
class Carving;
class OfflineTask;

namespace RasterGroups {

// A rectangle [x0, x1) x [y0, y1) in board units.
struct Rect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

// What the walk hands the group loop.
struct Context {
    Board* board = nullptr;
    Board::Face face = Board::Face0;
    bool analysis = false;
    // The walk's task chain (null: no bit is applied outside a compile).
    OfflineTask** chain = nullptr;
    // The compile margin (0 outside a compile), the pattern bit and its
    // half-width in board units.
    int margin = 0;
    Bit* patternBit = nullptr;
    int halfWidth = 0;
    QList<Carving*> tabs;
    // One flag per owner value seen in a group's rectangle.
    std::vector<unsigned char> ownerSeen;
    // The milling maps the laser composite set aside (compile pass).
    const float* millingZ = nullptr;
    // Accumulated times of the shaping steps, for the phase log.
    qint64 featherMs = 0;
    qint64 draftMs = 0;
    qint64 applyBitMs = 0;
    qint64 featherAboveMs = 0;
    // The compile pass's emission: splitting, builder calls and roughing.
    qint64 splitNs = 0;
    qint64 emitNs = 0;
    qint64 roughNs = 0;
};

// One group as it was worked, for the walk's log and the tests.
struct Group {
    QList<Carving*> members;
    Rect rect;
    bool laser = false;
    bool fullDepth = false;
    int optimisation = 0;
    Bit* bit = nullptr;
    int featherDepth = 0;
    bool skipped = false; // the rectangle was empty after the bounds
};

// The rectangle a carving's relief claims, with its feather, the compile
// margin and the bit's half-width around it.
Rect paddedRect(const Context& context, const Carving* carving);

// Takes the seed and every carving that joins it out of the list.
Group gather(const Context& context, QList<Carving*>& reliefs);

// Gathers one group from the front of the list and works it.
Group runGroup(Context& context, QList<Carving*>& reliefs);

} // namespace RasterGroups
