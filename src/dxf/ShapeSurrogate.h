// One chain during auto-connect: the selected shape it started from and, once it has joined,
// its working copy of the entities, which later joins extend in place. The model is touched
// only at the run's end, when each final chain becomes one new shape.
#pragma once

#include "curves/DoublePoint.h"
#include "dxf/EndPointData.h"

#include <QList>
#include <QString>

#include <memory_resource>
#include <utility>
#include <vector>

class DXFEntity;
class DXFModelItem;
class DXFShape;

class ShapeSurrogate {
public:
    // A chain of the shape. Its two end points, the shape's start and end, each naming this
    // chain, live in the run's sorted array of end points, which the run keeps, like every
    // surrogate, to its end: `_pStart` and `_pEnd` are null until the run sets them.
    // The shape's parent is given (read while gathering: the shape is not reached here). The
    // chain's lists of entities take their memory from mem, which outlives the chain (a run
    // hands every chain the same one and lets it go whole at the end).
    ShapeSurrogate(DXFShape* shape, DXFModelItem* parent, std::pmr::memory_resource* mem);
    ~ShapeSurrogate();
    ShapeSurrogate(const ShapeSurrogate&) = delete;
    ShapeSurrogate& operator=(const ShapeSurrogate&) = delete;
    // Moved only before the run refers to it (a vector of chains is filled, then left alone);
    // the moved-from chain holds nothing.
    ShapeSurrogate(ShapeSurrogate&& other) noexcept = default;
    // Reverses the chain and exchanges its start and end.
    void swapEndPoints();
    // Appends second's chain to first's (first's end meets second's start); first takes
    // second's end and the next "Composite" name, second is left empty.
    static void combine(ShapeSurrogate* first, ShapeSurrogate* second);
    // A chain joined to itself: closed, with the next "Composite" name.
    void close();

    // Takes the given copies of the shape's entities, in its order, as the chain's own: a run
    // copies them while gathering, in the order the shapes lie in memory, not in the order of
    // the chains' end points, which would reach every original entity at a random place.
    void prepare(DXFEntity* const* first, DXFEntity* const* last);
    // Works on the chain's own copy from the first change on; the original shape stays whole.
    void setEndPoint(bool start, DoublePoint point);
    std::pair<DoublePoint, DoublePoint> getEndPoints() const;
    qsizetype entityCount() const;
    bool joined() const { return _joined; }
    DXFShape* original() const { return _pOriginal; }
    DXFModelItem* parentItem() const { return _pParent; }
    // The "Composite" name of the chain's last join; empty before it joined.
    QString name() const;
    int lastJoin() const { return _lastJoin; }
    void setLastJoin(int sequence) { _lastJoin = sequence; }
    // The chain's entities in chain order, handed over to the caller.
    QList<DXFEntity*> takeEntities();

    EndPointData* _pStart = nullptr;
    EndPointData* _pEnd = nullptr;

private:
    void _makeWorking();
    // The first and last entity in chain order, as stored (reversed while the chain is).
    DXFEntity* _front() const;
    DXFEntity* _back() const;
    // Adding at either end of the chain, and taking off its first or last entity, each entity
    // oriented along the chain.
    void _pushBack(DXFEntity* e);
    void _pushFront(DXFEntity* e);
    DXFEntity* _popFront();
    DXFEntity* _popBack();

    size_t _size() const { return _head.size() + _tail.size(); }
    // Stored order: the first and last stored entity, and taking them off.
    DXFEntity* _storedFront() const;
    DXFEntity* _storedBack() const;
    DXFEntity* _takeStoredFront();
    DXFEntity* _takeStoredBack();
    void _storeFront(DXFEntity* e) { _head.push_back(e); }
    void _storeBack(DXFEntity* e) { _tail.push_back(e); }

    DXFShape* _pOriginal = nullptr;
    DXFModelItem* _pParent = nullptr;
    // The "Composite" number of the last join (0: none yet); its name is made only for the
    // final shape, not at every join of a long run.
    int _composite = 0;
    // A double-ended list as two stacks: _head holds the first stored entities last to first,
    // _tail the others in order. Empty stacks allocate nothing, which matters with one chain per
    // segment. Reversing a long chain only flips _reversed: while it is set, the stored order
    // and each stored entity are the chain's reverse.
    std::pmr::vector<DXFEntity*> _head;
    std::pmr::vector<DXFEntity*> _tail;
    bool _reversed = false;
    bool _working = false;
    bool _joined = false;
    int _lastJoin = 0;
};
