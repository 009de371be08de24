/*
 * Draws the envelope board flat and lays the bent source outline over it. Each drawing also serves
 * as the check for edits: it has the panel compare the outline with the last one seen, then asks
 * the envelope for its deformed splines. The panel supplies the envelope, and without one the view
 * draws just the board.
 */
#include "shapes/dialogs/EnvelopeEditWin.h"

#include "board/Board.h"
#include "curves/SplineData.h"
#include "shapes/Envelope.h"
#include "shapes/dialogs/EnvelopeEditWidget.h"
#include "widgets/ViewArea.h"

#include <QEvent>

#include <GL/gl.h>

#include <memory>

EnvelopeEditWin::EnvelopeEditWin(ViewArea* area, EnvelopeEditWidget* p, const char* name, Qt::WindowFlags flags)
    : EditWin2d(area, name, flags), panel(p)
{
}

bool EnvelopeEditWin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (host)
            host->resetView();
    }
    // The resize still goes on to the base filter after the area's view is reset.
    return EditWin2d::eventFilter(watched, event);
}

void EnvelopeEditWin::setShown(bool shown)
{
    EditWin2d::setShown(shown);
    setVisible(shown);
}

bool EnvelopeEditWin::vertexRequired(const Vertex* v) const
{
    const Envelope* e = panel ? panel->envelope() : nullptr;
    return e && e->vertexRequired(v);
}

bool EnvelopeEditWin::drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx,
                                float ty, float tz, const TykMath::Quaternion&)
{
    // Only face 0 faces the screen.
    const TykMath::Quaternion flat(1, 0, 0, 0);
    const bool result = EditWin2d::drawBoard(board, boardIndex, stepX, stepY, interruptible, tx, ty, tz, flat);
    // Cleared before the early return, so a drawing without bent splines does not keep the last
    // one's answer.
    outlineDrawn = false;
    // Must come before getDeformedSplines, so that a moved vertex has marked the envelope dirty by
    // the time the splines are asked for.
    if (panel)
        panel->noteEdits();
    Envelope* e = panel ? panel->envelope() : nullptr;
    SplineData* bent = e ? e->getDeformedSplines() : nullptr;
    if (!bent)
        return result;
    double m[16];
    calcFaceMatrix(m, board, 0, tx, ty, tz, flat);
    endDraw();
    glPushMatrix();
    glMultMatrixd(m);
    // A copy placed at the envelope's corner: the envelope's own stays as built.
    std::unique_ptr<SplineData> placed(new SplineData(*bent));
    const TykMath::Vector3d at = e->originToCorner();
    placed->transform = TykMath::Transform3d();
    placed->transform.translation = at;
    setLineType(Dashed);
    setColor(Green);
    setLineWidth(3.0f);
    placed->draw(this);
    // Ends the outline's drawing while the face matrix is still in force; the pop below takes that
    // matrix away.
    endDraw();
    glPopMatrix();
    outlineDrawn = true;
    return result;
}
