#include "dxf/ShapeSurrogate.h"

#include "dxf/DXFEntity.h"
#include "dxf/DXFShape.h"
#include "dxf/EndPointData.h"

#include <cmath>

ShapeSurrogate::ShapeSurrogate(DXFShape* shape) : _pOriginal(shape), _pParent(shape->parentItem())
{
    const auto [start, end] = shape->getEndPoints();
    _pStart = new EndPointData(start, this);
    _pEnd = new EndPointData(end, this);
}

ShapeSurrogate::~ShapeSurrogate()
{
    for (DXFEntity* e : _entities)
        delete e;
}

void ShapeSurrogate::_makeWorking()
{
    if (_working)
        return;
    for (DXFEntity* e : _pOriginal->entities())
        if (DXFEntity* copy = DXFEntity::copyEntity(e))
            _entities.push_back(copy);
    _working = true;
}

qsizetype ShapeSurrogate::entityCount() const
{
    return _working ? qsizetype(_entities.size()) : _pOriginal->entities().size();
}

DXFEntity* ShapeSurrogate::_front() const
{
    return _reversed ? _entities.back() : _entities.front();
}

DXFEntity* ShapeSurrogate::_back() const
{
    return _reversed ? _entities.front() : _entities.back();
}

std::pair<DoublePoint, DoublePoint> ShapeSurrogate::getEndPoints() const
{
    if (!_working)
        return _pOriginal->getEndPoints();
    if (_entities.empty())
        return {DoublePoint(), DoublePoint()};
    // A stored entity runs against the chain while the chain is reversed.
    const DoublePoint start = _reversed ? _front()->getEndPoints().second : _front()->getEndPoints().first;
    const DoublePoint end = _reversed ? _back()->getEndPoints().first : _back()->getEndPoints().second;
    return {start, end};
}

void ShapeSurrogate::setEndPoint(bool start, DoublePoint point)
{
    _makeWorking();
    if (_entities.empty())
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
        _entities.push_front(e);
    } else {
        _entities.push_back(e);
    }
}

void ShapeSurrogate::_pushFront(DXFEntity* e)
{
    if (_reversed) {
        e->swapEndPoints();
        _entities.push_back(e);
    } else {
        _entities.push_front(e);
    }
}

DXFEntity* ShapeSurrogate::_popFront()
{
    DXFEntity* e = nullptr;
    if (_reversed) {
        e = _entities.back();
        _entities.pop_back();
        e->swapEndPoints();
    } else {
        e = _entities.front();
        _entities.pop_front();
    }
    return e;
}

DXFEntity* ShapeSurrogate::_popBack()
{
    DXFEntity* e = nullptr;
    if (_reversed) {
        e = _entities.front();
        _entities.pop_front();
        e->swapEndPoints();
    } else {
        e = _entities.back();
        _entities.pop_back();
    }
    return e;
}

void ShapeSurrogate::combine(ShapeSurrogate* first, ShapeSurrogate* second)
{
    first->_makeWorking();
    second->_makeWorking();
    // The shorter chain moves into the longer one, so a chain grown piece by piece is never
    // copied again: a run of k joins moves O(k log k) entities, not k squared / 2.
    if (first->_entities.size() >= second->_entities.size()) {
        while (!second->_entities.empty())
            first->_pushBack(second->_popFront());
    } else {
        while (!first->_entities.empty())
            second->_pushFront(first->_popBack());
        std::swap(first->_entities, second->_entities);
        std::swap(first->_reversed, second->_reversed);
    }
    first->_pEnd = second->_pEnd;
    if (first->_pEnd)
        first->_pEnd->_pSurrogate = first;
    second->_pStart = second->_pEnd = nullptr;
    first->_name = DXFShape::takeCompositeName();
    first->_joined = true;
}

void ShapeSurrogate::close()
{
    _makeWorking();
    _name = DXFShape::takeCompositeName();
    _joined = true;
}

QList<DXFEntity*> ShapeSurrogate::takeEntities()
{
    QList<DXFEntity*> list;
    list.reserve(qsizetype(_entities.size()));
    while (!_entities.empty())
        list.append(_popFront());
    return list;
}

ShapeSurrogate* EndPointData::combine(EndPointData* a, EndPointData* b)
{
    ShapeSurrogate* sa = a->_pSurrogate;
    ShapeSurrogate* sb = b->_pSurrogate;
    const bool aStart = sa->_pStart == a, bStart = sb->_pStart == b;
    const bool coincide = std::fabs(a->_point.x - b->_point.x) < DXFShape::kTolerance &&
                          std::fabs(a->_point.y - b->_point.y) < DXFShape::kTolerance;
    ShapeSurrogate* result = sa;
    if (sa == sb) {
        // b's end goes onto a's: first to the midpoint, as every join moves its ends, then onto
        // a's end, which this join leaves where it was.
        if (!coincide)
            sb->setEndPoint(bStart, DoublePoint((a->_point.x + b->_point.x) / 2, (a->_point.y + b->_point.y) / 2));
        const auto [s, e] = sb->getEndPoints();
        sb->setEndPoint(bStart, aStart ? s : e);
        sb->close();
        sb->_pStart = sb->_pEnd = nullptr;
    } else {
        if (!coincide) {
            const DoublePoint m((a->_point.x + b->_point.x) / 2, (a->_point.y + b->_point.y) / 2);
            sa->setEndPoint(aStart, m);
            sb->setEndPoint(bStart, m);
            a->_point = m;
            b->_point = m;
        }
        ShapeSurrogate* first = sa;
        ShapeSurrogate* second = sb;
        if (aStart && bStart) {
            sa->swapEndPoints();
        } else if (aStart && !bStart) {
            first = sb;
            second = sa;
        } else if (!aStart && !bStart) {
            sb->swapEndPoints();
        }
        ShapeSurrogate::combine(first, second);
        result = first;
    }
    a->_pSurrogate = nullptr;
    b->_pSurrogate = nullptr;
    return result;
}
