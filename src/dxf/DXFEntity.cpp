/*
 * Gives the entity kinds their common validity state, copying, dumping and record framing. A
 * kind's save first calls the protected save here, which writes its head, its tag, the shared
 * members and its head once more, and then adds its own body. Reading mirrors this: the loader
 * consumes the first head and tag, _loadHead takes the shared part and the second head, and the
 * kind reads the rest. The validity flag is stored, but the error codes behind it are not.
 */
#include "dxf/DXFEntity.h"

#include "core/Fio.h"
#include "dxf/DXFBezierSpline.h"
#include "dxf/DXFCircularArc.h"
#include "dxf/DXFEllipse.h"
#include "dxf/DXFEntityStrings.h"
#include "dxf/DXFLine.h"
#include "dxf/DXFPolyline.h"
#include "dxf/DXFSpline.h"
#include "geometry/Fatal.h"

#include <QTextStream>

#include <cmath>

namespace {
constexpr unsigned short kEntityMagic = 0x454E; // "EN"
}

DXFEntity::DXFEntity() : _name(DXFEntityStrings::s_rInstance.getEntityTypeName(E_DXF_ENTITY_TYPE_UNINITIALIZED)) {}

DXFEntity::DXFEntity(E_DXF_ENTITY_TYPE type)
    : _dxfEntityType(type), _name(DXFEntityStrings::s_rInstance.getEntityTypeName(type))
{
}

// The zero is no match: callers have to go by the return value, not by the distance.
bool DXFEntity::hit(DoublePoint, double* distance, double)
{
    if (distance)
        *distance = 0.0;
    return false;
}

// There is no return statement, so this relies on tykFatal not coming back.
DXFEntity* DXFEntity::split(DoubleRect)
{
    tykFatal("DXFEntity::split() should never be called");
}

// Any code makes the entity invalid, which is what DXFEntityList::removeInvalidEntities goes by.
void DXFEntity::addError(E_DXF_ERROR code)
{
    _errorList.addError(code);
    _valid = false;
}

bool DXFEntity::_checkRange(std::initializer_list<double> values)
{
    // Stops at the first bad value, so several of them still add one code. Exactly 1e9 passes.
    for (double v : values)
        if (!inRange(v)) { // NaN fails both comparisons
            addError(E_DXF_ERROR_NOT_FINITE);
            return false;
        }
    return true;
}

void DXFEntity::_copyBase(const DXFEntity& other)
{
    _valid = other._valid;
    _dxfEntityType = other._dxfEntityType;
    _reserved = other._reserved;
    _name = other._name;
    _errorList = other._errorList;
}

// The casts trust _dxfEntityType to match the real class; load keeps that true by refusing a
// record of another type. The caller owns the result.
DXFEntity* DXFEntity::copyEntity(DXFEntity* e)
{
    if (!e)
        return nullptr;
    switch (e->_dxfEntityType) {
    case E_DXF_ENTITY_TYPE_LINE:
        return new DXFLine(*static_cast<DXFLine*>(e));
    case E_DXF_ENTITY_TYPE_CIRCULAR_ARC:
        return new DXFCircularArc(*static_cast<DXFCircularArc*>(e));
    case E_DXF_ENTITY_TYPE_ELLIPSE:
        return new DXFEllipse(*static_cast<DXFEllipse*>(e));
    case E_DXF_ENTITY_TYPE_BEZIER_SPLINE:
        return new DXFBezierSpline(*static_cast<DXFBezierSpline*>(e));
    case E_DXF_ENTITY_TYPE_POLYLINE:
        return static_cast<DXFPolyline*>(e)->copy();
    case E_DXF_ENTITY_TYPE_SPLINE:
        return new DXFSpline(*static_cast<DXFSpline*>(e));
    default:
        return nullptr;
    }
}

bool DXFEntity::save(Fio* fio) const
{
    bool already = false;
    // The base has no body to add, so the already-written answer needs no look.
    return save(fio, kEntityMagic, 1, &already);
}

bool DXFEntity::save(Fio* fio, unsigned short magic, unsigned short version, bool* alreadyWritten) const
{
    if (!fio->writeMagic(magic, version))
        return false;
    if (!fio->writeTag(magic, const_cast<DXFEntity*>(this), alreadyWritten))
        return false;
    // This is success with nothing more to write: the caller must test the flag and leave out its
    // body.
    if (*alreadyWritten)
        return true;
    return fio->writeMagic(kEntityMagic, 1) && fio->writeInt(int(_dxfEntityType)) && fio->writeString(_name) &&
           fio->writeInt(int(_reserved)) && fio->writeInt(_valid ? 1 : 0) && fio->writeMagic(magic, version);
}

bool DXFEntity::load(Fio* fio)
{
    if (!fio->readVerifyMagic(kEntityMagic, 1))
        return false;
    int type = 0, reserved = 0, valid = 0;
    QString name;
    if (!fio->readInt(&type) || !fio->readString(&name) || !fio->readInt(&reserved) || !fio->readInt(&valid))
        return false;
    // Checked before any member is assigned, so a refused record leaves the entity unchanged.
    if (type != int(_dxfEntityType)) {
        qWarning("DXFEntity::load() type %d in a record of kind %d", type, int(_dxfEntityType));
        fio->setError(QString::fromLatin1(Fio::corruptedText()));
        return false;
    }
    _name = name;
    _reserved = reserved;
    _valid = valid != 0;
    return true;
}

unsigned short DXFEntity::_loadHead(Fio* fio, unsigned short magic, unsigned short newest)
{
    // The qualified name bypasses virtual dispatch. A plain load(fio) would call the kind's own
    // load, which calls this method again without end.
    if (!DXFEntity::load(fio))
        return 0;
    return fio->readVerifyMagic(magic, newest);
}

void DXFEntity::_dumpHead(QTextStream* out, const char* className)
{
    *out << "=============================================\n"
         << className << ": " << _name << "\n=============================================\n";
}

void DXFEntity::_dumpBox(QTextStream* out)
{
    const DoubleRect b = getBoundingBox();
    *out << "\tbounding box = (" << b.minX << ", " << b.minY << ") (" << b.maxX << ", " << b.maxY << ")\n"
         << "\tbounding box width/height = " << b.maxX - b.minX << ", " << b.maxY - b.minY << "\n";
}

bool DXFEntity::_readFinite(Fio* fio, double* value)
{
    if (!fio->readFloat(value))
        return false;
    if (std::isfinite(*value))
        return true;
    // The read itself succeeded, so the stream has to be told that the value is unusable. By now
    // *value already holds it.
    fio->setError(QString::fromLatin1(Fio::corruptedText()));
    return false;
}
