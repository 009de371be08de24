#include "dxf/ShapeSurrogate.h"

#include "dxf/DXFEntity.h"
#include "dxf/DXFShape.h"

ShapeSurrogate::ShapeSurrogate(DXFShape* shape, DXFModelItem* parent, std::pmr::memory_resource* mem)
    : _pOriginal(shape), _pParent(parent), _head(mem), _tail(mem)
{}

QString ShapeSurrogate::name() const
{
    return _joined ? DXFShape::compositeName(_composite) : QString();
}

ShapeSurrogate::~ShapeSurrogate()
{
    for (DXFEntity* e : _head)
        delete e;
    for (DXFEntity* e : _tail)
        delete e;
}

DXFEntity* ShapeSurrogate::_storedFront() const
{
    return _head.empty() ? _tail.front() : _head.back();
}

DXFEntity* ShapeSurrogate::_storedBack() const
{
    return _tail.empty() ? _head.front() : _tail.back();
}

DXFEntity* ShapeSurrogate::_takeStoredFront()
{
    if (_head.empty()) {
        // Entities are taken only from a chain that is moved whole, so the other stack is
        // turned round at most once per move.
        _head.assign(_tail.rbegin(), _tail.rend());
        _tail.clear();
    }
    DXFEntity* e = _head.back();
    _head.pop_back();
    return e;
}

DXFEntity* ShapeSurrogate::_takeStoredBack()
{
    if (_tail.empty()) {
        _tail.assign(_head.rbegin(), _head.rend());
        _head.clear();
    }
    DXFEntity* e = _tail.back();
    _tail.pop_back();
    return e;
}

void ShapeSurrogate::_makeWorking()
{
    if (_working)
        return;
    for (DXFEntity* e : _pOriginal->entities())
        if (DXFEntity* copy = DXFEntity::copyEntity(e))
            _tail.push_back(copy);
    _working = true;
}

void ShapeSurrogate::prepare(DXFEntity* const* first, DXFEntity* const* last)
{
    if (_working)
        return;
    _tail.assign(first, last);
    _working = true;
}

qsizetype ShapeSurrogate::entityCount() const
{
    return _working ? qsizetype(_size()) : _pOriginal->entities().size();
}

DXFEntity* ShapeSurrogate::_front() const
{
    return _reversed ? _storedBack() : _storedFront();
}

DXFEntity* ShapeSurrogate::_back() const
{
    return _reversed ? _storedFront() : _storedBack();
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

void ShapeSurrogate::_pushBack(DXFEntity* e)
{
    if (_reversed) {
        e->swapEndPoints();
        _storeFront(e);
    } else {
        _storeBack(e);
    }
}

void ShapeSurrogate::_pushFront(DXFEntity* e)
{
    if (_reversed) {
        e->swapEndPoints();
        _storeBack(e);
    } else {
        _storeFront(e);
    }
}

DXFEntity* ShapeSurrogate::_popFront()
{
    if (_reversed) {
        DXFEntity* e = _takeStoredBack();
        e->swapEndPoints();
        return e;
    }
    return _takeStoredFront();
}

DXFEntity* ShapeSurrogate::_popBack()
{
    if (_reversed) {
        DXFEntity* e = _takeStoredFront();
        e->swapEndPoints();
        return e;
    }
    return _takeStoredBack();
}

void ShapeSurrogate::combine(ShapeSurrogate* first, ShapeSurrogate* second)
{
    first->_makeWorking();
    second->_makeWorking();
    // The shorter chain moves into the longer one, so a chain grown piece by piece is never
    // copied again: a run of k joins moves O(k log k) entities, not k squared / 2.
    if (first->_size() >= second->_size()) {
        while (second->_size())
            first->_pushBack(second->_popFront());
    } else {
        while (first->_size())
            second->_pushFront(first->_popBack());
        std::swap(first->_head, second->_head);
        std::swap(first->_tail, second->_tail);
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
    while (_size())
        list.append(_popFront());
    return list;
}
