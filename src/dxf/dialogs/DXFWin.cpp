// The workspace view: drawing, coordinate mapping, zoom, grid and the mouse and key rules.
#include "dxf/dialogs/DXFWin.h"

#include "core/TykSettings.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFModel.h"
#include "dxf/DXFModelItem.h"
#include "dxf/DXFShape.h"
#include "dxf/dialogs/DXFWinShape.h"
#include "widgets/Cursors.h"
#include "widgets/ViewArea.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

namespace {

// Rounds halves away from zero, the same on both sides: 2.5 gives 3 and -2.5 gives -3.
int nearest(double v)
{
    return int(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5));
}

// On macOS Qt reports the Command key as the Control modifier by default, so this test covers both
// platforms' habits.
bool commandHeld(Qt::KeyboardModifiers m)
{
    return m & Qt::ControlModifier;
}

// In radians. While rotation snaps, a pending turn no larger than this is held back.
constexpr double kOneDegree = 0.017453292519943295;
constexpr double kSnap = 0.2617993877991494; // 15 degrees

} // namespace

DXFWin::DXFWin(ViewArea* area, const char* name) : GLWin(area, name)
{
    TykSettings settings(QStringLiteral("dxf"));
    _ambientLight = settings.value(QStringLiteral("/state/view/ambient"), 2).toInt();
    _lightPos = settings.value(QStringLiteral("/state/view/pos"), 0).toInt();
    setSurfaceProperties(Finish(settings.value(QStringLiteral("defaultFinish"), 0).toInt()));
    enableOrtho(true);
    enableRender(false);
    // Without tracking, moves arrive just while a button is down, and the hover test that sets
    // overSelection would not run.
    setMouseTracking(true);
    font.setPointSize(16);
    font.setWeight(QFont::Weight(600));
    // The timer gathers repaint requests: code sets repaintPending, and at most one update per 30
    // ms follows.
    timer.setInterval(30);
    connect(&timer, &QTimer::timeout, this, &DXFWin::viewTimerUpdate);
    timer.start();
}

// The drawing objects belong to this view and are deleted here; the model items they show are not.
DXFWin::~DXFWin()
{
    for (auto& entry : shapes)
        delete entry.second;
    shapes.clear();
    savedSelection.reset();
}

// Zero means that there is no usable mapping between pixels and model units. Callers test for it
// before they divide.
float DXFWin::_scale() const
{
    return host ? host->scale() : 0.0f;
}

int DXFWin::_areaWidth() const
{
    return host ? host->width() : width();
}

int DXFWin::_areaHeight() const
{
    return host ? host->height() : height();
}

void DXFWin::_hostUpdate()
{
    if (host)
        host->updateArea(true);
    else
        updateView();
}

void DXFWin::_setPan(int x, int y)
{
    if (!host)
        return;
    host->setZoomAndPan(host->currentScale(), x, y);
    host->updateArea(true);
}

// Undoes pan, then scale: at scale 2 with a pan of 100, pixel 300 is (300 - 100) / 2 = 100.
// Without a host or a scale the answer is the origin, which callers cannot tell from a real point.
DoublePoint DXFWin::objectCoord(const QPoint& p) const
{
    const float s = _scale();
    if (s == 0.0f || !host)
        return DoublePoint(0, 0);
    return DoublePoint((p.x() - host->panX()) / double(s), (p.y() - host->panY()) / double(s));
}

// The inverse of objectCoord, rounded to whole pixels: 100 at scale 2 with a pan of 100 is pixel
// 300.
QPoint DXFWin::screenCoord(const DoublePoint& p) const
{
    const float s = _scale();
    if (!host)
        return QPoint(0, 0);
    return QPoint(nearest(p.x * s) + host->panX(), nearest(p.y * s) + host->panY());
}

QRect DXFWin::objectRect(float scale, int, int)
{
    // The box is computed lazily, so it has to be refreshed before it is read.
    updateBoundingBox();
    const DoubleRect& b = _boundingBox;
    const double s = scale;
    const int left = int(b.minX * s + 0.5), top = int(b.minY * s + 0.5);
    // At least a pixel a side: a drawing of one vertical line still has a place to fit.
    const int w = std::max(1, int((b.maxX - b.minX) * s + 0.5));
    const int h = std::max(1, int((b.maxY - b.minY) * s + 0.5));
    return QRect(left, top, w, h);
}

