#include "dxf/DXFShape.h"

#include "core/Fio.h"
#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFBoard.h"
#include "dxf/DXFEntityLoader.h"
#include "dxf/DXFPolyline.h"
#include "dxf/DXFSpline.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

bool meet(const DoublePoint& a, const DoublePoint& b)
{
    return std::fabs(a.x - b.x) < DXFShape::kTolerance && std::fabs(a.y - b.y) < DXFShape::kTolerance;
}

// Numbers the shapes that combine makes, for the whole run of the program.
std::atomic<int> s_compositeCounter{1};

bool workspaceKind(const DXFEntity* e)
{
    switch (e->entityType()) {
    case E_DXF_ENTITY_TYPE_LINE:
    case E_DXF_ENTITY_TYPE_CIRCULAR_ARC:
    case E_DXF_ENTITY_TYPE_ELLIPSE:
    case E_DXF_ENTITY_TYPE_BEZIER_SPLINE: return true;
    default: return false;
    }
}

} // namespace

// Named after its entity (its kind and number in the drawing, "Line3"), so
// that the workspace's list shows every shape by a name.
DXFShape::DXFShape(DXFEntity* entity, DXFModelItem* parent)
    : DXFModelItem(parent, entity ? entity->name() : QString())
{
    if (auto* polyline = dynamic_cast<DXFPolyline*>(entity)) {
        for (DXFEntity* member : polyline->_entityList)
            _entityList.append(member);
        // The members are the shape's now; the polyline must not destroy them.
        polyline->_entityList.clear();
    } else if (auto* spline = dynamic_cast<DXFSpline*>(entity)) {
        for (DXFBezierSpline* piece : spline->convertToBeziers())
            _entityList.append(piece);
        if (_entityList.isEmpty())
            _entityList.append(new DXFBezierSpline());
    } else {
        _entityList.append(entity);
    }
    _updateClosed();
}

DXFShape::DXFShape(QList<DXFEntity*> entities, DXFModelItem* parent, QString name)
    : DXFModelItem(parent, std::move(name)), _entityList(std::move(entities))
{
    _updateClosed();
}

DXFShape::DXFShape(const DXFShape& other) : DXFModelItem(other), _closed(other._closed)
{
    for (DXFEntity* e : other._entityList)
        if (DXFEntity* copy = DXFEntity::copyEntity(e))
            _entityList.append(copy);
}

DXFShape::~DXFShape()
{
    qDeleteAll(_entityList);
}

DXFShape* DXFShape::makeEmpty()
{
    return new DXFShape();
}

std::pair<DoublePoint, DoublePoint> DXFShape::getEndPoints() const
{
    if (_entityList.isEmpty())
        return {DoublePoint(), DoublePoint()};
    return {_entityList.first()->getEndPoints().first, _entityList.last()->getEndPoints().second};
}

void DXFShape::_updateClosed()
{
    const auto [start, end] = getEndPoints();
    _closed = meet(start, end);
}

void DXFShape::setEndPoint(bool start, DoublePoint point)
{
    if (_entityList.isEmpty())
        return;
    if (start)
        _entityList.first()->setEndPoint(true, point);
    else
        _entityList.last()->setEndPoint(false, point);
    _updateClosed();
}

void DXFShape::swapEndPoints()
{
    QList<DXFEntity*> reversed;
    for (DXFEntity* e : _entityList) {
        e->swapEndPoints();
        reversed.prepend(e);
    }
    _entityList = reversed;
}

void DXFShape::appendEntity(DXFEntity* e)
{
    _entityList.append(e);
    _updateClosed();
}

void DXFShape::prependEntity(DXFEntity* e)
{
    _entityList.prepend(e);
    _updateClosed();
}

void DXFShape::replaceEntities(const QList<DXFEntity*>& entities)
{
    qDeleteAll(_entityList);
    _entityList = entities;
    _updateClosed();
}

void DXFShape::releaseEntity(DXFEntity* e)
{
    _entityList.removeOne(e);
    _updateClosed();
}

bool DXFShape::canAutoConnect() const
{
    return canAutoConnect(getEndPoints());
}

