// The rules every flat editing view shares (the vector-group view, the
// profile, envelope and trajectory editors): face 0 seen straight from above
// in orthographic projection, without shading, texture or view cube, framed
// centred in its host, never turned.
#pragma once

#include "board/Board.h"
#include "views/BoardWin.h"

#include <QRect>

class ViewArea;


template <class View>
class FlatView2d : public View {
public:
    FlatView2d(ViewArea* host, const char* name, Qt::WindowFlags flags) : View(host, name, flags)
    {
        makeFlat(this);
    }

    // Makes a board view flat as these are (also for views built otherwise).
    static void makeFlat(BoardWin* view)
    {
        view->enableOrtho(true);
        view->enableRender(false);
        view->enableTexture(false);
        view->setCubeShown(false);
        view->GLWin::resetView();
    }

    // Face 0 of the board, scaled, centred in a vw x vh view and panned.
    static QRect faceRect(const Board* board, float scale, int panX, int panY, int vw, int vh)
    {
        if (!board)
            return {};
        const int w = int(board->faceWidthUnits(0) * scale), h = int(board->faceHeightUnits(0) * scale);
        return {vw / 2 + panX - w / 2, vh / 2 + panY - h / 2, w, h};
    }

    // Face 0's extent in widget pixels at the scale and pan, as the hosting
    // view area fits and pans it: centred on the view when the pan is 0.
    QRect objectRect(float scale, int panX, int panY) override
    {
        int vw = this->viewWidth(), vh = this->viewHeight();
        if (vw <= 0 || vh <= 0) {
            vw = this->width();
            vh = this->height();
        }
        return faceRect(this->m_board, scale, panX, panY, vw, vh);
    }

    // The board as the board view draws it, square to the screen whatever
    // rotation is asked.
    bool drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx, float ty,
                   float tz, const TykMath::Quaternion&) override
    {
        return View::drawBoard(board, boardIndex, stepX, stepY, interruptible, tx, ty, tz,
                               TykMath::Quaternion(1, 0, 0, 0));
    }

protected:
    // No orientation cube in the corner.
    void drawOverlay() override {}
};
