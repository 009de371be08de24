/*
 * Draws the profile board through the base view and then lays dotted guide lines over its face.
 * guides() turns the mode, centre and extents into x positions, and drawBoard() asks for them
 * after a successful base drawing with viewLines on. drewGuides tells afterwards whether that last
 * call got as far as the lines.
 */
#include "shapes/dialogs/ProfileEditWin.h"

#include "board/Board.h"

#include <GL/gl.h>

#include <algorithm>

ProfileEditWin::ProfileEditWin(ViewArea* area, const char* name, Qt::WindowFlags flags)
    : EditWin2d(area, name, flags)
{
}

QList<ProfileEditWin::Guide> ProfileEditWin::guides(int w) const
{
    const int c = int(centre);
    // The side guides stop at the board's edges: with w 1000, centre 300 and leftExtent 400 the
    // left one lies at 0, not at -100.
    const int left = int(std::max(0.0, centre - leftExtent));
    const int right = int(std::min(double(w), centre + rightExtent));
    switch (guideMode) {
    case ExtrudeGuides: return {{c, Yellow}, {left, Red}, {right, Green}};
    case RevolveGuides: return {{c, Yellow}, {w, White}};
    case SweepGuides: return {{c, White}, {left, Red}, {right, Green}};
    case RailGuides: return {{0, Red}, {w / 2, White}, {w, Green}};
    default: return {};
    }
}

bool ProfileEditWin::drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx,
                               float ty, float tz, const TykMath::Quaternion& rotation)
{
    const bool drawn = EditWin2d::drawBoard(board, boardIndex, stepX, stepY, interruptible, tx, ty, tz, rotation);
    drewGuides = false;
    if (!drawn || !board || !getOptions().viewLines)
        return drawn;
    const QList<Guide> lines = guides(board->faceWidthUnits(0));
    if (lines.isEmpty())
        return drawn;
    double m[16];
    calcFaceMatrix(m, board, 0, tx, ty, tz, TykMath::Quaternion(1, 0, 0, 0));
    // The guides' plane picks as the board's face does.
    pickPlane(m, 1, reinterpret_cast<void*>(quintptr(boardIndex) << 8));
    endDraw();
    glPushMatrix();
    glMultMatrixd(m);
    glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
    // A face 400 units high gives a margin of 20, so the lines run from -20 to 420.
    const int h = board->faceHeightUnits(0), margin = h / 20;
    for (const Guide& g : lines) {
        setColor(g.color);
        drawLine(3.0f, g.x, -margin, 1, g.x, h + margin, 1, Dotted);
    }
    endDraw();
    glPopMatrix();
    // Read again after the pop, or m_modelview would keep the face's matrix from above.
    glGetDoublev(GL_MODELVIEW_MATRIX, m_modelview);
    drewGuides = true;
    return drawn;
}