DoubleRect DXFWin::visibleRect() const
{
    const DoublePoint lo = objectCoord(QPoint(0, 0));
    // The last pixel has index width - 1, so an 800 pixel area spans pixels 0 to 799.
    const DoublePoint hi = objectCoord(QPoint(_areaWidth() - 1, _areaHeight() - 1));
    return DoubleRect{lo.x, lo.y, hi.x, hi.y};
}

// Makes connections and does not walk items that exist already. A shape appears when created is
// signalled, so the model has to be set before it is filled.
void DXFWin::setModel(DXFModel* m)
{
    model = m;
    connect(m, &DXFModel::created, this, &DXFWin::created);
    connect(m, &DXFModel::removed, this, &DXFWin::removed);
    connect(m, &DXFModel::updateAll, this, &DXFWin::updateAll);
    connect(m, &DXFModel::updateScale, this, &DXFWin::resetZoom);
}

void DXFWin::created(DXFModelItem* item)
{
    // Just shapes and boards are drawn; other items get no drawing object, and drawingObject
    // returns null for them.
    if (!item || !(qobject_cast<DXFShape*>(item) || qobject_cast<DXFBoard*>(item)))
        return;
    // A second object for the same item would replace the first in the map, which then would never
    // be deleted.
    if (shapes.count(item))
        return;
    auto* object = new DXFWinShape(this, item);
    shapes[item] = object;
    connect(item, &DXFModelItem::update, object, &DXFWinShape::doUpdate);
    connect(item, &DXFModelItem::updateSelection, object, &DXFWinShape::doUpdateSelection);
    object->doUpdate();
}

void DXFWin::removed(DXFModelItem* item)
{
    auto it = shapes.find(item);
    if (it != shapes.end()) {
        delete it->second;
        shapes.erase(it);
    }
    // A band selection in progress may remember this item. A stale pointer left in the set could
    // later match a new item at the same address.
    if (savedSelection)
        savedSelection->erase(item);
    // The flat list still points to the deleted object. Marking it stale makes drawScene rebuild
    // it before reading it.
    invalidateBounds();
}

void DXFWin::updateAll()
{
    for (auto& entry : shapes)
        entry.second->doUpdate();
}

DXFWinShape* DXFWin::drawingObject(DXFModelItem* item) const
{
    auto it = shapes.find(item);
    return it == shapes.end() ? nullptr : it->second;
}

// Marks three things that are settled later: the bounds in updateBoundingBox, the flat list in
// drawScene and the repaint in the timer. Many changes in a row thus cost one recomputation.
void DXFWin::invalidateBounds()
{
    boundsStale = true;
    flatStale = true;
    repaintPending = true;
}

void DXFWin::selectionUpdated(DXFModelItem*)
{
    repaintPending = true;
}

void DXFWin::updateView()
{
    repaintPending = true;
}

void DXFWin::viewTimerUpdate()
{
    if (!repaintPending)
        return;
    // Cleared before the update, so a request made meanwhile is kept for the next tick.
    repaintPending = false;
    update();
}

void DXFWin::updateBoundingBox()
{
    if (!boundsStale)
        return;
    _boundingBox = DoubleRect();
    bool first = true;
    for (const auto& entry : shapes) {
        const DoubleRect& b = entry.second->box();
        // The first box is copied whole, since merging it into the default rectangle would mix
        // that rectangle's own values in. Boxes from 10 to 20 and from 50 to 60 give 10 to 60.
        // With no shapes the default rectangle stays.
        if (first) {
            _boundingBox = b;
            first = false;
            continue;
        }
        _boundingBox.minX = std::min(_boundingBox.minX, b.minX);
        _boundingBox.minY = std::min(_boundingBox.minY, b.minY);
        _boundingBox.maxX = std::max(_boundingBox.maxX, b.maxX);
        _boundingBox.maxY = std::max(_boundingBox.maxY, b.maxY);
    }
    boundsStale = false;
}

// ---- Tools and modes ----

void DXFWin::pointerButtonClicked()
{
    setMode(Pointer);
    overSelection = panTool = bandArmed = temporaryPan = false;
}

void DXFWin::panButtonClicked()
{
    // The pan tool is a flag on top of Pointer mode. A left press then enters Pan, and the release
    // returns to Pointer with the flag still set, ready for the next drag.
    panTool = true;
    overSelection = bandArmed = temporaryPan = false;
    setMode(Pointer);
}

void DXFWin::zoomButtonClicked()
{
    overSelection = panTool = bandArmed = temporaryPan = false;
    setMode(Zoom);
}

void DXFWin::rotateMode(bool on)
{
    setMode(on ? Rotate : Pointer);
}

void DXFWin::toggleGrid()
{
    showGrid = !showGrid;
    repaintPending = true;
}

