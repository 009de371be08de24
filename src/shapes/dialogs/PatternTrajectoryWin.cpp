/*
 * Draws the working board flat with the outlines of up to three bundles over it, and turns mouse
 * drags and drops into calls on the panel. A drawing first has the panel bring the trajectory up
 * to date, then refills the pick records, so that a later press can be traced from the picked
 * handle back to its bundle. A press on a knob or corner notes the bundle's centre, angle and
 * size; a move rolls back to the press and applies the whole change since then. The release ends
 * the drag and asks the panel for a full update.
 */
#include "shapes/dialogs/PatternTrajectoryWin.h"

#include "board/Board.h"
#include "carving/Carving.h"
#include "core/Undo.h"
#include "curves/SplineData.h"
#include "shapes/PatternBundle.h"
#include "shapes/PatternTrajectory.h"
#include "shapes/dialogs/PatternTrajectoryWidget.h"
#include "widgets/ViewArea.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QMouseEvent>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

// Rounds halves away from zero, so turning or scaling behaves alike in both directions: 2.5 gives
// 3 and -2.5 gives -3, where a plain floor(v + 0.5) would give -2.
int roundAway(double v)
{
    return int(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// The centre of a placement's outline box.
void boxCentre(const SplineData* placement, double* x, double* y)
{
    const TykMath::Rect2d box = placement->getBoundingBox();
    *x = (box.x1 + box.x2) * 0.5;
    *y = (box.y1 + box.y2) * 0.5;
}

} // namespace

PatternTrajectoryWin::PatternTrajectoryWin(ViewArea* area, PatternTrajectoryWidget* p, const char* name,
                                           Qt::WindowFlags flags)
    : EditWin2d(area, name, flags), panel(p)
{
}

bool PatternTrajectoryWin::eventFilter(QObject* watched, QEvent* event)
{
    // A filter sees the event before the watched object does, so the view is reset ahead of the
    // widget's own resize handling. The event is not consumed here but goes on to the base filter.
    if (event->type() == QEvent::Resize && host)
        host->resetView();
    return EditWin2d::eventFilter(watched, event);
}

void PatternTrajectoryWin::setShown(bool shown)
{
    EditWin2d::setShown(shown);
    setVisible(shown);
}

// Draws the board through the base class, then the outlines in the face's own coordinates, so that
// drawBundle() can use board units throughout. The result is the base's; the outlines do not
// affect it.
bool PatternTrajectoryWin::drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible,
                                     float tx, float ty, float tz, const TykMath::Quaternion& rotation)
{
    options.texture = false;
    const bool result = EditWin2d::drawBoard(board, boardIndex, stepX, stepY, interruptible, tx, ty, tz, rotation);
    double m[16];
    // The outlines' matrix is built with this fixed rotation, not with the one passed in.
    const TykMath::Quaternion flat(1, 0, 0, 0);
    calcFaceMatrix(m, board, 0, tx, ty, tz, flat);
    endDraw();
    // Cleared before the early return, so drewOutlines() reports false while the preview is shown.
    outlinesDrawn = false;
    if (!panel || panel->previewShown())
        return result;
    glPushMatrix();
    glMultMatrixd(m);
    setLineWidth(3.0f);
    // Must come before the slots are read below: the outlines drawn are the bundles' placements as
    // this update leaves them. During a drag it is told so and may do less.
    panel->updateTrajectory(dragging);
    const Color colours[PatternTrajectoryWidget::Slots] = {Magenta, LightBlue, Green};
    for (int i = 0; i < PatternTrajectoryWidget::Slots; ++i) {
        // drawBundle() finds its record by comparing bundle pointers, so the record is filled
        // before the call. An empty slot gets a null bundle and draws nothing. The array has its
        // own size of 3, so raising Slots means enlarging it as well.
        picks[size_t(i)].bundle = panel->slotBundle(i);
        picks[size_t(i)].base.carving = picks[size_t(i)].bundle ? picks[size_t(i)].bundle->carving : nullptr;
        drawBundle(panel->slotBundle(i), m, colours[i]);
    }
    endDraw();
    glPopMatrix();
    outlinesDrawn = true;
    return result;
}

