// What making project boards from a DXF workspace needs of the main window: a document tab with
// a board view for each new board, a refresh of a carving's row in the carving list, of the
// window's actions, and the import's error box. The window implements it; tests hand in their
// own and keep the boards.
#pragma once

#include <QString>

class Board;
class BoardViewLink;
class CarvingNode;

class DxfBoardHost {
public:
    virtual ~DxfBoardHost() = default;

    // A document tab titled after the board's document path with a view on the board, which
    // owns the board from then on; the view, or null.
    virtual BoardViewLink* startCreateBoardWin(Board* board) = 0;
    // Finishes the view once the board is filled: its options, lists and controls.
    virtual void finishCreateBoardWin(BoardViewLink* view) = 0;
    virtual void refreshCarving(CarvingNode* node) = 0;
    virtual void updateActions() = 0;
    // The import's error box (catalogue message 80) with the text.
    virtual void importError(const QString& text) = 0;
    // The machine target of the board the user works on ("K/L/M", "Tarvish",
    // "Tarvish2"), empty when none is open: the machine choice proposes it.
    virtual QString machineTarget() const = 0;
};
