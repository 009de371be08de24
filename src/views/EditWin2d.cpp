/*
 * Turns the general board view into a flat one: the constructor sets the projection and shading
 * once, and drawBoard replaces whatever rotation it is given with the identity. Placement goes
 * through faceRect, which objectRect calls with the current view size.
 */
#include "views/EditWin2d.h"

#include "board/Board.h"

#include <QMouseEvent>

EditWin2d::EditWin2d(ViewArea* host, const char* name, Qt::WindowFlags flags) : BoardWin(host, name, flags)
{
    makeFlat(this);
}

void EditWin2d::makeFlat(BoardWin* view)
{
    view->enableOrtho(true);
    view->enableRender(false);
    view->setCubeShown(false);
    // The qualified call runs the base reset even where the view overrides resetView.
    view->GLWin::resetView();
}

QRect EditWin2d::faceRect(const Board* board, float scale, int panX, int panY, int vw, int vh)
{
    if (!board)
        return {};
    const int w = int(board->faceWidthUnits(0) * scale), h = int(board->faceHeightUnits(0) * scale);
    // A 200 x 100 face at scale 1.5 in an 800 x 600 view, panned by (10, 0), gives x 260, y 225,
    // size 300 x 150.
    return {vw / 2 + panX - w / 2, vh / 2 + panY - h / 2, w, h};
}

QRect EditWin2d::objectRect(float scale, int panX, int panY)
{
    int vw = viewWidth(), vh = viewHeight();
    // Until a GL size is known, the widget's own size stands in.
    if (vw <= 0 || vh <= 0) {
        vw = width();
        vh = height();
    }
    return faceRect(m_board, scale, panX, panY, vw, vh);
}

ViewObject::InputMode EditWin2d::mousePress(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton)
        return PanDrag;
    return NoInput;
}

void EditWin2d::setShown(bool shown)
{
    BoardWin::setShown(shown);
    setVisible(shown);
}

bool EditWin2d::drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx,
                          float ty, float tz, const TykMath::Quaternion&)
{
    // Only face 0 faces the screen.
    return BoardWin::drawBoard(board, boardIndex, stepX, stepY, interruptible, tx, ty, tz,
                               TykMath::Quaternion(1, 0, 0, 0));
}
