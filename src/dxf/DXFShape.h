// One outline of the workspace: a chain of lines, arcs, ellipses and Bezier pieces joined end to
// start, which the shape owns. Polylines and splines are taken apart when a shape is made.
#pragma once

#include "dxf/DXFModelItem.h"

#include <QList>

#include <utility>

class DXFBoard;
class DXFEntity;

class DXFShape : public DXFModelItem {
    Q_OBJECT
public:
    static constexpr unsigned short kMagic = 0x5348; // "SH"
    static constexpr unsigned short kVersion = 1;
    // Two points meet when both coordinates differ by less than this.
    static constexpr double kTolerance = 0.000001;

    // Takes a line, arc, ellipse or Bezier over, or a polyline's members (the emptied polyline
    // stays the caller's), or holds a spline's Bezier pieces (the spline stays the caller's).
    DXFShape(DXFEntity* entity, DXFModelItem* parent);
    DXFShape(QList<DXFEntity*> entities, DXFModelItem* parent, QString name);
    DXFShape(const DXFShape& other);
    ~DXFShape() override;

    // An empty open shape for the loader to fill.
    static DXFShape* makeEmpty();

    DoubleRect getBoundingBox() override;
    void moveBy(double dx, double dy) override;
    void resize(double sx, double sy) override;
    void scale(double factor) override;
    void flip(double value, DoublePoint::Axis axis) override;
    void rotate(const DoublePoint& centre, double angle) override;
    bool save(Fio* fio) const override;
    bool load(Fio* fio) override;
    bool hit(DoublePoint point, double* distance, double tolerance) override;

    std::pair<DoublePoint, DoublePoint> getEndPoints() const;
    void setEndPoint(bool start, DoublePoint point);
    // Reverses the chain: the entities in reverse order, each reversed.
    void swapEndPoints();
    bool canAutoConnect() const;
    // The same for a shape whose end points are these.
    static bool canAutoConnect(const std::pair<DoublePoint, DoublePoint>& ends);
    bool itemIsOnBoard(DXFBoard* board) const;
    bool isClosed() const { return _closed; }
    const QList<DXFEntity*>& entities() const { return _entityList; }
    // The split across boards builds its shapes an entity at a time and hands the working shape
    // what is left; the shape owns what it is given and destroys what it held.
    void appendEntity(DXFEntity* e);
    void prependEntity(DXFEntity* e);
    void replaceEntities(const QList<DXFEntity*>& entities);
    // Gives up an entity without destroying it.
    void releaseEntity(DXFEntity* e);

    // Joins first then second into a new shape under first's parent; both are left empty for
    // the caller to destroy. Joins with a warning when the end of first is not second's start.
    static DXFShape* combine(DXFShape* first, DXFShape* second);
    // "Composite" followed by the next number of the counter that combine names its shapes by.
    static QString takeCompositeName();
    // The same in two steps: the number taken now, the name made from it when it is needed.
    static int takeCompositeNumber();
    static QString compositeName(int number);

private:
    DXFShape() : DXFModelItem(nullptr, QString()) {}
    void _updateClosed();

    QList<DXFEntity*> _entityList;
    bool _closed = false;
};
