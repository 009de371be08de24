/*
 * Draws a vector group's regions from cached triangles and outline points, and passes clicks on to
 * the region data that the panel edits. A press is converted from view to group coordinates,
 * handed to the data with the panel's tool mode, and marks the caches stale; the next drawBoard
 * rebuilds them before it draws. The data is fetched through the panel on each use, so without a
 * panel or data the view draws no regions and a press changes none.
 */
#include "compiler/dialogs/VectorGroupWin.h"

#include "compiler/dialogs/VectorGroupWidget.h"

#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QEvent>
#include <QMouseEvent>

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

using TykMath::Point2d;

namespace {

// Half away from zero, clamped to the 32-bit range.
int roundedPixel(double v)
{
    const double r = std::round(v);
    // Written as a negated comparison so that a NaN, for which every ordering test is false, also
    // ends here and does not reach the cast to int.
    if (!(r > double(INT_MIN)))
        return INT_MIN;
    if (r >= double(INT_MAX))
        return INT_MAX;
    return int(r);
}

GLWin::Color stateColour(qint32 state)
{
    // Folds the state into 0 to 2 so that a negative one gets a colour too: -1 gives (-1 + 3) % 3
    // = 2.
    switch (((state % 3) + 3) % 3) {
    case RegionInfo::On: return GLWin::Red;
    case RegionInfo::Unset: return GLWin::Blue;
    default: return GLWin::DarkGreen;
    }
}

} // namespace

VectorGroupWin::VectorGroupWin(ViewArea* area, VectorGroupWidget* w, const char* name, Qt::WindowFlags flags)
    : VectorGroupView2d(area, name, flags), widget(w)
{
    installEventFilter(this);
    setCursor(myArrowCursor ? *myArrowCursor : QCursor(Qt::ArrowCursor));
}

bool VectorGroupWin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (host)
            host->resetView();
    } else if (event->type() == QEvent::ContextMenu) {
        // Swallows the request, so no further handler sees it.
        return true;
    }
    return VectorGroupView2d::eventFilter(watched, event);
}

ViewObject::InputMode VectorGroupWin::mousePress(QMouseEvent* event)
{
    VectorGroupData* data = widget ? widget->editedData() : nullptr;
    if (data) {
        const QPointF at = event->position();
        const ObjectPoint p = objectCoord(roundedPixel(at.x()), roundedPixel(at.y()));
        // The view's board starts at the group's corner.
        const TykMath::Rect2d box = data->bounds();
        // A press that hits nothing counts as offset 0, the group's corner. The cast cuts toward
        // zero: 12.7 becomes 12.
        const int x = int((p.hit ? p.x : 0) + box.x1);
        const int y = int((p.hit ? p.y : 0) + box.y1);
        data->centerlineRegion(x, y, widget->mode());
        // The colours come from cached copies of the states, so a click shows only after the
        // caches are made again.
        rebuild = true;
        update(true);
    }
    return VectorGroupView2d::mousePress(event);
}

void VectorGroupWin::centerlineRegion(const BoardPixel& pixel, VectorGroupData::ToolMode mode)
{
    if (VectorGroupData* data = widget ? widget->editedData() : nullptr)
        data->centerlineRegion(int(pixel.x), int(pixel.y), mode);
}

void VectorGroupWin::pocketRegion(const BoardPixel& pixel, VectorGroupData::ToolMode mode)
{
    if (VectorGroupData* data = widget ? widget->editedData() : nullptr)
        data->pocketRegion(int(pixel.x), int(pixel.y), mode);
}

void VectorGroupWin::rebuildCaches(VectorGroupData* data)
{
    outlines.clear();
    triangles.clear();
    states.clear();
    // Level slots in ascending id within each (the map keeps ids sorted).
    std::map<qint32, QList<unsigned short>> levels;
    qint32 highest = -1;
    // Regions with a negative level get no slot and so are not drawn.
    for (auto it = data->regions.cbegin(); it != data->regions.cend(); ++it) {
        if (it->level < 0)
            continue;
        levels[it->level].append(it.key());
        highest = std::max(highest, it->level);
    }
    // With levels 0 to 2 this is 3, the height at which drawBoard puts the outline points. Without
    // a drawable region it is 0.
    levelSlots = highest + 1;
    // Deepest first; a deeper region lies higher, over the one around it.
    for (auto slot = levels.crbegin(); slot != levels.crend(); ++slot) {
        // The three lists grow in step: index i must mean the same region in each, as drawBoard
        // walks them together.
        for (unsigned short id : slot->second) {
            const RegionInfo& r = data->regions[id];
            outlines.append(r.boundaryPts);
            triangles.append(tesselator.triangulate(r.boundaryPts, r.level));
            states.append(r.state);
        }
    }
    rebuild = false;
}

bool VectorGroupWin::drawBoard(Board* board, int, int, int, bool, float tx, float ty, float tz,
                               const TykMath::Quaternion& rotation)
{
    double m[16];
    calcFaceMatrix(m, board, 0, tx, ty, tz, rotation);
    pickPlane(m, 1, reinterpret_cast<void*>(intptr_t(0 << 8)));
    endDraw();
    glPushMatrix();
    glMultMatrixd(m);
    setLineType(Dotted);
    setLineWidth(1.0f);
    if (VectorGroupData* data = widget ? widget->editedData() : nullptr) {
        if (rebuild)
            rebuildCaches(data);
        const TykMath::Rect2d box = data->bounds();
        // The points are in group coordinates but the board starts at the group's corner; this
        // takes away the offset that mousePress adds.
        glTranslated(-box.x1, -box.y1, 0);
        for (qsizetype i = 0; i < states.size(); ++i) {
            setColor(stateColour(states[i]));
            beginPrim(GL_TRIANGLES);
            for (const TykMath::Point3d& p : std::as_const(triangles[i]))
                vertex(float(p.x), float(p.y), float(p.z));
            endPrim();
            setColor(Yellow);
            beginPrim(GL_POINTS);
            for (const Point2d& p : std::as_const(outlines[i]))
                vertex(float(p.x), float(p.y), float(levelSlots));
            endPrim();
        }
    }
    endDraw();
    glPopMatrix();
    return true;
}