void DXFWin::setPreviewUnits(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE units)
{
    previewUnits = units;
    // The steps depend on the preview units, so they are recomputed before the redraw. Item
    // coordinates are not touched.
    computeGridSteps();
    _hostUpdate();
}

void DXFWin::setMode(InputMode next)
{
    if (next != mode) {
        // The mode is changed before rotateChanged is emitted. A slot that answers with
        // rotateMode(false) then finds nothing to change, and the rotation is not ended twice.
        if (mode == Rotate) {
            if (model)
                model->endRotate();
            showRotation = false;
            mode = next;
            emit rotateChanged(false);
        } else {
            mode = next;
        }
        if (mode == Rotate) {
            const DoubleRect r = model ? model->startRotate() : DoubleRect();
            // The guide circle sits at the middle of the rectangle and takes the larger half side
            // as radius: 40 by 20 from the origin gives centre (20, 10) and radius 20.
            rotateCentre = DoublePoint((r.minX + r.maxX) / 2, (r.minY + r.maxY) / 2);
            rotateRadius = std::max((r.maxX - r.minX) / 2, (r.maxY - r.minY) / 2);
            rotateRest = _rotateAngle = 0;
            showRotation = true;
            emit rotateChanged(true);
        }
        showBand = mode == RubberBand;
    }
    // Done even when the mode stays the same, because flags that affect the cursor, such as
    // overSelection, may have changed.
    _updateCursor();
    _hostUpdate();
}

// The mode's cursor comes first, then the one for hovering over the selection, then the arrow. A
// mode cursor that is null falls through to the next choice.
void DXFWin::_updateCursor()
{
    const QCursor* c = nullptr;
    switch (mode) {
    case Drag: c = moveCursor; break;
    case Zoom: c = zoomDrag ? magZoomCursor : magPlusCursor; break;
    case Pan: c = panCursor; break;
    case Rotate: c = rotateCursor; break;
    default: break;
    }
    if (c)
        setCursor(*c);
    else if (overSelection)
        setCursor(Qt::SizeAllCursor);
    else if (myArrowCursor)
        setCursor(*myArrowCursor);
    else
        setCursor(Qt::ArrowCursor);
}

// ---- Zoom and grid ----

void DXFWin::resizeGL(int w, int h)
{
    GLWin::resizeGL(w, h);
    // The steps follow from the longer side of the area, so a new size needs new ones.
    computeGridSteps();
}

void DXFWin::computeGridSteps()
{
    _gridStep = 1;
    const float s = _scale();
    if (s == 0.0f || !model) {
        _majorStep = 5 * _gridStep;
        return;
    }
    const double f = DXFCommon::s_rInstance.getMeasurementUnitConversionFactor(
        E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE(model->units()), previewUnits);
    // The longer side of the view in preview units, so the grid falls on round values of the unit
    // shown and not of the model's unit.
    const double span = std::max(_areaWidth(), _areaHeight()) * f / s;
    static const double table[3] = {2.0, 2.0, 2.5};
    // Starting at index 1 makes the step grow as 2, 5, 10, 20 and shrink as 0.5, 0.2, 0.1. A span
    // of 1000 stops at 20, which gives 50 lines; a span of 10 stops at 0.2, also 50 lines.
    int k = 1;
    double b = 1;
    if (span / b > 50)
        while (span / b > 50) {
            b *= table[k];
            k = (k + 1) % 3;
        }
    while (span / b < 25) {
        b /= table[k];
        k = (k + 1) % 3;
    }
    // Converted back to model units, in which the grid is drawn.
    _gridStep = b / f;
    _majorStep = 5 * _gridStep;
}

void DXFWin::zoomToBoundingBox(const DoubleRect& r)
{
    // Asking the scale first stores the host's fit as its default, so that the host does not
    // fit again at the next frame and undo this zoom.
    const float s = _scale();
    if (s == 0.0f || !host)
        return;
    const double wa = _areaWidth(), ha = _areaHeight();
    // The tighter axis decides, and 0.8 leaves a tenth free on either side. An 800 by 600 area at
    // scale 1 with a 400 by 100 box gives 0.8 * min(2, 6) = 1.6.
    const double factor = 0.8 * std::min(wa / s / (r.maxX - r.minX), ha / s / (r.maxY - r.minY));
    // A box flat in one axis divides to infinity there, and the other axis decides. If both are
    // flat, the cap keeps the value finite as a float.
    if (factor > 0)
        host->zoom(float(std::min(factor, 1e30)), false);
    // The scale is read back from the host, and the centring below works with that value, not with
    // the one asked for.
    const double s2 = host->currentScale();
    const double cx = (r.minX + r.maxX) / 2, cy = (r.minY + r.maxY) / 2;
    computeGridSteps();
    // Puts the box centre in the middle of the area: with width 800, centre 200 and scale 1.6 the
    // pan is 400 - 320 = 80.
    _setPan(int(wa / 2) - nearest(cx * s2), int(ha / 2) - nearest(cy * s2));
}

