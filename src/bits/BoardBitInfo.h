// What the bit dialogs ask of a board: its measure system, machine target,
// project file and undo history. The board document answers once it has
// registered itself; without it every board reads as an unsaved inch board.
#pragma once

#include <QString>

class Board;
class Undo;

class BoardBitInfo {
public:
    virtual ~BoardBitInfo() = default;

    virtual bool isMetric(const Board* board) const = 0;
    // "K/L/M", "Tarvish", "Tarvish2" or another target name.
    virtual QString machineTargetName(const Board* board) const = 0;
    // Empty for a board that has not been saved.
    virtual QString projectPath(const Board* board) const = 0;
    // The board's undo history (always present for a real board).
    virtual Undo* undoHistory(Board* board) const = 0;

    // Not owned; null removes the registration.
    static void setInstance(BoardBitInfo* info);
    static BoardBitInfo* instance();

    // Safe forms for a null board or no registration.
    static bool metric(const Board* board);
    static QString targetName(const Board* board);
    static QString path(const Board* board);
    static Undo* undo(Board* board);
};
