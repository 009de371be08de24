/*
 * Works out how a run of equal pickets divides into boards and builds the Board that carries it.
 * The Spec's inches become whole units, 128 to the inch, rounded to the nearest. buildBoard is the
 * main path: it checks the specification, creates the board, then has tileWidths split the board's
 * face height into tiles. No state is kept between calls.
 */
#include "templates/Fence.h"

#include "board/Board.h"

#include <algorithm>

double Fence::fenceLengthIn(const Spec& spec)
{
    // Written as !(x > 0) so that a NaN width is turned away too; x <= 0 would let it through.
    if (spec.pickets < 1 || !(spec.widthIn > 0))
        return 0;
    return spec.widthIn * spec.pickets;
}

int Fence::boardCount(const Spec& spec)
{
    if (spec.pickets <= 0)
        return 0;
    const int p = spec.perBoard < 2 ? 1 : spec.perBoard;
    // Division rounded up: 7 pickets at 3 per board give (7 + 2) / 3 = 3 boards, the last with one
    // picket.
    return (spec.pickets + p - 1) / p;
}

double Fence::maxLengthIn()
{
    return double(Board::MaxRecordUnits) / UnitsPerInch;
}

bool Fence::tooLong(const Spec& spec)
{
    // A fence of exactly the maximum still passes.
    return fenceLengthIn(spec) * UnitsPerInch > Board::MaxRecordUnits;
}

QList<int> Fence::tileWidths(const Spec& spec, int boardWidth)
{
    const int p = spec.perBoard < 2 ? 1 : spec.perBoard;
    const int step = int(spec.widthIn * UnitsPerInch + 0.5);
    QList<int> widths;
    int sum = 0;
    for (int r = spec.pickets; r > 0; r -= p) {
        widths.append(step * std::min(p, r));
        sum += widths.last();
    }
    if (widths.isEmpty())
        return widths;
    // The rounding remainder goes to the last board, as long as that board
    // keeps a width; with many narrow pickets it would not, and then each
    // board ends where its last picket really ends.
    if (widths.last() + (boardWidth - sum) > 0) {
        widths.last() += boardWidth - sum;
        return widths;
    }
    // Example: 18 pickets of 0.012 in, two per board, are 28 units wide, but a rounded step of 2
    // makes nine boards of 4, 36 in all, leaving the last at -4. Rounding the running ends instead
    // gives 3, 6, 9 and so on up to 28.
    widths.clear();
    int start = 0;
    for (int done = 0; done < spec.pickets;) {
        done = std::min(done + p, spec.pickets);
        const int end = done == spec.pickets ? boardWidth : int(done * spec.widthIn * UnitsPerInch + 0.5);
        widths.append(end - start);
        start = end;
    }
    return widths;
}

Board* Fence::buildBoard(const Spec& spec)
{
    const double length = fenceLengthIn(spec);
    if (spec.pickets <= 0 || !(spec.widthIn > 0) || !(length > 0) || !(spec.heightIn > 0) ||
        !(spec.thicknessIn > 0)) {
        qInfo("Fence: empty specification");
        return nullptr;
    }
    if (tooLong(spec) || spec.heightIn * UnitsPerInch > Board::MaxRecordUnits ||
        spec.thicknessIn * UnitsPerInch > Board::MaxRecordUnits) {
        qInfo("Fence: %.3f in is longer than a project holds", length);
        return nullptr;
    }
    auto* board = new Board(UnitsPerInch, int(spec.heightIn * UnitsPerInch + 0.5), int(length * UnitsPerInch + 0.5),
                            int(spec.thicknessIn * UnitsPerInch + 0.5), Board::Inches, QString(), false, false, false,
                            false);
    board->isFence = true;
    board->viewSpin = -90;
    if (!spec.machineTarget.isEmpty())
        board->machineTarget = spec.machineTarget;
    board->setResolutionSubsampleFactor(board->sizeBasedPreviewSsf(), false);
    // Measured against the board's own face height, so that the tiles add up to what was built.
    board->tileLengths = tileWidths(spec, board->faceHeightUnits(0));
    board->tiled = board->tileLengths.size() >= 2;
    board->tileSupport = 0;
    board->cutSupportOff = false;
    board->tileLayoutValid = false;
    qInfo("Fence: %.3f x %.3f in board, %d pickets of %.3f in, %d per board -> %d boards",
          board->faceWidthUnits(0) / double(UnitsPerInch), board->faceHeightUnits(0) / double(UnitsPerInch),
          spec.pickets, spec.widthIn, spec.perBoard, int(board->tileLengths.size()));
    return board;
}