void DXFWin::resetZoom()
{
    if (!host)
        return;
    host->resetView();
    updateBoundingBox();
    zoomToBoundingBox(_boundingBox);
}

// Zooms while the model point under p stays under p. The point is mapped before and after the
// zoom, and the pan takes up the difference. If p is pixel 100 at pan 0 and the scale goes from 1
// to 2, the point reads 100, then 50; the pan moves by -100 and pixel 100 means 100 again.
void DXFWin::zoomAbout(const QPoint& p, float factor)
{
    if (!host || _scale() == 0.0f)
        return;
    const DoublePoint before = objectCoord(p);
    host->zoom(factor, false);
    const DoublePoint after = objectCoord(p);
    const double s = host->currentScale();
    computeGridSteps();
    _setPan(host->panX() + nearest((after.x - before.x) * s), host->panY() + nearest((after.y - before.y) * s));
}

void DXFWin::_zoomClick(const QPoint& p, bool in)
{
    // The factors are the square root of two and its inverse, so two clicks double or halve the
    // scale and opposite clicks cancel out.
    zoomAbout(p, in ? 1.4142135f : 0.70710677f);
}

bool DXFWin::mouseWheel(QWheelEvent* event)
{
    const QPoint p = ViewArea::roundedPosition(event->position());
    // A negative wheel angle zooms in. The two factors are reciprocal, so a notch each way returns
    // to the same scale.
    zoomAbout(p, event->angleDelta().y() < 0 ? 1.2f : 1.0f / 1.2f);
    return true;
}

// ---- Hit test and selection ----

DXFWinShape* DXFWin::hitShape(const DoublePoint& p)
{
    const float s = _scale();
    if (s == 0.0f)
        return nullptr;
    // Five pixels in model units, so the catch distance looks the same at each zoom: at scale 2 it
    // is 2.5 units.
    const double tolerance = 5.0 / s;
    double best = 2 * tolerance;
    DXFWinShape* kept = nullptr;
    const double grow = tolerance + 0.000001;
    for (const auto& entry : shapes) {
        DXFWinShape* o = entry.second;
        if (!o->item()->isActive())
            continue;
        const DoubleRect& b = o->box();
        // A cheap rejection by box, widened by the tolerance, spares the exact hit test for shapes
        // that are far away.
        if (p.x < b.minX - grow || p.x > b.maxX + grow || p.y < b.minY - grow || p.y > b.maxY + grow)
            continue;
        double d = 0;
        // The comparison is strict, so of two shapes equally near, the one met first in the map is
        // kept.
        if (o->item()->hit(p, &d, tolerance) && d < best) {
            kept = o;
            best = d;
        }
    }
    return kept;
}

// Remembers the start of a possible band without showing it. mouseMove turns it into RubberBand
// mode once the pointer has gone far enough, so a plain click draws no band.
void DXFWin::_armBand(const DoublePoint& q)
{
    bandStart = bandEnd = q;
    setMode(Pointer);
    bandArmed = true;
}

// A plain click clears the selection first, so the toggle below selects the shape that was hit,
// and a click on empty ground leaves nothing selected. With Control held the toggle adds or takes
// away one shape.
void DXFWin::_clickSelect(const QPoint& p, bool command)
{
    if (!model)
        return;
    if (!command)
        model->selectAll(false);
    if (DXFWinShape* h = hitShape(objectCoord(p)))
        h->item()->setSelected(!h->item()->isSelected());
}

// ---- Mouse ----

