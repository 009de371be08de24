/*
 * Turns the next record in a stream into an entity, in a fixed sequence: head, check of the kind,
 * tag, and then either the object already known under that tag or a new one that reads its own
 * body. New objects are registered before their body is read, so each failure after that point has
 * to withdraw the registration before the object dies. Ownership passes to the caller only for
 * objects reported as fresh.
 */
#include "dxf/DXFEntityLoader.h"

#include "core/Fio.h"
#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFSpline.h"
#include "dxf/DxfSharedMagic.h"

#include <memory>

namespace {

// Gives the magic under which load registered the entity, so its cases must keep step with the
// kinds made there. A result of 0 means a kind that this loader does not create, such as a
// polyline.
unsigned short magicOf(DXFEntity* e)
{
    switch (e->entityType()) {
    case E_DXF_ENTITY_TYPE_LINE:
        return DXFLine::kMagic;
    case E_DXF_ENTITY_TYPE_CIRCULAR_ARC:
        return DXFCircularArc::kMagic;
    case E_DXF_ENTITY_TYPE_ELLIPSE:
        return DXFEllipse::kMagic;
    case E_DXF_ENTITY_TYPE_BEZIER_SPLINE:
        return DXFBezierSpline::kMagic;
    case E_DXF_ENTITY_TYPE_SPLINE:
        return DXFSpline::kMagic;
    default:
        return 0;
    }
}

} // namespace

DXFEntity* DXFEntityLoader::load(Fio* fio, bool* fresh)
{
    // Cleared first, so failures and repeated entities both report false.
    if (fresh)
        *fresh = false;
    unsigned short magic = 0, version = 0;
    if (!fio->readMagic(&magic, &version))
        return nullptr;
    // The kind first: a tag read under any other magic could hand back an object of another
    // class (an entity list shares the stream's tags).
    std::unique_ptr<DXFEntity> e;
    switch (magic) {
    case DXFBezierSpline::kMagic:
    case DXFCircularArc::kMagic:
    case DXFEllipse::kMagic:
    case DXFLine::kMagic:
    case DXFSpline::kMagic:
        break;
    default:
        qWarning("DXFEntityLoader::load() Unhandled magic %x", magic);
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return nullptr;
    }
    void* previous = nullptr;
    if (!fio->readTag(magic, &previous))
        return nullptr;
    if (previous) {
        // A workspace list's tag shares the line's magic.
        if (magic == DXFLine::kMagic && DxfSharedMagic::isList(fio, previous)) {
            fio->setError(QString::fromLatin1(Fio::corruptedText()));
            return nullptr;
        }
        // Only the tag was written for a repeated entity, so no body is read. Its first reader is
        // responsible for it, and deleting it here would break the other references.
        return static_cast<DXFEntity*>(previous);
    }
    switch (magic) {
    case DXFBezierSpline::kMagic:
        e = std::make_unique<DXFBezierSpline>();
        break;
    case DXFCircularArc::kMagic:
        e = std::make_unique<DXFCircularArc>();
        break;
    case DXFEllipse::kMagic:
        e = std::make_unique<DXFEllipse>();
        break;
    case DXFLine::kMagic:
        e = std::make_unique<DXFLine>();
        break;
    // Only the spline can get here, because the first switch has turned away every other magic.
    default:
        e = std::make_unique<DXFSpline>();
        break;
    }
    if (!fio->setTag(magic, e.get()))
        return nullptr;
    // Lets the isList test above tell this line from a workspace list when the tag turns up again.
    if (magic == DXFLine::kMagic)
        DxfSharedMagic::note(fio, e.get(), false);
    if (!e->load(fio)) {
        // Must come before the return, where the unique_ptr destroys the entity that the tag
        // points to.
        fio->forgetTag(magic, e.get());
        return nullptr;
    }
    if (fresh)
        *fresh = true;
    return e.release();
}

// Call this while the entity is still alive, since magicOf reads its type. Kinds without a magic
// here are passed over.
void DXFEntityLoader::forget(Fio* fio, DXFEntity* e)
{
    if (const unsigned short magic = magicOf(e))
        fio->forgetTag(magic, e);
}
