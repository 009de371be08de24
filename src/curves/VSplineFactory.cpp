// Reading spline items: the kind code picks the class and how many control
// points follow the start and end.
#include "curves/VSplineFactory.h"

#include "core/Fio.h"
#include "curves/VCubicSpline.h"
#include "curves/VLinearSpline.h"
#include "curves/VMarkerSpline.h"
#include "curves/VQuadraticSpline.h"
#include "curves/VSpacerSpline.h"

namespace {

bool readPoint(Fio* fio, TykMath::Point3d* p)
{
    return fio->readFloat(&p->x) && fio->readFloat(&p->y) && fio->readFloat(&p->z);
}

} // namespace

VSplineBase* VSplineFactory::load(Fio* fio)
{
    int code = 0;
    TykMath::Point3d start;
    TykMath::Point3d end;
    if (!fio->readInt(&code) || !readPoint(fio, &start) || !readPoint(fio, &end))
        return nullptr;
    switch (code) {
    case VSplineBase::Spacer:
        return new VSpacerSpline(); // whatever was stored, a separator sits at the origin
    case VSplineBase::Linear: return new VLinearSpline(start, end);
    case VSplineBase::Marker: return new VMarkerSpline(start, end);
    case VSplineBase::Quadratic: {
        TykMath::Point3d c;
        if (!readPoint(fio, &c))
            return nullptr;
        return new VQuadraticSpline(start, c, end);
    }
    case VSplineBase::Cubic: {
        TykMath::Point3d c1;
        TykMath::Point3d c2;
        if (!readPoint(fio, &c1) || !readPoint(fio, &c2))
            return nullptr;
        return new VCubicSpline(start, c1, c2, end);
    }
    default: fio->setError(QString::fromLatin1(Fio::corruptedText())); return nullptr;
    }
}
