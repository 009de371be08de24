/*
 * Feeds the bytes of a DXF text to dxflib through an in-memory stream and hands what the tokeniser
 * reports to a DxfCreator. An adapter sits between the two: a callback either becomes one of the
 * reader's own records or is passed on by name alone as unimplemented. The item's plane travels in
 * the records, read from the adapter's current extrusion while the callback runs. Exceptions
 * thrown during the pass end here as a warning and a false result. After the pass, failed or not,
 * the creator is told that the file has ended.
 */
#include "dxf/DxfLibReader.h"

#include "dxf/DxfCreator.h"

#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>

#include <QtGlobal>

#include <cmath>
#include <exception>
#include <istream>
#include <streambuf>

namespace {

// The bytes as a seekable input stream, without copying them (the tokeniser seeks to the start).
class MemoryBuffer : public std::streambuf {
public:
    // The buffer only points into the text, so the array must outlive it and stay unchanged while
    // it is read.
    explicit MemoryBuffer(const QByteArray& text)
    {
        // setg takes non-const pointers; nothing in this class writes through them.
        char* begin = const_cast<char*>(text.constData());
        // The get area spans the whole text, so there is nothing to refill: reading past the last
        // byte gives end of file, and an empty text gives it at once.
        setg(begin, begin, begin + text.size());
    }

protected:
    // The base class refuses every seek, so this is what makes rewinding work. The result is
    // counted from the start: in 100 bytes, an offset of -10 from the end gives 90.
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        char* target = dir == std::ios_base::beg ? eback() + off : dir == std::ios_base::cur ? gptr() + off : egptr() + off;
        // The end itself is a valid target. A refused seek returns -1 and leaves the read position
        // where it was.
        if (target < eback() || target > egptr())
            return pos_type(off_type(-1));
        setg(eback(), target, egptr());
        return pos_type(target - eback());
    }
    // An istream seeks to an absolute position through this method and to a relative one through
    // seekoff, so both are overridden.
    pos_type seekpos(pos_type pos, std::ios_base::openmode mode) override
    {
        return seekoff(off_type(pos), std::ios_base::beg, mode);
    }
};

// Extrusion (0, 0, -1): the item was drawn in a plane seen from below.
bool mirrored(DL_Extrusion* extrusion)
{
    // The tolerance is relative to z, so the direction need not have unit length: (0, 0, -5)
    // counts as mirrored, while (0.1, 0, -1) is a tilted plane and does not.
    const double* d = extrusion->getDirection();
    return d[2] < 0 && std::fabs(d[0]) <= 1e-6 * std::fabs(d[2]) && std::fabs(d[1]) <= 1e-6 * std::fabs(d[2]);
}

// The direction is copied as read, without normalising; DxfPlacement brings it to unit length and
// replaces a zero one by the z axis.
DxfExtrusion extrusionOf(DL_Extrusion* extrusion)
{
    const double* d = extrusion->getDirection();
    return DxfExtrusion{d[0], d[1], d[2]};
}

// Translates dxflib's callbacks for the creator. Extrusions are not part of dxflib's item data but
// state kept in the base class, so they have to be read inside the callback they belong to.
class Adapter : public DL_CreationAdapter {
public:
    explicit Adapter(DxfCreator* creator) : c(creator) {}