ViewObject::InputMode DXFWin::mousePress(QMouseEvent* event)
{
    const QPoint p = ViewArea::roundedPosition(event->position());
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool shift = mods & Qt::ShiftModifier, command = commandHeld(mods);
    const Qt::MouseButton b = event->button();
    if (b == Qt::RightButton && !shift && !command) {
        if (mode == Zoom) {
            _zoomClick(p, false);
        } else if (mode == Pointer) {
            suppressContextMenu = false;
            // One click, one menu: the window system's own request for it is ignored.
            menuOpenedByPress = true;
            emit createContextMenu(event->globalPosition().toPoint());
        }
        return mode;
    }
    if (b == Qt::RightButton && shift) {
        // Saved before the mode changes, as the release goes back to it.
        saveMode();
        lastPixel = p;
        setMode(Pan);
        temporaryPan = true;
        suppressContextMenu = true;
        return mode;
    }
    if (b == Qt::LeftButton) {
        if (mode == Pointer && panTool) {
            lastPixel = p;
            setMode(Pan);
            return mode;
        }
        // The mode to return to is not saved here: keyButtonUpdate did that when Shift went down.
        if (shift) {
            zoomAnchor = objectCoord(p);
            // Set ahead of setMode, which picks the zoom cursor by this flag.
            zoomDrag = true;
            setMode(Zoom);
            return mode;
        }
        switch (mode) {
        case Pointer:
            // A press on the selection starts a move. With Control held it falls through to the
            // selection code, so a selected shape can be taken out again.
            if (overSelection && !command) {
                dragLast = objectCoord(p);
                setMode(Drag);
                if (model)
                    model->startTranslate();
                return mode;
            }
            if (!bandArmed)
                _armBand(objectCoord(p));
            _clickSelect(p, command);
            break;
        case Zoom: _zoomClick(p, true); break;
        case Rotate:
            rotateLast = objectCoord(p);
            // A remainder from the last drag must not leak into this one; the angle already
            // applied is kept.
            rotateRest = 0;
            break;
        case RubberBand: _clickSelect(p, command); break;
        default:
            _armBand(objectCoord(p));
            _clickSelect(p, command);
            break;
        }
        return mode;
    }
    // Reached by buttons not handled above, such as the middle one, or the right one with Control.
    if (mode == Zoom)
        _zoomClick(p, false);
    return mode;
}

