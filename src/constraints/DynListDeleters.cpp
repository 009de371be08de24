// How the owning lists of the constraint system delete their items: one place
// where every item type is complete.
#include "constraints/AngleSubCons.h"
#include "constraints/CompositeCons.h"
#include "constraints/ConsPoint.h"
#include "constraints/ConsValue.h"
#include "constraints/Constraint.h"
#include "constraints/DistanceCons.h"
#include "constraints/LineMirrorCons.h"
#include "constraints/SnapShot.h"
#include "constraints/SolveNode.h"

template <class T> void DynListDeleter<T>::destroy(T* item)
{
    delete item;
}

template struct DynListDeleter<ConsVar>;
template struct DynListDeleter<ConsPoint>;
template struct DynListDeleter<Constraint>;
template struct DynListDeleter<DistanceCons>;
template struct DynListDeleter<LineMirrorCons>;
template struct DynListDeleter<CompositeCons>;
template struct DynListDeleter<AngleSubCons>;
template struct DynListDeleter<SolveNode>;
template struct DynListDeleter<SnapShot::Edit>;
