// A rotary blank seen round: the board view's board with face 0's relief wrapped
// round the axis that runs along its rows, beside the flat board view.
#pragma once

#include "views/BoardWin.h"

class RotaryBoardWin : public BoardWin {
    Q_OBJECT
public:
    explicit RotaryBoardWin(ViewArea* host, const char* name = nullptr, Qt::WindowFlags flags = {});
    // The board belongs to the board view: it survives this view.
    ~RotaryBoardWin() override;

    void setBoard(Board* board) override;
    bool drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx, float ty,
                   float tz, const TykMath::Quaternion& rotation) override;

protected:
    void objectBox(double* lo, double* hi) const override { wrappedBox(true, lo, hi); }

public slots:
    // Repaints through the board view's update.
    void doDrawScene() { update(false); }
};
