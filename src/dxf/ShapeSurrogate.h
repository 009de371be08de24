// One chain during auto-connect: the selected shape it started from and, once it has joined,
// its working copy of the entities, which later joins extend in place. The model is touched
// only at the run's end, when each final chain becomes one new shape.
#pragma once

#include "curves/DoublePoint.h"

#include <QList>
#include <QString>

#include <deque>
#include <utility>

class DXFEntity;
class DXFModelItem;
class DXFShape;
class EndPointData;

class ShapeSurrogate {
public:
    // The two end points are the shape's start and end, each naming this chain; the caller's
    // end-point list takes them over.
    explicit ShapeSurrogate(DXFShape* shape);
    ~ShapeSurrogate();
    ShapeSurrogate(const ShapeSurrogate&) = delete;
    ShapeSurrogate& operator=(const ShapeSurrogate&) = delete;

    // Reverses the chain and exchanges its start and end.
    void swapEndPoints();
    // Appends second's chain to first's (first's end meets second's start); first takes
    // second's end and the next "Composite" name, second is left empty.
    static void combine(ShapeSurrogate* first, ShapeSurrogate* second);
    // A chain joined to itself: closed, with the next "Composite" name.
    void close();

    // Works on the chain's own copy from the first change on; the original shape stays whole.
    void setEndPoint(bool start, DoublePoint point);
    std::pair<DoublePoint, DoublePoint> getEndPoints() const;
    qsizetype entityCount() const;
    bool joined() const { return _joined; }
    DXFShape* original() const { return _pOriginal; }
    DXFModelItem* parentItem() const { return _pParent; }
    const QString& name() const { return _name; }
    int lastJoin() const { return _lastJoin; }
    void setLastJoin(int sequence) { _lastJoin = sequence; }
    // The chain's entities in chain order, handed over to the caller.
    QList<DXFEntity*> takeEntities();

    EndPointData* _pStart = nullptr;
    EndPointData* _pEnd = nullptr;

private:
    void _makeWorking();
    // Entity i in chain order (oriented as the chain runs only through _logical's callers).
    DXFEntity* _front() const;
    DXFEntity* _back() const;
    void _pushBack(DXFEntity* e);
    void _pushFront(DXFEntity* e);
    // Removes and returns the first (or last) entity in chain order, oriented along the chain.
    DXFEntity* _popFront();
    DXFEntity* _popBack();

    DXFShape* _pOriginal = nullptr;
    DXFModelItem* _pParent = nullptr;
    QString _name;
    // Reversing a long chain only flips this flag: the stored order and each stored entity are
    // the chain's reverse while it is set.
    std::deque<DXFEntity*> _entities;
    bool _reversed = false;
    bool _working = false;
    bool _joined = false;
    int _lastJoin = 0;
};
