// The base of every DXF entity: kind, display name, validity and the validation codes found,
// with the geometry operations the workspace applies to lines, arcs, ellipses and Beziers.
#pragma once

#include "curves/DoublePoint.h"
#include "curves/DoubleRect.h"
#include "dxf/DXFEntityType.h"
#include "dxf/DXFErrorList.h"

#include <QString>

#include <initializer_list>
#include <utility>

class Fio;
class QTextStream;

class DXFEntity {
public:
    DXFEntity();
    explicit DXFEntity(E_DXF_ENTITY_TYPE type);
    virtual ~DXFEntity() = default;

    virtual void validateEntityData() {}
    virtual void _dump(QTextStream*) {}
    virtual DoubleRect getBoundingBox() { return DoubleRect(); }
    virtual void flipY() {}
    virtual void rotate(const DoublePoint&, double) {}
    virtual void flip(double, DoublePoint::Axis) {}
    virtual void scale(double, double) {}
    virtual void translate(double, double) {}
    virtual std::pair<DoublePoint, DoublePoint> getEndPoints() { return {DoublePoint(), DoublePoint()}; }
    virtual void setEndPoint(bool, DoublePoint) {}
    virtual void swapEndPoints() {}
    virtual bool hit(DoublePoint p, double* distance, double tolerance);
    // Cutting at a rectangle belongs to the kinds that can be cut; the base never is.
    virtual DXFEntity* split(DoubleRect rect);
    virtual bool save(Fio* fio) const;
    virtual bool load(Fio* fio);

    void addError(E_DXF_ERROR code);
    QString getErrorStr() const { return _errorList.getErrorStr(); }
    const DXFErrorList& errorList() const { return _errorList; }
    bool isValid() const { return _valid; }
    E_DXF_ENTITY_TYPE entityType() const { return _dxfEntityType; }
    const QString& name() const { return _name; }
    void setName(const QString& name) { _name = name; }
    qint64 reserved() const { return _reserved; }

    // A new entity of the same kind with every member copied; null for a kind without a class.
    static DXFEntity* copyEntity(DXFEntity* e);

    // Validation's bound on coordinates, sizes and angles.
    static constexpr double kLargest = 1e9;
    static bool inRange(double v) { return v >= -kLargest && v <= kLargest; }

protected:
    // Adds code 19 once when any value is not finite or beyond 1e9; true when all are usable.
    bool _checkRange(std::initializer_list<double> values);
    // Writes the record head and, when the entity is new to the stream, the entity part and
    // the kind head again; the kind then writes its body.
    bool save(Fio* fio, unsigned short magic, unsigned short version, bool* alreadyWritten) const;
    // The base part of a kind's load: the entity head and members, then the kind's second head.
    // The version of the kind head read, 0 on failure.
    unsigned short _loadHead(Fio* fio, unsigned short magic, unsigned short newest);
    // A stored value: the record layer reads "nan" and "inf" as numbers, and no stored entity
    // holds either.
    static bool _readFinite(Fio* fio, double* value);
    void _dumpHead(QTextStream* out, const char* className);
    void _dumpBox(QTextStream* out);
    void _copyBase(const DXFEntity& other);

    bool _valid = true;
    E_DXF_ENTITY_TYPE _dxfEntityType = E_DXF_ENTITY_TYPE_UNINITIALIZED;
    qint64 _reserved = 0;
    QString _name;
    DXFErrorList _errorList;
};