    // The literal becomes the key the creator counts under, so here and below it has to match the
    // name of the method.
    void addLayer(const DL_LayerData&) override { c->unimplemented("addLayer"); }
    // The base point goes on without its z; DxfPlacement::insert works with x and y alone.
    void addBlock(const DL_BlockData& d) override { c->addBlock(DxfBlockData{d.name, d.bpx, d.bpy}); }
    void endBlock() override { c->endBlock(); }
    void addPoint(const DL_PointData&) override { c->unimplemented("addPoint"); }
    void addLine(const DL_LineData& d) override { c->addLine(DxfLineData{d.x1, d.y1, d.z1, d.x2, d.y2, d.z2}); }
    void addXLine(const DL_XLineData&) override { c->unimplemented("addXLine"); }
    void addRay(const DL_RayData&) override { c->unimplemented("addRay"); }
    void addArc(const DL_ArcData& d) override
    {
        // Arc angles go on in degrees and those of an ellipse in radians, both as dxflib gives
        // them.
        c->addArc(DxfArcData{d.cx, d.cy, d.cz, d.radius, d.angle1, d.angle2, mirrored(getExtrusion()),
                             extrusionOf(getExtrusion())});
    }
    void addCircle(const DL_CircleData& d) override
    {
        c->addCircle(DxfCircleData{d.cx, d.cy, d.cz, d.radius, mirrored(getExtrusion()), extrusionOf(getExtrusion())});
    }
    void addEllipse(const DL_EllipseData& d) override
    {
        c->addEllipse(DxfEllipseData{d.cx, d.cy, d.cz, d.mx, d.my, d.mz, d.ratio, d.angle1, d.angle2,
                                     mirrored(getExtrusion()), extrusionOf(getExtrusion())});
    }
    void addPolyline(const DL_PolylineData& d) override
    {
        // A light-weight polyline gives its elevation in a field of its own (which the tokeniser
        // also hands on as the extrusion's), an older one as its point's z (the extrusion's only).
        const double elevation = d.elevation != 0.0 ? d.elevation : getExtrusion()->getElevation();
        // With a field of 0 and an extrusion elevation of 3 the record gets 3; a field other than
        // 0 wins.
        c->addPolyline(DxfPolylineData{int(d.number), int(d.flags), mirrored(getExtrusion()),
                                       extrusionOf(getExtrusion()), elevation});
    }
    void addVertex(const DL_VertexData& d) override { c->addVertex(DxfVertexData{d.x, d.y, d.z, d.bulge}); }
    void addSpline(const DL_SplineData& d) override
    {
        // Control points and knots follow in callbacks of their own. Fit points have no override
        // here, so the creator learns of them only through the count nFit.
        c->addSpline(DxfSplineData{d.degree, d.nKnots, d.nControl, int(d.flags), d.nFit});
    }
    void addControlPoint(const DL_ControlPointData& d) override
    {
        c->addControlPoint(DxfControlPointData{d.x, d.y, d.z, d.w});
    }
    void addKnot(const DL_KnotData& d) override { c->addKnot(d.k); }
    void addInsert(const DL_InsertData& d) override
    {
        // The angle stays in degrees, which DxfPlacement::insert converts.
        c->addInsert(DxfInsertData{d.name, d.ipx, d.ipy, d.ipz, d.sx, d.sy, d.sz, d.angle, d.cols, d.rows, d.colSp,
                                   d.rowSp, mirrored(getExtrusion()), extrusionOf(getExtrusion())});
    }
    void addTrace(const DL_TraceData&) override { c->unimplemented("addTrace"); }
    void add3dFace(const DL_3dFaceData&) override { c->unimplemented("add3dFace"); }
    void addSolid(const DL_SolidData&) override { c->unimplemented("addSolid"); }
    void addMText(const DL_MTextData&) override { c->unimplemented("addMText"); }
    void addMTextChunk(const std::string&) override { c->unimplemented("addMTextChunk"); }
    void addText(const DL_TextData&) override { c->unimplemented("addText"); }
    void addArcAlignedText(const DL_ArcAlignedTextData&) override { c->unimplemented("addArcAlignedText"); }
    void addAttribute(const DL_AttributeData&) override { c->unimplemented("addAttribute"); }
    void addDimAlign(const DL_DimensionData&, const DL_DimAlignedData&) override { c->unimplemented("addDimAlign"); }
    void addDimLinear(const DL_DimensionData&, const DL_DimLinearData&) override { c->unimplemented("addDimLinear"); }
    void addDimRadial(const DL_DimensionData&, const DL_DimRadialData&) override { c->unimplemented("addDimRadial"); }
    void addDimDiametric(const DL_DimensionData&, const DL_DimDiametricData&) override
    {
        c->unimplemented("addDimDiametric");
    }
    void addDimAngular(const DL_DimensionData&, const DL_DimAngular2LData&) override
    {
        c->unimplemented("addDimAngular");
    }
    void addDimAngular3P(const DL_DimensionData&, const DL_DimAngular3PData&) override
    {
        c->unimplemented("addDimAngular3P");
    }
    void addDimOrdinate(const DL_DimensionData&, const DL_DimOrdinateData&) override
    {
        c->unimplemented("addDimOrdinate");
    }
    void addLeader(const DL_LeaderData&) override { c->unimplemented("addLeader"); }
    void addLeaderVertex(const DL_LeaderVertexData&) override { c->unimplemented("addLeaderVertex"); }
    void addHatch(const DL_HatchData&) override { c->unimplemented("addHatch"); }
    void addImage(const DL_ImageData&) override { c->unimplemented("addImage"); }
    void linkImage(const DL_ImageDefData&) override { c->unimplemented("linkImage"); }
    void addHatchLoop(const DL_HatchLoopData&) override { c->unimplemented("addHatchLoop"); }
    void addHatchEdge(const DL_HatchEdgeData&) override { c->unimplemented("addHatchEdge"); }
    void endEntity() override { c->endEntity(); }
    void addComment(const std::string&) override { c->unimplemented("addComment"); }
    void setVariableVector(const std::string&, double, double, double, int) override
    {
        c->unimplemented("setVariableVector");
    }
    void setVariableString(const std::string&, const std::string&, int) override
    {
        c->unimplemented("setVariableString");
    }
    void setVariableInt(const std::string& key, int value, int) override { c->setVariableInt(key, value); }
    void setVariableDouble(const std::string&, double, int) override { c->unimplemented("setVariableDouble"); }
    void endSequence() override { c->endSequence(); }

private:
    // Not owned; it must outlive the adapter.
    DxfCreator* c;
};

bool tokenise(const QByteArray& text, DL_CreationInterface* target)
{
    MemoryBuffer buffer(text);
    std::istream stream(&buffer);
    try {
        // A fresh tokeniser for each pass, so no state carries over from one text to the next.
        DL_Dxf dxf;
        return dxf.in(stream, target);
    } catch (const std::exception& e) {
        qWarning("DXF: the tokeniser gave up: %s", e.what());
    } catch (...) {
        qWarning("DXF: the tokeniser gave up");
    }
    // Reached only after an exception; the items reported before it have already gone to the
    // target.
    return false;
}

} // namespace

bool DxfLibReader::read(const QByteArray& text, DxfCreator* creator)
{
    Adapter adapter(creator);
    const bool ok = tokenise(text, &adapter);
    // Runs even when the tokeniser failed, because the inserts are replaced by their blocks'
    // entities only here.
    creator->endOfFile();
    return ok;
}

bool DxfLibReader::readIdle(const QByteArray& text)
{
    DL_CreationAdapter idle;
    return tokenise(text, &idle);
}
