// The drawing object of one board or shape in the workspace view: it keeps the item's box as
// the item last reported it and draws the item's outlines.
#pragma once

#include "curves/DoubleRect.h"

#include <QObject>

class DXFEntity;
class DXFModelItem;
class DXFWin;

class DXFWinShape : public QObject {
    Q_OBJECT
public:
    // The most segments one entity is drawn with, however long it is and however far the view
    // is zoomed in.
    static constexpr int kMaxSegments = 4096;

    DXFWinShape(DXFWin* view, DXFModelItem* item);

    // Segments of about 0.4 pixels along a piece of that length (model units) at the scale.
    static int segmentsFor(double length, double scale);

    // Emits the item's outlines as segments into the view's open line batch; entities whose box
    // misses the visible rectangle are passed over.
    virtual void drawShape(double scale, const DoubleRect& visible);
    // The board's quad and edges (the view's board pass).
    void drawBoard(bool selected);

    DXFModelItem* item() const { return _item; }
    const DoubleRect& box() const { return _box; }

    double depth;
    double boardDepth;

public slots:
    void doUpdate();
    void doUpdateSelection(DXFModelItem* item);

private:
    void _drawEntity(DXFEntity* entity, double scale, const DoubleRect& visible);

    DXFWin* _view;
    DXFModelItem* _item;
    DoubleRect _box;
};
