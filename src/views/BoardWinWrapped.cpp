// A rotary or fourth-axis board seen round: face 0's relief, designed on the
// unrolled board, wrapped into the cylinder the machine turns, with its end
// discs.
#include "views/BoardWin.h"

#include "board/Board.h"
#include "widgets/ViewArea.h"

#include <GL/gl.h>

#include <algorithm>

void BoardWin::setWrappedBoard(Board* board)
{
    m_board = board;
    selFaceIndex = -1;
    setMouseTracking(board != nullptr);
    if (isVisible()) {
        makeCurrent();
        if (host)
            host->resetView();
        update(false);
    }
}

bool BoardWin::drawWrappedBoard(Board* board, bool heightAxis, int stepX, int stepY, bool interruptible, float tx,
                                float ty, float tz, const TykMath::Quaternion& rotation)
{
    if (!board)
        return true;
    endDraw();
    if (board->hasTexture) {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
    }
    double m[16];
    calcFaceMatrix(m, board, 0, tx, ty, tz, rotation);
    glPushMatrix();
    glMultMatrixd(m);
    glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
    setColor(m_textureEnabled ? White : Wood);

    const FaceGrid& grid = board->grids[0];
    const int W = board->faceWidthUnits(0), H = board->faceHeightUnits(0);
    const int s = std::max(0, board->resolutionShift);
    // With a work shift the grid holds one cell per 2^s units: the reduced
    // grid is drawn scaled up, never W x H samples of it.
    auto relief = [&](Texture* texture, bool canStop) {
        if (grid.isEmpty())
            return true;
        if (s == 0) {
            const int w = std::min(W, grid.columns()), h = std::min(H, grid.rows());
            return heightAxis ? drawRadialSurfaceHeightAxis(grid.z.get(), w, h, 4, -1.0f / 16, -1, stepX, stepY,
                                                            texture, canStop, canStop, false)
                              : drawRadialSurfaceWidthAxis(grid.z.get(), w, h, 4, -1.0f / 16, -1, stepX, stepY,
                                                           texture, canStop, canStop, false);
        }
        const int f = 1 << s;
        const int w = std::min((W + f - 1) >> s, grid.columns()), h = std::min((H + f - 1) >> s, grid.rows());
        glPushMatrix();
        glScalef(float(f), float(f), float(f));
        glEnable(GL_NORMALIZE);
        const float k = -1.0f / (16.0f * f);
        // The pass's step is in units; the reduced grid has a cell every 2^s.
        const int g = std::max(1, stepX >> s);
        const bool done =
            heightAxis ? drawRadialSurfaceHeightAxis(grid.z.get(), w, h, 4, k, -1, g, g, texture, canStop, canStop,
                                                     false)
                       : drawRadialSurfaceWidthAxis(grid.z.get(), w, h, 4, k, -1, g, g, texture, canStop, canStop,
                                                    false);
        glDisable(GL_NORMALIZE);
        glPopMatrix();
        return done;
    };
    if (!relief(woodTexture, interruptible)) {
        endDraw();
        glPopMatrix();
        glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
        return false;
    }
    if (laserOverlayWanted(board)) {
        const bool was = beginLaserOverlay();
        relief(overlayTexture, false);
        endLaserOverlay(was);
    }
    const double R = board->faceDepthUnits(0) - board->rotaryBackDepth / 16.0;
    if (heightAxis)
        drawRadialEndsHeightAxis(R, W, H);
    else
        drawRadialEndsWidthAxis(R, W, H);
    endDraw();
    glPopMatrix();
    glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
    return true;
}
