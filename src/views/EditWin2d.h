// The flat editing view of the panels that edit one face of a board in the
// plane (vector groups, shapes): an orthographic view of face 0, square to the
// screen, that pans and zooms but never turns.
#pragma once

#include "views/BoardWin.h"

class EditWin2d : public BoardWin {
    Q_OBJECT
public:
    EditWin2d(ViewArea* host, const char* name = nullptr, Qt::WindowFlags flags = {});

    // Makes a board view flat as this one is: orthographic, unshaded, no
    // view cube (for flat editors built on other board views).
    static void makeFlat(BoardWin* view);
    // Face 0 of the board, scaled, centred in a vw x vh view and panned.
    static QRect faceRect(const Board* board, float scale, int panX, int panY, int vw, int vh);

    // Face 0's extent in widget pixels at the scale and pan, as the hosting
    // view area fits and pans it: centred on the view when the pan is 0.
    QRect objectRect(float scale, int panX, int panY) override;
    // The middle button (with or without Shift) pans; no press turns the view.
    InputMode mousePress(QMouseEvent* event) override;
    // Announces the change (shownChanged) and shows or hides the view.
    void setShown(bool shown) override;
    // The board as the board view draws it, square to the screen whatever
    // rotation is asked.
    bool drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx, float ty,
                   float tz, const TykMath::Quaternion& rotation) override;
};