bool DXFWin::mouseMove(QMouseEvent* event, InputMode&, const QPoint&)
{
    const float s = _scale();
    if (s == 0.0f)
        return false;
    const QPoint p = ViewArea::roundedPosition(event->position());
    const DoublePoint q = objectCoord(p);
    const bool command = commandHeld(event->modifiers());
    switch (mode) {
    case Pointer: {
        if ((event->buttons() & Qt::LeftButton) && panTool) {
            const QPoint d = p - lastPixel;
            // The squared distance saves a root: more than 100 means more than 10 pixels.
            if (temporaryPan || d.x() * d.x() + d.y() * d.y() > 100) {
                lastPixel = p;
                setMode(Pan);
                break;
            }
        }
        DXFWinShape* h = hitShape(q);
        if (!h || panTool || !h->item()->isSelected()) {
            const bool was = overSelection;
            overSelection = false;
            if (was)
                _updateCursor();
            // The threshold is 10 pixels in model units, so a slightly shaky click does not become
            // a band. At scale 2 that is 5 units.
            if (bandArmed && std::hypot(q.x - bandStart.x, q.y - bandStart.y) > 10.0 / s) {
                if (command && model) {
                    const QList<DXFModelItem*> sel = model->selectedItems();
                    // With Control held the band adds to the selection: the items selected now are
                    // remembered, and the band will not deselect them.
                    savedSelection = std::make_unique<std::set<DXFModelItem*>>(sel.begin(), sel.end());
                }
                bandEnd = q;
                setMode(RubberBand);
            }
        } else if (!overSelection) {
            overSelection = true;
            setCursor(*moveCursor);
        }
        break;
    }
    case Drag:
        // Each move passes on just the step since the last one, so dragLast has to advance every
        // time or steps would be applied twice.
        if (model)
            model->translateSelectedItemsBy(q.x - dragLast.x, q.y - dragLast.y, true);
        dragLast = q;
        _hostUpdate();
        break;
    case Zoom:
        if (zoomDrag) {
            const double d = q.y - zoomAnchor.y;
            // Moves of up to a pixel are ignored. Beyond that each event zooms by two percent
            // about the middle of the view, inwards when the pointer goes down.
            if (std::fabs(d) > 1.0 / s) {
                zoomAbout(QPoint(_areaWidth() / 2, _areaHeight() / 2), d > 0 ? 1.02f : 1.0f / 1.02f);
                // The zoom has changed what the pixel means, so the anchor is mapped again under
                // the new scale.
                zoomAnchor = objectCoord(p);
            }
        }
        break;
    case Pan:
        // Panning is tracked in pixels, since it shifts the model coordinates under the pointer.
        if (host)
            host->pan(p.x() - lastPixel.x(), p.y() - lastPixel.y());
        lastPixel = p;
        _hostUpdate();
        break;
    case Rotate: {
        if (!(event->buttons() & Qt::LeftButton))
            break;
        const DoublePoint c = rotateCentre;
        // At the centre itself there is no direction, so the angle counts as 0.
        const auto angleOf = [&c](const DoublePoint& a) {
            if (std::fabs(a.x - c.x) < 1e-12 && std::fabs(a.y - c.y) < 1e-12)
                return 0.0;
            return std::atan2(a.y - c.y, a.x - c.x);
        };
        // rotateRest is the turn made by the pointer but not yet applied to the items, so
        // _rotateAngle + rotateRest follows the pointer.
        rotateRest += angleOf(q) - angleOf(rotateLast);
        double target = _rotateAngle + rotateRest;
        if (command) {
            if (std::fabs(rotateRest) > kOneDegree) {
                const double quotient = target / kSnap;
                // Rounds to the nearest multiple of the snap step. From angle 0 a pending 0.2
                // gives a quotient of about 0.76 and so a target of 0.262; the remainder becomes
                // about -0.062, and later moves still measure from the true pointer angle.
                target = std::trunc(quotient + (quotient >= 0 ? 0.5 : -0.5)) * kSnap;
            } else {
                target = _rotateAngle;
            }
        }
        if (target != _rotateAngle) {
            // The model gets the difference alone, as its items have already turned by the old
            // angle.
            const double delta = target - _rotateAngle;
            rotateRest -= delta;
            _rotateAngle = target;
            if (model)
                model->rotateSelectedItemsBy(delta, true);
        }
        rotateLast = q;
        _hostUpdate();
        break;
    }
    case RubberBand: {
        bandEnd = q;
        if (!model)
            break;
        const QList<DXFModelItem*> selected = model->selectedItems();
        // Starts as the selected items and loses those found inside the band. What remains has
        // left the band and is deselected below.
        std::set<DXFModelItem*> rest(selected.begin(), selected.end());
        // Sorting the corners lets the band be drawn in any direction, and the small margin admits
        // shapes that lie exactly on its edge.
        const double loX = std::min(bandStart.x, bandEnd.x) - 0.000001, hiX = std::max(bandStart.x, bandEnd.x) + 0.000001;
        const double loY = std::min(bandStart.y, bandEnd.y) - 0.000001, hiY = std::max(bandStart.y, bandEnd.y) + 0.000001;
        for (const auto& entry : shapes) {
            DXFModelItem* item = entry.first;
            const DoubleRect& b = entry.second->box();
            // A shape must lie wholly inside the band; an overlap is not enough.
            if (!item->isActive() || b.minX < loX || b.maxX > hiX || b.minY < loY || b.maxY > hiY)
                continue;
            rest.erase(item);
            if (!item->isSelected())
                item->setSelected(true);
        }
        for (DXFModelItem* item : rest) {
            if (savedSelection && savedSelection->count(item))
                continue;
            // A band can select a board but does not deselect one.
            if (qobject_cast<DXFBoard*>(item))
                continue;
            item->setSelected(false);
        }
        _hostUpdate();
        break;
    }
    default: break;
    }
    return true;
}

bool DXFWin::mouseRelease(QMouseEvent*, InputMode)
{
    switch (mode) {
    // The press never became a band, so later moves must not start one.
    case Pointer: bandArmed = false; break;
    case Drag:
        if (model)
            model->endTranslate();
        setMode(Pointer);
        break;
    case Zoom:
        if (zoomDrag) {
            zoomDrag = false;
            restoreMode();
        } else {
            // This release ended a zoom click, so no context menu should follow it.
            suppressContextMenu = true;
        }
        break;
    case Pan:
        if (temporaryPan) {
            suppressContextMenu = true;
            temporaryPan = false;
            // A pan begun with Shift and the right button goes back to the saved mode; one from
            // the pan tool goes back to Pointer.
            restoreMode();
        } else {
            setMode(Pointer);
        }
        break;
    case Rotate:
        // Rotate mode outlasts the button, so several drags can follow each other. The rotation is
        // ended in setMode, when the mode is left.
        if (model)
            emit model->selectionChanged();
        break;
    case RubberBand:
        // The remembered selection serves one band; kept longer, it would shield its items from
        // the next one.
        savedSelection.reset();
        showBand = false;
        bandArmed = false;
        setMode(Pointer);
        break;
    default: break;
    }
    return true;
}