// Draws the copies of one bundle, the first in the slot's colour with its handles and the rest in
// yellow. Sizes meant in pixels go through px(), while outlines and boxes are in board units.
void PatternTrajectoryWin::drawBundle(PatternBundle* bundle, double* faceMatrix, Color colour)
{
    if (!bundle)
        return;
    Pick* record = nullptr;
    for (Pick& p : picks)
        if (p.bundle == bundle)
            record = &p;
    // Dividing by the scale keeps handles the same size on screen at any zoom: at scale 2 a 6
    // pixel sphere has a radius of 3 board units. The lower bound avoids a division by zero.
    const double s = std::max(1e-6f, glScale());
    const auto px = [s](double k) { return float(k / s); };
    setLineType(Solid);
    for (int i = 0; i < bundle->placements.size(); ++i) {
        SplineData* placement = bundle->placements[i];
        if (!placement)
            continue;
        setColor(i == 0 ? colour : Yellow);
        placement->draw(this);
        endDraw();
        double cx = 0, cy = 0;
        boxCentre(placement, &cx, &cy);
        if (i == 0) {
            drawSphere(px(6), float(cx), float(cy), 1.0f);
            // The pick sphere is wider than the drawn one, 10 pixels against 6, which makes the
            // centre easier to grab.
            pickSphere(px(10), float(cx), float(cy), 1.0f, BoardPick::PickBundle, record, faceMatrix);
            const TykMath::Rect2d box = placement->getBoundingBox();
            // The box, corner handles and knob are left out while dragging, so the moving outline
            // stays uncluttered.
            if (bundle == selectedBundle && !dragging) {
                setColor(Yellow);
                setLineType(Dashed);
                setLineWidth(1.5f);
                glBegin(GL_LINE_LOOP);
                glVertex3d(box.x1, box.y1, 1);
                glVertex3d(box.x2, box.y1, 1);
                glVertex3d(box.x2, box.y2, 1);
                glVertex3d(box.x1, box.y2, 1);
                glEnd();
                endDraw();
                setLineType(Solid);
                const float d = px(16);
                const float size = px(8);
                drawHandle(size, float(box.x1) - d, float(box.y1) - d, 1, 315, BoardPick::PickBundleScale, record,
                           faceMatrix);
                drawHandle(size, float(box.x2) + d, float(box.y1) - d, 1, 45, BoardPick::PickBundleScale, record,
                           faceMatrix);
                drawHandle(size, float(box.x2) + d, float(box.y2) + d, 1, 135, BoardPick::PickBundleScale, record,
                           faceMatrix);
                drawHandle(size, float(box.x1) - d, float(box.y2) + d, 1, 225, BoardPick::PickBundleScale, record,
                           faceMatrix);
                const double a = bundle->angle * Pi / 180.0;
                // The knob stands clear of the box whatever its shape: a box of 100 by 40 at scale
                // 2 gives 60 + 16 = 76 units from the centre. The sine is subtracted because
                // angles here count against the y axis, as in rotateAngleAt().
                const double reach = 0.6 * std::max(box.x2 - box.x1, box.y2 - box.y1) + px(32);
                const double kx = cx + std::cos(a) * reach, ky = cy - std::sin(a) * reach;
                setColor(White);
                setLineWidth(1.5f);
                glBegin(GL_LINES);
                glVertex3d(cx, cy, 1);
                glVertex3d(kx, ky, 1);
                glEnd();
                endDraw();
                setColor(Green);
                drawSphere(px(7), float(kx), float(ky), 1.0f);
                pickSphere(px(7), float(kx), float(ky), 1.0f, BoardPick::PickBundleRotate, record, faceMatrix);
                // Back to the width drawBoard() set, or the tilt mark and the outlines that follow
                // would come out thin.
                setLineWidth(3.0f);
            }
            // The tilt mark is a circle of half the box's shorter side with a line from its
            // centre. The line's direction comes from the two tilts less the placement's own
            // rotation, its length from their size: tilts of 100 and 100 reach the circle, 100 and
            // 0 about 0.71 of the way.
            if (bundle->hTilt != 0 || bundle->vTilt != 0) {
                const double g = std::min(box.x2 - box.x1, box.y2 - box.y1) * 0.5;
                const double z = placement->transform.rotation.eulerAngles().z;
                const double phi = std::atan2(double(bundle->vTilt), double(bundle->hTilt)) - z;
                const double e =
                    std::sqrt((double(bundle->hTilt) * bundle->hTilt + double(bundle->vTilt) * bundle->vTilt) / 20000.0);
                drawSpan(cx, cy, cx - std::cos(phi) * e * g, cy + std::sin(phi) * e * g, Green, QString(),
                         AlignMiddle, 0, nullptr);
                setColor(Green);
                const int segments = std::max(8, int(2 * Pi * g / s));
                glBegin(GL_LINE_LOOP);
                for (int k = 0; k < segments; ++k) {
                    const double t = 2 * Pi * k / segments;
                    glVertex3d(cx + g * std::cos(t), cy + g * std::sin(t), 1);
                }
                glEnd();
                endDraw();
            }
            // While dragging, the first copy stands for the whole bundle.
            if (dragging)
                break;
        }
    }
}

PatternBundle* PatternTrajectoryWin::pickedBundle() const
{
    const PickObject* pick = pressedPick();
    if (!pick || !pick->data)
        return nullptr;
    // The type is checked before the cast, because other kinds of pick carry other data behind the
    // same pointer.
    if (pick->type != BoardPick::PickBundle && pick->type != BoardPick::PickBundleRotate &&
        pick->type != BoardPick::PickBundleScale)
        return nullptr;
    return static_cast<const Pick*>(pick->data)->bundle;
}

bool PatternTrajectoryWin::beginBundleDrag(PatternBundle* bundle, double x, double y)
{
    pressedBundle = bundle;
    if (!bundle || bundle->placements.isEmpty() || !bundle->placements.first())
        return false;
    boxCentre(bundle->placements.first(), &pressX, &pressY);
    pressAngle = bundle->angle;
    pressPointerAngle = std::atan2(-(y - pressY), x - pressX);
    pressWidth = bundle->width;
    pressHeight = bundle->height;
    // At least 1, since scaleSizeAt() divides by it and the press may fall right on the centre.
    pressDistance = std::max(1.0, std::hypot(x - pressX, y - pressY));
    return true;
}

