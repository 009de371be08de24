// The fence starter: one board as long as a picket is high and as wide as the
// whole run of pickets side by side, split into boards (tiles) of whole
// pickets, so one design is carved across the fence a few pickets at a time.
#pragma once

#include <QList>
#include <QString>

class Board;

class Fence {
public:
    struct Spec {
        double heightIn = 72;   // picket height: the board's length (x)
        double widthIn = 5.5;   // picket width
        double thicknessIn = 0.75;
        int pickets = 18;
        int perBoard = 2;       // pickets cut together from one board
        QString machineTarget;  // given to the board when not empty
    };

    // The widest run of pickets the machine cuts in one piece, inches.
    static constexpr double MachineMaxIn = 15.5;
    static constexpr int UnitsPerInch = 128;

    Fence() = delete;

    // 0 without pickets or width.
    static double fenceLengthIn(const Spec& spec);
    static int boardCount(const Spec& spec);
    // Whether the fence is longer than a project file holds at 128 units
    // per inch; such a board would save and never open again.
    static bool tooLong(const Spec& spec);
    // The longest fence a project holds, inches.
    static double maxLengthIn();
    // The widths of the boards in units, adding up to `boardWidth`.
    static QList<int> tileWidths(const Spec& spec, int boardWidth);
    // A new fence board (the caller owns it), or null for an empty or too
    // long specification.
    static Board* buildBoard(const Spec& spec);
};