void DXFWin::contextMenuEvent(QContextMenuEvent* event)
{
    // The flag swallows one request and is then cleared. Checking the reason lets the keyboard's
    // menu key through even if a press has set it.
    const bool byPress = menuOpenedByPress && event->reason() == QContextMenuEvent::Mouse;
    menuOpenedByPress = false;
    if (suppressContextMenu || byPress)
        return;
    emit createContextMenu(event->globalPos());
}

// ---- Keys ----

int DXFWin::keyPress(QKeyEvent* event)
{
    // Selecting everything in the middle of a drag or rotation would change the set of items being
    // moved.
    if (inDragOrRotate())
        return 0;
    if (event->key() == Qt::Key_A && commandHeld(event->modifiers())) {
        if (model)
            model->selectAll(true);
        return 1;
    }
    return 0;
}

bool DXFWin::keyRelease(QKeyEvent*, InputMode)
{
    return false;
}

void DXFWin::keyButtonUpdate(int modifiers)
{
    // The host keeps the Shift key to itself and reports the change here.
    const bool shift = modifiers & Qt::ShiftModifier;
    // Just a change of Shift matters; a repeated report would save the temporary mode over the
    // real one.
    if (shift == shiftDown)
        return;
    shiftDown = shift;
    if (shift) {
        if (inDragOrRotate())
            return;
        // Saved even if no button is down, so that a Shift and left drag started later has a mode
        // to return to.
        saveMode();
        if (QGuiApplication::mouseButtons() & Qt::LeftButton)
            setMode(Zoom);
    } else if (mode != Rotate && mode != Drag) {
        temporaryPan = false;
        suppressContextMenu = false;
        // If a zoom drag is still running, mouseRelease restores the mode instead.
        if (!zoomDrag)
            restoreMode();
    }
}

// ---- Drawing ----

void DXFWin::_segment(double x1, double y1, double x2, double y2, double z)
{
    // Needs an open GL_LINES batch; the two vertices make one segment.
    vertex(float(x1), float(y1), float(z));
    vertex(float(x2), float(y2), float(z));
}

// Writes a polyline as separate pairs, because the outlines share one GL_LINES batch. Four points
// give three segments; one point or none gives nothing.
void DXFWin::_strip(const DoublePoint* points, int count, double z)
{
    for (int i = 1; i < count; ++i)
        _segment(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, z);
}

