// The two-dimensional view of the DXF workspace: boards as filled rectangles, shapes as their
// outlines, a grid, the selection band and the rotation indicator; mouse, wheel and keys become
// the model's selection, move and rotate operations, zooms and pans of the host area.
#pragma once

#include "curves/DoublePoint.h"
#include "curves/DoubleRect.h"
#include "dxf/DXFCommon.h"
#include "views/GLWin.h"

#include <QFont>
#include <QTimer>

#include <map>
#include <memory>
#include <set>
#include <vector>

class DXFModel;
class DXFModelItem;
class DXFWinShape;
class ViewArea;

class DXFWin : public GLWin {
    Q_OBJECT
public:
    // The view's input modes, numbered as the hosted views share them.
    enum : InputMode { Pointer = 0, Drag = 2, Zoom = 3, Pan = 4, Rotate = 5, RubberBand = 19 };

    // Model depths; the scene is turned half a turn about x, so more negative is nearer.
    static constexpr double TEXT_Z_VALUE = -4.0;
    static constexpr double EDIT_Z_VALUE = -3.0;
    static constexpr double SHAPE_Z_VALUE = -2.0;
    static constexpr double GRID_Z_VALUE = -1.0;
    static constexpr double BOARD_Z_VALUE = 0.0;

    DXFWin(ViewArea* area, const char* name = nullptr);
    ~DXFWin() override;

    // The host interface.
    QRect objectRect(float scale, int panX, int panY) override;
    ObjectPoint objectCoord(int, int) override { return ObjectPoint(); }
    QPoint screenCoord(int, int) override { return QPoint(0, 0); }
    bool mouseWheel(QWheelEvent* event) override;
    InputMode mousePress(QMouseEvent* event) override;
    bool mouseMove(QMouseEvent* event, InputMode& mode, const QPoint& last) override;
    bool mouseRelease(QMouseEvent* event, InputMode mode) override;
    int keyPress(QKeyEvent* event) override;
    bool keyRelease(QKeyEvent* event, InputMode mode) override;
    void keyButtonUpdate(int modifiers) override;
    void updateView() override;
    void updateView(int, int, int, int) override { updateView(); }

    // Model point under a widget pixel, and the pixel of a model point.
    DoublePoint objectCoord(const QPoint& p) const;
    QPoint screenCoord(const DoublePoint& p) const;

    virtual void setMode(InputMode mode);
    virtual void invalidateBounds();
    virtual void selectionUpdated(DXFModelItem* item);
    virtual bool inDragOrRotate() const { return mode == Drag || mode == Rotate; }
    virtual void pointerButtonClicked();
    virtual void panButtonClicked();
    virtual void zoomButtonClicked();
    virtual void setPreviewUnits(E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE units);
    virtual void zoomToBoundingBox(const DoubleRect& r);
    virtual bool inRotate() const { return mode == Rotate; }
    virtual void setModel(DXFModel* model);
    virtual void updateBoundingBox();
    virtual DXFWinShape* hitShape(const DoublePoint& p);
    virtual void saveMode() { savedMode = mode; }
    virtual void restoreMode() { setMode(savedMode); }
    virtual void computeGridSteps();

    // Zooms by the factor keeping the model point under the pixel in place.
    void zoomAbout(const QPoint& p, float factor);

    InputMode inputMode() const { return mode; }
    double gridStep() const { return _gridStep; }
    double majorStep() const { return _majorStep; }
    const DoubleRect& boundingBox() const { return _boundingBox; }
    bool gridShown() const { return showGrid; }
    bool bandShown() const { return showBand; }
    double rotateAngle() const { return _rotateAngle; }
    bool repaintIsPending() const { return repaintPending; }
    size_t drawingObjectCount() const { return shapes.size(); }
    DXFWinShape* drawingObject(DXFModelItem* item) const;
    // The model rectangle the host area shows.
    DoubleRect visibleRect() const;

signals:
    void createContextMenu(const QPoint& globalPosition);
    void rotateChanged(bool state);

public slots:
    void created(DXFModelItem* pItem);
    void removed(DXFModelItem* pItem);
    void updateAll();
    void rotateMode(bool on);
    void toggleGrid();
    void resetZoom();
    void viewTimerUpdate();
    void setSupressContextMenu(bool suppress) { suppressContextMenu = suppress; }

protected:
    void resizeGL(int w, int h) override;
    bool drawScene(int stepX, int stepY, bool interruptible, bool* labelsWanted) override;
    void drawOverlay() override {}
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class DXFWinShape;
    float _scale() const;
    int _areaWidth() const;
    int _areaHeight() const;
    void _hostUpdate();
    // Sets the host's pan as it is (the pan limits widen to hold it) and redraws.
    void _setPan(int x, int y);
    void _armBand(const DoublePoint& q);
    void _clickSelect(const QPoint& p, bool command);
    void _zoomClick(const QPoint& p, bool in);
    void _drawGrid();
    void _updateCursor();
    // The drawing objects' segments go through these (the capture sees them).
    void _segment(double x1, double y1, double x2, double y2, double z);
    void _strip(const DoublePoint* points, int count, double z);

    DXFModel* model = nullptr;
    InputMode mode = Pointer;
    InputMode savedMode = Pointer;
    bool repaintPending = false;
    bool boundsStale = false;
    bool suppressContextMenu = false;
    // A right press opened the menu: the window system's request for the same click is not.
    bool menuOpenedByPress = false;
    bool overSelection = false;
    bool panTool = false;
    bool bandArmed = false;
    bool temporaryPan = false;
    bool zoomDrag = false;
    bool showBand = false;
    bool showRotation = false;
    bool showGrid = true;
    bool showGridLabel = true;
    bool shiftDown = false;
    DoubleRect _boundingBox;
    DoublePoint zoomAnchor, dragLast, rotateLast, bandStart, bandEnd, rotateCentre;
    QPoint lastPixel;
    double rotateRest = 0;
    double _rotateAngle = 0;
    double rotateRadius = 0;
    double _gridStep = 1;
    double _majorStep = 5;
    std::unique_ptr<std::set<DXFModelItem*>> savedSelection;
    std::map<DXFModelItem*, DXFWinShape*> shapes;
    // The drawing objects' boxes in one flat list in the order of `shapes`, rebuilt after any
    // change: a frame of a deep zoom skips what it does not show without visiting each object.
    struct FlatEntry {
        DoubleRect box;
        DXFWinShape* object;
        bool board;
    };
    std::vector<FlatEntry> flat;
    bool flatStale = true;
    E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE previewUnits = E_DXF_MEASUREMENT_UNITS_COMBOBOX_VALUE_INCHES;
    QFont font;
    QTimer timer;
};