// Adds the pointer's turn about the centre since the press to the angle at the press: from 10 to
// 55 degrees on a bundle at 30 gives 75. The result is not wrapped; crossing the half turn from
// 170 to -170 adds -340, the same direction as 20.
int PatternTrajectoryWin::rotateAngleAt(double x, double y) const
{
    const double a = std::atan2(-(y - pressY), x - pressX);
    return roundAway((a - pressPointerAngle) * 180.0 / Pi) + pressAngle;
}

// Scales both sides by how far the pointer has moved from the centre: pressed at 50 and now at 75,
// a width of 40 becomes 60. Within one unit of the centre it returns false and leaves w and h
// alone. Signs are dropped and neither side goes below 1.
bool PatternTrajectoryWin::scaleSizeAt(double x, double y, int* w, int* h) const
{
    const double d = std::hypot(x - pressX, y - pressY);
    if (d <= 1)
        return false;
    const double f = d / pressDistance;
    *w = std::max(1, roundAway(std::abs(pressWidth) * f));
    *h = std::max(1, roundAway(std::abs(pressHeight) * f));
    return true;
}

ViewObject::InputMode PatternTrajectoryWin::mousePress(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        return 1;
    // The base press supplies the mode, and the pick is read after it. A move needs no press
    // state, because moveBundle() is given the pointer's position itself.
    const InputMode mode = EditWin2d::mousePress(event);
    PatternBundle* bundle = pickedBundle();
    if (mode == ModeMoveBundle && bundle && panel) {
        panel->selectBundle(bundle);
        return mode;
    }
    if ((mode != ModeRotateBundle && mode != ModeScaleBundle) || !bundle)
        return mode;
    const QPoint at = ViewArea::roundedPosition(event->position());
    const BoardPixel p = mapCoord(at.x(), at.y(), board(), 0);
    beginBundleDrag(bundle, p.x, p.y);
    return mode;
}

// Undoing to the check point keeps successive moves from piling up: each one replaces the last.
// Setting dragging here, not at the press, means a mere click does not switch to the reduced
// drawing.
void PatternTrajectoryWin::restartFromPress()
{
    dragging = true;
    if (undoHistory && lastCheckPoint)
        undoHistory->undo(lastCheckPoint, true);
}

bool PatternTrajectoryWin::mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& last)
{
    if (!panel || (mode != ModeMoveBundle && mode != ModeRotateBundle && mode != ModeScaleBundle))
        return EditWin2d::mouseMove(event, mode, last);
    const QPoint at = ViewArea::roundedPosition(event->position());
    const BoardPixel p = mapCoord(at.x(), at.y(), board(), 0);
    const bool onBoard = p.board == board() && p.face == 0;
    if (mode == ModeMoveBundle) {
        PatternBundle* bundle = pickedBundle();
        if (onBoard && bundle) {
            restartFromPress();
            panel->moveBundle(bundle, int(p.x), int(p.y));
        }
        // Taken as handled even off the board, so the bundle waits at its last place until the
        // pointer returns.
        return true;
    }
    if (!onBoard || !pressedBundle)
        return EditWin2d::mouseMove(event, mode, last);
    if (mode == ModeRotateBundle) {
        restartFromPress();
        panel->rotateBundleTo(pressedBundle, rotateAngleAt(p.x, p.y));
        return true;
    }
    int w = 0, h = 0;
    // Too near the centre there is no rollback either, so the last size stays.
    if (scaleSizeAt(p.x, p.y, &w, &h)) {
        restartFromPress();
        panel->scaleBundleTo(pressedBundle, w, h);
    }
    return true;
}

bool PatternTrajectoryWin::mouseRelease(QMouseEvent* event, InputMode mode)
{
    // Cleared first, so the redraw asked for below shows the copies and handles again.
    dragging = false;
    if (panel) {
        if (PatternTrajectory* t = panel->editedTrajectory())
            t->dirty = true;
        panel->updateTrajectory(false);
    }
    update(false);
    return EditWin2d::mouseRelease(event, mode);
}

void PatternTrajectoryWin::dragEnterEvent(QDragEnterEvent* event)
{
    EditWin2d::dragEnterEvent(event);
    // The base handler runs first and the pattern is then withdrawn. Emptying it matters as much
    // as ignoring the event, since dropEvent() goes by the pattern's width.
    if (dropPattern.width() > 0 && panel && panel->slotsFull()) {
        dropPattern = Pattern(QString());
        event->ignore();
    }
}

void PatternTrajectoryWin::dropEvent(QDropEvent* event)
{
    if (dropPattern.width() <= 0 || !panel) {
        event->ignore();
        return;
    }
    // Copied and cleared before the panel is called, so the pattern cannot be added twice.
    const Pattern taken = dropPattern;
    dropPattern = Pattern(QString());
    panel->addPatternFromDrop(taken);
    event->acceptProposedAction();
    event->accept();
}