bool DXFWin::drawScene(int, int, bool, bool* labelsWanted)
{
    if (labelsWanted)
        *labelsWanted = false;
    endDraw();
    setLighting(false);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    // Smoothed lines carry their coverage in alpha; written into the frame, it would show the
    // window behind through the view.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    glPushMatrix();
    const double s = m_viewScale;
    // Half a turn about the x axis flips y, so that model y grows downwards like pixel y.
    glRotated(180, 1, 0, 0);
    if (s == 0 || !host) {
        // This early way out has to undo the matrix push and the colour mask, just like the normal
        // end.
        glPopMatrix();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        return true;
    }
    // The base scales depth with the zoom; at a deep zoom the depths would leave the
    // projection's range and nothing would be drawn.
    glScaled(1, 1, 1 / s);
    glTranslated(-m_width / (2 * s), -m_height / (2 * s), 0);

    const DoubleRect visible = visibleRect();
    const auto overlaps = [&visible](const DoubleRect& b) {
        return b.minX <= visible.maxX && visible.minX <= b.maxX && b.minY <= visible.maxY && visible.minY <= b.maxY;
    };
    // Lines get thinner when zoomed out, within limits: scale 0.2 gives width 0.5 and scale 3
    // gives 1.
    setLineWidth(float(std::clamp(s, 0.5, 1.0)));
    // The flat list holds copies of the boxes for a fast visibility test. A changed box therefore
    // shows up here only after invalidateBounds.
    if (flatStale) {
        flat.clear();
        flat.reserve(shapes.size());
        for (const auto& entry : shapes)
            flat.push_back({entry.second->box(), entry.second, qobject_cast<DXFBoard*>(entry.first) != nullptr});
        flatStale = false;
    }
    // Points into flat, which must not change again before the frame is done.
    std::vector<const FlatEntry*> shown;
    for (const FlatEntry& e : flat)
        if (overlaps(e.box))
            shown.push_back(&e);
    // Boards first, then the outlines in one batch per colour.
    for (const FlatEntry* e : shown)
        if (e->board && e->object->item()->isActive())
            e->object->drawBoard(e->object->item()->isSelected());
    // Blue unselected outlines come first and red selected ones second. Selection is read from the
    // items in each frame, so a change of it needs a repaint but no new flat list.
    for (int pass = 0; pass < 2; ++pass) {
        const bool selected = pass == 1;
        setColor(selected ? QColor::fromRgbF(1, 0, 0) : QColor::fromRgbF(0, 0, 1));
        beginPrim(GL_LINES);
        for (const FlatEntry* e : shown) {
            DXFModelItem* item = e->object->item();
            if (!e->board && item->isSelected() == selected && item->isActive())
                e->object->drawShape(s, visible);
        }
        endPrim();
    }
    if (showGrid)
        _drawGrid();
    if (showBand) {
        setColor(QColor::fromRgbF(0.1f, 0.1f, 0.1f));
        setLineWidth(2);
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(4, 0x3333);
        const double x1 = std::min(bandStart.x, bandEnd.x), x2 = std::max(bandStart.x, bandEnd.x);
        const double y1 = std::min(bandStart.y, bandEnd.y), y2 = std::max(bandStart.y, bandEnd.y);
        beginPrim(GL_LINE_LOOP);
        vertex(float(x1), float(y1), float(EDIT_Z_VALUE));
        vertex(float(x1), float(y2), float(EDIT_Z_VALUE));
        vertex(float(x2), float(y2), float(EDIT_Z_VALUE));
        vertex(float(x2), float(y1), float(EDIT_Z_VALUE));
        endPrim();
        glDisable(GL_LINE_STIPPLE);
    }
    if (showRotation) {
        setColor(QColor::fromRgbF(0, 0.71f, 0.97f));
        setLineWidth(2);
        const int n = DXFWinShape::segmentsFor(2 * M_PI * rotateRadius, s * 0.4);
        beginPrim(GL_LINE_STRIP);
        // Runs to n inclusive, so the last point repeats the first and closes the circle.
        for (int k = 0; k <= n; ++k) {
            const double t = 2 * M_PI * k / n;
            vertex(float(rotateCentre.x + rotateRadius * std::cos(t)), float(rotateCentre.y + rotateRadius * std::sin(t)),
                   float(EDIT_Z_VALUE));
        }
        endPrim();
        // Half of the diameter that marks the angle; adding and subtracting it gives both ends. At
        // angle 0 the line is horizontal.
        const double cx = rotateRadius * std::cos(_rotateAngle), cy = rotateRadius * std::sin(_rotateAngle);
        beginPrim(GL_LINES);
        vertex(float(rotateCentre.x - cx), float(rotateCentre.y - cy), float(EDIT_Z_VALUE));
        vertex(float(rotateCentre.x + cx), float(rotateCentre.y + cy), float(EDIT_Z_VALUE));
        endPrim();
    }
    glPopMatrix();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return true;
}

void DXFWin::_drawGrid()
{
    const DoubleRect v = visibleRect();
    glDisable(GL_LINE_SMOOTH);
    setLineWidth(1);
    const QColor grey = QColor::fromRgbF(0.3f, 0.3f, 0.3f), major = QColor::fromRgbF(0, 0.5f, 0);
    const double step = _gridStep;
    if (!(step > 0))
        return;
    const auto lines = [&](double lo, double hi, bool vertical) {
        // Whole multiples of the step inside the range: from 12 to 48 with step 20 the indices are
        // 1 and 2, for lines at 20 and 40.
        const long first = long(std::ceil(lo / step)), last = long(std::floor(hi / step));
        // Only a corrupt scale gives more lines than pixels.
        if (last - first > 100000)
            return;
        for (long i = first; i <= last; ++i) {
            // Counting from the origin keeps the major lines in place while the view pans.
            // Negative indices work too, as -5 % 5 is 0.
            const bool isMajor = i % 5 == 0;
            setColor(isMajor ? major : grey);
            if (isMajor) {
                glDisable(GL_LINE_STIPPLE);
            } else {
                glEnable(GL_LINE_STIPPLE);
                glLineStipple(2, 0x5555);
            }
            // Multiplied from the index and not summed up, so rounding errors do not pile up
            // across the view.
            const double c = double(i) * step;
            // Each line is its own batch, because OpenGL does not allow the stipple to change
            // between begin and end.
            beginPrim(GL_LINES);
            if (vertical) {
                vertex(float(c), float(v.minY), float(GRID_Z_VALUE));
                vertex(float(c), float(v.maxY), float(GRID_Z_VALUE));
            } else {
                vertex(float(v.minX), float(c), float(GRID_Z_VALUE));
                vertex(float(v.maxX), float(c), float(GRID_Z_VALUE));
            }
            endPrim();
        }
    };
    lines(v.minX, v.maxX, true);
    lines(v.minY, v.maxY, false);
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
}