bool DXFShape::canAutoConnect(const std::pair<DoublePoint, DoublePoint>& ends)
{
    return !meet(ends.first, ends.second);
}

bool DXFShape::itemIsOnBoard(DXFBoard* board) const
{
    return getTopLevelParent() == board;
}

DXFShape* DXFShape::combine(DXFShape* first, DXFShape* second)
{
    if (first != second && !meet(first->getEndPoints().second, second->getEndPoints().first))
        qWarning("DXFShape::combine Shapes don't share correct endpoint");
    QList<DXFEntity*> list = first->_entityList;
    if (first != second)
        list += second->_entityList;
    first->_entityList.clear();
    second->_entityList.clear();
    return new DXFShape(list, first->parentItem(), takeCompositeName());
}

QString DXFShape::takeCompositeName()
{
    return compositeName(takeCompositeNumber());
}

int DXFShape::takeCompositeNumber()
{
    return s_compositeCounter++;
}

QString DXFShape::compositeName(int number)
{
    return QStringLiteral("Composite") + QString::number(number);
}

DoubleRect DXFShape::getBoundingBox()
{
    if (_entityList.isEmpty())
        return DoubleRect();
    DoubleRect box = _entityList.first()->getBoundingBox();
    for (qsizetype i = 1; i < _entityList.size(); ++i) {
        const DoubleRect b = _entityList.at(i)->getBoundingBox();
        box.minX = std::min(box.minX, b.minX);
        box.minY = std::min(box.minY, b.minY);
        box.maxX = std::max(box.maxX, b.maxX);
        box.maxY = std::max(box.maxY, b.maxY);
    }
    return box;
}

void DXFShape::moveBy(double dx, double dy)
{
    for (DXFEntity* e : _entityList)
        e->translate(dx, dy);
    emit update();
}

void DXFShape::resize(double sx, double sy)
{
    for (DXFEntity* e : _entityList)
        e->scale(sx, sy);
    emit update();
}

void DXFShape::scale(double factor)
{
    for (DXFEntity* e : _entityList)
        e->scale(factor, factor);
}

void DXFShape::flip(double value, DoublePoint::Axis axis)
{
    for (DXFEntity* e : _entityList)
        e->flip(value, axis);
    emit update();
}

void DXFShape::rotate(const DoublePoint& centre, double angle)
{
    for (DXFEntity* e : _entityList)
        e->rotate(centre, angle);
    emit update();
}

bool DXFShape::hit(DoublePoint point, double* distance, double tolerance)
{
    if (!distance)
        return false;
    bool any = false;
    double best = 0;
    for (DXFEntity* e : _entityList) {
        double d = 0;
        if (e->hit(point, &d, tolerance) && (!any || d < best)) {
            best = d;
            any = true;
        }
    }
    *distance = any ? best : 0;
    return any;
}

bool DXFShape::save(Fio* fio) const
{
    bool already = false;
    if (!DXFModelItem::save(fio, kMagic, kVersion, &already))
        return false;
    if (already)
        return true;
    if (!fio->writeMagic(kMagic, kVersion) || !fio->writeInt(_closed ? 1 : 0) ||
        !fio->writeInt(int(_entityList.size())))
        return false;
    for (DXFEntity* e : _entityList)
        if (!e->save(fio))
            return false;
    return true;
}

bool DXFShape::load(Fio* fio)
{
    if (!DXFModelItem::load(fio) || !fio->readVerifyMagic(kMagic, kVersion))
        return false;
    int closed = 0, count = 0;
    if (!fio->readInt(&closed) || !fio->readInt(&count))
        return false;
    if (count < 0) {
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return false;
    }
    _closed = closed != 0;
    for (int i = 0; i < count; ++i) {
        bool fresh = false;
        DXFEntity* e = DXFEntityLoader::load(fio, &fresh);
        if (!e)
            return false;
        // An entity has one owner: one read before belongs to another shape or list, and a
        // workspace shape holds only the kinds it can draw and join.
        if (!fresh || !workspaceKind(e)) {
            if (fresh) {
                DXFEntityLoader::forget(fio, e);
                delete e;
            }
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
            return false;
        }
        _entityList.append(e);
    }
    return true;
}
