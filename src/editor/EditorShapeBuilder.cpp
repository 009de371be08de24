// The shape builder's stroke on the board view: a press starts a choice of
// regions, the pointer's path adds every region it crosses, and the release
// merges or erases the choice as one step (commitShapeBuilder).
#include "editor/BoardEditor.h"

#include "board/Board.h"
#include "paths/ops/ShapeBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

// A stroke is sampled every 6 board units, at most 80 times per move.
constexpr double StrokeStep = 6.0;
constexpr int MaxStrokeSamples = 80;

} // namespace

int BoardEditor::sbRegionAt(const BoardPixel& at) const
{
    if (!sbSession || !sbBoard || at.board != sbBoard || at.face != sbFace)
        return -1;
    return sbSession->regionAt(at.x, at.y);
}

ViewObject::InputMode BoardEditor::sbPress(const BoardPixel& at, bool erase)
{
    sbEnsureSession();
    sbPicked.clear();
    sbErase = erase;
    const int region = sbRegionAt(at);
    if (region >= 0)
        sbPicked.insert(region);
    sbHover = region;
    sbLast = QPointF(at.x, at.y);
    sbShow();
    update(false);
    return ModeShapeBuilder;
}

void BoardEditor::sbMove(const BoardPixel& at, bool stroke)
{
    if (!stroke) {
        sbEnsureSession();
        const int region = sbRegionAt(at);
        if (region != sbHover) {
            sbHover = region;
            sbShow();
            QOpenGLWidget::update();
        }
        return;
    }
    if (!sbSession)
        return;
    if (at.board != sbBoard || at.face != sbFace) {
        // Off the session's face the pointer is over no region; the stroke
        // goes on from where it left the face.
        if (sbHover != -1) {
            sbHover = -1;
            sbShow();
            QOpenGLWidget::update();
        }
        return;
    }
    const double dx = at.x - sbLast.x(), dy = at.y - sbLast.y();
    const int n = std::clamp(int(std::hypot(dx, dy) / StrokeStep), 1, MaxStrokeSamples);
    int region = -1;
    for (int i = 1; i <= n; ++i) {
        const double t = double(i) / n;
        region = sbSession->regionAt(sbLast.x() + dx * t, sbLast.y() + dy * t);
        if (region >= 0)
            sbPicked.insert(region);
    }
    sbHover = region;
    sbLast = QPointF(at.x, at.y);
    sbShow();
    QOpenGLWidget::update();
}

void BoardEditor::sbShow()
{
    if (!sbSession || !sbBoard) {
        shapeBuilder = ShapeBuilderRegions();
        return;
    }
    if (shapeBuilder.board != sbBoard || shapeBuilder.face != sbFace ||
        shapeBuilder.regions.size() != sbSession->regionCount()) {
        shapeBuilder.board = sbBoard;
        shapeBuilder.face = sbFace;
        shapeBuilder.regions.clear();
        for (int i = 0; i < sbSession->regionCount(); ++i)
            shapeBuilder.regions.append(sbSession->regionOutlines(i));
    }
    shapeBuilder.selected = sbPicked;
    shapeBuilder.hovered = sbHover;
}

void BoardEditor::sbRestart()
{
    sbReset();
    if (currentTool() == Tool::ShapeBuilderTool)
        sbEnsureSession();
}
