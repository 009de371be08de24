// The vector group editor's view: the group's regions as filled triangles
// coloured by whether they are cut, with their outline points; a click turns
// regions on or off by the panel's tool mode.
#pragma once

#include "compiler/VectorGroupData.h"
#include "compiler/dialogs/Tesselator.h"
#include "views/BoardPixel.h"
#include "views/VectorGroupView2d.h"

#include "geometry/Point2d.h"
#include "geometry/Point3d.h"

#include <QList>

class VectorGroupWidget;

class VectorGroupWin : public VectorGroupView2d {
    Q_OBJECT
public:
    // Installs itself as its own event filter, shows the arrow cursor and
    // builds its caches at the first drawing.
    VectorGroupWin(ViewArea* area, VectorGroupWidget* widget, const char* name = nullptr,
                   Qt::WindowFlags flags = {});

    bool eventFilter(QObject* watched, QEvent* event) override;
    InputMode mousePress(QMouseEvent* event) override;
    bool drawBoard(Board* board, int boardIndex, int stepX, int stepY, bool interruptible, float tx, float ty,
                   float tz, const TykMath::Quaternion& rotation) override;

    void centerlineRegion(const BoardPixel& pixel, VectorGroupData::ToolMode mode);
    // Pocket regions are not picked in this view: the data ignores it.
    void pocketRegion(const BoardPixel& pixel, VectorGroupData::ToolMode mode);

    // The caches of the last drawing, one entry per drawn region, deepest first.
    const QList<QList<TykMath::Point2d>>& cachedOutlines() const { return outlines; }
    const QList<QList<TykMath::Point3d>>& cachedTriangles() const { return triangles; }
    const QList<qint32>& cachedStates() const { return states; }

    // The caches are rebuilt before the next drawing.
    bool rebuild = true;

private:
    void rebuildCaches(VectorGroupData* data);

    VectorGroupWidget* widget = nullptr;
    QList<QList<TykMath::Point2d>> outlines;
    QList<QList<TykMath::Point3d>> triangles;
    QList<qint32> states;
    double levelSlots = 0;
    Tesselator tesselator;
};
