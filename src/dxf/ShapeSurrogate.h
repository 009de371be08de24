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

class DXFEntity;
class DXFModelItem;
class DXFShape;

class ShapeSurrogate {
public:
    // A chain of the shape. Its two end points, the shape's start and end, each naming this
    // chain, live in the run's sorted array of end points, which the run keeps, like every
    // surrogate, to its end: `_pStart` and `_pEnd` are null until the run sets them.
    // The chain's entities take their memory from mem, which outlives the chain (a run hands
    // every chain the same one and lets it go whole at the end).
    ShapeSurrogate(DXFShape* shape, std::pmr::memory_resource* mem);
    ~ShapeSurrogate();
    ShapeSurrogate(const ShapeSurrogate&) = delete;
    ShapeSurrogate& operator=(const ShapeSurrogate&) = delete;
    // Moved only before the run refers to it (a vector of chains is filled, then left alone);
    // the moved-from chain holds nothing.
    ShapeSurrogate(ShapeSurrogate&& other) noexcept;
    // Reverses the chain and exchanges its start and end.
    void swapEndPoints();
    // Appends second's chain to first's (first's end meets second's start); first takes
    // second's end and the next "Composite" name, second is left empty.
    static void combine(ShapeSurrogate* first, ShapeSurrogate* second);
    // A chain joined to itself: closed, with the next "Composite" name.
    void close();

    // Takes the copies of the shape's entities in [first, last), in its order, as the chain's
    // own. A run copies them while gathering, in the order the shapes lie in memory, not in the
    // order of the chains' end points, which would reach every original entity at a random
    // place. The chain works in that array until it grows: the array must outlive the chain,
    // and no other chain may be given a place in the same range.
    void prepare(DXFEntity** first, DXFEntity** last);
    // Works on the chain's own copy from the first change on; the original shape stays whole.
    void setEndPoint(bool start, DoublePoint point);
    std::pair<DoublePoint, DoublePoint> getEndPoints() const;
    qsizetype entityCount() const;
    bool joined() const { return _joined; }
    DXFShape* original() const { return _pOriginal; }
    // The original's parent, which the run's removal of the original leaves as it was.
    DXFModelItem* parentItem() const;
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
    // Makes room for count more entities before the first stored one (front) or after the last.
    void _reserve(bool front, quint32 count);
    // Moves the other chain's entities onto this one's end (or, prepended, its start),
    // oriented along this chain; the other is left empty.
    void _moveChain(ShapeSurrogate* other, bool prepend);

    quint32 _size() const { return _end - _begin; }

    DXFShape* _pOriginal = nullptr;
    // The stored entities are _pData[_begin, _end) of an array of _capacity, with room on both
    // sides: joins add at either end in place, and an array grows to at least twice its size,
    // so a chain grown piece by piece is copied O(log k) times. While _reversed is set, the
    // stored order and each stored entity are the chain's reverse: reversing a long chain only
    // flips it. Small and flat, the chain fits a cache line, and thousands of them are swept.
    DXFEntity** _pData = nullptr;
    std::pmr::memory_resource* _pMemory = nullptr;
    quint32 _begin = 0;
    quint32 _end = 0;
    quint32 _capacity = 0;
    // The "Composite" number of the last join (0: none yet); its name is made only for the
    // final shape, not at every join of a long run.
    int _composite = 0;
    int _lastJoin = 0;
    bool _reversed = false;
    bool _working = false;
    bool _joined = false;
};
