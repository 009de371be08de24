#include "dxf/ShapeSurrogate.h"

#include "dxf/DXFEntity.h"
#include "dxf/DXFShape.h"

#include <algorithm>
#include <cstring>

namespace {

// How many entities ahead a walk that turns them round asks for the next.
constexpr quint32 kTurnAhead = 8;

} // namespace

ShapeSurrogate::ShapeSurrogate(DXFShape* shape, std::pmr::memory_resource* mem)
    : _pOriginal(shape), _pMemory(mem)
{}

ShapeSurrogate::ShapeSurrogate(ShapeSurrogate&& other) noexcept
    : _pStart(std::exchange(other._pStart, nullptr)), _pEnd(std::exchange(other._pEnd, nullptr)),
      _pOriginal(other._pOriginal), _pData(std::exchange(other._pData, nullptr)), _pMemory(other._pMemory),
      _begin(std::exchange(other._begin, 0)), _end(std::exchange(other._end, 0)),
      _capacity(std::exchange(other._capacity, 0)), _composite(other._composite), _lastJoin(other._lastJoin),
      _reversed(other._reversed), _working(other._working), _joined(other._joined)
{}

ShapeSurrogate::~ShapeSurrogate()
{
    for (quint32 i = _begin; i < _end; ++i)
        delete _pData[i];
}

DXFModelItem* ShapeSurrogate::parentItem() const
{
    return _pOriginal->parentItem();
}

QString ShapeSurrogate::name() const
{
    return _joined ? DXFShape::compositeName(_composite) : QString();
}

void ShapeSurrogate::_reserve(bool front, quint32 count)
{
    if (front ? _begin >= count : _capacity - _end >= count)
        return;
    const quint32 size = _size();
    const quint32 capacity = std::max<quint32>(4, 2 * (size + count));
    auto* data = static_cast<DXFEntity**>(_pMemory->allocate(capacity * sizeof(DXFEntity*), alignof(DXFEntity*)));
    // The room goes to the side that asked for it; the other side keeps what it had, as far as
    // the new array holds it.
    const quint32 begin = front ? capacity - size - std::min(_capacity - _end, capacity - size - count)
                                : std::min(_begin, capacity - size - count);
    if (size)
        std::memcpy(data + begin, _pData + _begin, size * sizeof(DXFEntity*));
    // The old array came from the run's memory or belongs to the run: nothing to give back.
    _pData = data;
    _begin = begin;
    _end = begin + size;
    _capacity = capacity;
}

void ShapeSurrogate::_makeWorking()
{
    if (_working)
        return;
    const QList<DXFEntity*>& entities = _pOriginal->entities();
    _reserve(false, quint32(entities.size()));
    for (DXFEntity* e : entities)
        if (DXFEntity* copy = DXFEntity::copyEntity(e))
            _pData[_end++] = copy;
    _working = true;
}

void ShapeSurrogate::prepare(DXFEntity** first, DXFEntity** last)
{
    if (_working)
        return;
    _pData = first;
    _begin = 0;
    _end = _capacity = quint32(last - first);
    _working = true;
}

qsizetype ShapeSurrogate::entityCount() const
{
    return _working ? qsizetype(_size()) : _pOriginal->entities().size();
}

DXFEntity* ShapeSurrogate::_front() const
{
    return _reversed ? _pData[_end - 1] : _pData[_begin];
}

DXFEntity* ShapeSurrogate::_back() const
{
    return _reversed ? _pData[_begin] : _pData[_end - 1];
}

std::pair<DoublePoint, DoublePoint> ShapeSurrogate::getEndPoints() const
{
    if (!_working)
        return _pOriginal->getEndPoints();
    if (!_size())
        return {DoublePoint(), DoublePoint()};
    // A stored entity runs against the chain while the chain is reversed.
    const DoublePoint start = _reversed ? _front()->getEndPoints().second : _front()->getEndPoints().first;
    const DoublePoint end = _reversed ? _back()->getEndPoints().first : _back()->getEndPoints().second;
    return {start, end};
}

void ShapeSurrogate::setEndPoint(bool start, DoublePoint point)
{
    _makeWorking();
    if (!_size())
        return;
    DXFEntity* e = start ? _front() : _back();
    e->setEndPoint(start != _reversed, point);
}

void ShapeSurrogate::swapEndPoints()
{
    _makeWorking();
    _reversed = !_reversed;
    std::swap(_pStart, _pEnd);
}

void ShapeSurrogate::_moveChain(ShapeSurrogate* other, bool prepend)
{
    const quint32 n = other->_size();
    // Appended, other's entities follow this chain's last in chain order; prepended, they come
    // before its first, other's last nearest. Stored, they go after the last stored entity or
    // before the first, depending on which way round this chain is.
    const bool front = _reversed != prepend;
    _reserve(front, n);
    // Other's entities in the order they are moved: from its first in chain order when
    // appended, from its last when prepended.
    const bool fromEnd = other->_reversed != prepend;
    const auto at = [other, fromEnd](quint32 k) {
        return fromEnd ? other->_pData[other->_end - 1 - k] : other->_pData[other->_begin + k];
    };
    const bool turn = other->_reversed != _reversed;
    for (quint32 k = 0; k < n; ++k) {
        DXFEntity* e = at(k);
        if (turn) {
            // Turned round, each entity is read, in an order unlike the one it was made in.
            if (k + kTurnAhead < n)
                __builtin_prefetch(at(k + kTurnAhead));
            e->swapEndPoints();
        }
        if (front)
            _pData[--_begin] = e;
        else
            _pData[_end++] = e;
    }
    other->_end = other->_begin;
}

void ShapeSurrogate::combine(ShapeSurrogate* first, ShapeSurrogate* second)
{
    first->_makeWorking();
    second->_makeWorking();
    // The shorter chain moves into the longer one, so a chain grown piece by piece is never
    // copied again: a run of k joins moves O(k log k) entities, not k squared / 2.
    if (first->_size() >= second->_size()) {
        first->_moveChain(second, false);
    } else {
        second->_moveChain(first, true);
        std::swap(first->_pData, second->_pData);
        std::swap(first->_begin, second->_begin);
        std::swap(first->_end, second->_end);
        std::swap(first->_capacity, second->_capacity);
        std::swap(first->_reversed, second->_reversed);
    }
    first->_pEnd = second->_pEnd;
    if (first->_pEnd)
        first->_pEnd->_pSurrogate = first;
    second->_pStart = second->_pEnd = nullptr;
    first->_composite = DXFShape::takeCompositeNumber();
    first->_joined = true;
}

void ShapeSurrogate::close()
{
    _makeWorking();
    _composite = DXFShape::takeCompositeNumber();
    _joined = true;
}

QList<DXFEntity*> ShapeSurrogate::takeEntities()
{
    QList<DXFEntity*> list;
    list.reserve(qsizetype(_size()));
    for (quint32 k = 0; k < _size(); ++k) {
        DXFEntity* e = _reversed ? _pData[_end - 1 - k] : _pData[_begin + k];
        if (_reversed) {
            if (k + kTurnAhead < _size())
                __builtin_prefetch(_pData[_end - 1 - k - kTurnAhead]);
            e->swapEndPoints();
        }
        list.append(e);
    }
    _end = _begin;
    return list;
}
