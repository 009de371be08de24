/*
 * Keeps the editor's gear settings in range, answers which modifiers are held, and converts
 * between window pixels and boards. Pixels become board points through the base view's mapCoord;
 * boardRect goes the other way, projecting a board with the view's stored matrices. Undo events
 * other than the nudge marker go on to the base view.
 */
#include "editor/BoardEditor.h"

#include "carving/CarvingRotate.h"

#include "editor/EditorHost.h"
#include "editor/PlacementDialog.h"

#include "board/Board.h"
#include "core/Undo.h"
#include "core/UndoEvent.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>

BoardEditor::BoardEditor(ViewArea* host, const char* name, Qt::WindowFlags flags) : BoardWin(host, name, flags) {}

BoardEditor::~BoardEditor()
{
    closePlacement();
    sbReset();
}

void BoardEditor::setGearParams(int type, int teeth, double pitch, double pressure, double bore)
{
    gearType = std::clamp(type, 0, 2);
    gearTeeth = std::clamp(teeth, 3, 120);
    gearPitch = std::max(0.25, pitch);
    gearPressureAngle = std::clamp(pressure, 5.0, 35.0);
    gearBore = std::max(0.0, bore);
}

bool BoardEditor::controlHeld() const
{
    return (heldModifiers & Qt::ControlModifier) != 0;
}

bool BoardEditor::shiftHeld() const
{
    return (heldModifiers & Qt::ShiftModifier) != 0;
}

double BoardEditor::carvingTolerance() const
{
    // The pixel part shrinks in board units as the view zooms in: at a scale of 2 it is 7 / 2 +
    // 1.5 = 5 units, at 7 it is 2.5.
    return 7.0 / glScale() + 1.5;
}

bool BoardEditor::undo(UndoEvent* event, bool redo)
{
    // A nudge run's marker: the carvings' own events carry the moves.
    if (event && event->code == NudgeEvent)
        return true;
    return BoardWin::undo(event, redo);
}

ViewObject::ObjectPoint BoardEditor::objectCoord(int x, int y)
{
    const BoardPixel p = mapCoord(x, y, nullptr, -1);
    ObjectPoint o;
    // A negative face means the pixel met no board, and the point goes back without its hit flag
    // set.
    if (p.face < 0)
        return o;
    // The conversion drops the fraction, so 12.9 becomes 12; z carries the face number, not a
    // depth.
    o.x = int(p.x);
    o.y = int(p.y);
    o.z = p.face;
    o.hit = true;
    return o;
}

void BoardEditor::boardRect(Board* board, float x, float y, float z, const TykMath::Quaternion& rotation,
                            double* xmin, double* xmax, double* ymin, double* ymax)
{
    double m[16];
    calcFaceMatrix(m, board, 0, x, y, z, rotation);
    const double L = board->faceWidthUnits(0), W = board->faceHeightUnits(0), T = board->faceDepthUnits(0);
    double model[16];
    for (int i = 0; i < 16; ++i)
        model[i] = 0;
    // The face matrix applied after the view's model-view.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // Matrices are column-major as OpenGL keeps them, so element (r, c) sits at c * 4 + r.
            double s = 0;
            for (int k = 0; k < 4; ++k)
                s += m_modelview[k * 4 + r] * m[c * 4 + k];
            model[c * 4 + r] = s;
        }
    bool first = true;
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick one of the eight corners: i = 5 gives (L - 1, 0, 1 - T).
        const double px = (i & 1) ? L - 1 : 0, py = (i & 2) ? W - 1 : 0, pz = (i & 4) ? 1 - T : 0;
        double wx = 0, wy = 0, wz = 0;
        gluProject(px, py, pz, model, m_projection, m_viewport, &wx, &wy, &wz);
        // The first corner sets all four bounds, so whatever the caller left in them does not
        // count.
        if (first || wx < *xmin)
            *xmin = wx;
        if (first || wx > *xmax)
            *xmax = wx;
        if (first || wy < *ymin)
            *ymin = wy;
        if (first || wy > *ymax)
            *ymax = wy;
        first = false;
    }
}
