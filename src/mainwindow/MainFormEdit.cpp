// What the board's host objects ask of the window's editing: the board's own
// tracing of carvings' outlines, and the active editor's mortise and drill
// group editors.
#include "mainwindow/MainForm.h"

#include "editor/BoardEditor.h"
#include "board/Board.h"
#include "geometry/PathList.h"
#include "render/Vectorize.h"

QList<QList<QPointF>> MainForm::traceOutlines(Board* board, const QList<Carving*>& carvings, bool holes)
{
    QList<QList<QPointF>> outlines;
    if (!board)
        return outlines;
    const PathList traced = board->vectorize(carvings, holes);
    for (int i = 0; i < traced.count(); ++i) {
        const Path* path = traced.at(i);
        if (!path || path->isEmpty())
            continue;
        QList<QPointF> points = Vectorize::corners(*path);
        // The traced cells are on the path's own grid.
        if (const int scale = path->scale(); scale > 1)
            for (QPointF& p : points)
                p /= scale;
        if (points.size() >= 2)
            outlines.append(points);
    }
    return outlines;
}

void MainForm::editMortise(CarvingGroup* group)
{
    if (auto* editor = qobject_cast<BoardEditor*>(activeWin()); editor && group)
        editor->editMortise(group);
}

void MainForm::editDrillGroup(CarvingGroup* group)
{
    if (auto* editor = qobject_cast<BoardEditor*>(activeWin()); editor && group)
        editor->editDrillGroup(group);
}

