/*
 * Lets a run of lines, arcs or Bezier pieces pass as one entity while a drawing is read. Copying,
 * validation, bounds, the y flip and translation go through to the members; every other operation
 * ends in tykFatal, so the members must be taken out before anything rotates, scales, hits or
 * saves them.
 */
#include "dxf/DXFPolyline.h"

#include "geometry/Fatal.h"

#include <algorithm>

DXFPolyline::DXFPolyline() : DXFEntity(E_DXF_ENTITY_TYPE_POLYLINE) {}

DXFPolyline::~DXFPolyline()
{
    // Frees whatever is still listed. Whoever takes the members over must empty the list first, or
    // they are freed under the new owner.
    _entityList.deleteEntities();
}

DXFPolyline* DXFPolyline::copy() const
{
    auto* p = new DXFPolyline;
    p->_copyBase(*this);
    // A member that copyEntity answers with null is left out, so the copy can be shorter.
    for (DXFEntity* e : _entityList)
        if (DXFEntity* c = DXFEntity::copyEntity(e))
            p->append(c);
    return p;
}

void DXFPolyline::validateEntityData()
{
    // Member errors stay on the members and the polyline stays, except for values nothing can
    // work with: one such member drops the whole polyline.
    bool usable = true;
    for (DXFEntity* e : _entityList) {
        e->validateEntityData();
        usable = usable && !e->errorList().errors().contains(E_DXF_ERROR_NOT_FINITE);
    }
    if (!usable)
        addError(E_DXF_ERROR_NOT_FINITE);
}

DoubleRect DXFPolyline::getBoundingBox()
{
    return _entityList.getBoundingBox();
}

void DXFPolyline::flipY()
{
    for (DXFEntity* e : _entityList)
        e->flipY();
}

void DXFPolyline::translate(double dx, double dy)
{
    for (DXFEntity* e : _entityList)
        e->translate(dx, dy);
}

void DXFPolyline::rotate(const DoublePoint&, double)
{
    tykFatal("DXFPolyline::rotate() Should not be called.");
}

void DXFPolyline::flip(double, DoublePoint::Axis)
{
    tykFatal("DXFPolyline::flip() Should not be called.");
}

void DXFPolyline::scale(double, double)
{
    tykFatal("DXFPolyline::scale() Should not be called.");
}

std::pair<DoublePoint, DoublePoint> DXFPolyline::getEndPoints()
{
    // No return follows: the function depends on tykFatal not coming back.
    tykFatal("DXFPolyline::getEndPoints() Should not be called.");
}

void DXFPolyline::setEndPoint(bool, DoublePoint)
{
    tykFatal("DXFPolyline::setEndPoint() Should not be called.");
}

void DXFPolyline::swapEndPoints()
{
    tykFatal("DXFPolyline::swapEndPoints() Should not be called.");
}

bool DXFPolyline::hit(DoublePoint, double*, double)
{
    tykFatal("DXFPolyline::hit() Should not be called.");
}

bool DXFPolyline::save(Fio*) const
{
    tykFatal("DXFPolyline::save() should not be called.");
}

bool DXFPolyline::load(Fio*)
{
    tykFatal("DXFPolyline::load() should not be called.");
}
