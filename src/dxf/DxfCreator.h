// Receives a DXF drawing item by item from the tokeniser's adapter: builds the entities into
// the list, counts every callback by name, keeps the block names and the drawing's unit, and
// assembles polylines through a builder.
#pragma once

#include "dxf/DxfRecords.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class DXFEntityList;
class DXFPolylineBuilder;
class DXFSpline;
class QTextStream;

class DxfCreator {
public:
    DxfCreator(DXFEntityList* list, int* units);
    virtual ~DxfCreator();
    DxfCreator(const DxfCreator&) = delete;
    DxfCreator& operator=(const DxfCreator&) = delete;

    void addBlock(const std::string& name);
    void addLine(const DxfLineData& data);
    void addArc(const DxfArcData& data);
    void addCircle(const DxfCircleData& data);
    void addEllipse(const DxfEllipseData& data);
    void addPolyline(const DxfPolylineData& data);
    void addVertex(const DxfVertexData& data);
    void addSpline(const DxfSplineData& data);
    void addControlPoint(const DxfControlPointData& data);
    void addKnot(double k);
    void setVariableInt(const std::string& name, int value);
    // A light-weight polyline ends at the end of its entity, an older one at the end of its
    // vertex sequence; either closes it.
    void endEntity();
    void endSequence();
    // Any callback that builds nothing: counted under its own name.
    void unimplemented(const char* name) { _addCallback(QString::fromLatin1(name), false); }
    // The file has ended: a polyline still being built is discarded.
    void endOfFile();

    // True with the messages when the file held content that was not imported.
    bool partialImport(QString* str);
    void _addCallback(const QString& name, bool implemented);
    void _dump(QTextStream* out);

    const QMap<QString, int>& implementedCallbacks() const { return _implementedCallbacks; }
    const QMap<QString, int>& unimplementedCallbacks() const { return _unimplementedCallbacks; }

private:
    void _finishPolyline(bool closing);
    void _append(class DXFEntity* e);

    DXFEntityList* _pDxfEntityList;
    int* _pUnits;
    QMap<QString, int> _implementedCallbacks;
    QMap<QString, int> _unimplementedCallbacks;
    QStringList _blockNames;
    DXFSpline* _pCurrentSpline = nullptr;
    std::unique_ptr<DXFPolylineBuilder> _pPolylineBuilder;
};
